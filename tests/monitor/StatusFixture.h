#pragma once
// Tests of the Status and Fault Diagnoses screen: the real window on a real link to the drive
// simulator (RTU frames over TCP, so that the log reads as the bytes of a serial line), the
// settings store and the per-user folders in temporary places, every message answered by
// the test, and fresh screen state.

#include "DriveLink.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "KeypadSharing.h"
#include "LinkView.h"
#include "Messages.h"
#include "Serial.h"
#include "Status.h"
#include "StatusDisplay.h"
#include "StatusLoop.h"
#include "StatusRounds.h"
#include "TcpLinkEntries.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QComboBox>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

// One request frame of the simulator's log: node, function, first register and count.
struct StatusRequest {
    int node = 0;
    int function = 0;
    int first = 0;
    int count = 0;
    bool operator==(const StatusRequest &) const = default;
};

inline StatusRequest ParseStatusRequest(const QString &line)
{
    const QStringList bytes = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto at = [&](int i) { return i < bytes.size() ? bytes[i].toInt(nullptr, 16) : 0; };
    return {at(0), at(1), at(2) * 256 + at(3), at(4) * 256 + at(5)};
}

inline std::ostream &operator<<(std::ostream &out, const StatusRequest &r)
{
    return out << "node " << r.node << " fn " << r.function << " @" << r.first << " x" << r.count;
}

class StatusScreenTest : public ::testing::Test {
protected:
    StatusScreenTest() { QStandardPaths::setTestModeEnabled(true); }

    void SetUp() override
    {
        ASSERT_TRUE(storeDir.isValid());
        ASSERT_TRUE(programDir.isValid());
        InitializeDriveModel();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        ProgramFolder = programDir.path();
        DriveAddress = 1;
        DriveOnline = false;
        OpenedOffline = false;
        NetworkScanned = false;
        for (STAT_REC &node : NetworkNodes)
            node = STAT_REC{};
        ResetScreenState();
        QFile::remove(EventLogPath());
        setup = std::make_unique<TSerialSetup>(link);
        previousLinkServices = InstallLinkServices({});
    }

    void TearDown() override
    {
        screen.reset();
        if (SerialSetup)
            SerialSetup->Close_Communications();
        setup.reset();
        InstallLinkServices(previousLinkServices);
        sim.stop();
        ResetScreenState();
        NetworkScanned = false;
        for (STAT_REC &node : NetworkNodes)
            node = STAT_REC{};
        DriveOnline = false;
        OpenedOffline = false;
        BusyCount = 0;
        CurrentProjectName.clear();
        CurrentUserName.clear();
        for (INFO_REC &line : ProjectInfoLines)
            line.LINE.clear();
        FreeDriveTables();
        QFile::remove(EventLogPath());
        ProgramFolder.clear();
    }

    static void ResetScreenState()
    {
        StatusScreen = StatusScreenState();
        StatusActive = MonitorActive = TrendActive = KeypadActive = false;
        KeypadTurn = ScreenTurn;
    }

    static QString EventLogPath()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QString::fromLatin1(EventLogFileName));
    }

    // The simulator and the link to it (response time-out responseEntry x 10 ms). The default
    // is patient: a simulator answering late on a busy machine causes no second attempt (one
    // more request in a round); a test that waits out a silent drive chooses a short one.
    void StartDrive(const QStringList &nodes = {}, bool network = false, int responseEntry = PatientResponseEntry)
    {
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuOverTcp;
        options.nodes = nodes;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        EnterTcpLink(*setup, sim, {DriveSimOptions::Transport::RtuOverTcp, responseEntry, network});
    }
    void GoOnline()
    {
        setup->open_communications();
        ASSERT_TRUE(DriveOnline);
        sim.clearRequestLog();
    }

    // The screen, shown as the main window's command shows it.
    TStatFault &ShowScreen()
    {
        screen.reset();
        OpenedOffline = !DriveOnline;
        screen = std::make_unique<TStatFault>();
        screen->show();
        return *screen;
    }

    // Runs "Diagnostics On"; after every display refresh of the loop, step gets the number of
    // the refresh (1, 2, ...) and whether the values were current, and stops the loop by
    // returning false. A loop that refreshes more than limit times is stopped by the test.
    void RunLoop(const std::function<bool(int refresh, bool current)> &step, int limit = 50)
    {
        StatusLoopHooks &hooks = screen->loopHooks();
        const auto refresh = hooks.refresh;
        int count = 0;
        hooks.refresh = [&, refresh](bool current) {
            refresh(current);
            ++count;
            if (!step(count, current) || count >= limit)
                screen->STOPBClick();
        };
        // The loop runs as a background task: the click only starts it.
        screen->StartStatClick();
        if (!WaitUntil([this] { return !screen->LoopTaskRunning(); })) {
            ADD_FAILURE() << "the loop did not end";
            screen->CloseBClick();
        }
        hooks.refresh = refresh;
        EXPECT_LT(count, limit) << "the loop was stopped by the test's limit";
    }

    // A project and one round from a drive that ran forward and then tripped on over-current
    // (fault code 2): inputs S1 and S4 and relay 1 closed, chosen signal values.
    TStatFault &ScreenAfterATrip()
    {
        CurrentProjectName = QStringLiteral("Conveyor <2> & \"C\"");
        CurrentUserName = QStringLiteral("Service engineer");
        ProjectInfoLines[0].LINE = QStringLiteral("Line 4, hall B");
        ProjectInfoLines[1].LINE = QStringLiteral("Checked after the trip");
        StartDrive();
        GoOnline();
        const QPair<int, quint16> registers[] = {{9504, 0x0005}, {9506, 0x0049}, {9507, 4550}, {9509, 2301},
                                                 {9510, 325},    {9511, 12},     {9516, 500},  {9517, 250}};
        for (const auto &[address, value] : registers)
            sim.setReg(1, address, value);
        Command(QStringLiteral("trip 1 2"));
        TStatFault &s = ShowScreen();
        RunLoop([](int, bool) { return false; });
        return s;
    }

    QList<StatusRequest> Requests() const { return ParseStatusRequests(sim.requestLog()); }
    // Frames as the simulator's log or the link's record (LinkAttempts) hold them.
    static QList<StatusRequest> ParseStatusRequests(const QStringList &frames)
    {
        QList<StatusRequest> requests;
        for (const QString &line : frames)
            requests.append(ParseStatusRequest(line));
        return requests;
    }

    void Command(const QString &line)
    {
        const QString reply = sim.command(line);
        ASSERT_TRUE(reply.startsWith(QLatin1String("OK"))) << line.toStdString() << " -> " << reply.toStdString();
    }

    TemporarySettingsStore storeDir;
    QTemporaryDir programDir;
    ScopedMessageAnswerer answers;
    DriveSim sim;
    TDriveLink link;
    TLinkServices previousLinkServices;
    std::unique_ptr<TSerialSetup> setup;
    std::unique_ptr<TStatFault> screen;
};
