#pragma once

#include <QString>

// Fills a missing or empty user folder with a demo: two users ("operator", who
// logs in automatically and may load and unload; "supervisor", who may do
// everything, with the password of QUINTEL_DEMO_PASSWORD, default "supervisor"),
// a machine database of QUINTEL_DEMO_FIXTURES fixtures (default 300) with
// pictures, the host's scripts and the help in English and German. False with a
// message on failure.
bool prepareDemoFolder(const QString& folder, QString* error);

// Whether the folder is missing or empty, and so may be filled with the demo.
bool needsDemo(const QString& folder);
