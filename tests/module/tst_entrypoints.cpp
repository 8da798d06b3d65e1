/*
 * Loads the fixture manager module through CommandModule and checks it from outside. Its dynamic
 * symbol table exports exactly the thirteen Quintask entry points. identify answers name, group
 * and icon, and null for the other selectors. Parameters and options round-trip. Running the GUI
 * either does nothing in silent mode or shows one message box and one trace line when no user is
 * logged in. initTestCase sets language and user facts before loading, and all tests share the one
 * module_. ModalAnswerer records the message boxes that appear.
 */
#include "CommandModule.h"
#include "ModalAnswerer.h"
#include "QtOptaskGeneric.h"
#include "Quinteluser.h"
#include "TraceCapture.h"
#include "Uad.h"

#include <QProcess>
#include <QtTest>

class EntryPointsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportsExactlyTheEntryPoints();
    void identifiesTheCommand();
    void forwardsParametersAndOptions();
    void silentRunDoesNothing();
    void refusesWithoutLogin_data();
    void refusesWithoutLogin();

private:
    // The module loaded as the host loads it: by file, its entry points resolved by name.
    CommandModule module_ { QStringLiteral(FM_MODULE_PATH) };
};

void EntryPointsTest::initTestCase()
{
    // Set before loading, because the module installs the catalogue of this language when it is
    // loaded.
    quintel::user::setLanguage(QStringLiteral("EN"));
    quintel::uad::setFacts(false, 1, 1);
    QString error;
    QVERIFY2(module_.load(&error), qPrintable(error));
}

void EntryPointsTest::exportsExactlyTheEntryPoints()
{
    QProcess nm;
    // nm -D --defined-only lists the dynamic symbols the library defines, one per line as address,
    // type letter and name.
    nm.start(QStringLiteral("nm"),
             { QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(FM_MODULE_PATH) });
    QVERIFY2(nm.waitForFinished(), "nm did not run");
    QCOMPARE(nm.exitCode(), 0);
    QStringList exported;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Lines without exactly three fields, such as the trailing empty one, are skipped.
        if (fields.size() == 3)
            exported.append(QString::fromLatin1(fields.at(2)));
    }
    // Sorted so that nm's output order does not matter, since the expected list is alphabetical.
    exported.sort();
    const QStringList expected { "QuintaskExecAlg",
                                 "QuintaskExecGUI",
                                 "QuintaskGetDialogInterface",
                                 "QuintaskGetExtendedParameterInformation",
                                 "QuintaskGetOptions",
                                 "QuintaskGetParameter",
                                 "QuintaskGetParameterEx",
                                 "QuintaskIdentify",
                                 "QuintaskIdentifyConstOfArg",
                                 "QuintaskSetExecCallback",
                                 "QuintaskSetOptions",
                                 "QuintaskSetParameter",
                                 "QuintaskSetParameterEx" };
    QCOMPARE(exported, expected);
}

void EntryPointsTest::identifiesTheCommand()
{
    // identify returns an untyped pointer whose real type depends on the selector: a string for
    // the name, a long for the group, a QIcon for the icon.
    QCOMPARE(static_cast<const char*>(module_.identify(QUINTASK_IDENTIFY_NAME)), "FIXTURE MANAGER");
    const auto* group = static_cast<const long*>(module_.identify(QUINTASK_IDENTIFY_GROUP));
    QVERIFY(group);
    QCOMPARE(*group, 500L);
    const auto* icon = static_cast<const QIcon*>(module_.identify(QUINTASK_IDENTIFY_ICON));
    QVERIFY(icon);
    QVERIFY(!icon->pixmap(32, 32).isNull());
    QVERIFY(!module_.identify(QUINTASK_IDENTIFY_ARG));
    QVERIFY(!module_.identify(QUINTASK_IDENTIFY_CONST));
    QVERIFY(!module_.identify(QUINTASK_IDENTIFY_DISPLAYTEXT));
    QVERIFY(!module_.identifyConstOfArg(nullptr));
    QVERIFY(!module_.identifyConstOfArg("NAME"));
    // The catalogue of the host's language was installed when the module was loaded.
    QCOMPARE(module_.getDialogInterface()->optaskInfo,
             QStringLiteral(
                 "Manages the fixtures of the measuring machine: load, unload, calibrate, define and group them."));
}

void EntryPointsTest::forwardsParametersAndOptions()
{
    QByteArray name("TOLERANCE"), value("0.5"), text("A=1;B=two");
    // A null return from setParameterEx means no error; the value can then be read back by name.
    QCOMPARE(module_.setParameterEx(name.data(), value.data()), nullptr);
    QCOMPARE(module_.getParameterEx("TOLERANCE", false), "0.5");
    // setParameter replaces the whole parameter text, so TOLERANCE disappears. An absent name then
    // gives null when the flag is false and an empty string when it is true.
    QVERIFY(module_.setParameter(text.data()));
    QCOMPARE(module_.getParameter(), "A=1;B=two");
    QCOMPARE(module_.getParameterEx("TOLERANCE", false), nullptr);
    QCOMPARE(module_.getParameterEx("TOLERANCE", true), "");

    // 0x15 is stored and returned unchanged.
    module_.setOptions(0x15);
    int options = 0;
    module_.getOptions(options);
    QCOMPARE(options, 0x15);
    QCOMPARE(module_.getExtendedParameterInformation("A"), 0L);
    // A captureless lambda converts to the plain function pointer the entry point takes.
    module_.setExecCallback([](int) { return true; });

    int status = -1;
    // Even with no environment, execAlg returns null and sets status to 0.
    QCOMPARE(module_.execAlg(&status, false, nullptr), nullptr);
    QCOMPARE(status, 0);
}

void EntryPointsTest::silentRunDoesNothing()
{
    ModalAnswerer answerer;
    TraceCapture trace;
    QCOMPARE(module_.execGUI(QtOptaskGeneric::ExecModeSilent), nullptr);
    // Runs pending events so that a queued dialog or trace would have appeared before the checks.
    QCoreApplication::processEvents();
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(trace.lines().isEmpty());
}

void EntryPointsTest::refusesWithoutLogin_data()
{
    // All three modes are refused the same way, including the interactive one.
    QTest::addColumn<int>("mode");
    QTest::newRow("mode 0") << 0;
    QTest::newRow("interactive mode 0x20000") << 0x20000;
    QTest::newRow("another mode") << 1;
}

void EntryPointsTest::refusesWithoutLogin()
{
    QFETCH(int, mode);
    ModalAnswerer answerer;
    TraceCapture trace;
    // Returns null after one information box and one level-2 trace line on the default channel.
    QCOMPARE(module_.execGUI(mode), nullptr);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().constFirst().title, QStringLiteral("User control"));
    QCOMPARE(answerer.boxes().constFirst().text, QStringLiteral("You have to log in to use the fixture manager."));
    QCOMPARE(answerer.boxes().constFirst().icon, QMessageBox::Information);
    QCOMPARE(trace.texts(), QStringList { QStringLiteral("FixtureManager : Login failed.") });
    QCOMPARE(trace.lines().constFirst().level, 2);
    QCOMPARE(trace.lines().constFirst().channel, QStringLiteral("default"));
}

QTEST_MAIN(EntryPointsTest)
#include "tst_entrypoints.moc"
