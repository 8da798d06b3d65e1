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

void write(quintel::trace::Line line, const QString& fileName)
{
    line.time = QDateTime::currentDateTimeUtc();
    const QString text = QStringLiteral("%1 [%2] %3 %4:%5 (thread %6) %7\n")
                             .arg(line.time.toString(Qt::ISODateWithMs))
                             .arg(line.level)
                             .arg(line.channel, line.file)
                             .arg(line.line)
                             .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16)
                             .arg(line.text);
    const QByteArray bytes = text.toUtf8();
    const QString path = QDir(quintel::user::userFolder()).filePath(fileName);
    QMutexLocker locker(&sink().mutex);
    OpenFile& open = sink().files[fileName];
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
