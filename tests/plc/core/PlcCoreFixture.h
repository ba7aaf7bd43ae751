#pragma once
// PLC core tests: the English number style ("." and ",") and a day-first short date unless a
// test picks another, restored afterwards; builders for cells and ladders.

#include "PlcCell.h"
#include "PlcSymbols.h"
#include "VarDrive.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <initializer_list>

class PlcCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_locale = LocalFormatSettings;
        m_decimal = LocalDecimalSeparator;
        m_thousand = LocalThousandSeparator;
        m_date = LocalShortDateFormat;
        m_time = LocalShortTimeFormat;
        LocalFormatSettings = QLocale(QLocale::English, QLocale::UnitedStates);
        ApplyNumberFormat(QLatin1Char('.'), QLatin1Char(','), QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm"));
    }
    void TearDown() override
    {
        LocalFormatSettings = m_locale;
        ApplyNumberFormat(m_decimal, m_thousand, m_date, m_time);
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
    static Plc::PlcLadderCells EmptyLadder()
    {
        Plc::PlcLadderCells ladder{};
        for (Plc::PlcRung &rung : ladder) {
            for (Plc::PlcCell &cell : rung)
                cell[0] = Plc::Empty;
        }
        return ladder;
    }
    static Plc::PlcCell &At(Plc::PlcLadderCells &ladder, int rung, int column)
    {
        return ladder[size_t(rung - 1)][size_t(column)];
    }

private:
    QLocale m_locale;
    QChar m_decimal, m_thousand;
    QString m_date, m_time;
};
