#include "CCncDB.h"
#include "CommandModule.h"
#include "FixtureCommands.h"
#include "MdbDemo.h"
#include "ModalAnswerer.h"
#include "Quinteluser.h"
#include "TraceCapture.h"
#include "Uad.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

// This process is logged in from the start, unless a test says otherwise. The
// host's fixture commands work on a small demo database.
class LoggedInRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runShowsTheFixturesAndReturns();
    void runFromAnotherThreadHopsAndReturns();
    void closingWhileLoadingReturnsAtOnce();
    void followsLogInAndLogOutInTheHost();

private:
    // Watches for the fixture manager's dialog; `close` decides when to close it.
    struct DialogWatch
    {
        QTimer timer;
        int opened = 0;
        int rowsWhenClosed = -1;
    };
    void watch(DialogWatch& watch, const std::function<bool(QDialog*, int rows)>& close);

    // The module loaded as the host loads it: by file, its entry points resolved by name.
    CommandModule module_ { QStringLiteral(FM_MODULE_PATH) };
    QTemporaryDir folder_;
    // One row per fixture; the list does not show the empty row.
    int fixtureRows_ = 0;
};

void LoggedInRunTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    quintel::user::setUserFolder(folder_.path());
    const QString database = folder_.filePath(QStringLiteral("machine.mdb.xml"));
    CCncDB::setDatabasePath(database);
    mdbdemo::Options options;
    options.fixtures = 40;
    options.groups = 4;
    fixtureRows_ = mdbdemo::writeDemo(database, options).fixtures;
    quintel::commands::registerFixtureCommands();
    quintel::uad::setFacts(true, 1, 1);
    QString error;
    QVERIFY2(module_.load(&error), qPrintable(error));
}

void LoggedInRunTest::watch(DialogWatch& watch, const std::function<bool(QDialog*, int)>& close)
{
    connect(&watch.timer, &QTimer::timeout, this, [&watch, close] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());

        if (!dialog || dialog->objectName() != QLatin1String("FixtureManagerDialog"))
            return;
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listViewAvailableFixtures"));
        const int rows = list && list->model() ? list->model()->rowCount() : 0;
        if (!dialog->property("watched").toBool()) {
            dialog->setProperty("watched", true);
            ++watch.opened;
        }
        if (close(dialog, rows)) {
            watch.rowsWhenClosed = rows;
            dialog->reject();
        }
    });
    watch.timer.start(0);
}

void LoggedInRunTest::runShowsTheFixturesAndReturns()
{
    ModalAnswerer answerer;
    TraceCapture trace;
    DialogWatch shown;
    watch(shown, [this](QDialog*, int rows) { return rows == fixtureRows_; });
    QCOMPARE(module_.execGUI(0), nullptr);
    QCOMPARE(shown.opened, 1);
    QCOMPARE(shown.rowsWhenClosed, fixtureRows_);
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(trace.texts(quintel::trace::Line::Trace).filter(QStringLiteral("Login failed")).isEmpty());
}

void LoggedInRunTest::runFromAnotherThreadHopsAndReturns()
{
    DialogWatch shown;
    QThread* ranIn = nullptr;
    watch(shown, [&ranIn](QDialog* dialog, int rows) {
        ranIn = dialog->thread();
        return rows > 1;
    });
    std::atomic<bool> returned { false };
    const char* result = "not run";
    QThread* host = QThread::create([&] {
        result = module_.execGUI(0);
        returned = true;
    });
    host->start();
    QTRY_VERIFY_WITH_TIMEOUT(returned, 30000);
    QVERIFY(host->wait(5000));
    delete host;
    QCOMPARE(result, nullptr);
    QCOMPARE(shown.opened, 1);
    QCOMPARE(ranIn, QCoreApplication::instance()->thread());
}

void LoggedInRunTest::closingWhileLoadingReturnsAtOnce()
{
    // Closed as soon as it is shown, while the details are still being fetched;
    // the next run opens a fresh dialog that loads everything again.
    for (int run = 0; run < 3; ++run) {
        DialogWatch shown;
        watch(shown, [](QDialog*, int) { return true; });
        QCOMPARE(module_.execGUI(0), nullptr);
        QCOMPARE(shown.opened, 1);
    }
    DialogWatch full;
    watch(full, [this](QDialog*, int rows) { return rows == fixtureRows_; });
    QCOMPARE(module_.execGUI(0), nullptr);
    QCOMPARE(full.rowsWhenClosed, fixtureRows_);
}

void LoggedInRunTest::followsLogInAndLogOutInTheHost()
{
    // Each run reads the login afresh: the host's log-in and log-out between
    // runs decide, not the state the module saw first.
    const struct
    {
        bool loggedIn;
        bool opens;
    } runs[] = { { false, false }, { true, true }, { false, false }, { true, true } };
    for (const auto& run : runs) {
        quintel::uad::setFacts(run.loggedIn, 1, 1);
        ModalAnswerer answerer;
        TraceCapture trace;
        DialogWatch shown;
        watch(shown, [](QDialog*, int) { return true; });
        QCOMPARE(module_.execGUI(0), nullptr);
        QCOMPARE(shown.opened, run.opens ? 1 : 0);
        QCOMPARE(answerer.boxes().size(), run.opens ? 0 : 1);
        QCOMPARE(trace.texts().filter(QStringLiteral("Login failed")).size(), run.opens ? 0 : 1);
    }
}

QTEST_MAIN(LoggedInRunTest)
#include "tst_loggedinrun.moc"
