#pragma once

#include <stdexcept>
#include <string>

// The host's base exception. Deriving from std::runtime_error rather than bare
// std::exception means the message survives when a derived exception is copied
// by value as its base (std::exception itself carries no text).
struct EQuintelException : std::runtime_error
{
    explicit EQuintelException(const std::string& text)
        : std::runtime_error("Quintel Exception - " + text)
    {}
};
