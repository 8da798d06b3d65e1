#include "ModalAnswerer.h"
#include "ModuleEntryPoints.h"
#include "TraceCapture.h"
#include "Uad.h"

#include <QThread>
#include <QtTest>

#include <atomic>

// The user control reads the login once, when first used; this process is logged
// in from the start.
class LoggedInRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runFromTheGuiThreadReturns();
    void runFromAnotherThreadHopsAndReturns();

private:
    ModuleEntryPoints module_;
};

void LoggedInRunTest::initTestCase()
{
    quintel::uad::setFacts(true, 0, 0);
    QVERIFY(module_.load());
}

void LoggedInRunTest::runFromTheGuiThreadReturns()
{
    ModalAnswerer answerer;
    TraceCapture trace;
    QCOMPARE(module_.execGUI(0), nullptr);
    QVERIFY(answerer.boxes().isEmpty());
    QVERIFY(trace.lines().isEmpty());
}

void LoggedInRunTest::runFromAnotherThreadHopsAndReturns()
{
    std::atomic<bool> returned { false };
    const char* result = "not run";
    QThread* host = QThread::create([&] {
        result = module_.execGUI(0);
        returned = true;
    });
    host->start();
    QTRY_VERIFY(returned);
    QVERIFY(host->wait(5000));
    delete host;
    QCOMPARE(result, nullptr);
}

QTEST_MAIN(LoggedInRunTest)
#include "tst_loggedinrun.moc"
