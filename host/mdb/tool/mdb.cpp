// mdb: command-line tool over the machine database library.
//
//   mdb demo FILE [--fixtures N] [--groups M] [--members K] [--seed S] [--force]
//   mdb query FILE 'XQUERY'      prints "name<TAB>id" of each matched element, one a line
//   mdb check FILE               validates the database and prints its counts and revision
//
// Exit codes: 0 success, 1 error (bad usage, unreadable file, failed query),
// 2 (check) the file loads but has integrity problems.

#include "MdbDemo.h"
#include "xmldb.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <map>
#include <set>

namespace {

// Prints the synopsis to stderr and returns 1, so each caller can return it directly as the exit
// code for bad usage.
int usage()
{
    std::fprintf(stderr,
                 "usage: mdb demo FILE [--fixtures N] [--groups M] [--members K] [--seed S] [--force]\n"
                 "       mdb query FILE 'XQUERY'\n"
                 "       mdb check FILE\n");
    return 1;
}

// The first argument is the file; the rest are options read left to right, and any word that is
// not a known option ends the run with the usage text.
int demo(const QStringList& args)
{
    if (args.size() < 1)
        return usage();
    const QString file = args[0];
    mdbdemo::Options options;
    bool force = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Reads the argument after the option as a non-negative int into `into`. With no argument
        // left, ok stays false and the option is refused. Text that is not a number also fails:
        // "--groups x" gives ok false and the message, and demo returns 1.
        auto number = [&](int& into) {
            bool ok = false;
            if (i + 1 < args.size())
                into = args[++i].toInt(&ok);
            if (!ok || into < 0) {
                std::fprintf(stderr, "mdb: %s needs a number\n", qUtf8Printable(a));
                return false;
            }
            return true;
        };
        // The seed is read as a non-negative int and then cast to unsigned, so only 0 through
        // INT_MAX can be given.
        int seed = 0;
        if (a == QLatin1String("--fixtures")) {
            if (!number(options.fixtures))
                return 1;
        } else if (a == QLatin1String("--groups")) {
            if (!number(options.groups))
                return 1;
        } else if (a == QLatin1String("--members")) {
            if (!number(options.membersPerGroup))
                return 1;
        } else if (a == QLatin1String("--seed")) {
            if (!number(seed))
                return 1;
            options.seed = static_cast<unsigned>(seed);
        } else if (a == QLatin1String("--force")) {
            force = true;
        } else {
            return usage();
        }
    }
    // The file is removed only with --force; without it, an existing file is passed as it is to
    // writeDemo.
    if (force && QFile::exists(file) && !QFile::remove(file)) {
        std::fprintf(stderr, "mdb: cannot remove %s\n", qUtf8Printable(file));
        return 1;
    }
    const mdbdemo::Summary s = mdbdemo::writeDemo(file, options);
    std::printf("%s: %d fixtures (one template), %d groups with %d members, %d other elements\n", qUtf8Printable(file),
                s.fixtures, s.groups, s.members, s.otherElements);
    return 0;
}

// Takes exactly a file and a query text. Errors from opening or querying are thrown to main, which
// prints them and exits with 1.
int query(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    auto db = CCncDB::create(args[0]);
    for (const auto& e : db->query(args[1].toStdString()))
        std::printf("%s\t%s\n", e->getName().c_str(), e->getId().c_str());
    return 0;
}

int check(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    // A missing path is reported here with its own message instead of being handed to
    // CCncDB::create.
    if (!QFile::exists(args[0])) {
        std::fprintf(stderr, "mdb: %s does not exist\n", qUtf8Printable(args[0]));
        return 1;
    }
    auto db = CCncDB::create(args[0]); // throws with file and line when it does not parse
    std::map<std::string, int> types;
    std::map<std::string, int> memberKeys;
    std::map<std::string, int> fixtureNames;
    // A set, so each distinct xquery filter is run once, however many group members carry it.
    std::set<std::string> queries;
    std::vector<std::string> problems;
    int templates = 0;
    const auto all = xmldb::getElements(db);
    for (const auto& e : all) {
        ++types[e->getTypeId()];
        if (e->getTypeId() == CCncDB_Elem::fixture::sTypeID()) {
            auto f = xmldb::toFixture(e);
            // The count is 2 only at the second fixture of a name, so each duplicated name gives
            // one problem. Three fixtures named "A" still give one problem.
            if (++fixtureNames[f->getName()] == 2)
                problems.push_back("several fixtures are named \"" + f->getName() + "\"");
            // Empty names are counted in fixtureNames too, so two unnamed fixtures give a
            // duplicate problem as well as one missing-name problem each.
            if (f->getName().empty())
                problems.push_back("the fixture " + f->getId() + " has no name");
            if (f->isTemplate())
                ++templates;
        } else if (e->getTypeId() == CCncDB_Elem::group::sTypeID()) {
            auto g = xmldb::toGroup(e);
            for (const auto& m : g->getMembers()) {
                ++memberKeys[m.first];
                // An id must name an element and an xquery must run; identno and name are accepted
                // as they are, and any other key is a problem. These are the keys that xmldb's
                // checkMember allows.
                if (m.first == "id") {
                    try {
                        // Only CXmlDB::Exception is read as a missing element; any other exception
                        // reaches main and ends the check with exit code 1.
                        xmldb::getById(db, m.second);
                    } catch (const CXmlDB::Exception&) {
                        problems.push_back("the group \"" + g->getName() + "\" refers to the missing element "
                                           + m.second);
                    }
                } else if (m.first == "xquery") {
                    queries.insert(m.second);
                } else if (m.first != "identno" && m.first != "name") {
                    problems.push_back("the group \"" + g->getName() + "\" has a member with the unknown key \""
                                       + m.first + "\"");
                }
            }
        }
    }
    // The collected filters are run only after the pass over all elements, and each failure is
    // recorded with the exception's message.
    for (const auto& q : queries) {
        try {
            db->query(q);
        } catch (const CXmlDB::Exception& e) {
            problems.push_back(std::string("an xquery filter fails: ") + q + " -- " + e.what());
        }
    }
    if (problems.empty())
        std::printf("%s: valid machine database\n", qUtf8Printable(db->filePath()));
    else
        std::printf("%s: machine database with %zu problem(s)\n", qUtf8Printable(db->filePath()), problems.size());
    std::printf("elements: %zu\n", all.size());
    for (const auto& t : types)
        std::printf("  %s: %d\n", t.first.c_str(), t.second);
    // The sum over the key counts is the number of members of all groups together.
    int members = 0;
    for (const auto& k : memberKeys)
        members += k.second;
    std::printf("group members: %d\n", members);
    for (const auto& k : memberKeys)
        std::printf("  %s: %d\n", k.first.c_str(), k.second);
    std::printf("template fixtures: %d\n", templates);
    auto current = xmldb::getCurrentFixture(db);
    std::printf("current fixture: %s\n", current ? current->getName().c_str() : "(none)");
    std::printf("revision: %llu (commits made to the file)\n", static_cast<unsigned long long>(db->revision()));
    for (const auto& p : problems)
        std::printf("problem: %s\n", p.c_str());
    // 2 marks a file that loads but has problems; the counts above are printed either way.
    return problems.empty() ? 0 : 2;
}

} // namespace

// The first argument picks the command and the rest go to it. Any std::exception a command throws
// is printed and gives exit code 1, and an unknown command falls through to the usage text.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own name.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("demo"))
            return demo(args);
        if (command == QLatin1String("query"))
            return query(args);
        if (command == QLatin1String("check"))
            return check(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mdb: %s\n", e.what());
        return 1;
    }
    return usage();
}
