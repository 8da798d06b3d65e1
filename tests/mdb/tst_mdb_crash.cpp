// Crash safety: a process that commits in a loop is killed at random moments; after each kill the
// file must load and hold either the state before or after the commit in progress. And processes
// writing the same file at once lose nothing, also when the file looks unchanged to the eye of
// stat() after another process's commits. The number of kills is QUINTEL_MDB_KILLS (default
// 50; tools/mdb-kill-test runs 1,000).

#include "MdbDemo.h"
#include "MdbTestUtil.h"
#include "xmldb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <set>

#include <sys/stat.h>

using namespace mdbtest;

class TestMdbCrash : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString prepare(const QString& name)
    {
        const QString file = dir_.filePath(name);
        mdbdemo::Options o;
        o.fixtures = 300;
        o.groups = 20;
        mdbdemo::writeDemo(file, o);
        auto db = CCncDB::create(file);
        xmldb::createGroup(db, "Crash", "fixture");
        xmldb::createFixture(db, sample("Counter", "0"));
        db->commit();
        return file;
    }

private slots:
    void killedWriterLeavesOldOrNewState()
    {
        const QString file = prepare(QStringLiteral("crash.mdb.xml"));
        const int kills =
            qEnvironmentVariableIsSet("QUINTEL_MDB_KILLS") ? qEnvironmentVariableIntValue("QUINTEL_MDB_KILLS") : 50;
        const QStringList savingFilter { QStringLiteral("crash.mdb.xml.saving*") };
        int last = 0, newerThanPrinted = 0, duringFirstCommit = 0, duringSave = 0, torn = 0, lost = 0;
        QRandomGenerator rng(12345);
        for (int k = 0; k < kills; ++k) {
            QProcess writer;
            writer.setProcessChannelMode(QProcess::SeparateChannels);
            writer.start(QStringLiteral(MDB_WRITER), { file });
            QVERIFY2(writer.waitForStarted(5000), qPrintable(writer.errorString()));
            // Let it get into its loop now and then, else kill it while it starts or commits first.
            if (rng.bounded(4) != 0) {
                if (!writer.waitForReadyRead(15000))
                    QFAIL(qPrintable(QStringLiteral("writer printed nothing: ")
                                     + QString::fromLocal8Bit(writer.readAllStandardError())));
            }
            QThread::usleep(rng.bounded(15000));
            writer.kill();
            QVERIFY(writer.waitForFinished(5000));
            if (!QDir(dir_.path()).entryList(savingFilter, QDir::Files).isEmpty())
                ++duringSave; // killed while the new document was being written
            const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
            int printed = last;
            for (const QByteArray& l : lines)
                if (!l.trimmed().isEmpty())
                    printed = l.trimmed().toInt();
            if (printed == last)
                ++duringFirstCommit;

            // The file loads and is consistent: the counter equals the number of members.
            std::shared_ptr<CXmlDB> db;
            try {
                db = CCncDB::create(file);
            } catch (const std::exception& e) {
                qWarning("kill %d: %s", k, e.what());
                ++torn;
                continue;
            }
            auto counter = xmldb::getFixture(db, "Counter");
            QVERIFY(counter);
            const int n = std::stoi(counter->getIdentNo());
            auto g = xmldb::toGroup(xmldb::getGroups(db, "Crash", "").at(0));
            QCOMPARE(g->getMemberCount(), n);
            QCOMPARE(counter->getX(), n * 0.5);
            if (n > 0)
                QCOMPARE(g->getMember(n - 1).second, "m" + std::to_string(n));
            // Either the last state reported as committed, or the one being committed at the kill.
            if (n < printed) {
                qWarning("kill %d: the file holds %d, but %d was reported as committed", k, n, printed);
                ++lost;
            }
            QVERIFY2(n <= printed + 1,
                     qPrintable(QStringLiteral("file holds %1, last printed %2").arg(n).arg(printed)));
            if (n == printed + 1)
                ++newerThanPrinted;
            last = n;
            // the copy on disk is a complete document
            QVERIFY(reopenFromDisk(file, dir_.filePath(QStringLiteral("check.mdb.xml"))));
        }
        // No temporary files pile up: besides the database there may be the lock file and the
        // temporary file of the last killed save (the next save removes it).
        const QStringList entries = QDir(dir_.path()).entryList(QStringList() << QStringLiteral("crash*"), QDir::Files);
        int temporary = 0;
        for (const QString& e : entries) {
            if (e.startsWith(QLatin1String("crash.mdb.xml.saving-")))
                ++temporary;
            else
                QVERIFY2(e == QLatin1String("crash.mdb.xml") || e == QLatin1String("crash.mdb.xml.lock"),
                         qPrintable(e));
        }
        QVERIFY(temporary <= 1);
        qInfo("%d kills, %d commits in total, %d torn files, %d lost commits; %d kills while writing the new "
              "document, %d after a commit that was not yet reported, %d before the first commit of a run",
              kills, last, torn, lost, duringSave, newerThanPrinted, duringFirstCommit);
        QCOMPARE(torn, 0);
        QCOMPARE(lost, 0);
        QVERIFY(last > kills / 2);
    }

    void twoProcessesWriteOneFile()
    {
        const QString file = prepare(QStringLiteral("two.mdb.xml"));
        const int count = 25;
        QProcess a, b;
        a.start(QStringLiteral(MDB_WRITER), { file, QStringLiteral("a"), QString::number(count) });
        b.start(QStringLiteral(MDB_WRITER), { file, QStringLiteral("b"), QString::number(count) });
        // and this process writes too (a conflict means: do it again on the newest state)
        for (int i = 0; i < 10; ++i) {
            for (;;) {
                auto db = CCncDB::create(file);
                xmldb::addToGroup(db, xmldb::getGroups(db, "Crash", "").at(0), "name", "c" + std::to_string(i));
                try {
                    db->commit();
                    break;
                } catch (const CXmlDB::Conflict&) {
                    db->rollback();
                }
            }
        }
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        auto db = CCncDB::create(file);
        auto g = xmldb::toGroup(xmldb::getGroups(db, "Crash", "").at(0));
        std::set<std::string> values;
        for (const auto& m : g->getMembers())
            values.insert(m.second);
        QCOMPARE(g->getMemberCount(), 2 * count + 10);
        QCOMPARE(values.size(), size_t(2 * count + 10));
        // each writer's members keep their order
        int lastA = -1, lastB = -1;
        for (const auto& m : g->getMembers()) {
            if (m.second[0] == 'a') {
                QVERIFY(std::stoi(m.second.substr(1)) > lastA);
                lastA = std::stoi(m.second.substr(1));
            } else if (m.second[0] == 'b') {
                QVERIFY(std::stoi(m.second.substr(1)) > lastB);
                lastB = std::stoi(m.second.substr(1));
            }
        }
    }

    // Another process commits twice, and the file ends up with the device, inode, size and
    // modification time that this process saw when it last read it: as when the file system gives
    // a freed inode out again, the other process's writes keep the size, and the clock ticks in
    // whole seconds. The other process's commits are seen all the same.
    void commitsOfAnotherProcessShowWhereTheFileLooksUnchanged_data()
    {
        QTest::addColumn<QString>("step"); // what this process does after the other's commits
        QTest::newRow("a new handle reads them") << QStringLiteral("open");
        QTest::newRow("a refreshing query finds them") << QStringLiteral("query");
        QTest::newRow("a commit of another element is re-applied on them") << QStringLiteral("add");
        QTest::newRow("a commit of the same field is a conflict") << QStringLiteral("update");
    }

    void commitsOfAnotherProcessShowWhereTheFileLooksUnchanged()
    {
        QFETCH(QString, step);
        const QString file = prepare(QStringLiteral("unchanged-%1.mdb.xml").arg(step));
        const QByteArray path = QFile::encodeName(file);
        auto a = CCncDB::create(file);
        struct ::stat seen;
        QVERIFY(::stat(path.constData(), &seen) == 0);
        // a second name keeps the inode from being freed, so that the file can have it again
        const QByteArray sameInode = path + ".inode";
        QVERIFY(::link(path.constData(), sameInode.constData()) == 0);

        QProcess b; // counts from 0 to 2 in the field "identno" of the fixture "Counter"
        b.start(QStringLiteral(MDB_WRITER), { file, QStringLiteral("--counter"), QStringLiteral("2") });
        QVERIFY(b.waitForFinished(60000));
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        QCOMPARE(b.readAllStandardOutput(), QByteArray("1\n2\n"));

        const QByteArray written = readAll(file);
        {
            QFile inode(QFile::decodeName(sameInode));
            QVERIFY(inode.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(inode.write(written), qint64(written.size()));
        }
        QVERIFY(::rename(sameInode.constData(), path.constData()) == 0);
        const struct timespec times[2] = { seen.st_atim, seen.st_mtim };
        QVERIFY(::utimensat(AT_FDCWD, path.constData(), times, 0) == 0);
        struct ::stat now;
        QVERIFY(::stat(path.constData(), &now) == 0);
        QCOMPARE(now.st_dev, seen.st_dev);
        QCOMPARE(now.st_ino, seen.st_ino);
        QCOMPARE(now.st_size, seen.st_size);
        QCOMPARE(now.st_mtim.tv_sec, seen.st_mtim.tv_sec);
        QCOMPARE(now.st_mtim.tv_nsec, seen.st_mtim.tv_nsec);

        if (step == QLatin1String("open")) {
            QCOMPARE(xmldb::getFixture(CCncDB::create(file), "Counter")->getIdentNo(), std::string("2"));
        } else if (step == QLatin1String("query")) {
            const auto found = a->query("$qdoc//mdb:Element[mdb:identno='2']", CXmlDB::QueryRefresh);
            QCOMPARE(found.size(), size_t(1));
            QCOMPARE(found.at(0)->getName(), std::string("Counter"));
        } else if (step == QLatin1String("add")) {
            xmldb::createFixture(a, sample("Added", "A-1"));
            a->commit();
        } else {
            auto counter = xmldb::getFixture(a, "Counter");
            auto data = xmldb::fixtureData(counter);
            data.identNo = "7";
            xmldb::updateFixture(a, counter, data);
            QVERIFY_EXCEPTION_THROWN(a->commit(), CXmlDB::Conflict);
            QCOMPARE(readAll(file), written);
            a->rollback();
        }

        auto check = reopenFromDisk(file, dir_.filePath(QStringLiteral("check.mdb.xml")));
        QCOMPARE(xmldb::getFixture(check, "Counter")->getIdentNo(), std::string("2"));
        QCOMPARE(bool(xmldb::getFixture(check, "Added")), step == QLatin1String("add"));
    }

    // Two processes read a field, write a new value and commit in a loop: every commit that a
    // writer reports holds (the counter ends at their number), none was silently replaced.
    void twoProcessesIncrementOneField()
    {
        const QString file = prepare(QStringLiteral("counter.mdb.xml"));
        const int count = 40;
        QProcess a, b;
        a.start(QStringLiteral(MDB_WRITER), { file, QStringLiteral("--counter"), QString::number(count) });
        b.start(QStringLiteral(MDB_WRITER), { file, QStringLiteral("--counter"), QString::number(count) });
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        std::set<int> reported;
        for (QProcess* p : { &a, &b })
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.trimmed().isEmpty())
                    QVERIFY2(reported.insert(line.trimmed().toInt()).second, line.constData()); // no value twice
        QCOMPARE(reported.size(), size_t(2 * count));
        auto db = CCncDB::create(file);
        QCOMPARE(xmldb::getFixture(db, "Counter")->getIdentNo(), std::to_string(2 * count));
        QCOMPARE(*reported.rbegin(), 2 * count);
    }
};

QTEST_GUILESS_MAIN(TestMdbCrash)
#include "tst_mdb_crash.moc"
