#include "FixtureModelAsyncWorker.h"

#include "PoolTask.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// A batch asks for fixtures until this much time has passed: the GUI thread then
// takes in a batch's records within a frame, and the list is repainted a few
// dozen times a second rather than for every fixture.
constexpr qint64 batchNanoseconds = 8'000'000;

} // namespace

FixtureModelAsyncWorker::FixtureModelAsyncWorker(std::shared_ptr<FixtureManagerAbstract> fixtureManager,
                                                 QObject* parent)
    : QObject(parent)
    , fixtureManager_(std::move(fixtureManager))
    , abandoned_(std::make_shared<std::atomic_bool>(false))
{
    connect(
        &fixtureListWatcher_, &QFutureWatcher<QStringList>::finished, &fixtureListWatcher_,
        [this] { onFixtureListFinished(); }, Qt::DirectConnection);
    connect(
        &fixtureInfoWatcher_, &QFutureWatcher<QVector<Answer>>::finished, &fixtureInfoWatcher_,
        [this] { onFixtureInfosFinished(); }, Qt::DirectConnection);
}

FixtureModelAsyncWorker::~FixtureModelAsyncWorker()
{
    *abandoned_ = true;
}

void FixtureModelAsyncWorker::loadFixtureList()
{
    // Sorting 10,000 names takes tens of milliseconds, which the GUI thread
    // would otherwise spend in one event.
    fixtureListWatcher_.setFuture(runInPool([service = fixtureManager_] {
        QStringList names = service->listFixtures();
        names.sort(Qt::CaseInsensitive);
        return names;
    }));
}

void FixtureModelAsyncWorker::loadFixtureInfos(const QStringList& names)
{
    // Asking the watcher instead would miss a batch that has finished but not
    // been reported yet, and would fetch its names a second time.
    pendingNames_ += names;
    if (!batchRunning_ && !pendingNames_.isEmpty())
        startFixtureInfoBatch();
}

void FixtureModelAsyncWorker::dropFixtureInfo(const QString& name)
{
    // The running batch works on the front of the queue as it was when it
    // started; the queue keeps that front until the batch ends.
    if (batchRunning_)
        droppedNames_.insert(name);
    else
        pendingNames_.removeAll(name);
}

void FixtureModelAsyncWorker::onFixtureListFinished()
{
    try {
        emit fixtureListLoaded(fixtureListWatcher_.result());
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture list could not be loaded..txt"));
    }
}

void FixtureModelAsyncWorker::onFixtureInfosFinished()
{
    batchRunning_ = false;
    QVector<Answer> answers;
    try {
        answers = fixtureInfoWatcher_.result();
    } catch (const std::exception& e) {
        answers = { Answer { pendingNames_.constFirst(), Fixture(), true, e.what() } };
    }
    pendingNames_.erase(pendingNames_.begin(), pendingNames_.begin() + std::min(answers.size(), pendingNames_.size()));
    if (!droppedNames_.isEmpty()) {
        answers.erase(std::remove_if(answers.begin(), answers.end(),
                                     [this](const Answer& answer) { return droppedNames_.contains(answer.name); }),
                      answers.end());
        pendingNames_.erase(std::remove_if(pendingNames_.begin(), pendingNames_.end(),
                                           [this](const QString& name) { return droppedNames_.contains(name); }),
                            pendingNames_.end());
        droppedNames_.clear();
    }
    const bool anyFailed =
        std::any_of(answers.cbegin(), answers.cend(), [](const Answer& answer) { return answer.failed; });
    // The next batch runs while this one is taken in, unless a failure is
    // shown: its message box runs an event loop, in which the next batch would
    // be reported before the rest of this one.
    if (!anyFailed && !pendingNames_.isEmpty())
        startFixtureInfoBatch();
    const QPointer<FixtureModelAsyncWorker> alive(this);
    report(answers);
    if (alive && !batchRunning_ && !pendingNames_.isEmpty())
        startFixtureInfoBatch();
}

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
        emit exceptionCaught(
            ServiceFailure(answer.message.c_str()),
            tr("An error ocurred while retrieving informations about fixture \"%1\".txt").arg(answer.name));
        if (!alive)
            return;
    }
    if (!fixtures.isEmpty())
        emit fixtureInfosReady(fixtures);
}

void FixtureModelAsyncWorker::startFixtureInfoBatch()
{
    batchRunning_ = true;
    fixtureInfoWatcher_.setFuture(runInPool([service = fixtureManager_, names = pendingNames_, abandoned = abandoned_] {
        QVector<Answer> answers;
        QElapsedTimer clock;
        clock.start();
        for (const QString& name : names) {
            Answer answer;
            answer.name = name;
            try {
                answer.fixture = service->getFixtureInfo(name);
            } catch (const std::exception& e) {
                answer.failed = true;
                answer.message = e.what();
            }
            answers << answer;
            if (*abandoned || clock.nsecsElapsed() >= batchNanoseconds)
                break;
        }
        return answers;
    }));
}
