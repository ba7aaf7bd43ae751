// Cost of filling the parameter overview with every row of the compiled-in table, of
// switching between its views, of refreshing a few changed rows, and of the report rows,
// beside one read-all from the drive simulator over loopback Modbus TCP: the overview must
// never be the slow part of reading a drive.
#include "CommWindows.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "DeskServices.h"
#include "Messages.h"
#include "Serial.h"
#include "TcpLinkEntries.h"
#include "TemporarySettingsStore.h"
#include "Transmit.h"
#include "uReg.h"
#include "PrmOverview.h"
#include "PrmReport.h"
#include "VarDrive.h"

#include <QApplication>
#include <QLocale>
#include <QLineEdit>
#include <QTabWidget>
#include <QComboBox>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

// The page shown offscreen with the default model's tables, as after start-up.
struct ShownPage {
    // Builds the default model's tables before the page is shown and refreshed, so
    // RefreshAfterTableRebuild finds rows to list; the English (United States) number format fixes
    // how values are written in every run.
    ShownPage()
    {
        InitializeDriveModel();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        ApplicationStarted = true;
        page.resize(1280, 720);
        page.show();
        page.RefreshAfterTableRebuild();
    }
    // Frees the tables the constructor built, so each benchmark, with its own ShownPage, starts
    // from freshly built tables.
    ~ShownPage()
    {
        ApplicationStarted = false;
        FreeDriveTables();
    }
    // Lets the grid lay out and paint what changed.
    static void Draw() { QApplication::processEvents(); }

    TParameterOverview page;
};

} // namespace

static void BM_OverviewFillAllRows(benchmark::State &state)
{
    ShownPage shown;
    for (auto _ : state) {
        // Each iteration refills the whole tree from its root and then draws, so the timing covers
        // both the model's fill and the grid's layout and paint.
        shown.page.Update_Parameter_Table(TreeRootIndex, 1, ofmProgram, true);
        ShownPage::Draw();
    }
    // The row count of the last fill, to read the timing against.
    state.counters["rows"] = shown.page.model()->rowCount();
}
BENCHMARK(BM_OverviewFillAllRows)->Unit(benchmark::kMillisecond);

static void BM_OverviewSwitchViews(benchmark::State &state)
{
    ShownPage shown;
    for (auto _ : state) {
        shown.page.selectGroup(3);
        ShownPage::Draw();
        shown.page.ModifiedParametersClick();
        ShownPage::Draw();
        shown.page.SearchFor(QStringLiteral("time"));
        ShownPage::Draw();
        shown.page.MemorySettings1Click();
        ShownPage::Draw();
    }
    // Four view changes per iteration; an iteration-invariant rate reports four times the
    // iterations over the elapsed time, that is, switches per second.
    state.counters["switches"] = benchmark::Counter(4, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OverviewSwitchViews)->Unit(benchmark::kMillisecond);

static void BM_OverviewComparisonView(benchmark::State &state)
{
    ShownPage shown;
    // Done once before timing, so each iteration measures only building and drawing the comparison
    // view.
    CopyProgramToTransferColumn();
    for (auto _ : state) {
        shown.page.ShowComparison();
        ShownPage::Draw();
    }
}
BENCHMARK(BM_OverviewComparisonView)->Unit(benchmark::kMillisecond);

static void BM_OverviewRefreshChangedRows(benchmark::State &state)
{
    ShownPage shown;
    const QList<int> rows = OverviewParameters(ParameterList);
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            // Five rows per iteration, 37 apart in the overview's list, shifted by five each step:
            // step 0 marks positions 0, 37, 74, 111 and 148, and step 1 marks 5, 42 and so on
            // (each modulo the row count), so different rows change each time.
            const int n = rows[(step * 5 + i * 37) % rows.size()];
            ParameterList[n]->Refresh_Prm = true;
        }
        ++step;
        shown.page.RefreshChangedRows();
        ShownPage::Draw();
    }
}
BENCHMARK(BM_OverviewRefreshChangedRows)->Unit(benchmark::kMicrosecond);

static void BM_ParameterReportRows(benchmark::State &state)
{
    ShownPage shown;
    // DoNotOptimize keeps the built rows, so the call cannot be dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(ParameterReportRows(ParameterList, ofmProgram, {}));
}
BENCHMARK(BM_ParameterReportRows)->Unit(benchmark::kMillisecond);

static void BM_ReadAllLoopbackTcp(benchmark::State &state)
{
    // Declared before the simulator and the page, so both are destroyed first while the settings
    // store and message answerer still exist.
    TemporarySettingsStore store;
    ScopedMessageAnswerer answers;
    DriveSim sim;
    if (!sim.start()) {
        state.SkipWithError(sim.errorText().toStdString().c_str());
        return;
    }
    ShownPage shown;
    DriveAddress = 1;
    // The program's link, with the windows it shows during a transfer.
    TDriveLink link;
    TDeskServices services;
    RegisterCommWindows(services.link);
    const TDeskInstallation installed(services);
    TSerialSetup setup(link);
    // Plain Modbus TCP frames, with no response entry and no multi-drop.
    EnterTcpLink(setup, sim, {.frames = DriveSimOptions::Transport::Tcp, .responseEntry = {}, .multiDrop = {}});
    setup.open_communications();
    // open_communications sets DriveOnline only when the drive answered.
    if (!DriveOnline) {
        state.SkipWithError("the link did not open");
        return;
    }
    for (auto _ : state) {
        if (!ReceiveAllParameters(ParameterList, 0)) {
            state.SkipWithError("read-all failed");
            break;
        }
    }
    setup.Close_Communications();
}
// Three iterations only, since each one is a whole read-all over the link.
BENCHMARK(BM_ReadAllLoopbackTcp)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
