/*
 * Command-line entry of the host. It parses the options twice, the first time only to pick the
 * language of their texts, then checks the language, trace level and query limit. With --add-user
 * it adds a user and exits. Otherwise it fills an empty user folder with the demo, obtains a
 * password for the start user, sets the database path, registers the fixture commands and loads
 * the module. Depending on the options it then prints the module's identity, takes dialog pictures
 * or opens the window. Every failure goes through fail and ends the program with code 2.
 */
#include "CCncDB.h"
#include "CommandModule.h"
#include "DemoFolder.h"
#include "DialogScreenshot.h"
#include "FixtureCommands.h"
#include "HostWindow.h"
#include "MTrace.h"
#include "QuintelQt.h"
#include "Quinteluser.h"
#include "Translations.h"
#include "Uad.h"
#include "xmldb.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Exists only to give this file's texts the translation context QuintelHost.
class Host
{
    Q_DECLARE_TR_FUNCTIONS(QuintelHost)
};

// Every error exit returns 2, and the message is prefixed with the program name on standard error.
int fail(const QString& message)
{
    std::fprintf(stderr, "quintel-host: %s\n", qPrintable(message));
    return 2;
}

bool standardInputIsTerminal()
{
#ifdef Q_OS_UNIX
    // isatty returns 1 only when standard input is a terminal.
    return isatty(STDIN_FILENO) == 1;
#else
    return false;
#endif
}

// Reads a password from standard input, so that it never shows in a process list
// or a shell history; from a terminal, the prompt goes to standard error and the
// typed text is not echoed. Nothing when the input ends before a line.
std::optional<QString> readPassword(const QString& prompt)
{
    const bool terminal = standardInputIsTerminal();
#ifdef Q_OS_UNIX
    termios saved {};
    // Echo is turned off, and the prompt printed, only when the terminal settings could be read.
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::fprintf(stderr, "%s", qPrintable(prompt));
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH discards any input typed before the prompt.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
    QTextStream in(stdin);
    const QString line = in.readLine();
#ifdef Q_OS_UNIX
    if (terminal) {
        // Echo is restored and a newline printed, since the typed Enter was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
#endif
    // A null line means the input ended. An empty line is returned as an empty password, not as
    // none.
    if (line.isNull())
        return std::nullopt;
    return line;
}

// Adds a user from the command line; the password comes from standard input.
int addUser(const QCommandLineParser& options)
{
    quintel::uad::UserEntry user;
    user.name = options.value(QStringLiteral("add-user"));
    user.autologin = options.isSet(QStringLiteral("autologin"));
    // Empty pieces are skipped, so "calibrate,,change" gives both rights and an empty value gives
    // none.
    const QStringList rights = options.value(QStringLiteral("rights")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& right : rights) {
        if (right == QLatin1String("calibrate"))
            user.mayCalibrate = 1;
        else if (right == QLatin1String("change"))
            user.mayChange = 1;
        else
            return fail(Host::tr("unknown right \"%1\" (known: calibrate, change)").arg(right));
    }
    // Automatic-login users confirm changes with their password too.
    user.password = readPassword(Host::tr("Password of %1: ").arg(user.name)).value_or(QString());
    // Both an empty line and the end of input are refused here.
    if (user.password.isEmpty())
        return fail(Host::tr("every user needs a password on standard input"));
    // The user folder may not exist yet when a user is added to it.
    QDir().mkpath(quintel::user::userFolder());
    QString error;
    if (!quintel::uad::writeUser(user, &error))
        return fail(error);
    std::printf("%s\n", qPrintable(Host::tr("added user %1").arg(user.name)));
    return 0;
}

// The host's options; their texts are in the language loaded when they are made.
void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(Host::tr("Stand-in host that loads and runs a command module."));
    parser.addHelpOption();
    // QUINTEL_DEFAULT_MODULE is taken as a file name next to the executable.
    const QString defaultModule =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUINTEL_DEFAULT_MODULE));
    // The demo goes where the user keeps data, as the program may be installed where nobody may write.
    const QString defaultData =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("demo"));
    // Options given without a value name are plain flags: identify and autologin.
    parser.addOptions({
        { QStringLiteral("module"), Host::tr("The command module to load."), Host::tr("path"), defaultModule },
        { QStringLiteral("data"), Host::tr("The user folder; a missing or empty one is filled with a demo."),
          Host::tr("folder"), defaultData },
        { QStringLiteral("database"), Host::tr("The machine database (default: machine.mdb.xml in the user folder)."),
          Host::tr("file") },
        { QStringLiteral("user"), Host::tr("Log this user in at start."), Host::tr("name") },
        { QStringLiteral("lang"), Host::tr("The language: en or de."), Host::tr("language"), QStringLiteral("en") },
        { QStringLiteral("run"), Host::tr("Run this command at once."), Host::tr("command") },
        { QStringLiteral("screenshot"),
          Host::tr("Open the command, write a picture of its dialog once every fixture is shown, then exit."),
          Host::tr("file") },
        { QStringLiteral("select"), Host::tr("With --screenshot: select this fixture first."), Host::tr("name") },
        { QStringLiteral("groups-screenshot"),
          Host::tr("With --screenshot: also write a picture with the groups tab shown."), Host::tr("file") },
        { QStringLiteral("identify"),
          Host::tr("Print the module's name, group and whether it has an icon, then exit.") },
        { QStringLiteral("trace-level"), Host::tr("The trace master level."), Host::tr("level") },
        { QStringLiteral("query-time-limit"),
          Host::tr("How long a database query may run before it is stopped as too slow (default 5)."),
          Host::tr("seconds") },
        { QStringLiteral("add-user"),
          Host::tr("Add a user to the user folder (password on standard input), then exit."), Host::tr("name") },
        { QStringLiteral("rights"), Host::tr("With --add-user: comma-separated rights (calibrate, change)."),
          Host::tr("rights") },
        { QStringLiteral("autologin"),
          Host::tr("With --add-user: the user logs in without a password, but confirms changes with it.") },
    });
}

} // namespace

int main(int argc, char* argv[])
{
    quintel::qt::preparePlatform();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quintel-host"));

    // The options explain themselves in the language they choose, so that is
    // looked at first.
    {
        // This first parser uses parse rather than process, so --help and option errors wait for
        // the second parser. The chosen translations are loaded before the second addOptions,
        // whose texts are then translated. An unknown language is ignored here and rejected below.
        QCommandLineParser language;
        addOptions(language);
        language.parse(application.arguments());
        const QString chosen = language.value(QStringLiteral("lang")).toLower();
        if (chosen == QLatin1String("en") || chosen == QLatin1String("de")) {
            quintel::user::setLanguage(chosen);
            quintel::translations::load();
        }
    }
    QCommandLineParser options;
    addOptions(options);
    // process prints help or an option error and exits the program by itself.
    options.process(application);
    if (!options.positionalArguments().isEmpty())
        return fail(Host::tr("unexpected argument \"%1\"").arg(options.positionalArguments().constFirst()));

    const QString language = options.value(QStringLiteral("lang")).toLower();
    if (language != QLatin1String("en") && language != QLatin1String("de"))
        return fail(Host::tr("unknown language \"%1\" (known: en, de)").arg(language));
    quintel::user::setLanguage(language);
    // The user folder is set before both adding a user and preparing the demo, which both use it.
    quintel::user::setUserFolder(options.value(QStringLiteral("data")));

    if (options.isSet(QStringLiteral("trace-level"))) {
        bool ok = false;
        const int level = options.value(QStringLiteral("trace-level")).toInt(&ok);
        if (!ok)
            return fail(Host::tr("the trace level must be a number"));
        quintel::trace::setMasterLevel(level);
    }
    if (options.isSet(QStringLiteral("query-time-limit"))) {
        bool ok = false;
        const double seconds = options.value(QStringLiteral("query-time-limit")).toDouble(&ok);
        // Written so that NaN, which fails every comparison, is refused too.
        if (!ok || !(seconds > 0 && seconds <= 3600))
            return fail(Host::tr("the query time limit must be a number of seconds above 0 and up to 3600"));
        // Seconds become whole milliseconds, truncated: 2.5 gives 2500.
        CCncDB::setQueryTimeLimit(static_cast<int>(seconds * 1000));
    }
    // A user added to an empty folder leaves it non-empty, so a later start does not fill it with
    // the demo.
    if (options.isSet(QStringLiteral("add-user")))
        return addUser(options);
    QString error;
    if (needsDemo(quintel::user::userFolder())) {
        std::printf("%s\n", qPrintable(Host::tr("preparing the demo user folder %1").arg(quintel::user::userFolder())));
        if (!prepareDemoFolder(quintel::user::userFolder(), &error))
            return fail(error);
    }

    // The user is checked before anything else happens, and nobody is asked for a
    // password where nobody can answer: without a display, in a screenshot run or
    // with standard input not a terminal, the password comes from standard input.
    const QString user = options.isSet(QStringLiteral("user")) ? options.value(QStringLiteral("user"))
        : options.isSet(QStringLiteral("screenshot"))          ? QStringLiteral(QUINTEL_DEMO_USER)
                                                               : QString();
    // Left empty, the window either asks for the password or the user logs in automatically.
    std::optional<QString> password;
    if (!user.isEmpty()) {
        bool autologin = false;
        if (!quintel::uad::findUser(user, &autologin, &error))
            return fail(error);
        const QString platform = QGuiApplication::platformName();
        // Users who log in automatically never have a password read here.
        if (!autologin
            && (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")
                || options.isSet(QStringLiteral("screenshot")) || !standardInputIsTerminal())) {
            password = readPassword(Host::tr("Password of %1: ").arg(user));
            // Only the end of input fails. An empty line is passed on as the password.
            if (!password)
                return fail(Host::tr("the password of \"%1\" is expected on standard input").arg(user));
        }
    }

    // A given database path is made absolute; otherwise machine.mdb.xml in the user folder is
    // used.
    CCncDB::setDatabasePath(options.isSet(QStringLiteral("database"))
                                ? QFileInfo(options.value(QStringLiteral("database"))).absoluteFilePath()
                                : QDir(quintel::user::userFolder()).filePath(QStringLiteral("machine.mdb.xml")));
    // The fixture commands are registered before the module is loaded and run.
    quintel::commands::registerFixtureCommands();

    CommandModule module(options.value(QStringLiteral("module")));
    if (!module.load(&error))
        return fail(error);

    if (options.isSet(QStringLiteral("identify"))) {
        std::printf("name: %s\ngroup: %ld\nicon: %s\n", qPrintable(module.name()), module.group(),
                    module.hasIcon() ? "yes" : "no");
        return 0;
    }

    const QString command = options.value(QStringLiteral("run"));
    // --run accepts only the loaded module's own name.
    if (!command.isEmpty() && command != module.name())
        return fail(Host::tr("there is no command \"%1\"").arg(command));

    HostWindow window(module);
    window.show();
    // With no password read, logIn may open its password dialog. A cancelled dialog gives an empty
    // reason, replaced here by a general message.
    if (!user.isEmpty() && !window.logIn(user, password, &error))
        return fail(error.isEmpty() ? Host::tr("could not log in \"%1\"").arg(user) : error);

    if (options.isSet(QStringLiteral("screenshot"))) {
        int fixtures = 0;
        try {
            // The fixture count is how many detail runs and list rows DialogScreenshot waits for.
            // A database error ends the program.
            fixtures = static_cast<int>(xmldb::getElements(CCncDB::create(), "fixture").size());
        } catch (const std::exception& e) {
            return fail(QString::fromLocal8Bit(e.what()));
        }
        // The screenshot object is made before the command runs. Its constructor wraps GET FIXTURE
        // INFO to count the detail runs and starts the polling timer.
        DialogScreenshot screenshot(QFileInfo(options.value(QStringLiteral("screenshot"))).absoluteFilePath(),
                                    fixtures);
        screenshot.selectFixture(options.value(QStringLiteral("select")));
        if (options.isSet(QStringLiteral("groups-screenshot")))
            screenshot.alsoTakeGroupsTab(
                QFileInfo(options.value(QStringLiteral("groups-screenshot"))).absoluteFilePath());
        // Queued until the event loop runs. Once runCommand returns, quit ends the exec below.
        QTimer::singleShot(0, &window, [&] {
            window.runCommand();
            application.quit();
        });
        application.exec();
        if (!screenshot.written())
            return fail(screenshot.error().isEmpty() ? Host::tr("the dialog did not open") : screenshot.error());
        std::printf("%s\n", qPrintable(Host::tr("wrote %1").arg(options.value(QStringLiteral("screenshot")))));
        if (options.isSet(QStringLiteral("groups-screenshot")))
            std::printf("%s\n",
                        qPrintable(Host::tr("wrote %1").arg(options.value(QStringLiteral("groups-screenshot")))));
        return 0;
    }
    // --run is queued too, so the command starts only once the window's event loop is running.
    if (!command.isEmpty())
        QTimer::singleShot(0, &window, &HostWindow::runCommand);
    return application.exec();
}
