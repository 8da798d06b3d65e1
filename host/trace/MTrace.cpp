#include "MTrace.h"

#include "Quinteluser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdarg>
#include <map>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    // A link or other non-file in the log's place is reported once and left alone
    // while the user folder stays, instead of once per line.
    bool refused = false;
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

// Why a log may not be written at the place of `info`, or nothing when it may: the
// lines would otherwise go to, and grow, whatever a link points at.
QString refusal(const QFileInfo& info)
{
    if (info.isSymLink())
        return QStringLiteral("it is a symbolic link");
    if (info.exists() && !info.isFile())
        return QStringLiteral("it is not a regular file");
    return QString();
}

// The log opened for appending, made if missing, but never through a symbolic link
// and only as a regular file (a FIFO without a reader is not waited for). Nothing
// when it cannot be opened; then `refused` says why, if it may not be.
std::unique_ptr<QFile> openLog(const QString& path, QString* refused)
{
    auto file = std::make_unique<QFile>(path);
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        *refused = refusal(QFileInfo(path));
        return nullptr;
    }
    struct ::stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        *refused = QStringLiteral("it is not a regular file");
    if (!refused->isEmpty() || !file->open(fd, QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
#else
    *refused = refusal(QFileInfo(path));
    if (!refused->isEmpty() || !file->open(QIODevice::Append | QIODevice::Text))
        return nullptr;
#endif
    return file;
}

// Renames without following a link at either name: QFile::rename copies through a
// link that stands at the new name when it cannot rename over it.
void move(const QString& from, const QString& to)
{
#ifdef Q_OS_UNIX
    ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
#else
    QFile::remove(to);
    QFile::rename(from, to);
#endif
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
        move(numbered(n), numbered(n + 1));
    move(path, numbered(1));
}

// Opens the log of `open` again; a refusal comes back as the warning that names it.
QString reopen(OpenFile& open)
{
    QString refused;
    open.file = openLog(open.path, &refused);
    open.size = open.file ? open.file->size() : 0;
    if (refused.isEmpty())
        return QString();
    open.refused = true;
    return QStringLiteral("The log %1 is not written: %2.").arg(QDir::toNativeSeparators(open.path), refused);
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
    QString warning;
    {
        QMutexLocker locker(&sink().mutex);
        OpenFile& open = sink().files[fileName];
        if (open.folder != folder) {
            open.folder = folder;
            open.path = QDir(folder).filePath(fileName);
            open.file.reset();
            open.refused = false;
        }
        if (!open.file && !open.refused)
            warning = reopen(open);
        // Also the first line of a process: a log left at its limit must not grow beyond it.
        if (open.file && open.size > 0 && open.size + bytes.size() > sink().rotation.maxBytes) {
            open.file.reset();
            rotate(open.path, sink().rotation.keep);
            warning = reopen(open);
        }
        if (open.file) {
            open.file->write(bytes);
            open.file->flush();
            open.size += bytes.size();
        }
        if (sink().hook)
            sink().hook(line);
    }
    // Outside the lock: a message handler may trace.
    if (!warning.isEmpty())
        qWarning("%s", qUtf8Printable(warning));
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
