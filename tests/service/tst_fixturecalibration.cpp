/*
 * Tests the fixture calibration service: where its script lives, when a fixture can be calibrated,
 * and how calibrate hands the script to the host command EXECUTE QUINSCRIPT. initTestCase points
 * the user folder at one temporary directory and loads English translations once. init rewrites
 * the calibration script before every test, so a test that deletes it leaves the next one
 * unaffected. Each test drives the host through a ScriptedCommand that records invocations or
 * fails with a given text, and a TraceCapture collects the trace lines written while it lives.
 */
#include "FixtureCalibration.h"
#include "Quinteluser.h"
#include "ScriptedCommand.h"
#include "TraceCapture.h"
#include "Translations.h"

#include <QTemporaryDir>
#include <QtTest>

using quintel::exec::ScriptedCommand;

namespace {

// Builds a fixture with only its name set; every other field keeps its default, and the
// calibration checks below read only the name.
Fixture named(const QString& name)
{
    Fixture fixture;
    fixture.name = name;
    return fixture;
}

} // namespace

class FixtureCalibrationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void scriptPathIsInTheUserFolder();
    void canCalibrate_data();
    void canCalibrate();
    void calibrateRunsTheScript();
    void calibrateRefusesWhatCannotBeCalibrated();
    void failingScriptAbortsWithTheHostText();

private:
    void writeScript();
    // User folder for the whole test case; QTemporaryDir removes it, with the script, when the
    // test object is destroyed.
    QTemporaryDir folder_;
};

void FixtureCalibrationTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    // All script paths below resolve under this folder, so it must be set before any call to
    // scriptPath.
    quintel::user::setUserFolder(folder_.path());
    quintel::user::setLanguage(QStringLiteral("EN"));
    // Called after the language is set, so that the messages compared below are the English texts.
    quintel::translations::load();
}

void FixtureCalibrationTest::init()
{
    // mkpath also succeeds when the folder already exists, so init can run before every test.
    QDir(folder_.path()).mkpath(QStringLiteral("scripts"));
    writeScript();
}

void FixtureCalibrationTest::writeScript()
{
    // A QVERIFY failure here only returns from this helper, but QtTest still records it against
    // the current test.
    QFile script(FixtureCalibration::scriptPath());
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Only the file's existence matters to canCalibrate; its text is not checked by these tests.
    script.write("calibrate 365\n");
}

void FixtureCalibrationTest::scriptPathIsInTheUserFolder()
{
    QCOMPARE(FixtureCalibration::scriptPath(), folder_.filePath(QStringLiteral("scripts/FIXTURE calibrate.qsp")));
}

void FixtureCalibrationTest::canCalibrate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("scriptExists");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("traces");
    // A trace line is expected only for a named fixture whose script is missing; a fixture without
    // a name is refused silently whether or not the script exists.
    QTest::newRow("named, script there") << "Pl\u00e4te" << true << true << QStringList();
    QTest::newRow("no name, script there") << "" << true << false << QStringList();
    QTest::newRow("named, no script") << "Pl\u00e4te" << false << false
                                      << QStringList { "No calibration script was found for fixture \"Pl\u00e4te\"" };
    QTest::newRow("no name, no script") << "" << false << false << QStringList();
}

void FixtureCalibrationTest::canCalibrate()
{
    QFETCH(QString, name);
    QFETCH(bool, scriptExists);
    QFETCH(bool, expected);
    QFETCH(QStringList, traces);
    if (!scriptExists)
        QVERIFY(QFile::remove(FixtureCalibration::scriptPath()));
    // Created after the removal, so only traces written by canCalibrate are compared.
    TraceCapture trace;
    QCOMPARE(FixtureCalibration::canCalibrate(named(name)), expected);
    QCOMPARE(trace.texts(), traces);
}

void FixtureCalibrationTest::calibrateRunsTheScript()
{
    ScriptedCommand host("EXECUTE QUINSCRIPT");
    FixtureCalibration::calibrate(named(QStringLiteral("Plate")));
    const auto invocations = host.invocations();
    // Exactly one run, with the single parameter FILENAME holding the script path in local 8-bit
    // encoding.
    QCOMPARE(invocations.size(), std::size_t(1));
    QCOMPARE(invocations.front().parameters.size(), std::size_t(1));
    QCOMPARE(invocations.front().parameters.front().first, std::string("FILENAME"));
    QCOMPARE(QString::fromLocal8Bit(invocations.front().parameters.front().second.c_str()),
             FixtureCalibration::scriptPath());
}

void FixtureCalibrationTest::calibrateRefusesWhatCannotBeCalibrated()
{
    ScriptedCommand host("EXECUTE QUINSCRIPT");
    // The host command is present, so the refusal must come from calibrate's own check, made
    // before the host is called.
    QVERIFY(QFile::remove(FixtureCalibration::scriptPath()));
    try {
        FixtureCalibration::calibrate(named(QStringLiteral("Plate 9")));
        QFAIL("calibrated without a script");
    } catch (const std::exception& e) {
        QCOMPARE(
            QString::fromStdString(e.what()),
            QStringLiteral("The fixture \"Plate 9\" can not be calibrated. The calibration script was not found."));
    }
    // No run reached the host once the script was found missing.
    QVERIFY(host.invocations().empty());
}

void FixtureCalibrationTest::failingScriptAbortsWithTheHostText()
{
    ScriptedCommand host("EXECUTE QUINSCRIPT");
    // The failure text must reach both the exception, after a fixed message and a blank line, and
    // the trace line, which also names the command and its FILENAME value.
    host.failWith("No fixture is loaded on the machine.");
    TraceCapture trace;
    try {
        FixtureCalibration::calibrate(named(QStringLiteral("Plate")));
        QFAIL("a failing script was taken for a calibration");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QStringLiteral("The calibration process was aborted, since an error occurred during the execution of "
                                "the script.\n\nNo fixture is loaded on the machine."));
    }
    QCOMPARE(trace.texts(),
             QStringList { QStringLiteral("EXECUTE QUINSCRIPT for FILENAME=%1 failed. Error message: "
                                          "No fixture is loaded on the machine.")
                               .arg(FixtureCalibration::scriptPath()) });
}

QTEST_GUILESS_MAIN(FixtureCalibrationTest)
#include "tst_fixturecalibration.moc"
