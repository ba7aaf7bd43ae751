#pragma once
// The one PLC program the editor holds, and the state every part of the editor shares: the
// ladder, the symbol tables and their saved copies, the usage of the numbered function
// blocks, the live states of the status display, the values a dialog is handed and returns,
// the file names and the modified and loading flags. It lives in one struct, VarPlc, so a
// test starts afresh with `Plc::VarPlc = {};`.

#include "FILEPLC.h"
#include "PlcBlocks.h"
#include "PlcElements.h"
#include "PlcSymbols.h"

#include <QString>
#include <array>
#include <cstdint>

namespace Plc {

// Block usage (PlcBlocks.h): marking by an output cell's code and number. Codes of coils and
// other cells, and numbers outside 1-15, change nothing, so a damaged cell cannot write past
// an array.
void MarkBlock(BlockUsage &usage, uint8_t code, int number, bool used);
bool BlockUsed(const BlockUsage &usage, BlockKind kind, int number);
// Used blocks among 1..the kind's block count.
int UsedBlockCount(const BlockUsage &usage, BlockKind kind);

// Boolean states by element kind and number (1-based); a number outside the kind's array has
// no state and reads as off.
struct LiveStates {
    std::array<std::array<bool, 16>, LiveKindCount> kinds{};

    bool value(LiveKind kind, int number) const;
    void set(LiveKind kind, int number, bool on);
    // The entries become the negation of the same entries of `from` (one kind, or all).
    void invertFrom(const LiveStates &from, LiveKind kind);
    void invertFrom(const LiveStates &from);
    void fill(bool on);
};

// Side a dialog was opened for.
inline constexpr int DialogContactSide = 1;
inline constexpr int DialogOutputSide = 2;
// PlcEditCellType left by a function button: the block dialog starts a new block.
inline constexpr int NewBlockMark = -9999;

inline constexpr int RecentFileCount = 4;

struct TVarPlc {
    TVarPlc();

    PlcLadderCells PlcLadder;
    SymbolTable PlcContactSymbols, PlcOutputSymbols;
    SymbolTable PlcContactSymbolsSaved, PlcOutputSymbolsSaved;
    BlockUsage PlcBlockUsage{};

    // What the drive last reported, what the output column shows, what was last drawn.
    LiveStates PlcLiveState, PlcLiveCoilState, PlcShownContactState, PlcShownCoilState;
    bool PlcLiveRepaintPending = false;
    bool PlcLiveWasOnline = false;
    // PlcLiveState holds what the last status read brought; false after a failed read (or
    // offline, or before the first), when what it holds was not read.
    bool PlcLiveStateRead = false;
    // Current values of the blocks, by block number (index 0 unused).
    std::array<uint16_t, 9> PlcTimerValue1{}, PlcTimerValue2{}, PlcCounterValue{}, PlcCompareValue{};
    std::array<uint16_t, 5> PlcAddSubtractValue{}, PlcMultDivideValue{};
    uint16_t PlcCompareScale = 0;

    // Hand-over between the grid and its dialogs.
    int PlcDialogMode = 0;
    int PlcEditCellType = 0;
    int PlcEditNumber = 0;
    int PlcContactCode = 0;
    int PlcStoreCode = 0;
    bool PlcDialogConfirmed = false;
    int PlcOutputKindStored = 0;
    // Last number chosen per output kind Q, M, T, C, G, (spare), F, AS, MD.
    std::array<int, 9> PlcLastNumber{1, 1, 1, 1, 1, 1, 1, 1, 1};

    QString PlcFileName;
    std::array<QString, RecentFileCount + 1> PlcRecentFiles; // entries 1-4
    QString PlcProjectName, PlcUserName;
    std::array<QString, InfoLineCount> PlcInfoLines;

    // The program differs from the one last saved or loaded.
    bool PlcModified = false;
    // A bulk operation rebuilds the grid: selection handlers and symbol panels stay idle.
    bool PlcLoading = false;

    PlcCell &cell(int rung, int cell) { return PlcLadder[size_t(rung - 1)][size_t(cell)]; }
    const PlcCell &cell(int rung, int cell) const { return PlcLadder[size_t(rung - 1)][size_t(cell)]; }

    void SaveContactSymbols() { PlcContactSymbolsSaved = PlcContactSymbols; }
    void RestoreContactSymbols() { PlcContactSymbols = PlcContactSymbolsSaved; }
    void SaveOutputSymbols() { PlcOutputSymbolsSaved = PlcOutputSymbols; }
    void RestoreOutputSymbols() { PlcOutputSymbols = PlcOutputSymbolsSaved; }
    // Empties both symbol tables and frees every block number; entry 0 of the usage arrays
    // keeps its value.
    void ClearSymbolsAndUsage();
    // Entries 1-15 of every usage array := false.
    void ClearBlockUsage();
    void DisposePlcRecentFiles();
};

extern TVarPlc VarPlc;

// Every cell empty: code 255, the other bytes 0.
PlcLadderCells EmptyLadder();

// The symbol as stored: its first SymbolMax characters.
QString CutSymbol(const QString &text);

} // namespace Plc
