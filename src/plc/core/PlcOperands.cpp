/*
 * Packs block operands and contacts into single selector bytes and unpacks them, builds the list
 * texts of the block pages, and converts value field texts to and from integer units. Each
 * selector pair is a round trip for storable settings: the encoder puts a kind in the upper four
 * bits and a number in the lower four, and the decoder reverses this, giving number 0 where the
 * bits name no number the source offers. The field conversions pass through Currency, scaling by
 * 10^decimals, and cut their texts to 10 characters.
 */
#include "PlcOperands.h"

#include "PlcCell.h"
#include "VarDriveTexts.h"

#include <algorithm>

namespace Plc {

namespace {

// The kind sits in the upper four bits of an operand selector.
constexpr int SelectorKindShift = 4;
constexpr uint8_t LowNibble = 0x0F;
constexpr int FieldTextLength = 10;

// Indexed by int(ValueSource), Preset 0 to MultiplyDivide 5; ValueSourceText and ValueSourceTexts
// depend on this order.
const char *const SourceTexts[] = {"Preset Value",   "Timer Value",        "Counter Value",
                                   "Signal Value",   "Add/Subtract Value", "Multiply/Divide Value"};

// 10^decimals by repeated multiplication, e.g. 2 gives 100; zero or negative decimals give 1.
int64_t UnitScale(int decimals)
{
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return scale;
}

} // namespace

// --- Values ---------------------------------------------------------------------------------

int OperandNumbers(ValueSource source)
{
    switch (source) {
    case ValueSource::Timer:
    case ValueSource::Counter: return 8;
    case ValueSource::Signal: return SignalCount;
    case ValueSource::AddSubtract:
    case ValueSource::MultiplyDivide: return 4;
    case ValueSource::Preset:
    case ValueSource::Unknown: break;
    }
    return 0;
}

bool IsStorableValue(const ValueSetting &value)
{
    if (value.source == ValueSource::Preset)
        return true;
    // Unknown offers 0 numbers, so it always fails here; a counter numbered 9 fails because
    // counters offer 8.
    return value.number >= 1 && value.number <= OperandNumbers(value.source);
}

uint8_t OperandSelector(const ValueSetting &value)
{
    // The enum value is the kind for Counter (2) through MultiplyDivide (5); Timer's own value 1
    // would read back as the OFF phase, so the phase picks 0 or 1 instead.
    int kind = int(value.source);
    if (value.source == ValueSource::Timer)
        kind = value.timerOff ? 1 : 0;
    // A signal is named by its own number; every other operand by number - 1.
    const int low = value.source == ValueSource::Signal ? value.number : value.number - 1;
    // Examples: counter 3 gives (2 << 4) | 2 = 0x22, signal 7 gives 0x37, OFF-phase timer 1 gives
    // 0x10.
    return uint8_t((kind << SelectorKindShift) | (low & LowNibble));
}

ValueSetting DecodeOperandSelector(uint8_t selector)
{
    const int kind = selector >> SelectorKindShift;
    const int low = selector & LowNibble;
    ValueSetting value;
    // Kinds 0 and 1 both decode as Timer; kinds 6 to 15 return Unknown with number 0.
    if (kind <= 1) {
        value.source = ValueSource::Timer;
        value.timerOff = kind == 1;
    } else if (kind <= 5) {
        value.source = ValueSource(kind);
    } else {
        value.source = ValueSource::Unknown;
        return value;
    }
    // Out-of-range numbers become 0: 0x2F reads as counter 16, above 8, and signal bits 0 give
    // number 0.
    const int number = value.source == ValueSource::Signal ? low : low + 1;
    value.number = number >= 1 && number <= OperandNumbers(value.source) ? number : 0;
    return value;
}

// --- Contacts -------------------------------------------------------------------------------

const std::array<ContactEntry, ContactEntryCount> ContactEntries = {{
    {"Not Used", 0, 0},
    {"I, Input NO", Contact::InputNO, 6},
    {"Q, Output NO", Contact::OutputNO, 3},
    {"M, Internal Coil NO", Contact::InternalNO, 15},
    {"T, Timer NO", Contact::TimerNO, 8},
    {"C, Counter NO", Contact::CounterNO, 8},
    {"G, CMP Analog NO", Contact::CompareNO, 8},
    {"F, Operation NO", Contact::OperationNO, 8},
    {"I, Input NC", Contact::InputNC, 6},
    {"Q, Output NC", Contact::OutputNC, 3},
    {"M, Internal Coil NC", Contact::InternalNC, 15},
    {"T, Timer NC", Contact::TimerNC, 8},
    {"C, Counter NC", Contact::CounterNC, 8},
    {"G, CMP Analog NC", Contact::CompareNC, 8},
    {"F, Operation NC", Contact::OperationNC, 8},
}};

bool IsStorableContact(const ContactSetting &contact)
{
    // "Not Used" is storable whatever its number holds.
    if (contact.entry == 0)
        return true;
    if (contact.entry < 0 || contact.entry >= ContactEntryCount)
        return false;
    return contact.number >= 1 && contact.number <= ContactEntries[size_t(contact.entry)].numbers;
}

uint8_t ContactSelector(const ContactSetting &contact)
{
    if (contact.entry <= 0 || contact.entry >= ContactEntryCount)
        return 0;
    // For example, the third number of an entry is its code + 2; the decoder recovers the number
    // from the lower four bits only.
    return uint8_t(ContactEntries[size_t(contact.entry)].code + contact.number - 1);
}

ContactSetting DecodeContactSelector(uint8_t selector)
{
    const uint8_t kind = selector & 0xF0;
    ContactSetting contact;
    // Starts at 1 so the "Not Used" code 0 never matches; upper bits that match no entry code
    // leave entry 0.
    for (int i = 1; i < ContactEntryCount; ++i) {
        if (ContactEntries[size_t(i)].code == kind)
            contact.entry = i;
    }
    if (contact.entry == 0)
        return contact;
    // The lower four bits plus one, checked against the entry: an input (6 numbers) with lower
    // bits 7 reads 8 and gives 0.
    const int number = (selector & LowNibble) + 1;
    contact.number = number <= ContactEntries[size_t(contact.entry)].numbers ? number : 0;
    return contact;
}

// --- List texts -----------------------------------------------------------------------------

QString ValueSourceText(ValueSource source)
{
    if (source == ValueSource::Unknown)
        return {};
    return QString::fromLatin1(SourceTexts[int(source)]);
}

QStringList ValueSourceTexts(bool withPreset)
{
    QStringList texts;
    // Without the preset the list starts at "Timer Value", so a list position is then the source's
    // value − 1.
    for (int i = withPreset ? 0 : 1; i < int(std::size(SourceTexts)); ++i)
        texts << QString::fromLatin1(SourceTexts[i]);
    return texts;
}

QString TimerPhaseText(bool off)
{
    return off ? QStringLiteral("7 (Off)") : QStringLiteral("1-6, 7 (On)");
}

QString OperandNumberText(const ValueSetting &value)
{
    // Sources without numbers show "-" even when number is set; a source with numbers but none
    // chosen shows an empty text.
    if (OperandNumbers(value.source) == 0)
        return QStringLiteral("-");
    return value.number > 0 ? QString::number(value.number) : QString();
}

QString ContactEntryText(int entry)
{
    if (entry < 0 || entry >= ContactEntryCount)
        return {};
    return QString::fromLatin1(ContactEntries[size_t(entry)].text);
}

QString ContactNumberText(const ContactSetting &contact)
{
    if (!contact.used())
        return QStringLiteral("-");
    return contact.number > 0 ? QString::number(contact.number) : QString();
}

QStringList SignalLegendLines()
{
    return {QStringLiteral("Preset Signal Value:"),
            QStringLiteral("#1: Set frequency: (12-16)"),
            QStringLiteral("#2: Output frequency"),
            QStringLiteral("#3: Analog Input AI1"),
            QStringLiteral("#4: Analog Input AI2"),
            QStringLiteral("#5: Frequency Reference from Keypad"),
            QStringLiteral("#6: Output Current"),
            QStringLiteral("#7: Output Torque (12-27)")};
}

// --- Value fields ---------------------------------------------------------------------------

QString CheckValueText(const QString &text, const ValueLimits &limits)
{
    // Single precision as the fields always had: 999.95 is above 999.9 and becomes it.
    const float v = float(TextToScaledValueDef(text, false, limits.unreadable).toDouble());
    // The comparisons are done in float, so a value equal to a limit in single precision keeps its
    // own text rather than the limit's.
    Currency result;
    if (v > float(limits.maximum.toDouble()))
        result = limits.maximum;
    else if (v < float(limits.minimum.toDouble()))
        result = limits.minimum;
    else
        result = Currency::fromDouble(double(v));
    return FormatScaledValue(0, limits.decimals, false, result).left(FieldTextLength);
}

QString UnitsText(uint32_t units, int decimals)
{
    // Currency::Scale / 10^decimals is the raw amount of one unit: with 1 decimal, units 125
    // become 12.5.
    const Currency value = Currency::fromRaw(int64_t(units) * (Currency::Scale / UnitScale(decimals)));
    return FormatScaledValue(0, decimals, false, value).left(FieldTextLength);
}

uint16_t TextToUnits(const QString &text, int decimals, RoundingMode mode)
{
    const Currency value = TextToScaledValueDef(text, false, Currency());
    // Raw value × 10^decimals / Scale, rounded by the mode: "12.34" with 1 decimal gives 123.4, so
    // 123 or 124; 70000 keeps its low bits, 4464.
    const int64_t units = DivRound(value.raw * UnitScale(decimals), Currency::Scale, mode);
    return uint16_t(units & 0xFFFF);
}

uint16_t ClampUnits(uint16_t units, const ValueLimits &limits)
{
    // The limits are turned into units by truncating division, e.g. a maximum of 999.9 with 1
    // decimal gives 9999.
    const int64_t perUnit = Currency::Scale / UnitScale(limits.decimals);
    const int64_t low = limits.minimum.raw / perUnit;
    const int64_t high = limits.maximum.raw / perUnit;
    return uint16_t(std::clamp<int64_t>(units, low, high));
}

} // namespace Plc
