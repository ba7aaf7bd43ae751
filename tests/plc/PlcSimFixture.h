#pragma once
// Tests of the PLC editor's drive work: the drive simulator on Modbus TCP, the program's
// link opened to it, a fresh program model.

#include "CommFixture.h"
#include "CommWindows.h"
#include "DeskServices.h"
#include "HeartbeatTick.h"
#include "Menu2.h"
#include "PLCForm.h"
#include "PlcDriveCommands.h"
#include "PlcImage.h"
#include "PlcServices.h"
#include "PlcTestCells.h"
#include "TestSupport.h"
#include "VarPlc.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include <QStandardPaths>

class PlcSimTest : public CommTest {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        CommTest::SetUp();
        PlcRegisterBase = 0;
        Plc::VarPlc = {};
        // The selection the program starts with: the simulated drive's software 1870, so the
        // backup's version check passes.
        FlashIndex = 6;
        SelectedSoftwareVersion = 1870;
        BuildDriveTables(RebuildMode);
        StartDrive(Transport::Tcp, {}, PatientResponseEntry);
        GoOnline();
    }
    void TearDown() override
    {
        Plc::VarPlc = {};
        CommTest::TearDown();
    }
    // Reads of register reg in the simulator's log, from its entry `from` on.
    int reads(int reg, qsizetype from = 0) const
    {
        const QList<LoggedRequest> all = DistinctRequests(from);
        return int(std::count_if(all.begin(), all.end(),
                                 [reg](const LoggedRequest &r) { return r.function == 3 && r.first == reg; }));
    }
    // The simulated drive holds `program` in its PLC registers, as a write would leave it.
    void driveHolds(const Plc::PlcLadderCells &program)
    {
        const Plc::EncodedImage encoded = Plc::EncodeDriveImage(program, 0);
        for (const Plc::Registers::TransferRequest &request : Plc::Registers::TransferRequests()) {
            const QList<uint16_t> words = encoded.image.requestWords(request);
            for (int i = 0; i < words.size(); ++i)
                sim.setReg(1, request.first + i, words[i]);
        }
    }
};

// The editor window on the simulator: a small program and a running PLC to show.
class PlcSimEditorTest : public PlcSimTest {
protected:
    void SetUp() override
    {
        PlcSimTest::SetUp();
        editor = std::make_unique<TPLCForm1>();
        editor->resize(1100, 700);
    }
    void TearDown() override
    {
        main.reset();
        installed.reset();
        editor.reset();
        PlcFormActive = false;
        PlcSimTest::TearDown();
    }
    // The main window beside the editor, with the link's windows ("Error Detected" stays the
    // fixture's recorder: its window would wait for a user). The editor is no modal window over
    // it here, so the main window may be the active one when a question closes: its heartbeat
    // ticks only when a test starts it.
    void showMainWindow()
    {
        TDeskServices services;
        RegisterCommWindows(services.link);
        services.link.askError = LinkServices().askError;
        installed.emplace(services);
        main = std::make_unique<TMainForm>(link);
        main->show();
        ASSERT_TRUE(StopHeartbeat(*main));
    }
    void show()
    {
        editor->show();
        QApplication::processEvents();
        PlcFormActive = true;
    }
    // The status timer stopped and a pass it had started run to its end: from here on only the
    // test's passes poll (on a loaded machine the timer may have fired meanwhile).
    bool stopStatusPasses()
    {
        editor->drive().PLCStatusTimer->stop();
        return WaitUntil([this] { return !editor->drive().StatusPassRunning(); });
    }
    // One tick of the status timer, run to its end: the pass it starts waits for the drive with
    // the event loop running, so the tick itself returns at once.
    void pass()
    {
        editor->drive().PLCStatusTimerTimer();
        ASSERT_TRUE(WaitUntil([this] { return !editor->drive().StatusPassRunning(); })) << "the pass ends";
        QApplication::processEvents();
    }
    // I1 into Q1, C1 counting on I2, the cursor on the counter.
    void program()
    {
        PutPlcCell(1, 1, Plc::Contact::InputNO, 1);
        PutPlcCell(1, 7, 0x00, 9);
        PutPlcCell(2, 1, Plc::Contact::InputNO, 2);
        PutPlcCell(2, 7, Plc::Output::Counter, 1);
        editor->grid().RedrawAll();
        editor->grid().setCurrent(2, 7);
        editor->refreshGrid();
    }
    void runningPlc()
    {
        sim.setReg(1, Plc::Registers::RunControl, 1);
        sim.setReg(1, Plc::Registers::StatusWords, 0x0100);       // I1
        sim.setReg(1, Plc::Registers::StatusWords + 2, 0x0100);   // C1
        sim.setReg(1, Plc::Registers::StatusWords + 6, 0x0100);   // Q1
        sim.setReg(1, Plc::Registers::CounterValue, 42);
    }

    std::unique_ptr<TPLCForm1> editor;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> main;
};
