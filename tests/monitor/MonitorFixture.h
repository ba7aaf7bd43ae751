#pragma once
// Tests of the Monitor Panel window: the drive model of the default drive, the settings store
// in a temporary folder, every question answered by the test, fresh screen state, and the
// drive simulator behind the program's one link when a test needs a drive.

#include "DriveLink.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "LinkView.h"
#include "KeypadSharing.h"
#include "Messages.h"
#include "Monitor.h"
#include "MonitorSettings.h"
#include "ReportInfo.h"
#include "Serial.h"
#include "TcpLinkEntries.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "VarDrive.h"
#include "ZorUiHelper.h"
#include "uReg.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// One request of the simulator's log (RTU frames over TCP): node, function, first register
// and register count.
struct MonitorRequest {
    int node = 0;
    int function = 0;
    int first = 0;
    int count = 0;
    friend bool operator==(const MonitorRequest &, const MonitorRequest &) = default;
};

inline MonitorRequest ParseRequest(const QString &line)
{
    const QStringList bytes = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto at = [&](int i) { return i < bytes.size() ? bytes[i].toInt(nullptr, 16) : 0; };
    return {at(0), at(1), at(2) * 256 + at(3), at(4) * 256 + at(5)};
}

class MonitorTest : public ::testing::Test {
protected:
    MonitorTest() { QStandardPaths::setTestModeEnabled(true); }

    void SetUp() override
    {
        ASSERT_TRUE(m_storeDir.isValid());
        InitializeDriveModel();
        ResetScreenState();
        m_setup = std::make_unique<TSerialSetup>(m_link);
        m_previousLinkServices = InstallLinkServices({});
    }
    void TearDown() override
    {
        SetKeypadWindowHooks({});
        moni.reset();
        if (SerialSetup)
            SerialSetup->Close_Communications();
        m_setup.reset();
        InstallLinkServices(m_previousLinkServices);
        sim.stop();
        ResetScreenState();
        FreeDriveTables();
    }
    static void ResetScreenState()
    {
        Monitor = MonitorPanelState();
        ReportInfo = ReportInfoState();
        DriveAddress = 1;
        DriveOnline = false;
        NetworkScanned = false;
        NetworkNodes = {};
        OpenedOffline = false;
        MonitorActive = KeypadActive = StatusActive = TrendActive = false;
        KeypadTurn = ScreenTurn;
        CurrentProjectName.clear();
        CurrentUserName.clear();
        CurrentFileName.clear();
        for (INFO_REC &line : ProjectInfoLines)
            line.LINE.clear();
    }

    // Creates the window and shows it (its opening steps run).
    TMoni &Show()
    {
        if (!moni)
            moni = std::make_unique<TMoni>();
        moni->show();
        QApplication::processEvents();
        return *moni;
    }
    // Closes and opens the window again, as a user reopening the screen.
    TMoni &Reopen()
    {
        moni->close();
        QApplication::processEvents();
        return Show();
    }

    // --- The drive ---------------------------------------------------------------------------
    // Starts the simulator with the nodes ("ADDRESS:MODEL:VERSION") and chooses RTU frames
    // over TCP, multi-drop when asked. The answer time-out (x 10 ms) is patient by default: a
    // simulator answering late on a busy machine causes no second attempt; a test that waits
    // out a silent drive chooses a short one.
    void StartDrive(const QStringList &nodes = {}, bool multiDrop = false, int responseEntry = PatientResponseEntry)
    {
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuOverTcp;
        options.nodes = nodes;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        EnterTcpLink(*SerialSetup, sim, {DriveSimOptions::Transport::RtuOverTcp, responseEntry, multiDrop});
    }
    // A multi-drop line chosen in the Communication Setup, without a drive.
    static void ChooseMultiDrop()
    {
        SerialSetup->CommunicationPage->setCurrentWidget(SerialSetup->ctsModbTcp);
        SerialSetup->optModbTcp_Mult->setChecked(true);
    }
    void GoOnline()
    {
        SerialSetup->open_communications();
        ASSERT_TRUE(DriveOnline);
    }
    // The nodes as a network scan leaves them.
    static void Scanned(const QList<int> &nodes)
    {
        for (int node : nodes)
            NetworkNodes[size_t(node)].NODE_ID = true;
        NetworkScanned = true;
    }
    QList<MonitorRequest> Requests() const
    {
        QList<MonitorRequest> requests;
        for (const QString &line : sim.requestLog())
            requests.append(ParseRequest(line));
        return requests;
    }

    // --- The screen --------------------------------------------------------------------------
    void ChooseSignal(int meterNumber, int signal)
    {
        ASSERT_TRUE(CxComboBoxSelectValue(moni->meter(meterNumber).MonSig, signal)) << signal;
    }
    void ChooseNode(int meterNumber, int node)
    {
        QComboBox *list = moni->meter(meterNumber).Node;
        const int index = list->findText(NodeListText(node));
        ASSERT_GE(index, 0) << node;
        list->setCurrentIndex(index);
    }
    // Runs Monitor On until the loop has ended; while it runs check is asked whether to stop,
    // and Monitor Off ends the run when it says so (or after limit). False when the limit
    // ended it.
    bool RunMonitor(const std::function<bool()> &check, int limitMilliseconds = LoadedMachineWaitMs)
    {
        QTimer watch;
        watch.setInterval(2);
        const QDeadlineTimer deadline(limitMilliseconds);
        bool reached = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!MonitorActive)
                return;
            if (check()) {
                reached = true;
                moni->STOPBClick();
            } else if (deadline.hasExpired()) {
                moni->STOPBClick();
            }
        });
        watch.start();
        // Monitor On starts the loop beside the event loop and returns at once.
        moni->StartBClick();
        EXPECT_TRUE(WaitUntil([this] { return !moni->LoopRunning(); })) << "the loop did not end";
        return reached;
    }
    static QString Stored(const QString &path, const QString &section, const QString &name)
    {
        TReg store;
        store.setPath(path);
        return store.ReadString(section, name, QStringLiteral("<missing>"));
    }
    static void Store(const QString &path, const QString &section, const QString &name, const QString &value)
    {
        TReg store;
        store.setPath(path);
        store.WriteString(section, name, value);
    }
    static int Signal(TDependencyIndex index) { return DependencySignalMap[index]; }
    static uint16_t RegisterOf(int signal) { return uint16_t(SignalList[signal]->PRMADDR); }

    TemporarySettingsStore m_storeDir;
    ScopedMessageAnswerer answers;
    DriveSim sim;
    TDriveLink m_link; // the program's link, made before its window and gone after it
    TLinkServices m_previousLinkServices;
    std::unique_ptr<TSerialSetup> m_setup;
    std::unique_ptr<TMoni> moni;
};
