// Another program on the same user folder as the fixture manager: it changes fixtures through
// the host's commands and groups through the database library, as a second host on the folder
// would, and says what it did.
//
//   fm-second-program FOLDER status NAME active|inactive|broken
//   fm-second-program FOLDER picture NAME PATH
//   fm-second-program FOLDER define NAME
//   fm-second-program FOLDER delete NAME
//   fm-second-program FOLDER delete-group NAME
//   fm-second-program FOLDER add-to-group GROUP FIXTURE
//   fm-second-program FOLDER random SEED SECONDS
//
// "random" makes one random change of the others after another until SECONDS have passed,
// with a pause between them. Each change is printed once it is stored, as one line:
// "done status NAME VALUE", "done picture NAME PATH", "done define NAME", "done delete NAME",
// "done delete-group NAME", "done add-to-group GROUP FIXTURE"; a change that failed is printed
// as "failed …: message". Exit code: 0, or 1 when a single change failed, 2 on wrong arguments.

#include "CCncDB.h"
#include "FixtureCommands.h"
#include "QuintaskExec.h"
#include "Quinteluser.h"
#include "xmldb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

int hostStatus(const QString& status)
{
    if (status == QLatin1String("active"))
        return 1;
    if (status == QLatin1String("inactive"))
        return 2;
    if (status == QLatin1String("broken"))
        return 0;
    throw std::invalid_argument("unknown status " + status.toStdString());
}

// Runs a host command with text and integer parameters.
void run(const char* command, const std::vector<std::pair<const char*, QByteArray>>& texts,
         const std::vector<std::pair<const char*, int>>& integers = {})
{
    CQuintaskExec* exec = GetQuintaskExec(command, true, true);
    if (!exec)
        throw std::runtime_error(std::string("no command ") + command);
    try {
        exec->InitExec();
        exec->ResetParameterAlgEx();
        for (const auto& [name, value] : texts)
            exec->SetParameterAlgEx(name, value.constData());
        for (const auto& [name, value] : integers)
            exec->SetParameterAlgEx(name, value);
        exec->ExecAlgEx(false);
    } catch (const char* text) {
        throw std::runtime_error(text ? text : "");
    }
}

CXmlDB::Elem::Ptr groupNamed(const std::shared_ptr<CXmlDB>& db, const QString& name)
{
    for (const CXmlDB::Elem::Ptr& group : xmldb::getGroups(db, "", "fixture")) {
        if (QString::fromStdString(group->getName()) == name)
            return group;
    }
    throw std::runtime_error("no group " + name.toStdString());
}

// One change; its arguments as given on the command line.
void change(const QStringList& arguments)
{
    const QString what = arguments.value(0);
    const QByteArray name = arguments.value(1).toLocal8Bit();
    if (what == QLatin1String("status") && arguments.size() == 3) {
        run("SET FIXTURE INFO", { { "NAME", name } }, { { "STATUS", hostStatus(arguments.at(2)) } });
    } else if (what == QLatin1String("picture") && arguments.size() == 3) {
        run("SET FIXTURE INFO", { { "NAME", name }, { "IMAGE_PATH", arguments.at(2).toUtf8() } });
    } else if (what == QLatin1String("define") && arguments.size() == 2) {
        run("DEFINE FIXTURE", { { "NAME", name } });
    } else if (what == QLatin1String("delete") && arguments.size() == 2) {
        run("DELETE FIXTURE", { { "NAME", name } });
    } else if (what == QLatin1String("delete-group") && arguments.size() == 2) {
        const auto db = CCncDB::create();
        xmldb::delRecursive(db, groupNamed(db, arguments.at(1)), nullptr);
        db->commit();
    } else if (what == QLatin1String("add-to-group") && arguments.size() == 3) {
        const auto db = CCncDB::create();
        const auto fixture = xmldb::getFixture(db, arguments.at(2).toStdString());
        if (!fixture)
            throw std::runtime_error("no fixture " + arguments.at(2).toStdString());
        xmldb::addToGroup(db, groupNamed(db, arguments.at(1)), "id", fixture->getId());
        db->commit();
    } else {
        throw std::invalid_argument("unknown change " + arguments.join(QLatin1Char(' ')).toStdString());
    }
}

// A random change of something that is there now.
QStringList randomChange(std::mt19937& random, int& defined)
{
    const auto db = CCncDB::create();
    const CXmlDB::ElemList fixtures = xmldb::getElements(db, "fixture");
    const CXmlDB::ElemList groups = xmldb::getGroups(db, "", "fixture");
    const auto pick = [&random](const CXmlDB::ElemList& elements) {
        return QString::fromStdString(elements.at(random() % elements.size())->getName());
    };
    const int kind = static_cast<int>(random() % 10);
    if (fixtures.empty() || kind == 0)
        return { QStringLiteral("define"), QStringLiteral("Second program %1").arg(++defined) };
    if (kind == 1)
        return { QStringLiteral("delete"), pick(fixtures) };
    if (kind == 2 && !groups.empty())
        return { QStringLiteral("add-to-group"), pick(groups), pick(fixtures) };
    if (kind == 3 && groups.size() > 3)
        return { QStringLiteral("delete-group"), pick(groups) };
    if (kind == 4)
        return { QStringLiteral("picture"), pick(fixtures),
                 QStringLiteral("images/second-program-%1.png").arg(random() % 1000) };
    static const char* const statuses[] = { "active", "inactive", "broken" };
    return { QStringLiteral("status"), pick(fixtures), QString::fromLatin1(statuses[random() % 3]) };
}

void print(const char* outcome, const QStringList& change, const char* message = nullptr)
{
    std::printf("%s %s%s%s\n", outcome, change.join(QLatin1Char(' ')).toUtf8().constData(), message ? ": " : "",
                message ? message : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: fm-second-program FOLDER CHANGE ARGUMENTS...\n");
        return 2;
    }
    const QString folder = QDir(arguments.takeFirst()).absolutePath();
    quintel::user::setUserFolder(folder);
    CCncDB::setDatabasePath(QDir(folder).filePath(QStringLiteral("machine.mdb.xml")));
    quintel::commands::registerFixtureCommands();

    if (arguments.first() != QLatin1String("random")) {
        try {
            change(arguments);
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        } catch (const std::exception& e) {
            print("failed", arguments, e.what());
            return 1;
        }
        print("done", arguments);
        return 0;
    }

    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: fm-second-program FOLDER random SEED SECONDS\n");
        return 2;
    }
    std::mt19937 random(arguments.at(1).toUInt());
    const qint64 milliseconds = arguments.at(2).toLongLong() * 1000;
    int defined = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QStringList next;
        try {
            next = randomChange(random, defined);
            change(next);
            print("done", next);
        } catch (const std::exception& e) {
            print("failed", next, e.what());
        }
        QThread::msleep(200 + random() % 800);
    }
    return 0;
}
