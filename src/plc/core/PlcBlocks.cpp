/*
 * Translates between the bytes of an output-column cell and settings structs for the two coil
 * kinds and six function-block kinds. It also supplies their texts, value limits and number usage.
 * Each Load function checks the cell's code, then decodes it. A wrong code gives ok false, and
 * other problems are reported as messages while the settings are repaired. Each Store function
 * first checks IsStorable and then rewrites the cell's bytes. Constants are clamped, and values
 * the mode does not use go through HiddenValue. Words are stored high byte first. A value pair
 * holds either a constant word, or 0 followed by an operand selector, with a flag bit elsewhere in
 * the cell choosing which. ScanBlockUsage, UpdateBlockAvailability and BlockNumberRefused track
 * which block numbers the ladder's output column already uses, so a number is not given out twice.
 */
#include "PlcBlocks.h"

#include "VarDriveTexts.h"

namespace Plc {

namespace {

// The low three bits of a mode byte. Higher bits hold operand flags and time-base codes.
constexpr uint8_t ModeBits = 0x07;

const QString ErrorPrefix = QStringLiteral("Incorrect function block defined: ERROR ");

// For example, WrongKindText("T") gives "Incorrect function block defined: ERROR 001 #T".
QString WrongKindText(const char *letter)
{
    return ErrorPrefix + QStringLiteral("001 #") + QLatin1String(letter);
}

// For example, a timer with mode 0 gives "...ERROR 002 #T1".
QString ModeZeroText(const char *letter)
{
    return ErrorPrefix + QStringLiteral("002 #") + QLatin1String(letter) + QLatin1Char('1');
}

// High byte first: bytes 0x12 and 0x34 give 0x1234. The product is computed as int, then narrowed.
uint16_t Word(const PlcCell &cell, int at)
{
    return uint16_t(cell[at] * 256 + cell[at + 1]);
}

void SetWord(PlcCell &cell, int at, uint16_t value)
{
    cell[at] = uint8_t(value >> 8);
    cell[at + 1] = uint8_t(value & 0xFF);
}

// Out of range becomes 0, meaning nothing selected, which IsStorable then refuses. For example,
// NumberIn(9, 8) is 0.
int NumberIn(int number, int count)
{
    return number >= 1 && number <= count ? number : 0;
}

bool NumberValid(int number, int count)
{
    return number >= 1 && number <= count;
}

// A value pair: a constant word, or 0 and an operand selector in the second byte.
ValueSetting LoadValuePair(const PlcCell &cell, int at, bool operand)
{
    // For an operand, the pair's first byte is ignored.
    return operand ? DecodeOperandSelector(cell[at + 1]) : ValueSetting::preset(Word(cell, at));
}

// A constant is passed through ClampUnits with the field's limits before it is written.
void StoreValuePair(PlcCell &cell, int at, const ValueSetting &value, const ValueLimits &limits)
{
    if (value.isOperand()) {
        cell[at] = 0;
        cell[at + 1] = OperandSelector(value);
    } else {
        SetWord(cell, at, ClampUnits(value.constant, limits));
    }
}

// A value that the mode does not use is stored all the same; when it cannot be stored as it
// is (a selection the page does not show), it is stored as the field's reset value rather
// than blocking Select for a reason the user cannot see.
ValueSetting HiddenValue(const ValueSetting &value, uint16_t resetValue)
{
    return IsStorableValue(value) ? value : ValueSetting::preset(resetValue);
}

ValueLimits Limits(int64_t minimumRaw, int64_t maximumRaw, int decimals, int64_t unreadableRaw)
{
    return {Currency::fromRaw(minimumRaw), Currency::fromRaw(maximumRaw), decimals,
            Currency::fromRaw(unreadableRaw)};
}

TimeBase TimeBaseOfCode(int code)
{
    // Code 0 loads as the tenths base; a later store writes code 1.
    return code == 0 ? TimeBase::Tenths : TimeBase(code);
}

} // namespace

// --- Kinds, numbers and usage -------------------------------------------------------------

int OutputNumbers(OutputKind kind)
{
    // The count of numbers for each kind. The default of 8 covers timer, counter, compare and
    // operation.
    switch (kind) {
    case OutputKind::OutputCoil: return 2;
    case OutputKind::InternalCoil: return 15;
    case OutputKind::AddSubtract:
    case OutputKind::MultiplyDivide: return 4;
    default: return 8;
    }
}

int BlockNumbers(BlockKind kind)
{
    return OutputNumbers(OutputKindOf(kind));
}

OutputKind OutputKindOf(BlockKind kind)
{
    // Relies on BlockKind following OutputKind's order from Timer onward, so BlockKind 0 maps to
    // OutputKind::Timer.
    return OutputKind(int(kind) + int(OutputKind::Timer));
}

std::optional<BlockKind> BlockKindOf(OutputKind kind)
{
    // The coil kinds come before Timer and have no block kind.
    if (kind < OutputKind::Timer)
        return std::nullopt;
    return BlockKind(int(kind) - int(OutputKind::Timer));
}

bool IsOutputCoilCode(uint8_t code)
{
    // The mode bits are masked off, so a coil of any of the four modes matches.
    return (code & ~CoilModeMask) == Output::CoilQ;
}

bool IsInternalCoilCode(uint8_t code)
{
    return (code & ~CoilModeMask) == Output::CoilM;
}

std::optional<OutputKind> OutputKindOfCode(uint8_t code)
{
    if (IsOutputCoilCode(code))
        return OutputKind::OutputCoil;
    if (IsInternalCoilCode(code))
        return OutputKind::InternalCoil;
    if (const auto block = BlockKindOfCode(code))
        return OutputKindOf(*block);
    return std::nullopt;
}

std::optional<BlockKind> BlockKindOfCode(uint8_t code)
{
    for (int k = 0; k < BlockKindCount; ++k) {
        if (BlockCode(BlockKind(k)) == code)
            return BlockKind(k);
    }
    return std::nullopt;
}

uint8_t BlockCode(BlockKind kind)
{
    // Indexed by BlockKind, so this table, the letters table and the names table must keep the
    // same order.
    static constexpr uint8_t codes[BlockKindCount] = {Output::Timer, Output::Counter, Output::Compare,
                                                      Output::Operation, Output::AddSubtract,
                                                      Output::MultiplyDivide};
    return codes[int(kind)];
}

QString BlockLetter(BlockKind kind)
{
    static const char *const letters[BlockKindCount] = {"T", "C", "G", "F", "AS", "MD"};
    return QString::fromLatin1(letters[int(kind)]);
}

// Only the output column is scanned. Block cells whose number is out of range mark nothing, and
// slot 0 is then filled by UpdateBlockAvailability.
BlockUsage ScanBlockUsage(const PlcLadderCells &ladder)
{
    BlockUsage usage{};
    for (const PlcRung &rung : ladder) {
        const PlcCell &cell = rung[OutputCell];
        if (const auto kind = BlockKindOfCode(cell.code())) {
            if (NumberValid(cell.number(), BlockNumbers(*kind)))
                usage[size_t(*kind)][cell.number()] = true;
        }
    }
    UpdateBlockAvailability(usage);
    return usage;
}

void UpdateBlockAvailability(BlockUsage &usage)
{
    for (int k = 0; k < BlockKindCount; ++k) {
        BlockUsageArray &array = usage[size_t(k)];
        // Slot 0 of each kind is true while at least one number is free. With all four
        // add/subtract numbers used, it ends up false.
        array[0] = false;
        for (int n = 1; n <= BlockNumbers(BlockKind(k)); ++n) {
            if (!array[size_t(n)])
                array[0] = true;
        }
    }
}

// Refuses a number out of range, or one already used. The exception is when the cell being edited
// already holds that kind and number: re-selecting timer 3 while editing timer 3 is allowed even
// though usage[3] is set.
bool BlockNumberRefused(const BlockUsageArray &usage, BlockKind kind, int number, const PlcCell &cellBefore)
{
    if (!NumberValid(number, BlockNumbers(kind)))
        return true;
    if (!usage[size_t(number)])
        return false;
    return cellBefore.code() != BlockCode(kind) || cellBefore.number() != number;
}

QString BlockInUseText(BlockKind kind)
{
    // The first name starts the sentence and the second ends it, as in "Analog Comparator is
    // already in use, please select another Comparator".
    static const char *const names[BlockKindCount][2] = {
        {"TIMER", "TIMER"},
        {"Counter", "Counter"},
        {"Analog Comparator", "Comparator"},
        {"Operation function", "Operation function"},
        {"Add/Subtract function", "Add/Subtract function"},
        {"Multiply/Divide function", "Multiply/Divide function"},
    };
    return QLatin1String(names[int(kind)][0]) + QStringLiteral(" is already in use, please select another ")
           + QLatin1String(names[int(kind)][1]);
}

// --- Coils --------------------------------------------------------------------------------

Loaded<OutputCoilSettings> LoadOutputCoil(const PlcCell &cell)
{
    Loaded<OutputCoilSettings> loaded;
    if (!IsOutputCoilCode(cell.code())) {
        loaded.ok = false;
        return loaded;
    }
    const int number = cell.number();
    // Numbers above QCoilNumberOffset load with the offset removed, so raw and offset forms both
    // give the same output. StoreOutputCoil always writes the offset form.
    const int output = number > Output::QCoilNumberOffset ? number - Output::QCoilNumberOffset : number;
    loaded.settings.output = NumberIn(output, OutputNumbers(OutputKind::OutputCoil));
    // The mode is taken from the code's mode bits.
    loaded.settings.mode = CoilMode(cell.code() & CoilModeMask);
    return loaded;
}

Loaded<InternalCoilSettings> LoadInternalCoil(const PlcCell &cell)
{
    Loaded<InternalCoilSettings> loaded;
    if (!IsInternalCoilCode(cell.code())) {
        loaded.ok = false;
        return loaded;
    }
    loaded.settings.number = NumberIn(cell.number(), OutputNumbers(OutputKind::InternalCoil));
    loaded.settings.mode = CoilMode(cell.code() & CoilModeMask);
    return loaded;
}

bool StoreOutputCoil(const OutputCoilSettings &settings, PlcCell &cell)
{
    if (!IsStorable(settings))
        return false;
    cell[0] = uint8_t(settings.mode);
    cell[1] = uint8_t(Output::QCoilNumberOffset + settings.output);
    cell[2] = 0;
    return true;
}

bool StoreInternalCoil(const InternalCoilSettings &settings, PlcCell &cell)
{
    if (!IsStorable(settings))
        return false;
    cell[0] = uint8_t(Output::CoilM | uint8_t(settings.mode));
    cell[1] = uint8_t(settings.number);
    // Byte 2 holds the number less one, so internal coil 5 writes 4.
    cell[2] = uint8_t(settings.number - 1);
    return true;
}

QString CoilTransferErrorText()
{
    return QStringLiteral("ERROR #1 Coil transfer");
}

QString CoilModeText(CoilMode mode)
{
    switch (mode) {
    case CoilMode::Normal: return QStringLiteral("Normal");
    case CoilMode::Set: return QStringLiteral("Set");
    case CoilMode::Reset: return QStringLiteral("Reset");
    case CoilMode::Pulse: return QStringLiteral("Pulse");
    }
    return {};
}

QString CoilModeExplanation(CoilMode mode)
{
    switch (mode) {
    case CoilMode::Normal: return QStringLiteral("The coil follows the input state.");
    case CoilMode::Set:
        return QStringLiteral("When the input is activated the coil latches ON. The coil will stay on until a "
                              "reset command is given.");
    case CoilMode::Reset:
        return QStringLiteral("Only active when coil is latched. Activating the input to the coil will reset "
                              "the coil (OFF).");
    case CoilMode::Pulse:
        return QStringLiteral("When the input to the coil is activated the coil becomes active (ON) for 1 sec. "
                              "then deactivates (OFF).");
    }
    return {};
}

// --- Timer --------------------------------------------------------------------------------

QString TimerModeDescription(int mode)
{
    static const char *const texts[TimerModes] = {
        "On-delay timer mode 1", "On-delay timer mode 2", "Off-delay timer mode 3", "Off-delay timer mode 4",
        "Flash timer mode 1",    "Flash timer mode 2",    "Flash timer mode 3"};
    // Indexed by mode less one. Out-of-range modes give an empty text.
    return NumberValid(mode, TimerModes) ? QString::fromLatin1(texts[mode - 1]) : QString();
}

bool TimerModeHasOffTime(int mode)
{
    // Only mode 7 uses the OFF time.
    return mode == 7;
}

bool TimerModeHasResetContact(int mode)
{
    // Only modes 2, 4 and 6 use a reset contact.
    return mode == 2 || mode == 4 || mode == 6;
}

QString TimeBaseText(TimeBase base)
{
    switch (base) {
    // The tenths text is built with FormatScaledValue at one decimal, not as a literal.
    case TimeBase::Tenths: return FormatScaledValue(0, 1, false, Currency::fromRaw(1000)) + QStringLiteral(" sec.");
    case TimeBase::Seconds: return QStringLiteral("1 sec.");
    case TimeBase::Minutes: return QStringLiteral("1 min.");
    case TimeBase::None: break;
    }
    return {};
}

QString TimeBaseUnitText(TimeBase base)
{
    return base == TimeBase::Minutes ? QStringLiteral("Min.") : QStringLiteral("sec.");
}

int TimeBaseDecimals(TimeBase base)
{
    return base == TimeBase::Tenths ? 1 : 0;
}

ValueLimits TimerPresetLimits(TimeBase base)
{
    if (base == TimeBase::Tenths)
        return Limits(0, 9'999'000, 1, Currency::Scale);
    return Limits(0, 9999 * Currency::Scale, 0, Currency::Scale);
}

uint16_t TimerTextToUnits(const QString &text, TimeBase base)
{
    // Without a time base nothing is parsed, and the result is 0.
    if (base == TimeBase::None)
        return 0;
    return TextToUnits(text, TimeBaseDecimals(base), RoundingMode::HalfEven);
}

QString TimerUnitsText(uint16_t units, TimeBase base)
{
    return UnitsText(units, TimeBaseDecimals(base));
}

Loaded<TimerSettings> LoadTimer(const PlcCell &cell)
{
    Loaded<TimerSettings> loaded;
    if (cell.code() != Output::Timer) {
        loaded.ok = false;
        loaded.messages << WrongKindText("T");
        return loaded;
    }
    TimerSettings &s = loaded.settings;
    const int number = cell.number();
    s.number = NumberIn(number, 8);
    const uint8_t modeByte = cell[2];
    // Mode byte layout: bits 0 to 2 hold the mode, bit 3 flags an operand ON preset, bits 4 and 5
    // hold the ON base code, and bits 6 and 7 hold the OFF base code. For example, 0x59 gives mode
    // 1, an operand ON preset, and base code 1 for both ON and OFF.
    s.mode = modeByte & ModeBits;
    if (s.mode == 0) {
        loaded.messages << ModeZeroText("T");
        s.mode = 1;
    }
    s.onBase = TimeBaseOfCode((modeByte >> 4) & 3);
    s.offBase = TimeBaseOfCode((modeByte >> 6) & 3);
    const bool onOperand = modeByte & 0x08;
    // The OFF operand flag is bit number-1 of byte 12. A timer with no valid number reads its OFF
    // preset as a constant.
    const bool offOperand = NumberValid(number, 8) && ((cell[12] >> (number - 1)) & 1);
    s.reset = DecodeContactSelector(cell[3]);
    s.onPreset = LoadValuePair(cell, 4, onOperand);
    s.offPreset = LoadValuePair(cell, 6, offOperand);
    s.onCurrent = Word(cell, 8);
    s.offCurrent = Word(cell, 10);
    return loaded;
}

bool StoreTimer(const TimerSettings &settings, PlcCell &cell)
{
    if (!IsStorable(settings))
        return false;
    const TimerSettings &s = settings;
    // The OFF preset is used only by mode 7. Other modes keep it through HiddenValue, with 0 as
    // the reset value.
    const ValueSetting offPreset = TimerModeHasOffTime(s.mode) ? s.offPreset : HiddenValue(s.offPreset, 0);
    cell[0] = Output::Timer;
    cell[1] = uint8_t(s.number);
    // The inverse of the load layout. Mode 7 with base codes 1 and 2 and an operand ON preset
    // gives 7 + 16 + 128 + 8 = 159.
    cell[2] = uint8_t(s.mode + 16 * int(s.onBase) + 64 * int(s.offBase) + (s.onPreset.isOperand() ? 8 : 0));
    // Modes without a reset contact write 0 here.
    cell[3] = TimerModeHasResetContact(s.mode) ? ContactSelector(s.reset) : 0;
    StoreValuePair(cell, 4, s.onPreset, TimerPresetLimits(s.onBase));
    StoreValuePair(cell, 6, offPreset, TimerPresetLimits(s.offBase));
    SetWord(cell, 8, s.onCurrent);
    SetWord(cell, 10, s.offCurrent);
    // Byte 12 holds the OFF-operand bits of all eight timers: only this timer's bit is ours.
    const uint8_t bit = uint8_t(1u << (s.number - 1));
    cell[12] = offPreset.isOperand() ? uint8_t(cell[12] | bit) : uint8_t(cell[12] & ~bit);
    cell[13] = 0;
    return true;
}

// --- Counter ------------------------------------------------------------------------------

QString CounterModeDescription(int mode)
{
    static const char *const texts[CounterModes] = {
        "Counter automatically clears when max. count is reached and is not stored on power down.",
        "Counter stops when max. count is reached and is not stored on power down.",
        "Counter automatically clears when max. count is reached and is stored on power down.",
        "Counter stops when max. count is reached and is stored on power down."};
    return NumberValid(mode, CounterModes) ? QString::fromLatin1(texts[mode - 1]) : QString();
}

ValueLimits CounterPresetLimits()
{
    return Limits(0, 9999 * Currency::Scale, 0, 0);
}

uint16_t CounterTextToUnits(const QString &text)
{
    return TextToUnits(text, 0, RoundingMode::HalfEven);
}

QString CounterUnitsText(uint16_t units)
{
    return UnitsText(units, 0);
}

Loaded<CounterSettings> LoadCounter(const PlcCell &cell)
{
    Loaded<CounterSettings> loaded;
    if (cell.code() != Output::Counter) {
        loaded.ok = false;
        loaded.messages << WrongKindText("C");
        return loaded;
    }
    CounterSettings &s = loaded.settings;
    s.number = NumberIn(cell.number(), 8);
    // Unlike the timer, the counter's mode byte is byte 3. Its bit 3 flags an operand preset.
    const uint8_t modeByte = cell[3];
    const int mode = modeByte & ModeBits;
    if (mode == 0)
        loaded.messages << ModeZeroText("C");
    // Modes 5 to 7 name no entry of the mode list.
    s.mode = mode == 0 ? 1 : NumberIn(mode, CounterModes);
    s.preset = LoadValuePair(cell, 6, modeByte & 0x08);
    s.direction = DecodeContactSelector(cell[4]);
    s.reset = DecodeContactSelector(cell[5]);
    s.current = Word(cell, 8);
    return loaded;
}

bool StoreCounter(const CounterSettings &settings, PlcCell &cell)
{
    if (!IsStorable(settings))
        return false;
    const CounterSettings &s = settings;
    cell[0] = Output::Counter;
    cell[1] = uint8_t(s.number);
    cell[2] = 0;
    // Byte 2 is cleared, and so are bytes 10 to DataLast below, so a cell that held another block
    // loses its old bytes.
    cell[3] = uint8_t(s.mode | (s.preset.isOperand() ? 0x08 : 0));
    cell[4] = ContactSelector(s.direction);
    cell[5] = ContactSelector(s.reset);
    StoreValuePair(cell, 6, s.preset, CounterPresetLimits());
    SetWord(cell, 8, s.current);
    for (int i = 10; i <= DataLast; ++i)
        cell[i] = 0;
    return true;
}

// --- Analog compare -----------------------------------------------------------------------

QString CompareModeDescription(int mode)
{
    static const char *const texts[CompareModes] = {"Current value <= Lower limit.",
                                                    "Current value >= Upper limit.",
                                                    "Lower limit <= Current value <= Upper limit."};
    return NumberValid(mode, CompareModes) ? QString::fromLatin1(texts[mode - 1]) : QString();
}

bool CompareModeUsesUpper(int mode)
{
    // Modes 2 and 3 use the upper limit, and modes 1 and 3 use the lower.
    return mode == 2 || mode == 3;
}

bool CompareModeUsesLower(int mode)
{
    return mode == 1 || mode == 3;
}

ValueLimits CompareUpperLimits()
{
    return Limits(100, 650 * Currency::Scale, 2, 0);
}

ValueLimits CompareLowerLimits()
{
    return Limits(0, 6'499'900, 2, 0);
}

uint16_t CompareLimitTextToUnits(const QString &text)
{
    return TextToUnits(text, 2, RoundingMode::HalfEven);
}

QString CompareLimitText(uint16_t units)
{
    return UnitsText(units, 2);
}

Loaded<CompareSettings> LoadCompare(const PlcCell &cell)
{
    Loaded<CompareSettings> loaded;
    if (cell.code() != Output::Compare) {
        loaded.ok = false;
        loaded.messages << WrongKindText("G");
        return loaded;
    }
    CompareSettings &s = loaded.settings;
    s.number = NumberIn(cell.number(), 8);
    const uint8_t modeByte = cell[2];
    // Bit 4 flags an operand upper limit and bit 3 an operand lower limit. Modes 0 and 4 to 7 load
    // as 0 without a message.
    s.mode = NumberIn(modeByte & ModeBits, CompareModes);
    s.compared = DecodeOperandSelector(cell[3]);
    s.upper = LoadValuePair(cell, 4, modeByte & 0x10);
    s.lower = LoadValuePair(cell, 6, modeByte & 0x08);
    return loaded;
}

bool StoreCompare(const CompareSettings &settings, PlcCell &cell)
{
    if (!IsStorable(settings))
        return false;
    const CompareSettings &s = settings;
    // Unused limits are kept, with reset values of 1 for the upper limit and 0 for the lower.
    const ValueSetting upper = CompareModeUsesUpper(s.mode) ? s.upper : HiddenValue(s.upper, 1);
    const ValueSetting lower = CompareModeUsesLower(s.mode) ? s.lower : HiddenValue(s.lower, 0);
    cell[0] = Output::Compare;
    cell[1] = uint8_t(s.number);
    cell[2] = uint8_t(s.mode | (upper.isOperand() ? 0x10 : 0) | (lower.isOperand() ? 0x08 : 0));
    // The compared value must be an operand, because IsStorable refuses a constant.
    cell[3] = OperandSelector(s.compared);
    StoreValuePair(cell, 4, upper, CompareUpperLimits());
    StoreValuePair(cell, 6, lower, CompareLowerLimits());
    for (int i = 8; i <= DataLast; ++i)
        cell[i] = 0;
    return true;
}

// --- Operation ----------------------------------------------------------------------------

namespace {

// A selector whose high nibble is 0x30 names a signal. Its low nibble gives the signal number.
constexpr uint8_t SignalSelectorKind = 0x30;
constexpr uint8_t FirstFrequencySignal = 3;   // AI1 is signal 3, AI2 4, the keypad 5

// A signal-sourced frequency reference; Unknown (and a message) for a selector of
// another operand kind.
FrequencySource LoadFrequencySignal(uint8_t selector, QStringList &messages)
{
    // Low nibble 4 gives AI2 and 5 the keypad. Any other low nibble, 3 included, gives AI1.
    if ((selector & 0xF0) != SignalSelectorKind) {
        messages << QStringLiteral("Invalid selection");
        return FrequencySource::Unknown;
    }
    switch (selector & 0x0F) {
    case 4: return FrequencySource::AI2;
    case 5: return FrequencySource::Keypad;
    default: return FrequencySource::AI1;
    }
}

void StoreFrequency(PlcCell &cell, int at, FrequencySource source, uint16_t value)
{
    if (source == FrequencySource::Preset) {
        SetWord(cell, at, ClampUnits(value, FrequencyLimits()));
    } else {
        // A signal source writes 0 and then a signal selector, in the same shape as an operand
        // value pair.
        cell[at] = 0;
        cell[at + 1] = uint8_t(SignalSelectorKind + FirstFrequencySignal + int(source) - 1);
    }
}

} // namespace

QString FrequencySourceText(FrequencySource source)
{
    switch (source) {
    case FrequencySource::Preset: return QStringLiteral("Preset Value");
    case FrequencySource::AI1: return QStringLiteral("V3: AI1 Input");
    case FrequencySource::AI2: return QStringLiteral("V4: AI2 Input");
    case FrequencySource::Keypad: return QStringLiteral("V5: Keypad");
    case FrequencySource::Unknown: break;
    }
    return {};
}

ValueLimits FrequencyLimits()
{
    return Limits(0, 400 * Currency::Scale, 2, 0);
}

ValueLimits RampLimits()
{
    return Limits(1000, 6000 * Currency::Scale, 1, 0);
}

uint16_t FrequencyTextToUnits(const QString &text)
{
    return TextToUnits(text, 2, RoundingMode::HalfEven);
}

QString FrequencyText(uint16_t units)
{
    return UnitsText(units, 2);
}

uint16_t RampTextToUnits(const QString &text)
{
    return TextToUnits(text, 1, RoundingMode::HalfEven);
}

QString RampText(uint16_t units)
{
    return UnitsText(units, 1);
}

Loaded<OperationSettings> LoadOperation(const PlcCell &cell)
{
    Loaded<OperationSettings> loaded;
    if (cell.code() != Output::Operation) {
        loaded.ok = false;
        loaded.messages << WrongKindText("F");
        return loaded;
    }
    OperationSettings &s = loaded.settings;
    s.number = NumberIn(cell.number(), 8);
    // Bit 1 marks reference 1 as a signal, with its selector in byte 11. Bit 0 does the same for
    // reference 2 in byte 13. Otherwise the references are preset words at bytes 10 and 12, and a
    // signal reference loads with value 0.
    const uint8_t flags = cell[3];
    if (flags & 0x02) {
        s.ref1Source = LoadFrequencySignal(cell[11], loaded.messages);
        s.ref1 = 0;
    } else {
        s.ref1Source = FrequencySource::Preset;
        s.ref1 = Word(cell, 10);
    }
    if (flags & 0x01) {
        s.ref2Source = LoadFrequencySignal(cell[13], loaded.messages);
        s.ref2 = 0;
    } else {
        s.ref2Source = FrequencySource::Preset;
        s.ref2 = Word(cell, 12);
    }
    s.frequencySelect = DecodeContactSelector(cell[4]);
    s.direction = DecodeContactSelector(cell[5]);
    s.accel = Word(cell, 6);
    s.decel = Word(cell, 8);
    return loaded;
}

bool StoreOperation(const OperationSettings &settings, PlcCell &cell)
{
    if (!IsStorable(settings))
        return false;
    const OperationSettings &s = settings;
    cell[0] = Output::Operation;
    cell[1] = uint8_t(s.number);
    cell[2] = 0;
    cell[3] = uint8_t((s.ref1Source != FrequencySource::Preset ? 2 : 0)
                      | (s.ref2Source != FrequencySource::Preset ? 1 : 0));
    // The same contact selector as every other block: code + number - 1.
    cell[4] = ContactSelector(s.frequencySelect);
    cell[5] = ContactSelector(s.direction);
    // Acceleration and deceleration words are clamped to RampLimits.
    SetWord(cell, 6, ClampUnits(s.accel, RampLimits()));
    SetWord(cell, 8, ClampUnits(s.decel, RampLimits()));
    StoreFrequency(cell, 10, s.ref1Source, s.ref1);
    StoreFrequency(cell, 12, s.ref2Source, s.ref2);
    return true;
}

// --- Add/subtract and multiply/divide -----------------------------------------------------

namespace {

// Value v's pair starts at byte 4 + 2v.
constexpr int ArithmeticValueAt[3] = {4, 6, 8};

Loaded<ArithmeticSettings> LoadArithmetic(const PlcCell &cell, uint8_t code, const char *letter)
{
    Loaded<ArithmeticSettings> loaded;
    ArithmeticSettings &s = loaded.settings;
    // The page takes the number before it checks the kind.
    s.number = NumberIn(cell.number(), 4);
    if (cell.code() != code) {
        loaded.ok = false;
        loaded.messages << WrongKindText(letter);
        return loaded;
    }
    const uint8_t errorCoil = cell[2];
    // A high nibble of 1 marks an error coil, and low nibble n selects coil n + 1, so 0x14 gives
    // coil 5. Low nibble 15 loads as coil 1. Any other high nibble leaves the default.
    if ((errorCoil >> 4) == 1) {
        const int low = errorCoil & 0x0F;
        s.errorCoil = low < 15 ? low + 1 : 1;
    }
    const uint8_t flags = cell[3];
    // Bit v of the flags byte makes value v an operand.
    for (int v = 0; v < 3; ++v)
        s.values[size_t(v)] = LoadValuePair(cell, ArithmeticValueAt[v], (flags >> v) & 1);
    return loaded;
}

bool StoreArithmetic(const ArithmeticSettings &settings, uint8_t code, PlcCell &cell)
{
    if (!IsStorable(settings))
        return false;
    const ArithmeticSettings &s = settings;
    cell[0] = code;
    cell[1] = uint8_t(s.number);
    // errorCoil 0 writes 0, meaning no error coil.
    cell[2] = s.errorCoil > 0 ? uint8_t(Output::CoilM + s.errorCoil - 1) : 0;
    uint8_t flags = 0;
    for (int v = 0; v < 3; ++v) {
        const ValueSetting &value = s.values[size_t(v)];
        if (value.isOperand())
            flags |= uint8_t(1u << v);
        StoreValuePair(cell, ArithmeticValueAt[v], value, ArithmeticConstantLimits());
    }
    cell[3] = flags;
    for (int i = 10; i <= DataLast; ++i)
        cell[i] = 0;
    return true;
}

} // namespace

QString ErrorCoilText(bool used)
{
    return used ? QStringLiteral("M - Coil") : QStringLiteral("Not Used (NOP)");
}

ValueLimits ArithmeticConstantLimits()
{
    return Limits(0, 65535 * Currency::Scale, 0, 0);
}

uint16_t ArithmeticTextToUnits(const QString &text)
{
    // Arithmetic constants round half away from zero, while the other fields round half to even.
    return TextToUnits(text, 0, RoundingMode::HalfAwayFromZero);
}

QString ArithmeticUnitsText(uint16_t units)
{
    return UnitsText(units, 0);
}

QString ArithmeticResultText(BlockKind kind)
{
    return kind == BlockKind::MultiplyDivide ? QStringLiteral("Value 1 x Value 2 \u00F7 Value 3")
                                             : QStringLiteral("Value 1 + Value 2 - Value 3");
}

Loaded<ArithmeticSettings> LoadAddSubtract(const PlcCell &cell)
{
    return LoadArithmetic(cell, Output::AddSubtract, "AS");
}

Loaded<ArithmeticSettings> LoadMultiplyDivide(const PlcCell &cell)
{
    return LoadArithmetic(cell, Output::MultiplyDivide, "MD");
}

bool StoreAddSubtract(const ArithmeticSettings &settings, PlcCell &cell)
{
    return StoreArithmetic(settings, Output::AddSubtract, cell);
}

bool StoreMultiplyDivide(const ArithmeticSettings &settings, PlcCell &cell)
{
    return StoreArithmetic(settings, Output::MultiplyDivide, cell);
}

// --- Storability --------------------------------------------------------------------------

bool IsStorable(const OutputCoilSettings &settings)
{
    return NumberValid(settings.output, OutputNumbers(OutputKind::OutputCoil));
}

bool IsStorable(const InternalCoilSettings &settings)
{
    return NumberValid(settings.number, OutputNumbers(OutputKind::InternalCoil));
}

bool IsStorable(const TimerSettings &s)
{
    // The OFF preset and reset contact are checked only in the modes that use them, the same
    // conditions StoreTimer applies.
    return NumberValid(s.number, 8) && NumberValid(s.mode, TimerModes) && IsStorableValue(s.onPreset)
           && (!TimerModeHasOffTime(s.mode) || IsStorableValue(s.offPreset))
           && (!TimerModeHasResetContact(s.mode) || IsStorableContact(s.reset));
}

bool IsStorable(const CounterSettings &s)
{
    return NumberValid(s.number, 8) && NumberValid(s.mode, CounterModes) && IsStorableValue(s.preset)
           && IsStorableContact(s.direction) && IsStorableContact(s.reset);
}

bool IsStorable(const CompareSettings &s)
{
    return NumberValid(s.number, 8) && NumberValid(s.mode, CompareModes) && s.compared.isOperand()
           && IsStorableValue(s.compared) && (!CompareModeUsesUpper(s.mode) || IsStorableValue(s.upper))
           && (!CompareModeUsesLower(s.mode) || IsStorableValue(s.lower));
}

bool IsStorable(const OperationSettings &s)
{
    // Unknown is what LoadFrequencySignal gives for a selector of another kind, so such a cell
    // cannot be stored until its source is chosen again.
    return NumberValid(s.number, 8) && s.ref1Source != FrequencySource::Unknown
           && s.ref2Source != FrequencySource::Unknown && IsStorableContact(s.frequencySelect)
           && IsStorableContact(s.direction);
}

bool IsStorable(const ArithmeticSettings &s)
{
    // errorCoil 0 means none. Coils 1 to 15 match OutputNumbers for internal coils.
    if (!NumberValid(s.number, 4) || s.errorCoil < 0 || s.errorCoil > 15)
        return false;
    for (const ValueSetting &value : s.values) {
        if (!IsStorableValue(value))
            return false;
    }
    return true;
}

} // namespace Plc
