// The fixture service's own cost per fixture on top of the host commands it runs:
// getFixtureInfo for every fixture of a demo database, against the same three
// command runs made directly on the host's execution object.
#include "CCncDB.h"
#include "FixtureCommands.h"
#include "FixtureManager.h"
#include "HostCommandRuns.h"
#include "MdbDemo.h"
#include "Quinteluser.h"
#include "xmldb.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The demo database is written with this many fixtures. The loops run over the names listFixtures
// returns, so the item counts follow that list.
constexpr int kFixtures = 1000;

struct Demo
{
    QTemporaryDir folder;
    QStringList names;

    // The user folder and database path are set before the demo is written there. The fixture
    // commands are registered before FixtureManager lists the fixtures.
    Demo()
    {
        quintel::user::setUserFolder(folder.path());
        const QString database = folder.filePath(QStringLiteral("machine.mdb.xml"));
        CCncDB::setDatabasePath(database);
        mdbdemo::Options options;
        options.fixtures = kFixtures;
        options.groups = 10;
        mdbdemo::writeDemo(database, options);
        quintel::commands::registerFixtureCommands();
        names = FixtureManager().listFixtures();
    }
};

Demo& demo()
{
    // A function-local static is built on its first call and then shared by all three benchmarks.
    // Its temporary folder is removed when the program exits.
    static Demo instance;
    return instance;
}

void serviceGetFixtureInfo(benchmark::State& state)
{
    FixtureManager service;
    for (auto _ : state) {
        for (const QString& name : demo().names)
            benchmark::DoNotOptimize(service.getFixtureInfo(name));
    }
    // Items are fixtures, giving a per-fixture rate: 5 iterations over 1000 names report 5000
    // items.
    state.SetItemsProcessed(state.iterations() * demo().names.size());
}

void bareCommandRuns(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QString& name : demo().names)
            hostCommandRuns(name);
    }
    state.SetItemsProcessed(state.iterations() * demo().names.size());
}

void databaseLookup(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QString& name : demo().names)
            benchmark::DoNotOptimize(xmldb::getFixture(CCncDB::create(), name.toLocal8Bit().toStdString()));
    }
    state.SetItemsProcessed(state.iterations() * demo().names.size());
}

} // namespace

// Benchmarks run in the order they are registered: direct lookup, bare host runs, then the
// service.
BENCHMARK(databaseLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(bareCommandRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(serviceGetFixtureInfo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The Qt application object exists for the whole run, before any benchmark builds the demo.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
