// Cost of a Modbus TCP read on loopback: function-3 reads of 13 registers against the drive
// simulator, by our master and by libmodbus's own client in the same run. The two take
// turns in short batches (ours, libmodbus, ours, libmodbus, ...), so that a busy moment of a
// shared machine falls on both alike; the result is the median of the paired ratios with
// their spread. Goal: ours within 5 % of libmodbus.
#include "ZorModbus.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kBatches = 40;      // pairs of batches
constexpr int kBatchReads = 50;   // 2,000 reads of each client in all
constexpr int kRegisters = 13;
constexpr uint16_t kFirstRegister = 9504; // status and monitor block

quint16 g_port = 0;

// The simulator as a child process on a free port; stopped by its PID.
class Simulator
{
public:
    ~Simulator()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start()
    {
        m_process.setProgram(QStringLiteral(K730_BUILD_DIR "/tools/drivesim/k730-drivesim"));
        m_process.setArguments({QStringLiteral("--tcp"), QStringLiteral("0")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        while (m_process.waitForReadyRead(10000)) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("READY tcp=")) {
                    g_port = quint16(line.mid(10).toUInt());
                    return g_port != 0;
                }
            }
        }
        return false;
    }

private:
    QProcess m_process;
};

// Seconds one batch of reads took; negative when a read failed.
double TimeBatch(const std::function<bool()> &read)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatchReads; ++i) {
        if (!read())
            return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Quantile(std::vector<double> sorted, double q)
{
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const double position = q * double(sorted.size() - 1);
    const size_t below = size_t(position);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - double(below));
}

struct Result {
    std::vector<double> ratios;
    double ours = 0, theirs = 0;
} g_result;

void BM_AlternatingBatchesRead13(benchmark::State &state)
{
    TZorModbus link;
    TZorModbus_Settings settings;
    settings.Medium = zmmModbusTcp;
    settings.TcpPort = g_port;
    settings.Delay.BetweenCommands = 0;
    settings.Timeout.Response = 1000;
    modbus_t *context = modbus_new_tcp("127.0.0.1", g_port);
    if (!link.Open(settings) || !context || modbus_connect(context) != 0) {
        state.SkipWithError("cannot connect");
        if (context)
            modbus_free(context);
        return;
    }
    modbus_set_slave(context, 1);
    uint16_t values[kRegisters] = {};
    const auto ours = [&] { return link.ReadHoldingRegisters(1, kFirstRegister, values); };
    const auto theirs = [&] { return modbus_read_registers(context, kFirstRegister, kRegisters, values) == kRegisters; };
    g_result = {};
    for (auto _ : state) {
        const double a = TimeBatch(ours);
        const double b = TimeBatch(theirs);
        if (a < 0 || b <= 0) {
            state.SkipWithError("read failed");
            break;
        }
        g_result.ours += a;
        g_result.theirs += b;
        g_result.ratios.push_back(a / b);
        benchmark::DoNotOptimize(values);
    }
    state.counters["median_ratio"] = Quantile(g_result.ratios, 0.5);
    modbus_close(context);
    modbus_free(context);
}
BENCHMARK(BM_AlternatingBatchesRead13)->Iterations(kBatches)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Simulator simulator;
    if (!simulator.start()) {
        std::fprintf(stderr, "The drive simulator did not start.\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    const std::vector<double> &r = g_result.ratios;
    if (!r.empty()) {
        std::printf("%zu paired batches of %d reads of %d registers (TZorModbus / libmodbus):\n", r.size(),
                    kBatchReads, kRegisters);
        std::printf("  median ratio %.3f, interquartile %.3f-%.3f, 10-90 %% %.3f-%.3f\n", Quantile(r, 0.5),
                    Quantile(r, 0.25), Quantile(r, 0.75), Quantile(r, 0.1), Quantile(r, 0.9));
        std::printf("  totals: TZorModbus %.1f ms, libmodbus %.1f ms\n", g_result.ours * 1000,
                    g_result.theirs * 1000);
    }
    benchmark::Shutdown();
    return 0;
}
