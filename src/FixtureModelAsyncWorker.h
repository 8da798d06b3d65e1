#pragma once

#include "FixtureManagerAbstract.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <exception>
#include <memory>
#include <string>

// Runs the two slow queries of the fixture service (the name list and the
// fixtures' details) on the global thread pool and reports their results in the
// GUI thread. Details are fetched one fixture at a time, in the order the names
// were queued, so that a list can fill in from top to bottom. One pool task asks
// for several fixtures in a row, for a few milliseconds, and their records are
// reported together, so that the list is updated once per batch rather than once
// per fixture.
//
// Each request holds its own share of the service: destroying the worker while
// a request runs drops its result, and the service lives until it has returned;
// the fixtures after it in the batch are not asked for any more.
class FixtureModelAsyncWorker : public QObject
{
    Q_OBJECT

public:
    explicit FixtureModelAsyncWorker(std::shared_ptr<FixtureManagerAbstract> fixtureManager, QObject* parent = nullptr);
    ~FixtureModelAsyncWorker() override;

    // Asks for the fixture names. The result of an earlier request that is still
    // running is no longer reported.
    void loadFixtureList();
    // Queues the names behind any still waiting and fetches their details.
    void loadFixtureInfos(const QStringList& names);
    // Takes the name's details off the queue, for a fixture that is gone: a batch that asks for it
    // already does not report it.
    void dropFixtureInfo(const QString& name);

signals:
    // The names come sorted as the lists show them.
    void fixtureListLoaded(const QStringList& fixtureNames);
    // Consecutive records in queue order; a failure between two fixtures is
    // reported between their batches.
    void fixtureInfosReady(const QVector<Fixture>& fixtures);
    void exceptionCaught(const std::exception& exception, const QString& additionalText);

private:
    // One fixture's answer: its record, or the message of its failure.
    struct Answer
    {
        QString name;
        Fixture fixture;
        bool failed = false;
        std::string message;
    };

    void onFixtureListFinished();
    void onFixtureInfosFinished();
    void startFixtureInfoBatch();
    void report(const QVector<Answer>& answers);

    // The names not yet reported; a running batch works on the first of them.
    QStringList pendingNames_;
    bool batchRunning_ = false;
    // Names dropped while a batch runs, whose answers it must not report.
    QSet<QString> droppedNames_;
    std::shared_ptr<FixtureManagerAbstract> fixtureManager_;
    std::shared_ptr<std::atomic_bool> abandoned_;
    QFutureWatcher<QVector<Answer>> fixtureInfoWatcher_;
    QFutureWatcher<QStringList> fixtureListWatcher_;
};
