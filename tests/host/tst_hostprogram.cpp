// The host program refuses at start what it cannot work with, and says so within
// seconds: a users file that is not a regular file of a users file's size, and a
// query time limit that is not a number of seconds.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// status stays -1 when the host times out or does not exit normally.
struct Run
{
    int status = -1;
    QByteArray output;
};

// Runs the host headless; a host that does not finish in time is stopped and fails the run.
Run runHost(const QStringList& arguments)
{
    QProcess host;
    // Merged channels put the host's error messages into the same output that the tests search.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(FM_HOST_PATH), arguments);
    // A host that reads standard input gets end of file instead of waiting.
    host.closeWriteChannel();
    Run run;
    // After 20 s the host is killed and reaped, and a marker is added to the output so the
    // messages in a failed check show why.
    if (!host.waitForFinished(20000)) {
        host.kill();
        host.waitForFinished();
        run.output = host.readAll() + "\n(did not finish)";
        return run;
    }
    run.output = host.readAll();
    // A crash leaves status at -1, which fails the exit-code checks.
    if (host.exitStatus() == QProcess::NormalExit)
        run.status = host.exitCode();
    return run;
}

} // namespace

class HostProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void usersFileMustBeARegularFile_data();
    void usersFileMustBeARegularFile();
    void queryTimeLimitIsANumberOfSeconds_data();
    void queryTimeLimitIsANumberOfSeconds();
};

void HostProgramTest::usersFileMustBeARegularFile_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("cause");
#ifdef Q_OS_UNIX
    QTest::newRow("a FIFO") << "fifo"
                            << "it is not a regular file";
    QTest::newRow("a link to /dev/zero") << "/dev/zero"
                                         << "it is a symbolic link";
#endif
    QTest::newRow("a folder") << "folder"
                              << "it is not a regular file";
    QTest::newRow("a link to a users file") << "link"
                                            << "it is a symbolic link";
    QTest::newRow("larger than 1 MiB") << "large"
                                       << "it is larger than 1 MiB";
}

void HostProgramTest::usersFileMustBeARegularFile()
{
    QFETCH(QString, place);
    QFETCH(QString, cause);
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    QVERIFY(data.isValid() && elsewhere.isValid());
    // Not empty besides, so that no demo is prepared in it and the users file is only read.
    QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("images"))));
    const QString file = data.filePath(QStringLiteral("users.ini"));
    // A complete users entry, so that only the file's kind or size can be the reason it is
    // refused.
    const QByteArray entry = "[operator]\nautologin=true\nsalt=\"c2FsdA==\"\niterations=1\n"
                             "hash=\"VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=\"\n";
    if (place == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else if (place == QLatin1String("large") || place == QLatin1String("link")) {
        // For "link", the real file is written in another directory and users.ini is linked to it,
        // so even a readable users file is refused for being a link.
        const QString written = place == QLatin1String("link") ? elsewhere.filePath(QStringLiteral("users.ini")) : file;
        QFile users(written);
        QVERIFY(users.open(QIODevice::WriteOnly));
        users.write(entry);
        if (place == QLatin1String("large"))
            users.write(QByteArray(1024 * 1024, ';'));
        users.close();
        if (written != file)
            QVERIFY(QFile::link(written, file));
    } else if (place == QLatin1String("/dev/zero")) {
        QVERIFY(QFile::link(place, file));
    } else {
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
    }

    const Run run = runHost({ QStringLiteral("--data"), data.path(), QStringLiteral("--user"),
                              QStringLiteral("operator"), QStringLiteral("--identify") });
    // Exit code 2 and a message naming the file and the cause are expected for each row.
    QVERIFY2(run.status == 2, run.output.constData());
    QVERIFY2(run.output.contains(QStringLiteral("The users file %1 cannot be read: %2.").arg(file, cause).toUtf8()),
             run.output.constData());
}

void HostProgramTest::queryTimeLimitIsANumberOfSeconds_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("accepted");
    // nan and inf are listed because they can parse as numbers, yet they must be refused.
    QTest::newRow("not a number") << "nan" << false;
    QTest::newRow("infinite") << "inf" << false;
    QTest::newRow("negative infinite") << "-inf" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-2" << false;
    QTest::newRow("beyond an hour") << "3601" << false;
    QTest::newRow("not numeric") << "soon" << false;
    // A fraction is accepted, and 3600 is the upper limit inclusive, while 3601 is refused.
    QTest::newRow("a fraction") << "2.5" << true;
    QTest::newRow("an hour") << "3600" << true;
}

void HostProgramTest::queryTimeLimitIsANumberOfSeconds()
{
    QFETCH(QString, limit);
    QFETCH(bool, accepted);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    // Not empty, so that no demo is prepared in it.
    QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("images"))));

    const Run run = runHost({ QStringLiteral("--data"), data.path(), QStringLiteral("--query-time-limit=") + limit,
                              QStringLiteral("--identify") });
    QVERIFY2(run.status == (accepted ? 0 : 2), run.output.constData());
    QVERIFY2(run.output.contains("the query time limit must be a number of seconds above 0 and up to 3600")
                 == !accepted,
             run.output.constData());
    // The identification line appears only when the host gets past its start checks, so it must
    // show exactly when the limit is accepted.
    QVERIFY2(run.output.contains("name: FIXTURE MANAGER") == accepted, run.output.constData());
}

QTEST_GUILESS_MAIN(HostProgramTest)
#include "tst_hostprogram.moc"
