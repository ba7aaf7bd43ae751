#pragma once
// Tests of the PLC editor's drive work: the drive simulator on Modbus TCP, the program's
// link opened to it, a fresh program model.

#include "CommFixture.h"
#include "VarPlc.h"

#include <QStandardPaths>

class PlcSimTest : public CommTest {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        CommTest::SetUp();
        PlcRegisterBase = 0;
        Plc::VarPlc = {};
        StartDrive(Transport::Tcp, {}, 10);
        GoOnline();
    }
    void TearDown() override
    {
        Plc::VarPlc = {};
        CommTest::TearDown();
    }
};
