// The fixture manager dialog opening on a demo database of 1,000 or 10,000 fixtures (a tenth as
// many groups of 20 members) with the real host commands, one load per size:
//
//   bare_ms, dialog_ms, ratio   from opening until the names are painted in the list: a bare QDialog
//                               with a QListView over a QStringListModel of the same names (fetched
//                               through the same host command), against the fixture manager dialog
//   bare_event_max_ms           the longest event of the GUI thread in the bare dialog's opening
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
#include "FixtureGroupSortFilterProxyModel.h"
#include "FixtureGroupViewModel.h"
#include "FixtureManager.h"
#include "FixtureManagerDialog.h"
#include "FixtureViewModel.h"
#include "HostCommandRuns.h"
#include "Quinteluser.h"
#include "Uad.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTreeView>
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

struct BareList
{
    double ms = -1;
    // The longest event the GUI thread handled from the opening until the names were painted.
    double eventMaxMs = 0;
};

// The bare list: the names through the same host command, sorted as the dialog shows them.
BareList bareList(int fixtures)
{
    std::unique_ptr<QDialog> dialog;
    QListView* list = nullptr;
    const QScopeGuard unwatch([] {
        application().paintWatched = nullptr;
        application().recording = false;
    });
    application().durationsMs.clear();
    application().recording = true;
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
    const std::vector<double>& events = application().durationsMs;
    BareList bare;
    if (ns >= 0)
        bare.ms = milliseconds(ns);
    if (!events.empty())
        bare.eventMaxMs = *std::max_element(events.begin(), events.end());
    return bare;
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
        bareList(names.size());
        const BareList bare = bareList(names.size());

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
                model =
                    qobject_cast<FixtureViewModel*>(qobject_cast<QSortFilterProxyModel*>(list->model())->sourceModel());
                QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                                 [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                     if (topLeft.row() == 0 && bottomRight.row() == rows - 1)
                                         namesIn = true;
                                     else if (namesIn && (details += bottomRight.row() - topLeft.row() + 1) == rows - 1)
                                         lastDetailNs = clock.nsecsElapsed();
                                 });
            },
            // The list does not show the empty row.
            [&] { return list; }, rows - 1);
        const std::size_t eventsBeforeDetails = application().durationsMs.size();
        application().paints = 0;
        const bool loaded = shownNs >= 0
            && runUntil([&] { return lastDetailNs >= 0 && QThreadPool::globalInstance()->activeThreadCount() == 0; });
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
        const double servicePerFixtureUs = microsecondsPerName(
            names, [&service](const QString& name) { benchmark::DoNotOptimize(service.getFixtureInfo(name)); });

        state.counters["bare_ms"] = bare.ms;
        state.counters["bare_event_max_ms"] = bare.eventMaxMs;
        state.counters["dialog_ms"] = dialogMs;
        state.counters["ratio"] = dialogMs / bare.ms;
        state.counters["open_ms"] = milliseconds(openedNs);
        state.counters["dialog_us_per_fixture"] = dialogPerFixtureUs;
        state.counters["host_us_per_fixture"] = hostPerFixtureUs;
        state.counters["service_us_per_fixture"] = servicePerFixtureUs;
        state.counters["overhead_us_per_fixture"] = dialogPerFixtureUs - hostPerFixtureUs;
        state.counters["list_paints_per_fixture"] = static_cast<double>(detailPaints) / names.size();
        state.counters["events"] = static_cast<double>(events.size());
        state.counters["event_max_ms"] = events.empty() ? 0 : *std::max_element(events.begin(), events.end());
        state.counters["event_p99_ms"] = percentile(events, 0.99);
        state.counters["details_event_max_ms"] = eventsBeforeDetails < events.size()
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

// Group operations in the open dialog on the demo database of 10,000 fixtures and
// 1,000 groups, each against the model operation underneath it in the same run:
// adding a fixture to a group, moving a member across a group boundary, and
// typing a search text. A dialog operation is timed until the event loop has
// handled what it posted (the coalesced tree refresh); what an earlier step left
// to do (the tree opening its groups slice by slice after a search, say) is done
// before the next step is timed.
void BM_GroupOperations(benchmark::State& state)
{
    useDemoDatabase(10000, kMembersPerGroup);
    FixtureManagerDialog dialog(std::make_shared<FixtureManager>(), nullptr);
    dialog.resize(1000, 800);
    dialog.show();
    auto* candidates = dialog.findChild<QListView*>(QStringLiteral("listViewAvailableFixtures2"));
    auto* listed = qobject_cast<QSortFilterProxyModel*>(candidates->model());
    auto* fixtures = qobject_cast<FixtureViewModel*>(listed->sourceModel());
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeViewGroups"));
    auto* proxy = qobject_cast<FixtureGroupSortFilterProxyModel*>(tree->model());
    auto* groups = qobject_cast<FixtureGroupModel*>(proxy->sourceModel());
    auto* addButton = dialog.findChild<QPushButton*>(QStringLiteral("pushButtonAddToGroup"));
    auto* downButton = dialog.findChild<QPushButton*>(QStringLiteral("pushButtonMoveDown"));
    auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditSearch"));
    dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"))
        ->setCurrentWidget(dialog.findChild<QWidget*>(QStringLiteral("tabFixtureGroups")));
    // The first fixtures' details (with their uuids) arrive first; the rest may go on loading. The
    // group tree is read in the background.
    constexpr int kCandidates = 40;
    if (!runUntil([&] {
            return groups->isLoaded() && fixtures->rowCount() > kCandidates
                && !fixtures->fixture(fixtures->index(kCandidates, 0)).uuid.isEmpty();
        })) {
        state.SkipWithError("the fixtures did not arrive");
        return;
    }
    auto settle = [] { QCoreApplication::processEvents(); };
    auto drain = [] {
        while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) {}
    };
    auto elapsedMs = [](const std::function<void()>& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    };

    int candidate = 1;
    std::vector<double> dialogAdd, modelAdd, dialogMove, modelMove, dialogSearch, modelSearch;
    for (auto _ : state) {
        // Add: the dialog's button, then the model alone, each with its own fixture.
        const QModelIndex group = proxy->index(0, 0);
        tree->setCurrentIndex(group);
        candidates->setCurrentIndex(listed->mapFromSource(fixtures->index(candidate++, 0)));
        drain();
        if (!addButton->isEnabled()) {
            state.SkipWithError("adding to the group is not enabled");
            return;
        }
        dialogAdd.push_back(elapsedMs([&] {
            addButton->click();
            settle();
        }));
        const QString groupId = groups->groupIdOf(proxy->mapToSource(proxy->index(0, 0)));
        const QString uuid = fixtures->fixture(fixtures->index(candidate++, 0)).uuid;
        drain();
        modelAdd.push_back(elapsedMs([&] { groups->addItemToGroup(groupId, QStringLiteral("id"), uuid); }));
        settle();

        // Move: the last member of the first group down into the second group, and back by the proxy.
        const QModelIndex first = proxy->index(0, 0);
        tree->setCurrentIndex(proxy->index(proxy->rowCount(first) - 1, 0, first));
        drain();
        dialogMove.push_back(elapsedMs([&] {
            downButton->click();
            settle();
        }));
        drain();
        const QModelIndex second = proxy->index(1, 0);
        const QModelIndex moved = proxy->index(0, 0, second);
        modelMove.push_back(elapsedMs([&] { proxy->moveItem(moved, false); }));
        settle();

        // Search: typed into the field, then set on the proxy alone.
        drain();
        dialogSearch.push_back(elapsedMs([&] {
            search->setText(QStringLiteral("Vise 01"));
            settle();
        }));
        search->clear();
        drain();
        modelSearch.push_back(elapsedMs([&] { proxy->setSearchText(QStringLiteral("Vise 01")); }));
        proxy->setSearchText(QString());
        drain();
    }
    auto median = [](std::vector<double> values) { return percentile(std::move(values), 0.5); };
    state.counters["add_dialog_ms"] = median(dialogAdd);
    state.counters["add_model_ms"] = median(modelAdd);
    state.counters["move_dialog_ms"] = median(dialogMove);
    state.counters["move_model_ms"] = median(modelMove);
    state.counters["search_dialog_ms"] = median(dialogSearch);
    state.counters["search_model_ms"] = median(modelSearch);
}
BENCHMARK(BM_GroupOperations)->Iterations(10)->Unit(benchmark::kMillisecond);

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
