#include "FixtureModelAsyncWorker.h"

#include "PoolTask.h"

#include <QMutexLocker>

#include <utility>

FixtureModelAsyncWorker::FixtureModelAsyncWorker(std::shared_ptr<FixtureManagerAbstract> fixtureManager,
                                                 QObject* parent)
    : QObject(parent)
    , fixtureManager_(std::move(fixtureManager))
{
    connect(
        &fixtureListWatcher_, &QFutureWatcher<QStringList>::finished, &fixtureListWatcher_,
        [this] { onFixtureListFinished(); }, Qt::DirectConnection);
    connect(
        &fixtureInfoWatcher_, &QFutureWatcher<Fixture>::finished, &fixtureInfoWatcher_,
        [this] { onFixtureInfoFinished(); }, Qt::DirectConnection);
}

void FixtureModelAsyncWorker::loadFixtureList()
{
    fixtureListWatcher_.setFuture(runInPool([service = fixtureManager_] { return service->listFixtures(); }));
}

void FixtureModelAsyncWorker::loadFixtureInfos(const QStringList& names)
{
    QMutexLocker locker(&queueLock_);
    // A request runs exactly while names are queued. Asking the watcher instead
    // would miss a request that has finished but not been reported yet, and
    // would fetch its name a second time.
    const bool idle = pendingNames_.isEmpty();
    pendingNames_ += names;
    if (idle && !pendingNames_.isEmpty())
        startFixtureInfoRequest(pendingNames_.constFirst());
}

void FixtureModelAsyncWorker::dropFixtureInfo(const QString& name)
{
    QMutexLocker locker(&queueLock_);
    if (pendingNames_.isEmpty())
        return;
    // The running request keeps its entry, whose removal at its end starts the next one.
    const QString running = pendingNames_.takeFirst();
    pendingNames_.removeAll(name);
    pendingNames_.prepend(running);
    if (running == name)
        runningRequestDropped_ = true;
}

void FixtureModelAsyncWorker::onFixtureListFinished()
{
    try {
        emit fixtureListLoaded(fixtureListWatcher_.result());
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture list could not be loaded..txt"));
    }
}

void FixtureModelAsyncWorker::onFixtureInfoFinished()
{
    QString name;
    bool dropped = false;
    {
        QMutexLocker locker(&queueLock_);
        name = pendingNames_.takeFirst();
        dropped = std::exchange(runningRequestDropped_, false);
    }
    try {
        const Fixture fixture = fixtureInfoWatcher_.result();
        if (!dropped)
            emit fixtureInfoReady(fixture);
    } catch (const std::exception& e) {
        if (!dropped)
            emit exceptionCaught(
                e, tr("An error ocurred while retrieving informations about fixture \"%1\".txt").arg(name));
    }
    if (!pendingNames_.isEmpty())
        startFixtureInfoRequest(pendingNames_.constFirst());
}

void FixtureModelAsyncWorker::startFixtureInfoRequest(const QString& name)
{
    fixtureInfoWatcher_.setFuture(
        runInPool([service = fixtureManager_, name] { return service->getFixtureInfo(name); }));
}
