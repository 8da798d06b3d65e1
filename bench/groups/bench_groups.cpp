// The fixture group tree on demo databases of 100, 1,000 and 10,000 fixtures with a tenth as many
// groups of 20 members. Every figure is also given as a ratio to the database work underneath the
// tree, measured in the same run: fetching the groups (getGroups) and every member of each
// (getById), as the tree's rows need them ("db_ms").
//
//   BM_ReadData               the whole tree, with the search proxy settled; also against building
//                             the same tree as bare QStandardItems from the same reads ("bare_ms")
//   BM_ReloadGroup            one group's row; also against fetching that one group
//   BM_Search                 a search text applied to the proxy (members, group names)
//   BM_UpdateFixtureItem      the status icons of every fixture once, each changed; the time per
//                             fixture ("us_per_fixture"; "ratio" is per fixture as well)
//   BM_UpdateFixtureItem_AfterChange  one fixture right after the tree changed, which rebuilds the
//                             index of the tree's rows
//   BM_LoadingChain           the fixture list loading with the group tree and proxy (and with
//                             "view", a tree view kept expanded as the main dialog does) following
//                             it: the share of the tree per fixture ("tree_us_per_fixture", all
//                             that runs inside updateFixtureItem); "literal" refreshes the view and
//                             invalidates the proxy on every dataChanged of the tree
//
// Usage: bench_groups [google benchmark options]

#include "DemoDatabase.h"
#include "FixtureGroupSortFilterProxyModel.h"
#include "FixtureGroupViewModel.h"
#include "FixtureManagerAbstract.h"
#include "FixtureViewModel.h"
#include "xmldb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QThreadPool>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int membersPerGroup = 20;

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

std::size_t fetchMembers(const std::shared_ptr<CXmlDB>& db, const CXmlDB::Elem::Ptr& group)
{
    std::size_t size = 0;
    for (const CXmlDB::Member& member : xmldb::toGroup(group)->getMembers())
        size += member.first == "id" ? xmldb::getById(db, member.second)->getName().size() : member.second.size();
    return size;
}

// The best of five runs of the work, in milliseconds.
template<typename Work>
double bestOfFive(Work work)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(work());
        best = std::min(best, milliseconds(timer));
    }
    return best;
}

// getGroups plus every member of every group, on the current database.
double databaseMs()
{
    static std::map<QString, double> measured;
    const QString file = CCncDB::databasePath();
    if (!measured.count(file)) {
        measured[file] = bestOfFive([] {
            const std::shared_ptr<CXmlDB> db = CCncDB::create();
            std::size_t size = 0;
            for (const CXmlDB::Elem::Ptr& group : xmldb::getGroups(db, "", "fixture"))
                size += fetchMembers(db, group);
            return size;
        });
    }
    return measured[file];
}

// The same tree as bare QStandardItems in a model of their own, from the same database reads:
// three items per row, groups with their members below.
double bareTreeMs()
{
    const auto row = [](const std::string& name, const std::string& id, const std::string& type) {
        return QList<QStandardItem*> { new QStandardItem(QString::fromStdString(name)),
                                       new QStandardItem(QString::fromStdString(id)),
                                       new QStandardItem(QString::fromStdString(type)) };
    };
    return bestOfFive([&row] {
        const std::shared_ptr<CXmlDB> db = CCncDB::create();
        QStandardItemModel model;
        for (const CXmlDB::Elem::Ptr& group : xmldb::getGroups(db, "", "fixture")) {
            const QList<QStandardItem*> groupRow = row(group->getName(), group->getId(), group->getTypeId());
            for (const CXmlDB::Member& member : xmldb::toGroup(group)->getMembers()) {
                if (member.first != "id") {
                    groupRow.constFirst()->appendRow(row(member.first + " = " + member.second, "", "filter"));
                    continue;
                }
                const CXmlDB::Elem::Ptr element = xmldb::getById(db, member.second);
                groupRow.constFirst()->appendRow(row(element->getName(), element->getId(), element->getTypeId()));
            }
            model.appendRow(groupRow);
        }
        return model.rowCount();
    });
}

void reportRatio(benchmark::State& state, double millisecondsPerIteration)
{
    state.counters["db_ms"] = databaseMs();
    state.counters["ratio"] = millisecondsPerIteration / databaseMs();
}

double perIteration(const benchmark::State& state, double total)
{
    return total / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// The fixture service over the database: every fixture with its uuid and status, at once.
class DatabaseService final : public FixtureManagerAbstract
{
public:
    DatabaseService()
    {
        using Status = CCncDB_Elem::mixin::MachineComponent;
        const std::shared_ptr<CXmlDB> db = CCncDB::create();
        for (const CXmlDB::Elem::Ptr& element : xmldb::getElements(db, CCncDB_Elem::fixture::sTypeID())) {
            const auto fixture = xmldb::toFixture(element);
            Fixture record;
            record.name = QString::fromStdString(fixture->getName());
            record.uuid = QString::fromStdString(fixture->getId());
            const std::string status = fixture->getStatus();
            // Every fixture changes its status, so that every icon is set again.
            record.status = status == Status::status_active() ? FixtureStatus::Inactive : FixtureStatus::Active;
            records_.insert(record.name, record);
        }
    }

    void defineFixture() override {}
    void deleteFixture(QString) override {}
    QStringList listFixtures() const override { return records_.keys(); }
    Fixture getFixtureInfo(QString name) const override { return records_.value(name); }
    void setFixtureInfo(const Fixture&, const Fixture&) override {}
    bool hasFixture(QString) const override { return true; }
    void loadFixture(QString) override {}
    void unloadFixture() override {}
    QString getCurrentFixture() override { return QString(); }

    int size() const { return records_.size(); }

private:
    QHash<QString, Fixture> records_;
};

// Reloads the list and returns once every detail record has been handled.
void loadCompletely(FixtureViewModel& model, int fixtures)
{
    bool namesIn = false;
    int detailsIn = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &model, &FixtureViewModel::dataChanged, [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (topLeft.row() == 0 && bottomRight.row() == fixtures)
                namesIn = true;
            else if (namesIn)
                detailsIn += bottomRight.row() - topLeft.row() + 1;
        });
    model.reload();
    while (detailsIn < fixtures)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(counting);
    QThreadPool::globalInstance()->waitForDone();
}

// The group tree with its proxy as the main dialog sets them up; the proxy is invalidated once
// per pass of the event loop after the tree changed.
struct GroupTree
{
    explicit GroupTree(FixtureViewModel* fixtures = nullptr)
        : model(fixtures)
    {
        model.readData();
        proxy.setSourceModel(&model);
        proxy.setDynamicSortFilter(false);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.sort(0, Qt::AscendingOrder);
        QObject::connect(&model, &FixtureGroupModel::treeChanged, &proxy, &QSortFilterProxyModel::invalidate);
        QCoreApplication::processEvents();
    }

    FixtureGroupModel model;
    FixtureGroupSortFilterProxyModel proxy;
};

void BM_ReadData(benchmark::State& state)
{
    useDemoDatabase(static_cast<int>(state.range(0)), membersPerGroup);
    GroupTree tree;
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        tree.model.readData();
        QCoreApplication::processEvents();
        totalMs += milliseconds(timer);
    }
    state.counters["rows"] = tree.model.rowCount();
    reportRatio(state, perIteration(state, totalMs));
    const double bareMs = bareTreeMs();
    state.counters["bare_ms"] = bareMs;
    state.counters["ratio_to_bare"] = perIteration(state, totalMs) / bareMs;
}
BENCHMARK(BM_ReadData)->ArgName("fixtures")->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReloadGroup(benchmark::State& state)
{
    useDemoDatabase(static_cast<int>(state.range(0)), membersPerGroup);
    GroupTree tree;
    const QModelIndex group = tree.model.index(tree.model.rowCount() / 2, 0);
    const std::string groupId = tree.model.groupIdOf(group).toStdString();
    const double oneGroupMs = bestOfFive([&groupId] {
        const std::shared_ptr<CXmlDB> db = CCncDB::create();
        return fetchMembers(db, xmldb::getById(db, groupId));
    });
    double totalMs = 0;
    double settleMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        tree.model.reloadGroup(group);
        const double reloadMs = milliseconds(timer);
        QCoreApplication::processEvents();
        totalMs += milliseconds(timer);
        settleMs += milliseconds(timer) - reloadMs;
    }
    reportRatio(state, perIteration(state, totalMs));
    state.counters["proxy_settle_ms"] = perIteration(state, settleMs);
    state.counters["one_group_db_ms"] = oneGroupMs;
    state.counters["ratio_to_one_group"] = perIteration(state, totalMs) / oneGroupMs;
}
BENCHMARK(BM_ReloadGroup)->ArgName("fixtures")->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state)
{
    useDemoDatabase(10000, membersPerGroup);
    const QString text = state.range(0) == 0 ? QStringLiteral("Vise 01") : QStringLiteral("Cell A");
    GroupTree tree;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree.proxy.setSearchText(QString());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        tree.proxy.setSearchText(text);
        totalMs += milliseconds(timer);
    }
    state.counters["groups_shown"] = tree.proxy.rowCount();
    reportRatio(state, perIteration(state, totalMs));
}
BENCHMARK(BM_Search)->ArgName("group_names")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The list loaded with the group tree following it.
struct LoadedTree
{
    explicit LoadedTree(int fixtures)
    {
        useDemoDatabase(fixtures, membersPerGroup);
        service = std::make_shared<DatabaseService>();
        list = std::make_unique<FixtureViewModel>(service);
        loadCompletely(*list, service->size());
        tree = std::make_unique<GroupTree>(list.get());
        QObject::connect(&tree->model, &FixtureGroupModel::treeChanged, [this] { ++refreshes; });
        QObject::connect(&tree->model, &QAbstractItemModel::dataChanged, [this] { ++iconChanges; });
    }

    void update(int row)
    {
        tree->model.updateFixtureItem(list->index(row, 0), list->index(row, FixtureViewModel::UuidColumn));
    }

    std::shared_ptr<DatabaseService> service;
    std::unique_ptr<FixtureViewModel> list;
    std::unique_ptr<GroupTree> tree;
    int refreshes = 0;
    int iconChanges = 0;
};

// One iteration sets the icons of every fixture once, each to a new status; the tree is read
// again (and its index of rows rebuilt) before each iteration, untimed.
void BM_UpdateFixtureItem(benchmark::State& state)
{
    const int fixtures = static_cast<int>(state.range(0));
    LoadedTree loaded(fixtures);
    double totalMs = 0;
    int refreshes = 0;
    int iconChanges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loaded.tree->model.readData();
        // The blank row 0 names no fixture: this only rebuilds the index of rows.
        loaded.update(0);
        QCoreApplication::processEvents();
        loaded.refreshes = 0;
        loaded.iconChanges = 0;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (int row = 1; row <= loaded.service->size(); ++row)
            loaded.update(row);
        totalMs += milliseconds(timer);
        state.PauseTiming();
        QCoreApplication::processEvents();
        refreshes += loaded.refreshes;
        iconChanges += loaded.iconChanges;
        state.ResumeTiming();
    }
    const double perFixtureMs = perIteration(state, totalMs) / loaded.service->size();
    state.counters["us_per_fixture"] = perFixtureMs * 1e3;
    state.counters["icons_per_fixture"] = perIteration(state, iconChanges) / loaded.service->size();
    state.counters["tree_refreshes"] = perIteration(state, refreshes);
    state.counters["tree_rows"] = loaded.tree->model.rowCount() * (membersPerGroup + 1);
    reportRatio(state, perFixtureMs);
}
BENCHMARK(BM_UpdateFixtureItem)
    ->ArgName("fixtures")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.1);

// The first update after the tree changed, which rebuilds the index of its rows.
void BM_UpdateFixtureItem_AfterChange(benchmark::State& state)
{
    LoadedTree loaded(static_cast<int>(state.range(0)));
    const QModelIndex someGroup = loaded.tree->model.index(loaded.tree->model.rowCount() / 2, 0);
    int row = 0;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loaded.tree->model.reloadGroup(someGroup);
        QCoreApplication::processEvents();
        row = row % loaded.service->size() + 1;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        loaded.update(row);
        totalMs += milliseconds(timer);
    }
    state.counters["tree_rows"] = loaded.tree->model.rowCount() * (membersPerGroup + 1);
    reportRatio(state, perIteration(state, totalMs));
}
BENCHMARK(BM_UpdateFixtureItem_AfterChange)
    ->ArgName("fixtures")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1);

// The main dialog's tidying of the group tree.
void refreshTree(QTreeView& view)
{
    view.expandAll();
    view.resizeColumnToContents(0);
    view.setHeaderHidden(true);
    view.hideColumn(1);
    view.hideColumn(2);
}

void BM_LoadingChain(benchmark::State& state)
{
    const int fixtures = static_cast<int>(state.range(0));
    const bool literal = state.range(1) != 0;
    const bool withView = state.range(2) != 0;
    useDemoDatabase(fixtures, membersPerGroup);
    auto service = std::make_shared<DatabaseService>();
    double totalMs = 0;
    double treeMs = 0;
    int refreshes = 0;
    for (auto _ : state) {
        FixtureViewModel list(service);
        FixtureGroupModel model(&list);
        model.readData();
        FixtureGroupSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setDynamicSortFilter(false);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.sort(0, Qt::AscendingOrder);
        QTreeView view;
        if (withView) {
            view.setModel(&proxy);
            view.resize(400, 600);
            view.show();
            refreshTree(view);
        }
        QCoreApplication::processEvents();
        const auto refresh = [&] {
            ++refreshes;
            proxy.invalidate();
            if (withView)
                refreshTree(view);
        };
        if (literal)
            QObject::connect(&model, &QAbstractItemModel::dataChanged, &view, refresh);
        else
            QObject::connect(&model, &FixtureGroupModel::treeChanged, &view, refresh);
        QObject::connect(&list, &QAbstractItemModel::dataChanged, &model,
                         [&](const QModelIndex& from, const QModelIndex& to) {
                             QElapsedTimer timer;
                             timer.start();
                             model.updateFixtureItem(from, to);
                             treeMs += milliseconds(timer);
                         });
        QElapsedTimer timer;
        timer.start();
        loadCompletely(list, service->size());
        QCoreApplication::processEvents();
        totalMs += milliseconds(timer);
    }
    const double perFixture = 1e3 / fixtures / static_cast<double>(state.iterations());
    state.counters["load_us_per_fixture"] = totalMs * perFixture;
    state.counters["tree_us_per_fixture"] = treeMs * perFixture;
    state.counters["tree_refreshes"] = refreshes / static_cast<double>(state.iterations());
    reportRatio(state, perIteration(state, treeMs));
}
BENCHMARK(BM_LoadingChain)
    ->ArgNames({ "fixtures", "literal", "view" })
    ->Args({ 100, 0, 1 })
    ->Args({ 1000, 0, 1 })
    ->Args({ 10000, 0, 1 })
    ->Args({ 100, 0, 0 })
    ->Args({ 1000, 0, 0 })
    ->Args({ 10000, 0, 0 })
    ->Args({ 100, 1, 1 })
    ->Args({ 1000, 1, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CCncDB::setDatabasePath(QString());
    return 0;
}
