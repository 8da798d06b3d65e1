// The whole path as a user takes it: the host program loads the module, logs in,
// runs FIXTURE MANAGER on a demo folder it prepares, and pictures the filled dialog;
// and the host's window, driven through its toolbar as a user drives it.
#include "CCncDB.h"
#include "CommandModule.h"
#include "DemoFolder.h"
#include "FixtureCommands.h"
#include "HostWindow.h"
#include "MdbDemo.h"
#include "PasswordAnswers.h"
#include "Quinteluser.h"
#include "Uad.h"
#include "WindowHandler.h"

#include <QAction>
#include <QDialog>
#include <QDirIterator>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

// End-to-end tests of the host program and the fixture manager module it loads, driven in two
// ways. Some tests start the host as a child process with options such as --data, --screenshot,
// --select, --user and --run, then check its exit code, merged output and the pictures it writes.
// Those runs are headless through runHost(), or run under xvfb-run for one row. Other tests build
// a HostWindow in this process and drive it through its toolbar or its methods, while a
// WindowHandler answers every window that opens. Those tests set the user folder, language,
// database path and registered commands themselves and unregister the commands at the end. Several
// tests set QUINTEL_DEMO_* variables before prepareDemoFolder() or the host reads them.
class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void hostShowsTheFilledDialog_data();
    void hostShowsTheFilledDialog();
    void toolbarLogInUnlocksTheCommand();
    void runOpensTheDialogWhollyOnScreen_data();
    void runOpensTheDialogWhollyOnScreen();
    void picturesShowASelectedFixtureAndTheGroups();
    void loginFaultsEndTheRun_data();
    void loginFaultsEndTheRun();
    void demoOperatorHasAPassword_data();
    void demoOperatorHasAPassword();
    void runWithoutDisplayWritesAPicture();
    void demoPicturesDifferByKind();
};

namespace {

// Runs the host headless on a demo folder of 60 fixtures, with the given standard
// input; returns its exit code and output.
int runHost(const QStringList& arguments, QByteArray* output, const QByteArray& input = QByteArray())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUINTEL_DEMO_FIXTURES"), QStringLiteral("60"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(FM_HOST_PATH), arguments);
    // Standard input is closed after the input is written, so a host that reads a password sees
    // the end of its input instead of waiting.
    host.write(input);
    host.closeWriteChannel();
    // Far beyond a normal run: a host that waits for an answer nobody can give fails here.
    if (!host.waitForFinished(240000)) {
        // The killed host is reaped before its output is read; the output then ends with "(did not
        // finish)" to mark the timeout.
        host.kill();
        host.waitForFinished();
        *output = host.readAll() + "\n(did not finish)";
        return -1;
    }
    *output = host.readAll();
    // A crash gives -1, which no normal run produces.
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
    // The host path comes first in the list. For xvfb-run it stays there as the program to start;
    // for offscreen it is taken off below and becomes the program itself.
    QStringList arguments { QStringLiteral(FM_HOST_PATH), QStringLiteral("--data"), data,
                            QStringLiteral("--screenshot"), picture };

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUINTEL_DEMO_FIXTURES"), QStringLiteral("60"));
    QString program;
    if (display == QLatin1String("xvfb")) {
        program = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (program.isEmpty())
            QSKIP("xvfb-run is not installed");
        // The host must use the X server that xvfb-run provides, not an inherited platform
        // setting.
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
    // Samples every third pixel in each direction and needs more than 50 distinct colours.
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
    // prepareDemoFolder() reads the fixture count from this variable, so it is set first.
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
    // The window starts with nobody logged in, so the first Run is refused.
    quintel::uad::logout();

    HostWindow host(module);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Finds a toolbar action by its visible text; an unknown text ends the run.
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
        // The password field gets the password; any other input box gets the user name.
        if (auto* input = qobject_cast<QInputDialog*>(window)) {
            input->setTextValue(input->textEchoMode() == QLineEdit::Password ? QStringLiteral("s3cret")
                                                                             : QStringLiteral("inspector"));
            input->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(window);
                   dialog && dialog->objectName() == QLatin1String("FixtureManagerDialog")) {
            // The fixture manager is closed as soon as it opens, so Run returns.
            dialog->reject();
        } else {
            WindowHandler::click(window, QStringLiteral("OK"));
        }
    });
    const QString refusal = QStringLiteral("User control | You have to log in to use the fixture manager.");

    // Run while logged out records only the refusal: seen() holds one entry, "title | text".
    toolbarAction(QStringLiteral("Run"))->trigger();
    QCOMPARE(handler.seen(), QStringList { refusal });

    toolbarAction(QStringLiteral("Log in..."))->trigger();
    QCOMPARE(quintel::uad::currentUser(), QStringLiteral("inspector"));
    QStringList status;
    for (const QLabel* label : host.statusBar()->findChildren<QLabel*>())
        status << label->text();
    QVERIFY2(status.contains(QStringLiteral("Logged in: inspector")), qPrintable(status.join(QLatin1Char('|'))));
    toolbarAction(QStringLiteral("Run"))->trigger();
    // Logging in added two input boxes, user then password, and Run added the dialog, so entries 1
    // to 3 are these.
    QCOMPARE(handler.seen().mid(1), (QStringList { "Log in", "Log in", "Fixture manager" }));

    toolbarAction(QStringLiteral("Log out"))->trigger();
    toolbarAction(QStringLiteral("Run"))->trigger();
    // After logging out, the fifth entry is the refusal again.
    QCOMPARE(handler.seen().mid(4), QStringList { refusal });
    quintel::commands::unregisterFixtureCommands();
}

void EndToEndTest::runOpensTheDialogWhollyOnScreen_data()
{
    // The host window's top left, the place the last run stored (none in a fresh folder), and
    // whether the dialog opens there.
    QTest::addColumn<QPoint>("hostAt");
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("restored");
    // Offscreen, the one screen is smaller than the dialog.
    QCOMPARE(QGuiApplication::screens().size(), 1);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.width() < 1073 && screen.height() < 718);
    const QPoint topLeft = screen.topLeft();
    // Places the host window 640 by 360 in from the bottom right corner of the available area.
    const QPoint bottomRight = screen.bottomRight() - QPoint(640, 360);
    QTest::newRow("fresh folder, host window at the top left") << topLeft << QRect() << false;
    QTest::newRow("fresh folder, host window at the bottom right") << bottomRight << QRect() << false;
    QTest::newRow("stored above and left of the screen") << topLeft << QRect(-216, -159, 640, 480) << false;
    QTest::newRow("stored beyond the right edge")
        << bottomRight << QRect(screen.right() - 200, screen.top() + 40, 640, 480) << false;
    QTest::newRow("stored larger than the screen")
        << topLeft << QRect(screen.topLeft() + QPoint(10, 30), screen.size() + QSize(100, 100)) << false;
    QTest::newRow("stored wholly on the screen")
        << bottomRight << QRect(screen.topLeft() + QPoint(30, 40), QSize(640, 480)) << true;
}

void EndToEndTest::runOpensTheDialogWhollyOnScreen()
{
    QFETCH(QPoint, hostAt);
    QFETCH(QRect, stored);
    QFETCH(bool, restored);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    quintel::user::setUserFolder(folder.path());
    quintel::user::setLanguage(QStringLiteral("EN"));
    const QString database = folder.filePath(QStringLiteral("machine.mdb.xml"));
    mdbdemo::Options demo;
    demo.fixtures = 5;
    demo.groups = 2;
    mdbdemo::writeDemo(database, demo);
    CCncDB::setDatabasePath(database);
    QString error;
    QVERIFY2(quintel::uad::writeUser({ QStringLiteral("inspector"), QStringLiteral("s3cret"), false, 1, 1 }, &error),
             qPrintable(error));
    // A null rectangle means no geometry is stored, as in a fresh folder.
    if (!stored.isNull()) {
        QWidget closedAt;
        // A plain widget set to the rectangle produces geometry bytes in the format
        // QWidget::restoreGeometry reads. The bytes are stored under the key and file used here.
        closedAt.setGeometry(stored);
        QSettings(folder.filePath(QStringLiteral("FixtureManager.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("FixtureManagerDialog/geometry"), closedAt.saveGeometry());
    }
    quintel::commands::registerFixtureCommands();
    // The scope guards undo the registration and the login even when a check below returns early.
    const auto unregister = qScopeGuard([] { quintel::commands::unregisterFixtureCommands(); });
    CommandModule module { QStringLiteral(FM_MODULE_PATH) };
    QVERIFY2(module.load(&error), qPrintable(error));

    HostWindow host(module);
    host.move(hostAt);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY2(host.logIn(QStringLiteral("inspector"), QStringLiteral("s3cret"), &error), qPrintable(error));
    const auto logOut = qScopeGuard([] { quintel::uad::logout(); });
    QRect frame;
    QRect inside;
    // Records the outer and inner geometry of the window that opens, then closes it.
    WindowHandler handler([&](QWidget* window) {
        frame = window->frameGeometry();
        inside = window->geometry();
        window->close();
    });
    host.runCommand();
    QCOMPARE(handler.seen(), QStringList { "Fixture manager" });

    const QRect screen = host.screen()->availableGeometry();
    // The whole frame, title bar included, must lie inside the available area.
    QVERIFY2(screen.contains(frame),
             qPrintable(QStringLiteral("opened at %1,%2 %3x%4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())));
    if (restored) {
        // The stored rectangle was set as the client area, so it is compared with geometry(), not
        // the frame.
        QCOMPARE(inside, stored);
        return;
    }
    // As near the host window's centre as the screen allows.
    QRect centred(QPoint(), frame.size());
    // The expected frame is centred on the host and then clamped. For a screen with left 0 and
    // right 1023, a 800-wide frame centred at x 900 starts at 500 and is moved back to 224. The +1
    // is needed because QRect::right() is left plus width minus 1.
    centred.moveCenter(host.frameGeometry().center());
    centred.moveLeft(qBound(screen.left(), centred.left(), screen.right() + 1 - centred.width()));
    centred.moveTop(qBound(screen.top(), centred.top(), screen.bottom() + 1 - centred.height()));
    QCOMPARE(frame, centred);
}

void EndToEndTest::picturesShowASelectedFixtureAndTheGroups()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString data = folder.filePath(QStringLiteral("demo"));
    const QString fixtures = folder.filePath(QStringLiteral("fixtures.png"));
    const QString groups = folder.filePath(QStringLiteral("groups.png"));
    QByteArray output;
    // A single run writes two pictures, the fixtures tab with "Template" selected and the groups
    // tab. They must be the same size and must differ.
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

    // The old picture is removed, so the check below proves that the failing run wrote nothing.
    QVERIFY(QFile::remove(fixtures));
    QVERIFY(runHost({ QStringLiteral("--data"), data, QStringLiteral("--screenshot"), fixtures,
                      QStringLiteral("--select"), QStringLiteral("No such fixture") },
                    &output)
            != 0);
    QVERIFY2(output.contains("There is no fixture \"No such fixture\"."), output.constData());
    QVERIFY(!QFile::exists(fixtures));
}

void EndToEndTest::loginFaultsEndTheRun_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A "%1" in a message is replaced with the data folder, or with the temporary root when the
    // message names shot.png.
    const QStringList screenshot { "--screenshot", "shot.png" };
    QTest::newRow("users file missing") << "no users" << screenshot << QByteArray() << 2
                                        << "The users file %1/users.ini is missing.";
    QTest::newRow("users file broken") << "broken users" << screenshot << QByteArray() << 2
                                       << "The users file %1/users.ini is broken: it is not a settings file.";
    QTest::newRow("users file unreadable")
        << "unreadable users" << screenshot << QByteArray() << 2 << "The users file %1/users.ini cannot be read";
    QTest::newRow("unknown user") << "demo" << (QStringList { "--user", "nobody" } + screenshot) << QByteArray() << 2
                                  << "Unknown user \"nobody\": the users file %1/users.ini has no such user.";
    QTest::newRow("no password on standard input")
        << "demo" << (QStringList { "--user", "supervisor" } + screenshot) << QByteArray() << 2
        << "the password of \"supervisor\" is expected on standard input";
    QTest::newRow("wrong password on standard input")
        << "demo" << (QStringList { "--user", "supervisor" } + screenshot) << QByteArray("operator\n") << 2
        << "Wrong password for \"supervisor\".";
    // Even without a screenshot, an offscreen run with --run still expects the password on
    // standard input.
    QTest::newRow("no password, offscreen without screenshot")
        << "demo" << QStringList { "--user", "supervisor", "--run", "FIXTURE MANAGER" } << QByteArray() << 2
        << "the password of \"supervisor\" is expected on standard input";
    QTest::newRow("right password on standard input") << "demo" << (QStringList { "--user", "supervisor" } + screenshot)
                                                      << QByteArray("supervisor\n") << 0 << "wrote %1/shot.png";
}

void EndToEndTest::loginFaultsEndTheRun()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString data = root.filePath(folder);
    QVERIFY(QDir().mkpath(data));
    QFile users(QDir(data).filePath(QStringLiteral("users.ini")));
    // Only an empty database file is created, so the folder exists but has no users file.
    if (folder == QLatin1String("no users")) {
        QFile other(QDir(data).filePath(QStringLiteral("machine.mdb.xml")));
        QVERIFY(other.open(QIODevice::WriteOnly));
    } else if (folder == QLatin1String("broken users")) {
        QVERIFY(users.open(QIODevice::WriteOnly));
        // Writes bytes that are not a settings file in place of the users file.
        users.write("[operator\n\x89PNG\r\n");
        users.close();
    } else if (folder == QLatin1String("unreadable users")) {
        // A folder at the users file's path cannot be read as a file.
        QVERIFY(QDir().mkpath(users.fileName()));
    } else {
        // For the demo rows no folder is left, so the host prepares the demo folder itself.
        QVERIFY(QDir(data).removeRecursively());
    }
    // The picture goes to the root, outside the data folder, so the last check sees only what the
    // host wrote.
    arguments.replaceInStrings(QStringLiteral("shot.png"), root.filePath(QStringLiteral("shot.png")));
    QByteArray output;
    QCOMPARE(runHost(QStringList { QStringLiteral("--data"), data } + arguments, &output, input), status);
    message = message.contains(QLatin1String("shot.png")) ? message.arg(root.path()) : message.arg(data);
    QVERIFY2(output.contains(message.toUtf8()), output.constData());
    // A picture exists exactly when the run succeeds.
    QCOMPARE(QFile::exists(root.filePath(QStringLiteral("shot.png"))), status == 0);
}

void EndToEndTest::demoOperatorHasAPassword_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("password");
    // An empty setting means the variable is unset, and the demo uses its default password.
    QTest::newRow("default") << QByteArray() << "operator";
    QTest::newRow("from the setting") << QByteArray("0per8or") << "0per8or";
}

void EndToEndTest::demoOperatorHasAPassword()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, password);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    qputenv("QUINTEL_DEMO_FIXTURES", "5");
    if (setting.isEmpty())
        qunsetenv("QUINTEL_DEMO_OPERATOR_PASSWORD");
    else
        qputenv("QUINTEL_DEMO_OPERATOR_PASSWORD", setting);
    QString error;
    QVERIFY2(prepareDemoFolder(folder.path(), &error), qPrintable(error));
    // Unset again straight after the folder is written, so later tests get the default.
    qunsetenv("QUINTEL_DEMO_OPERATOR_PASSWORD");
    quintel::user::setUserFolder(folder.path());
    // Logs in without a password (std::nullopt), so only the confirmation below asks for one.
    QVERIFY2(quintel::uad::login(QStringLiteral("operator"), std::nullopt, &error), qPrintable(error));
    // A wrong password is refused and asked for again, then the user cancels; the right one is taken.
    int asked = 0;
    // The prompt answers from this list in order and counts each time it is asked.
    quintel::uad::setPasswordPrompt(answeringPasswords({ QStringLiteral("wrong"), QString(), password }, &asked));
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("OK")));
    // The first confirmation gets "wrong", which raises one message box. It is asked again, gets
    // an empty answer taken as cancel, and returns 0.
    QCOMPARE(UAD_VerifyPasswordDlg(0), 0);
    QCOMPARE(handler.seen(), QStringList { QStringLiteral("Confirm password | Wrong password for \"operator\".") });
    // The second confirmation takes the right password at the third prompt and returns 1.
    QCOMPARE(UAD_VerifyPasswordDlg(0), 1);
    QCOMPARE(asked, 3);
    quintel::uad::setPasswordPrompt({});
    quintel::uad::logout();
}

// The first command of a newcomer on a machine without a display ends and says where its picture is.
void EndToEndTest::runWithoutDisplayWritesAPicture()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        QSKIP("xvfb-run is not installed");
    QTemporaryDir build;
    QVERIFY(build.isValid());
    // tools/run finds the host through FM_BUILD, so a bin link in a temporary folder points at the
    // host's own directory.
    QVERIFY(QFile::link(QFileInfo(QStringLiteral(FM_HOST_PATH)).absolutePath(), build.filePath(QStringLiteral("bin"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing every display setting makes the script behave as on a machine without a display.
    for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("FM_BUILD"), build.path());
    environment.insert(QStringLiteral("QUINTEL_DEMO_FIXTURES"), QStringLiteral("20"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("bash"), { QStringLiteral(FM_SOURCE_DIR "/tools/run") });
    run.closeWriteChannel();
    QVERIFY2(run.waitForFinished(240000), "tools/run did not finish");
    const QByteArray output = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
    // The script must name this picture in its output and the file must hold an image.
    const QString picture = build.filePath(QStringLiteral("demo-screenshot.png"));
    QVERIFY2(output.contains(QStringLiteral("run: the picture of the dialog is %1\n").arg(picture).toUtf8()),
             output.constData());
    QVERIFY2(!QImage(picture).isNull(), output.constData());
}

// Choosing another kind of fixture visibly changes the picture.
void EndToEndTest::demoPicturesDifferByKind()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    qputenv("QUINTEL_DEMO_FIXTURES", "60");
    QString error;
    QVERIFY2(prepareDemoFolder(folder.path(), &error), qPrintable(error));
    // "vise_12.png": the kind, then the fixture's number.
    QHash<QString, QSet<QByteArray>> picturesByKind;
    QDirIterator pictures(folder.filePath(QStringLiteral("images/fixtures")), { QStringLiteral("*.png") });
    while (pictures.hasNext()) {
        QFile picture(pictures.next());
        QVERIFY(picture.open(QIODevice::ReadOnly));
        // The kind is the base name without its last "_" part; for example, "vise_12" gives
        // "vise".
        picturesByKind[pictures.fileInfo().completeBaseName().section(QLatin1Char('_'), 0, -2)].insert(
            picture.readAll());
    }
    QVERIFY2(picturesByKind.size() >= 3, qPrintable(picturesByKind.keys().join(QLatin1Char(','))));
    QSet<QByteArray> distinct;
    for (const QSet<QByteArray>& ofOneKind : qAsConst(picturesByKind)) {
        // All pictures of one kind are the same bytes and form a valid image.
        QCOMPARE(ofOneKind.size(), 1);
        QVERIFY(!QImage::fromData(*ofOneKind.cbegin()).isNull());
        distinct.unite(ofOneKind);
    }
    // No two kinds share a picture, and at least three kinds exist.
    QCOMPARE(distinct.size(), picturesByKind.size());
}

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
