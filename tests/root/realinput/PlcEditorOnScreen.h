#pragma once
// The PLC editor online to the simulated drive, on the real X server, active and ready for the
// user's mouse and keyboard: a small program, a running PLC in PLC mode; its status pass runs
// when the test says so, with the link's answer time-out of the drive's answer (ResponseEntryFor).

#include "PlcSimFixture.h"

#include "LinkHold.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"

class PlcEditorOnScreen : public PlcSimEditorTest, public ::testing::WithParamInterface<DriveAnswer> {
protected:
    void SetUp() override
    {
        PlcSimEditorTest::SetUp();
        ASSERT_TRUE(x.valid()) << "no XTest on " << qgetenv("DISPLAY").constData();
        // An answering drive is never given up on; a silent one's time-out leaves the program
        // time to take the input on a loaded machine.
        link.CloseLink();
        ChooseLink(ResponseEntryFor(GetParam()));
        GoOnline();
        editor->show();
        PlcFormActive = true;
        ASSERT_TRUE(stopStatusPasses()); // passes when the test says so
        program();
        runningPlc();
        sim.setReg(1, Plc::Registers::RunMode, Plc::Registers::RunModePlc);
        ASSERT_TRUE(ShowForInput(x, *editor));
    }
    void TearDown() override
    {
        x.releaseAll();
        PlcOutputDialogOpen = false;
        PlcSimEditorTest::TearDown();
    }

    // The frames as the drive reads them: Modbus TCP numbers its requests.
    static std::string WithoutTransactionIds(const QStringList &frames)
    {
        QStringList pdus;
        for (const QString &frame : frames)
            pdus.append(frame.mid(6));
        return pdus.join(" / ").toStdString();
    }
    bool Idle() const
    {
        return editor->guard().state() == Plc::acsIdle && TLinkHold::LinkIdle();
    }

    XInput x;
};
