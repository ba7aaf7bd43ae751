// Cost of a Modbus TCP read on loopback: 2,000 function-3 reads of 13 registers against the
// drive simulator, by our master and by libmodbus's own client in the same run. Goal: ours
// within 10 % of libmodbus.
#include "ZorModbus.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <modbus.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kReads = 2000;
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

void BM_ZorModbusRead13(benchmark::State &state)
{
    TZorModbus link;
    TZorModbus_Settings settings;
    settings.Medium = zmmModbusTcp;
    settings.TcpPort = g_port;
    settings.Delay.BetweenCommands = 0;
    settings.Timeout.Response = 1000;
    if (!link.Open(settings)) {
        state.SkipWithError("cannot connect");
        return;
    }
    uint16_t values[kRegisters] = {};
    for (auto _ : state) {
        if (!link.ReadHoldingRegisters(1, kFirstRegister, values)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_ZorModbusRead13)->Iterations(kReads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibmodbusRead13(benchmark::State &state)
{
    modbus_t *context = modbus_new_tcp("127.0.0.1", g_port);
    if (!context || modbus_connect(context) != 0) {
        state.SkipWithError("cannot connect");
        if (context)
            modbus_free(context);
        return;
    }
    modbus_set_slave(context, 1);
    uint16_t values[kRegisters] = {};
    for (auto _ : state) {
        if (modbus_read_registers(context, kFirstRegister, kRegisters, values) != kRegisters) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(values);
    }
    modbus_close(context);
    modbus_free(context);
}
BENCHMARK(BM_LibmodbusRead13)->Iterations(kReads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output as usual, and the total time of each benchmark for the comparison.
class TotalsReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred)
                totals[run.benchmark_name()] = run.real_accumulated_time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> totals;
};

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
    TotalsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.totals.find("BM_ZorModbusRead13/iterations:2000/real_time");
    const auto theirs = reporter.totals.find("BM_LibmodbusRead13/iterations:2000/real_time");
    if (ours != reporter.totals.end() && theirs != reporter.totals.end() && theirs->second > 0) {
        std::printf("%d reads of %d registers: TZorModbus %.1f ms, libmodbus %.1f ms, ratio %.3f\n", kReads,
                    kRegisters, ours->second * 1000, theirs->second * 1000, ours->second / theirs->second);
    }
    benchmark::Shutdown();
    return 0;
}
