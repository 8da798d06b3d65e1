#include "CCncDB.h"
#include "CommandModule.h"
#include "DemoFolder.h"
#include "DialogScreenshot.h"
#include "FixtureCommands.h"
#include "HostWindow.h"
#include "MTrace.h"
#include "QuintelQt.h"
#include "Quinteluser.h"
#include "Uad.h"
#include "xmldb.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "quintel-host: %s\n", qPrintable(message));
    return 2;
}

// Adds a user from the command line; the password comes from standard input so
// that it never shows in a process list or a shell history.
int addUser(const QCommandLineParser& options)
{
    quintel::uad::UserEntry user;
    user.name = options.value(QStringLiteral("add-user"));
    user.autologin = options.isSet(QStringLiteral("autologin"));
    const QStringList rights = options.value(QStringLiteral("rights")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& right : rights) {
        if (right == QLatin1String("calibrate"))
            user.mayCalibrate = 1;
        else if (right == QLatin1String("change"))
            user.mayChange = 1;
        else
            return fail(QStringLiteral("unknown right \"%1\" (known: calibrate, change)").arg(right));
    }
    if (!user.autologin) {
        QTextStream in(stdin);
        user.password = in.readLine();
        if (user.password.isEmpty())
            return fail(QStringLiteral("a user without automatic login needs a password on standard input"));
    }
    QDir().mkpath(quintel::user::userFolder());
    QString error;
    if (!quintel::uad::writeUser(user, &error))
        return fail(error);
    std::printf("added user %s\n", qPrintable(user.name));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    quintel::qt::preparePlatform();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quintel-host"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Stand-in host that loads and runs a command module."));
    options.addHelpOption();
    const QString defaultModule =
        QDir(QApplication::applicationDirPath()).filePath(QStringLiteral(QUINTEL_DEFAULT_MODULE));
    options.addOptions({
        { QStringLiteral("module"), QStringLiteral("The command module to load."), QStringLiteral("path"),
          defaultModule },
        { QStringLiteral("data"), QStringLiteral("The user folder; a missing or empty one is filled with a demo."),
          QStringLiteral("folder"), QStringLiteral(QUINTEL_DEMO_DIR) },
        { QStringLiteral("database"),
          QStringLiteral("The machine database (default: machine.mdb.xml in the user folder)."),
          QStringLiteral("file") },
        { QStringLiteral("user"), QStringLiteral("Log this user in at start."), QStringLiteral("name") },
        { QStringLiteral("lang"), QStringLiteral("The language: en or de."), QStringLiteral("language"),
          QStringLiteral("en") },
        { QStringLiteral("run"), QStringLiteral("Run this command at once."), QStringLiteral("command") },
        { QStringLiteral("screenshot"),
          QStringLiteral("Open the command, write a picture of its dialog once every fixture is shown, then exit."),
          QStringLiteral("file") },
        { QStringLiteral("select"), QStringLiteral("With --screenshot: select this fixture first."),
          QStringLiteral("name") },
        { QStringLiteral("groups-screenshot"),
          QStringLiteral("With --screenshot: also write a picture with the groups tab shown."),
          QStringLiteral("file") },
        { QStringLiteral("identify"),
          QStringLiteral("Print the module's name, group and whether it has an icon, then exit.") },
        { QStringLiteral("trace-level"), QStringLiteral("The trace master level."), QStringLiteral("level") },
        { QStringLiteral("add-user"),
          QStringLiteral("Add a user to the user folder (password on standard input), then exit."),
          QStringLiteral("name") },
        { QStringLiteral("rights"), QStringLiteral("With --add-user: comma-separated rights (calibrate, change)."),
          QStringLiteral("rights") },
        { QStringLiteral("autologin"), QStringLiteral("With --add-user: the user logs in without a password.") },
    });
    options.process(application);
    if (!options.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(options.positionalArguments().constFirst()));

    const QString language = options.value(QStringLiteral("lang")).toLower();
    if (language != QLatin1String("en") && language != QLatin1String("de"))
        return fail(QStringLiteral("unknown language \"%1\" (known: en, de)").arg(language));
    quintel::user::setLanguage(language);
    quintel::user::setUserFolder(options.value(QStringLiteral("data")));

    if (options.isSet(QStringLiteral("trace-level"))) {
        bool ok = false;
        const int level = options.value(QStringLiteral("trace-level")).toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("the trace level must be a number"));
        quintel::trace::setMasterLevel(level);
    }
    if (options.isSet(QStringLiteral("add-user")))
        return addUser(options);
    QString error;
    if (needsDemo(quintel::user::userFolder())) {
        std::printf("preparing the demo user folder %s\n", qPrintable(quintel::user::userFolder()));
        if (!prepareDemoFolder(quintel::user::userFolder(), &error))
            return fail(error);
    }

    CCncDB::setDatabasePath(options.isSet(QStringLiteral("database"))
                                ? QFileInfo(options.value(QStringLiteral("database"))).absoluteFilePath()
                                : QDir(quintel::user::userFolder()).filePath(QStringLiteral("machine.mdb.xml")));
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
    if (!command.isEmpty() && command != module.name())
        return fail(QStringLiteral("there is no command \"%1\"").arg(command));

    HostWindow window(module);
    window.show();
    const QString user = options.isSet(QStringLiteral("user")) ? options.value(QStringLiteral("user"))
        : options.isSet(QStringLiteral("screenshot"))          ? QStringLiteral(QUINTEL_DEMO_USER)
                                                               : QString();
    if (!user.isEmpty() && !window.logIn(user))
        return fail(QStringLiteral("could not log in \"%1\"").arg(user));

    if (options.isSet(QStringLiteral("screenshot"))) {
        int fixtures = 0;
        try {
            fixtures = static_cast<int>(xmldb::getElements(CCncDB::create(), "fixture").size());
        } catch (const std::exception& e) {
            return fail(QString::fromLocal8Bit(e.what()));
        }
        DialogScreenshot screenshot(QFileInfo(options.value(QStringLiteral("screenshot"))).absoluteFilePath(),
                                    fixtures);
        screenshot.selectFixture(options.value(QStringLiteral("select")));
        if (options.isSet(QStringLiteral("groups-screenshot")))
            screenshot.alsoTakeGroupsTab(
                QFileInfo(options.value(QStringLiteral("groups-screenshot"))).absoluteFilePath());
        QTimer::singleShot(0, &window, [&] {
            window.runCommand();
            application.quit();
        });
        application.exec();
        if (!screenshot.written())
            return fail(screenshot.error().isEmpty() ? QStringLiteral("the dialog did not open") : screenshot.error());
        std::printf("wrote %s\n", qPrintable(options.value(QStringLiteral("screenshot"))));
        if (options.isSet(QStringLiteral("groups-screenshot")))
            std::printf("wrote %s\n", qPrintable(options.value(QStringLiteral("groups-screenshot"))));
        return 0;
    }
    if (!command.isEmpty())
        QTimer::singleShot(0, &window, &HostWindow::runCommand);
    return application.exec();
}
