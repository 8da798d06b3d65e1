// Helper of tst_mdb_crash: writes to a machine database in a loop.
//
//   mdb_crash_writer FILE            forever: add member "m<N>" to group "Crash", set the
//                                    identno of fixture "Counter" to N, commit, print N
//   mdb_crash_writer FILE TAG COUNT  COUNT times: add member "<TAG><i>" to group "Crash", commit

#include "xmldb.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: mdb_crash_writer FILE [TAG COUNT]\n");
        return 1;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    try {
        if (argc == 4) {
            const std::string tag = argv[2];
            const int count = std::stoi(argv[3]);
            for (int i = 0; i < count; ++i) {
                auto db = CCncDB::create(file);
                auto g = xmldb::getGroups(db, "Crash", "").at(0);
                xmldb::addToGroup(db, g, "name", tag + std::to_string(i));
                db->commit();
            }
            return 0;
        }
        for (;;) {
            auto db = CCncDB::create(file);
            auto g = xmldb::getGroups(db, "Crash", "").at(0);
            auto counter = xmldb::getFixture(db, "Counter");
            auto data = xmldb::fixtureData(counter);
            const int n = std::stoi(data.identNo) + 1;
            xmldb::addToGroup(db, g, "name", "m" + std::to_string(n));
            data.identNo = std::to_string(n);
            data.x = n * 0.5;
            xmldb::updateFixture(db, counter, data);
            db->commit();
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mdb_crash_writer: %s\n", e.what());
        return 1;
    }
}
