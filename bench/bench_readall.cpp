// Read-all at 19,200 baud against the drive simulator holding back every answer for its wire
// time (--wire-time): the program's time next to the bound the wire itself sets for the same
// requests (request and answer bytes x 11 bits / baud, plus the configured delays: the
// transmission delay before each request and the 250 ms pause that ends a read-all).
// Goal: the program within 10 % of the bound.
#include "CommWindows.h"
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
constexpr double kBitsPerByte = 11.0;
constexpr double kFinalPauseSeconds = 0.250;

using Transport = DriveSimOptions::Transport;

// Wire seconds of the logged requests and their answers (RTU frames: 8-byte function-3
// request, answer of address, function, byte count, data and CRC).
double WireSeconds(const QStringList &log)
{
    double bytes = 0;
    for (const QString &line : log) {
        const QStringList frame = line.split(' ', Qt::SkipEmptyParts);
        const int count = frame.size() >= 6 ? frame[4].toInt(nullptr, 16) * 256 + frame[5].toInt(nullptr, 16) : 0;
        bytes += frame.size() + 5 + 2 * count;
    }
    return bytes * kBitsPerByte / kBaud;
}

void BM_ReadAllAt19200(benchmark::State &state)
{
    const Transport transport = Transport(state.range(0));
    QTemporaryDir store;
    ScopedSettingsStoreRoot root(store.path());
    ScopedMessageAnswerer answers;
    DriveSim sim;
    DriveSimOptions options;
    options.transport = transport;
    options.baud = kBaud;
    options.wireTime = true;
    if (!sim.start(options)) {
        state.SkipWithError(sim.errorText().toStdString().c_str());
        return;
    }
    InitializeDriveModel();
    DriveAddress = 1;
    // The program's link, with the windows it shows during a transfer.
    TDriveLink link;
    TDeskServices services;
    RegisterCommWindows(services.link);
    const TDeskInstallation installed(services);
    TSerialSetup setup(link);
    if (transport == Transport::RtuSerial) {
        setup.CommunicationPage->setCurrentWidget(setup.ctsModb);
        setup.ComPort->setCurrentText(sim.serialPort());
        setup.BaudR->setCurrentText(QString::number(kBaud));
        setup.Transmit_Delay->setText("0");
        setup.Response->setText("100");
    } else {
        setup.CommunicationPage->setCurrentWidget(setup.ctsModbTcp);
        setup.cboModbTcp_Medm->setCurrentText("Modbus over TCP");
        setup.IpAddr->setText("127.0.0.1");
        setup.FixedPort502->setText(QString::number(sim.port()));
        setup.Transmit_Delay_Ip->setText("0");
        setup.Response_Delay_Ip->setText("100");
    }
    setup.open_communications();
    if (!DriveOnline) {
        state.SkipWithError("the link did not open");
        return;
    }
    const double delayPerRequest = setup.Modbus().Settings().Delay.BetweenCommands / 1000.0;

    double program = 0, bound = 0;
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
        bound += WireSeconds(log) + log.size() * delayPerRequest + kFinalPauseSeconds;
        requests = int(log.size());
    }
    setup.Close_Communications();
    FreeDriveTables();
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["program_s"] = program / n;
        state.counters["bound_s"] = bound / n;
        state.counters["ratio"] = program / bound;
        state.counters["requests"] = requests;
        std::printf("read-all %s: program %.3f s, wire-time bound %.3f s, ratio %.3f (%d requests)\n",
                    transport == Transport::RtuSerial ? "serial pty" : "RTU over TCP", program / n, bound / n,
                    program / bound, requests);
    }
}
BENCHMARK(BM_ReadAllAt19200)
    ->Arg(int(Transport::RtuOverTcp))
    ->Arg(int(Transport::RtuSerial))
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
