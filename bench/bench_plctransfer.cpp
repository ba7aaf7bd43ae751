// A whole PLC program read from the drive and written back (62 and 61 requests) against the
// drive simulator: over loopback Modbus TCP, and at 19,200 baud with the simulator holding
// back every answer for its wire time, where the program's time stands beside the bound the
// wire itself sets for the same requests and beside a plain client replaying the same frames to
// the same simulator in the same run (WireReplay.h). Goal: within 1.05 of the replay.
#include "BenchLink.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "Messages.h"
#include "PlcDrive.h"
#include "PlcLinkRequests.h"
#include "Serial.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kBaud = 19200;
using Transport = DriveSimOptions::Transport;

const char *TransportName(Transport transport)
{
    switch (transport) {
    case Transport::Tcp: return "loopback TCP";
    case Transport::RtuOverTcp: return "RTU over TCP at 19,200 baud";
    default: return "serial pty at 19,200 baud";
    }
}

void BM_PlcProgramReadAndWrite(benchmark::State &state)
{
    const Transport transport = Transport(state.range(0));
    const bool wireTime = transport != Transport::Tcp;
    BenchDrive drive;
    if (const std::string error = drive.start(transport, kBaud, wireTime); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    DriveSim &sim = drive.sim;
    TPlcLinkRequests link(&drive.link);
    const Plc::PlcDriveImage image = Plc::EncodeDriveImage(Plc::EmptyLadder(), 0).image;
    bool aborted = false;
    const Plc::TransferWatch watch{&aborted, {}, {}};

    double program = 0, bound = 0, replay = 0;
    int requests = 0;
    for (auto _ : state) {
        sim.clearRequestLog();
        QElapsedTimer timer;
        timer.start();
        Plc::PlcDriveImage read;
        const bool ok = Plc::ReadDriveImage(link, read, watch) && Plc::WriteDriveImage(link, image, watch);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("the transfer failed");
            break;
        }
        const QStringList log = sim.requestLog();
        state.SetIterationTime(seconds);
        program += seconds;
        bound += WireSeconds(log, kBaud);
        requests = int(log.size());
        if (!wireTime)
            continue;
        const double replayed = drive.replay(log, 0, 0);
        if (replayed < 0) {
            state.SkipWithError("the replay got no answer");
            break;
        }
        replay += replayed;
    }
    const double n = double(state.iterations());
    if (n <= 0)
        return;
    state.counters["program_s"] = program / n;
    state.counters["requests"] = requests;
    if (!wireTime) {
        std::printf("PLC program read and write, %s: %.3f s (%d requests)\n", TransportName(transport), program / n,
                    requests);
        return;
    }
    state.counters["bound_s"] = bound / n;
    state.counters["replay_s"] = replay / n;
    state.counters["ratio"] = program / bound;
    state.counters["replay_ratio"] = program / replay;
    std::printf("PLC program read and write, %s: program %.3f s, wire-time bound %.3f s, plain replay %.3f s; "
                "program/bound %.3f, program/replay %.3f, replay/bound %.3f (%d requests)\n",
                TransportName(transport), program / n, bound / n, replay / n, program / bound, program / replay,
                replay / bound, requests);
}
BENCHMARK(BM_PlcProgramReadAndWrite)
    ->Arg(int(Transport::Tcp))
    ->Arg(int(Transport::RtuOverTcp))
    ->Arg(int(Transport::RtuSerial))
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
