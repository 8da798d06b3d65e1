/*
 * Tests the "EXECUTE QUINSCRIPT" command end to end. Before each test, init builds a fresh
 * TestDatabase with two fixtures and "Clamp A" loaded. A test writes a script file into the
 * database folder, runs the command through runCommand and compares the returned text, where an
 * empty string means success. It then reads back the calibration fields of the fixtures.
 * Data-driven slots get their rows from the matching _data slot, and each row runs with its own
 * init and cleanup.
 */
#include "CommandTestUtil.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using namespace commandtest;

namespace {

// Runs the command with FILENAME as its only set parameter and returns runCommand's text
// unchanged, so callers compare it directly against the expected error or an empty string.
QString execute(const QByteArray& fileName)
{
    CQuintaskExec exec("EXECUTE QUINSCRIPT");
    exec.ResetParameterAlgEx();
    exec.SetParameterAlgEx("FILENAME", fileName.constData());
    return runCommand(exec);
}

// Gives the yyyy-MM-dd form as std::string, so it can be compared directly with the date strings
// held in xmldb::FixtureData.
std::string isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate).toStdString();
}

} // namespace

class QuinScriptTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void calibratesTheLoadedFixture();
    void scriptErrors_data();
    void scriptErrors();
    void parameterErrors_data();
    void parameterErrors();
    void waitPauses();
    void demoScript_data();
    void demoScript();

private:
    // Writes a script below the user folder and gives its path.
    QString writeScript(const QByteArray& text) const;

    // Recreated in init and dropped in cleanup, so every test function and every data row starts
    // from untouched fixtures.
    std::unique_ptr<TestDatabase> database_;
};

void QuinScriptTest::initTestCase()
{
    // Runs once before the first init, unlike init and cleanup, which run around every test.
    useLatin1AsLocalEncoding();
}

// Every test starts with two fixtures, "Clamp A" loaded, and no calibration.
void QuinScriptTest::init()
{
    database_ = std::make_unique<TestDatabase>();
    database_->addFixture(fixtureData("Clamp A"));
    database_->addFixture(fixtureData("Clamp B"));
    database_->load("Clamp A");
}

void QuinScriptTest::cleanup()
{
    database_.reset();
}

QString QuinScriptTest::writeScript(const QByteArray& text) const
{
    // Always the same file name, opened with Truncate, so a later call overwrites the earlier
    // script rather than appending to it.
    const QString path = QDir(database_->folder()).filePath(QStringLiteral("test.qsp"));
    QFile file(path);
    // An open failure or a short write aborts the whole run, so no test can compare against a
    // half-written script.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void QuinScriptTest::calibratesTheLoadedFixture()
{
    // Snapshot of the unloaded fixture, compared at the end to show that calibration touched only
    // the loaded one.
    const xmldb::FixtureData other = database_->fixture("Clamp B");
    // Mixes comment lines, blank and whitespace-only lines, indentation, a CRLF ending, a tab
    // separator and trailing spaces, and all of them must be accepted for the run to return empty
    // text.
    const QString path = writeScript("# comment\n\n   \n  # indented comment\r\nwait 0\n  calibrate\t30  \n");
    QCOMPARE(execute(local(path)), QString());

    // Reads from onDisk rather than the in-memory fixture, so the check covers what was actually
    // written out.
    const xmldb::FixtureData calibrated = xmldb::fixtureData(xmldb::getFixture(database_->onDisk(), "Clamp A"));
    const QDate today = QDate::currentDate();
    QCOMPARE(calibrated.calibrationDate, isoDate(today));
    // The expiration date is today plus the calibrate argument, which is 30 days here.
    QCOMPARE(calibrated.expirationDate, isoDate(today.addDays(30)));
    QCOMPARE(calibrated.calibrationStatus, 1);
    QVERIFY(database_->fixture("Clamp B") == other);
}

void QuinScriptTest::scriptErrors_data()
{
    QTest::addColumn<QByteArray>("script"); // null: no file
    QTest::addColumn<QString>("error");     // %1: the script's path
    QTest::addColumn<bool>("calibrated");

    // A null script makes scriptErrors point at none.qsp, which is never written.
    QTest::newRow("missing file") << QByteArray() << "The script %1 does not exist." << false;
    QTest::newRow("unknown statement after a good one") << QByteArray("# first\n\ncalibrate 1\nrecalibrate 5\n")
                                                        << "%1, line 4: unknown statement \"recalibrate 5\"." << false;
    QTest::newRow("upper case") << QByteArray("CALIBRATE 5") << "%1, line 1: unknown statement \"CALIBRATE 5\"."
                                << false;
    QTest::newRow("calibrate without days")
        << QByteArray("calibrate")
        << "%1, line 1: malformed statement \"calibrate\", expected \"calibrate DAYS\" from 0 to 36500." << false;
    QTest::newRow("calibrate with a word")
        << QByteArray("calibrate soon")
        << "%1, line 1: malformed statement \"calibrate soon\", expected \"calibrate DAYS\" from 0 to 36500." << false;
    QTest::newRow("negative days")
        << QByteArray("\ncalibrate -1")
        << "%1, line 2: malformed statement \"calibrate -1\", expected \"calibrate DAYS\" from 0 to 36500." << false;
    QTest::newRow("too many days")
        << QByteArray("calibrate 36501")
        << "%1, line 1: malformed statement \"calibrate 36501\", expected \"calibrate DAYS\" from 0 to 36500." << false;
    QTest::newRow("wait too long")
        << QByteArray("wait 3600001")
        << "%1, line 1: malformed statement \"wait 3600001\", expected \"wait MILLISECONDS\" from 0 to 3600000."
        << false;
    // Trailing spaces are dropped before the statement is quoted, so "fail  " is reported as
    // "fail" with no text.
    QTest::newRow("fail without text") << QByteArray("fail  ")
                                       << "%1, line 1: malformed statement \"fail\", expected \"fail TEXT\"." << false;
    // The fail text itself becomes the returned error, with its edges trimmed and characters such
    // as <, & and quotes kept as written.
    QTest::newRow("fail") << QByteArray("wait 0\nfail   Clamp <A> & \"B\" is worn.  ") << "Clamp <A> & \"B\" is worn."
                          << false;
    QTest::newRow("fail, non-ASCII") << QByteArray(u8"fail Spannvorrichtung Größe 3 verschlissen")
                                     << QString::fromUtf8("Spannvorrichtung Größe 3 verschlissen") << false;
    // The only row that expects a calibration, because statements before a fail have already run.
    QTest::newRow("fail after calibrating") << QByteArray("calibrate 30\nfail Stopped.") << "Stopped." << true;
}

// A script with a mistake changes nothing; statements before a "fail" have run.
void QuinScriptTest::scriptErrors()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, error);
    QFETCH(bool, calibrated);
    const QString path =
        script.isNull() ? QDir(database_->folder()).filePath(QStringLiteral("none.qsp")) : writeScript(script);

    // replace edits error in place and substitutes the real script path. Rows without %1 stay as
    // they are.
    QCOMPARE(execute(local(path)), error.replace(QLatin1String("%1"), path));
    QCOMPARE(database_->fixture("Clamp A").calibrationStatus, calibrated ? 1 : 0);
}

void QuinScriptTest::parameterErrors_data()
{
    QTest::addColumn<QByteArray>("name"); // null: no parameter
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("error");

    QTest::newRow("no parameter") << QByteArray() << QByteArray()
                                  << "EXECUTE QUINSCRIPT: parameter FILENAME is missing";
    QTest::newRow("other parameter") << QByteArray("NAME") << QByteArray("Clamp A")
                                     << "EXECUTE QUINSCRIPT: unknown parameter NAME.";
    QTest::newRow("empty file name") << QByteArray("FILENAME") << QByteArray("")
                                     << "EXECUTE QUINSCRIPT: no script file given.";
}

void QuinScriptTest::parameterErrors()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QString, error);

    CQuintaskExec exec("EXECUTE QUINSCRIPT");
    // A null name sets no parameter at all, while an empty value still sets FILENAME to the empty
    // string.
    if (!name.isNull())
        exec.SetParameterAlgEx(name.constData(), value.constData());
    QCOMPARE(runCommand(exec), error);
}

void QuinScriptTest::waitPauses()
{
    const QString path = writeScript("wait 50\n");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(execute(local(path)), QString());
    // Only a lower bound is checked, because scheduling can make the elapsed time exceed 50 ms.
    QVERIFY(timer.elapsed() >= 50);
}

void QuinScriptTest::demoScript_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("error");

    QTest::newRow("fixture loaded") << true << QString();
    QTest::newRow("no fixture loaded") << false << "No fixture is loaded on the machine.";
}

// The demo script, found below the user folder by its relative name.
void QuinScriptTest::demoScript()
{
    QFETCH(bool, loaded);
    QFETCH(QString, error);
    if (!loaded) {
        // Unloads "Clamp A" so that no fixture is loaded, and the demo script must then refuse to
        // run.
        CQuintaskExec unload("UNLOAD FIXTURE");
        QCOMPARE(runCommand(unload), QString());
    }
    QVERIFY(QDir(database_->folder()).mkdir(QStringLiteral("scripts")));
    // The demo script is copied under the scripts folder, because the command is given only a name
    // relative to the user folder.
    QVERIFY(QFile::copy(QStringLiteral(DEMO_SCRIPT),
                        QDir(database_->folder()).filePath(QStringLiteral("scripts/FIXTURE calibrate.qsp"))));

    // The relative name is passed as it is, without local(), to check that it is resolved below
    // the user folder.
    QCOMPARE(execute("scripts/FIXTURE calibrate.qsp"), error);
    const xmldb::FixtureData fixture = database_->fixture("Clamp A");
    QCOMPARE(fixture.calibrationStatus, loaded ? 1 : 0);
    if (loaded)
        QCOMPARE(fixture.expirationDate, isoDate(QDate::currentDate().addDays(365)));
}

QTEST_GUILESS_MAIN(QuinScriptTest)
#include "tst_quinscript.moc"
