/*
 * Checks the operand and contact selector bytes in both directions, what selectors that name
 * nothing decode to, and how typed values are limited, formatted and turned into stored units.
 * Most tests are case tables walked with SCOPED_TRACE, so a failure names its row. One test
 * switches the number format with ApplyNumberFormat before its checks.
 */
#include "PlcCoreFixture.h"

#include "PlcBlocks.h"
#include "PlcOperands.h"

using namespace Plc;

namespace {

// An empty subclass, so these tests get their own suite name and use the PlcCoreTest fixture
// unchanged.
class PlcOperandsTest : public PlcCoreTest {};

// Each case is checked three ways: the setting is storable, encoding gives the listed byte, and
// decoding that byte gives back an equal setting. For every row the encoder and decoder must stay
// exact inverses, including the timer variant selected by the third argument of operand().
TEST_F(PlcOperandsTest, OperandSelectorBytes)
{
    struct Case {
        ValueSetting value;
        uint8_t byte;
    } cases[] = {
        {ValueSetting::operand(ValueSource::Signal, 4), 0x34},
        {ValueSetting::operand(ValueSource::Signal, 6), 0x36},
        {ValueSetting::operand(ValueSource::Signal, 1), 0x31},
        {ValueSetting::operand(ValueSource::Counter, 3), 0x22},
        {ValueSetting::operand(ValueSource::Counter, 5), 0x24},
        {ValueSetting::operand(ValueSource::Timer, 6, true), 0x15},
        {ValueSetting::operand(ValueSource::Timer, 8, true), 0x17},
        {ValueSetting::operand(ValueSource::Timer, 8), 0x07},
        {ValueSetting::operand(ValueSource::Timer, 1, true), 0x10},
        {ValueSetting::operand(ValueSource::AddSubtract, 2), 0x41},
        {ValueSetting::operand(ValueSource::MultiplyDivide, 2), 0x51},
        {ValueSetting::operand(ValueSource::MultiplyDivide, 4), 0x53},
    };
    for (const Case &c : cases) {
        // Tracing by byte tells which row failed.
        SCOPED_TRACE(c.byte);
        EXPECT_TRUE(IsStorableValue(c.value));
        EXPECT_EQ(OperandSelector(c.value), c.byte);
        EXPECT_EQ(DecodeOperandSelector(c.byte), c.value);
    }
}

// Bytes outside the known kinds, or whose number is out of range for their kind, still decode
// without error. A recognised kind is kept, but the number becomes 0, and IsStorableValue rejects
// a setting with number 0.
TEST_F(PlcOperandsTest, SelectorsNamingNothingLoadWithoutASelection)
{
    struct Case {
        uint8_t byte;
        ValueSource source;
    } cases[] = {
        {0x60, ValueSource::Unknown}, {0xF3, ValueSource::Unknown},   // kinds 6..15
        {0x30, ValueSource::Signal},  {0x38, ValueSource::Signal},    // signals 0 and 8
        {0x29, ValueSource::Counter}, {0x44, ValueSource::AddSubtract}, {0x5F, ValueSource::MultiplyDivide},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.byte);
        const ValueSetting value = DecodeOperandSelector(c.byte);
        EXPECT_EQ(value.source, c.source);
        EXPECT_EQ(value.number, 0);
        EXPECT_FALSE(IsStorableValue(value));
    }
    // A known kind without a number shows empty number text, while an unknown kind shows a dash.
    // The Unknown source itself has empty text.
    EXPECT_EQ(OperandNumberText(DecodeOperandSelector(0x29)), QString());
    EXPECT_EQ(OperandNumberText(DecodeOperandSelector(0x60)), QStringLiteral("-"));
    EXPECT_EQ(ValueSourceText(ValueSource::Unknown), QString());
}

// Contacts are looked up by their menu text, not by index, so reordering the entry list does not
// break the test but renaming or removing a text does.
TEST_F(PlcOperandsTest, ContactSelectorBytes)
{
    struct Case {
        const char *entry;
        int number;
        uint8_t byte;
    } cases[] = {
        {"M, Internal Coil NC", 12, 0xCB}, {"I, Input NO", 3, 0x12},     {"T, Timer NC", 8, 0xA7},
        {"Q, Output NO", 3, 0x72},         {"G, CMP Analog NO", 8, 0x67}, {"F, Operation NC", 1, 0xD0},
        {"I, Input NC", 6, 0x95},          {"C, Counter NO", 2, 0x31},    {"Not Used", 0, 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        int entry = -1;
        // The whole list is scanned; if a text occurred twice, the last match would win.
        for (int i = 0; i < ContactEntryCount; ++i) {
            if (ContactEntryText(i) == QLatin1String(c.entry))
                entry = i;
        }
        // ASSERT returns from the whole test, so an index of -1 never reaches ContactSetting and
        // the remaining cases are skipped.
        ASSERT_GE(entry, 0);
        // The "Not Used" row pairs entry 0 with number 0 and byte 0x00, and it is still expected
        // to be storable, unlike an operand with number 0.
        const ContactSetting contact{entry, c.number};
        EXPECT_TRUE(IsStorableContact(contact));
        EXPECT_EQ(ContactSelector(contact), c.byte);
        EXPECT_EQ(DecodeContactSelector(c.byte), contact);
    }
}

TEST_F(PlcOperandsTest, ContactSelectorsNamingNoContact)
{
    // Upper bits 0 and 8 are "Not Used"; numbers beyond the kind leave no number selected.
    EXPECT_EQ(DecodeContactSelector(0x05), (ContactSetting{0, 0}));
    EXPECT_EQ(DecodeContactSelector(0x83), (ContactSetting{0, 0}));
    // The input kind survives decoding as entry 1, but its number is dropped to 0. That makes the
    // contact unstorable and its number text empty.
    const ContactSetting input16 = DecodeContactSelector(0x1F);
    EXPECT_EQ(input16.entry, 1);
    EXPECT_EQ(input16.number, 0);
    EXPECT_FALSE(IsStorableContact(input16));
    EXPECT_EQ(ContactNumberText(input16), QString());
    // The limit on numbers depends on the kind: M12 decodes in the table above, while I16 and this
    // output number are dropped.
    EXPECT_EQ(DecodeContactSelector(0x73).number, 0);   // Q4
    // A default ContactSetting shows a dash, whereas a known kind without a number shows empty
    // text.
    EXPECT_EQ(ContactNumberText({}), QStringLiteral("-"));
}

// CheckValueText never reports an error. Out-of-range, empty or non-numeric text is replaced by a
// value within the field's limits, rounded to the field's decimals and grouped with the locale
// separators. For example, "1500" in tenths clamps to 999.9, and "999.95" would round past the
// maximum, so it also ends at 999.9. Empty text takes a per-field default such as 1.0, 1 or 0.01,
// which is not always the minimum.
TEST_F(PlcOperandsTest, ValueChecksLimitSilently)
{
    struct Case {
        const char *field;
        ValueLimits limits;
        const char *typed;
        const char *shown;
    } cases[] = {
        {"timer 0.1 s", TimerPresetLimits(TimeBase::Tenths), "12.34", "12.3"},
        {"timer 0.1 s", TimerPresetLimits(TimeBase::Tenths), "1500", "999.9"},
        {"timer 0.1 s", TimerPresetLimits(TimeBase::Tenths), "999.95", "999.9"},
        {"timer 0.1 s", TimerPresetLimits(TimeBase::Tenths), "", "1.0"},
        {"timer 0.1 s", TimerPresetLimits(TimeBase::Tenths), "-5", "0.0"},
        {"timer 1 s", TimerPresetLimits(TimeBase::Seconds), "1500", "1,500"},
        {"timer 1 s", TimerPresetLimits(TimeBase::Seconds), "", "1"},
        {"timer 1 min", TimerPresetLimits(TimeBase::Minutes), "12000", "9,999"},
        {"counter", CounterPresetLimits(), "12000", "9,999"},
        {"counter", CounterPresetLimits(), "", "0"},
        {"counter", CounterPresetLimits(), "abc", "0"},
        {"upper limit", CompareUpperLimits(), "700", "650.00"},
        {"upper limit", CompareUpperLimits(), "0", "0.01"},
        {"upper limit", CompareUpperLimits(), "", "0.01"},
        {"lower limit", CompareLowerLimits(), "650", "649.99"},
        {"lower limit", CompareLowerLimits(), "", "0.00"},
        {"frequency", FrequencyLimits(), "450", "400.00"},
        {"frequency", FrequencyLimits(), "", "0.00"},
        {"ramp", RampLimits(), "0", "0.1"},
        {"ramp", RampLimits(), "0.05", "0.1"},
        {"ramp", RampLimits(), "7000", "6,000.0"},
        {"ramp", RampLimits(), "12.34", "12.3"},
        {"arithmetic", ArithmeticConstantLimits(), "70000", "65,535"},
        {"arithmetic", ArithmeticConstantLimits(), "", "0"},
        {"arithmetic", ArithmeticConstantLimits(), "1000", "1,000"},
    };
    for (const Case &c : cases) {
        // Several rows share a field name, so the typed text is added to tell them apart.
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        EXPECT_EQ(CheckValueText(QString::fromLatin1(c.typed), c.limits), QLatin1String(c.shown));
    }
}

// After switching to comma decimals and dot grouping, the checks accept and produce the swapped
// separators. The timer unit conversion and the time-base text follow the same format.
TEST_F(PlcOperandsTest, ValueChecksFollowTheLocale)
{
    ApplyNumberFormat(QLatin1Char(','), QLatin1Char('.'), QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm"));
    EXPECT_EQ(CheckValueText(QStringLiteral("12,34"), TimerPresetLimits(TimeBase::Tenths)), QStringLiteral("12,3"));
    EXPECT_EQ(CheckValueText(QStringLiteral("1500"), TimerPresetLimits(TimeBase::Seconds)), QStringLiteral("1.500"));
    EXPECT_EQ(TimerTextToUnits(QStringLiteral("1.500"), TimeBase::Seconds), 1500);
    EXPECT_EQ(TimeBaseText(TimeBase::Tenths), QStringLiteral("0,1 sec."));
}

// Each conversion runs while the case array is initialised, before the loop. Rounding differs by
// field: timers and counters round halves to even (12.25 → 122, 12.35 → 124, 2.5 → 2), the
// arithmetic constant rounds halves away from zero (2.5 → 3), and a limit of 0.125 becomes 12
// hundredths. Timer text with a trailing unit, or a timer without a time base, yields 0.
TEST_F(PlcOperandsTest, TextsToUnitsRoundAsEachFieldDoes)
{
    struct Case {
        const char *what;
        uint16_t units;
        uint16_t expected;
    } cases[] = {
        {"timer 12.3 in tenths", TimerTextToUnits(QStringLiteral("12.3"), TimeBase::Tenths), 123},
        {"timer 12.25 halves to even", TimerTextToUnits(QStringLiteral("12.25"), TimeBase::Tenths), 122},
        {"timer 12.35 halves to even", TimerTextToUnits(QStringLiteral("12.35"), TimeBase::Tenths), 124},
        {"timer 1,500 s", TimerTextToUnits(QStringLiteral("1,500"), TimeBase::Seconds), 1500},
        {"timer live text with unit", TimerTextToUnits(QStringLiteral("12.3 sec"), TimeBase::Tenths), 0},
        {"timer without time base", TimerTextToUnits(QStringLiteral("12"), TimeBase::None), 0},
        {"counter 2.5", CounterTextToUnits(QStringLiteral("2.5")), 2},
        {"counter 3.5", CounterTextToUnits(QStringLiteral("3.5")), 4},
        {"limit 12.5", CompareLimitTextToUnits(QStringLiteral("12.5")), 1250},
        {"limit 0.125", CompareLimitTextToUnits(QStringLiteral("0.125")), 12},
        {"frequency 50", FrequencyTextToUnits(QStringLiteral("50.00")), 0x1388},
        {"ramp 10", RampTextToUnits(QStringLiteral("10.0")), 0x0064},
        {"arithmetic 2.5 away from zero", ArithmeticTextToUnits(QStringLiteral("2.5")), 3},
        {"arithmetic 3.5 away from zero", ArithmeticTextToUnits(QStringLiteral("3.5")), 4},
        {"arithmetic 65,535", ArithmeticTextToUnits(QStringLiteral("65,535")), 65535},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Frequency is held in hundredths (50.00 → 5000, written 0x1388) and ramp in tenths (10.0
        // → 100, written 0x0064).
        EXPECT_EQ(c.units, c.expected);
    }
    // The reverse direction gives the field's fixed decimals and thousands grouping, so 60000 ramp
    // units in tenths read 6,000.0.
    EXPECT_EQ(TimerUnitsText(123, TimeBase::Tenths), QStringLiteral("12.3"));
    EXPECT_EQ(TimerUnitsText(1500, TimeBase::Seconds), QStringLiteral("1,500"));
    EXPECT_EQ(CompareLimitText(1250), QStringLiteral("12.50"));
    EXPECT_EQ(RampText(60000), QStringLiteral("6,000.0"));
}

} // namespace
