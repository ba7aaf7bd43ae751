// Read-all at 19,200 baud against the drive simulator holding back every answer for its wire
// time (--wire-time): the program's time next to the bound the wire itself sets for the same
// requests (request and answer bytes x 11 bits / baud, plus the configured delays: the
// transmission delay before each request and the 250 ms pause that ends a read-all).
// Beside it, a plain client replays the same frames to the same simulator in the same run
// (WireReplay.h): the program over the replay is what the program itself adds.
// Goal: the program within 5 % of the replay.
#include "BenchLink.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "GaugeTr.h"
#include "DeskServices.h"
#include "Messages.h"
#include "Serial.h"
#include "Transmit.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kBaud = 19200;
constexpr double kFinalPauseSeconds = 0.250;

using Transport = DriveSimOptions::Transport;

void BM_ReadAllAt19200(benchmark::State &state)
{
    const Transport transport = Transport(state.range(0));
    BenchDrive drive;
    if (!drive.startFor(state, transport, kBaud, true))
        return;
    DriveSim &sim = drive.sim;
    TSerialSetup &setup = drive.setup;
    const double delayPerRequest = setup.Modbus().Settings().Delay.BetweenCommands / 1000.0;

    double program = 0, bound = 0, replay = 0;
    int requests = 0;
    for (auto _ : state) {
        sim.clearRequestLog();
        QElapsedTimer timer;
        timer.start();
        const bool ok = ReceiveAllParameters(ParameterList, 0);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("read-all failed");
            break;
        }
        const QStringList log = sim.requestLog();
        state.SetIterationTime(seconds);
        program += seconds;
        bound += WireSeconds(log, kBaud) + log.size() * delayPerRequest + kFinalPauseSeconds;
        requests = int(log.size());
        const double replayed = drive.replay(log, delayPerRequest, kFinalPauseSeconds);
        if (replayed < 0) {
            state.SkipWithError("the replay got no answer");
            break;
        }
        replay += replayed;
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["program_s"] = program / n;
        state.counters["bound_s"] = bound / n;
        state.counters["replay_s"] = replay / n;
        state.counters["ratio"] = program / bound;
        state.counters["replay_ratio"] = program / replay;
        state.counters["requests"] = requests;
        std::printf("read-all %s: program %.3f s, wire-time bound %.3f s, plain replay %.3f s; "
                    "program/bound %.3f, program/replay %.3f, replay/bound %.3f (%d requests)\n",
                    transport == Transport::RtuSerial ? "serial pty" : "RTU over TCP", program / n, bound / n,
                    replay / n, program / bound, program / replay, replay / bound, requests);
    }
}
BENCHMARK(BM_ReadAllAt19200)->Apply(OnRtuLines);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
