#pragma once

#include "FixtureManagerAbstract.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <exception>
#include <memory>

// Runs the two slow queries of the fixture service (the name list and one
// fixture's details) on the global thread pool and reports their results in the
// GUI thread. Details are fetched one fixture at a time, in the order the names
// were queued, so that a list can fill in from top to bottom.
//
// Each request holds its own share of the service: destroying the worker while
// a request runs drops its result, and the service lives until it has returned.
class FixtureModelAsyncWorker : public QObject
{
    Q_OBJECT

public:
    explicit FixtureModelAsyncWorker(std::shared_ptr<FixtureManagerAbstract> fixtureManager, QObject* parent = nullptr);

    // Asks for the fixture names. The result of an earlier request that is still
    // running is no longer reported.
    void loadFixtureList();
    // Queues the names behind any still waiting and fetches their details.
    void loadFixtureInfos(const QStringList& names);
    // Takes the name's details off the queue, for a fixture that is gone: a request for it that
    // runs already ends unreported.
    void dropFixtureInfo(const QString& name);

signals:
    void fixtureListLoaded(const QStringList& fixtureNames);
    void fixtureInfoReady(const Fixture& fixture);
    void exceptionCaught(const std::exception& exception, const QString& additionalText);

private:
    void onFixtureListFinished();
    void onFixtureInfoFinished();
    void startFixtureInfoRequest(const QString& name);

    // The first entry is the name whose request runs, if one does.
    QStringList pendingNames_;
    bool runningRequestDropped_ = false;
    QMutex queueLock_;
    std::shared_ptr<FixtureManagerAbstract> fixtureManager_;
    QFutureWatcher<Fixture> fixtureInfoWatcher_;
    QFutureWatcher<QStringList> fixtureListWatcher_;
};
