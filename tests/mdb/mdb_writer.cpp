// Helper of the machine database tests: writes to a database from a process of its own.
//
//   mdb_writer FILE                  forever: add member "m<N>" to group "Crash", set the identno
//                                    of fixture "Counter" to N, commit, print N
//   mdb_writer FILE TAG COUNT        COUNT times: add member "<TAG><i>" to group "Crash", commit
//   mdb_writer FILE --counter COUNT  COUNT times: read the identno N of fixture "Counter", set it
//                                    to N + 1, commit, print N + 1
//   mdb_writer FILE --once           add member "once" to group "Crash" and commit
//   mdb_writer FILE --query TEXT     run the query with a time limit of ten minutes, print the
//                                    number of elements found
//
// Commits that meet a conflict are done again on the newest state; only commits that succeeded
// are printed. Failures print the library's message on standard error and end with exit code 1.

#include "xmldb.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Runs one transaction on a fresh handle until it commits without a conflict.
void commitWithRetry(const QString& file, const std::function<void(const std::shared_ptr<CXmlDB>&)>& work)
{
    for (;;) {
        auto db = CCncDB::create(file);
        work(db);
        try {
            db->commit();
            return;
        } catch (const CXmlDB::Conflict&) {
            db->rollback();
        }
    }
}

CXmlDB::Elem::Ptr crashGroup(const std::shared_ptr<CXmlDB>& db)
{
    return xmldb::getGroups(db, "Crash", "").at(0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: mdb_writer FILE [TAG COUNT | --counter COUNT | --once | --query TEXT]\n");
        return 1;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const std::string mode = argc > 2 ? argv[2] : "";
    try {
        if (mode == "--once") {
            auto db = CCncDB::create(file);
            xmldb::addToGroup(db, crashGroup(db), "name", "once");
            db->commit();
            return 0;
        }
        if (mode == "--query") {
            CCncDB::setQueryTimeLimit(600000);
            auto db = CCncDB::create(file);
            std::printf("%zu\n", db->query(argv[3]).size());
            return 0;
        }
        if (mode == "--counter") {
            const int count = std::stoi(argv[3]);
            for (int i = 0; i < count; ++i) {
                int value = 0;
                commitWithRetry(file, [&](const std::shared_ptr<CXmlDB>& db) {
                    auto counter = xmldb::getFixture(db, "Counter");
                    auto data = xmldb::fixtureData(counter);
                    value = std::stoi(data.identNo) + 1;
                    data.identNo = std::to_string(value);
                    xmldb::updateFixture(db, counter, data);
                });
                std::printf("%d\n", value);
                std::fflush(stdout);
            }
            return 0;
        }
        if (argc == 4) {
            const int count = std::stoi(argv[3]);
            for (int i = 0; i < count; ++i)
                commitWithRetry(file, [&](const std::shared_ptr<CXmlDB>& db) {
                    xmldb::addToGroup(db, crashGroup(db), "name", mode + std::to_string(i));
                });
            return 0;
        }
        for (;;) {
            auto db = CCncDB::create(file);
            auto counter = xmldb::getFixture(db, "Counter");
            auto data = xmldb::fixtureData(counter);
            const int n = std::stoi(data.identNo) + 1;
            xmldb::addToGroup(db, crashGroup(db), "name", "m" + std::to_string(n));
            data.identNo = std::to_string(n);
            data.x = n * 0.5;
            xmldb::updateFixture(db, counter, data);
            db->commit();
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
