#pragma once
// Tests of the Keypad window against the drive simulator over Modbus TCP: the drive model of
// the default drive, a settings store in a temporary folder, the "Communication Setup" that
// opens the link, every message answered by the test and the activity log recorded. Polls are
// made by calling the poll timer's handler, so each test decides when the keypad polls.

#include "DriveSim.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "KeypadKey.h"
#include "KeypadPanel.h"
#include "KeypadSharing.h"
#include "Led.h"
#include "LinkView.h"
#include "Messages.h"
#include "OperatorPanel.h"
#include "Serial.h"
#include "TcpLinkEntries.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "VarDrive.h"
#include "WidgetInput.h"
#include "uReg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

// Registers of the default drive.
namespace Reg {
inline constexpr int RunSource = 2;          // 00-02
inline constexpr int FrequencySource = 5;    // 00-05
inline constexpr int MaximumFrequency = 258; // 01-02
inline constexpr int CommandWord = 9473;
inline constexpr int FrequencyCommand = 9474;
inline constexpr int Status = 9504;
inline constexpr int FaultCode = 9505;
inline constexpr int FrequencyReference = 9507;
inline constexpr int OutputFrequency = 9508;
inline constexpr int OutputVoltage = 9509;
inline constexpr int DcBusVoltage = 9510;
inline constexpr int OutputCurrent = 9511;
inline constexpr int AnalogAi1 = 9516;
} // namespace Reg

// One request of the simulator's log (Modbus TCP): function, first register, the first value
// written by a function-16 request.
struct KeypadRequest {
    int function = 0;
    int first = 0;
    int value = -1;
    bool operator==(const KeypadRequest &) const = default;
};
inline std::ostream &operator<<(std::ostream &os, const KeypadRequest &r)
{
    return os << (r.function == 16 ? "write " : "read ") << r.first << (r.function == 16 ? "=" : "")
              << (r.function == 16 ? std::to_string(r.value) : std::string());
}
inline KeypadRequest Read(int reg) { return {3, reg, -1}; }
inline KeypadRequest Write(int reg, int value) { return {16, reg, value}; }

class KeypadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(storeDir.isValid());
        InitializeDriveModel();
        DriveAddress = 1;
        DriveOnline = OpenedOffline = NetworkScanned = false;
        // A failed request is the keypad's business here, not the "Error Detected" dialog's.
        OptionIgnoreCommErrors = true;
        OptionConfirmRun = OptionConfirmStop = OptionConfirmReset = OptionConfirmReference = false;
        OptionConfirmDirection = false;
        OptionConfirmCloseOperator = true;
        ResetSharing();
        setup = std::make_unique<TSerialSetup>(link);
        TLinkServices services;
        services.logActivity = [this](const QString &text) { activity << text; };
        previousLinkServices = InstallLinkServices(services);
    }
    void TearDown() override
    {
        panel.reset();
        setup.reset();
        DriveOnline = OpenedOffline = NetworkScanned = false;
        OptionIgnoreCommErrors = false;
        InstallLinkServices(previousLinkServices);
        SetKeypadWindowHooks({});
        ResetSharing();
        FreeDriveTables();
        sim.stop();
    }
    static void ResetSharing()
    {
        Keypad = KeypadState();
        KeypadTurn = ScreenTurn;
        KeypadActive = MonitorActive = StatusActive = TrendActive = false;
    }

    // The simulator on Modbus TCP, the link opened; the request log starts empty.
    void GoOnline(const QStringList &extraArgs = {})
    {
        DriveSimOptions options;
        options.extraArgs = extraArgs;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        EnterTcpLink(*setup, sim, {.frames = DriveSimOptions::Transport::Tcp, .multiDrop = {}});
        setup->open_communications();
        ASSERT_TRUE(DriveOnline);
        sim.clearRequestLog();
    }
    // Opens the link again with another answer time-out, as a user changing it in the
    // Communication Setup.
    void ReopenWithResponse(int responseEntry)
    {
        setup->Response_Delay_Ip->setText(QString::number(responseEntry));
        setup->open_communications();
        ASSERT_TRUE(DriveOnline);
    }
    // The run command and the reference from the serial link (00-02 = 2, 00-05 = 5).
    void SerialControl(bool on)
    {
        sim.setReg(1, Reg::RunSource, on ? 2 : 0);
        sim.setReg(1, Reg::FrequencySource, on ? 5 : 0);
    }
    void Command(const QString &line)
    {
        const QString reply = sim.command(line);
        ASSERT_TRUE(reply.startsWith(QStringLiteral("OK"))) << line.toStdString() << " -> " << reply.toStdString();
    }

    // The keypad window shown as the main window shows it (its show steps run); the poll
    // timer stays with the test.
    TOperatorPanel &Show()
    {
        if (!panel)
            panel = std::make_unique<TOperatorPanel>();
        panel->show();
        // Stopped before the messages run: on a busy machine the poll's 10 ms are over by
        // then, and a poll of its own would move the panel on before the test's first.
        panel->Timer1->stop();
        QApplication::processEvents();
        return *panel;
    }
    // Polls run as background tasks: each is waited for, and the timer its end restarts is
    // kept from polling on its own.
    void Poll(int count = 1)
    {
        const int interval = panel->Timer1->interval();
        panel->Timer1->setInterval(LoadedMachineWaitMs);
        for (int i = 0; i < count; ++i) {
            panel->Timer1Timer();
            EXPECT_TRUE(WaitUntil([this] { return !panel->PollRunning(); })) << "the poll did not end";
            panel->Timer1->stop();
        }
        panel->Timer1->setInterval(interval);
    }
    // Polls from a fresh request log; the requests they made.
    QList<KeypadRequest> PollAndLog(int count = 1)
    {
        sim.clearRequestLog();
        Poll(count);
        return Requests();
    }
    // The requests in the log, each once however many attempts it took (an answer late on a
    // loaded machine costs a second attempt): on Modbus TCP every attempt of a request carries
    // its transaction identifier.
    QList<KeypadRequest> Requests() { return Logged(false); }
    // Every attempt in the log.
    QList<KeypadRequest> Attempts() { return Logged(true); }
    QList<KeypadRequest> Logged(bool everyAttempt)
    {
        sim.command(QStringLiteral("ping"));
        QList<KeypadRequest> requests;
        int lastTransaction = -1;
        for (const QString &line : sim.requestLog()) {
            const QStringList bytes = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const auto at = [&](int i) { return i < bytes.size() ? bytes[i].toInt(nullptr, 16) : 0; };
            const int transaction = at(0) * 256 + at(1);
            if (!everyAttempt && transaction == std::exchange(lastTransaction, transaction))
                continue;
            KeypadRequest request{at(7), at(8) * 256 + at(9), -1};
            if (request.function == 16)
                request.value = at(13) * 256 + at(14);
            requests.append(request);
        }
        return requests;
    }
    // The requests of a poll after the refresh of the scale values at its start.
    static QList<KeypadRequest> AfterScaleRefresh(const QList<KeypadRequest> &requests)
    {
        const QList<KeypadRequest> scale{Read(Reg::MaximumFrequency), Read(513), Read(257)};
        if (requests.mid(0, scale.size()) != scale) {
            ADD_FAILURE() << "a poll starts with the scale values";
            return requests;
        }
        return requests.mid(scale.size());
    }
    // The writes among the requests.
    static QList<KeypadRequest> Writes(const QList<KeypadRequest> &requests)
    {
        QList<KeypadRequest> writes;
        for (const KeypadRequest &r : requests) {
            if (r.function == 16)
                writes.append(r);
        }
        return writes;
    }
    // Online with serial control, one poll made: the keys act.
    TOperatorPanel &ShowUnderSerialControl()
    {
        GoOnline();
        SerialControl(true);
        Show();
        Poll();
        EXPECT_TRUE(panel->CSEQ->isOn());
        return *panel;
    }

    // The drive runs from the keypad; STOP is pressed, and the drive will refuse it.
    void PressAStopThatFails()
    {
        ShowUnderSerialControl();
        ClickWidget(panel->RUN1);
        Poll();
        ASSERT_TRUE(panel->RUNLED->isOn());
        ClickWidget(panel->STOP1);
        Command(QStringLiteral("unmap 1 9473"));
    }

    TemporarySettingsStore storeDir;
    ScopedMessageAnswerer answers;
    DriveSim sim;
    TDriveLink link;
    TLinkServices previousLinkServices;
    std::unique_ptr<TSerialSetup> setup;
    std::unique_ptr<TOperatorPanel> panel;
    QStringList activity;
};
