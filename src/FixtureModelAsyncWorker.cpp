/*
 * Runs the fixture service's two slow queries on the global thread pool and turns their results
 * into signals in the worker's own thread. The name list goes through runInPool and
 * fixtureListWatcher_. Detail requests collect in pendingNames_, and startFixtureInfoRun hands the
 * whole queue to one pool task, askInTurn, which reports Answers in timed batches through a
 * QFutureInterface. takeAnswers is driven by fixtureInfoWatcher_: it forwards new answers through
 * report and starts the next run once the current one has finished, so at most one run is active.
 * Each run shares a mutex-guarded set of dropped names and the abandoned_ flag with the task.
 */
#include "FixtureModelAsyncWorker.h"

#include "PoolTask.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace {

// A run hands over the records it has for this long at a time: the GUI thread
// then takes in a batch within a frame, and the lists are updated a few dozen
// times a second rather than for every fixture.
constexpr qint64 batchNanoseconds = 8'000'000;

} // namespace

FixtureModelAsyncWorker::FixtureModelAsyncWorker(std::shared_ptr<FixtureManagerAbstract> fixtureManager,
                                                 QObject* parent)
    : QObject(parent)
    , fixtureManager_(std::move(fixtureManager))
    , abandoned_(std::make_shared<std::atomic_bool>(false))
{
    // Each lambda has its watcher as context object, so the connection ends with the watcher. Both
    // resultsReadyAt and finished lead to takeAnswers, which reads progress from the future
    // itself; a call that finds nothing new returns without reporting.
    connect(
        &fixtureListWatcher_, &QFutureWatcher<QStringList>::finished, &fixtureListWatcher_,
        [this] { onFixtureListFinished(); }, Qt::DirectConnection);
    connect(
        &fixtureInfoWatcher_, &QFutureWatcher<Answer>::resultsReadyAt, &fixtureInfoWatcher_, [this] { takeAnswers(); },
        Qt::DirectConnection);
    connect(
        &fixtureInfoWatcher_, &QFutureWatcher<Answer>::finished, &fixtureInfoWatcher_, [this] { takeAnswers(); },
        Qt::DirectConnection);
}

// askInTurn checks this flag before each name, so the pool task stops after its current request.
// The task holds its own share of the flag, so it outlives the worker.
FixtureModelAsyncWorker::~FixtureModelAsyncWorker()
{
    *abandoned_ = true;
}

void FixtureModelAsyncWorker::loadFixtureList()
{
    // Sorting 10,000 names takes tens of milliseconds, which the GUI thread
    // would otherwise spend in one event.
    fixtureListWatcher_.setFuture(runInPool([service = fixtureManager_] {
        // The lambda holds its own share of the service, so the service lives until the query
        // returns, even if the worker is gone by then.
        QStringList names = service->listFixtures();
        names.sort(Qt::CaseInsensitive);
        return names;
    }));
    listActive_ = true;
}

// With a run active, the names only wait; takeAnswers starts the next run with them when the
// current run ends. An empty list with nothing pending starts nothing.
void FixtureModelAsyncWorker::loadFixtureInfos(const QStringList& names)
{
    pendingNames_ += names;
    if (!runActive_ && !pendingNames_.isEmpty())
        startFixtureInfoRun();
}

void FixtureModelAsyncWorker::requeueFixtureInfos(const QStringList& names)
{
    // Only names still pending are checked, so a name that the running task has already taken is
    // queued again. For example, with pending {A} and names {A, B}, only B is added.
    const QSet<QString> waiting(pendingNames_.cbegin(), pendingNames_.cend());
    QStringList added;
    for (const QString& name : names) {
        if (!waiting.contains(name))
            added << name;
    }
    loadFixtureInfos(added);
}

void FixtureModelAsyncWorker::dropFixtureInfo(const QString& name)
{
    // Each run gets a fresh set in startFixtureInfoRun, so a name recorded here hides answers only
    // from the current run. A name queued again later is fetched by the next run.
    pendingNames_.removeAll(name);
    if (runActive_) {
        const QMutexLocker locker(&droppedNames_->mutex);
        droppedNames_->names.insert(name);
    }
}

bool FixtureModelAsyncWorker::isBusy() const
{
    return listActive_ || runActive_;
}

void FixtureModelAsyncWorker::onFixtureListFinished()
{
    listActive_ = false;
    // Receivers of the signals below may destroy the worker; the guard keeps the idle check from
    // touching a destroyed object.
    const QPointer<FixtureModelAsyncWorker> alive(this);
    try {
        emit fixtureListLoaded(fixtureListWatcher_.result());
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture list could not be loaded..txt"));
    }
    // idle is emitted only when no detail run is active either.
    if (alive && !isBusy())
        emit idle();
}

void FixtureModelAsyncWorker::takeAnswers()
{
    // A failure's message box runs an event loop, in which later answers
    // arrive; they wait for the report before them to end, so that the order holds.
    if (takingAnswers_)
        return;
    // Set before any signal is emitted, so a re-entrant call from a nested event loop returns at
    // the guard above.
    takingAnswers_ = true;
    const QPointer<FixtureModelAsyncWorker> alive(this);
    while (runActive_) {
        const QFuture<Answer> run = fixtureInfoWatcher_.future();
        // In this order: a run reports its last answers before it finishes.
        const bool finished = run.isFinished();
        // reportedAnswers_ counts this run's answers that were already forwarded. For example,
        // with 30 reported and 45 arrived, indices 30 to 44 are read.
        const int arrived = run.resultCount();
        if (reportedAnswers_ < arrived) {
            QVector<Answer> answers;
            answers.reserve(arrived - reportedAnswers_);
            for (int index = reportedAnswers_; index < arrived; ++index) {
                const Answer& answer = run.resultAt(index);
                // A name dropped after the task fetched it is discarded here, so the caller never
                // gets a record it has replaced.
                if (!droppedNames_->contains(answer.name))
                    answers << answer;
            }
            // Advanced before report emits anything, so no answer is forwarded twice.
            reportedAnswers_ = arrived;
            report(answers);
            if (!alive)
                return;
            // More answers may have arrived while report's receivers ran, so the future is read
            // again.
            continue;
        }
        // Nothing new and the run is still going: the next watcher signal resumes the loop.
        if (!finished)
            break;
        runActive_ = false;
        // A newly started run resets reportedAnswers_ to 0. On the next pass it usually has
        // nothing yet, so the loop breaks and waits for its signals.
        if (!pendingNames_.isEmpty())
            startFixtureInfoRun();
        else if (!listActive_)
            emit idle();
        if (!alive)
            return;
    }
    takingAnswers_ = false;
}

// Groups consecutive successes into one fixtureInfosReady and flushes the group before each
// failure, so queue order holds. For example, [A ok, B ok, C failed, D ok] gives infos {A, B},
// then the failure for C, then infos {D}.
void FixtureModelAsyncWorker::report(const QVector<Answer>& answers)
{
    const QPointer<FixtureModelAsyncWorker> alive(this);
    QVector<Fixture> fixtures;
    for (const Answer& answer : answers) {
        if (!answer.failed) {
            fixtures << answer.fixture;
            continue;
        }
        if (!fixtures.isEmpty())
            emit fixtureInfosReady(std::exchange(fixtures, {}));
        if (!alive)
            return;
        // A fixture that the service no longer lists is reported as gone instead of as an error.
        if (answer.gone) {
            emit fixtureGone(answer.name);
            if (!alive)
                return;
            continue;
        }
        emit exceptionCaught(
            ServiceFailure(answer.message.c_str()),
            tr("An error ocurred while retrieving informations about fixture \"%1\".txt").arg(answer.name));
        if (!alive)
            return;
    }
    if (!fixtures.isEmpty())
        emit fixtureInfosReady(fixtures);
}

void FixtureModelAsyncWorker::startFixtureInfoRun()
{
    runActive_ = true;
    // Answer indices start again at 0 in each new future.
    reportedAnswers_ = 0;
    // A new set per run, so names dropped for earlier runs do not hide anything from this one.
    droppedNames_ = std::make_shared<DroppedNames>();
    QFutureInterface<Answer> run;
    // Started before the watcher gets the future, so the watcher does not see it as already
    // finished.
    run.reportStarted();
    fixtureInfoWatcher_.setFuture(run.future());
    // The queue moves into the task and pendingNames_ is left empty. The captured shared pointers
    // keep the service, the flag and the dropped set alive for the task, whatever happens to the
    // worker. The lambda is mutable so that run can be passed as a non-const reference.
    QThreadPool::globalInstance()->start(
        [run, service = fixtureManager_, names = std::exchange(pendingNames_, {}), abandoned = abandoned_,
         dropped = droppedNames_]() mutable { askInTurn(run, *service, names, *abandoned, *dropped); });
}

void FixtureModelAsyncWorker::askInTurn(QFutureInterface<Answer>& run, const FixtureManagerAbstract& service,
                                        const QStringList& names, const std::atomic_bool& abandoned,
                                        const DroppedNames& dropped)
{
    // Runs on a pool thread. It touches the service, the flag and the dropped set only through the
    // references it is given.
    QVector<Answer> batch;
    QElapsedTimer clock;
    clock.start();
    for (const QString& name : names) {
        if (abandoned)
            break;
        if (dropped.contains(name))
            continue;
        Answer answer;
        answer.name = name;
        try {
            answer.fixture = service.getFixtureInfo(name);
        } catch (const std::exception& e) {
            answer.failed = true;
            answer.message = e.what();
            // A failing fixture that is no longer listed is marked gone. The catch-all below
            // leaves gone false.
            answer.gone = !service.hasFixture(name);
        } catch (...) {
            answer.failed = true;
            answer.message = "unknown exception";
        }
        batch << answer;
        // For example, at 3 ms per request a batch is handed over after the third fixture, since 9
        // ms reaches the 8 ms limit.
        if (clock.nsecsElapsed() >= batchNanoseconds) {
            run.reportResults(std::exchange(batch, {}));
            clock.restart();
        }
    }
    // Whatever is left after the last name or after abandonment is still reported before the run
    // finishes.
    if (!batch.isEmpty())
        run.reportResults(batch);
    run.reportFinished();
}

bool FixtureModelAsyncWorker::DroppedNames::contains(const QString& name) const
{
    // The GUI thread inserts into the set while the pool thread reads it, so both sides take the
    // mutex.
    const QMutexLocker locker(&mutex);
    return names.contains(name);
}
