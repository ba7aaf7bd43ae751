#pragma once
// A program that uses every element the editor knows: every contact kind and form with
// every number, the differential input, lines, the connection shapes the image can carry,
// Q1/Q2 and M1..M15 in all modes and every block number with data in the carried bytes.
// Its cells hold exactly what a read of its image brings back (bytes the image does not
// carry are 0; coils carry their output byte in byte 2; every timer carries the shared
// OFF-operand byte).

#include "PlcCoreFixture.h"

#include "PlcBlocks.h"
#include "PlcImage.h"

#include <QList>

namespace PlcTest {

using namespace Plc;

inline PlcLadderCells EveryElementProgram()
{
    PlcLadderCells ladder{};
    for (PlcRung &rung : ladder) {
        for (int c = 0; c < CellsPerRung; ++c)
            rung[size_t(c)][0] = c == OutputCell ? Empty : Shape::None;
        rung[0][0] = Empty;
    }

    // Contacts into columns 1, 3, 5 in turn; the slots left get lines and a few stay empty.
    QList<std::pair<uint8_t, uint8_t>> contacts;
    const std::pair<uint8_t, int> kinds[] = {{0x10, 6}, {0x70, 3}, {0x40, 15}, {0x20, 8},
                                             {0x30, 8}, {0x60, 8}, {0x50, 8}};
    for (const auto &[code, numbers] : kinds) {
        for (int n = 1; n <= numbers; ++n) {
            contacts.append({code, uint8_t(n)});
            contacts.append({uint8_t(code | Contact::ClosedBit), uint8_t(n)});
        }
    }
    contacts.append({Contact::DifferentialOpen, 1});
    contacts.append({Contact::DifferentialClosed, 1});
    int slot = 0;
    for (int r = 1; r <= RungCount; ++r) {
        for (const int c : {1, 3, 5}) {
            PlcCell &cell = ladder[size_t(r - 1)][size_t(c)];
            if (slot < contacts.size()) {
                cell[0] = contacts[slot].first;
                cell[1] = contacts[slot].second;
            } else if (slot % 7 != 0) {
                cell[0] = Shape::Horizontal;
            }
            ++slot;
        }
    }

    // Outputs: Q1/Q2 in every mode, M1..M15, then every block number.
    int r = 1;
    const auto output = [&](uint8_t code, uint8_t number) -> PlcCell & {
        PlcCell &cell = ladder[size_t(r++ - 1)][OutputCell];
        cell[0] = code;
        cell[1] = number;
        return cell;
    };
    for (const uint8_t mode : {0x00, 0x40, 0x80, 0xC0}) {
        for (const uint8_t number : {9, 10}) {
            PlcCell &cell = output(mode, number);
            cell[2] = uint8_t(mode + number - 1);
        }
    }
    for (int m = 1; m <= 15; ++m) {
        const uint8_t code = uint8_t(Output::CoilM | ((m % 4) << 6));
        PlcCell &cell = output(code, uint8_t(m));
        cell[2] = uint8_t(code + m - 1);
    }
    const uint8_t offOperandMask = 0x94;   // timers 3, 5 and 8
    const struct {
        uint8_t code;
        int numbers;
        int carriedBytes;
    } blocks[] = {{Output::Timer, 8, 10}, {Output::Counter, 8, 8},       {Output::Compare, 8, 6},
                  {Output::Operation, 8, 12}, {Output::AddSubtract, 4, 10}, {Output::MultiplyDivide, 4, 10}};
    for (const auto &block : blocks) {
        for (int n = 1; n <= block.numbers; ++n) {
            PlcCell &cell = output(block.code, uint8_t(n));
            for (int i = 0; i < block.carriedBytes; ++i)
                cell[DataFirst + i] = uint8_t(block.code + 16 * n + 3 * i + 1);
            if (block.code == Output::Timer)
                cell[12] = offOperandMask;
        }
    }

    // Vertical links in columns 2, 4, 6, kept only where both ends get a shape.
    bool links[RungCount + 1][3] = {};
    for (int rung = 1; rung < RungCount; ++rung) {
        for (int j = 0; j < 3; ++j)
            links[rung][j] = (rung * 7 + j * 3) % 5 == 0;
    }
    const auto occupied = [&](int rung, int column) {
        const PlcCell &cell = ladder[size_t(rung - 1)][size_t(column)];
        if (column == OutputCell)
            return cell.code() != Empty;
        return cell.code() != Shape::None;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (int rung = 1; rung <= RungCount; ++rung) {
            for (int j = 0; j < 3; ++j) {
                const int c = 2 + 2 * j;
                const bool up = rung > 1 && links[rung - 1][j];
                const bool down = links[rung][j];
                const uint8_t shape = ConnectionShape(up, occupied(rung, c + 1), down, occupied(rung, c - 1));
                ladder[size_t(rung - 1)][size_t(c)][0] = shape;
                if (shape == Shape::None && (up || down)) {
                    if (up)
                        links[rung - 1][j] = false;
                    if (down)
                        links[rung][j] = false;
                    changed = true;
                }
            }
        }
    }

    // Symbols travel beside the image.
    SetCellSymbol(ladder[0][1], QStringLiteral("Start"));   // I1, open and closed
    SetCellSymbol(ladder[0][3], QStringLiteral("Start"));
    SetCellSymbol(ladder[20][7], QStringLiteral("Conveyor ready"));
    return ladder;
}

} // namespace PlcTest
