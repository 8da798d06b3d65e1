/*
 * Formats printf-style text into a string, and records a failed non-fatal assertion in the host's
 * error log together with its expression, the caller's place and an optional message.
 */
#include "Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first call only measures, so it uses up a copy of the arguments; the original list stays
    // whole for the second call, which writes.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    // A negative size means an encoding error, and an empty result gives zero; both leave the
    // string empty.
    if (size > 0) {
        // One byte more for the terminating zero that vsnprintf writes; the string takes only
        // `size` characters.
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        result.assign(buffer.data(), static_cast<std::size_t>(size));
    }
    va_end(args);
    return result;
}

void massert(bool condition, const char* file, int line, const char* expression, const std::string& message)
{
    if (condition)
        return;
    std::string text =
        std::string("Assertion failed: '") + expression + "', file " + file + ", line " + std::to_string(line);
    if (!message.empty())
        text += ": " + message;
    const MAssertException assertion(text);
    // The location recorded is this file's; the caller's file and line are in the text.
    _MErrLog_Location(0, __FILE__, __LINE__);
    _MErrLog_Add("%s", assertion.what());
}
