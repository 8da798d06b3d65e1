// The fixture list with 10,000 fixtures and a service that answers at once:
// how long the names take to become rows (against a QStringListModel), what the
// module adds per fixture while the details arrive, the longest single stretch
// the GUI thread spends handling one result, and the cost of painting one
// screen of rows with the item widgets (against Qt's default delegate).

#include "FixtureListViewDelegate.h"
#include "FixtureManagerAbstract.h"
#include "FixtureViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>

namespace {

// The number of generated names. loadCompletely expects the names' dataChanged to span rows 0 to
// fixtureCount, and it waits for exactly this many detail rows.
constexpr int fixtureCount = 10000;
// The paint benchmark sizes the view to this many rows and reports its time per row from this
// count.
constexpr int rowsOnScreen = 30;

// Alternates the prefixes "clamp" and "Plate" with a zero-padded five-digit number: i=7 gives
// "Plate Fixture 00007" and i=8 gives "clamp Fixture 00008". Because of the mixed case, a
// case-insensitive sort puts clamps first, while a plain sort would put Plates first.
QStringList shuffledNames()
{
    QStringList names;
    names.reserve(fixtureCount);
    for (int i = 0; i < fixtureCount; ++i)
        names << QStringLiteral("%1 Fixture %2")
                     .arg(i % 2 ? QStringLiteral("Plate") : QStringLiteral("clamp"))
                     .arg(i, 5, 10, QLatin1Char('0'));
    // The fixed seed gives the same shuffled order in every run, so every iteration and every
    // model sorts the same input.
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    return names;
}

// Answers at once and counts the time spent inside its two slow queries.
class InstantService final : public FixtureManagerAbstract
{
public:
    explicit InstantService(QStringList names)
        : names_(std::move(names))
    {}

    // The total time spent inside listFixtures and getFixtureInfo. The load benchmark subtracts it
    // from the load time to isolate the module's own cost.
    qint64 serviceNanoseconds() const { return serviceNanoseconds_; }

    void defineFixture() override {}
    void deleteFixture(QString) override {}
    QStringList listFixtures() const override
    {
        QElapsedTimer timer;
        timer.start();
        // Returns a copy of the stored names, and only the copying is counted as service time.
        QStringList names = names_;
        serviceNanoseconds_ += timer.nsecsElapsed();
        return names;
    }
    Fixture getFixtureInfo(QString name) const override
    {
        QElapsedTimer timer;
        timer.start();
        // Parses the five-digit suffix ("Plate Fixture 00007" gives 7). Every field is derived
        // from this number, so each fixture gets distinct details without storing any records.
        const int number = name.rightRef(5).toInt();
        Fixture fixture(name, QStringLiteral("uuid-%1").arg(number), QStringLiteral("F-%1").arg(number),
                        QStringLiteral("/images/%1.png").arg(number), QStringLiteral("ID-%1").arg(number), 1.0, 2.0,
                        3.0, 0.1, 0.2, 0.3, number % 3, QDate(2024, 1, 1).addDays(number % 365),
                        QDate(2025, 1, 1).addDays(number % 365), number % 3);
        serviceNanoseconds_ += timer.nsecsElapsed();
        return fixture;
    }
    void setFixtureInfo(const Fixture&, const Fixture&) override {}
    bool hasFixture(QString) const override { return true; }
    void loadFixture(QString) override {}
    void unloadFixture() override {}
    // The middle name of the shuffled list; value() yields an empty string for an index out of
    // range.
    QString getCurrentFixture() override { return names_.value(fixtureCount / 2); }

private:
    QStringList names_;
    // The counter is mutable because the const queries add to it, and atomic so that concurrent
    // calls add up without losing updates.
    mutable std::atomic<qint64> serviceNanoseconds_ { 0 };
};

// Times every result the thread pool hands back to the GUI thread, which is
// where the loader's and the model's handlers run.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    // Only FutureCallOut events, through which futures deliver their results, are timed, and only
    // while rowCount is set; every other event passes straight through.
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::FutureCallOut || !rowCount)
            return QApplication::notify(receiver, event);
        const int rowsBefore = rowCount();
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 elapsed = timer.nsecsElapsed();
        // An event that changes the row count is taken as the one that turned the names into rows.
        // It is assigned rather than added, so the last such event wins; every other timed event
        // counts as a detail event.
        if (rowCount() != rowsBefore)
            listEventNanoseconds = elapsed;
        else
            longestDetailEventNanoseconds = std::max(longestDetailEventNanoseconds, elapsed);
        guiNanoseconds += elapsed;
        return handled;
    }

    // Must be called before each load, because it zeroes the counters that notify accumulates.
    void startMeasuring(std::function<int()> rows)
    {
        rowCount = std::move(rows);
        listEventNanoseconds = 0;
        longestDetailEventNanoseconds = 0;
        guiNanoseconds = 0;
    }

    std::function<int()> rowCount;
    qint64 listEventNanoseconds = 0;
    qint64 longestDetailEventNanoseconds = 0;
    qint64 guiNanoseconds = 0;
};

// The cast holds only because main constructs a TimingApplication.
TimingApplication* timingApp()
{
    return static_cast<TimingApplication*>(QCoreApplication::instance());
}

// Runs reload until the last detail record has been handled.
void loadCompletely(FixtureViewModel& model)
{
    bool namesIn = false;
    int detailsIn = 0;
    // The first signal covering rows 0 to fixtureCount marks the names as in, and only later
    // signals add their row span to detailsIn; detail signals arriving before it are ignored.
    const QMetaObject::Connection counting = QObject::connect(
        &model, &FixtureViewModel::dataChanged, [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (topLeft.row() == 0 && bottomRight.row() == fixtureCount)
                namesIn = true;
            else if (namesIn)
                detailsIn += bottomRight.row() - topLeft.row() + 1;
        });
    model.reload();
    // WaitForMoreEvents blocks until something arrives instead of spinning while the pool works.
    while (detailsIn < fixtureCount)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The lambda captures locals by reference, so it is disconnected before they go out of scope;
    // BM_PaintOneScreen keeps using the model after this returns.
    QObject::disconnect(counting);
}

// Argument 1 shows a list with the item widgets while loading, as the dialog does.
void BM_LoadTenThousandFixtures(benchmark::State& state)
{
    const bool withView = state.range(0) != 0;
    const QStringList names = shuffledNames();
    double listMs = 0;
    double stringListModelMs = 0;
    double unsortedMs = 0;
    double perFixtureUs = 0;
    double guiPerFixtureUs = 0;
    double longestDetailMs = 0;
    for (auto _ : state) {
        auto service = std::make_shared<InstantService>(names);
        FixtureViewModel model(service);
        QListView view;
        if (withView) {
            view.setModel(&model);
            view.setUniformItemSizes(true);
            view.setItemDelegate(new FixtureListViewDelegate(new FixtureListViewDelegateWidget(&model), &view));
            view.resize(400, 800);
            view.show();
            // Handles the show and the first paint before measuring starts, so they are not
            // counted as loading.
            QCoreApplication::processEvents();
        }
        timingApp()->startMeasuring([&model] { return model.rowCount(); });

        QElapsedTimer total;
        total.start();
        loadCompletely(model);
        const qint64 totalNs = total.nsecsElapsed();
        // Clearing the callback stops notify from measuring, so the plain models below are left
        // out of the GUI figures.
        timingApp()->rowCount = nullptr;

        // The plain model gets the names in the same order, so it sorts them too.
        QElapsedTimer plain;
        plain.start();
        // Copy, sort and setStringList are timed together, mirroring what the module does with the
        // names; the unsorted model is timed separately.
        QStringList sorted = names;
        sorted.sort(Qt::CaseInsensitive);
        QStringListModel stringListModel;
        stringListModel.setStringList(sorted);
        const qint64 plainNs = plain.nsecsElapsed();
        plain.start();
        QStringListModel unsortedModel;
        unsortedModel.setStringList(names);
        unsortedMs += plain.nsecsElapsed() / 1e6;

        state.SetIterationTime(totalNs / 1e9);
        listMs += timingApp()->listEventNanoseconds / 1e6;
        stringListModelMs += plainNs / 1e6;
        // The module's cost per fixture is the load time minus service time. For example, 500 ms
        // in total with 100 ms in the service gives 400e6 ns / 1e3 / 10000 = 40 µs.
        perFixtureUs += (totalNs - service->serviceNanoseconds()) / 1e3 / fixtureCount;
        // The names event is excluded, leaving only the GUI thread's time on details.
        guiPerFixtureUs += (timingApp()->guiNanoseconds - timingApp()->listEventNanoseconds) / 1e3 / fixtureCount;
        // The longest detail event is kept as a maximum across iterations rather than averaged.
        longestDetailMs = std::max(longestDetailMs, timingApp()->longestDetailEventNanoseconds / 1e6);
        // Pool tasks finish here, before the model and service are destroyed at the end of the
        // iteration.
        QThreadPool::globalInstance()->waitForDone();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["1_names_to_rows_ms"] = listMs / n;
    state.counters["1_string_list_model_ms"] = stringListModelMs / n;
    // The ratio of the sums, which equals the ratio of the averages.
    state.counters["1_ratio"] = listMs / stringListModelMs;
    state.counters["1_string_list_model_unsorted_ms"] = unsortedMs / n;
    state.counters["2_module_us_per_fixture"] = perFixtureUs / n;
    state.counters["2_gui_thread_us_per_fixture"] = guiPerFixtureUs / n;
    state.counters["4_longest_detail_event_ms"] = longestDetailMs;
}
BENCHMARK(BM_LoadTenThousandFixtures)
    ->ArgName("view")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

enum class Painter { DefaultDelegate, ItemWidget, MinimalItemWidget };

// One screen of rowsOnScreen rows of a fully loaded list, rendered off screen.
void BM_PaintOneScreen(benchmark::State& state)
{
    // The benchmark argument is cast back to the enum listed in the registration below.
    const auto painter = static_cast<Painter>(state.range(0));
    auto service = std::make_shared<InstantService>(shuffledNames());
    FixtureViewModel model(service);
    loadCompletely(model);

    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    // Row 0 is hidden, so row 1 is the first row shown and the one whose height is measured.
    view.setRowHidden(0, true);
    // With DefaultDelegate, the view keeps QListView's own delegate.
    if (painter == Painter::ItemWidget)
        view.setItemDelegate(new FixtureListViewDelegate(new FixtureListViewDelegateWidget(&model), &view));
    else if (painter == Painter::MinimalItemWidget)
        view.setItemDelegate(new FixtureListViewDelegate(new FixtureListViewDelegateWidgetMinimal(&model), &view));
    view.resize(400, 100);
    view.show();
    QCoreApplication::processEvents();
    const int rowHeight = view.sizeHintForRow(1);
    // The view is resized to exactly rowsOnScreen rows plus the top and bottom frame. For example,
    // a 40 px row with a 1 px frame gives 40*30 + 2 = 1202 px.
    view.resize(400, rowHeight * rowsOnScreen + 2 * view.frameWidth());
    QCoreApplication::processEvents();

    // The image matches the viewport, so each iteration renders the whole screen into it.
    QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        view.viewport()->render(&screen);
    state.counters["row_height_px"] = rowHeight;
    state.counters["time_per_row"] =
        benchmark::Counter(rowsOnScreen, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintOneScreen)
    ->ArgName("painter")
    ->Arg(static_cast<int>(Painter::DefaultDelegate))
    ->Arg(static_cast<int>(Painter::ItemWidget))
    ->Arg(static_cast<int>(Painter::MinimalItemWidget))
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform so the benchmarks run without a display, unless the
    // environment chooses a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application must be a TimingApplication, because timingApp casts the instance to that
    // type.
    TimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown options end the run with exit code 1 before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
