/*
 * Keeps the host's user folder and language in one process-wide object guarded by a read-write
 * lock, seeded once from QUINTEL_DATA and QUINTEL_LANG or else the current directory and "EN". The
 * C functions resolve names against the folder of a path kind and return their text through a
 * per-thread buffer.
 */
#include "Quinteluser.h"

#include <QDir>
#include <QFileInfo>
#include <QReadWriteLock>

#include <string>

namespace {

struct Settings
{
    QReadWriteLock lock;
    QString folder =
        qEnvironmentVariableIsSet("QUINTEL_DATA") ? qEnvironmentVariable("QUINTEL_DATA") : QDir::currentPath();
    QString language = qEnvironmentVariableIsSet("QUINTEL_LANG") ? qEnvironmentVariable("QUINTEL_LANG").toUpper()
                                                                 : QStringLiteral("EN");
};

Settings& settings()
{
    static Settings instance;
    return instance;
}

// Each call overwrites the calling thread's buffer, so the pointer it returned before to that
// thread no longer holds its text.
const char* keep(const QString& text)
{
    thread_local std::string buffer;
    buffer = text.toLocal8Bit().toStdString();
    return buffer.c_str();
}

} // namespace

namespace quintel::user {

QString userFolder()
{
    QReadLocker locker(&settings().lock);
    return settings().folder;
}

void setUserFolder(const QString& folder)
{
    QWriteLocker locker(&settings().lock);
    // Stored absolute, so a later change of the current directory does not move the folder.
    settings().folder = QDir(folder).absolutePath();
}

QString language()
{
    QReadLocker locker(&settings().lock);
    return settings().language;
}

void setLanguage(const QString& language)
{
    QWriteLocker locker(&settings().lock);
    // Uppercased, so "de" reads back as "DE".
    settings().language = language.toUpper();
}

} // namespace quintel::user

const char* Quinteluser_GetAbsolutPath(int kind, const char* name, const char* extension)
{
    QString base;
    switch (kind) {
    case quintel::user::UserFolder:
        base = quintel::user::userFolder();
        break;
    case quintel::user::ImageFolder:
        base = QDir(quintel::user::userFolder()).filePath(QStringLiteral("images"));
        break;
    default:
        throw "Quinteluser_GetAbsolutPath: unknown path kind";
    }
    if (!name)
        throw "Quinteluser_GetAbsolutPath: no file name given";
    const QString file = QString::fromLocal8Bit(name) + QString::fromLocal8Bit(extension ? extension : "");
    // An absolute name ignores the kind's folder; cleanPath drops "." and ".." parts, so "x/../a"
    // with ".png" under base gives base/a.png.
    if (QFileInfo(file).isAbsolute())
        return keep(QDir::cleanPath(file));
    return keep(QDir::cleanPath(QDir(base).filePath(file)));
}

const char* Quinteluser_GetLanguage()
{
    return keep(quintel::user::language());
}
