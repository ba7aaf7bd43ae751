#pragma once
// PLC core tests: a fresh program model, questions answered from a queue, the English number
// style ("." and ",") and a day-first short date unless a test picks another, restored
// afterwards; builders for cells and ladders.

#include "Messages.h"
#include "PlcCell.h"
#include "PlcGrid.h"
#include "PlcNumberStyle.h"
#include "PlcSymbols.h"
#include "PlcTestCells.h"
#include "VarDrive.h"
#include "VarPlc.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

class PlcCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Plc::VarPlc = {};
        m_numbers.emplace();
    }
    void TearDown() override
    {
        m_numbers.reset();
        Plc::VarPlc = {};
    }

    // Code, number, then data bytes 2, 3, ... as given (the rest 0).
    static Plc::PlcCell Cell(uint8_t code, uint8_t number, std::initializer_list<uint8_t> data = {},
                             const char *symbol = "")
    {
        Plc::PlcCell cell;
        cell[0] = code;
        cell[1] = number;
        int at = Plc::DataFirst;
        for (const uint8_t byte : data)
            cell[at++] = byte;
        Plc::SetCellSymbol(cell, QString::fromLatin1(symbol));
        return cell;
    }
    // Every cell of columns 0..7 empty (code 255), as the editor starts.
    static Plc::PlcLadderCells EmptyLadder() { return Plc::EmptyLadder(); }
    static Plc::PlcCell &At(Plc::PlcLadderCells &ladder, int rung, int column)
    {
        return ladder[size_t(rung - 1)][size_t(column)];
    }

    // The cells of the editor's program (Plc::VarPlc).
    static Plc::PlcCell &cell(int rung, int column) { return Plc::VarPlc.cell(rung, column); }
    static uint8_t code(int rung, int column) { return Plc::VarPlc.cell(rung, column).code(); }
    static void put(int rung, int column, uint8_t code, int number = 0, const QString &symbol = {})
    {
        PutPlcCell(rung, column, code, number, symbol);
    }

    ScopedMessageAnswerer messages;

private:
    std::optional<ScopedEnglishNumberStyle> m_numbers;
};
