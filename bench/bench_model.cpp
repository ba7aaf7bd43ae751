// Cost of building the drive tables at start-up and of rebuilding them in place after a
// change of drive model or software version.
#include "DriveSize.h"
#include "VarDrive.h"

#include <benchmark/benchmark.h>

static void BM_BuildDriveTablesFirst(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ResetDriveData();
        ClearRegistrationMarks();
        BuildDriveModelList();
        state.ResumeTiming();
        BuildDriveTables(FirstBuildMode);
    }
    FreeDriveTables();
}
BENCHMARK(BM_BuildDriveTablesFirst)->Unit(benchmark::kMicrosecond);

static void BM_BuildDriveTablesRebuild(benchmark::State &state)
{
    InitializeDriveModel();
    const int codes[] = {1205, 401};
    int i = 0;
    for (auto _ : state) {
        DriveModelCode = codes[i++ % 2];
        BuildDriveTables(RebuildMode);
    }
    FreeDriveTables();
}
BENCHMARK(BM_BuildDriveTablesRebuild)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
