#pragma once

// Helpers of the tests of the host's fixture commands.

#include "FixtureCommands.h"
#include "QuintaskExec.h"
#include "Quinteluser.h"
#include "xmldb.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextCodec>

#include <string>

namespace commandtest {

// Makes the local 8-bit encoding Latin-1, as on the host's desktop, so that every conversion at
// the command boundary shows in the bytes.
inline void useLatin1AsLocalEncoding()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
}

inline QByteArray local(const QString& text)
{
    return text.toLocal8Bit();
}

// Runs the prepared execution object: the thrown text, or an empty text on success.
inline QString runCommand(CQuintaskExec& exec, bool interactive = false)
{
    try {
        if (interactive)
            exec.ExecGUIEx(0x20000);
        else
            exec.ExecAlgEx(false);
        return QString();
    } catch (const char* text) {
        return QString::fromLocal8Bit(text);
    }
}

// A fresh machine database, which is also the user folder, with the fixture commands registered.
class TestDatabase
{
public:
    TestDatabase()
        : previousUserFolder_(quintel::user::userFolder())
    {
        CCncDB::setDatabasePath(path());
        quintel::user::setUserFolder(folder_.path());
        quintel::commands::registerFixtureCommands();
    }
    ~TestDatabase()
    {
        quintel::commands::unregisterFixtureCommands();
        quintel::user::setUserFolder(previousUserFolder_);
        CCncDB::setDatabasePath(QString());
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString folder() const { return folder_.path(); }
    QString path() const { return folder_.filePath(QStringLiteral("machine.mdb.xml")); }
    QByteArray fileContent() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void addFixture(const xmldb::FixtureData& data) const
    {
        const auto db = CCncDB::create();
        xmldb::createFixture(db, data);
        db->commit();
    }
    bool hasFixture(const std::string& name) const { return xmldb::getFixture(CCncDB::create(), name) != nullptr; }
    xmldb::FixtureData fixture(const std::string& name) const
    {
        return xmldb::fixtureData(xmldb::getFixture(CCncDB::create(), name));
    }
    void load(const std::string& name) const
    {
        const auto db = CCncDB::create();
        xmldb::setCurrentFixture(db, xmldb::getFixture(db, name));
        db->commit();
    }
    std::string loadedFixture() const
    {
        const auto fixture = xmldb::getCurrentFixture(CCncDB::create());
        return fixture ? fixture->getName() : std::string();
    }
    // The database as a new reader of the file sees it, so only what was committed shows.
    xmldb::DbPtr onDisk() const
    {
        const QString copy = folder_.filePath(QStringLiteral("copy.mdb.xml"));
        QFile::remove(copy);
        QFile::copy(path(), copy);
        return CCncDB::create(copy);
    }

private:
    QString previousUserFolder_;
    QTemporaryDir folder_;
};

inline xmldb::FixtureData fixtureData(const std::string& name)
{
    xmldb::FixtureData data;
    data.name = name;
    data.identNo = "ID-" + name;
    data.serialNo = "SN-" + name;
    return data;
}

} // namespace commandtest
