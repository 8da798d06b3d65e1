#include "FixtureListTestSupport.h"
#include "FixtureModelAsyncWorker.h"

#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

QStringList getFixtureInfoCalls(const QStringList& names)
{
    QStringList calls;
    for (const QString& name : names)
        calls << QStringLiteral("getFixtureInfo ") + name;
    return calls;
}

// Lets every background request end and every result be reported, so that a
// result that should never be reported has had its chance.
void settle()
{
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
    void detailsArriveOneAtATimeInQueueOrder_data();
    void detailsArriveOneAtATimeInQueueOrder();
    void secondListQueuesBehindTheFirst();
    void onlyTheLastListRequestIsReported_data();
    void onlyTheLastListRequestIsReported();
    void failingListIsReportedWithItsMessage();
    void destructionDuringRequestsKeepsTheServiceUntilTheyReturn();

private:
    std::shared_ptr<FakeFixtureService> service_;
};

void FixtureModelAsyncWorkerTest::init()
{
    service_ = std::make_shared<FakeFixtureService>();
}

void FixtureModelAsyncWorkerTest::cleanup()
{
    service_->openGate();
    settle();
    service_.reset();
}

void FixtureModelAsyncWorkerTest::detailsArriveOneAtATimeInQueueOrder_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("ready");
    QTest::addColumn<QStringList>("failures");
    QTest::newRow("all arrive") << QString() << QStringList { "a", "b", "c" } << QStringList();
    QTest::newRow("the middle one fails")
        << "b" << QStringList { "a", "c" }
        << QStringList { "An error ocurred while retrieving informations about fixture \"b\".txt | b is gone" };
}

void FixtureModelAsyncWorkerTest::detailsArriveOneAtATimeInQueueOrder()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, ready);
    QFETCH(QStringList, failures);
    if (!failing.isEmpty())
        service_->fail(QStringLiteral("getFixtureInfo ") + failing, failing + QStringLiteral(" is gone"));
    service_->closeGate();
    FixtureModelAsyncWorker worker(service_);
    QStringList arrived;
    connect(&worker, &FixtureModelAsyncWorker::fixtureInfoReady, this, [&arrived](const Fixture& fixture) {
        QCOMPARE(fixture.factoryId, QStringLiteral("F-") + fixture.name);
        arrived << fixture.name;
    });
    const CaughtExceptions caught(&worker);

    const QStringList names { "a", "b", "c" };
    worker.loadFixtureInfos(names);
    // Each request starts only when the one before it has been reported.
    for (int i = 0; i < names.size(); ++i) {
        QTRY_COMPARE(service_->calls(), getFixtureInfoCalls(names.mid(0, i + 1)));
        service_->pass(QStringLiteral("getFixtureInfo ") + names.at(i));
        QTRY_COMPARE(arrived.size() + caught.texts().size(), i + 1);
    }
    settle();
    QCOMPARE(service_->calls(), getFixtureInfoCalls(names));
    QCOMPARE(arrived, ready);
    QCOMPARE(caught.texts(), failures);
}

void FixtureModelAsyncWorkerTest::secondListQueuesBehindTheFirst()
{
    service_->closeGate();
    FixtureModelAsyncWorker worker(service_);
    QStringList arrived;
    connect(&worker, &FixtureModelAsyncWorker::fixtureInfoReady, this,
            [&arrived](const Fixture& fixture) { arrived << fixture.name; });

    worker.loadFixtureInfos({ "a", "b" });
    QTRY_COMPARE(service_->calls(), getFixtureInfoCalls({ "a" }));
    worker.loadFixtureInfos({ "b", "c" });
    service_->openGate();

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

    if (firstStillRunning)
        service_->closeGate();
    service_->setNames({ "old" });
    worker.loadFixtureList();
    if (firstStillRunning)
        QTRY_COMPARE(service_->calls(), QStringList { "listFixtures" });
    else
        QThreadPool::globalInstance()->waitForDone();
    service_->setNames({ "new" });
    worker.loadFixtureList();
    service_->openGate();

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

    const QString text = QStringLiteral("The fixture list could not be loaded..txt | ")
        + QStringLiteral("Could not load the optask LIST FIXTURES.");
    QTRY_COMPARE(caught.texts(), QStringList { text });
    settle();
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(service_->calls(), QStringList { "listFixtures" });
}

void FixtureModelAsyncWorkerTest::destructionDuringRequestsKeepsTheServiceUntilTheyReturn()
{
    service_->closeGate();
    const std::weak_ptr<FakeFixtureService> watched = service_;
    auto* worker = new FixtureModelAsyncWorker(service_);
    QSignalSpy loaded(worker, &FixtureModelAsyncWorker::fixtureListLoaded);
    QSignalSpy ready(worker, &FixtureModelAsyncWorker::fixtureInfoReady);
    const CaughtExceptions caught(worker);

    worker->loadFixtureList();
    worker->loadFixtureInfos({ "a", "b" });
    QTRY_COMPARE(service_->calls().size(), 2);
    delete worker;

    // Each running request holds its own share of the service.
    QCOMPARE(watched.use_count(), 3L);
    service_->openGate();
    settle();
    QCOMPARE(watched.use_count(), 1L);
    QCOMPARE(service_->calls().size(), 2);
    QCOMPARE(loaded.count() + ready.count() + caught.texts().size(), 0);
}

QTEST_MAIN(FixtureModelAsyncWorkerTest)
#include "tst_fixturemodelasyncworker.moc"
