#pragma once
// What the PLC report prints, without its layout: the function list (one row per coil and
// function block the output column uses, with a settings text decoded by the block codecs),
// the groups of the contact symbol page and the rungs of each ladder page. Nothing here
// changes a cell or shows a message.

#include "PlcCell.h"
#include "PlcSymbols.h"

#include <QList>
#include <QString>

#include <array>

namespace Plc {

struct PlcReportRow {
    QString function;   // "T3 Timer"
    QString settings;   // lines separated by a carriage return
    QString symbol;     // of the cell the element was found in
    friend bool operator==(const PlcReportRow &, const PlcReportRow &) = default;
};

// 2 Q coils, 15 M coils, 8 each of T, C, G and F, 4 each of AS and MD.
inline constexpr int PlcReportRowLimit = 57;

// One row per element number that some output cell holds, in the order Q, M, T, C, G, F, AS,
// MD and by number; each described from its first cell (the lowest rung).
QList<PlcReportRow> BuildFunctionList(const PlcLadderCells &ladder);

// The settings texts of the function list, from the output cell of that element.
QString DescribeQCoil(const PlcCell &cell);
QString DescribeMCoil(const PlcCell &cell);
QString DescribeTimerBlock(const PlcCell &cell);
QString DescribeCounterBlock(const PlcCell &cell);
QString DescribeCompareBlock(const PlcCell &cell);
QString DescribeOperationBlock(const PlcCell &cell);
QString DescribeAddSubtractBlock(const PlcCell &cell);
QString DescribeMultDivBlock(const PlcCell &cell);

// A group of the contact symbol page: the entries 1..count of a row of the contact table, in
// report objects named prefix + entry ("S1" ... "S6" for the digital inputs).
struct PlcReportSymbolGroup {
    const char *caption;
    const char *prefix;
    char letter;        // the contact's letter, for the captions beside the entries
    ContactSymbolRow row;
    int count;
};
inline constexpr std::array<PlcReportSymbolGroup, 8> PlcReportSymbolGroups = {{
    {"Digital Inputs", "S", 'I', ContactRowI, 6},
    {"Timer Contacts", "T", 'T', ContactRowT, 8},
    {"Operational/Control Contacts", "F", 'F', ContactRowF, 8},
    {"Internal Coil Contacts", "M", 'M', ContactRowM, 15},
    {"Counter Contacts", "C", 'C', ContactRowC, 8},
    {"Coil/Relay Contacts", "Q", 'Q', ContactRowQ, 2},
    {"Compare Analog Contacts", "G", 'G', ContactRowG, 8},
    {"Differential Contacts", "D", 'D', ContactRowD, 1},
}};

// The ladder pages: page p (1-8) shows rungs 10p - 9 to 10p.
inline constexpr int PlcLadderPageCount = 8;
inline constexpr int RungsPerLadderPage = 10;
inline int FirstRungOfLadderPage(int page) { return RungsPerLadderPage * (page - 1) + 1; }

} // namespace Plc
