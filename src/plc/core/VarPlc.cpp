#include "VarPlc.h"

#include <algorithm>

namespace Plc {

TVarPlc VarPlc;

void MarkBlock(BlockUsage &usage, uint8_t code, int number, bool used)
{
    const auto kind = BlockKindOfCode(code);
    // BlockKindOfCode gives no kind for coils and contacts, so only block codes with a number in
    // 1-15 change anything.
    if (!kind || number < 1 || number > 15)
        return;
    usage[size_t(*kind)][size_t(number)] = used;
}

bool BlockUsed(const BlockUsage &usage, BlockKind kind, int number)
{
    return number >= 1 && number <= 15 && usage[size_t(kind)][size_t(number)];
}

int UsedBlockCount(const BlockUsage &usage, BlockKind kind)
{
    const BlockUsageArray &entries = usage[size_t(kind)];
    // Only entries 1..BlockNumbers(kind) are counted, so entry 0 and any entry above the kind's
    // count are ignored: with entries 2 and 5 set for a kind of 4 numbers, the result is 1.
    return int(std::count(entries.begin() + 1, entries.begin() + 1 + BlockNumbers(kind), true));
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
    // Entries are written through set, so numbers beyond the kind's size stay untouched.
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
    // Value-initialising zeroes every byte first; only byte 0 is then set to Empty.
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
    for (BlockUsageArray &entries : PlcBlockUsage)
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
    // Entry 0 of each array is skipped, so the constructor's value there survives.
    for (BlockUsageArray &entries : PlcBlockUsage)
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
    // The cut counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts
    // as two.
    return text.left(SymbolMax);
}

} // namespace Plc
