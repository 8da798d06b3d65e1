// The fixture service's own cost per fixture on top of the host commands it runs:
// getFixtureInfo for every fixture of a demo database, against the same three
// command runs made directly on the host's execution object.
#include "CCncDB.h"
#include "FixtureCommands.h"
#include "FixtureManager.h"
#include "MdbDemo.h"
#include "QuintaskExec.h"
#include "xmldb.h"
#include "Quinteluser.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFixtures = 1000;

struct Demo
{
    QTemporaryDir folder;
    QStringList names;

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
    state.SetItemsProcessed(state.iterations() * demo().names.size());
}

void bareCommandRuns(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QString& name : demo().names) {
            const QByteArray local = name.toLocal8Bit();
            CQuintaskExec* exec = GetQuintaskExec("GET FIXTURE INFO", true, true);
            CString factoryId, identNo, expiry, calibrated, image;
            int status = 0, calibrationStatus = 0;
            double x = 0, y = 0, z = 0, a = 0, b = 0, c = 0;
            exec->InitExec();
            exec->ResetParameterAlgEx();
            exec->SetParameterAlgEx("NAME", local.constData());
            exec->SetParameterAlgEx("&FACTORY_ID", &factoryId);
            exec->SetParameterAlgEx("&IDENT_NO", &identNo);
            exec->SetParameterAlgEx("&STATUS", &status);
            exec->SetParameterAlgEx("&EXPIRY_DATE", &expiry);
            exec->SetParameterAlgEx("&CALIBRATION_DATE", &calibrated);
            exec->SetParameterAlgEx("&CALIBRATION_STATUS", &calibrationStatus);
            exec->ExecAlgEx(false);
            try {
                exec->ResetParameterAlgEx();
                exec->SetParameterAlgEx("NAME", local.constData());
                exec->SetParameterAlgEx("&IMAGE_PATH", &image);
                exec->ExecAlgEx(false);
            } catch (const char*) {
            }
            exec->ResetParameterAlgEx();
            exec->SetParameterAlgEx("NAME", local.constData());
            exec->SetParameterAlgEx("&X", &x);
            exec->SetParameterAlgEx("&Y", &y);
            exec->SetParameterAlgEx("&Z", &z);
            exec->SetParameterAlgEx("&A", &a);
            exec->SetParameterAlgEx("&B", &b);
            exec->SetParameterAlgEx("&C", &c);
            exec->ExecAlgEx(false);
            benchmark::DoNotOptimize(status);
        }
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

BENCHMARK(databaseLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(bareCommandRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(serviceGetFixtureInfo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
