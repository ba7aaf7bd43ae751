#pragma once
// The output-column elements as settings: one plain struct per kind (output coil Q,
// internal coil M, timer, counter, analog compare, operation, add/subtract and
// multiply/divide) and its codec to the cell bytes 2-13.
//
// Loading never changes the cell and never shows anything: the messages of a load
// ("Incorrect function block defined: ERROR 001 #T" and its kin) come back with the
// settings. Storing writes every byte the kind owns and zeroes the other bytes of 2-13,
// except a timer's byte 12, of which only the timer's own bit is written, and the coil
// cells, whose bytes 3-13 are not touched. A store refuses (returns false, cell unchanged)
// when a choice that the bytes need has no valid selection; constants are limited to their
// fields' ranges on the way in, as the fields' checks would.

#include "PlcCell.h"
#include "PlcOperands.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Plc {

// --- Kinds, numbers and usage -------------------------------------------------------------

// Pages of the coil and function-block dialog, in page order.
enum class OutputKind : uint8_t {
    OutputCoil, InternalCoil, Timer, Counter, Compare, Operation, AddSubtract, MultiplyDivide
};
inline constexpr int OutputKindCount = 8;

// The numbered blocks, in the order of their usage arrays.
enum class BlockKind : uint8_t { Timer, Counter, Compare, Operation, AddSubtract, MultiplyDivide };
inline constexpr int BlockKindCount = 6;

// Numbers offered: Q 2, M 15, T, C, G, F 8, AS and MD 4.
int OutputNumbers(OutputKind kind);
int BlockNumbers(BlockKind kind);
OutputKind OutputKindOf(BlockKind kind);
std::optional<BlockKind> BlockKindOf(OutputKind kind);
// The kind of an output-column element code (any coil mode); none for other codes.
std::optional<OutputKind> OutputKindOfCode(uint8_t code);
std::optional<BlockKind> BlockKindOfCode(uint8_t code);
uint8_t BlockCode(BlockKind kind);
// "T", "C", "G", "F", "AS", "MD".
QString BlockLetter(BlockKind kind);

// One usage array: entry n true while block n is placed; entry 0 true while some number of
// the kind is free.
using BlockUsageArray = std::array<bool, 16>;
using BlockUsage = std::array<BlockUsageArray, BlockKindCount>;
// The usage of every block kind as the output column holds it (numbers in range only).
BlockUsage ScanBlockUsage(const PlcLadderCells &ladder);
// Recomputes entry 0 of each array from its entries 1..count.
void UpdateBlockAvailability(BlockUsage &usage);
// The Select check: block `number` of the kind is in use and the edited cell (as it was
// before the change) is not that very block.
bool BlockNumberRefused(const BlockUsageArray &usage, BlockKind kind, int number, const PlcCell &cellBefore);
// "TIMER is already in use, please select another TIMER" and its kin.
QString BlockInUseText(BlockKind kind);

// --- Load results -------------------------------------------------------------------------

template <typename Settings>
struct Loaded {
    Settings settings;
    bool ok = true;          // false: the cell is not of the kind; settings are defaults
    QStringList messages;    // what the dialog shows when it loads the cell, in order
};

// --- Coils --------------------------------------------------------------------------------

enum class CoilMode : uint8_t { Normal = 0x00, Set = 0x40, Reset = 0x80, Pulse = 0xC0 };
inline constexpr uint8_t CoilModeMask = 0xC0;

struct OutputCoilSettings {
    int output = 1;   // Q1 or Q2 (stored as 8 + output); 0 = none selected
    CoilMode mode = CoilMode::Normal;
    friend bool operator==(const OutputCoilSettings &, const OutputCoilSettings &) = default;
};
struct InternalCoilSettings {
    int number = 1;   // M1..M15; 0 = none selected
    CoilMode mode = CoilMode::Normal;
    friend bool operator==(const InternalCoilSettings &, const InternalCoilSettings &) = default;
};

bool IsOutputCoilCode(uint8_t code);
bool IsInternalCoilCode(uint8_t code);
// A stored number 1 or 2 loads as Q1 or Q2 too; not ok for other codes (no message).
Loaded<OutputCoilSettings> LoadOutputCoil(const PlcCell &cell);
Loaded<InternalCoilSettings> LoadInternalCoil(const PlcCell &cell);
// False, cell unchanged, without a coil selected: the dialog then shows
// CoilTransferErrorText and stays open.
bool StoreOutputCoil(const OutputCoilSettings &settings, PlcCell &cell);
bool StoreInternalCoil(const InternalCoilSettings &settings, PlcCell &cell);
QString CoilTransferErrorText();
// "Normal", "Set", "Reset", "Pulse" and the option's explanation on the coil pages.
QString CoilModeText(CoilMode mode);
QString CoilModeExplanation(CoilMode mode);

// --- Timer --------------------------------------------------------------------------------

enum class TimeBase : uint8_t { None = 0, Tenths = 1, Seconds = 2, Minutes = 3 };

struct TimerSettings {
    int number = 1;   // 1..8; 0 = none selected
    int mode = 1;     // 1..7
    TimeBase onBase = TimeBase::Tenths;
    TimeBase offBase = TimeBase::Tenths;
    ValueSetting onPreset;    // constant in ON time base units
    ValueSetting offPreset;   // constant in OFF time base units
    ContactSetting reset;     // used in modes 2, 4 and 6
    uint16_t onCurrent = 0;
    uint16_t offCurrent = 0;
    friend bool operator==(const TimerSettings &, const TimerSettings &) = default;
};

inline constexpr int TimerModes = 7;
// "On-delay timer mode 1" ... "Flash timer mode 3"; empty outside 1..7.
QString TimerModeDescription(int mode);
bool TimerModeHasOffTime(int mode);       // mode 7
bool TimerModeHasResetContact(int mode);  // modes 2, 4, 6
// "0.1 sec." (locale decimal separator), "1 sec.", "1 min.".
QString TimeBaseText(TimeBase base);
// The unit label beside a preset: "sec." or "Min.".
QString TimeBaseUnitText(TimeBase base);
int TimeBaseDecimals(TimeBase base);
ValueLimits TimerPresetLimits(TimeBase base);
// Field text <-> time base units (halves to even; no time base gives 0).
uint16_t TimerTextToUnits(const QString &text, TimeBase base);
QString TimerUnitsText(uint16_t units, TimeBase base);

Loaded<TimerSettings> LoadTimer(const PlcCell &cell);
bool StoreTimer(const TimerSettings &settings, PlcCell &cell);

// --- Counter ------------------------------------------------------------------------------

struct CounterSettings {
    int number = 1;   // 1..8; 0 = none selected
    int mode = 1;     // 1..4; 0 = none selected (a cell of mode 5 to 7)
    ValueSetting preset;
    ContactSetting direction;
    ContactSetting reset;
    uint16_t current = 0;
    friend bool operator==(const CounterSettings &, const CounterSettings &) = default;
};

inline constexpr int CounterModes = 4;
QString CounterModeDescription(int mode);
ValueLimits CounterPresetLimits();
uint16_t CounterTextToUnits(const QString &text);
QString CounterUnitsText(uint16_t units);

Loaded<CounterSettings> LoadCounter(const PlcCell &cell);
bool StoreCounter(const CounterSettings &settings, PlcCell &cell);

// --- Analog compare -----------------------------------------------------------------------

struct CompareSettings {
    int number = 1;   // 1..8; 0 = none selected
    int mode = 1;     // 1..3; 0 = none selected (a cell of mode 0 or 4 to 7)
    ValueSetting compared = ValueSetting::operand(ValueSource::Timer, 1);   // never Preset
    ValueSetting upper = ValueSetting::preset(1);   // constant in 0.01 units
    ValueSetting lower;
    friend bool operator==(const CompareSettings &, const CompareSettings &) = default;
};

inline constexpr int CompareModes = 3;
QString CompareModeDescription(int mode);
bool CompareModeUsesUpper(int mode);   // modes 2 and 3
bool CompareModeUsesLower(int mode);   // modes 1 and 3
ValueLimits CompareUpperLimits();
ValueLimits CompareLowerLimits();
uint16_t CompareLimitTextToUnits(const QString &text);
QString CompareLimitText(uint16_t units);

Loaded<CompareSettings> LoadCompare(const PlcCell &cell);
bool StoreCompare(const CompareSettings &settings, PlcCell &cell);

// --- Operation ----------------------------------------------------------------------------

// The frequency source lists, in list order; Unknown: a signal selector of another kind.
enum class FrequencySource : int8_t { Unknown = -1, Preset = 0, AI1 = 1, AI2 = 2, Keypad = 3 };

struct OperationSettings {
    int number = 1;   // 1..8; 0 = none selected
    FrequencySource ref1Source = FrequencySource::Preset;
    uint16_t ref1 = 0;   // 0.01 Hz
    FrequencySource ref2Source = FrequencySource::Preset;
    uint16_t ref2 = 0;
    ContactSetting frequencySelect;   // "Freq. #2 selected when active"
    ContactSetting direction;         // "Reverse when active"
    uint16_t accel = 1;               // 0.1 s
    uint16_t decel = 1;
    friend bool operator==(const OperationSettings &, const OperationSettings &) = default;
};

// "Preset Value", "V3: AI1 Input", "V4: AI2 Input", "V5: Keypad"; empty for Unknown.
QString FrequencySourceText(FrequencySource source);
ValueLimits FrequencyLimits();
ValueLimits RampLimits();
uint16_t FrequencyTextToUnits(const QString &text);
QString FrequencyText(uint16_t units);
uint16_t RampTextToUnits(const QString &text);
QString RampText(uint16_t units);

Loaded<OperationSettings> LoadOperation(const PlcCell &cell);
bool StoreOperation(const OperationSettings &settings, PlcCell &cell);

// --- Add/subtract and multiply/divide -----------------------------------------------------

struct ArithmeticSettings {
    int number = 1;       // 1..4; 0 = none selected
    int errorCoil = 0;    // internal coil M1..M15; 0 = "Not Used (NOP)"
    std::array<ValueSetting, 3> values;   // constants 0..65535
    friend bool operator==(const ArithmeticSettings &, const ArithmeticSettings &) = default;
};

// "Not Used (NOP)" or "M - Coil".
QString ErrorCoilText(bool used);
ValueLimits ArithmeticConstantLimits();
// Halves away from zero, unlike the other fields.
uint16_t ArithmeticTextToUnits(const QString &text);
QString ArithmeticUnitsText(uint16_t units);
// "Value 1 + Value 2 - Value 3" or "Value 1 x Value 2 ÷ Value 3".
QString ArithmeticResultText(BlockKind kind);

Loaded<ArithmeticSettings> LoadAddSubtract(const PlcCell &cell);
Loaded<ArithmeticSettings> LoadMultiplyDivide(const PlcCell &cell);
bool StoreAddSubtract(const ArithmeticSettings &settings, PlcCell &cell);
bool StoreMultiplyDivide(const ArithmeticSettings &settings, PlcCell &cell);

// --- Storability --------------------------------------------------------------------------

// Whether Select may store the settings: every choice the bytes need has a valid selection.
bool IsStorable(const OutputCoilSettings &settings);
bool IsStorable(const InternalCoilSettings &settings);
bool IsStorable(const TimerSettings &settings);
bool IsStorable(const CounterSettings &settings);
bool IsStorable(const CompareSettings &settings);
bool IsStorable(const OperationSettings &settings);
bool IsStorable(const ArithmeticSettings &settings);

} // namespace Plc
