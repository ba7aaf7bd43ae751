#pragma once
// The program's link opened to the drive simulator for a benchmark, and the time the wire
// itself needs for the logged requests.
#include "CommWindows.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "Messages.h"
#include "Serial.h"
#include "TcpLinkEntries.h"
#include "TemporarySettingsStore.h"
#include "VarDrive.h"
#include "uReg.h"
#include "WireReplay.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTabWidget>

#include <memory>
#include <benchmark/benchmark.h>

#include <string>

inline constexpr double kBitsPerByte = 11.0;

// Wire seconds of the logged RTU requests and their answers at baud: a function-3 answer
// is address, function, byte count, data and CRC; a function-16 answer is 8 bytes.
inline double WireSeconds(const QStringList &log, int baud)
{
    double bytes = 0;
    for (const QString &line : log) {
        const QStringList frame = line.split(' ', Qt::SkipEmptyParts);
        const int function = frame.size() >= 2 ? frame[1].toInt(nullptr, 16) : 0;
        const int count = frame.size() >= 6 ? frame[4].toInt(nullptr, 16) * 256 + frame[5].toInt(nullptr, 16) : 0;
        bytes += frame.size() + (function == 16 ? 8 : 5 + 2 * count);
    }
    return bytes * kBitsPerByte / baud;
}

// A settings store of its own, the drive simulator and the program's link opened to it.
struct BenchDrive {
    TemporarySettingsStore store;
    ScopedMessageAnswerer answers;
    DriveSim sim;
    // The program's link, with the windows it shows during a transfer.
    TDriveLink link;
    TDeskServices services;
    std::unique_ptr<TDeskInstallation> installed;
    TSerialSetup setup{link};

    // Empty when the link is open, else what went wrong.
    std::string start(DriveSimOptions::Transport transport, int baud, bool wireTime)
    {
        this->transport = transport;
        DriveSimOptions options;
        options.transport = transport;
        options.baud = baud;
        options.wireTime = wireTime;
        if (!sim.start(options))
            return sim.errorText().toStdString();
        InitializeDriveModel();
        DriveAddress = 1;
        RegisterCommWindows(services.link);
        installed = std::make_unique<TDeskInstallation>(services);
        if (transport == DriveSimOptions::Transport::RtuSerial) {
            setup.CommunicationPage->setCurrentWidget(setup.ctsModb);
            setup.ComPort->setCurrentText(sim.serialPort());
            setup.BaudR->setCurrentText(QString::number(baud));
            setup.Transmit_Delay->setText("0");
            setup.Response->setText("100");
        } else {
            EnterTcpLink(setup, sim, {transport, PatientResponseEntry, {}});
        }
        setup.open_communications();
        return DriveOnline ? std::string() : std::string("the link did not open");
    }
    // start() for a benchmark: false, the benchmark skipped with the reason, when it failed.
    bool startFor(benchmark::State &state, DriveSimOptions::Transport transport, int baud, bool wireTime)
    {
        const std::string error = start(transport, baud, wireTime);
        if (!error.empty())
            state.SkipWithError(error.c_str());
        return error.empty();
    }
    // The seconds a plain client takes for the same frames to the same simulator (see
    // WireReplayClient), -1 when it fails. The program's serial port is closed meanwhile:
    // two readers on one pty would take each other's bytes.
    double replay(const QStringList &log, double delaySeconds, double finalPauseSeconds)
    {
        const bool serial = transport == DriveSimOptions::Transport::RtuSerial;
        if (serial)
            setup.Close_Communications();
        double seconds = -1;
        {
            WireReplayClient client;
            if (serial ? client.openSerial(sim.serialPort()) : client.connectTcp(sim.port()))
                seconds = client.replay(log, delaySeconds, finalPauseSeconds);
        }
        if (serial)
            setup.open_communications();
        sim.clearRequestLog();
        return seconds;
    }
    DriveSimOptions::Transport transport = DriveSimOptions::Transport::Tcp;
    ~BenchDrive()
    {
        setup.Close_Communications();
        FreeDriveTables();
    }
};

// A benchmark of an RTU line, on RTU over TCP and on the serial line, three runs each that it
// times itself: BENCHMARK(...)->Apply(OnRtuLines).
inline void OnRtuLines(benchmark::internal::Benchmark *run)
{
    run->Arg(int(DriveSimOptions::Transport::RtuOverTcp))
        ->Arg(int(DriveSimOptions::Transport::RtuSerial))
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// The benchmarks of the program under a Qt application (offscreen unless a platform is set).
inline int RunQtBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
