#pragma once

#include <QString>

#include <exception>

// A failure as the user reads it. A query that cannot be run is told in the user's language
// around the engine's own message, at the place in the text the user wrote; any other failure
// as it says itself.
QString errorText(const std::exception& error);
