#pragma once
// How function blocks name their inputs: the operand selector byte (a value read from
// another block or a drive signal instead of a constant) and the contact selector byte (a
// contact that drives a block input), the list entries the block pages offer for them, and
// the check and conversions of the pages' value fields.

#include "Currency.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace Plc {

// --- Values: a constant or an operand -----------------------------------------------------

// The source list of a block value, in list order. Unknown: a selector byte whose kind no
// entry names (upper four bits 6 to 15).
enum class ValueSource : int8_t {
    Unknown = -1,
    Preset = 0,
    Timer = 1,
    Counter = 2,
    Signal = 3,
    AddSubtract = 4,
    MultiplyDivide = 5,
};

struct ValueSetting {
    ValueSource source = ValueSource::Preset;
    bool timerOff = false;   // Timer: the OFF phase of a mode-7 timer ("7 (Off)")
    int number = 0;          // the operand's number (a signal's 1..7); 0 = none selected
    uint16_t constant = 0;   // Preset: the value in the field's units

    bool isOperand() const { return source != ValueSource::Preset; }
    static ValueSetting preset(uint16_t value) { return {ValueSource::Preset, false, 0, value}; }
    static ValueSetting operand(ValueSource source, int number, bool timerOff = false)
    {
        return {source, timerOff, number, 0};
    }
    friend bool operator==(const ValueSetting &, const ValueSetting &) = default;
};

inline constexpr int SignalCount = 7;
// Numbers a source offers: 8 timers or counters, 7 signals, 4 AS or MD blocks; 0 for
// Preset and Unknown.
int OperandNumbers(ValueSource source);
// A constant, or an operand with a known source and a number it offers.
bool IsStorableValue(const ValueSetting &value);
// Upper four bits the kind (0 timer ON, 1 timer OFF, 2 counter, 3 signal, 4 AS, 5 MD),
// lower four bits the number - 1 (a signal's number itself). Only for a storable operand.
uint8_t OperandSelector(const ValueSetting &value);
// Never Preset; number 0 when the lower bits name no number of the source.
ValueSetting DecodeOperandSelector(uint8_t selector);

// --- Contacts -----------------------------------------------------------------------------

struct ContactEntry {
    const char *text;
    uint8_t code;   // element code of the contact kind; 0 for "Not Used"
    int numbers;    // numbers offered
};
inline constexpr int ContactEntryCount = 15;
// The contact lists of the timer, counter and operation pages, in list order.
extern const std::array<ContactEntry, ContactEntryCount> ContactEntries;

struct ContactSetting {
    int entry = 0;    // position in ContactEntries; 0 "Not Used"
    int number = 0;   // 1-based; 0 = none selected
    bool used() const { return entry > 0; }
    friend bool operator==(const ContactSetting &, const ContactSetting &) = default;
};

// "Not Used", or an entry with a number it offers.
bool IsStorableContact(const ContactSetting &contact);
// The contact's element code + number - 1; 0 for "Not Used". Only for a storable contact.
uint8_t ContactSelector(const ContactSetting &contact);
// Upper four bits 0 and 8 name no contact kind and give "Not Used"; number 0 when the
// lower four bits name no number of the entry.
ContactSetting DecodeContactSelector(uint8_t selector);

// --- List texts ---------------------------------------------------------------------------

// "Preset Value", "Timer Value", ...; empty for Unknown (a list without a selection).
QString ValueSourceText(ValueSource source);
// The entries of a value source list: all six, or without "Preset Value".
QStringList ValueSourceTexts(bool withPreset);
// "1-6, 7 (On)" or "7 (Off)".
QString TimerPhaseText(bool off);
// What the value's number list shows: "-" without numbers (Preset, Unknown), the number,
// or nothing when none is selected.
QString OperandNumberText(const ValueSetting &value);
// "Not Used", "I, Input NO", ...; empty for a position outside the list.
QString ContactEntryText(int entry);
// What a contact's number list shows: "-" for "Not Used", the number, or nothing.
QString ContactNumberText(const ContactSetting &contact);
// The signal legend of the timer and compare pages, its heading first.
QStringList SignalLegendLines();

// --- Value fields -------------------------------------------------------------------------

// Limits of one value field: the check raises and lowers to them, writes `decimals`
// decimals, and reads an unreadable text as `unreadable`.
struct ValueLimits {
    Currency minimum;
    Currency maximum;
    int decimals = 0;
    Currency unreadable;
};

// The check a value field runs when it is left, and again on Select: the text read as a
// number (locale style, single precision), limited silently, written back with the
// field's decimals in the locale style. At most 10 characters.
QString CheckValueText(const QString &text, const ValueLimits &limits);
// A value in units of 10^-decimals as its field text (locale style), at most 10 characters.
QString UnitsText(uint32_t units, int decimals);
// A field text in units of 10^-decimals, rounded with the mode, low 16 bits; a text that is
// not a plain number gives 0.
uint16_t TextToUnits(const QString &text, int decimals, RoundingMode mode);
// The limits in the field's units, for callers that hold numbers instead of texts.
uint16_t ClampUnits(uint16_t units, const ValueLimits &limits);

} // namespace Plc
