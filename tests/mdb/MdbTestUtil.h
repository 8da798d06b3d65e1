#pragma once

// Helpers of the machine database tests.

#include "xmldb.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace mdbtest {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// A document without its revision, which every commit writes anew.
inline QByteArray withoutRevision(const QByteArray& document)
{
    static const QRegularExpression revision(QStringLiteral(" mdb:revision=\"[0-9]+\" mdb:nonce=\"[0-9a-f]{16}\""));
    return QString::fromUtf8(document).remove(revision).toUtf8();
}

// Opens a copy of the file under a new name: the copy is read from disk (a new store), so this
// checks what was really written.
inline std::shared_ptr<CXmlDB> reopenFromDisk(const QString& path, const QString& copyPath)
{
    QFile::remove(copyPath);
    if (!QFile::copy(path, copyPath))
        throw std::runtime_error("copy failed: " + path.toStdString());
    return CCncDB::create(copyPath);
}

inline xmldb::FixtureData sample(const std::string& name, const std::string& identNo = "ID-1")
{
    xmldb::FixtureData d;
    d.name = name;
    d.identNo = identNo;
    d.serialNo = "SN-" + name;
    d.status = CCncDB_Elem::mixin::MachineComponent::status_active();
    d.calibrationStatus = 1;
    d.calibrationDate = "2024-01-15";
    d.expirationDate = "2025-01-15";
    d.x = 1.5;
    d.y = -2.25;
    d.z = 100;
    d.yaw = 0.1;
    d.pitch = -0.2;
    d.roll = 1234567.891;
    d.imagePath = "images/" + name + ".png";
    return d;
}

// Captures what is written to the process's stderr (file descriptor 2) while it lives.
class StderrCapture
{
public:
    explicit StderrCapture(const QString& file)
        : file_(file)
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    QByteArray finish()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
        return readAll(file_);
    }
    ~StderrCapture() { finish(); }

private:
    QString file_;
    int saved_ = -1;
};

} // namespace mdbtest
