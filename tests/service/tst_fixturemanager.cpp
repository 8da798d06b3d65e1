/*
 * Tests FixtureManager, which carries out each fixture operation through a host command such as
 * DEFINE FIXTURE or GET FIXTURE INFO, and its static conversions of statuses and dates. The
 * operation table built by addOperationRows feeds four data-driven tests, so every operation is
 * checked for the parameters it sends, a missing command, a non-text exception and a host error
 * text. failureOf runs an operation on a fresh FixtureManager and turns a thrown runtime_error
 * into its message, while runs flattens the recorded invocations into one comparable string. The
 * remaining tests cover list parsing, the three runs behind getFixtureInfo, and the uuid and
 * current fixture read from the machine database.
 */
#include "CCncDB.h"
#include "FixtureManager.h"
#include "ScriptedCommand.h"
#include "TraceCapture.h"
#include "xmldb.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using quintel::exec::ScriptedCommand;
using Operation = std::function<void(FixtureManager&)>;
// Lets the std::function type serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Operation)

namespace {

// The calls a scripted command saw, one run per " | ", parameters as NAME=value.
QString runs(const ScriptedCommand& command)
{
    QStringList result;
    for (const auto& invocation : command.invocations()) {
        QStringList parameters;
        for (const auto& [name, value] : invocation.parameters)
            parameters << QString::fromStdString(name + "=" + value);
        // An interactive run is prefixed with its mode in hexadecimal without padding; the
        // defineFixture row expects "interactive 20000", that is mode 0x20000.
        if (invocation.interactive)
            parameters.prepend(QStringLiteral("interactive %1").arg(invocation.mode, 0, 16));
        // Parameters of one run are joined by ';', runs by " | ".
        result << parameters.join(QLatin1Char(';'));
    }
    return result.join(QStringLiteral(" | "));
}

// Returns the runtime_error message read as local 8-bit, or an empty string when the operation
// completes; each call uses a new FixtureManager, so no state carries over between calls.
QString failureOf(const Operation& operation)
{
    FixtureManager service;
    try {
        operation(service);
    } catch (const std::runtime_error& e) {
        return QString::fromLocal8Bit(e.what());
    }
    return QString();
}

// A fixture with quotes in its name, a non-ASCII image path and status Broken; the setFixtureInfo
// row expects these sent unescaped, with Broken as STATUS=0.
Fixture plate()
{
    return Fixture(QStringLiteral("Plate \"7\""), QString(), QStringLiteral("F-1"),
                   QStringLiteral("/img/pl\u00e4te.png"), QStringLiteral("ID-7"), 0, 0, 0, 0, 0, 0,
                   FixtureStatus::Broken, QDate(), QDate(), 0);
}

} // namespace

class FixtureManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void operationsSendTheirParameters_data();
    void operationsSendTheirParameters();
    void missingCommandModule_data();
    void missingCommandModule();
    void nonTextException_data();
    void nonTextException();
    void hostTextBecomesTheMessage_data();
    void hostTextBecomesTheMessage();
    void cancelledDefinitionIsNoError();
    void listFixtures_data();
    void listFixtures();
    void getFixtureInfoMakesThreeRuns();
    void failingOptionalRuns_data();
    void failingOptionalRuns();
    void failingDetailsRunFails();
    void statusFromHost_data();
    void statusFromHost();
    void statusToHost_data();
    void statusToHost();
    void dateFromHost_data();
    void dateFromHost();
    void uuidAndCurrentFixtureComeFromTheDatabase();
    void unreadableDatabaseHasNoCurrentFixture();
    void unreadableDatabaseFailsTheDetails();

private:
    // One row per operation: its command, its name, a call of it and what it sends.
    static void addOperationRows();
    static void useUnreadableDatabase(const QTemporaryDir& folder);
    // Holds the machine database for the whole test case.
    QTemporaryDir folder_;
};

void FixtureManagerTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    // Tests that switch to a broken database set this path again when they finish.
    CCncDB::setDatabasePath(folder_.filePath(QStringLiteral("machine.mdb.xml")));
}

void FixtureManagerTest::addOperationRows()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Operation>("call");
    QTest::addColumn<QString>("parameters");

    // Defining a fixture sends no named parameter, only the interactive mode.
    QTest::newRow("defineFixture") << "DEFINE FIXTURE"
                                   << "defineFixture" << Operation([](FixtureManager& s) { s.defineFixture(); })
                                   << "interactive 20000";
    QTest::newRow("deleteFixture") << "DELETE FIXTURE"
                                   << "deleteFixture"
                                   << Operation([](FixtureManager& s) { s.deleteFixture(QStringLiteral("Plate 1")); })
                                   << "NAME=Plate 1";
    // Two runs: the first reads &NUMBER, and the second sizes the &NAMES array from it, here 0
    // because no &NUMBER output is scripted.
    QTest::newRow("listFixtures") << "LIST FIXTURES"
                                  << "listFixtures" << Operation([](FixtureManager& s) { s.listFixtures(); })
                                  << "&NUMBER=<int> | &NAMES=<array of 0>";
    // Three runs, each sending NAME: the details, then the image path, then the six transformation
    // values.
    QTest::newRow("getFixtureInfo")
        << "GET FIXTURE INFO"
        << "getFixtureInfo" << Operation([](FixtureManager& s) { s.getFixtureInfo(QStringLiteral("P")); })
        << "NAME=P;&FACTORY_ID=<text>;&IDENT_NO=<text>;&STATUS=<int>;&EXPIRY_DATE=<text>;&CALIBRATION_DATE=<text>;"
           "&CALIBRATION_STATUS=<int> | NAME=P;&IMAGE_PATH=<text> | NAME=P;&X=<double>;&Y=<double>;&Z=<double>;"
           "&A=<double>;&B=<double>;&C=<double>";
    // The new values are sent next to OLD_ values from the second fixture; passing the same
    // fixture twice gives equal pairs.
    QTest::newRow("setFixtureInfo")
        << "SET FIXTURE INFO"
        << "setFixtureInfo" << Operation([](FixtureManager& s) { s.setFixtureInfo(plate(), plate()); })
        << "NAME=Plate \"7\";FACTORY_ID=F-1;IDENT_NO=ID-7;STATUS=0;IMAGE_PATH=/img/pl\u00e4te.png;OLD_FACTORY_ID=F-1;"
           "OLD_IDENT_NO=ID-7;OLD_STATUS=0;OLD_IMAGE_PATH=/img/pl\u00e4te.png";
    // Loading and unloading both send SHOWWARNING=1.
    QTest::newRow("loadFixture") << "LOAD FIXTURE"
                                 << "loadFixture"
                                 << Operation([](FixtureManager& s) { s.loadFixture(QStringLiteral("Plate 1")); })
                                 << "NAME=Plate 1;SHOWWARNING=1";
    QTest::newRow("unloadFixture") << "UNLOAD FIXTURE"
                                   << "unloadFixture" << Operation([](FixtureManager& s) { s.unloadFixture(); })
                                   << "SHOWWARNING=1";
}

void FixtureManagerTest::operationsSendTheirParameters_data()
{
    addOperationRows();
}

void FixtureManagerTest::operationsSendTheirParameters()
{
    QFETCH(QString, command);
    QFETCH(Operation, call);
    QFETCH(QString, parameters);
    ScriptedCommand host(command.toStdString());
    // An empty failure means the operation completed without throwing.
    QCOMPARE(failureOf(call), QString());
    QCOMPARE(runs(host), parameters);
}

void FixtureManagerTest::missingCommandModule_data()
{
    addOperationRows();
}

void FixtureManagerTest::missingCommandModule()
{
    QFETCH(QString, command);
    QFETCH(Operation, call);
    TraceCapture trace;
    // No ScriptedCommand is created here, so each operation finds no module for its command and
    // must fail with this text and one trace line.
    QCOMPARE(failureOf(call), QStringLiteral("Could not load the optask %1.").arg(command));
    QCOMPARE(trace.texts(), QStringList { command + QStringLiteral(" : could not load the optask") });
    // The trace line for a missing module is written at level 2.
    QCOMPARE(trace.lines().constFirst().level, 2);
}

void FixtureManagerTest::nonTextException_data()
{
    addOperationRows();
}

void FixtureManagerTest::nonTextException()
{
    QFETCH(QString, command);
    QFETCH(QString, operation);
    QFETCH(Operation, call);
    ScriptedCommand host(command.toStdString());
    // The host throws something that is not a text exception; the message must name the manager's
    // method, taken from the operation column.
    host.throwNonText();
    TraceCapture trace;
    QCOMPARE(failureOf(call), QStringLiteral("FixtureManager::%1 : unknown exception caught.").arg(operation));
    // Only the SET FIXTURE INFO trace line ends with a full stop.
    const QString fullStop = command == QLatin1String("SET FIXTURE INFO") ? QStringLiteral(".") : QString();
    QCOMPARE(trace.texts(),
             QStringList { command + QStringLiteral(" exception : unknown exception caught") + fullStop });
}

void FixtureManagerTest::hostTextBecomesTheMessage_data()
{
    addOperationRows();
}

void FixtureManagerTest::hostTextBecomesTheMessage()
{
    QFETCH(QString, command);
    QFETCH(Operation, call);
    ScriptedCommand host(command.toStdString());
    // The host's text, given as bytes, must become the exception message unchanged, and no trace
    // line is written for it.
    host.failWith("Die Vorrichtung \xc2\xbbX\xc2\xab ist gesperrt.");
    TraceCapture trace;
    QCOMPARE(failureOf(call), QStringLiteral("Die Vorrichtung \u00bbX\u00ab ist gesperrt."));
    QVERIFY(trace.lines().isEmpty());
}

void FixtureManagerTest::cancelledDefinitionIsNoError()
{
    ScriptedCommand host("DEFINE FIXTURE");
    // $CANCEL$ marks a cancelled dialog, which defineFixture treats as success; a later failWith
    // replaces the text, and any other text is thrown.
    host.failWith("$CANCEL$");
    QCOMPARE(failureOf([](FixtureManager& s) { s.defineFixture(); }), QString());
    host.failWith("The name is in use.");
    QCOMPARE(failureOf([](FixtureManager& s) { s.defineFixture(); }), QStringLiteral("The name is in use."));
}

void FixtureManagerTest::listFixtures_data()
{
    // announced is the &NUMBER output, names the &NAMES output.
    QTest::addColumn<int>("announced");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << QStringList() << "";
    QTest::newRow("three, in host order") << 3 << QStringList { "b", "A", "pl\u00e4te" } << "b,A,pl\u00e4te";
    // Names beyond the announced count are dropped, while too few end in the manager's unknown
    // exception.
    QTest::newRow("more names than announced") << 1 << QStringList { "b", "A" } << "b";
    QTest::newRow("fewer names than announced")
        << 3 << QStringList { "b" } << "FixtureManager::listFixtures : unknown exception caught.";
}

void FixtureManagerTest::listFixtures()
{
    QFETCH(int, announced);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    ScriptedCommand host("LIST FIXTURES");
    std::vector<std::string> local;
    for (const QString& name : names)
        local.push_back(name.toLocal8Bit().toStdString());
    host.setOutput("&NUMBER", announced).setOutput("&NAMES", local);
    QStringList listed;
    const QString failure = failureOf([&](FixtureManager& s) { listed = s.listFixtures(); });
    // One expected column covers both outcomes: the joined list on success, otherwise the failure
    // text.
    QCOMPARE(failure.isEmpty() ? listed.join(QLatin1Char(',')) : failure, expected);
}

void FixtureManagerTest::getFixtureInfoMakesThreeRuns()
{
    ScriptedCommand host("GET FIXTURE INFO");
    // Outputs for all three runs are scripted on one command, each read by the run that asks for
    // it.
    host.setOutput("&FACTORY_ID", std::string("F-\xc3\xa4"))
        .setOutput("&IDENT_NO", std::string("ID 9"))
        .setOutput("&STATUS", 2)
        .setOutput("&EXPIRY_DATE", std::string("2027-03-01T00:00:00"))
        .setOutput("&CALIBRATION_DATE", std::string("2026-03-01"))
        .setOutput("&CALIBRATION_STATUS", 1)
        .setOutput("&IMAGE_PATH", std::string("/img/a.png"))
        .setOutput("&X", 1.5)
        .setOutput("&Y", -2.0)
        .setOutput("&Z", 3.25)
        .setOutput("&A", 10.0)
        .setOutput("&B", 20.0)
        .setOutput("&C", 30.0);
    Fixture fixture;
    QCOMPARE(failureOf([&](FixtureManager& s) { fixture = s.getFixtureInfo(QStringLiteral("Plate")); }), QString());
    QCOMPARE(fixture.name, QStringLiteral("Plate"));
    QCOMPARE(fixture.factoryId, QStringLiteral("F-\u00e4"));
    QCOMPARE(fixture.identNumber, QStringLiteral("ID 9"));
    // Host status 2 is read as Inactive, and the expiry date's time part is dropped.
    QCOMPARE(fixture.status, int(FixtureStatus::Inactive));
    QCOMPARE(fixture.calibrationStatus, 1);
    QCOMPARE(fixture.calibrationDate, QDate(2026, 3, 1));
    QCOMPARE(fixture.expirationDate, QDate(2027, 3, 1));
    QCOMPARE(fixture.imagePath, QStringLiteral("/img/a.png"));
    QCOMPARE(fixture.x, 1.5);
    QCOMPARE(fixture.y, -2.0);
    QCOMPARE(fixture.z, 3.25);
    QCOMPARE(fixture.roll, 10.0);
    QCOMPARE(fixture.pitch, 20.0);
    QCOMPARE(fixture.yaw, 30.0);
    // No fixture named Plate is in the database at this point, so the uuid stays empty.
    QCOMPARE(fixture.uuid, QString());
}

void FixtureManagerTest::failingOptionalRuns_data()
{
    QTest::addColumn<QString>("failingRun");
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<double>("x");
    // Whichever optional run fails, getFixtureInfo still succeeds and writes one trace line with
    // the fixture name and the host text.
    QTest::newRow("image run") << "&IMAGE_PATH"
                               << "" << 1.5;
    // The transformation run wrote its outputs before failing; they are kept.
    QTest::newRow("transformation run") << "&X"
                                        << "/img/a.png" << 1.5;
}

void FixtureManagerTest::failingOptionalRuns()
{
    QFETCH(QString, failingRun);
    QFETCH(QString, imagePath);
    QFETCH(double, x);
    ScriptedCommand host("GET FIXTURE INFO");
    host.setOutput("&STATUS", 1).setOutput("&IMAGE_PATH", std::string("/img/a.png")).setOutput("&X", 1.5);
    // The second argument names an output; the run that asks for it fails with this text.
    host.failWith("nothing there", failingRun.toStdString());
    if (failingRun == QLatin1String("&IMAGE_PATH"))
        host.setOutput("&IMAGE_PATH", std::string());
    TraceCapture trace;
    Fixture fixture;
    QCOMPARE(failureOf([&](FixtureManager& s) { fixture = s.getFixtureInfo(QStringLiteral("Pl\u00e4te")); }),
             QString());
    QCOMPARE(fixture.status, int(FixtureStatus::Active));
    QCOMPARE(fixture.imagePath, imagePath);
    QCOMPARE(fixture.x, x);
    QCOMPARE(trace.texts(), QStringList { QStringLiteral("Fixture \"Pl\u00e4te\" : nothing there") });
}

void FixtureManagerTest::failingDetailsRunFails()
{
    ScriptedCommand host("GET FIXTURE INFO");
    // A failure of the details run is thrown, and the image and transformation runs are not made.
    host.failWith("Fixture \"Nope\" does not exist.", "&FACTORY_ID");
    QCOMPARE(failureOf([](FixtureManager& s) { s.getFixtureInfo(QStringLiteral("Nope")); }),
             QStringLiteral("Fixture \"Nope\" does not exist."));
    QCOMPARE(host.invocations().size(), std::size_t(1));
}

void FixtureManagerTest::statusFromHost_data()
{
    QTest::addColumn<int>("host");
    QTest::addColumn<int>("status");
    // Host codes 1, 2 and 0 map to Active, Inactive and Broken, and every other code maps to
    // Undefined.
    QTest::newRow("1 active") << 1 << int(FixtureStatus::Active);
    QTest::newRow("2 inactive") << 2 << int(FixtureStatus::Inactive);
    QTest::newRow("0 broken") << 0 << int(FixtureStatus::Broken);
    QTest::newRow("3 undefined") << 3 << int(FixtureStatus::Undefined);
    QTest::newRow("4 undefined") << 4 << int(FixtureStatus::Undefined);
    QTest::newRow("7 undefined") << 7 << int(FixtureStatus::Undefined);
    QTest::newRow("-1 undefined") << -1 << int(FixtureStatus::Undefined);
}

void FixtureManagerTest::statusFromHost()
{
    QFETCH(int, host);
    QFETCH(int, status);
    QCOMPARE(FixtureManager::statusFromHost(host), status);
}

void FixtureManagerTest::statusToHost_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("host");
    QTest::newRow("active 1") << int(FixtureStatus::Active) << 1;
    QTest::newRow("inactive 2") << int(FixtureStatus::Inactive) << 2;
    QTest::newRow("broken 0") << int(FixtureStatus::Broken) << 0;
    // Undefined goes back to the host as 4, so host code 3 read and written again becomes 4.
    QTest::newRow("undefined 4") << int(FixtureStatus::Undefined) << 4;
}

void FixtureManagerTest::statusToHost()
{
    QFETCH(int, status);
    QFETCH(int, host);
    QCOMPARE(FixtureManager::statusToHost(status), host);
}

void FixtureManagerTest::dateFromHost_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    // Accepts yyyy-MM-dd, ignoring a time part after T or a blank; a short text, an impossible
    // day, another format or signed fields give a null QDate.
    QTest::newRow("date") << "2026-12-12" << QDate(2026, 12, 12);
    QTest::newRow("with a time part") << "2026-12-12T13:45:00" << QDate(2026, 12, 12);
    QTest::newRow("with a blank and time") << "2026-02-28 08:00" << QDate(2026, 2, 28);
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("too short") << "2026-12" << QDate();
    QTest::newRow("no such day") << "2026-02-30" << QDate();
    QTest::newRow("other format") << "12.12.2026" << QDate();
    // A plain number parse would accept +1, so the signs must be rejected separately.
    QTest::newRow("signs in the numbers") << "2026-+1-05" << QDate();
    QTest::newRow("leap day") << "2028-02-29" << QDate(2028, 2, 29);
}

void FixtureManagerTest::dateFromHost()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(FixtureManager::dateFromHost(text), date);
}

void FixtureManagerTest::uuidAndCurrentFixtureComeFromTheDatabase()
{
    std::string uuid;
    {
        // The block releases the handle after commit, before the manager opens the database
        // itself.
        auto db = CCncDB::create();
        xmldb::FixtureData data;
        // The name is stored as UTF-8 bytes and must match the QString name passed below.
        data.name = "Pl\xc3\xa4te 'A'";
        const auto fixture = xmldb::createFixture(db, data);
        xmldb::setCurrentFixture(db, fixture);
        uuid = fixture->getId();
        db->commit();
    }
    ScriptedCommand host("GET FIXTURE INFO");
    FixtureManager service;
    // The host scripts no uuid output, so the uuid must come from the database record with that
    // name.
    QCOMPARE(service.getFixtureInfo(QStringLiteral("Pl\u00e4te 'A'")).uuid, QString::fromStdString(uuid));
    QCOMPARE(service.getCurrentFixture(), QStringLiteral("Pl\u00e4te 'A'"));
}

void FixtureManagerTest::useUnreadableDatabase(const QTemporaryDir& folder)
{
    // A document with opening tags that are never closed, so reading it fails.
    const QString path = folder.filePath(QStringLiteral("broken.mdb.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<mdb:Database xmlns:mdb=\"urn:quintel:machine-database\"><mdb:Element>");
    // Switches the shared database path to the broken file; each caller sets the valid path again
    // when done.
    CCncDB::setDatabasePath(path);
}

void FixtureManagerTest::unreadableDatabaseHasNoCurrentFixture()
{
    QTemporaryDir folder;
    useUnreadableDatabase(folder);
    TraceCapture trace;
    // A read failure gives an empty name instead of an exception and one trace line starting with
    // the fixed text.
    QCOMPARE(FixtureManager().getCurrentFixture(), QString());
    QCOMPARE(trace.texts().size(), 1);
    QVERIFY(trace.texts().constFirst().startsWith(QLatin1String("Error while getting the current fixture : ")));
    // Restores the valid database for the tests that follow.
    CCncDB::setDatabasePath(folder_.filePath(QStringLiteral("machine.mdb.xml")));
}

void FixtureManagerTest::unreadableDatabaseFailsTheDetails()
{
    QTemporaryDir folder;
    useUnreadableDatabase(folder);
    ScriptedCommand host("GET FIXTURE INFO");
    TraceCapture trace;
    QCOMPARE(failureOf([](FixtureManager& s) { s.getFixtureInfo(QStringLiteral("P")); }),
             QStringLiteral("FixtureManager::getFixtureInfo : unknown exception caught."));
    QCOMPARE(trace.texts(), QStringList { QStringLiteral("GET FIXTURE INFO exception : unknown exception caught") });
    CCncDB::setDatabasePath(folder_.filePath(QStringLiteral("machine.mdb.xml")));
}

QTEST_GUILESS_MAIN(FixtureManagerTest)
#include "tst_fixturemanager.moc"
