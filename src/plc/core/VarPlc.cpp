#include "VarPlc.h"

#include "Messages.h"
#include "Win1252.h"

#include <algorithm>

namespace Plc {

TVarPlc VarPlc;

void BlockUsage::mark(int usageKind, int number, bool used)
{
    if (usageKind < 0 || usageKind >= UsageKindCount || number < 1 || number > 15)
        return;
    kinds[size_t(usageKind)][size_t(number)] = used;
}

bool BlockUsage::isUsed(int usageKind, int number) const
{
    if (usageKind < 0 || usageKind >= UsageKindCount || number < 1 || number > 15)
        return false;
    return kinds[size_t(usageKind)][size_t(number)];
}

int BlockUsage::usedCount(UsageKind kind) const
{
    const UsageArray &entries = (*this)[kind];
    return int(std::count(entries.begin() + 1, entries.begin() + 1 + UsageBlockCount[size_t(kind)], true));
}

bool LiveStates::value(LiveKind kind, int number) const
{
    if (number < 1 || number > LiveKindSize[size_t(kind)])
        return false;
    return kinds[size_t(kind)][size_t(number)];
}

void LiveStates::set(LiveKind kind, int number, bool on)
{
    if (number < 1 || number > LiveKindSize[size_t(kind)])
        return;
    kinds[size_t(kind)][size_t(number)] = on;
}

void LiveStates::invertFrom(const LiveStates &from, LiveKind kind)
{
    for (int n = 1; n <= LiveKindSize[size_t(kind)]; ++n)
        set(kind, n, !from.value(kind, n));
}

void LiveStates::invertFrom(const LiveStates &from)
{
    for (int k = 0; k < LiveKindCount; ++k)
        invertFrom(from, LiveKind(k));
}

void LiveStates::fill(bool on)
{
    for (int k = 0; k < LiveKindCount; ++k) {
        for (int n = 1; n <= LiveKindSize[size_t(k)]; ++n)
            set(LiveKind(k), n, on);
    }
}

PlcLadderCells EmptyLadder()
{
    PlcLadderCells ladder{};
    for (PlcRung &rung : ladder) {
        for (PlcCell &cell : rung)
            cell[0] = Empty;
    }
    return ladder;
}

TVarPlc::TVarPlc()
    : PlcLadder(EmptyLadder())
{
    // Every block is free; the drawn I and Q states start "on" so that the first paint after
    // start draws them afresh.
    for (UsageArray &entries : PlcBlockUsage.kinds)
        entries[0] = true;
    for (int n = 1; n <= 7; ++n)
        PlcShownContactState.set(LiveKind::I, n, true);
    for (int n = 1; n <= 2; ++n) {
        PlcShownContactState.set(LiveKind::Q, n, true);
        PlcShownCoilState.set(LiveKind::Q, n, true);
    }
}

void TVarPlc::ClearBlockUsage()
{
    for (UsageArray &entries : PlcBlockUsage.kinds)
        std::fill(entries.begin() + 1, entries.end(), false);
}

void TVarPlc::ClearSymbolsAndUsage()
{
    PlcContactSymbols = {};
    PlcOutputSymbols = {};
    ClearBlockUsage();
}

void TVarPlc::DisposePlcRecentFiles()
{
    PlcRecentFiles = {};
}

QString CutSymbol(const QString &text)
{
    return text.left(SymbolMax);
}

QString CellSymbol(const PlcCell &cell)
{
    const int length = std::min<int>(cell[SymbolLengthByte], SymbolMax);
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(cell[SymbolFirst + i]);
    return FromWin1252(bytes);
}

void SetCellSymbol(PlcCell &cell, const QString &symbol)
{
    const QByteArray bytes = ToWin1252(CutSymbol(symbol)).left(SymbolMax);
    cell[SymbolLengthByte] = uint8_t(bytes.size());
    for (int i = 0; i < SymbolMax; ++i)
        cell[SymbolFirst + i] = i < bytes.size() ? uint8_t(bytes[i]) : 0;
}

bool ReportFileError(int ioResult)
{
    if (ioResult == 0)
        return false;
    ShowMessageDialog(QStringLiteral("FILE ERROR!"), MessageKind::Warning, MessageButton::Ok);
    return true;
}

} // namespace Plc
