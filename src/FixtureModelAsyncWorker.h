#pragma once

#include "FixtureManagerAbstract.h"

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QMutex>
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
// were queued, so that a list can fill in from top to bottom. One pool task, a
// run, asks for the queued names one after the other and hands over the records
// of every few milliseconds together, so that the list is updated once per
// batch rather than once per fixture; it goes on while the GUI thread takes
// them in. Names queued meanwhile wait for the next run.
//
// Each request holds its own share of the service: destroying the worker while
// a request runs drops its result, and the service lives until it has returned;
// the fixtures after it are not asked for any more.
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
    // Queues the names that are not waiting yet, to read their details again.
    void requeueFixtureInfos(const QStringList& names);
    // Takes the name's details off the queue, for a fixture that is gone or whose
    // record the caller has just written: a run that has asked for it already
    // does not report it.
    void dropFixtureInfo(const QString& name);
    // The names or details asked for are still to come.
    bool isBusy() const;

signals:
    // The names come sorted as the lists show them.
    void fixtureListLoaded(const QStringList& fixtureNames);
    // Consecutive records in queue order; a failure between two fixtures is
    // reported between their batches.
    void fixtureInfosReady(const QVector<Fixture>& fixtures);
    void exceptionCaught(const std::exception& exception, const QString& additionalText);
    // The fixture's details could not be read because it is no longer listed: another user or
    // program deleted it.
    void fixtureGone(const QString& name);
    // Everything asked for has been reported; nothing is being fetched.
    void idle();

private:
    // One fixture's answer: its record, or the message of its failure.
    struct Answer
    {
        QString name;
        Fixture fixture;
        bool failed = false;
        bool gone = false;
        std::string message;
    };
    // The names taken off the queue while a run asks for its names.
    struct DroppedNames
    {
        bool contains(const QString& name) const;

        mutable QMutex mutex;
        QSet<QString> names;
    };

    void onFixtureListFinished();
    // Hands the queue to a pool task that asks for one name after the other.
    void startFixtureInfoRun();
    static void askInTurn(QFutureInterface<Answer>& run, const FixtureManagerAbstract& service,
                          const QStringList& names, const std::atomic_bool& abandoned, const DroppedNames& dropped);
    // Reports the answers the run has and that are not reported yet, and
    // starts the next run once this one has ended.
    void takeAnswers();
    void report(const QVector<Answer>& answers);

    // The names no run has taken yet.
    QStringList pendingNames_;
    // The name list is being fetched.
    bool listActive_ = false;
    // A run asks for names, or its last answers are still to be reported.
    bool runActive_ = false;
    int reportedAnswers_ = 0;
    bool takingAnswers_ = false;
    std::shared_ptr<DroppedNames> droppedNames_;
    std::shared_ptr<FixtureManagerAbstract> fixtureManager_;
    std::shared_ptr<std::atomic_bool> abandoned_;
    QFutureWatcher<Answer> fixtureInfoWatcher_;
    QFutureWatcher<QStringList> fixtureListWatcher_;
};
