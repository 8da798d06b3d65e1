#pragma once

#include "MTrace.h"

#include <stdexcept>
#include <string>

// printf-style formatting into a string; an encoding error gives an empty string.
std::string formatString(const char* format, ...) QUINTEL_PRINTF_FORMAT(1, 2);

// The message an assertion composes and records; never thrown.
struct MAssertException : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A non-fatal assertion: when `condition` fails it records the expression, the
// caller's file and line and the message in the host's error log and returns,
// so the caller must handle the failed case itself.
void massert(bool condition, const char* file, int line, const char* expression, const std::string& message);

#define MASSERT(condition, message) massert(static_cast<bool>(condition), __FILE__, __LINE__, #condition, message)

// Writes one line on the host's trace channel "default". The arguments are not
// evaluated unless the trace level admits the line.
#define FM_TRACE(level, ...)                                                                                           \
    do {                                                                                                               \
        if (MTrace_TestMasterLevel(level) && _MTrace_Location(__FILE__, __LINE__, "default", level))                   \
            _MTrace_Always(__VA_ARGS__);                                                                               \
    } while (false)
