// The whole path as a user takes it: the host program loads the module, logs in,
// runs FIXTURE MANAGER on a demo folder it prepares, and pictures the filled dialog;
// and the host's window, driven through its toolbar as a user drives it.
#include "CCncDB.h"
#include "CommandModule.h"
#include "DemoFolder.h"
#include "FixtureCommands.h"
#include "HostWindow.h"
#include "Quinteluser.h"
#include "Uad.h"
#include "WindowHandler.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void hostShowsTheFilledDialog_data();
    void hostShowsTheFilledDialog();
    void toolbarLogInUnlocksTheCommand();
    void picturesShowASelectedFixtureAndTheGroups();
};

namespace {

// Runs the host headless on a demo folder of 60 fixtures; returns its exit
// code and output.
int runHost(const QStringList& arguments, QByteArray* output)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUINTEL_DEMO_FIXTURES"), QStringLiteral("60"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(FM_HOST_PATH), arguments);
    if (!host.waitForFinished(240000))
        return -1;
    *output = host.readAll();
    return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
}

} // namespace

void EndToEndTest::hostShowsTheFilledDialog_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("offscreen") << "offscreen";
    QTest::newRow("real X server") << "xvfb";
}

void EndToEndTest::hostShowsTheFilledDialog()
{
    QFETCH(QString, display);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString data = folder.filePath(QStringLiteral("demo"));
    const QString picture = folder.filePath(QStringLiteral("dialog.png"));
    QStringList arguments { QStringLiteral(FM_HOST_PATH), QStringLiteral("--data"), data,
                            QStringLiteral("--screenshot"), picture };

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUINTEL_DEMO_FIXTURES"), QStringLiteral("60"));
    QString program;
    if (display == QLatin1String("xvfb")) {
        program = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (program.isEmpty())
            QSKIP("xvfb-run is not installed");
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        arguments.prepend(QStringLiteral("--auto-servernum"));
    } else {
        program = arguments.takeFirst();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(program, arguments);
    QVERIFY2(host.waitForFinished(240000), "the host did not finish");
    const QByteArray output = host.readAll();
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, output.constData());

    const QImage image(picture);
    QVERIFY2(!image.isNull(), output.constData());
    QVERIFY(image.width() > 400 && image.height() > 300);
    // Not blank: text, symbols and pictures give many distinct colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 50, qPrintable(QStringLiteral("only %1 colours").arg(colours.size())));
}

void EndToEndTest::toolbarLogInUnlocksTheCommand()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    qputenv("QUINTEL_DEMO_FIXTURES", "20");
    QString error;
    QVERIFY2(prepareDemoFolder(folder.path(), &error), qPrintable(error));
    quintel::user::setUserFolder(folder.path());
    QVERIFY2(quintel::uad::writeUser({ QStringLiteral("inspector"), QStringLiteral("s3cret"), false, 1, 1 }, &error),
             qPrintable(error));
    quintel::user::setLanguage(QStringLiteral("EN"));
    CCncDB::setDatabasePath(folder.filePath(QStringLiteral("machine.mdb.xml")));
    quintel::commands::registerFixtureCommands();
    CommandModule module { QStringLiteral(FM_MODULE_PATH) };
    QVERIFY2(module.load(&error), qPrintable(error));
    quintel::uad::logout();

    HostWindow host(module);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const auto toolbarAction = [&host](const QString& text) {
        for (QAction* action : host.findChild<QToolBar*>(QStringLiteral("commandsToolBar"))->actions()) {
            if (action->text() == text)
                return action;
        }
        qFatal("The toolbar has no %s", qPrintable(text));
    };
    // The user picks a user who needs a password and gives it; the fixture
    // manager is closed as soon as it shows; every box is confirmed.
    WindowHandler handler([](QWidget* window) {
        if (auto* input = qobject_cast<QInputDialog*>(window)) {
            input->setTextValue(input->textEchoMode() == QLineEdit::Password ? QStringLiteral("s3cret")
                                                                             : QStringLiteral("inspector"));
            input->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(window);
                   dialog && dialog->objectName() == QLatin1String("FixtureManagerDialog")) {
            dialog->reject();
        } else {
            WindowHandler::click(window, QStringLiteral("OK"));
        }
    });
    const QString refusal = QStringLiteral("User control | You have to log in to use the fixture manager.");

    toolbarAction(QStringLiteral("Run"))->trigger();
    QCOMPARE(handler.seen(), QStringList { refusal });

    toolbarAction(QStringLiteral("Log in..."))->trigger();
    QCOMPARE(quintel::uad::currentUser(), QStringLiteral("inspector"));
    QStringList status;
    for (const QLabel* label : host.statusBar()->findChildren<QLabel*>())
        status << label->text();
    QVERIFY2(status.contains(QStringLiteral("Logged in: inspector")), qPrintable(status.join(QLatin1Char('|'))));
    toolbarAction(QStringLiteral("Run"))->trigger();
    QCOMPARE(handler.seen().mid(1), (QStringList { "Log in", "Log in", "Fixture manager" }));

    toolbarAction(QStringLiteral("Log out"))->trigger();
    toolbarAction(QStringLiteral("Run"))->trigger();
    QCOMPARE(handler.seen().mid(4), QStringList { refusal });
    quintel::commands::unregisterFixtureCommands();
}

void EndToEndTest::picturesShowASelectedFixtureAndTheGroups()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString data = folder.filePath(QStringLiteral("demo"));
    const QString fixtures = folder.filePath(QStringLiteral("fixtures.png"));
    const QString groups = folder.filePath(QStringLiteral("groups.png"));
    QByteArray output;
    QCOMPARE(
        runHost({ QStringLiteral("--data"), data, QStringLiteral("--screenshot"), fixtures, QStringLiteral("--select"),
                  QStringLiteral("Template"), QStringLiteral("--groups-screenshot"), groups },
                &output),
        0);
    const QImage fixturesTab(fixtures);
    const QImage groupsTab(groups);
    QVERIFY2(!fixturesTab.isNull() && !groupsTab.isNull(), output.constData());
    QCOMPARE(groupsTab.size(), fixturesTab.size());
    QVERIFY(groupsTab != fixturesTab);

    QVERIFY(QFile::remove(fixtures));
    QVERIFY(runHost({ QStringLiteral("--data"), data, QStringLiteral("--screenshot"), fixtures,
                      QStringLiteral("--select"), QStringLiteral("No such fixture") },
                    &output)
            != 0);
    QVERIFY2(output.contains("There is no fixture \"No such fixture\"."), output.constData());
    QVERIFY(!QFile::exists(fixtures));
}

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
