// Register words, fixed-point values and value columns of parameters and signals.

#include "VarDrive.h"

#include "Messages.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Raw units per whole unit of a Currency. A product of two raw values carries this factor twice,
// so CurrencyMul divides it out once, and CurrencyDiv multiplies the dividend by it once before
// dividing.
constexpr int64_t Scale = Currency::Scale;

// Rounds num / den to an integer, ties to even (den > 0 or < 0).
int64_t DivRoundEven128(__int128 num, __int128 den)
{
    // Making the divisor positive lets the quotient and remainder signs follow num alone. Traces:
    // 7/2 gives q 3, r 1, a tie with odd q, so 4; 5/2 gives q 2, a tie with even q, so 2; -7/2
    // gives q -3, r -1 (made 1), a tie with odd q, so -4.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // C++ integer division truncates toward zero, so q is rounded toward zero and r has the sign
    // of num until it is made positive.
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        r = -r;
    }
    // Twice the remainder against the divisor decides. More than half moves q one step away from
    // zero. Exactly half moves it only when q is odd, which gives ties to even.
    const __int128 twice = r * 2;
    if (twice > den || (twice == den && (q % 2) != 0))
        q += (num < 0) ? -1 : 1;
    return int64_t(q);
}

// Used to skip multiplying or dividing by one, and as the divisor when an entry is missing.
const Currency One = Currency::fromInt(1);

// When SetDemoRandomSource has set its integer or fraction callback, demo values draw from that
// callback instead of the global Qt generator.
DemoRandomSource g_random;

// With the global generator the result lies in 0..limit-1, because bounded excludes its upper
// limit.
int RandomInteger(int limit)
{
    if (g_random.integer)
        return g_random.integer(limit);
    return int(QRandomGenerator::global()->bounded(limit));
}

// With the global generator the result lies in [0, 1).
double RandomFraction()
{
    if (g_random.fraction)
        return g_random.fraction();
    return QRandomGenerator::global()->generateDouble();
}

// Every lookup in this file goes through here, and every caller treats a null result as no entry.
PRM_REC *Entry(const TPrmList &list, int index)
{
    return list[index];
}

// Combines one property of the register entries of a value starting at row: the first
// entry is bits 0..15, the next bits 16..31; further continuation entries are ignored.
template <typename Getter>
Currency CombineEntries(const TPrmList &list, int row, Getter get)
{
    // Example: a first entry of 0x1234 and a continuation of 0x0005 combine to 0x00051234, which
    // is 332340. A single entry, or an entry followed by a non-continuation, combines to just its
    // own word.
    uint32_t sum = 0;
    int index = row;
    for (int position = 0; position < 2; ++position) {
        const PRM_REC *rec = Entry(list, index);
        if (!rec || (position > 0 && !rec->IsContinuation))
            break;
        // Truncating and then casting to uint16_t keeps only the low 16 bits, so a negative entry
        // contributes its two's-complement word.
        sum |= uint32_t(uint16_t(get(*rec).trunc())) << (16 * position);
        ++index;
    }
    return Currency::fromInt(int64_t(sum));
}

// Splits a 32-bit value over the register entries of row (low word first).
template <typename Setter>
void SplitEntries(const TPrmList &list, int row, Currency value, Setter set)
{
    // The whole part is taken modulo 2^32. Example: 332340 writes 0x1234 into row and 0x0005 into
    // the next entry. Every further continuation entry receives 0, so stale high words are
    // cleared.
    const uint32_t whole = uint32_t(int64_t(value.trunc()));
    int index = row;
    for (int position = 0;; ++position) {
        PRM_REC *rec = Entry(list, index);
        if (!rec || (position > 0 && !rec->IsContinuation))
            break;
        // Positions from 2 on have no bits left in a 32-bit value, so they get 0.
        const uint32_t word = position < 2 ? (whole >> (16 * position)) & 0xFFFF : 0;
        set(index, Currency::fromInt(word));
        ++index;
    }
}

// -1 matches no edit type, so every type predicate is false for a missing entry.
int EditTypeOf(const TPrmList &list, int index)
{
    const PRM_REC *rec = Entry(list, index);
    return rec ? rec->EDIT_TYPE : -1;
}

// Index of the range chosen by the temperature-unit parameter, or -1.
int TemperatureRangeIndex(const PRM_REC &rec, int column)
{
    // The temperature-unit parameter's option index, read in the same column, picks which of this
    // entry's ranges applies. A map value below 1, or an option index with no matching range,
    // gives -1 so the caller falls back to the first range.
    const int unitParameter = DependencyParameterMap[deiTemperatureUnits];
    if (unitParameter < 1)
        return -1;
    const int index = OptionIndexOfColumn(ParameterList, unitParameter, column);
    return (index >= 0 && index < rec.Range_Step.Ranges.size()) ? index : -1;
}

Currency BaseMinimum(const PRM_REC &rec) { return RangeValue(rec.Range_Step, 1); }
Currency BaseMaximum(const PRM_REC &rec) { return RangeValue(rec.Range_Step, 2); }

// Minimum (kind 1) or maximum (kind 2) of one parameter entry, range chosen for type 30.
Currency ParameterLimit(const PRM_REC &rec, int column, int kind)
{
    // Only type 30 entries have ranges chosen by the unit setting. Every other type, and type 30
    // without a usable unit index, uses the first range.
    if (rec.EDIT_TYPE == 30) {
        const int index = TemperatureRangeIndex(rec, column);
        if (index >= 0) {
            const TPrmRange &range = rec.Range_Step.Ranges[index];
            return kind == 2 ? range.Maximum : range.Minimum;
        }
    }
    return kind == 2 ? BaseMaximum(rec) : BaseMinimum(rec);
}

// Types 22, 34 and 35 keep their value across the entry and its continuation, which CombineEntries
// and SplitEntries join and split.
bool IsMultiRegisterSignalType(int editType)
{
    return editType == 22 || editType == 34 || editType == 35;
}

// Applies the advanced scaling of a signal in the given direction.
Currency ApplyAdvancedScaling(const PRM_REC &rec, Currency value, bool toValue)
{
    // Value1 and Value2 are resolved through AdvancedValue, so each can be a scale-table value, a
    // signal or parameter property, or a constant.
    const TAdvancedOscOperations &ops = rec.AdvancedOscOperations;
    const Currency v1 = AdvancedValue(ops.Value1, false);
    const Currency v2 = AdvancedValue(ops.Value2, false);
    auto divide = [](Currency a, Currency d) {
        // A zero divisor or a divisor of one leaves the value unchanged instead of dividing.
        return (d.raw == 0 || d == One) ? a : CurrencyDiv(a, d);
    };
    auto multiply = [](Currency a, Currency f) { return f == One ? a : CurrencyMul(a, f); };
    // Orders other than the two scaling orders, for example the mask and shift orders that
    // StoreSignalRawValue handles, leave the value unscaled.
    if (ops.Order != aooDivideThenMultiply && ops.Order != aooMultiplyThenDivide)
        return value;
    // word / v1 * v2 is undone as value * v1 / v2, and the other way round.
    if ((ops.Order == aooDivideThenMultiply) == toValue)
        return multiply(divide(value, v1), v2);
    // Example for divide-then-multiply with v1 10 and v2 2: the register word 50 becomes 50 / 10 *
    // 2 = 10, and going back, 10 * 10 / 2 gives 50 again.
    return divide(multiply(value, v1), v2);
}

} // namespace

// --- Fixed point -----------------------------------------------------------------------

QString LocalFixedPointText(Currency value, int decimals)
{
    // The sign is removed first so that grouping counts only digits; otherwise "-123" would get a
    // separator after the minus sign.
    QString plain = CurrencyToPlainText(value, decimals);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? plain : plain.left(dot);
    const QString fraction = dot < 0 ? QString() : plain.mid(dot + 1);
    // Separators are inserted from the right, so positions further left are not shifted. Example:
    // "1234567" gets separators at 4 and then 1, giving 1,234,567 when the separator is ",". A
    // whole part of three digits or fewer gets none.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, LocalThousandSeparator);
    QString text = (negative ? QStringLiteral("-") : QString()) + whole;
    if (!fraction.isEmpty())
        text += LocalDecimalSeparator + fraction;
    return text;
}


Currency CurrencyMul(Currency a, Currency b)
{
    // Widening to 128 bits keeps the product of two raw values from overflowing. Dividing by Scale
    // brings it back to one scale, rounding ties to even.
    return Currency::fromRaw(DivRoundEven128(__int128(a.raw) * b.raw, Scale));
}

Currency CurrencyDiv(Currency a, Currency b)
{
    // The dividend is scaled up before the division so the quotient keeps its fractional digits.
    // Example: 1 / 4 gives 0.25 rather than 0.
    return Currency::fromRaw(DivRoundEven128(__int128(a.raw) * Scale, b.raw));
}

uint16_t ToRegisterWord(Currency value)
{
    // The magnitude is rounded to a whole number with ties to even, and a negative value becomes
    // its 16-bit two's complement. Examples: -1 gives 65535, 70000 keeps its low word 4464, and
    // 2.5 gives 2.
    const int64_t magnitude = DivRoundEven128(value.raw < 0 ? -__int128(value.raw) : value.raw, Scale);
    if (value.raw < 0)
        return uint16_t((65536 - (magnitude & 0xFFFF)) & 0xFFFF);
    return uint16_t(magnitude & 0xFFFF);
}

int DivisorDecimals(Currency divisor)
{
    // Counts how many times the divisor can be divided by ten while it stays at least 10. Example:
    // divisor 100 gives 2 decimals. A divisor below 10, including 0 or 1, gives 0.
    int decimals = 0;
    Currency d = divisor;
    while (d.raw >= 10 * Scale) {
        d = Currency::fromRaw(d.raw / 10);
        ++decimals;
    }
    return decimals;
}

// --- Columns ---------------------------------------------------------------------------

bool IsModeColumn(int column) { return column >= 0 && column < ModeColumnCount; }
// Any column outside the mode columns falls back to ValueColumn. IsParameterVisible uses this to
// index Visible_M1.
int ResolveValueColumn(int column) { return IsModeColumn(column) ? column : ValueColumn; }
int CurrentValueColumn() { return ValueColumn; }
bool IsValueColumnValid(int) { return true; }

namespace {
// Bounds every Value_Index access in this file. Out-of-range columns read as zero and writes to
// them are ignored.
bool ColumnInRange(int column) { return column >= 0 && column < ValueColumnCount; }
} // namespace

// --- Parameters ------------------------------------------------------------------------

Currency ParameterColumnValue(const TPrmList &list, int row, int column, bool takeClock)
{
    PRM_REC *rec = Entry(list, row);
    if (!rec || !ColumnInRange(column))
        return Currency();
    // When the entry's register address is one of the clock registers, the slot's position picks
    // month, day, year, hour, minute or second of the local time. That field is written straight
    // into the column, bypassing SetParameterColumnValue, so neither the refresh flag nor the
    // modified flags change. A slot of 0xFFFF matches nothing.
    if (takeClock && IsModeColumn(column)) {
        for (size_t part = 0; part < ClockParameterRegisters.size(); ++part) {
            if (ClockParameterRegisters[part] == 0xFFFF || ClockParameterRegisters[part] != rec->PRMADDR)
                continue;
            const QDateTime now = QDateTime::currentDateTime();
            const int values[6] = {now.date().month(), now.date().day(), now.date().year(),
                                   now.time().hour(), now.time().minute(), now.time().second()};
            rec->Value_Index[size_t(column)] = Currency::fromInt(values[part]);
            break;
        }
    }
    return rec->Value_Index[size_t(column)];
}

Currency ParameterValue(const TPrmList &list, int row, int column, bool takeClock)
{
    // Types 23 and 25 are read as one 32-bit value, and takeClock does not apply to them.
    if (IsMultiRegisterParameter(list, row))
        return CombineRegisterWords(list, row, column);
    return ParameterColumnValue(list, row, column, takeClock);
}

Currency CombineRegisterWords(const TPrmList &list, int row, int column)
{
    if (!ColumnInRange(column))
        return Currency();
    return CombineEntries(list, row, [column](const PRM_REC &rec) {
        return rec.Value_Index[size_t(column)];
    });
}

void SetParameterColumnValue(const TPrmList &list, int row, int column, bool markChanged,
                             Currency value)
{
    PRM_REC *rec = Entry(list, row);
    if (!rec || !ColumnInRange(column))
        return;
    // An equal value leaves the refresh flag alone: another column may have set it.
    if (rec->Value_Index[size_t(column)] == value)
        return;
    rec->Value_Index[size_t(column)] = value;
    // The refresh flag is set for any changed column. The project counts as modified only when the
    // value column changes and the caller asked for it.
    rec->Refresh_Prm = true;
    if (column == ValueColumn && markChanged) {
        ParametersChanged = true;
        ProjectModified = true;
    }
}

void SetParameterValue(const TPrmList &list, int row, int column, bool markChanged,
                       Currency value)
{
    if (IsMultiRegisterParameter(list, row)) {
        // Each word goes through SetParameterColumnValue, so each register entry gets its own
        // refresh flag and its own equal-value check.
        SplitEntries(list, row, value, [&](int index, Currency word) {
            SetParameterColumnValue(list, index, column, markChanged, word);
        });
        return;
    }
    SetParameterColumnValue(list, row, column, markChanged, value);
}

void CopyValueColumn(const TPrmList &list, int row, int fromColumn, bool markChanged,
                     int toColumn)
{
    // This copy joins and splits multi-register values. CopyValueColumnRaw copies only the single
    // entry at row. Copying a column onto itself does nothing in both.
    if (fromColumn != toColumn)
        SetParameterValue(list, row, toColumn, markChanged,
                          ParameterValue(list, row, fromColumn, false));
}

void CopyValueColumnRaw(const TPrmList &list, int row, int fromColumn, bool markChanged,
                        int toColumn)
{
    if (fromColumn != toColumn)
        SetParameterColumnValue(list, row, toColumn, markChanged,
                                ParameterColumnValue(list, row, fromColumn, false));
}

// Turns a word read from the drive into a column value. The word is signed only when bit 15 is set
// and the minimum is negative, for example 0xFFFE gives -2. It is then divided by the divisor, for
// example 123 with divisor 10 gives 12.3. markChanged is false, so storing a read does not modify
// the project. A zero divisor stores nothing.
void StoreParameterRawValue(const TPrmList &list, int row, int column, uint16_t word)
{
    const PRM_REC *rec = Entry(list, row);
    if (!rec)
        return;
    const Currency divisor = ParameterDivisor(list, row);
    if (divisor.raw == 0)
        return;
    int64_t number = word;
    if ((word & 0x8000) && ParameterMinimum(list, row, column).raw < 0)
        number = -(65536 - int64_t(word));
    Currency value = Currency::fromInt(number);
    // The disabled value travels undivided; whether this word is it decides, not what
    // the column held before.
    const bool isDisabledWord = HasDisabledValue(list, row) && value == rec->DisabledValue;
    if (divisor != One && !isDisabledWord)
        value = CurrencyDiv(value, divisor);
    SetParameterColumnValue(list, row, column, false, value);
}

uint16_t ParameterRegisterWord(const TPrmList &list, int row, int column)
{
    if (!Entry(list, row))
        return 0;
    Currency value = ParameterColumnValue(list, row, column, false);
    if (!HoldsDisabledValue(list, row, column))
        value = CurrencyMul(value, ParameterDivisor(list, row));
    return ToRegisterWord(value);
}

Currency ParameterMinimum(const TPrmList &list, int row, int column)
{
    const PRM_REC *rec = Entry(list, row);
    if (!rec)
        return Currency();
    // For types 23 and 25 the first range's limits of the entry and its continuation are joined
    // into one 32-bit limit, and the column plays no part.
    if (IsMultiRegisterParameter(list, row))
        return CombineEntries(list, row, [](const PRM_REC &r) { return BaseMinimum(r); });
    return ParameterLimit(*rec, column, 1);
}

Currency ParameterMaximum(const TPrmList &list, int row, int column)
{
    const PRM_REC *rec = Entry(list, row);
    if (!rec)
        return Currency();
    if (IsMultiRegisterParameter(list, row))
        return CombineEntries(list, row, [](const PRM_REC &r) { return BaseMaximum(r); });
    return ParameterLimit(*rec, column, 2);
}

Currency ParameterDivisor(const TPrmList &list, int row)
{
    const PRM_REC *rec = Entry(list, row);
    // A missing entry gets divisor one, so values stay unscaled.
    return rec ? rec->Range_Step.Divisor : One;
}

int ParameterDecimals(const TPrmList &list, int row)
{
    return DivisorDecimals(ParameterDivisor(list, row));
}

QString ParameterUnitText(const TPrmList &list, int row, int column)
{
    const PRM_REC *rec = Entry(list, row);
    if (!rec)
        return QString();
    if (rec->EDIT_TYPE == 30) {
        const int index = TemperatureRangeIndex(*rec, column);
        if (index >= 0)
            return rec->Range_Step.Ranges[index].Ext;
    }
    return RangeUnitText(rec->Range_Step);
}

bool IsValueInRange(const TPrmList &list, int row, int column, Currency value)
{
    const PRM_REC *rec = Entry(list, row);
    if (!rec)
        return false;
    if (ParameterMinimum(list, row, column) <= value && value <= ParameterMaximum(list, row, column))
        return true;
    // The disabled value is accepted even when it lies outside the range.
    return HasDisabledValue(list, row) && value == rec->DisabledValue;
}

namespace {

// hh×100 + mm -> minutes of the day (minutes carry into hours, hours wrap at 24).
std::optional<int64_t> TimeOfDayMinutes(Currency value)
{
    // Example: 1830 gives 18 * 60 + 30 = 1110 minutes, and 175 gives 60 + 75 = 135, that is 02:15.
    // 2500 wraps to 60, and a negative value gives no time.
    const int64_t whole = value.trunc();
    if (whole < 0)
        return std::nullopt;
    return ((whole / 100) * 60 + whole % 100) % (24 * 60);
}

} // namespace

Currency ClampParameterValue(const TPrmList &list, int row, int column, Currency value)
{
    const Currency minimum = ParameterMinimum(list, row, column);
    const Currency maximum = ParameterMaximum(list, row, column);
    // Time parameters hold hhmm, which is not linear, so the limits and the value are clamped as
    // minutes and converted back. Example: 2359 against a maximum of 1800 clamps 1439 to 1080,
    // giving 1800. A negative limit or value gives the minimum.
    if (IsTimeParameter(list, row)) {
        const auto lo = TimeOfDayMinutes(minimum);
        const auto hi = TimeOfDayMinutes(maximum);
        const auto v = TimeOfDayMinutes(value);
        if (!lo || !hi || !v)
            return minimum;
        const int64_t clamped = std::clamp(*v, *lo, std::max(*lo, *hi));
        return Currency::fromInt((clamped / 60) * 100 + clamped % 60);
    }
    // std::clamp requires its lower bound to be no greater than its upper bound. max(minimum,
    // maximum) keeps that when the limits are reversed, and then every value becomes the minimum.
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

Currency RoundToStep(const TPrmList &list, int row, Currency value)
{
    const PRM_REC *rec = Entry(list, row);
    // A zero step, or a value already on a step, returns unchanged with no dialog.
    if (!rec || rec->StepSize.raw == 0 || value.raw % rec->StepSize.raw == 0)
        return value;
    // Example: step 0.5 and value 1.3 give 2.6 steps, rounded to 3, so 1.5. The tie 1.25 gives 2.5
    // steps, rounded to even 2, so 1.0. Each adjustment shows a modal warning before returning.
    const int64_t steps = DivRoundEven128(value.raw, rec->StepSize.raw);
    const Currency rounded = Currency::fromRaw(steps * rec->StepSize.raw);
    ShowMessageDialog(QStringLiteral("Parameter has to be set in increments of ")
                          + LocalFixedPointText(rec->StepSize, ParameterDecimals(list, row))
                          + QStringLiteral(", the value entered will be automatically adjusted."),
                      MessageKind::Warning, MessageButton::Ok);
    return rounded;
}

int FindOptionByValue(const DESC_REC &desc, Currency value)
{
    // TRVALUE holds whole numbers compared against the raw value scaled by Scale, so a value with
    // a fraction never matches. Both TOTAL and the array's size bound the search, and the first
    // match wins.
    const int total = std::min<int>(desc.TOTAL, int(desc.TRVALUE.size()));
    for (int i = 0; i < total; ++i) {
        if (int64_t(desc.TRVALUE[size_t(i)]) * Scale == value.raw)
            return i;
    }
    return -1;
}

int OptionIndexOfValue(const TPrmList &list, int row, Currency value)
{
    // Only type 1 parameters have an option list. Any other type gives -1.
    if (!IsComboParameter(list, row))
        return -1;
    return FindOptionByValue(list[row]->ValueSTR, value);
}

int OptionIndexOfColumn(const TPrmList &list, int row, int column)
{
    return OptionIndexOfValue(list, row, ParameterValue(list, row, column, false));
}

bool HoldsDisabledValue(const TPrmList &list, int row, int column)
{
    const PRM_REC *first = Entry(list, row);
    if (!first || !HasDisabledValue(list, row) || !ColumnInRange(column))
        return false;
    // Walks the entry and its continuations, comparing each against the first entry's
    // DisabledValue. The walk ends when NextParameterRegister reaches a missing entry or a
    // non-continuation, so every entry read here exists.
    int index = row;
    do {
        if (Entry(list, index)->Value_Index[size_t(column)] != first->DisabledValue)
            return false;
    } while (!NextParameterRegister(list, index, true));
    return true;
}

// --- Signals ---------------------------------------------------------------------------

void SetDemoRandomSource(DemoRandomSource source) { g_random = std::move(source); }

Currency SignalValue(const TPrmList &list, int number, bool demo)
{
    const PRM_REC *rec = Entry(list, number);
    if (!rec)
        return Currency();
    // In demo mode each read writes a fresh value through SetSignalValue, so the transfer column
    // afterwards holds what was returned.
    if (demo) {
        Currency base = IsMultiRegisterSignalType(rec->EDIT_TYPE)
                            ? CombineEntries(list, number, [](const PRM_REC &r) { return r.DemoModeBase; })
                            : rec->DemoModeBase;
        const Currency maximum = SignalMaximum(list, number);
        const Currency minimum = SignalMinimum(list, number);
        // A base above the maximum is replaced by half the maximum, but not less than the minimum.
        if (base > maximum)
            base = std::max(Currency::fromRaw(maximum.raw / 2), minimum);
        // With the global generator, 9 and 10 out of 0..10 come up in 2 of 11 reads. Example: base
        // 50 and range 10 give a 5 share, and a fraction of 0.37 makes 49.63 or 50.37. The range
        // is capped at 100 percent, and the offset is always below 1 because of the fraction.
        if (rec->DemoModeRange != 0 && RandomInteger(11) >= 9) {
            const Currency share = CurrencyDiv(
                CurrencyMul(base, Currency::fromInt(std::min<int>(rec->DemoModeRange, 100))),
                Currency::fromInt(100));
            Currency amount = std::min(share, Currency::fromDouble(RandomFraction()));
            if (RandomInteger(2) == 0)
                amount = -amount;
            base += amount;
        }
        SetSignalValue(list, number, base);
    }
    if (IsMultiRegisterSignalType(rec->EDIT_TYPE))
        return CombineRegisterWords(list, number, TransferColumn);
    return rec->Value_Index[TransferColumn];
}

// Writes only the transfer column and sets no refresh or modified flag, unlike
// SetParameterColumnValue.
void SetSignalValue(const TPrmList &list, int number, Currency value)
{
    PRM_REC *rec = Entry(list, number);
    if (!rec)
        return;
    if (IsMultiRegisterSignalType(rec->EDIT_TYPE)) {
        SplitEntries(list, number, value, [&](int index, Currency word) {
            list[index]->Value_Index[TransferColumn] = word;
        });
        return;
    }
    rec->Value_Index[TransferColumn] = value;
}

void StoreSignalRawValue(const TPrmList &list, int number, uint16_t word)
{
    PRM_REC *rec = Entry(list, number);
    if (!rec)
        return;
    const bool advanced = rec->EDIT_TYPE == 50;
    const TAdvancedOscOperations &ops = rec->AdvancedOscOperations;
    // A signed signal's word is taken as two's complement before its mask and shift, so that
    // a negative value keeps its bits selected like a positive one: the shift keeps the sign,
    // and a mask without bit 15 leaves a positive field.
    const bool negative = (word & 0x8000) && SignalMinimum(list, number).raw < 0;
    int64_t bits = negative ? int64_t(int16_t(word)) : int64_t(word);
    const auto mask = [negative](int64_t m) {
        const uint16_t low = uint16_t(m);
        return negative && (low & 0x8000) ? int64_t(int16_t(low)) : int64_t(low);
    };
    const auto shift = [](int64_t s) { return int(s & 31); };
    // For type 50 the advanced values act as the mask and the shift, in the configured order; any
    // other order applies neither. Example for the plain case: word 0x1234 with Mask 0x0F00 and
    // Shift 8 gives 0x0200 >> 8, so 2. A Mask or Shift of zero is skipped.
    if (advanced && ops.Order == aooMaskThenShift) {
        bits &= mask(AdvancedValueInteger(ops.Value1, false));
        bits >>= shift(AdvancedValueInteger(ops.Value2, false));
    } else if (advanced && ops.Order == aooShiftThenMask) {
        bits >>= shift(AdvancedValueInteger(ops.Value1, false));
        bits &= mask(AdvancedValueInteger(ops.Value2, false));
    } else if (!advanced) {
        if (rec->Mask != 0)
            bits &= mask(rec->Mask);
        if (rec->Shift != 0)
            bits >>= shift(rec->Shift);
    }
    Currency value = Currency::fromInt(bits);
    if (advanced) {
        value = ApplyAdvancedScaling(*rec, value, true);
    } else {
        // A zero divisor leaves the transfer column unchanged.
        const Currency divisor = SignalDivisor(list, number);
        if (divisor.raw == 0)
            return;
        value = CurrencyDiv(value, divisor);
    }
    rec->Value_Index[TransferColumn] = value;
}

// Converts the transfer value back to a word: type 50 with the scaling reversed, other types
// multiplied by their divisor. A zero divisor gives word 0.
uint16_t SignalRegisterWord(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    if (!rec)
        return 0;
    Currency value = rec->Value_Index[TransferColumn];
    if (rec->EDIT_TYPE == 50) {
        value = ApplyAdvancedScaling(*rec, value, false);
    } else {
        const Currency divisor = SignalDivisor(list, number);
        if (divisor.raw == 0)
            return 0;
        value = CurrencyMul(value, divisor);
    }
    return ToRegisterWord(value);
}

Currency SignalMinimum(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    if (!rec)
        return Currency();
    // Type 50 limits come from AdvancedOscRange, whose minimum and maximum are resolved like any
    // advanced value.
    if (rec->EDIT_TYPE == 50)
        return AdvancedValue(rec->AdvancedOscRange.Minimum, false);
    if (IsMultiRegisterSignalType(rec->EDIT_TYPE))
        return CombineEntries(list, number, [](const PRM_REC &r) { return BaseMinimum(r); });
    return BaseMinimum(*rec);
}

Currency SignalMaximum(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    if (!rec)
        return Currency();
    // These types take their maximum from the selected row of the scale table rather than from
    // their ranges.
    switch (rec->EDIT_TYPE) {
    case 31: return ScaleValue(Max_AIn1);
    case 32: return ScaleValue(Max_AIn2);
    case 3: return ScaleValue(Max_Curr);
    case 4: return ScaleValue(Max_Freq);
    case 30: return ScaleValue(Max_Temp);
    case 6: return ScaleValue(Max_Volt);
    case 50: return AdvancedValue(rec->AdvancedOscRange.Maximum, false);
    case 35:
        if (rec->PowerFormat == pofWatts)
            return ScaleValue(Max_Powr);
        if (rec->PowerFormat == pofKilowatts)
            return Currency::fromInt(DivRoundEven128(ScaleValue(Max_Powr).raw, 1000 * Scale));
        break;
    default:
        break;
    }
    if (IsMultiRegisterSignalType(rec->EDIT_TYPE))
        return CombineEntries(list, number, [](const PRM_REC &r) { return BaseMaximum(r); });
    return BaseMaximum(*rec);
}

Currency SignalDivisor(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    if (!rec)
        return One;
    // Current and frequency signals take their divisor from the scale table while that value is
    // positive; otherwise the range divisor applies.
    if (rec->EDIT_TYPE == 3 && ScaleValue(Max_Ct).raw > 0)
        return ScaleValue(Max_Ct);
    if (rec->EDIT_TYPE == 4 && ScaleValue(Scaling_Hz).raw > 0)
        return ScaleValue(Scaling_Hz);
    return rec->Range_Step.Divisor;
}

int SignalDecimals(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    if (!rec)
        return 0;
    // Type 50 has no divisor to count digits from, so its precision value gives the decimals
    // directly.
    if (rec->EDIT_TYPE == 50)
        return int(AdvancedValueInteger(rec->AdvancedOscPrecision, false));
    return DivisorDecimals(SignalDivisor(list, number));
}

QString SignalUnitText(const TPrmList &list, int number, bool demo)
{
    const PRM_REC *rec = Entry(list, number);
    if (!rec)
        return QString();
    // Later sources override earlier ones: the range unit, then the Ext of the current option,
    // then the units dependency, then the range chosen by the temperature unit for type 30.
    QString text = RangeUnitText(rec->Range_Step);
    if (IsValueListSignal(list, number)) {
        const int option = FindOptionByValue(rec->ValueSTR, rec->Value_Index[TransferColumn]);
        if (option >= 0 && option < rec->ValueSTR.Ext.size())
            text = rec->ValueSTR.Ext[option];
    }
    const TDependencyIndex units = rec->Dependencies[dtiUnits];
    // A units dependency that maps to this same signal is skipped, so the call does not repeat
    // itself endlessly on this signal. A parameter unit is read from the transfer column.
    if (SignalDependencyAssigned(units) && DependencySignalMap[units] != number)
        text = SignalUnitText(SignalList, DependencySignalMap[units], demo);
    else if (ParameterDependencyAssigned(units))
        text = ParameterUnitText(ParameterList, DependencyParameterMap[units], TransferColumn);
    if (rec->EDIT_TYPE == 30) {
        const int index = TemperatureRangeIndex(*rec, TransferColumn);
        if (index >= 0)
            text = rec->Range_Step.Ranges[index].Ext;
    }
    return text;
}

Currency ClampSignalValue(const TPrmList &list, int number, Currency value)
{
    const Currency minimum = SignalMinimum(list, number);
    const Currency maximum = SignalMaximum(list, number);
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

// --- Dependencies and scale table ------------------------------------------------------

Currency DependencyValue(const TPrmList &signalList, const TPrmList &parameterList,
                         TDependencyIndex index, bool takeClock, bool demo, int column)
{
    // A signal dependency wins over a parameter dependency; with neither assigned, the result is
    // zero.
    if (SignalDependencyAssigned(index))
        return SignalValue(signalList, DependencySignalMap[index], demo);
    if (ParameterDependencyAssigned(index))
        return ParameterValue(parameterList, DependencyParameterMap[index], column, takeClock);
    return Currency();
}

Currency AdvancedValue(const TAdvancedOscValue &value, bool demo)
{
    const TDependencyIndex index = value.Index.Index;
    // Scale-table indexes come first, then an assigned signal, then an assigned parameter;
    // otherwise the stored constant is used. Parameter properties are read from the transfer
    // column. An IndexType outside the four cases falls through to the next source.
    if (IsScaleDependency(index))
        return ScaleValue(index);
    if (SignalDependencyAssigned(index) && IsValidSignalIndex(SignalList, DependencySignalMap[index])) {
        const int n = DependencySignalMap[index];
        switch (value.Index.IndexType) {
        case aitDivisor: return SignalDivisor(SignalList, n);
        case aitMaximum: return SignalMaximum(SignalList, n);
        case aitMinimum: return SignalMinimum(SignalList, n);
        case aitValue: return SignalValue(SignalList, n, demo);
        }
    }
    if (ParameterDependencyAssigned(index)
        && IsValidParameterIndex(ParameterList, DependencyParameterMap[index])) {
        const int n = DependencyParameterMap[index];
        switch (value.Index.IndexType) {
        case aitDivisor: return ParameterDivisor(ParameterList, n);
        case aitMaximum: return ParameterMaximum(ParameterList, n, TransferColumn);
        case aitMinimum: return ParameterMinimum(ParameterList, n, TransferColumn);
        case aitValue: return ParameterValue(ParameterList, n, TransferColumn, false);
        }
    }
    return value.Value;
}

int64_t AdvancedValueInteger(const TAdvancedOscValue &value, bool demo)
{
    return AdvancedValue(value, demo).trunc();
}

namespace {
int NormalisedScaleRow(int row)
{
    // Keeps scale rows within 1..6, for example 0 gives 1 and 9 gives 6, so the row minus one
    // always indexes one of six sets.
    if (row < 1)
        return 1;
    return row > 6 ? 6 : row;
}
} // namespace

void SelectScaleSet(int row)
{
    SignalScaleTable.Row = uint8_t(NormalisedScaleRow(row));
}

int SelectedScaleRow() { return NormalisedScaleRow(SignalScaleTable.Row); }

Currency ScaleValue(TDependencyIndex index)
{
    if (!IsScaleDependency(index))
        return Currency();
    // Reads from the row chosen by SelectScaleSet. A non-scale index gives zero, and SetScaleValue
    // ignores it.
    return SignalScaleTable.Values[size_t(index - Max_AIn1)][size_t(SelectedScaleRow() - 1)];
}

void SetScaleValue(TDependencyIndex index, Currency value)
{
    if (!IsScaleDependency(index))
        return;
    SignalScaleTable.Values[size_t(index - Max_AIn1)][size_t(SelectedScaleRow() - 1)] = value;
}

// --- Ranges ----------------------------------------------------------------------------

Currency RangeValue(const TPrmRangeStep &rangeStep, int kind)
{
    // Kind 3 is the divisor, kind 2 the first range's maximum, and any other kind its minimum.
    // With no range the limits read as zero.
    if (kind == 3)
        return rangeStep.Divisor;
    if (rangeStep.Ranges.isEmpty())
        return Currency();
    return kind == 2 ? rangeStep.Ranges.first().Maximum : rangeStep.Ranges.first().Minimum;
}

void SetRangeValue(TPrmRangeStep &rangeStep, int kind, Currency value)
{
    if (kind == 3) {
        rangeStep.Divisor = value;
        return;
    }
    // Setting a limit or a unit on an empty range list first creates one default range, so the
    // first range always exists afterwards.
    if (rangeStep.Ranges.isEmpty())
        rangeStep.Ranges.append(TPrmRange{});
    (kind == 2 ? rangeStep.Ranges[0].Maximum : rangeStep.Ranges[0].Minimum) = value;
}

QString RangeUnitText(const TPrmRangeStep &rangeStep)
{
    return rangeStep.Ranges.isEmpty() ? QString() : rangeStep.Ranges.first().Ext;
}

void SetRangeUnitText(TPrmRangeStep &rangeStep, const QString &text)
{
    if (rangeStep.Ranges.isEmpty())
        rangeStep.Ranges.append(TPrmRange{});
    rangeStep.Ranges[0].Ext = text;
}

// --- Entry walks and predicates --------------------------------------------------------

bool NextParameterRegister(const TPrmList &list, int &index, bool advance)
{
    // Returns true when the entry at index, after the optional step, is missing or starts a new
    // value, that is, when the walk is over. With advance false it tests index itself.
    if (advance)
        ++index;
    const PRM_REC *rec = Entry(list, index);
    return !rec || !rec->IsContinuation;
}

bool NextSignalRegister(const TPrmList &list, int &index, bool advance)
{
    return NextParameterRegister(list, index, advance);
}

bool IsEditBoxType(int t)
{
    switch (t) {
    case 0: case 10: case 11: case 12: case 13: case 23: case 24: case 25: case 30: case 40:
    case 50:
        return true;
    default:
        return false;
    }
}

bool HasDisabledValueType(int t)
{
    // Only these edit types have a disabled value, which is stored and sent undivided and accepted
    // outside the range.
    return t == 10 || t == 11 || t == 13 || t == 23 || t == 30;
}

bool IsValidParameterIndex(const TPrmList &list, int row) { return Entry(list, row) != nullptr; }
bool IsValidSignalIndex(const TPrmList &list, int number) { return Entry(list, number) != nullptr; }
bool IsComboParameter(const TPrmList &list, int row) { return EditTypeOf(list, row) == 1; }
bool IsEditBoxParameter(const TPrmList &list, int row)
{
    return Entry(list, row) && IsEditBoxType(EditTypeOf(list, row));
}
bool IsTextParameter(const TPrmList &list, int row) { return EditTypeOf(list, row) == 24; }
bool HasDisabledValue(const TPrmList &list, int row)
{
    return HasDisabledValueType(EditTypeOf(list, row));
}
bool IsMultiRegisterParameter(const TPrmList &list, int row)
{
    const int t = EditTypeOf(list, row);
    return t == 23 || t == 25;
}
bool IsSteppedParameter(const TPrmList &list, int row)
{
    const int t = EditTypeOf(list, row);
    return t == 12 || t == 13;
}
bool IsModeRangeParameter(const TPrmList &list, int row) { return EditTypeOf(list, row) == 30; }
bool IsTimeParameter(const TPrmList &list, int row) { return EditTypeOf(list, row) == 10; }
bool IsMinutesParameter(const TPrmList &list, int row) { return EditTypeOf(list, row) == 40; }

bool IsParameterAccessible(const TPrmList &list, int row)
{
    const PRM_REC *rec = Entry(list, row);
    // An entry with ADVANCED of 1 or more is reachable only in factory mode.
    return rec && (rec->ADVANCED < 1 || FactoryMode);
}

bool IsParameterVisible(const TPrmList &list, int row, int column, int mode)
{
    const PRM_REC *rec = Entry(list, row);
    // The entry must exist and its bit for the current flash index must be set, whatever the mode;
    // mode 0 needs nothing more.
    if (!rec || FlashIndex < 0 || FlashIndex > 255 || !rec->FLASHNO_INDEX.test(size_t(FlashIndex)))
        return false;
    if (mode == 0)
        return true;
    if (IsParameterAccessible(list, row) && rec->Visible_M1[size_t(ResolveValueColumn(column))])
        return true;
    // In mode 1 the CT value parameter stays visible even when hidden or inaccessible.
    return mode == 1 && row == DependencyParameterMap[deiCtValue];
}

bool IsParameterEditable(const TPrmList &list, int row, int column, int mode)
{
    // IsParameterVisible is false for a missing entry, so list[row] is only read for an existing
    // one.
    return IsParameterVisible(list, row, column, mode) && !list[row]->MONITOR_ONLY;
}

bool IsPlainSignal(const TPrmList &list, int number) { return EditTypeOf(list, number) == 0; }
bool IsValueListSignal(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    // Type 20 signals, and type 50 signals with an oscilloscope list, show option texts instead of
    // numbers.
    return rec && (rec->EDIT_TYPE == 20 || (rec->EDIT_TYPE == 50 && rec->OscListId != oliNone));
}
bool IsMultiRegisterSignal(const TPrmList &list, int number)
{
    return IsMultiRegisterSignalType(EditTypeOf(list, number));
}
bool IsTimeSignal(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    return rec && (rec->EDIT_TYPE == 33 || rec->EDIT_TYPE == 34) && rec->TimeFormat != tifNone;
}
bool IsPowerSignal(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    return rec && rec->EDIT_TYPE == 35 && rec->PowerFormat != pofNone;
}
bool IsSignalSelectable(const TPrmList &list, int number)
{
    const PRM_REC *rec = Entry(list, number);
    // Besides access and flash index, a signal must be visible in ValueColumn, whatever column the
    // caller works in.
    return rec && (rec->ADVANCED < 1 || FactoryMode) && FlashIndex >= 0 && FlashIndex <= 255
           && rec->FLASHNO_INDEX.test(size_t(FlashIndex)) && rec->Visible_M1[ValueColumn];
}

bool IsSignalDependency(int index)
{
    return index >= FirstSignalDependency && index <= LastSignalDependency;
}
bool IsParameterDependency(int index)
{
    return index >= FirstParameterDependency && index <= LastParameterDependency;
}
bool IsScaleDependency(int index)
{
    return index >= FirstScaleDependency && index <= LastScaleDependency;
}
bool SignalDependencyAssigned(int index)
{
    // A signal or parameter dependency counts as assigned only when its index lies in its own
    // range and its map entry is not -1.
    return IsSignalDependency(index) && DependencySignalMap[size_t(index)] != -1;
}
bool ParameterDependencyAssigned(int index)
{
    return IsParameterDependency(index) && DependencyParameterMap[size_t(index)] != -1;
}
