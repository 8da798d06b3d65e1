#include "MTrace.h"

#include "Quinteluser.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdarg>
#include <map>
#include <memory>
#include <vector>

namespace {

std::atomic<int>& level()
{
    static std::atomic<int> value(
        qEnvironmentVariableIsSet("QUINTEL_TRACE_LEVEL") ? qEnvironmentVariableIntValue("QUINTEL_TRACE_LEVEL") : 2);
    return value;
}

struct OpenFile
{
    // The file's path in the user folder it was made for.
    QString folder;
    QString path;
    std::unique_ptr<QFile> file;
    qint64 size = 0;
};

struct Sink
{
    QMutex mutex;
    quintel::trace::CaptureHook hook;
    quintel::trace::Rotation rotation;
    // Kept open between lines; reopened when the user folder changes.
    std::map<QString, OpenFile> files;
};

Sink& sink()
{
    static Sink instance;
    return instance;
}

// The call site set by the location step, per thread, for the line that follows it.
thread_local quintel::trace::Line pendingTrace;
thread_local quintel::trace::Line pendingErrLog = [] {
    quintel::trace::Line line;
    line.kind = quintel::trace::Line::ErrorLog;
    return line;
}();

QString vformat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size < 0)
        return QString();
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return QString::fromLocal8Bit(buffer.data(), size);
}

// The full file becomes "<name>.1", the earlier ones move up by one, and the
// oldest beyond `keep` goes. With nothing to keep the file simply starts anew.
void rotate(const QString& path, int keep)
{
    const auto numbered = [&path](int n) { return QStringLiteral("%1.%2").arg(path).arg(n); };
    if (keep <= 0) {
        QFile::remove(path);
        return;
    }
    QFile::remove(numbered(keep));
    for (int n = keep - 1; n >= 1; --n)
        QFile::rename(numbered(n), numbered(n + 1));
    QFile::rename(path, numbered(1));
}

// "2026-12-13T09:30:00.123Z": the ISO form with milliseconds, made without
// Qt's general date formatting, which would cost a trace line several times
// what its writing does.
QByteArray timestamp(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    char text[32];
    const int size = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year(), date.month(),
                                   date.day(), clock.hour(), clock.minute(), clock.second(), clock.msec());
    return QByteArray(text, qBound(0, size, static_cast<int>(sizeof text) - 1));
}

void write(quintel::trace::Line line, const QString& fileName)
{
    line.time = QDateTime::currentDateTimeUtc();
    const QByteArray bytes = timestamp(line.time) + " [" + QByteArray::number(line.level) + "] " + line.channel.toUtf8()
        + ' ' + line.file.toUtf8() + ':' + QByteArray::number(line.line) + " (thread "
        + QByteArray::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16) + ") " + line.text.toUtf8()
        + '\n';
    const QString folder = quintel::user::userFolder();
    QMutexLocker locker(&sink().mutex);
    OpenFile& open = sink().files[fileName];
    if (open.folder != folder) {
        open.folder = folder;
        open.path = QDir(folder).filePath(fileName);
    }
    const QString& path = open.path;
    if (open.file && open.file->fileName() == path && open.size > 0
        && open.size + bytes.size() > sink().rotation.maxBytes) {
        open.file.reset();
        rotate(path, sink().rotation.keep);
    }
    if (!open.file || open.file->fileName() != path) {
        open.file = std::make_unique<QFile>(path);
        if (open.file->open(QIODevice::Append | QIODevice::Text))
            open.size = open.file->size();
        else
            open.file.reset();
    }
    if (open.file) {
        open.file->write(bytes);
        open.file->flush();
        open.size += bytes.size();
    }
    if (sink().hook)
        sink().hook(line);
}

} // namespace

int MTrace_TestMasterLevel(int traceLevel)
{
    return traceLevel <= level().load() ? 1 : 0;
}

int _MTrace_Location(const char* file, int line, const char* channel, int traceLevel)
{
    pendingTrace.file = QString::fromLocal8Bit(file ? file : "");
    pendingTrace.line = line;
    pendingTrace.channel = QString::fromLocal8Bit(channel ? channel : "");
    pendingTrace.level = traceLevel;
    return MTrace_TestMasterLevel(traceLevel);
}

void _MTrace_Always(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    quintel::trace::Line line = pendingTrace;
    line.text = vformat(format, args);
    va_end(args);
    write(line, QStringLiteral("trace.log"));
}

void _MErrLog_Location(int, const char* file, int line)
{
    pendingErrLog.file = QString::fromLocal8Bit(file ? file : "");
    pendingErrLog.line = line;
}

void _MErrLog_Add(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    quintel::trace::Line line = pendingErrLog;
    line.text = vformat(format, args);
    va_end(args);
    write(line, QStringLiteral("error.log"));
}

namespace quintel::trace {

int masterLevel()
{
    return level().load();
}

void setMasterLevel(int value)
{
    level().store(value);
}

Rotation rotation()
{
    QMutexLocker locker(&sink().mutex);
    return sink().rotation;
}

void setRotation(const Rotation& rotation)
{
    QMutexLocker locker(&sink().mutex);
    sink().rotation = rotation;
}

void setCaptureHook(CaptureHook hook)
{
    QMutexLocker locker(&sink().mutex);
    sink().hook = std::move(hook);
}

} // namespace quintel::trace
