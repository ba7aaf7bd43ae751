#pragma once
// Every PLC core test starts from a fresh program model, answers questions from a queue and
// builds ladders with short helpers.

#include "Messages.h"
#include "PlcGrid.h"
#include "PlcTestCells.h"
#include "VarPlc.h"

#include <gtest/gtest.h>

class PlcCoreTest : public ::testing::Test {
protected:
    void SetUp() override { Plc::VarPlc = {}; }
    void TearDown() override { Plc::VarPlc = {}; }

    static Plc::PlcCell &cell(int rung, int column) { return Plc::VarPlc.cell(rung, column); }
    static uint8_t code(int rung, int column) { return Plc::VarPlc.cell(rung, column).code(); }
    // Puts an element into the model as a file load would: code, number, symbol.
    static void put(int rung, int column, uint8_t code, int number = 0, const QString &symbol = {})
    {
        PutPlcCell(rung, column, code, number, symbol);
    }

    ScopedMessageAnswerer messages;
};
