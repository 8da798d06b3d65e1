// Functional tests of the machine database library: CRUD of every kind, group members,
// deletion, queries, transactions, isolation, corrupt files and concurrent use.

#include "MdbDemo.h"
#include "MdbTestUtil.h"
#include "xmldb.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mdbtest;
using CCncDB_Elem::fixture;
using CCncDB_Elem::group;
using Status = CCncDB_Elem::mixin::MachineComponent;

namespace {

// The element names, in the list's order.
std::vector<std::string> names(const CXmlDB::ElemList& list)
{
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(e->getName());
    return out;
}

// The element ids, in the list's order.
std::vector<std::string> ids(const CXmlDB::ElemList& list)
{
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(e->getId());
    return out;
}

// Turns a braced list into a CXmlDB::MemberList, so QCOMPARE receives the same type on both sides.
CXmlDB::MemberList members(std::initializer_list<CXmlDB::Member> list)
{
    return CXmlDB::MemberList(list);
}

// Encodes one code point as UTF-8 by way of QString::fromUcs4; the callers never pass surrogate
// code points.
std::string utf8(std::uint32_t cp)
{
    return QString::fromUcs4(&cp, 1).toStdString();
}

// The query helpers that run (ended ones that nobody reaped yet do not count) as children of
// the process `parent`, by process id.
QStringList queryHelpersOf(qint64 parent)
{
    // Reads every /proc/PID/stat that can be opened; a process that ends during the scan cannot be
    // opened and is skipped.
    QStringList helpers;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLocal8Bit(stat.readAll());
        // "pid (comm) state ppid ..."
        const int close = line.lastIndexOf(QLatin1Char(')'));
        // Skips ") " to land on the state. After the split, index 0 is the state and index 1 is
        // the parent pid.
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        // The kernel truncates the command name to 15 characters, so a helper's name shows as
        // "mdb-query-helpe". Zombies (state Z) are excluded because they no longer use any
        // processor time.
        if (line.contains(QLatin1String("(mdb-query-helpe")) && rest.size() > 1 && rest.at(0) != QLatin1String("Z")
            && rest.at(1).toLongLong() == parent)
            helpers << pid;
    }
    return helpers;
}

int runningQueryHelpers()
{
    // Counts the helpers whose parent is this test process.
    return queryHelpersOf(QCoreApplication::applicationPid()).size();
}

// The fields of /proc/PID/stat after the command's name (the state first), empty when the
// process has ended.
QList<QByteArray> processStat(const QString& pid)
{
    // Returns an empty list when the file cannot be opened, that is, when no such process exists.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // As in queryHelpersOf: the text after the last ')' and its space, split into fields, with the
    // state first.
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// Whether the process runs (an ended one that nobody reaped yet does not).
bool isRunning(const QString& pid)
{
    const QList<QByteArray> stat = processStat(pid);
    // A zombie (state "Z") has ended but has not yet been reaped, and so counts as not running.
    return !stat.isEmpty() && stat.at(0) != "Z";
}

// The processor time the process has used, in clock ticks.
qint64 processorTicks(const QString& pid)
{
    // Fields 1 and 2 (pid and name) are cut off, so field 14 (utime) is at index 11 and field 15
    // (stime) at index 12. The size check returns 0 for a list that is too short, such as the
    // empty list of an ended process.
    const QList<QByteArray> stat = processStat(pid); // utime and stime are the 14th and 15th fields
    return stat.size() > 12 ? stat.at(11).toLongLong() + stat.at(12).toLongLong() : 0;
}

using DbPtr = std::shared_ptr<CXmlDB>;

// The ids of the elements that the concurrency tests write.
struct Scene
{
    // The ids of fixture F, fixture Other, group G and group H, filled in by each test's setup. A
    // Write receives them, so it can address elements by id in every handle.
    std::string f, other, g, h;
};
using Write = std::function<void(const DbPtr&, const Scene&)>;

// A write that sets one field of the fixture with this name.
Write setField(const char* name, std::string xmldb::FixtureData::*field, std::string value)
{
    // Captures the name, the field pointer and the value by copy. The lambda reads the fixture's
    // current data, changes that one field and writes the data back, so the other fields stay as
    // they were in that handle.
    return [=](const DbPtr& db, const Scene&) {
        auto f = xmldb::getFixture(db, name);
        auto d = xmldb::fixtureData(f);
        d.*field = value;
        xmldb::updateFixture(db, f, d);
    };
}

// A database as one line: "F(ID-1,active) G[m0,#F] loaded=F" (fixtures with identno and status,
// groups with their members, "#" naming an element by its name).
QString describe(const DbPtr& db)
{
    QStringList parts;
    // Elements come in the order getElements returns them, which the merged strings in
    // concurrentCommits_data depend on.
    for (const auto& e : xmldb::getElements(db)) {
        QString part = QString::fromStdString(e->getName());
        if (e->getTypeId() == fixture::sTypeID()) {
            part += QStringLiteral("(%1,%2)").arg(QString::fromStdString(e->getIdentNo()),
                                                  QString::fromStdString(xmldb::toFixture(e)->getStatus()));
        } else if (e->getTypeId() == group::sTypeID()) {
            QStringList list;
            for (const auto& m : xmldb::toGroup(e)->getMembers())
                list << (m.first == "id"
                             ? QLatin1Char('#') + QString::fromStdString(xmldb::getById(db, m.second)->getName())
                             : QString::fromStdString(m.second));
            part += QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        parts << part;
    }
    // The loaded fixture comes last, or "-" when none is loaded.
    const auto loaded = xmldb::getCurrentFixture(db);
    parts << QStringLiteral("loaded=") + (loaded ? QString::fromStdString(loaded->getName()) : QStringLiteral("-"));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Needed so that Write can be used as a QTest data column.
Q_DECLARE_METATYPE(Write)

class TestMdb : public QObject
{
    Q_OBJECT

private:
    // Every database file of the run lives in this directory, which is removed together with the
    // test object.
    QTemporaryDir dir_;
    int counter_ = 0;
    QString path_; // a fresh database file per test

    // The counter makes each name unique: with path_ taken as "db-1.mdb.xml" by init, the next
    // fresh("copy") gives "copy-2.mdb.xml".
    QString fresh(const char* tag = "db")
    {
        return dir_.filePath(QStringLiteral("%1-%2.mdb.xml").arg(QLatin1String(tag)).arg(++counter_));
    }

private slots:
    // Runs before each test, so every test starts on a file name that no other test has used.
    void init() { path_ = fresh(); }

    // --- basics -------------------------------------------------------------------------------

    void missingFileIsEmptyDatabase()
    {
        auto db = CCncDB::create(path_);
        QVERIFY(xmldb::getElements(db).empty());
        QVERIFY(xmldb::getGroups(db, "", "fixture").empty());
        QVERIFY(!xmldb::getCurrentFixture(db));
        QVERIFY(!xmldb::getFixture(db, "nothing"));
        QVERIFY(db->query("$qdoc//mdb:Element").empty());
        db.reset();
        // Opening and reading a missing file creates nothing, and releasing a handle without
        // writes creates nothing either.
        QVERIFY(!QFile::exists(path_)); // nothing to write: still no file
        db = CCncDB::create(path_);
        xmldb::createGroup(db, "G", "fixture");
        // Releasing a handle that holds pending writes commits them, which creates the file.
        db.reset(); // release commits: the file is created
        QVERIFY(QFile::exists(path_));
    }

    void databasePathSetting()
    {
        const QString def = CCncDB::defaultDatabasePath();
        QVERIFY(def.endsWith(QLatin1String("/machine.mdb.xml")));
        // The QUINTEL_DATA environment variable moves the default file into that directory.
        qputenv("QUINTEL_DATA", dir_.path().toUtf8());
        QCOMPARE(CCncDB::defaultDatabasePath(), dir_.filePath(QStringLiteral("machine.mdb.xml")));
        qunsetenv("QUINTEL_DATA");
        CCncDB::setDatabasePath(path_);
        QCOMPARE(CCncDB::databasePath(), path_);
        auto db = CCncDB::create();
        // Absolute paths are compared, so a difference in spelling the same path does not fail the
        // check.
        QCOMPARE(QFileInfo(db->filePath()).absoluteFilePath(), QFileInfo(path_).absoluteFilePath());
        // Setting an empty path returns to the default.
        CCncDB::setDatabasePath(QString());
        QCOMPARE(CCncDB::databasePath(), CCncDB::defaultDatabasePath());
    }

    void fixtureCrudAndRoundTrip()
    {
        auto db = CCncDB::create(path_);
        // The values carry XML special characters, non-ASCII text, leading and trailing spaces, CR
        // LF and a backslash, together with a very small double and a long mantissa, so that an
        // exact round trip proves nothing is escaped or rounded away.
        xmldb::FixtureData d = sample("Clamp 'A' & <B> \"C\" Müller Ø 治具");
        d.identNo = "ID ' & < > \" ü";
        d.serialNo = "  leading and trailing  ";
        d.imagePath = "C:\\images\\Prüf\r\nline.png";
        d.calibrationStatus = 2;
        d.x = 0.1;
        d.y = 1e-300;
        d.z = -123456789.123456789;
        d.yaw = 1.0 / 3.0;
        d.status = Status::status_broken();
        auto f = xmldb::createFixture(db, d);
        QCOMPARE(f->getTypeId(), fixture::sTypeID());
        QVERIFY(!f->getId().empty());
        QCOMPARE(xmldb::fixtureData(f), d);
        QCOMPARE(f->getStatus(), Status::status_broken());
        // Calibration status 2 reads as "expired" and 1 as "calibrated".
        QCOMPARE(f->getCalibrationStatusString(), std::string("expired"));
        QCOMPARE(CCncDB_Elem::mixin::Metrology::getCalibrationStatusString(1), std::string("calibrated"));
        QCOMPARE(f->getImagePath(), d.imagePath);
        QCOMPARE(f->getIdentNo(), d.identNo);
        QCOMPARE(f->getField("status"), Status::status_broken());

        // found by name and id
        QCOMPARE(xmldb::getFixture(db, d.name)->getId(), f->getId());
        QCOMPARE(xmldb::getById(db, f->getId())->getName(), d.name);
        db->commit();

        // what is on disk reads back exactly
        auto copy = reopenFromDisk(path_, fresh("copy"));
        auto g = xmldb::getFixture(copy, d.name);
        QVERIFY(g);
        QCOMPARE(xmldb::fixtureData(g), d);
        QCOMPARE(g->getId(), f->getId());

        // change, rename, delete
        xmldb::FixtureData e = d;
        e.name = "Renamed";
        e.status = Status::status_inactive();
        e.roll = -0.5;
        xmldb::updateFixture(db, f, e);
        // The handle returned by createFixture shows the rename without being fetched again.
        QCOMPARE(f->getName(), std::string("Renamed")); // the element follows its handle
        QCOMPARE(f->getStatus(), Status::status_inactive());
        QVERIFY(!xmldb::getFixture(db, d.name));
        auto other = xmldb::createFixture(db, sample("Other"));
        e.name = "Other";
        // Renaming to a name another fixture holds throws, as does creating a second fixture with
        // that name or a fixture with an empty name.
        QVERIFY_EXCEPTION_THROWN(xmldb::updateFixture(db, f, e), CXmlDB::Exception); // names are unique
        QVERIFY_EXCEPTION_THROWN(xmldb::createFixture(db, sample("Other")), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::createFixture(db, sample("")), CXmlDB::Exception);
        xmldb::deleteFixture(db, other);
        QVERIFY(!xmldb::getFixture(db, "Other"));
        // The element object still exists in the test, but its id no longer resolves.
        QVERIFY_EXCEPTION_THROWN(xmldb::getById(db, other->getId()), CXmlDB::Exception);
        db->commit();
        auto copy2 = reopenFromDisk(path_, fresh("copy"));
        QCOMPARE(xmldb::getElements(copy2, fixture::sTypeID()).size(), size_t(1));
        QCOMPARE(xmldb::getFixture(copy2, "Renamed")->getStatus(), Status::status_inactive());
    }

    void otherKindsAndCasts()
    {
        auto db = CCncDB::create(path_);
        auto m = xmldb::createElement(db, "media", "Catalogue", "DOC-1", "docs/a b.pdf");
        auto e = xmldb::createElement(db, "element", "Table", "T-1");
        auto f = xmldb::createFixture(db, sample("Vise 1"));
        auto g = xmldb::createGroup(db, "Group", "fixture");
        QCOMPARE(m->getTypeId(), CCncDB_Elem::media::sTypeID());
        QCOMPARE(e->getTypeId(), CCncDB_Elem::element::sTypeID());
        QCOMPARE(g->getTypeId(), group::sTypeID());
        QCOMPARE(xmldb::toMedia(m)->getPath(), std::string("docs/a b.pdf"));
        QVERIFY(xmldb::toElement(e));
        QVERIFY(std::dynamic_pointer_cast<fixture>(xmldb::getById(db, f->getId())));
        QCOMPARE(g->getGroupType(), std::string("fixture"));
        // createElement refuses the fixture kind; fixtures are made only through createFixture.
        QVERIFY_EXCEPTION_THROWN(xmldb::createElement(db, "fixture", "x", "y"), CXmlDB::Exception);

        // the bad-cast text of Parts 1.2 and 7.1
        try {
            xmldb::elem_cast<group>(xmldb::getById(db, f->getId()));
            QFAIL("no exception");
        } catch (const EQuintelException& ex) {
            // The whole message is compared: the element's name, the target type and the actual
            // type.
            QCOMPARE(std::string(ex.what()),
                     std::string("Quintel Exception - Vise 1 - bad cast to CCncDB_Elem::group Pointer - Type is: "
                                 "CCncDB_Elem::fixture"));
        }
        QVERIFY_EXCEPTION_THROWN(xmldb::toFixture(g), CXmlDB::Exception);
        // A null pointer throws instead of yielding a null group.
        QVERIFY_EXCEPTION_THROWN(xmldb::toGroup(nullptr), CXmlDB::Exception);

        // an id that names nothing throws
        QVERIFY_EXCEPTION_THROWN(xmldb::getById(db, "{no-such-id}"), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::getById(db, ""), CXmlDB::Exception);
        // A null database handle throws as well.
        QVERIFY_EXCEPTION_THROWN(xmldb::getById(nullptr, f->getId()), CXmlDB::Exception);
        // a copied exception keeps its text as std::exception
        try {
            xmldb::getById(db, "{x}");
        } catch (const std::exception& ex) {
            // Copied into a plain std::runtime_error, the exception keeps its text; the check
            // requires the library's message to begin with this prefix.
            std::runtime_error copy = static_cast<const std::runtime_error&>(ex);
            QVERIFY(std::string(copy.what()).find("Quintel Exception - No element with id '{x}'") == 0);
        }
    }

    void invalidTextIsRejectedWholly()
    {
        auto db = CCncDB::create(path_);
        auto g = xmldb::createGroup(db, "G", "fixture");
        // A control character, a truncated UTF-8 sequence, a NaN coordinate, a stray 0xFF byte, an
        // unknown member key and an id that names nothing: each throws.
        QVERIFY_EXCEPTION_THROWN(xmldb::createFixture(db, sample(std::string("bad\x01name"))), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::createFixture(db, sample(std::string("bad\xC3utf8"))), CXmlDB::Exception);
        xmldb::FixtureData nan = sample("nan");
        nan.x = std::numeric_limits<double>::quiet_NaN();
        QVERIFY_EXCEPTION_THROWN(xmldb::createFixture(db, nan), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::addToGroup(db, g, "name", std::string("\xFF")), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::addToGroup(db, g, "color", "red"), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::addToGroup(db, g, "id", "{missing}"), CXmlDB::Exception);
        // After all the refusals, only the group exists and it has no members, so no failed call
        // wrote any part of its data.
        QCOMPARE(xmldb::getElements(db).size(), size_t(1));
        QCOMPARE(g->getMemberCount(), 0);
    }

    // --- groups -------------------------------------------------------------------------------

    void groupMembers()
    {
        auto db = CCncDB::create(path_);
        auto f1 = xmldb::createFixture(db, sample("F1", "ID-1"));
        auto f2 = xmldb::createFixture(db, sample("F2", "ID-2"));
        auto sub = xmldb::createGroup(db, "Sub", "fixture");
        auto g = xmldb::createGroup(db, "Main", "fixture");
        QCOMPARE(g->getMemberCount(), 0);

        xmldb::addToGroup(db, g, "id", f1->getId());
        // Immediately after an addition, the member count minus one is the new member's index: 0
        // here, 4 after the fifth member.
        QCOMPARE(g->getMemberCount() - 1, 0); // the new member's position, as the group tree computes it
        xmldb::addToGroup(db, g, "id", sub->getId());
        xmldb::addToGroup(db, g, "identno", "ID-2");
        xmldb::addToGroup(db, g, "name", "F1");
        xmldb::addToGroup(db, g, "xquery", "$qdoc//mdb:Element[mdb:type='fixture']");
        QCOMPARE(g->getMemberCount() - 1, 4);
        QCOMPARE(g->getMembers(),
                 members({ { "id", f1->getId() },
                           { "id", sub->getId() },
                           { "identno", "ID-2" },
                           { "name", "F1" },
                           { "xquery", "$qdoc//mdb:Element[mdb:type='fixture']" } }));
        QCOMPARE(g->getMember(2), CXmlDB::Member("identno", "ID-2"));
        // With five members, index 5 is one past the end and throws.
        QVERIFY_EXCEPTION_THROWN(g->getMember(5), CXmlDB::Exception);

        xmldb::swapGroupMembers(db, g, 0, 1);
        QCOMPARE(g->getMember(0), CXmlDB::Member("id", sub->getId()));
        QCOMPARE(g->getMember(1), CXmlDB::Member("id", f1->getId()));
        // Swapping an index with itself changes nothing.
        xmldb::swapGroupMembers(db, g, 3, 3); // nothing
        xmldb::updateGroupMember(db, g, 2, "identno", "ID-1");
        QCOMPARE(g->getMember(2), CXmlDB::Member("identno", "ID-1"));
        // Removing index 1 moves every later member up by one, leaving four members at indices 0
        // to 3.
        xmldb::removeFromGroup(db, g, 1); // later members move up
        QCOMPARE(g->getMembers(),
                 members({ { "id", sub->getId() },
                           { "identno", "ID-1" },
                           { "name", "F1" },
                           { "xquery", "$qdoc//mdb:Element[mdb:type='fixture']" } }));
        // Index 4 is now past the end, and -1 is never valid; the swap and update checks use
        // indices past the end as well.
        QVERIFY_EXCEPTION_THROWN(xmldb::removeFromGroup(db, g, 4), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::removeFromGroup(db, g, -1), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::swapGroupMembers(db, g, 0, 9), CXmlDB::Exception);
        QVERIFY_EXCEPTION_THROWN(xmldb::updateGroupMember(db, g, 7, "name", "x"), CXmlDB::Exception);
        // f1 is a fixture, so adding a member to it throws.
        QVERIFY_EXCEPTION_THROWN(xmldb::addToGroup(db, f1, "name", "x"), CXmlDB::Exception); // no group
        QVERIFY_EXCEPTION_THROWN(xmldb::removeFromGroup(db, nullptr, 0), CXmlDB::Exception);
        (void)f2;

        // getGroups: fixture groups in document order, by name and type
        xmldb::createGroup(db, "Tools", "tool");
        // An empty name or an empty type matches any; the tool group is left out when the type is
        // "fixture". Results follow the order of creation.
        QCOMPARE(names(xmldb::getGroups(db, "", "fixture")), (std::vector<std::string> { "Sub", "Main" }));
        QCOMPARE(names(xmldb::getGroups(db, "", "")), (std::vector<std::string> { "Sub", "Main", "Tools" }));
        QCOMPARE(names(xmldb::getGroups(db, "Main", "fixture")), (std::vector<std::string> { "Main" }));
        db->commit();

        auto copy = reopenFromDisk(path_, fresh("copy"));
        auto g2 = xmldb::toGroup(xmldb::getById(copy, g->getId()));
        QCOMPARE(g2->getMembers(), g->getMembers());
    }

    void delRecursiveRemovesGroupAndReferences()
    {
        auto db = CCncDB::create(path_);
        auto f1 = xmldb::createFixture(db, sample("F1"));
        auto f2 = xmldb::createFixture(db, sample("F2"));
        auto sub = xmldb::createGroup(db, "Sub", "fixture");
        xmldb::addToGroup(db, sub, "id", f2->getId());
        auto g = xmldb::createGroup(db, "Main", "fixture");
        xmldb::addToGroup(db, g, "id", f1->getId());
        xmldb::addToGroup(db, g, "id", sub->getId());
        xmldb::addToGroup(db, g, "name", "F2");
        auto other = xmldb::createGroup(db, "Other", "fixture");
        xmldb::addToGroup(db, other, "id", sub->getId());
        xmldb::addToGroup(db, other, "id", f1->getId());
        db->commit();

        // Deleting Sub removes the id members that named it, in both Main and Other. The "name"
        // member "F2" and the fixture F2 that Sub contained remain.
        xmldb::delRecursive(db, sub, nullptr);
        QVERIFY_EXCEPTION_THROWN(xmldb::getById(db, sub->getId()), CXmlDB::Exception);
        // no reference to the deleted group is left; referenced elements stay
        QCOMPARE(g->getMembers(), members({ { "id", f1->getId() }, { "name", "F2" } }));
        QCOMPARE(other->getMembers(), members({ { "id", f1->getId() } }));
        QVERIFY(xmldb::getFixture(db, "F2"));

        // deleting a fixture removes its references and unloads it
        xmldb::setCurrentFixture(db, f1);
        QCOMPARE(xmldb::getCurrentFixture(db)->getId(), f1->getId());
        // Deleting f1 removes its id members everywhere, Other's included (see the checks below),
        // even though only Main is passed as the parent, and it also unloads f1.
        xmldb::delRecursive(db, f1, g);
        QCOMPARE(g->getMembers(), members({ { "name", "F2" } }));
        QCOMPARE(other->getMemberCount(), 0);
        QVERIFY(!xmldb::getCurrentFixture(db));
        // A second deletion of an element that is already gone does nothing and does not throw.
        xmldb::delRecursive(db, f1, nullptr);                                        // gone already: nothing happens
        // The parent must be a group; f2 is a fixture, so the call throws.
        QVERIFY_EXCEPTION_THROWN(xmldb::delRecursive(db, g, f2), CXmlDB::Exception); // parent is no group
        db->commit();
        auto copy = reopenFromDisk(path_, fresh("copy"));
        QCOMPARE(names(xmldb::getElements(copy)), (std::vector<std::string> { "F2", "Main", "Other" }));
    }

    void currentFixture()
    {
        auto db = CCncDB::create(path_);
        auto f = xmldb::createFixture(db, sample("Loaded"));
        auto g = xmldb::createGroup(db, "G", "fixture");
        QVERIFY(!xmldb::getCurrentFixture(db));
        xmldb::setCurrentFixture(db, f);
        QCOMPARE(xmldb::getCurrentFixture(db)->getName(), std::string("Loaded"));
        // Only a fixture can be loaded; a group throws.
        QVERIFY_EXCEPTION_THROWN(xmldb::setCurrentFixture(db, g), CXmlDB::Exception);
        db->commit();
        auto copy = reopenFromDisk(path_, fresh("copy"));
        // The loaded fixture is stored in the file and read back by a new store.
        QCOMPARE(xmldb::getCurrentFixture(copy)->getName(), std::string("Loaded"));
        xmldb::clearCurrentFixture(db);
        QVERIFY(!xmldb::getCurrentFixture(db));
    }

    // --- queries ------------------------------------------------------------------------------

    void queriesAsThePartsWriteThem()
    {
        auto db = CCncDB::create(path_);
        xmldb::createFixture(db, sample("ABC", "ID-7"));
        xmldb::createFixture(db, sample("O'Neil & Söhne <1>", "ID-'&'"));
        xmldb::createFixture(db, sample("Ünïcödé 治具", "ID-7"));
        // A group named like a fixture, so the name query below returns two "ABC" elements.
        auto g = xmldb::createGroup(db, "ABC", "fixture"); // a group of the same name
        db->commit();

        // the inspection dialog's name filter
        QCOMPARE(names(db->query("$qdoc//mdb:Element[ mdb:name='ABC' ]")), (std::vector<std::string> { "ABC", "ABC" }));
        // the filter dialog's identno filter: both fixtures, in document order
        QCOMPARE(names(db->query("$qdoc//mdb:Element[ mdb:identno='ID-7' ]")),
                 (std::vector<std::string> { "ABC", "Ünïcödé 治具" }));
        QCOMPARE(names(db->query("$qdoc//mdb:Element[ mdb:name='Ünïcödé 治具' ]")),
                 (std::vector<std::string> { "Ünïcödé 治具" }));
        // escaped literals
        const std::string lit = xmldb::xqueryStringLiteral("O'Neil & Söhne <1>");
        // The apostrophe is doubled and the ampersand becomes &amp; inside the literal, while < is
        // left as it is.
        QCOMPARE(lit, std::string("'O''Neil &amp; Söhne <1>'"));
        QCOMPARE(names(db->query("$qdoc//mdb:Element[ mdb:name=" + lit + " ]")),
                 (std::vector<std::string> { "O'Neil & Söhne <1>" }));
        // filterQuery quotes the value the same way; an "xquery" value is passed through
        // unchanged, and an "id" value yields no query at all.
        QCOMPARE(xmldb::filterQuery("identno", "ID-'&'"),
                 std::string("$qdoc//mdb:Element[ mdb:identno='ID-''&amp;''' ]"));
        QCOMPARE(xmldb::filterQuery("xquery", "abc"), std::string("abc"));
        QCOMPARE(xmldb::filterQuery("id", "abc"), std::string());
        // an unescaped apostrophe pasted into a literal is a malformed query
        QVERIFY_EXCEPTION_THROWN(db->query("$qdoc//mdb:Element[ mdb:name='O'Neil & Söhne <1>' ]"), CXmlDB::Exception);

        // the filter dialog's default query (a C-style comment) runs
        auto all = db->query("$qdoc//mdb:Element[mdb:type='fixture' /*and Additional criteria.txt*/]");
        QCOMPARE(all.size(), size_t(3));
        // free queries: functions, non-element nodes stand for their element, document order
        QCOMPARE(names(db->query("$qdoc//mdb:Element[starts-with(mdb:name, 'O''N')]")),
                 (std::vector<std::string> { "O'Neil & Söhne <1>" }));
        // Results that are not elements, such as these mdb:name nodes, stand for the element that
        // holds them.
        QCOMPARE(names(db->query("$qdoc//mdb:name[. = 'ABC']")), (std::vector<std::string> { "ABC", "ABC" }));
        // Results come back in document order even when the query reverses them.
        QCOMPARE(names(db->query("reverse($qdoc//mdb:Element[mdb:type='fixture'])")),
                 (std::vector<std::string> { "ABC", "O'Neil & Söhne <1>", "Ünïcödé 治具" }));
        // Each element appears once even when the sequence lists every element twice; four
        // elements exist, so the result has four entries.
        QCOMPARE(db->query("($qdoc//mdb:Element, $qdoc//mdb:Element)").size(), size_t(4)); // each once
        QVERIFY(db->query("$qdoc//mdb:Element[mdb:name='nobody']").empty());
        QCOMPARE(ids(db->query("$qdoc/descendant::mdb:Element[mdb:type='group']")),
                 std::vector<std::string> { g->getId() });
        // sample gives every fixture a roll of 1234567.891, which is more than 1e6, so all three
        // match and [1] keeps the first one, ABC.
        QCOMPARE(names(db->query("$qdoc//mdb:Element[mdb:type='fixture' and xs:double(mdb:roll) > 1e6][1]")),
                 (std::vector<std::string> { "ABC" }));
    }

    void indexAndEngineAgree()
    {
        const QString file = fresh("demo");
        mdbdemo::Options o;
        o.fixtures = 150;
        o.groups = 10;
        mdbdemo::writeDemo(file, o);
        auto db = CCncDB::create(file);
        int checked = 0;
        // For every element, name and identno filters are answered once by the default path and
        // once with QueryNoIndex, and the id lists must be equal.
        for (const auto& f : xmldb::getElements(db)) {
            for (const char* key : { "name", "identno" }) {
                const std::string q = xmldb::filterQuery(key, f->getField(key));
                QCOMPARE(ids(db->query(q)), ids(db->query(q, CXmlDB::QueryNoIndex)));
                ++checked;
            }
        }
        // Each element adds two checks, so the total must exceed 300.
        QVERIFY(checked > 300);
        // other spellings of an equality query
        QCOMPARE(ids(db->query("  $qdoc // mdb:Element [mdb:type = \"group\"] ")),
                 ids(db->query("$qdoc//mdb:Element[mdb:type='group']", CXmlDB::QueryNoIndex)));
        QCOMPARE(ids(db->query("$qdoc//mdb:Element[mdb:name='A&amp;B&#x41;&#66;']")),
                 ids(db->query("$qdoc//mdb:Element[mdb:name='A&amp;B&#x41;&#66;']", CXmlDB::QueryNoIndex)));
    }

    // The index and the engine agree on a character beyond U+FFFF given as a reference, and on a
    // file of another writer whose element lacks a field: the library holds it empty, and so the
    // engine sees it (as the next commit writes it).
    void indexAndEngineAgreeBeyondTheDemo_data()
    {
        QTest::addColumn<QByteArray>("fields"); // of the element {2}, after its id and type
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found"); // whether {2} is found
        // The name is written as raw UTF-8 bytes of one character beyond U+FFFF, while the queries
        // below name that character by reference.
        const QByteArray smiley = "<mdb:name>\xF0\x9F\x98\x80</mdb:name><mdb:identno>I</mdb:identno>";
        QTest::newRow("a hexadecimal reference beyond U+FFFF")
            << smiley << QStringLiteral("$qdoc//mdb:Element[mdb:name='&#x1F600;']") << true;
        QTest::newRow("a decimal reference beyond U+FFFF")
            << smiley << QStringLiteral("$qdoc//mdb:Element[mdb:name=\"&#128512;\"]") << true;
        // 0xF600 is 0x1F600 with its upper bits dropped; such a reference names a different
        // character and must not match.
        QTest::newRow("a reference to the lowest 16 bits of one")
            << smiley << QStringLiteral("$qdoc//mdb:Element[mdb:name='&#xF600;']") << false;
        // The file leaves out a field; both paths must treat the missing field as an empty string.
        QTest::newRow("no identno") << QByteArray("<mdb:name>N</mdb:name>")
                                    << QStringLiteral("$qdoc//mdb:Element[mdb:identno='']") << true;
        QTest::newRow("no name") << QByteArray("<mdb:identno>I</mdb:identno>")
                                 << QStringLiteral("$qdoc//mdb:Element[mdb:name='']") << true;
        QTest::newRow("no status of a fixture")
            << QByteArray("<mdb:name>N</mdb:name><mdb:identno>I</mdb:identno>")
            << QStringLiteral("$qdoc//mdb:Element[mdb:type='fixture'][mdb:status='']") << true;
    }

    void indexAndEngineAgreeBeyondTheDemo()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, query);
        QFETCH(bool, found);
        {
            QFile f(path_);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Element {1} matches none of the queries and serves as a control; only {2} may be
            // found.
            f.write("<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE "\"><mdb:Element><mdb:id>{1}</mdb:id>"
                    "<mdb:type>element</mdb:type><mdb:name>A</mdb:name><mdb:identno>I</mdb:identno></mdb:Element>"
                    "<mdb:Element><mdb:id>{2}</mdb:id><mdb:type>fixture</mdb:type>"
                    + fields + "</mdb:Element></mdb:Database>");
        }
        const std::vector<std::string> expected =
            found ? std::vector<std::string> { "{2}" } : std::vector<std::string>();
        const std::string q = query.toStdString();
        auto db = CCncDB::create(path_);
        QCOMPARE(ids(db->query(q)), expected);
        QCOMPARE(ids(db->query(q, CXmlDB::QueryNoIndex)), expected);
        // the same after a commit, which writes every field
        xmldb::createFixture(db, sample("Other", "ID-9"));
        db->commit();
        QCOMPARE(ids(db->query(q)), expected);
        QCOMPARE(ids(db->query(q, CXmlDB::QueryNoIndex)), expected);
    }

    void pathRewriteKeepsResults()
    {
        const QString file = fresh("demo");
        mdbdemo::Options o;
        o.fixtures = 60;
        o.groups = 6;
        mdbdemo::writeDemo(file, o);
        auto db = CCncDB::create(file);
        // Positional predicates, last(), a literal that looks like a path, a variable named $qdoc
        // and a commented-out path: the library's rewriting must not change what any of them
        // returns.
        for (const char* q : { "$qdoc//mdb:Element[mdb:type='fixture'][1]", "$qdoc//mdb:Element[last()]",
                               "$qdoc//mdb:Element[position() < 4]", "$qdoc//mdb:Element[3]",
                               "$qdoc // mdb:Element [mdb:status='broken'][2]", "($qdoc//mdb:Element)[5]",
                               "$qdoc//mdb:Element[mdb:name = '$qdoc//mdb:Element[1]']",
                               "$qdoc//mdb:Element[mdb:type='group']/mdb:Member[1]",
                               "$qdoc//mdb:Element[count($qdoc//mdb:Element) > 3][last() - 1]",
                               "for $qdoc in $qdoc//mdb:Element[mdb:type='group'] return $qdoc//mdb:Element",
                               "$qdoc//mdb:Element[mdb:type='fixture' /*and $qdoc//mdb:Element*/][2]" }) {
            const auto rewritten = ids(db->query(q, CXmlDB::QueryNoIndex));
            const auto verbatim = ids(db->query(q, CXmlDB::QueryNoIndex | CXmlDB::QueryNoRewrite));
            QVERIFY2(rewritten == verbatim, q);
        }
        // A positional predicate selects one element from the whole document, here the third.
        QCOMPARE(db->query("$qdoc//mdb:Element[3]").size(), size_t(1));
        QCOMPARE(db->query("$qdoc//mdb:Element[mdb:type='fixture'][position() <= 2]").size(), size_t(2));
    }

    void malformedQueryErrors()
    {
        auto db = CCncDB::create(path_);
        xmldb::createFixture(db, sample("A"));
        QList<QtMsgType> seen;
        // A captureless lambda is needed to pass as a function pointer to qInstallMessageHandler,
        // so it reaches the list through a static pointer.
        static QList<QtMsgType>* sink;
        sink = &seen;
        const auto previous =
            qInstallMessageHandler([](QtMsgType t, const QMessageLogContext&, const QString&) { sink->append(t); });
        // Redirects descriptor 2 to a file, so anything the engine prints directly to standard
        // error is caught.
        StderrCapture capture(dir_.filePath(QStringLiteral("stderr.txt")));
        std::vector<std::string> messages;
        // The list holds an open bracket, an unclosed predicate, a result that is no node, an
        // unescaped ampersand, an unknown function, an empty text, a string value and a failing
        // cast; each must throw.
        for (const char* q : { "$qdoc//mdb:Element[", "$qdoc//mdb:Element[mdb:name='A'", "count($qdoc//mdb:Element)",
                               "$qdoc//mdb:Element[mdb:name='A&B']", "unknown-function($qdoc)", "", "'text'",
                               "$qdoc//mdb:Element[xs:integer(mdb:name) > 1]" }) {
            try {
                db->query(q, CXmlDB::QueryNoIndex);
                messages.push_back(std::string("no exception for ") + q);
            } catch (const CXmlDB::Exception& e) {
                messages.push_back(e.what());
            }
        }
        const QByteArray err = capture.finish();
        // Restored before the checks, so a failure report below goes to the normal handler.
        qInstallMessageHandler(previous);
        QVERIFY2(err.isEmpty(), err.constData()); // the engine printed nothing
        QVERIFY(seen.isEmpty());
        for (const auto& m : messages) {
            QVERIFY2(m.find("Quintel Exception - The query failed: ") == 0, m.c_str());
            // Engine messages must reach the user as plain text, with no HTML markup.
            QVERIFY2(m.find("<html") == std::string::npos, m.c_str());
            QVERIFY2(m.find("<p>") == std::string::npos && m.find("<span") == std::string::npos, m.c_str());
        }
        // Entry 2 comes from count(...), whose result is no node.
        QVERIFY2(messages[2].find("not a node") != std::string::npos, messages[2].c_str());
        QVERIFY2(messages[0].find("line 1") != std::string::npos, messages[0].c_str());
    }

    // A query error names the reason, the engine's message and the place in the user's own
    // text, whatever the library wraps around it or rewrites in it.
    void queryErrorsSpeakOfTheUsersText_data()
    {
        // Line and column are 1-based places in the user's text; 0 and 0 mean the error has no
        // place in it.
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("detail"); // a part of it
        QTest::addColumn<QString>("absent"); // no part of it
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        const auto invalid = int(CXmlDB::QueryError::Invalid);
        QTest::newRow("bracket left open") << "$qdoc//mdb:Element[mdb:name='A'" << invalid << "end of file"
                                           << "unexpected )" << 1 << 32;
        QTest::newRow("parenthesis left open") << "(" << invalid << "end of file"
                                               << "return" << 1 << 2;
        QTest::newRow("operand missing") << "1 +" << invalid << "end of file"
                                         << ")" << 1 << 4;
        QTest::newRow("second line") << "$qdoc//mdb:Element[\n mdb:name = 'x' and foo()]" << invalid << "fn:foo"
                                     << "mdb__" << 2 << 21;
        // absent holds text that appears only in the rewritten query, so the detail must not
        // contain it, and the column (43, at foo) counts in the user's original text.
        QTest::newRow("after an index path, which is rewritten")
            << "$qdoc//mdb:Element[mdb:type='fixture' and foo()]" << invalid << "fn:foo"
            << "descendant" << 1 << 43;
        // The "(:" inside the C comment must not start an XQuery comment; the error is still
        // placed at foo, column 59.
        QTest::newRow("after a C comment holding an XQuery one")
            << "$qdoc//mdb:Element[mdb:type='fixture' /*and (: more*/ and foo()]" << invalid << "fn:foo"
            << "(:" << 1 << 59;
        // The reference is 9 characters and foo starts at column 46 if the raw character counts as
        // one; the expected 47 counts it as two, as in UTF-16.
        QTest::newRow("after characters beyond U+FFFF")
            << "$qdoc//mdb:Element[mdb:name='&#x1F600;\U0001F600' and foo()]" << invalid << "fn:foo"
            << "mdb__" << 1 << 47;
        // A string result is NotAnElement, another document is Refused and a failing cast is
        // Failed; the first two have no place in the text.
        QTest::newRow("a value, no element") << "'text'" << int(CXmlDB::QueryError::NotAnElement) << "text"
                                             << "mdb__" << 0 << 0;
        QTest::newRow("another document")
            << "doc('/nowhere/secret.xml')" << int(CXmlDB::QueryError::Refused) << "/nowhere/secret.xml"
            << "mdb__" << 0 << 0;
        QTest::newRow("failing evaluation") << "$qdoc//mdb:Element[mdb:type='fixture' and xs:integer(mdb:name) > 1]"
                                            << int(CXmlDB::QueryError::Failed) << "xs:integer"
                                            << "mdb__" << 1 << 43;
        // A query of nothing but white space is reported as Empty.
        QTest::newRow("nothing but white space") << " \n " << int(CXmlDB::QueryError::Empty) << ""
                                                 << "mdb__" << 0 << 0;
    }

    void queryErrorsSpeakOfTheUsersText()
    {
        QFETCH(QString, query);
        QFETCH(int, reason);
        QFETCH(QString, detail);
        QFETCH(QString, absent);
        QFETCH(int, line);
        QFETCH(int, column);
        auto db = CCncDB::create(path_);
        xmldb::createFixture(db, sample("A"));
        try {
            db->query(query.toStdString(), CXmlDB::QueryNoIndex);
            QFAIL("no exception");
        } catch (const CXmlDB::QueryError& e) {
            const QString text = QString::fromStdString(e.detail);
            QCOMPARE(int(e.reason), reason);
            QVERIFY2(text.contains(detail) && !text.contains(absent), qPrintable(text));
            QCOMPARE(QPair(e.line, e.column), QPair(line, column));
        }
    }

    void resolveGroupMembers()
    {
        auto db = CCncDB::create(path_);
        // Members in this order: identno ID-2 (B, C), Sub by id, A by name, C again by id, D
        // through the query, and a name that matches nothing. The expected list keeps the first
        // occurrence of each element in member order, so C is not repeated and "nobody" adds
        // nothing.
        auto a = xmldb::createFixture(db, sample("A 'quoted' & <x>", "ID-1"));
        auto b = xmldb::createFixture(db, sample("Bä", "ID-2"));
        auto c = xmldb::createFixture(db, sample("C", "ID-2"));
        auto broken = xmldb::createFixture(db, [] {
            auto d = sample("D", "ID-3");
            d.status = "broken";
            return d;
        }());
        auto sub = xmldb::createGroup(db, "Sub", "fixture");
        auto g = xmldb::createGroup(db, "G", "fixture");
        xmldb::addToGroup(db, g, "identno", "ID-2");                                   // B, C
        xmldb::addToGroup(db, g, "id", sub->getId());                                  // Sub
        xmldb::addToGroup(db, g, "name", "A 'quoted' & <x>");                          // A
        xmldb::addToGroup(db, g, "id", c->getId());                                    // C again: once
        xmldb::addToGroup(db, g, "xquery", "$qdoc//mdb:Element[mdb:status='broken']"); // D
        xmldb::addToGroup(db, g, "name", "nobody");
        QCOMPARE(ids(db->resolveGroup(g)),
                 (std::vector<std::string> { b->getId(), c->getId(), sub->getId(), a->getId(), broken->getId() }));
        QVERIFY(db->resolveGroup(sub).empty());
        // Only a group can be resolved; a fixture throws.
        QVERIFY_EXCEPTION_THROWN(db->resolveGroup(a), CXmlDB::Exception);
        xmldb::addToGroup(db, sub, "xquery", "$qdoc//mdb:Element[");
        // A malformed query member makes resolving the whole group throw.
        QVERIFY_EXCEPTION_THROWN(db->resolveGroup(sub), CXmlDB::Exception);
    }

    // --- transactions -------------------------------------------------------------------------

    void commitRollbackRelease()
    {
        auto a = CCncDB::create(path_);
        auto g = xmldb::createGroup(a, "G", "fixture");
        a->commit();
        const QByteArray committed = readAll(path_);

        xmldb::addToGroup(a, g, "name", "one");
        xmldb::createFixture(a, sample("F"));
        QVERIFY(a->hasPendingChanges());
        // Pending writes stay in the handle and do not reach the file until the commit.
        QCOMPARE(readAll(path_), committed); // not on disk before commit
        // Rollback discards both writes since the last commit, and the file still holds what was
        // committed.
        a->rollback();                       // discards every write since the last commit
        QVERIFY(!a->hasPendingChanges());
        QCOMPARE(g->getMemberCount(), 0);
        QVERIFY(!xmldb::getFixture(a, "F"));
        QCOMPARE(readAll(path_), committed);

        // writes persist without commit when the handle is released (the group tree relies on it)
        xmldb::addToGroup(a, g, "name", "two");
        // Releasing the handle with a pending write commits it.
        a.reset();
        auto b = CCncDB::create(path_);
        QCOMPARE(xmldb::toGroup(xmldb::getById(b, g->getId()))->getMembers(), members({ { "name", "two" } }));
        // Read back by a new store from a copy, so the released write is known to be on disk.
        auto copy = reopenFromDisk(path_, fresh("copy"));
        QCOMPARE(xmldb::toGroup(xmldb::getById(copy, g->getId()))->getMemberCount(), 1);
    }

    // A commit copies the elements it did not change from the document it wrote before; the file
    // must be the one that writing the whole state gives.
    void commitsWriteWhatWritingTheWholeStateGives_data()
    {
        QTest::addColumn<Write>("change");

        // Adds the member "added" to the group that the Scene field names.
        const auto addMember = [](std::string Scene::*group) {
            return Write([=](const DbPtr& db, const Scene& s) {
                xmldb::addToGroup(db, xmldb::getById(db, s.*group), "name", "added");
            });
        };
        // The rows change the first element, the last one, one in the middle, a new element, a
        // name with a CR and the loaded fixture, covering every place where copying unchanged
        // elements could go wrong.
        QTest::newRow("a field of a fixture") << setField("F", &xmldb::FixtureData::status, "broken");
        QTest::newRow("the first element") << addMember(&Scene::g);
        QTest::newRow("the last element") << addMember(&Scene::h);
        QTest::newRow("a member removed")
            << Write([](const DbPtr& db, const Scene& s) { xmldb::removeFromGroup(db, xmldb::getById(db, s.g), 1); });
        QTest::newRow("an element in the middle deleted")
            << Write([](const DbPtr& db, const Scene& s) { xmldb::deleteFixture(db, xmldb::getById(db, s.other)); });
        QTest::newRow("the first element deleted") << Write(
            [](const DbPtr& db, const Scene& s) { xmldb::delRecursive(db, xmldb::getById(db, s.g), nullptr); });
        QTest::newRow("a new element") << Write(
            [](const DbPtr& db, const Scene&) { xmldb::createFixture(db, sample("New <&>")); });
        // Renames "Cr\r\nLf" to a name ending in an extra CR.
        QTest::newRow("a name with a carriage return") << setField("Cr\r\nLf", &xmldb::FixtureData::name, "Cr\r\nLf\r");
        QTest::newRow("a fixture loaded")
            << Write([](const DbPtr& db, const Scene& s) { xmldb::setCurrentFixture(db, xmldb::getById(db, s.f)); });
    }

    void commitsWriteWhatWritingTheWholeStateGives()
    {
        QFETCH(Write, change);
        Scene s;
        {
            // Elements in this order: G first, then the CR fixture, F and Other, and H last.
            auto db = CCncDB::create(path_);
            auto g = xmldb::createGroup(db, "G", "fixture");
            for (const char* m : { "m0", "m1", "m2" })
                xmldb::addToGroup(db, g, "name", m);
            xmldb::createFixture(db, sample("Cr\r\nLf", "ID-\r"));
            s.f = xmldb::createFixture(db, sample("F"))->getId();
            s.other = xmldb::createFixture(db, sample("Other", "ID-2"))->getId();
            s.h = xmldb::createGroup(db, "H", "fixture")->getId();
            s.g = g->getId();
            db->commit();
        }
        // A handle opened before the change and committed after it: its write is merged into the
        // changed state, whose document was itself partly copied.
        auto late = CCncDB::create(path_);
        {
            auto db = CCncDB::create(path_);
            change(db, s);
            db->commit();
        }
        auto f = xmldb::getById(late, s.f);
        auto d = xmldb::fixtureData(f);
        d.identNo += " late";
        xmldb::updateFixture(late, f, d);
        late->commit();
        {
            // One more commit from a fresh handle on the merged state, which also unloads any
            // fixture the change loaded.
            auto db = CCncDB::create(path_);
            xmldb::clearCurrentFixture(db);
            db->commit();
        }
        const QByteArray written = readAll(path_);

        // A new store reads the file and writes it whole after a change and its undoing.
        const QString copy = fresh("whole");
        // A new store reads the copy; a change and its undo leave the data equal, and the commit
        // then writes the whole state.
        auto whole = reopenFromDisk(path_, copy);
        const auto again = xmldb::getById(whole, s.f);
        const xmldb::FixtureData data = xmldb::fixtureData(again);
        xmldb::FixtureData changed = data;
        changed.identNo = "changed";
        xmldb::updateFixture(whole, again, changed);
        xmldb::updateFixture(whole, again, data);
        whole->commit();
        // Revision and nonce are stripped, since each commit writes them anew; everything else
        // must be byte for byte the same.
        QCOMPARE(withoutRevision(readAll(copy)), withoutRevision(written));
    }

    void isolationBetweenHandles()
    {
        auto a = CCncDB::create(path_);
        auto g = xmldb::createGroup(a, "G", "fixture");
        a->commit();
        auto b = CCncDB::create(path_);
        auto gb = xmldb::toGroup(xmldb::getById(b, g->getId()));

        xmldb::addToGroup(a, g, "name", "by a");
        QCOMPARE(g->getMemberCount(), 1);  // visible to a at once
        QCOMPARE(gb->getMemberCount(), 0); // not to b
        // A fresh handle reads the file, which has no commit yet.
        QCOMPARE(xmldb::toGroup(xmldb::getById(CCncDB::create(path_), g->getId()))->getMemberCount(), 0);
        // b's queries do not see a's uncommitted member either.
        QVERIFY(b->query("$qdoc//mdb:Member").empty());
        QCOMPARE(a->query("$qdoc//mdb:Member").size(), size_t(1));

        a->commit();
        QCOMPARE(xmldb::toGroup(xmldb::getById(CCncDB::create(path_), g->getId()))->getMemberCount(), 1);
        // Although a committed, b keeps reading the state it started from.
        QCOMPARE(gb->getMemberCount(), 0); // b reads a stable snapshot ...
        b->rollback();                     // ... until it commits or rolls back
        // Rolling back moves b to the newest committed state, which holds a's member.
        QCOMPARE(gb->getMemberCount(), 1);
    }

    // Two handles write on the same state; a commits first, then b. Where b's writes touch what a
    // changed, b's commit is refused and writes nothing (first committer wins); otherwise both
    // changes are kept.
    void concurrentCommits_data()
    {
        QTest::addColumn<Write>("writeA");
        QTest::addColumn<Write>("writeB");
        QTest::addColumn<QString>("conflict"); // b's error, or empty when both are kept
        QTest::addColumn<QString>("merged");   // the state when both are kept

        // Each helper returns a Write that looks its element up inside the handle it is given.
        const auto addMember = [](std::string Scene::*group, std::string key, std::string value) {
            return Write([=](const DbPtr& db, const Scene& s) {
                xmldb::addToGroup(db, xmldb::getById(db, s.*group), key, value);
            });
        };
        const auto deleteFixture = [](const char* name) {
            return Write([=](const DbPtr& db, const Scene&) { xmldb::deleteFixture(db, xmldb::getFixture(db, name)); });
        };
        const auto load = [](const char* name) {
            return Write(
                [=](const DbPtr& db, const Scene&) { xmldb::setCurrentFixture(db, xmldb::getFixture(db, name)); });
        };
        const auto createFixture = [](const char* name) {
            return Write([=](const DbPtr& db, const Scene&) { xmldb::createFixture(db, sample(name)); });
        };
        const auto fixtureChanged = [](const char* name) {
            return QStringLiteral("The fixture '%1' was changed by another process; nothing was saved.").arg(name);
        };
        const QString groupChanged = QStringLiteral("The group 'G' was changed by another process; nothing was saved.");
        const QString twin = QStringLiteral("A fixture named 'Twin' was added by another process; nothing was saved.");
        // Reads identno and appends "+1"; both handles start from the same value, so b's update
        // conflicts.
        const Write increment = [](const DbPtr& db, const Scene&) {
            auto f = xmldb::getFixture(db, "F");
            auto d = xmldb::fixtureData(f);
            d.identNo += "+1";
            xmldb::updateFixture(db, f, d);
        };

        QTest::newRow("one field, two values")
            << setField("F", &xmldb::FixtureData::identNo, "A") << setField("F", &xmldb::FixtureData::identNo, "B")
            << fixtureChanged("F") << QString();
        QTest::newRow("read, increment, write") << increment << increment << fixtureChanged("F") << QString();
        QTest::newRow("one member list, two additions")
            << addMember(&Scene::g, "name", "by a") << addMember(&Scene::g, "name", "by b") << groupChanged
            << QString();
        QTest::newRow("removal against update") << Write([](const DbPtr& db, const Scene& s) {
            xmldb::removeFromGroup(db, xmldb::getById(db, s.g), 0);
        }) << Write([](const DbPtr& db, const Scene& s) {
            xmldb::updateGroupMember(db, xmldb::getById(db, s.g), 0, "name", "m0 new");
        }) << groupChanged << QString();
        QTest::newRow("swap against addition") << Write(
            [](const DbPtr& db, const Scene& s) { xmldb::swapGroupMembers(db, xmldb::getById(db, s.g), 1, 2); })
                                               << addMember(&Scene::g, "name", "by b") << groupChanged << QString();
        QTest::newRow("deleted group, added member")
            << Write([](const DbPtr& db, const Scene& s) { xmldb::delRecursive(db, xmldb::getById(db, s.g), nullptr); })
            << addMember(&Scene::g, "name", "by b") << groupChanged << QString();
        QTest::newRow("deleted fixture, written field")
            << deleteFixture("F") << setField("F", &xmldb::FixtureData::status, "broken") << fixtureChanged("F")
            << QString();
        QTest::newRow("written field, deleted fixture") << setField("F", &xmldb::FixtureData::status, "broken")
                                                        << deleteFixture("F") << fixtureChanged("F") << QString();
        // a deletes Other while b adds a reference to it, so b's commit is refused and names
        // Other.
        QTest::newRow("member naming a deleted fixture")
            << deleteFixture("Other") << Write([](const DbPtr& db, const Scene& s) {
                   xmldb::addToGroup(db, xmldb::getById(db, s.h), "id", s.other);
               })
            << fixtureChanged("Other") << QString();
        QTest::newRow("loaded fixture") << load("F") << load("Other")
                                        << QStringLiteral(
                                               "The loaded fixture was changed by another process; nothing was saved.")
                                        << QString();
        QTest::newRow("one new name twice") << createFixture("Twin") << createFixture("Twin") << twin << QString();
        QTest::newRow("renamed to a new name")
            << createFixture("Twin") << setField("Other", &xmldb::FixtureData::name, "Twin") << twin << QString();

        // Different fields of one fixture merge: the status from a and the identno from b.
        QTest::newRow("two fields of one fixture")
            << setField("F", &xmldb::FixtureData::status, "inactive")
            << setField("F", &xmldb::FixtureData::identNo, "ID-b") << QString()
            << QStringLiteral("F(ID-b,inactive) Other(ID-2,active) G[m0,m1,m2] H[] loaded=-");
        QTest::newRow("two groups") << addMember(&Scene::g, "name", "by a") << addMember(&Scene::h, "name", "by b")
                                    << QString()
                                    << QStringLiteral(
                                           "F(ID-1,active) Other(ID-2,active) G[m0,m1,m2,by a] H[by b] loaded=-");
        QTest::newRow("member list and the member's field")
            << Write([](const DbPtr& db, const Scene& s) { xmldb::addToGroup(db, xmldb::getById(db, s.h), "id", s.f); })
            << setField("F", &xmldb::FixtureData::status, "broken") << QString()
            << QStringLiteral("F(ID-1,broken) Other(ID-2,active) G[m0,m1,m2] H[#F] loaded=-");
        QTest::newRow("new elements")
            << Write([](const DbPtr& db, const Scene&) { xmldb::createGroup(db, "A new", "fixture"); })
            << createFixture("B new") << QString()
            << QStringLiteral("F(ID-1,active) Other(ID-2,active) G[m0,m1,m2] H[] A new[] B new(ID-1,active) loaded=-");
        // Deleting the same fixture twice merges without a conflict.
        QTest::newRow("one fixture deleted twice") << deleteFixture("Other") << deleteFixture("Other") << QString()
                                                   << QStringLiteral("F(ID-1,active) G[m0,m1,m2] H[] loaded=-");
        // In the opposite order, with a referencing Other and b deleting it, both commits succeed
        // and the merged state drops the reference, so H ends empty.
        QTest::newRow("reference added to a fixture deleted meanwhile") << Write([](const DbPtr& db, const Scene& s) {
            xmldb::addToGroup(db, xmldb::getById(db, s.h), "id", s.other);
        }) << deleteFixture("Other") << QString() << QStringLiteral("F(ID-1,active) G[m0,m1,m2] H[] loaded=-");
    }

    void concurrentCommits()
    {
        QFETCH(Write, writeA);
        QFETCH(Write, writeB);
        QFETCH(QString, conflict);
        QFETCH(QString, merged);

        Scene scene;
        {
            auto setup = CCncDB::create(path_);
            scene.f = xmldb::createFixture(setup, sample("F", "ID-1"))->getId();
            scene.other = xmldb::createFixture(setup, sample("Other", "ID-2"))->getId();
            auto g = xmldb::createGroup(setup, "G", "fixture");
            scene.g = g->getId();
            for (const char* m : { "m0", "m1", "m2" })
                xmldb::addToGroup(setup, g, "name", m);
            scene.h = xmldb::createGroup(setup, "H", "fixture")->getId();
            setup->commit();
        }
        auto a = CCncDB::create(path_);
        auto b = CCncDB::create(path_);
        // Both handles write before either commits, so both start from the setup state.
        writeA(a, scene);
        writeB(b, scene);
        a->commit();
        const QByteArray afterA = readAll(path_);
        // The state as a left it; after rolling back, b must see exactly this state.
        const QString stateA = describe(CCncDB::create(path_));

        if (conflict.isEmpty()) {
            b->commit();
            QCOMPARE(describe(CCncDB::create(path_)), merged);
            // Checked again from a copy read by a new store, so the merge is on disk and not only
            // in this process.
            QCOMPARE(describe(reopenFromDisk(path_, fresh("copy"))), merged);
            return;
        }
        try {
            b->commit();
            QFAIL("no conflict");
        } catch (const CXmlDB::Conflict& e) {
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Quintel Exception - ") + conflict);
        }
        // The refused commit left the file byte for byte as a wrote it.
        QCOMPARE(readAll(path_), afterA); // nothing written
        QVERIFY(b->hasPendingChanges());  // b keeps its writes until it rolls back
        b->rollback();
        QCOMPARE(describe(b), stateA);
    }

    void documentChangedOnDiskIsReread()
    {
        auto a = CCncDB::create(path_);
        xmldb::createFixture(a, sample("Before"));
        a->commit();
        QCOMPARE(a->query("$qdoc//mdb:Element").size(), size_t(1));

        // another "process" replaces the file
        const QString other = fresh("other");
        auto o = CCncDB::create(other);
        xmldb::createFixture(o, sample("X"));
        xmldb::createFixture(o, sample("Y"));
        o->commit();
        // The file is replaced by a copy of another database, which gives it a different inode and
        // contents.
        QFile::remove(path_);
        QVERIFY(QFile::copy(other, path_));

        auto b = CCncDB::create(path_);
        QCOMPARE(names(xmldb::getElements(b)), (std::vector<std::string> { "X", "Y" }));
        QCOMPARE(a->query("$qdoc//mdb:Element").size(), size_t(1));                       // a's snapshot is stable ...
        // QueryRefresh makes a read the file again.
        QCOMPARE(a->query("$qdoc//mdb:Element", CXmlDB::QueryRefresh).size(), size_t(2)); // ... until refreshed

        // a handle's writes made before the change are re-applied on the new file
        xmldb::createFixture(a, sample("Z"));
        a->commit();
        auto c = CCncDB::create(path_);
        QCOMPARE(names(xmldb::getElements(c)), (std::vector<std::string> { "X", "Y", "Z" }));
    }

    // Another writer changes the file in place, keeps its size and sets its time back: the
    // change is seen all the same, by the revision or, in a file without one, by the bytes.
    void changesAreSeenWhereTheFileLooksUnchanged_data()
    {
        QTest::addColumn<QByteArray>("rootBefore"); // the root element's start tag
        QTest::addColumn<QByteArray>("rootAfter");
        const QByteArray plain = "<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE "\">";
        // The revision attribute is placed after 2000 characters of another attribute, beyond the
        // part of the file that is read for it.
        const QByteArray longHead = "<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE "\" mdb:note=\"" + QByteArray(2000, 'n')
            + "\" mdb:revision=\"5\" mdb:nonce=\"0123456789abcdef\">";
        QTest::newRow("a file without a revision") << plain << plain;
        QTest::newRow("a file with a revision") << QByteArray("<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE
                                                              "\" mdb:revision=\"5\" mdb:nonce=\"0123456789abcdef\">")
                                                << QByteArray("<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE
                                                              "\" mdb:revision=\"6\" mdb:nonce=\"fedcba9876543210\">");
        QTest::newRow("a revision beyond the head that is read") << longHead << longHead;
    }

    void changesAreSeenWhereTheFileLooksUnchanged()
    {
        QFETCH(QByteArray, rootBefore);
        QFETCH(QByteArray, rootAfter);
        const auto write = [this](const QByteArray& root, const QByteArray& name) {
            // "Before" and "Behind" have the same length, so the file keeps its size.
            const QByteArray element = "<mdb:Element><mdb:id>{1}</mdb:id><mdb:type>element</mdb:type><mdb:name>" + name
                + "</mdb:name><mdb:identno/></mdb:Element>";
            // Truncated and rewritten in place rather than replaced, so the inode stays.
            QFile f(path_); // written in place: the inode stays
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<?xml version=\"1.0\"?>\n" + root + element + "</mdb:Database>\n");
        };
        const QByteArray path = QFile::encodeName(path_);
        write(rootBefore, "Before");
        QCOMPARE(names(xmldb::getElements(CCncDB::create(path_))), std::vector<std::string> { "Before" });
        struct ::stat seen;
        QVERIFY(::stat(path.constData(), &seen) == 0);

        write(rootAfter, "Behind");
        // Sets the access and modification times back to those seen before the second write.
        const struct timespec times[2] = { seen.st_atim, seen.st_mtim };
        QVERIFY(::utimensat(AT_FDCWD, path.constData(), times, 0) == 0);
        struct ::stat now;
        QVERIFY(::stat(path.constData(), &now) == 0);
        // Inode, size and modification time are all unchanged, so only the contents or the
        // revision can reveal the change.
        QCOMPARE(now.st_ino, seen.st_ino);
        QCOMPARE(now.st_size, seen.st_size);
        QCOMPARE(now.st_mtim.tv_nsec, seen.st_mtim.tv_nsec);
        QCOMPARE(names(xmldb::getElements(CCncDB::create(path_))), std::vector<std::string> { "Behind" });
    }

    // Every commit adds one to the document's revision; a handle tells the revision its view is
    // based on, and so whether another handle or program committed in between.
    void revisionCountsCommits()
    {
        auto a = CCncDB::create(path_);
        QCOMPARE(a->revision(), std::uint64_t(0));
        xmldb::createFixture(a, sample("A"));
        // Revisions count commits only; a write does not change the revision.
        QCOMPARE(a->revision(), std::uint64_t(0)); // a write is no commit
        a->commit();
        QCOMPARE(a->revision(), std::uint64_t(1));
        auto b = CCncDB::create(path_);
        xmldb::createFixture(b, sample("B"));
        b->commit();
        QCOMPARE(b->revision(), std::uint64_t(2));
        // A handle's revision is the one its view is based on; b's commit does not move a's.
        QCOMPARE(a->revision(), std::uint64_t(1)); // a's view is the one of its commit
        xmldb::createFixture(a, sample("C"));
        // a's commit lands on top of b's revision 2, giving 3, while b still reports 2 until it
        // rolls back.
        a->commit(); // re-applied on b's commit
        QCOMPARE(a->revision(), std::uint64_t(3));
        QCOMPARE(b->revision(), std::uint64_t(2));
        b->rollback();
        QCOMPARE(b->revision(), std::uint64_t(3));
        QCOMPARE(reopenFromDisk(path_, fresh("copy"))->revision(), std::uint64_t(3));
    }

    // Only what other processes commit counts as changed from outside, each reading of a
    // changed file once: a program tells by the figure whether someone else changed the
    // database since it last looked.
    void outsideChangesAreOtherProcessesCommits()
    {
        // Asked of a fresh handle each time, so the count reflects the file as it is now.
        const auto outsideChanges = [this] { return CCncDB::create(path_)->outsideChanges(); };
        auto own = CCncDB::create(path_);
        // The group "Crash" is the one that mdb_writer --once adds its member to.
        xmldb::createGroup(own, "Crash", "fixture");
        own->commit();
        const std::uint64_t before = outsideChanges();
        xmldb::createFixture(own, sample("Own again"));
        own->commit();
        // A commit from this process does not count as an outside change.
        QCOMPARE(outsideChanges(), before);

        QProcess writer;
        writer.start(QStringLiteral(MDB_WRITER), { path_, QStringLiteral("--once") });
        QVERIFY(writer.waitForFinished(30000));
        QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
        QCOMPARE(outsideChanges(), before + 1);
        // Reading the same changed file again does not count it a second time.
        QCOMPARE(outsideChanges(), before + 1);
        xmldb::createFixture(own, sample("Own at last"));
        own->commit();
        // This process's own commit after the outside one adds nothing to the count.
        QCOMPARE(outsideChanges(), before + 1);
    }

    // Files of other writers, or of an earlier version, carry a revision of their own or none.
    void revisionOfOtherWritersFiles_data()
    {
        QTest::addColumn<QByteArray>("root"); // the root element's start tag
        QTest::addColumn<int>("revision");
        // Without a revision, the count starts at 0.
        QTest::newRow("none") << QByteArray("<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE "\" mdb:version=\"1\">") << 0;
        QTest::newRow("a revision") << QByteArray("<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE "\" mdb:revision=\"7\" "
                                                  "mdb:nonce=\"x\">")
                                    << 7;
        QTest::newRow("another prefix") << QByteArray("<m:Database xmlns:m=\"" MDB_NAMESPACE "\" m:revision=\"41\">")
                                        << 41;
        // A revision that is no number, or that lacks the namespace, counts as none.
        QTest::newRow("no number") << QByteArray("<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE "\" mdb:revision=\"x\">")
                                   << 0;
        QTest::newRow("without the namespace")
            << QByteArray("<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE "\" revision=\"3\">") << 0;
    }

    void revisionOfOtherWritersFiles()
    {
        QFETCH(QByteArray, root);
        QFETCH(int, revision);
        {
            QFile f(path_);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Closes the root right away, using the tag name cut from the start tag: in
            // "<mdb:Database ..." the first space is at 13, so mid(1, 12) gives "mdb:Database".
            f.write(root + "</" + root.mid(1, root.indexOf(' ') - 1) + ">");
        }
        auto db = CCncDB::create(path_);
        QCOMPARE(db->revision(), std::uint64_t(revision));
        xmldb::createFixture(db, sample("A"));
        db->commit();
        QCOMPARE(db->revision(), std::uint64_t(revision + 1));
        // The commit writes the mdb prefix, version 1, the next revision and a 16-digit
        // hexadecimal nonce, whatever the root it read.
        const QRegularExpression written(
            QStringLiteral("^<\\?xml [^>]*>\n<mdb:Database xmlns:mdb=\"%1\" mdb:version=\"1\" "
                           "mdb:revision=\"%2\" mdb:nonce=\"[0-9a-f]{16}\">\n")
                .arg(QStringLiteral(MDB_NAMESPACE))
                .arg(revision + 1));
        const QString text = QString::fromUtf8(readAll(path_));
        QVERIFY2(written.match(text).hasMatch(), qPrintable(text.left(200)));
    }

    void corruptFileIsAClearErrorAndKept()
    {
        auto a = CCncDB::create(path_);
        xmldb::createFixture(a, sample("A"));
        a->commit();
        const QByteArray good = readAll(path_);
        // Keeps the first half of the file, so the XML breaks off in the middle.
        QByteArray bad = good.left(good.size() / 2); // torn
        {
            QFile f(path_);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bad);
        }
        try {
            CCncDB::create(path_);
            QFAIL("no exception");
        } catch (const CXmlDB::Exception& e) {
            const std::string m = e.what();
            // The error names the file by its absolute path and gives a line.
            QVERIFY2(m.find(QFileInfo(path_).absoluteFilePath().toStdString()) != std::string::npos, m.c_str());
            QVERIFY2(m.find("line ") != std::string::npos, m.c_str());
        }
        // a handle opened before cannot overwrite it either
        xmldb::createFixture(a, sample("B"));
        // A handle opened before the damage cannot commit either, so the torn file is never
        // overwritten.
        QVERIFY_EXCEPTION_THROWN(a->commit(), CXmlDB::Exception);
        QCOMPARE(readAll(path_), bad);
        a->rollback();
        a.reset();
        // Releasing the rolled-back handle writes nothing.
        QCOMPARE(readAll(path_), bad);

        // structure errors name the line too
        const QString other = fresh("bad");
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?>\n<mdb:Database xmlns:mdb=\"" MDB_NAMESPACE "\">\n <mdb:Element>\n"
                "  <mdb:id>1</mdb:id>\n  <mdb:type>fixture</mdb:type>\n  <mdb:x>abc</mdb:x>\n </mdb:Element>\n"
                "</mdb:Database>\n");
        f.close();
        try {
            CCncDB::create(other);
            QFAIL("no exception");
        } catch (const CXmlDB::Exception& e) {
            QVERIFY2(std::string(e.what()).find("line 6") != std::string::npos, e.what());
        }
        QFile g(other);
        QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A well-formed document with another root element is refused too.
        g.write("<other/>");
        g.close();
        QVERIFY_EXCEPTION_THROWN(CCncDB::create(other), CXmlDB::Exception);
    }

    void threadsReadWhileOneWrites()
    {
        const QString file = fresh("demo");
        mdbdemo::Options o;
        o.fixtures = 200;
        o.groups = 10;
        mdbdemo::writeDemo(file, o);
        std::string groupId;
        {
            // The handle is released with pending writes, which commits the group and the fixture.
            auto db = CCncDB::create(file);
            auto g = xmldb::createGroup(db, "Counter", "fixture");
            groupId = g->getId();
            xmldb::createFixture(db, sample("Counter", "0"));
        }
        std::atomic<bool> stop { false };
        std::atomic<int> reads { 0 };
        QAtomicInt errors = 0;
        // invariant of every committed state: the counter fixture's identno = the member count
        auto reader = [&] {
            int last = 0;
            while (!stop) {
                try {
                    auto db = CCncDB::create(file);
                    auto g = xmldb::toGroup(xmldb::getById(db, groupId));
                    auto c = xmldb::getFixture(db, "Counter");
                    const int n = g->getMemberCount();
                    // Each committed state has the identno equal to the member count, and the
                    // count never falls between reads.
                    if (std::to_string(n) != c->getIdentNo() || n < last)
                        errors.ref();
                    last = n;
                    // the name filter "Counter" selects the group and the fixture of that name
                    if (db->resolveGroup(g).size() != static_cast<size_t>(n > 0 ? 2 : 0))
                        errors.ref();
                    for (const auto& grp : xmldb::getGroups(db, "", "fixture"))
                        db->resolveGroup(grp);
                    if (db->query("$qdoc//mdb:Element[mdb:name='Counter']").size() != 2)
                        errors.ref();
                    ++reads;
                } catch (const std::exception& e) {
                    qWarning("reader: %s", e.what());
                    errors.ref();
                }
            }
        };
        auto writer = [&] {
            for (int i = 1; i <= 30; ++i) {
                try {
                    auto db = CCncDB::create(file);
                    auto g = xmldb::getById(db, groupId);
                    xmldb::addToGroup(db, g, "name", "Counter");
                    auto c = xmldb::getFixture(db, "Counter");
                    auto d = xmldb::fixtureData(c);
                    d.identNo = std::to_string(i);
                    xmldb::updateFixture(db, c, d);
                    // Odd rounds commit explicitly; even rounds rely on the commit made when the
                    // handle is released.
                    if (i % 2)
                        db->commit();
                    // else: released with pending writes, which commits
                } catch (const std::exception& e) {
                    qWarning("writer: %s", e.what());
                    errors.ref();
                }
            }
        };
        QFuture<void> r1 = QtConcurrent::run(reader);
        QFuture<void> r2 = QtConcurrent::run(reader);
        QFuture<void> w = QtConcurrent::run(writer);
        w.waitForFinished();
        // Gives the readers time to read the final state before they stop.
        QThread::msleep(50);
        stop = true;
        r1.waitForFinished();
        r2.waitForFinished();
        QCOMPARE(int(errors), 0);
        QVERIFY(reads > 0);
        auto db = CCncDB::create(file);
        // Thirty rounds add one member each.
        QCOMPARE(xmldb::toGroup(xmldb::getById(db, groupId))->getMemberCount(), 30);
    }

    void oneHandleFromSeveralThreads()
    {
        auto db = CCncDB::create(path_);
        auto g = xmldb::createGroup(db, "G", "fixture");
        for (int i = 0; i < 50; ++i)
            xmldb::createFixture(db, sample("F" + std::to_string(i)));
        QAtomicInt errors = 0;
        // Three threads share one handle and write, query and resolve through it at the same time.
        auto work = [&](int t) {
            for (int i = 0; i < 40; ++i) {
                try {
                    xmldb::addToGroup(db, g, "name", "t" + std::to_string(t) + "-" + std::to_string(i));
                    db->query("$qdoc//mdb:Element[mdb:type='fixture']");
                    db->resolveGroup(g);
                } catch (const std::exception& e) {
                    qWarning("%s", e.what());
                    errors.ref();
                }
            }
        };
        QFuture<void> a = QtConcurrent::run(work, 1);
        QFuture<void> b = QtConcurrent::run(work, 2);
        // The current thread runs the third worker: 3 × 40 additions give the 120 members checked
        // below.
        work(3);
        a.waitForFinished();
        b.waitForFinished();
        QCOMPARE(int(errors), 0);
        QCOMPARE(g->getMemberCount(), 120);
    }

    // --- exact values -------------------------------------------------------------------------

    // Every character that XML can carry reads back as it was written, also at the start of a
    // value, where a U+FEFF looks like a byte order mark.
    void everyXmlCharacterRoundTrips()
    {
        auto db = CCncDB::create(path_);
        auto g = xmldb::createGroup(db, "All characters", "fixture");
        // Starts with one empty value; add appends to the last value and begins a new one after
        // every 4096 characters.
        std::vector<std::string> values(1);
        int inValue = 0;
        const auto add = [&](std::uint32_t cp) {
            values.back() += utf8(cp);
            if (++inValue == 4096) {
                values.emplace_back();
                inValue = 0;
            }
        };
        for (std::uint32_t cp : { 0x9u, 0xAu, 0xDu })
            add(cp);
        // Skips the surrogates U+D800 to U+DFFF and U+FFFE and U+FFFF, which XML cannot carry;
        // every other code point from U+0020 to U+10FFFF is added.
        for (std::uint32_t cp = 0x20; cp <= 0x10FFFF; ++cp)
            if (cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000)
                add(cp);
        for (const std::string& v : values)
            xmldb::addToGroup(db, g, "name", v);

        // Names that are easy to alter: a leading or lone U+FEFF, line and paragraph separators,
        // NEL, astral and private-use characters, and leading or lone white space and CR.
        const std::vector<std::string> names {
            "Clamp",      "\uFEFFClamp", "\uFEFF",     "\uFEFF\uFEFFx", "\uFFFD",
            "\uFFFC",     "\u2028",      "\u2029 end", "\u0085",        "\U0001F600 astral",
            "\U0010FFFF", "\uE000",      "\uD7FF",     " lead",         "\t",
            "\r",         "\r\n",        "\n x",       "x\uFEFF"
        };
        for (const std::string& n : names)
            xmldb::createFixture(db, sample(n, n));
        db->commit();

        auto copy = reopenFromDisk(path_, fresh("copy"));
        QCOMPARE(xmldb::toGroup(xmldb::getById(copy, g->getId()))->getMembers().size(), values.size());
        const auto stored = xmldb::toGroup(xmldb::getById(copy, g->getId()))->getMembers();
        for (std::size_t i = 0; i < values.size(); ++i)
            QVERIFY2(stored[i].second == values[i], qPrintable(QStringLiteral("value %1").arg(i)));
        for (const std::string& n : names) {
            const auto f = xmldb::getFixture(copy, n);
            QVERIFY2(f, n.c_str());
            QCOMPARE(f->getName(), n);
            QCOMPARE(f->getIdentNo(), n);
            // the index and the engine find it alike
            const std::string q = xmldb::filterQuery("name", n);
            QCOMPARE(ids(copy->query(q)), std::vector<std::string> { f->getId() });
            QCOMPARE(ids(copy->query(q, CXmlDB::QueryNoIndex)), std::vector<std::string> { f->getId() });
        }
        QVERIFY(xmldb::getFixture(copy, "Clamp")->getId() != xmldb::getFixture(copy, "\uFEFFClamp")->getId());
    }

    // --- the file system ----------------------------------------------------------------------

    void symlinkedFileIsSavedThroughTheLink()
    {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("real")));
        const QString target = dir_.filePath(QStringLiteral("real/target.mdb.xml"));
        {
            auto db = CCncDB::create(target);
            xmldb::createFixture(db, sample("Before"));
            db->commit();
        }
        // Makes path_ a symbolic link that points to target.
        QVERIFY(QFile::link(target, path_));
        auto db = CCncDB::create(path_);
        xmldb::createFixture(db, sample("Through the link"));
        db->commit();

        QVERIFY(QFileInfo(path_).isSymLink());
        QCOMPARE(QFileInfo(path_).symLinkTarget(), target);
        QCOMPARE(names(xmldb::getElements(reopenFromDisk(target, fresh("copy")))),
                 (std::vector<std::string> { "Before", "Through the link" }));
        // saved in the target's folder, locked by the target's lock file, no temporary file left
        QCOMPARE(QDir(dir_.filePath(QStringLiteral("real"))).entryList(QDir::Files),
                 (QStringList { QStringLiteral("target.mdb.xml"), QStringLiteral("target.mdb.xml.lock") }));
        // Nothing named after the link is left beside it.
        QVERIFY(
            QDir(dir_.path()).entryList({ QFileInfo(path_).fileName() + QStringLiteral(".*") }, QDir::Files).isEmpty());
    }

    void writeProtectedFileIsNotReplaced()
    {
        auto db = CCncDB::create(path_);
        xmldb::createFixture(db, sample("Kept"));
        db->commit();
        // Read-only for everyone (0444).
        QVERIFY(QFile::setPermissions(path_, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)); // 0444
        const QByteArray before = readAll(path_);
        xmldb::createFixture(db, sample("Refused"));
        try {
            db->commit();
            QFAIL("no exception");
        } catch (const CXmlDB::Exception& e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     QStringLiteral("Quintel Exception - The machine database \"%1\" is read-only.").arg(path_));
        }
        QCOMPARE(readAll(path_), before);
        struct ::stat st;
        QVERIFY(::stat(QFile::encodeName(path_).constData(), &st) == 0);
        // The commit must not change the file's permissions either.
        QCOMPARE(st.st_mode & 07777, 0444u);
        db->rollback();
    }

    // A writer that died while saving leaves its temporary file; the next commit removes it, and
    // nothing else: not one that a writer still holds, nor anything merely named alike.
    void staleTemporaryFilesAreRemoved_data()
    {
        // In these rows, only the regular file named ".saving-" plus six letters or digits, and
        // not held by a lock, is removed.
        QTest::addColumn<QString>("suffix"); // after the database's name
        QTest::addColumn<QString>("kind");   // file, held file, folder or link (to a file)
        QTest::addColumn<bool>("removed");
        const QString file = QStringLiteral("file");
        QTest::newRow("a leftover of a dead writer") << QStringLiteral(".saving-Ab12Cd") << file << true;
        QTest::newRow("one that a writer holds")
            << QStringLiteral(".saving-HeLd00") << QStringLiteral("held file") << false;
        QTest::newRow("a second database") << QStringLiteral(".saving.xml") << file << false;
        QTest::newRow("a note") << QStringLiteral(".savings.txt") << file << false;
        QTest::newRow("no letters") << QStringLiteral(".saving") << file << false;
        QTest::newRow("seven letters") << QStringLiteral(".saving-Ab12Cd7") << file << false;
        QTest::newRow("other characters") << QStringLiteral(".saving-Ab_2Cd") << file << false;
        QTest::newRow("a folder") << QStringLiteral(".saving-Dir123") << QStringLiteral("folder") << false;
        QTest::newRow("a link") << QStringLiteral(".saving-Lnk123") << QStringLiteral("link") << false;
    }

    void staleTemporaryFilesAreRemoved()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        auto db = CCncDB::create(path_);
        xmldb::createGroup(db, "G", "fixture");
        db->commit();
        const QString entry = path_ + suffix;
        const QString target = fresh("target");
        // Writes five bytes, a torn start of XML.
        const auto write = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly) && f.write("<torn") == 5;
        };
        int held = -1;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(entry));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(write(target));
            QVERIFY(QFile::link(target, entry));
        } else {
            QVERIFY(write(entry));
            if (kind == QLatin1String("held file")) {
                // An exclusive flock stands for a writer that still holds its temporary file; it
                // is released only after the commit.
                held = ::open(QFile::encodeName(entry).constData(), O_RDONLY);
                QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
            }
        }
        xmldb::createGroup(db, "H", "fixture");
        db->commit();
        if (held >= 0)
            ::close(held);
        const QFileInfo left(entry);
        // isSymLink is checked as well, because exists() follows a link.
        QCOMPARE(left.exists() || left.isSymLink(), !removed);
        if (kind == QLatin1String("link"))
            QCOMPARE(readAll(target), QByteArray("<torn"));
    }

    // The lock file is opened, and made when missing, without following a symbolic link in its
    // place: a link (or anything else that is not a regular file) is refused by name, and neither
    // what it names nor the database is touched.
    void lockFileThatIsNoFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // after the lock file's name
        const QString link = QStringLiteral("is a symbolic link.");
        QTest::newRow("a link to nothing") << QStringLiteral("dangling link") << link;
        QTest::newRow("a link to a file") << QStringLiteral("link") << link;
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("is not a regular file.");
        QTest::newRow("a named pipe") << QStringLiteral("pipe") << QStringLiteral("is not a regular file.");
    }

    void lockFileThatIsNoFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        auto db = CCncDB::create(path_);
        xmldb::createFixture(db, sample("Kept"));
        db->commit();
        const QString lock = path_ + QStringLiteral(".lock");
        const QString target = fresh("target");
        // The commit above left a lock file; it is removed so that something else can take its
        // place.
        QVERIFY(QFile::remove(lock));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(lock));
        } else if (kind == QLatin1String("pipe")) {
            QVERIFY(::mkfifo(QFile::encodeName(lock).constData(), 0644) == 0);
        } else {
            if (kind == QLatin1String("link")) {
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("mine");
            }
            // For "dangling link" the fresh target name was never written, so the link points to
            // nothing.
            QVERIFY(QFile::link(target, lock));
        }
        const QByteArray before = readAll(path_);
        xmldb::createFixture(db, sample("Refused"));
        try {
            db->commit();
            QFAIL("no exception");
        } catch (const CXmlDB::Exception& e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     QStringLiteral("Quintel Exception - The machine database \"%1\" cannot be written: the lock file "
                                    "\"%2\" %3")
                         .arg(path_, lock, error));
        }
        QCOMPARE(readAll(path_), before);
        if (kind == QLatin1String("dangling link"))
            QVERIFY(!QFileInfo::exists(target));
        if (kind == QLatin1String("link"))
            QCOMPARE(readAll(target), QByteArray("mine"));
        db->rollback();
    }

    // Writing as another user (root runs the writer as "nobody"): the lock file and a temporary
    // file of another user are no obstacle; a folder that cannot be written is reported as such,
    // not as a lock.
    void anotherUsersFiles_data()
    {
        QTest::addColumn<bool>("writableFolder");
        QTest::addColumn<QString>("error"); // empty: the commit succeeds
        QTest::newRow("lock and temporary file of another user") << true << QString();
        QTest::newRow("folder that cannot be written")
            << false << QStringLiteral("cannot be written: Permission denied");
    }

    void anotherUsersFiles()
    {
        QFETCH(bool, writableFolder);
        QFETCH(QString, error);
        // Acting as another user needs root.
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        const QString folder = dir_.filePath(QStringLiteral("shared-%1").arg(++counter_));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/machine.mdb.xml");
        {
            // The commit leaves a lock file owned by root.
            auto db = CCncDB::create(file); // leaves root's lock file
            xmldb::createGroup(db, "Crash", "fixture");
            db->commit();
        }
        if (writableFolder) {
            // A temporary file of root, with mode 0644, which the other user cannot write.
            QFile stale(file + QStringLiteral(".saving-R00t01"));
            QVERIFY(stale.open(QIODevice::WriteOnly)); // root's, 0644
        } else {
            // Without a lock file in a folder it cannot write, the writer cannot create one; the
            // error must say so and not speak of a lock.
            QFile::remove(file + QStringLiteral(".lock"));
        }
        // The database file itself is writable by anyone, so only the folder decides.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), writableFolder ? 0777 : 0555) == 0);
        // Lets the other user reach the folder inside the temporary directory.
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0);
        const QByteArray before = readAll(file);

        QProcess writer;
        // setpriv runs mdb_writer as uid and gid 65534, with no supplementary groups.
        writer.start(QStringLiteral("setpriv"),
                     { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral(MDB_WRITER), file, QStringLiteral("--once") });
        QVERIFY(writer.waitForFinished(30000));
        const QString stderrText = QString::fromLocal8Bit(writer.readAllStandardError());
        if (error.isEmpty()) {
            QVERIFY2(writer.exitCode() == 0, qPrintable(stderrText));
            auto db = CCncDB::create(file);
            QCOMPARE(xmldb::toGroup(xmldb::getGroups(db, "Crash", "").at(0))->getMembers(),
                     members({ { "name", "once" } }));
        } else {
            QCOMPARE(writer.exitCode(), 1);
            QVERIFY2(stderrText.contains(error), qPrintable(stderrText));
            QVERIFY2(!stderrText.contains(QLatin1String("locked")), qPrintable(stderrText));
            QCOMPARE(readAll(file), before);
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }

    // --- user queries -------------------------------------------------------------------------

    // A query reads the database and nothing else: other documents are refused by name, and
    // their contents never show.
    void queriesReadOnlyTheDatabase_data()
    {
        QTest::addColumn<QString>("query"); // %1: the path of an XML file with a secret
        QTest::addColumn<QString>("refused");
        QTest::newRow("absolute path") << QStringLiteral("doc('%1')") << QStringLiteral("%1");
        QTest::newRow("file URL") << QStringLiteral("doc('file://%1')//secret") << QStringLiteral("file://%1");
        QTest::newRow("relative path") << QStringLiteral("doc('secret.xml')") << QStringLiteral("secret.xml");
        QTest::newRow("network") << QStringLiteral("doc('http://127.0.0.1:9/x.xml')")
                                 << QStringLiteral("http://127.0.0.1:9/x.xml");
        QTest::newRow("in a predicate") << QStringLiteral("$qdoc//mdb:Element[mdb:name = string(doc('%1'))]")
                                        << QStringLiteral("%1");
        QTest::newRow("in an error text")
            << QStringLiteral("error(QName('urn:x', 'x:e'), string(doc('%1')))") << QStringLiteral("%1");
    }

    void queriesReadOnlyTheDatabase()
    {
        QFETCH(QString, query);
        QFETCH(QString, refused);
        const QString secret = dir_.filePath(QStringLiteral("secret.xml"));
        {
            QFile f(secret);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<secret>TOPSECRET</secret>");
        }
        // Puts the secret file's path in place of every %1.
        const auto withSecret = [&](QString text) { return text.replace(QLatin1String("%1"), secret); };
        auto db = CCncDB::create(path_);
        // The fixture carries the same text as the secret, so a message must not show that text
        // from either source.
        xmldb::createFixture(db, sample("TOPSECRET"));
        db->commit();
        try {
            db->query(withSecret(query).toStdString());
            QFAIL("no exception");
        } catch (const CXmlDB::Exception& e) {
            const QString message = QString::fromStdString(e.what());
            QVERIFY2(message.contains(QStringLiteral("access to \"%1\" is refused").arg(withSecret(refused))),
                     qPrintable(message));
            QVERIFY2(!message.contains(QLatin1String("TOPSECRET")), qPrintable(message));
        }
        // doc-available answers false for the other document, so no element matches.
        QVERIFY(db->query(QStringLiteral("$qdoc//mdb:Element[doc-available('%1')]").arg(secret).toStdString()).empty());
    }

    // A query that runs too long is stopped, with its process, and the next one runs.
    void slowQueryIsStopped()
    {
        auto db = CCncDB::create(path_);
        for (int i = 0; i < 20; ++i)
            xmldb::createFixture(db, sample("F" + std::to_string(i)));
        db->commit();
        // A quick query first, so the helper process is already running.
        QCOMPARE(db->query("$qdoc//mdb:Element[mdb:name='F3' or mdb:name='F4']").size(), size_t(2));
        const int previous = CCncDB::queryTimeLimit();
        // 300 ms; the message below gives it as 0.3 s.
        CCncDB::setQueryTimeLimit(300);
        try {
            db->query("$qdoc//mdb:Element[sum(for $i in 1 to 2000000000 return $i * 2) > 0]");
            QFAIL("no exception");
        } catch (const CXmlDB::QueryError& e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     QStringLiteral("Quintel Exception - The query is too slow: it did not finish within 0.3 s and "
                                    "was stopped."));
            QCOMPARE(e.reason, CXmlDB::QueryError::TooSlow);
            QCOMPARE(e.milliseconds, 300);
        }
        // The stopped query's helper process has ended.
        QCOMPARE(runningQueryHelpers(), 0); // nothing goes on burning a core
        CCncDB::setQueryTimeLimit(previous);
        QCOMPARE(db->query("$qdoc//mdb:Element[mdb:name='F5' or mdb:name='F6']").size(), size_t(2));
        // The next query starts one helper, which is then kept.
        QCOMPARE(runningQueryHelpers(), 1); // one, kept for the next queries
    }

    // A query helper whose parent dies in the middle of a long query ends at once, instead of
    // burning a core until its processor time runs out.
    void queryHelperEndsWithItsParent()
    {
        auto db = CCncDB::create(path_);
        xmldb::createFixture(db, sample("F"));
        db->commit();
        QProcess parent;
        // mdb_writer --query sets a ten-minute limit, so only the parent's death can end the
        // helper.
        parent.start(QStringLiteral(MDB_WRITER),
                     { path_, QStringLiteral("--query"),
                       QStringLiteral("$qdoc//mdb:Element[sum(for $i in 1 to 2000000000 return $i * 2) > 0]") });
        QVERIFY2(parent.waitForStarted(5000), qPrintable(parent.errorString()));
        // Waits for the helper to appear as a child of the parent process.
        QTRY_COMPARE_WITH_TIMEOUT(queryHelpersOf(parent.processId()).size(), 1, 30000);
        const QString helper = queryHelpersOf(parent.processId()).at(0);
        // If a check fails before the helper ends, the helper is killed as the scope ends.
        struct KillOnFailure
        {
            QString pid;
            ~KillOnFailure()
            {
                if (isRunning(pid))
                    ::kill(pid.toInt(), SIGKILL);
            }
        } cleanup { helper };
        // More than 30 ticks of processor time, so the helper is already computing the query.
        QTRY_VERIFY_WITH_TIMEOUT(processorTicks(helper) > 30, 30000); // well into the query
        parent.kill();
        QVERIFY(parent.waitForFinished(5000));
        QTRY_VERIFY2(!isRunning(helper), qPrintable(QStringLiteral("the helper %1 still runs").arg(helper)));
    }

    // The index answers only texts that the engine would answer alike; others go to the engine.
    // (Other control characters and U+FFFE in a literal the engine reads without complaint and
    // finds nothing, as the index does.)
    void indexAnswersOnlyWhatTheEngineWould_data()
    {
        QTest::addColumn<QByteArray>("literal");
        QTest::newRow("NUL") << QByteArray("A\0B", 3);
        QTest::newRow("broken UTF-8") << QByteArray("\xC3(");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
        // A literal that starts with the UTF-8 byte order mark.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "A");
    }

    void indexAnswersOnlyWhatTheEngineWould()
    {
        QFETCH(QByteArray, literal);
        auto db = CCncDB::create(path_);
        // names that the engine may read a faulty literal as
        for (const char* name : { "A", "\uFEFFA", "\uFFFD(", "\uFFFD", "\uFFFD\uFFFD\uFFFD", "A\uFFFD", "A\uFFFDB" })
            xmldb::createFixture(db, sample(name));
        const std::string q = "$qdoc//mdb:Element[ mdb:name='" + literal.toStdString() + "' ]";
        // The names found, joined with commas, or the error text; the default path and
        // QueryNoIndex must give the same outcome.
        const auto outcome = [&](int options) {
            try {
                QStringList found;
                for (const std::string& name : names(db->query(q, options)))
                    found << QString::fromStdString(name);
                return found.join(QLatin1Char(','));
            } catch (const CXmlDB::Exception& e) {
                return QStringLiteral("error: ") + QString::fromStdString(e.what());
            }
        };
        QCOMPARE(outcome(CXmlDB::QueryDefault), outcome(CXmlDB::QueryNoIndex));
    }

    void cachedResultsKeepTheirWayOfRunning()
    {
        auto db = CCncDB::create(path_);
        xmldb::createFixture(db, sample("A"));
        const std::string q = "$qdoc//mdb:Element[1]";
        // The result is obtained with QueryNoRewrite.
        QCOMPARE(db->query(q, CXmlDB::QueryNoRewrite).size(), size_t(1));
        // The text differs only by a leading control character; it must be evaluated, and throw,
        // instead of being answered with the result obtained above.
        QVERIFY_EXCEPTION_THROWN(db->query("\x01" + q), CXmlDB::Exception); // not the cached result above
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestMdb)
#include "tst_mdb.moc"
