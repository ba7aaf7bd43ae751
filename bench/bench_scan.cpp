// The network scan's probe of an address without a drive, as the scan makes it, on a serial line
// at 19,200 baud (the simulator with its wire-time emulation) and over RTU over TCP, at the
// Communication Setup's default response time (100 ms) and no transmission delay: the time per
// silent address beside the bound its two attempts set (each its response time and the wait
// after a failed attempt, twice the response time). A line that answers whole or stays silent
// is not waited on beyond that.
// Goal: the time per silent address within 5 % of the bound.
#include "BenchLink.h"
#include "NetworkScan.h"
#include "Transmit.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kBaud = 19200;
constexpr int kResponseEntry = 10; // the default: 100 ms
constexpr int kFirstSilent = 2;    // the simulator's one drive is at address 1
constexpr int kLastSilent = 5;

using Transport = DriveSimOptions::Transport;

void BM_ProbeSilentAddresses(benchmark::State &state)
{
    const Transport transport = Transport(state.range(0));
    BenchDrive drive;
    if (!drive.startFor(state, transport, kBaud, true))
        return;
    TSerialSetup &setup = drive.setup;
    (transport == Transport::RtuSerial ? setup.Response : setup.Response_Delay_Ip)
        ->setText(QString::number(kResponseEntry));
    setup.open_communications();
    if (!DriveOnline) {
        state.SkipWithError("the link did not open");
        return;
    }
    const TZorModbus_Settings &settings = setup.Modbus().Settings();
    // Two attempts, each: the pause before it, the response time, the wait after it failed.
    const double bound =
        2 * (settings.Delay.BetweenCommands + settings.Timeout.Response + settings.Delay.TransientError) / 1000.0;
    const int addresses = kLastSilent - kFirstSilent + 1;

    double program = 0;
    ScanCancelled = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int address = kFirstSilent; address <= kLastSilent; ++address) {
            if (ProbeNetworkNode(uint8_t(address), &ScanCancelled) >= 0) {
                state.SkipWithError("a silent address answered");
                return;
            }
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        program += seconds / addresses;
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["per_address_s"] = program / n;
        state.counters["bound_s"] = bound;
        state.counters["ratio"] = program / n / bound;
        std::printf("scan %s: %.3f s per silent address, bound %.3f s, ratio %.3f\n",
                    transport == Transport::RtuSerial ? "serial pty" : "RTU over TCP", program / n, bound,
                    program / n / bound);
    }
}
BENCHMARK(BM_ProbeSilentAddresses)->Apply(OnRtuLines);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
