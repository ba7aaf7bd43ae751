// The trend recorder's live loop over loopback Modbus TCP against the drive simulator: six
// channels on one node, all in one monitor block, so that a cycle needs one block read.
// Beside it, in the same run, the link alone reading that block back to back. Goal: the loop's
// samples (cycles) per second, with the chart painting at its frame rate, reach at least 0.9
// of the link's block requests per second.
#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "Messages.h"
#include "Oscil.h"
#include "Serial.h"
#include "StripChart.h"
#include "TcpLinkEntries.h"
#include "TemporarySettingsStore.h"
#include "Transmit.h"
#include "VarDrive.h"
#include "ZorUiHelper.h"
#include "uReg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using Transport = DriveSimOptions::Transport;

constexpr int kRunMs = 1500;
constexpr int kMonitorBlock = 5;  // the block of the DC bus voltage and the output signals
// The link's answer time-out (units of 10 ms): 30 s, so that an answer late on a busy machine is
// waited for, never taken for a failed read or asked for again.
constexpr int kAnswerTimeoutEntry = 3000;

// The simulator on loopback TCP and the program's link to it, for one benchmark.
struct Link {
    TemporarySettingsStore store;
    ScopedMessageAnswerer answers;
    DriveSim sim;
    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TSerialSetup> setup;

    bool open(benchmark::State &state)
    {
        DriveSimOptions options;
        options.transport = Transport::Tcp;
        if (!sim.start(options)) {
            state.SkipWithError(sim.errorText().toStdString().c_str());
            return false;
        }
        InitializeDriveModel();
        DriveAddress = 1;
        // The program's link, with the windows it shows during a transfer.
        TDeskServices services;
        RegisterCommWindows(services.link);
        installed.emplace(services);
        setup = std::make_unique<TSerialSetup>(link);
        EnterTcpLink(*setup, sim, {Transport::Tcp, kAnswerTimeoutEntry, false});
        setup->open_communications();
        if (!DriveOnline) {
            state.SkipWithError("the link did not open");
            return false;
        }
        return true;
    }
    ~Link()
    {
        if (setup)
            setup->Close_Communications();
        sim.stop();
        FreeDriveTables();
    }
};

// Block reads of the link alone, per second.
double LinkBlockRate(uint16_t mask)
{
    bool cancel = false;
    int reads = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kRunMs) {
        if (!ReadMonitorBlocks(1, mask, &cancel))
            return 0;
        ++reads;
    }
    return reads / (clock.nsecsElapsed() / 1e9);
}

// Paint events of the chart: the loop is measured with the chart really painting.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Cycles of the recorder's loop per second, six channels in monitor block kMonitorBlock, counted
// for kRunMs from the loop's first block read on (the ratings come first, and take long on a busy
// machine); the chart's paints per second in *paintRate. 0 when the loop ended without reading
// the block: *failure then says what it showed.
double LoopCycleRate(TTrender &trender, TZorModbus &link, ScopedMessageAnswerer &answers, double *paintRate,
                     std::string *failure)
{
    const TMonitorBlockRange block = MonitorBlockRanges[kMonitorBlock - 1];
    int channel = 0;
    for (int signal = block.First; channel < TrendChannelCount; ++signal) {
        if (signal > block.Last)
            signal = block.First;
        const int at = CxComboBoxIndexOfValue(trender.Signal[size_t(channel)], signal);
        if (at > 0)
            trender.Signal[size_t(channel++)]->setCurrentIndex(at);
    }
    PaintCount count;
    trender.OSC1->installEventFilter(&count);
    QElapsedTimer clock;
    QTimer stop;
    stop.setSingleShot(true);
    stop.setInterval(kRunMs);
    QObject::connect(&stop, &QTimer::timeout, &trender, &TTrender::StopBClick);
    // One read of the block per cycle (a fast link gives many cycles per chart point); the
    // first one starts the count. A Modbus TCP frame: MBAP header (7 bytes), function, start.
    const int blockRegister = SignalList[block.First]->PRMADDR;
    int reads = 0, paintsBefore = 0;
    link.SetSendEvent([&](const TZorBuffer &frame) {
        if (frame.size() < 10 || frame[7] != 3 || (uint8_t(frame[8]) << 8 | uint8_t(frame[9])) != blockRegister)
            return;
        if (!clock.isValid()) {
            clock.start();
            stop.start();
            paintsBefore = count.paints;
        }
        ++reads;
    });
    answers.clear();
    // The loop runs beside the event loop until the stop timer's Trender Off has ended it.
    trender.StartBClick();
    while (trender.LoopRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    link.SetSendEvent(nullptr);
    trender.OSC1->removeEventFilter(&count);
    if (!clock.isValid()) {
        *failure = "the recorder read no block: " + answers.texts().join(QLatin1Char('|')).toStdString();
        return 0;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    *paintRate = (count.paints - paintsBefore) / seconds;
    return reads / seconds;
}

void BM_TrendLoopBesideTheLink(benchmark::State &state)
{
    QStandardPaths::setTestModeEnabled(true);
    Link link;
    if (!link.open(state))
        return;
    const uint16_t mask = uint16_t(1u << kMonitorBlock);
    Trend = TrendState();
    TrendOpenedOffline = false;
    auto trender = std::make_unique<TTrender>();
    trender->show();
    QApplication::processEvents();

    double loopRate = 0, linkRate = 0, paintRate = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        // Alternate the two so that a slow moment of the machine hits both alike.
        const double link1 = LinkBlockRate(mask);
        if (link1 <= 0) {
            state.SkipWithError("a read of the link alone failed");
            break;
        }
        double paints = 0;
        std::string failure;
        const double loop = LoopCycleRate(*trender, link.link.Modbus(), link.answers, &paints, &failure);
        if (loop <= 0) {
            state.SkipWithError(failure.c_str());
            break;
        }
        paintRate += paints;
        loopRate += loop;
        linkRate += link1;
        ratios.push_back(loop / link1);
    }
    Trend.StopRequested = true;
    trender.reset();
    QDir(TrendRecordingFolder()).removeRecursively();
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    const double n = double(ratios.size());
    const double median = ratios[ratios.size() / 2];
    state.counters["loop_cycles_per_s"] = loopRate / n;
    state.counters["link_blocks_per_s"] = linkRate / n;
    state.counters["ratio"] = median;
    state.counters["chart_paints_per_s"] = paintRate / n;
    std::printf("trend loop: %.0f cycles/s of six channels with the chart painting %.1f times/s, link alone %.0f "
                "block reads/s, median ratio %.3f (range %.3f..%.3f, goal >= 0.9)\n",
                loopRate / n, paintRate / n, linkRate / n, median, ratios.front(), ratios.back());
}
BENCHMARK(BM_TrendLoopBesideTheLink)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
