#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

#if defined(__GNUC__)
#define QUINTEL_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define QUINTEL_PRINTF_FORMAT(f, a)
#endif

// Host trace service. A trace line is written in three steps: ask whether the
// master level admits the level (nothing is formatted otherwise), set the call
// site, then write the line. Safe from any thread.
int MTrace_TestMasterLevel(int level);
int _MTrace_Location(const char* file, int line, const char* channel, int level);
void _MTrace_Always(const char* format, ...) QUINTEL_PRINTF_FORMAT(1, 2);

// Host error log: the location of the next entry, then the entry.
void _MErrLog_Location(int reserved, const char* file, int line);
void _MErrLog_Add(const char* format, ...) QUINTEL_PRINTF_FORMAT(1, 2);

namespace quintel::trace {

// Lines go to trace.log and error.log in the user folder, stamped in UTC (local
// time would cost a time-zone lookup per line). A file that would grow beyond
// the rotation's size is renamed to "<name>.1" (the earlier ones to ".2", ".3",
// ...; the oldest beyond the number kept is deleted) and a new one begins.
struct Line
{
    enum Kind { Trace, ErrorLog };
    Kind kind = Trace;
    QDateTime time;
    int level = 0;
    QString channel;
    QString file;
    int line = 0;
    QString text;
};

// The master level: lines of a level up to it are written. Defaults to the
// environment variable QUINTEL_TRACE_LEVEL, else 2 (failures only).
int masterLevel();
void setMasterLevel(int level);

struct Rotation
{
    qint64 maxBytes = 5 * 1024 * 1024;
    int keep = 3;
};
Rotation rotation();
void setRotation(const Rotation& rotation);

// Sees every line as it is written, from the writing thread and under the
// service's lock (so it must not trace); for tests.
using CaptureHook = std::function<void(const Line&)>;
void setCaptureHook(CaptureHook hook);

} // namespace quintel::trace
