/*
 * Drives the fixture model's background worker against the fake service, with the gate closed or
 * open, and checks the order in which the service is asked and the worker reports. Detail requests
 * for a queue of names go to the service one at a time and are reported in queue order, failures
 * included; a newer list request hides an older one; idle comes after the last report; and a
 * destroyed worker asks for nothing more and reports nothing, while requests still running keep
 * their share of the service. Each test builds its own worker over a fresh service.
 */
#include "FixtureListTestSupport.h"
#include "FixtureModelAsyncWorker.h"

#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// The call log the fake service keeps for detail requests of these names, in order; {a, b} gives
// "getFixtureInfo a", "getFixtureInfo b".
QStringList getFixtureInfoCalls(const QStringList& names)
{
    QStringList calls;
    for (const QString& name : names)
        calls << QStringLiteral("getFixtureInfo ") + name;
    return calls;
}

// Collects the names of the records the worker reports, in their order.
void collectNames(FixtureModelAsyncWorker& worker, QStringList& names)
{
    // The worker is the context object, so the connection ends when the worker is destroyed.
    QObject::connect(&worker, &FixtureModelAsyncWorker::fixtureInfosReady, &worker,
                     [&names](const QVector<Fixture>& fixtures) {
                         for (const Fixture& fixture : fixtures)
                             names << fixture.name;
                     });
}

// Lets every background request end and every result be reported, so that a
// result that should never be reported has had its chance.
void settle()
{
    // waitForDone lets every request in the global pool end; the two event passes deliver queued
    // reports, the second taking whatever handlers of the first queued in turn.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class FixtureModelAsyncWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void detailsArriveInQueueOrderOneRequestAtATime_data();
    void detailsArriveInQueueOrderOneRequestAtATime();
    void secondListQueuesBehindTheFirst();
    void onlyTheLastListRequestIsReported_data();
    void onlyTheLastListRequestIsReported();
    void failingListIsReportedWithItsMessage();
    void idleFollowsTheLastReport_data();
    void idleFollowsTheLastReport();
    void destructionDuringRequestsKeepsTheServiceUntilTheyReturn();
    void destructionDuringABatchAsksForNoFurtherFixture();
    void answersWaitWhileAFailureIsShown();
    void droppedNamesAreNotAskedFor();

private:
    std::shared_ptr<FakeFixtureService> service_;
};

void FixtureModelAsyncWorkerTest::init()
{
    service_ = std::make_shared<FakeFixtureService>();
}

void FixtureModelAsyncWorkerTest::cleanup()
{
    // An open gate releases any held request so settle can wait for the pool; the service is
    // released only after every request has returned.
    service_->openGate();
    settle();
    service_.reset();
}

void FixtureModelAsyncWorkerTest::detailsArriveInQueueOrderOneRequestAtATime_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("all arrive") << QString() << QStringList { "ready a", "ready b", "ready c" };
    QTest::newRow("the middle one fails")
        << "b"
        << QStringList { "ready a",
                         "failed An error ocurred while retrieving informations about fixture \"b\".txt | b is gone",
                         "ready c" };
    QTest::newRow("the first one fails")
        << "a"
        << QStringList { "failed An error ocurred while retrieving informations about fixture \"a\".txt | a is gone",
                         "ready b", "ready c" };
}

// However the requests fall into batches, the service is asked for one fixture
// after the other, and records and failures are reported in the queue's order.
void FixtureModelAsyncWorkerTest::detailsArriveInQueueOrderOneRequestAtATime()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, reports);
    // The failure is set for one name's detail request only.
    if (!failing.isEmpty())
        service_->fail(QStringLiteral("getFixtureInfo ") + failing, failing + QStringLiteral(" is gone"));
    service_->closeGate();
    FixtureModelAsyncWorker worker(service_);
    QStringList reported;
    connect(&worker, &FixtureModelAsyncWorker::fixtureInfosReady, this, [&reported](const QVector<Fixture>& fixtures) {
        QVERIFY(!fixtures.isEmpty());
        for (const Fixture& fixture : fixtures) {
            // Every record is the service's default record, so its factory ID is "F-" and its
            // name.
            QCOMPARE(fixture.factoryId, QStringLiteral("F-") + fixture.name);
            reported << QStringLiteral("ready ") + fixture.name;
        }
    });
    connect(&worker, &FixtureModelAsyncWorker::exceptionCaught, this,
            [&reported](const std::exception& e, const QString& text) {
                reported << QStringLiteral("failed ") + text + QStringLiteral(" | ") + QString::fromLocal8Bit(e.what());
            });

    const QStringList names { "a", "b", "c" };
    worker.loadFixtureInfos(names);
    // Before each pass the log must hold exactly the requests up to this name; had the worker
    // asked for the next name before this one was answered, the comparison would fail. With three
    // names the log grows from one entry to three.
    for (int i = 0; i < names.size(); ++i) {
        QTRY_COMPARE(service_->calls(), getFixtureInfoCalls(names.mid(0, i + 1)));
        service_->pass(QStringLiteral("getFixtureInfo ") + names.at(i));
    }
    QTRY_COMPARE(reported.size(), names.size());
    // Settling shows that no extra request or report follows.
    settle();
    QCOMPARE(service_->calls(), getFixtureInfoCalls(names));
    // A failed name is reported in its place in the queue, with the worker's text and then the
    // service's message.
    QCOMPARE(reported, reports);
}

void FixtureModelAsyncWorkerTest::secondListQueuesBehindTheFirst()
{
    service_->closeGate();
    FixtureModelAsyncWorker worker(service_);
    QStringList arrived;
    collectNames(worker, arrived);

    // The first list is under way, its request for a held at the gate, when the second list is
    // queued.
    worker.loadFixtureInfos({ "a", "b" });
    QTRY_COMPARE(service_->calls(), getFixtureInfoCalls({ "a" }));
    worker.loadFixtureInfos({ "b", "c" });
    service_->openGate();

    // The queues are kept, not merged: b is asked for and reported twice.
    QTRY_COMPARE(arrived, (QStringList { "a", "b", "b", "c" }));
    settle();
    QCOMPARE(service_->calls(), getFixtureInfoCalls({ "a", "b", "b", "c" }));
}

void FixtureModelAsyncWorkerTest::onlyTheLastListRequestIsReported_data()
{
    QTest::addColumn<bool>("firstStillRunning");
    QTest::newRow("first request still running") << true;
    QTest::newRow("first request finished, not yet reported") << false;
}

void FixtureModelAsyncWorkerTest::onlyTheLastListRequestIsReported()
{
    QFETCH(bool, firstStillRunning);
    FixtureModelAsyncWorker worker(service_);
    QSignalSpy loaded(&worker, &FixtureModelAsyncWorker::fixtureListLoaded);

    // In the first case the first list request is held at the gate; in the second it has ended and
    // only its report is still queued, since no events have been processed.
    if (firstStillRunning)
        service_->closeGate();
    service_->setNames({ "old" });
    worker.loadFixtureList();
    if (firstStillRunning)
        QTRY_COMPARE(service_->calls(), QStringList { "listFixtures" });
    else
        QThreadPool::globalInstance()->waitForDone();
    // The second request sees the new names.
    service_->setNames({ "new" });
    worker.loadFixtureList();
    service_->openGate();

    // Only the newer request's names are reported, exactly once even after settling; the older
    // answer is dropped.
    QTRY_COMPARE(loaded.count(), 1);
    settle();
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.constFirst().constFirst().toStringList(), QStringList { "new" });
}

void FixtureModelAsyncWorkerTest::failingListIsReportedWithItsMessage()
{
    service_->fail(QStringLiteral("listFixtures"), QStringLiteral("Could not load the optask LIST FIXTURES."));
    FixtureModelAsyncWorker worker(service_);
    QSignalSpy loaded(&worker, &FixtureModelAsyncWorker::fixtureListLoaded);
    const CaughtExceptions caught(&worker);

    worker.loadFixtureList();

    // The report joins the worker's own text and the service's message with " | ".
    const QString text = QStringLiteral("The fixture list could not be loaded..txt | ")
        + QStringLiteral("Could not load the optask LIST FIXTURES.");
    QTRY_COMPARE(caught.texts(), QStringList { text });
    settle();
    // A failed list gives no list report and no second attempt.
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(service_->calls(), QStringList { "listFixtures" });
}

void FixtureModelAsyncWorkerTest::idleFollowsTheLastReport_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("reports");
    const QStringList abc { "a", "b", "c" };
    // Each row gives the listed names, the call made to fail, and the reports expected in order;
    // idle ends every one.
    QTest::newRow("names and details") << abc << QString() << QStringList { "names a b c", "a", "b", "c", "idle" };
    QTest::newRow("last detail fails") << abc << "getFixtureInfo c"
                                       << QStringList { "names a b c", "a", "b", "failed", "idle" };
    // With no fixtures the names report ends after its space, and idle follows at once.
    QTest::newRow("no fixtures") << QStringList() << QString() << QStringList { "names ", "idle" };
    QTest::newRow("list fails") << abc << "listFixtures" << QStringList { "failed", "idle" };
}

// As the list model does, the names' details are asked for when the names come.
void FixtureModelAsyncWorkerTest::idleFollowsTheLastReport()
{
    QFETCH(QStringList, names);
    QFETCH(QString, failing);
    QFETCH(QStringList, reports);
    service_->setNames(names);
    if (!failing.isEmpty())
        service_->fail(failing, QStringLiteral("gone"));
    FixtureModelAsyncWorker worker(service_);
    QStringList reported;
    // Details are asked for from inside the list report, so idle has to wait until they are
    // reported too.
    connect(&worker, &FixtureModelAsyncWorker::fixtureListLoaded, this, [&](const QStringList& listed) {
        reported << QStringLiteral("names ") + listed.join(QLatin1Char(' '));
        worker.loadFixtureInfos(listed);
    });
    collectNames(worker, reported);
    connect(&worker, &FixtureModelAsyncWorker::exceptionCaught, this, [&reported] { reported << "failed"; });
    // At idle the worker must no longer say it is busy.
    connect(&worker, &FixtureModelAsyncWorker::idle, this, [&] {
        QVERIFY(!worker.isBusy());
        reported << "idle";
    });

    worker.loadFixtureList();
    // Busy from the moment the list is asked for, before anything is reported.
    QVERIFY(worker.isBusy());

    QTRY_COMPARE(reported.size(), reports.size());
    settle();
    QCOMPARE(reported, reports);
}

void FixtureModelAsyncWorkerTest::destructionDuringRequestsKeepsTheServiceUntilTheyReturn()
{
    service_->closeGate();
    // The weak pointer counts the service's owners without being one.
    const std::weak_ptr<FakeFixtureService> watched = service_;
    auto* worker = new FixtureModelAsyncWorker(service_);
    QSignalSpy loaded(worker, &FixtureModelAsyncWorker::fixtureListLoaded);
    QSignalSpy ready(worker, &FixtureModelAsyncWorker::fixtureInfosReady);
    const CaughtExceptions caught(worker);

    worker->loadFixtureList();
    worker->loadFixtureInfos({ "a", "b" });
    // The list request and the request for a are both held at the gate at once, so list and detail
    // requests run side by side.
    QTRY_COMPARE(service_->calls().size(), 2);
    delete worker;

    // Each running request holds its own share of the service.
    QCOMPARE(watched.use_count(), 3L);
    service_->openGate();
    settle();
    // Once both requests have returned, only the test's pointer is left.
    QCOMPARE(watched.use_count(), 1L);
    // b is never asked for, and nothing is reported after the worker is gone.
    QCOMPARE(service_->calls().size(), 2);
    QCOMPARE(loaded.count() + ready.count() + caught.texts().size(), 0);
}

void FixtureModelAsyncWorkerTest::destructionDuringABatchAsksForNoFurtherFixture()
{
    service_->closeGate();
    auto* worker = new FixtureModelAsyncWorker(service_);
    QSignalSpy ready(worker, &FixtureModelAsyncWorker::fixtureInfosReady);
    const CaughtExceptions caught(worker);

    worker->loadFixtureInfos({ "a", "b", "c" });
    // Only a is let through; b's request then waits at the gate.
    service_->pass(QStringLiteral("getFixtureInfo a"));
    // Whether or not "a" ended a batch, "b" is asked for next.
    QTRY_COMPARE(service_->calls(), getFixtureInfoCalls({ "a", "b" }));
    // What a's answer gave before the deletion is the baseline.
    const int reportedBefore = ready.count();
    delete worker;
    service_->openGate();
    settle();

    // After the deletion c is never asked for, and b's answer is reported neither as a record nor
    // as a failure.
    QCOMPARE(service_->calls(), getFixtureInfoCalls({ "a", "b" }));
    QCOMPARE(ready.count(), reportedBefore);
    QVERIFY(caught.texts().isEmpty());
}

// A failure is shown in a message box, whose event loop takes in what arrives
// meanwhile: what is answered then is reported after the failure, in order.
void FixtureModelAsyncWorkerTest::answersWaitWhileAFailureIsShown()
{
    // Only b fails; with no gate, c, d and e are answered while the failure is being shown.
    const QStringList names { "a", "b", "c", "d", "e" };
    service_->fail(QStringLiteral("getFixtureInfo b"), QStringLiteral("b is gone"));
    FixtureModelAsyncWorker worker(service_);
    QStringList reported;
    bool showing = false;
    connect(&worker, &FixtureModelAsyncWorker::fixtureInfosReady, this, [&](const QVector<Fixture>& fixtures) {
        QVERIFY2(!showing, "a record arrived while a failure was shown");
        for (const Fixture& fixture : fixtures)
            reported << fixture.name;
    });
    // Acts like a message box: a nested event loop waits until all five names have been asked for,
    // then settles, and no record may be reported meanwhile.
    connect(&worker, &FixtureModelAsyncWorker::exceptionCaught, this, [&](const std::exception&, const QString&) {
        reported << QStringLiteral("failed b");
        showing = true;
        QVERIFY(QTest::qWaitFor([&] { return service_->calls() == getFixtureInfoCalls(names); }));
        settle();
        showing = false;
    });

    worker.loadFixtureInfos(names);

    // The records answered during the failure come after it, in queue order.
    QTRY_COMPARE(reported, (QStringList { "a", "failed b", "c", "d", "e" }));
}

void FixtureModelAsyncWorkerTest::droppedNamesAreNotAskedFor()
{
    service_->closeGate();
    FixtureModelAsyncWorker worker(service_);
    QStringList arrived;
    collectNames(worker, arrived);

    worker.loadFixtureInfos({ "a", "b", "c", "d" });
    QTRY_COMPARE(service_->calls(), getFixtureInfoCalls({ "a" }));
    // "a" is being asked for, "c" waits.
    worker.dropFixtureInfo(QStringLiteral("a"));
    worker.dropFixtureInfo(QStringLiteral("c"));
    service_->openGate();

    QTRY_COMPARE(arrived, (QStringList { "b", "d" }));
    settle();
    // The log holds a, b and d, with no request for c.
    QCOMPARE(service_->calls(), getFixtureInfoCalls({ "a", "b", "d" }));
    QCOMPARE(arrived, (QStringList { "b", "d" }));
}

QTEST_MAIN(FixtureModelAsyncWorkerTest)
#include "tst_fixturemodelasyncworker.moc"
