/*
 * Tests the trace.log and error.log files written through the MTrace C interface into the user
 * folder. It covers size-based rotation into numbered files, refusing to write through links or
 * into folders, the line format, and following a change of user folder. init gives every test a
 * fresh temporary folder as user folder, sets master level 2 so the level-2 lines from trace() are
 * written, and saves the rotation settings; cleanup restores them so that one test's setRotation
 * does not reach the next. The helpers trace() and errorLog() each call a location function and
 * then a writing function. Warnings captures the Qt warnings emitted when a log is refused.
 */
#include "MTrace.h"
#include "Quinteluser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes one trace line of the given text, as the module's trace pattern does.
void trace(const char* text)
{
    // The line is written only when the location call returns nonzero. The text goes through "%s",
    // so a % in it is not read as a format.
    if (_MTrace_Location(__FILE__, __LINE__, "default", 2))
        _MTrace_Always("%s", text);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, which the tests use to check that a target
    // stayed empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void errorLog(const char* text)
{
    // These entries go to error.log, which the tests check apart from trace.log.
    _MErrLog_Location(0, __FILE__, __LINE__);
    _MErrLog_Add("%s", text);
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Collects the warnings issued while it lives.
class Warnings
{
public:
    // Installs collect as Qt's message handler and keeps the previous one, to be put back in the
    // destructor. It clears texts left by an earlier instance, since all instances share one
    // static list.
    Warnings()
        : previous_(qInstallMessageHandler(&collect))
    {
        seen().clear();
    }
    ~Warnings() { qInstallMessageHandler(previous_); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    QStringList texts() const { return seen(); }

private:
    // A function-local static, because collect is a plain function with no object to store into;
    // so one Warnings should live at a time.
    static QStringList& seen()
    {
        static QStringList texts;
        return texts;
    }
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Only warnings are kept; other messages are dropped, not passed on to the previous
        // handler.
        if (type == QtWarningMsg)
            seen().append(text);
    }

    QtMessageHandler previous_;
};

} // namespace

class TraceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filesRotateAtTheirSizeKeepingTheNewest();
    void aLineLongerThanTheLimitIsStillWritten();
    void theFirstLineRotatesALogAtItsLimit_data();
    void theFirstLineRotatesALogAtItsLimit();
    void logsAreNeverWrittenThroughALink_data();
    void logsAreNeverWrittenThroughALink();
    void rotationMovesLinksThemselves();
    void nothingKeptStartsTheFileAnew();
    void aLineNamesItsTimeLevelPlaceAndThread();
    void linesFollowTheUserFolder();

private:
    QString path(const QString& name) const { return QDir(folder_->path()).filePath(name); }

    // Held by pointer so that init can replace it with a fresh folder for each test, which removes
    // the previous test's folder.
    std::unique_ptr<QTemporaryDir> folder_;
    quintel::trace::Rotation defaults_;
};

void TraceTest::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    quintel::user::setUserFolder(folder_->path());
    quintel::trace::setMasterLevel(2);
    defaults_ = quintel::trace::rotation();
}

void TraceTest::cleanup()
{
    quintel::trace::setRotation(defaults_);
}

void TraceTest::filesRotateAtTheirSizeKeepingTheNewest()
{
    // Default rotation is 5 * 1024 * 1024 = 5242880 bytes per file, with 3 older files kept.
    QCOMPARE(defaults_.maxBytes, 5 * 1024 * 1024);
    QCOMPARE(defaults_.keep, 3);
    // A 1000-byte limit with 2 files kept. Sixty lines of over 48 characters of text each overflow
    // the limit several times, so exactly trace.log, .1 and .2 must exist, none above 1000 bytes.
    quintel::trace::setRotation({ 1000, 2 });

    for (int i = 0; i < 60; ++i)
        trace(qPrintable(
            QStringLiteral("line %1 %2").arg(i, 2, 10, QLatin1Char('0')).arg(QString(40, QLatin1Char('x')))));
    errorLog("one entry");

    for (const char* name : { "trace.log", "trace.log.1", "trace.log.2" }) {
        QVERIFY2(QFile::exists(path(QLatin1String(name))), name);
        QVERIFY2(QFileInfo(path(QLatin1String(name))).size() <= 1000, name);
    }
    QVERIFY(!QFile::exists(path(QStringLiteral("trace.log.3"))));
    QVERIFY(contents(path(QStringLiteral("trace.log"))).contains("line 59"));
    // The numbered files hold earlier lines, the higher the number the older.
    const QByteArray first = contents(path(QStringLiteral("trace.log.1")));
    const QByteArray second = contents(path(QStringLiteral("trace.log.2")));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Compares two-digit numbers as bytes: the last line number in .2 must be below the first one
    // in .1, for example "27" < "31".
    QVERIFY(second.mid(second.lastIndexOf("line ") + 5, 2) < first.mid(first.indexOf("line ") + 5, 2));
    // Each file rotates on its own.
    QVERIFY(contents(path(QStringLiteral("error.log"))).contains("one entry"));
    // A single error entry stays far below 1000 bytes, so error.log never rotates even though
    // trace.log did several times.
    QVERIFY(!QFile::exists(path(QStringLiteral("error.log.1"))));
}

void TraceTest::aLineLongerThanTheLimitIsStillWritten()
{
    // A 10-byte limit is smaller than any line. The first line is still written whole, and the
    // second line rotates it to .1 before being written.
    quintel::trace::setRotation({ 10, 3 });
    trace("a line well beyond ten bytes");
    trace("and another");

    QVERIFY(contents(path(QStringLiteral("trace.log.1"))).contains("a line well beyond ten bytes"));
    QVERIFY(contents(path(QStringLiteral("trace.log"))).contains("and another"));
}

void TraceTest::theFirstLineRotatesALogAtItsLimit_data()
{
    QTest::addColumn<QString>("log");
    QTest::newRow("trace log") << "trace.log";
    QTest::newRow("error log") << "error.log";
}

// As the first line of a process: nothing was written to this folder's logs before.
void TraceTest::theFirstLineRotatesALogAtItsLimit()
{
    QFETCH(QString, log);
    quintel::trace::setRotation({ 1000, 3 });
    // Exactly 1000 bytes, so the log is already at its limit before this process writes anything
    // to it.
    const QByteArray full = QByteArray(999, 'x') + '\n';
    QVERIFY(writeFile(path(log), full));

    trace("first line");
    errorLog("first line");

    // The full file must have been moved unchanged to .1, and the new line started a fresh file.
    QCOMPARE(contents(path(log + QStringLiteral(".1"))), full);
    QVERIFY(contents(path(log)).contains("first line"));
    QVERIFY(QFileInfo(path(log)).size() <= 1000);
}

void TraceTest::logsAreNeverWrittenThroughALink_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("cause");
    // Each log gets three obstructions; the two links share one cause, and the folder gets
    // another.
    for (const char* log : { "trace.log", "error.log" }) {
        QTest::addRow("%s, a dangling link", log) << log << "dangling link"
                                                  << "it is a symbolic link";
        QTest::addRow("%s, a link to a file", log) << log << "link to a file"
                                                   << "it is a symbolic link";
        QTest::addRow("%s, a folder", log) << log << "folder"
                                           << "it is not a regular file";
    }
}

void TraceTest::logsAreNeverWrittenThroughALink()
{
    QFETCH(QString, log);
    QFETCH(QString, place);
    QFETCH(QString, cause);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    const QByteArray kept = "kept\n";
    // A folder is made at the log's path; otherwise a link to target is made, and target exists
    // only for the "link to a file" rows.
    if (place == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path(log)));
    else
        QVERIFY(QFile::link(target, path(log)));
    if (place == QLatin1String("link to a file"))
        QVERIFY(writeFile(target, kept));

    Warnings warnings;
    // Three writes to each log, yet exactly one warning is expected, so a refused log is reported
    // once and not for every line.
    for (int i = 0; i < 3; ++i) {
        trace("a trace line");
        errorLog("an error entry");
    }

    QCOMPARE(warnings.texts(),
             QStringList {
                 QStringLiteral("The log %1 is not written: %2.").arg(QDir::toNativeSeparators(path(log)), cause) });
    // The target keeps its content, or stays absent, so nothing was written through the link.
    QCOMPARE(contents(target), place == QLatin1String("link to a file") ? kept : QByteArray());
    QCOMPARE(QFile::exists(target), place == QLatin1String("link to a file"));
    // The other log is written as ever.
    const QString other = log == QLatin1String("trace.log") ? QStringLiteral("error.log") : QStringLiteral("trace.log");
    // The unobstructed log must hold all three lines.
    QCOMPARE(contents(path(other)).count('\n'), 3);
}

void TraceTest::rotationMovesLinksThemselves()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    // Before any rotation trace.log.1 is a dangling link.
    QVERIFY(QFile::link(target, path(QStringLiteral("trace.log.1"))));
    quintel::trace::setRotation({ 100, 3 });

    trace("a line of the first file");
    trace("a line of the second file");

    // Rotation must rename the link itself to .2 rather than write through it, so its target is
    // still missing and the new .1 holds the first line.
    QVERIFY(!QFile::exists(target));
    QVERIFY(QFileInfo(path(QStringLiteral("trace.log.2"))).isSymLink());
    QVERIFY(contents(path(QStringLiteral("trace.log.1"))).contains("first file"));
    QVERIFY(contents(path(QStringLiteral("trace.log"))).contains("second file"));
}

void TraceTest::nothingKeptStartsTheFileAnew()
{
    // Keeping 0 files: at the limit the log is emptied and begun again, with no .1 created.
    quintel::trace::setRotation({ 10, 0 });
    trace("first");
    trace("second");

    QVERIFY(!contents(path(QStringLiteral("trace.log"))).contains("first"));
    QVERIFY(contents(path(QStringLiteral("trace.log"))).contains("second"));
    QVERIFY(!QFile::exists(path(QStringLiteral("trace.log.1"))));
}

void TraceTest::aLineNamesItsTimeLevelPlaceAndThread()
{
    // One millisecond of margin on each side, since the written time has millisecond precision.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    trace("Größe \"1\"");
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

    const QString line = QString::fromUtf8(contents(path(QStringLiteral("trace.log"))));
    // Time, level 2 in brackets, "default", source file and line, the thread in hex, then the
    // text; the whole file must be this one line.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\S+) \\[2\\] default (\\S+):(\\d+) \\(thread [0-9a-f]+\\) (.*)\n$"))
            .match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    const QDateTime written = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
    // The timestamp must parse as ISO time with milliseconds and be in UTC.
    QVERIFY2(written.isValid() && written.timeSpec() == Qt::UTC, qPrintable(match.captured(1)));
    QVERIFY(before <= written && written <= after);
    QVERIFY(match.captured(2).endsWith(QLatin1String("tst_trace.cpp")));
    // The umlauts and quotes must be written as they were given, in UTF-8, unescaped.
    QCOMPARE(match.captured(4), QStringLiteral("Größe \"1\""));
}

void TraceTest::linesFollowTheUserFolder()
{
    // Each line goes to the folder current when it is written, not to the one of the first line.
    trace("first folder");
    QTemporaryDir other;
    quintel::user::setUserFolder(other.path());
    trace("second folder");
    quintel::user::setUserFolder(folder_->path());
    trace("first again");

    // "folder" occurs once in the other folder's log: only "second folder" went there.
    QCOMPARE(contents(QDir(other.path()).filePath(QStringLiteral("trace.log"))).count("folder"), 1);
    const QByteArray first = contents(path(QStringLiteral("trace.log")));
    QVERIFY(first.contains("first folder") && first.contains("first again") && !first.contains("second"));
}

QTEST_GUILESS_MAIN(TraceTest)
#include "tst_trace.moc"
