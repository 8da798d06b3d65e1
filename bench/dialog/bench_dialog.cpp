// The fixture manager dialog opening on a demo database of 1,000 or 10,000 fixtures (a tenth as
// many groups of 20 members) with the real host commands, one load per size:
//
//   bare_ms, dialog_ms, ratio   from opening until the names are painted in the list: a bare QDialog
//                               with a QListView over a QStringListModel of the same names (fetched
//                               through the same host command), against the fixture manager dialog
//   open_ms                     the dialog's construction and show, one event of the GUI thread
//   dialog_us_per_fixture       from the names painted until the last fixture's details arrived
//   host_us_per_fixture         the three GET FIXTURE INFO runs per fixture, made directly on the
//                               host's execution object for the same names
//   service_us_per_fixture      the fixture service's getFixtureInfo for the same names
//   overhead_us_per_fixture     dialog_us_per_fixture - host_us_per_fixture
//   list_paints_per_fixture     how often the list was painted while the details arrived
//   event_max_ms, event_p99_ms  the longest and the 99th percentile of the events the GUI thread
//                               handles from the opening until the last detail (the opening
//                               included); details_event_max_ms only while the details arrive
//
// The reported time is the whole load of the dialog, from opening to the last detail.
//
// Usage: bench_dialog [google benchmark options]

#include "CCncDB.h"
#include "DemoDatabase.h"
#include "FixtureCommands.h"
#include "FixtureManager.h"
#include "FixtureManagerDialog.h"
#include "FixtureViewModel.h"
#include "HostCommandRuns.h"
#include "Quinteluser.h"
#include "Uad.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QListView>
#include <QScopeGuard>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kMembersPerGroup = 20;
constexpr qint64 kLoadTimeoutMs = 15 * 60 * 1000;

// Times every event the GUI thread takes from its event loop, with all the events sent while
// handling it, and calls back after a widget was painted.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const bool outermost = depth_ == 0;
        const QEvent::Type type = event->type();
        QElapsedTimer timer;
        timer.start();
        ++depth_;
        bool handled = false;
        try {
            handled = QApplication::notify(receiver, event);
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        if (outermost && recording)
            durationsMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (type == QEvent::Paint && receiver == paintWatched) {
            ++paints;
            if (afterPaint)
                afterPaint();
        }
        return handled;
    }

    bool recording = false;
    std::vector<double> durationsMs;
    QObject* paintWatched = nullptr;
    int paints = 0;
    std::function<void()> afterPaint;

private:
    int depth_ = 0;
};

TimedApplication& application()
{
    return *static_cast<TimedApplication*>(QCoreApplication::instance());
}

double milliseconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

// Runs the event loop until done() holds; false when the load took implausibly long.
template<typename Done>
bool runUntil(Done done)
{
    const QDeadlineTimer deadline(kLoadTimeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
}

// Opens `open` as one posted event, as the host's launch does, and returns the nanoseconds from
// the posting until `view` has painted `rows` rows; the view's paints are counted from then on.
template<typename Open>
qint64 timeUntilPainted(const QElapsedTimer& clock, Open open, const std::function<QListView*()>& view, int rows)
{
    qint64 paintedNs = -1;
    QMetaObject::invokeMethod(
        &application(),
        [&] {
            open();
            application().paintWatched = view()->viewport();
        },
        Qt::QueuedConnection);
    application().afterPaint = [&] {
        if (paintedNs < 0 && view()->model()->rowCount() == rows)
            paintedNs = clock.nsecsElapsed();
    };
    const bool painted = runUntil([&] { return paintedNs >= 0; });
    application().afterPaint = nullptr;
    return painted ? paintedNs : -1;
}

// The bare list: the names through the same host command, sorted as the dialog shows them.
double bareListMs(int fixtures)
{
    std::unique_ptr<QDialog> dialog;
    QListView* list = nullptr;
    const QScopeGuard unwatch([] { application().paintWatched = nullptr; });
    QElapsedTimer clock;
    clock.start();
    const qint64 ns = timeUntilPainted(
        clock,
        [&] {
            dialog = std::make_unique<QDialog>();
            list = new QListView(dialog.get());
            auto* layout = new QVBoxLayout(dialog.get());
            layout->addWidget(list);
            QStringList names = FixtureManager().listFixtures();
            names.sort(Qt::CaseInsensitive);
            list->setModel(new QStringListModel(names, dialog.get()));
            dialog->resize(900, 700);
            dialog->show();
        },
        [&] { return list; }, fixtures);
    return ns < 0 ? -1 : milliseconds(ns);
}

template<typename Work>
double microsecondsPerName(const QStringList& names, Work work)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& name : names)
        work(name);
    return static_cast<double>(timer.nsecsElapsed()) / 1e3 / names.size();
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

void BM_DialogLoad(benchmark::State& state)
{
    const int fixtures = static_cast<int>(state.range(0));
    useDemoDatabase(fixtures, kMembersPerGroup);
    const QStringList names = FixtureManager().listFixtures();
    const int rows = names.size() + 1;

    for (auto _ : state) {
        // The first opening of any window pays for fonts and styles.
        bareListMs(names.size());
        const double bareMs = bareListMs(names.size());

        std::unique_ptr<FixtureManagerDialog> dialog;
        FixtureViewModel* model = nullptr;
        QListView* list = nullptr;
        qint64 openedNs = 0;
        qint64 lastDetailNs = -1;
        int details = 0;
        bool namesIn = false;
        QElapsedTimer clock;
        application().durationsMs.clear();
        application().recording = true;
        clock.start();
        const qint64 shownNs = timeUntilPainted(
            clock,
            [&] {
                dialog = std::make_unique<FixtureManagerDialog>(std::make_shared<FixtureManager>(), nullptr);
                dialog->show();
                openedNs = clock.nsecsElapsed();
                list = dialog->findChild<QListView*>(QStringLiteral("listViewAvailableFixtures"));
                model = qobject_cast<FixtureViewModel*>(list->model());
                QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                                 [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                     if (topLeft.row() == 0 && bottomRight.row() == rows - 1)
                                         namesIn = true;
                                     else if (namesIn && topLeft.row() == bottomRight.row() && ++details == rows - 1)
                                         lastDetailNs = clock.nsecsElapsed();
                                 });
            },
            [&] { return list; }, rows);
        const std::size_t eventsBeforeDetails = application().durationsMs.size();
        application().paints = 0;
        const bool loaded = shownNs >= 0 && runUntil([&] {
                                return lastDetailNs >= 0 && QThreadPool::globalInstance()->activeThreadCount() == 0;
                            });
        application().recording = false;
        application().paintWatched = nullptr;
        const int detailPaints = application().paints;
        dialog.reset();
        if (!loaded) {
            state.SkipWithError("the dialog did not finish loading");
            return;
        }
        state.SetIterationTime(static_cast<double>(lastDetailNs) / 1e9);

        const std::vector<double>& events = application().durationsMs;
        const double dialogMs = milliseconds(shownNs);
        const double dialogPerFixtureUs = static_cast<double>(lastDetailNs - shownNs) / 1e3 / names.size();
        const double hostPerFixtureUs = microsecondsPerName(names, hostCommandRuns);
        FixtureManager service;
        const double servicePerFixtureUs =
            microsecondsPerName(names, [&service](const QString& name) { benchmark::DoNotOptimize(service.getFixtureInfo(name)); });

        state.counters["bare_ms"] = bareMs;
        state.counters["dialog_ms"] = dialogMs;
        state.counters["ratio"] = dialogMs / bareMs;
        state.counters["open_ms"] = milliseconds(openedNs);
        state.counters["dialog_us_per_fixture"] = dialogPerFixtureUs;
        state.counters["host_us_per_fixture"] = hostPerFixtureUs;
        state.counters["service_us_per_fixture"] = servicePerFixtureUs;
        state.counters["overhead_us_per_fixture"] = dialogPerFixtureUs - hostPerFixtureUs;
        state.counters["list_paints_per_fixture"] = static_cast<double>(detailPaints) / names.size();
        state.counters["events"] = static_cast<double>(events.size());
        state.counters["event_max_ms"] = events.empty() ? 0 : *std::max_element(events.begin(), events.end());
        state.counters["event_p99_ms"] = percentile(events, 0.99);
        state.counters["details_event_max_ms"] =
            eventsBeforeDetails < events.size()
                ? *std::max_element(events.begin() + static_cast<std::ptrdiff_t>(eventsBeforeDetails), events.end())
                : 0;
    }
}
BENCHMARK(BM_DialogLoad)
    ->ArgName("fixtures")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    const QTemporaryDir userFolder;
    quintel::user::setUserFolder(userFolder.path());
    quintel::commands::registerFixtureCommands();
    quintel::uad::setFacts(true, 1, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
