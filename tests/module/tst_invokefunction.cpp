/*
 * Checks invokeFunction, which takes a callable and a target (null, the application object or a
 * thread) and returns whether the callable ran. Called from the GUI thread with a null target, the
 * callable runs in the GUI thread. Called from another thread, it runs in the application's
 * thread. With a thread target, it runs in that thread. An exception thrown by the callable still
 * yields true.
 */
#include "InvokeFunction.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QtTest>

#include <atomic>

class InvokeFunctionTest : public QObject
{
    Q_OBJECT

private slots:
    void fromTheGuiThreadRunsAtOnce();
    void fromAnotherThreadRunsInTheGuiThread();
    void aThreadTargetRunsInThatThread();
    void anExceptionStaysInside();
};

void InvokeFunctionTest::fromTheGuiThreadRunsAtOnce()
{
    QThread* ranIn = nullptr;
    QVERIFY(invokeFunction([&] { ranIn = QThread::currentThread(); }, nullptr));
    QCOMPARE(ranIn, QThread::currentThread());
}

void InvokeFunctionTest::fromAnotherThreadRunsInTheGuiThread()
{
    QThread* ranIn = nullptr;
    std::atomic<bool> returned { false };
    bool result = false;
    QThread* caller = QThread::create([&] {
        result = invokeFunction([&] { ranIn = QThread::currentThread(); }, QCoreApplication::instance());
        returned = true;
    });
    caller->start();
    // QTRY_VERIFY processes events while it polls, so the GUI thread is free to run the callable
    // sent from the other thread.
    QTRY_VERIFY(returned);
    QVERIFY(caller->wait(5000));
    delete caller;
    QVERIFY(result);
    QCOMPARE(ranIn, QCoreApplication::instance()->thread());
}

void InvokeFunctionTest::aThreadTargetRunsInThatThread()
{
    QThread worker;
    worker.start();
    // The thread's event dispatcher exists once the thread runs.
    QTRY_VERIFY(QAbstractEventDispatcher::instance(&worker));
    QThread* ranIn = nullptr;
    QVERIFY(invokeFunction([&] { ranIn = QThread::currentThread(); }, &worker));
    QCOMPARE(ranIn, &worker);
    worker.quit();
    QVERIFY(worker.wait(5000));
}

void InvokeFunctionTest::anExceptionStaysInside()
{
    QVERIFY(invokeFunction([] { throw std::runtime_error("broken"); }, nullptr));
}

QTEST_MAIN(InvokeFunctionTest)
#include "tst_invokefunction.moc"
