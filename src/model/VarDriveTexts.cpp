// Display texts and input parsing of parameter and signal values.

#include "VarDriveTexts.h"

#include "Messages.h"
#include "ZorShared.h"

#include <QDir>

#include <cmath>

namespace {

// Number of raw units in one whole Currency value. A parsed value has no fractional part exactly
// when raw % Scale == 0.
constexpr int64_t Scale = Currency::Scale;

// Both numbers are zero-padded to at least two digits, and wider numbers keep all their digits.
// For example, (7, 5) gives "07:05" and (123, 4) gives "123:04". Callers can pass another format
// with two long long conversions.
QString TwoDigits(int64_t a, int64_t b, const char *format = "%.2lld:%.2lld")
{
    return QString::asprintf(format, static_cast<long long>(a), static_cast<long long>(b));
}

// Low 16 bits of the truncated value taken as unsigned.
uint16_t LowWord(Currency value) { return uint16_t(uint64_t(value.trunc()) & 0xFFFF); }

// A minutes register as hh:mm. The hours are not cut to a byte, so that the overview and the
// edit page show the same text for every register value (15360 minutes is 256:00).
QString MinutesText(uint16_t minutes) { return TwoDigits(minutes / 60, minutes % 60); }

// Entries of one value: the row itself and its continuation entries.
template <typename Visit>
void ForEachRegisterEntry(const TPrmList &list, int row, Visit visit)
{
    // The walk starts at row itself. A null entry ends it before the visitor runs, and it goes on
    // only while NextParameterRegister(list, index, true) returns false.
    int index = row;
    do {
        if (!list[index])
            return;
        visit(index);
    } while (!NextParameterRegister(list, index, true));
}

// Swaps the argument order of CurrencyToPlainText so it matches the (decimals, value) order of the
// callers here.
QString PlainText(int decimals, Currency value) { return CurrencyToPlainText(value, decimals); }

std::optional<Currency> ParseWithSeparators(QString text, QChar decimal, QChar thousand)
{
    // The thousands separator is dropped only when it is set and differs from the decimal
    // character. Otherwise, in a locale where both are the same character, the decimal point
    // itself would be removed. Ties round half-even.
    text = TrimText(text);
    if (!thousand.isNull() && thousand != decimal)
        text.remove(thousand);
    return ParseCurrency(text, RoundingMode::HalfEven, decimal);
}

// "hhmm" (":" already removed) as minutes.
std::optional<Currency> HhmmToMinutes(const QString &text)
{
    // Accepts only whole, non-negative numbers. The last two digits are minutes and the rest are
    // hours, so "130" gives 1*60+30 = 90. The minute part is not range-checked: "90" gives 0*60+90
    // = 90.
    const auto value = TextToScaledValue(text, true);
    if (!value || value->raw % Scale != 0 || value->raw < 0)
        return std::nullopt;
    const int64_t n = value->trunc();
    return Currency::fromInt((n / 100) * 60 + n % 100);
}

} // namespace

// --- Number styles ---------------------------------------------------------------------

QString FormatScaledValue(int width, int decimals, bool plain, Currency value)
{
    // With plain set, the text comes from CurrencyToPlainText; otherwise it uses the local
    // fixed-point style. Spaces are added on the left up to width, and longer text is not cut.
    const QString text = plain ? PlainText(decimals, value) : LocalFixedPointText(value, decimals);
    return text.rightJustified(width, QLatin1Char(' '));
}

QString FormatScaledInteger(bool plain, Currency value)
{
    // Width 0 adds no padding, and 0 decimals gives a whole-number text.
    return FormatScaledValue(0, 0, plain, value);
}

// Ties go away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t RoundToInteger(Currency value) { return value.round(RoundingMode::HalfAwayFromZero); }

// Adds the truncated double of the fraction to the integer part, so a fraction of 0.5 or more
// moves one step away from zero. For example, 2.5 gives 2+1 = 3, 2.4 gives 2+0 = 2, and -2.7 gives
// -2+(-1) = -3.
int64_t RoundToInteger(double value) { return int64_t(std::trunc(value) + std::trunc(2 * (value - std::trunc(value)))); }

QString FormatSignedFixed(int decimals, Currency value)
{
    // Formats the magnitude and then puts "-" in front, so the sign stays outside the digits. The
    // '.' is swapped for the local decimal separator only when decimals are shown.
    QString text = PlainText(decimals, value.raw < 0 ? -value : value);
    if (decimals > 0)
        text.replace(QLatin1Char('.'), LocalDecimalSeparator);
    return (value.raw < 0 ? QStringLiteral("-") : QString()) + text;
}

// --- Parameter texts -------------------------------------------------------------------

void FillParameterInfo(const TPrmList &list, int row, int mode, Currency number,
                       parameter_info &info)
{
    // An empty row leaves info untouched.
    const PRM_REC *rec = list[row];
    if (!rec)
        return;
    info.Prm_Number = rec->PARAMETER_ID;
    info.Prm_Title = rec->Title;
    // The address is shown in decimal and as four upper-case hex digits, so 8193 gives "8193
    // (2001h)".
    info.Prm_Addr = QString::number(rec->PRMADDR) + QStringLiteral(" (")
                    + QStringLiteral("%1").arg(rec->PRMADDR, 4, 16, QLatin1Char('0')).toUpper()
                    + QStringLiteral("h)");
    // Monitor-only parameters get display class 2 and all others get 1.
    info.Prm_Display = rec->MONITOR_ONLY ? 2 : 1;
    info.Number_of_Digits = ParameterDecimals(list, row);
    info.Prm_Multiplier = rec->Range_Step.Divisor.toDouble();
    // Range entries 1 and 2 of Range_Step are the minimum and maximum. They are used both for the
    // shown limits and for filtering the options below.
    const Currency minimum = RangeValue(rec->Range_Step, 1);
    const Currency maximum = RangeValue(rec->Range_Step, 2);
    info.strMinValue = PlainText(info.Number_of_Digits, minimum);
    info.strMaxValue = PlainText(info.Number_of_Digits, maximum);

    Currency v;
    QString text;
    bool hasValue = true;
    // mode picks the value source: 0 is the value column, 2 the passed number, 3 the transfer
    // column, 4 the default column and 5 the edit column. Mode 1 leaves the text empty and v
    // default-constructed. Any other mode shows "0" without a value.
    switch (mode) {
    case 0: v = ParameterColumnValue(list, row, ValueColumn, false); break;
    case 1: hasValue = false; break;
    case 2: v = number; break;
    case 3: v = ParameterColumnValue(list, row, TransferColumn, false); break;
    case 4: v = ParameterColumnValue(list, row, DefaultColumn, false); break;
    case 5: v = ParameterColumnValue(list, row, EditColumn, false); break;
    default: hasValue = false; text = QStringLiteral("0"); break;
    }
    if (hasValue) {
        const int64_t n = RoundToInteger(v);
        switch (rec->EDIT_TYPE) {
        // Splits a decimal number into two-digit groups, so 1230 gives "12:30".
        case 10: text = TwoDigits(n / 100, n % 100); break;
        // Only the low 16 bits count as minutes, so 90 gives "01:30".
        case 40: text = MinutesText(uint16_t(uint64_t(n) & 0xFFFF)); break;
        case 50:
            // A packed value: bits from 9 up come first, bits 5–8 second and bits 0–4 third. For
            // example, 677 (0x2A5) gives "01.05.05".
            text = QString::asprintf("%.2lld.%.2lld.%.2lld", static_cast<long long>(n >> 9),
                                     static_cast<long long>((n & 0x1E0) >> 5),
                                     static_cast<long long>(n & 0x1F));
            break;
        default: text = PlainText(info.Number_of_Digits, v); break;
        }
    }
    // The current text and the edited text start out the same.
    info.Prm_Actual_Value = text;
    info.Prm_Value = text;
    info.PrmRealActualValue = v.toDouble();
    info.Prm_Unit = ParameterUnitText(list, row, ValueColumn);
    info.Prm_Unit_wSp = info.Prm_Unit.isEmpty() ? QString() : QStringLiteral(" ") + info.Prm_Unit;

    info.Prm_Info.clear();
    info.Prm_Select_Index = -1;
    const DESC_REC &desc = rec->ValueSTR;
    // TOTAL is capped by the number of stored values, so the loop never reads past TRVALUE.
    const int total = std::min<int>(desc.TOTAL, int(desc.TRVALUE.size()));
    int counted = 0;
    const int64_t wanted = RoundToInteger(v);
    // Options outside minimum..maximum are skipped and not counted. Prm_Select_Index is therefore
    // the position among the counted options, not the raw index. The first match wins. If options
    // exist but none matches, the index stays -1.
    for (int i = 0; i < total; ++i) {
        const Currency option = Currency::fromInt(desc.TRVALUE[size_t(i)]);
        if (option < minimum || option > maximum)
            continue;
        if (info.Prm_Select_Index < 0 && hasValue && desc.TRVALUE[size_t(i)] == wanted) {
            info.Prm_Info = desc.STRARRAY.value(i);
            info.Prm_Select_Index = counted;
        }
        ++counted;
    }
    // With no option in range, index 0 is used.
    if (counted == 0)
        info.Prm_Select_Index = 0;
    // The search text joins number, title, value and unit with single spaces and ends with a
    // trailing space.
    info.Prm_Search_Str = info.Prm_Number + QLatin1Char(' ') + info.Prm_Title + QLatin1Char(' ')
                          + text + QLatin1Char(' ') + info.Prm_Unit + QLatin1Char(' ');
}

QString ParameterDisplayText(const TPrmList &list, int row, Currency value)
{
    const PRM_REC *rec = list[row];
    // A missing record falls back to edit type 0, which is the fixed-point path.
    const int editType = rec ? rec->EDIT_TYPE : 0;
    // Both time styles use the low 16 bits of the truncated value.
    const uint16_t m = LowWord(value);
    switch (editType) {
    // Unlike FillParameterInfo, this truncates instead of rounding and keeps hours modulo 100. So
    // 1230 gives "12:30" and 65535 gives "55:35".
    case 10: return TwoDigits(m / 100 % 100, m % 100);
    case 40: return MinutesText(m);
    default: return LocalFixedPointText(value, ParameterDecimals(list, row));
    }
}

QString ParameterValueText(const TPrmList &list, int row, int column, bool takeClock)
{
    // The disabled value is checked first, so even a text parameter holding it shows DisabledText.
    if (HoldsDisabledValue(list, row, column))
        return list[row]->DisabledText;
    if (IsTextParameter(list, row))
        return TextParameterText(list, row, column);
    return ParameterDisplayText(list, row, ParameterValue(list, row, column, takeClock));
}

const TZorCharSet &TextParameterCharSet()
{
    // Built once on first call. It holds upper-case letters, digits, space and the listed symbols.
    static const TZorCharSet set = CharSetOf(
        QStringLiteral("!#$%&()*+-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_ "));
    return set;
}

QString TextParameterText(const TPrmList &list, int row, int column)
{
    QString text;
    bool ended = false;
    // Each register carries two characters, low byte first, so word 0x4241 gives "AB". The first
    // zero byte ends the text, and every later register is then ignored.
    ForEachRegisterEntry(list, row, [&](int index) {
        if (ended)
            return;
        const uint16_t word = uint16_t(ParameterColumnValue(list, index, column, false).trunc());
        for (const uint8_t byte : {uint8_t(word & 0xFF), uint8_t(word >> 8)}) {
            if (byte == 0) {
                ended = true;
                return;
            }
            text += QChar(byte);
        }
    });
    return NormalizeTextParameter(text);
}

QString NormalizeTextParameter(const QString &text)
{
    // Cut to 15 characters and upper-cased before the check, so lower-case letters survive. Each
    // other character outside the set becomes a space.
    QString result = text.left(15).toUpper();
    for (QChar &c : result) {
        if (!IsCharInSet(c, TextParameterCharSet()))
            c = QLatin1Char(' ');
    }
    return result;
}

void StoreTextParameter(const TPrmList &list, int row, int column, const QString &text)
{
    int position = 0;
    ForEachRegisterEntry(list, row, [&](int index) {
        // Positions past the end give 0, and only the low byte of each character is kept. "ABC" is
        // written as 0x4241, then 0x0043, then zeros in every remaining register.
        const auto code = [&](int at) { return at < text.size() ? int(text.at(at).unicode() & 0xFF) : 0; };
        const int word = code(position) + 256 * code(position + 1);
        position += 2;
        SetParameterColumnValue(list, index, column, true, Currency::fromInt(word));
    });
}

QString ParameterRangeHint(const TPrmList &list, int row, int column)
{
    const PRM_REC *rec = list[row];
    if (!rec || IsTextParameter(list, row))
        return QString();
    // Produces "<min> to <max>", then the unit and then "or <DisabledText>" where these exist.
    // Both limits use the edit-type display style. Text parameters get an empty hint.
    QString hint = ParameterDisplayText(list, row, ParameterMinimum(list, row, column))
                   + QStringLiteral(" to ")
                   + ParameterDisplayText(list, row, ParameterMaximum(list, row, column));
    const QString unit = ParameterUnitText(list, row, column);
    if (!unit.isEmpty())
        hint += QLatin1Char(' ') + unit;
    if (HasDisabledValue(list, row))
        hint += QStringLiteral(" or ") + rec->DisabledText;
    return hint;
}

QString FormatParameterNumber(const TPrmList &list, int row)
{
    const PRM_REC *rec = list[row];
    if (!rec)
        return QStringLiteral("N/A");
    // Menu and Menu_Sub are joined, followed by "-" and PRMNUM padded to three digits, so 7
    // becomes "-007".
    return QString(rec->Menu) + QString(rec->Menu_Sub)
           + QString::asprintf("-%.3d", int(rec->PRMNUM));
}

QString ParameterGroupTitle(const QString &key)
{
    static const char *const titles[] = {
        "00:Basic", "01:V/F Control", "02:IM Motor", "03:External Digital Input and Output",
        "04:External Analog Input and Output", "05:Multi-Speed", "06:Automatic Operation",
        "07:Start/Stop", "08:Protection", "09:Communication", "10:PID", "11:Auxiliary",
        "12:Monitoring", "13:Maintenance", "14:PLC Setting", "15:PLC Monitoring",
        "16:LCM Function", "17:Automatic Tuning", "18:Slip Compensation",
        "19:Wobble Frequency", "20:Speed Control", "21:Torque Limit", "22:IPM Motor",
        "23:Pump & HVAC", "24:1 to 8 Pump Card",
    };
    // Key "a1" maps to the first title, "b1" to the second, and so on up to "y1". The comparison
    // ignores case, so "C1" gives "02:IM Motor". Any other key gives "<->".
    for (int i = 0; i < int(std::size(titles)); ++i) {
        const QString groupKey = QChar(u'a' + i) + QStringLiteral("1");
        if (key.compare(groupKey, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(titles[i]);
    }
    return QStringLiteral("<->");
}

// --- Edit texts ------------------------------------------------------------------------

std::optional<Currency> ParseParameterEditText(const TPrmList &list, int row, const QString &text)
{
    const PRM_REC *rec = list[row];
    if (!rec)
        return std::nullopt;
    QString digits = text;
    // Colons are removed for both time types, so "12:30" becomes "1230". Type 40 is then read as
    // hh:mm minutes ("01:30" gives 90). Type 10 continues through the number parsing below.
    if (rec->EDIT_TYPE == 10 || rec->EDIT_TYPE == 40)
        digits.remove(QLatin1Char(':'));
    if (rec->EDIT_TYPE == 40)
        return HhmmToMinutes(digits);
    if (IsMultiRegisterParameter(list, row)) {
        const auto value = TextToScaledValue(digits, true);
        // A multi-register value must be parsed invariantly as a whole number from 0 to
        // 0xFFFFFFFF.
        if (!value || value->raw < 0 || value->raw % Scale != 0 || value->trunc() > 0xFFFFFFFFLL)
            return std::nullopt;
        return value;
    }
    return TextToScaledValue(digits, false);
}

std::optional<QString> ParameterEditExitText(const TPrmList &list, int row, int column,
                                             const QString &text)
{
    const PRM_REC *rec = list[row];
    if (!rec)
        return std::nullopt;
    if (IsTextParameter(list, row))
        return NormalizeTextParameter(text);
    // The disabled text is accepted verbatim before any parsing.
    if (HasDisabledValue(list, row) && text == rec->DisabledText)
        return text;
    auto value = ParseParameterEditText(list, row, text);
    if (!value)
        return std::nullopt;
    // Rounding to the step happens before clamping, so the text shown is always within range.
    // Nothing is stored here.
    if (IsSteppedParameter(list, row))
        value = RoundToStep(list, row, *value);
    return ParameterDisplayText(list, row, ClampParameterValue(list, row, column, *value));
}

// Returns false for an empty row or unparsable text. Otherwise it writes to the column and returns
// true. In the disabled case, each register entry gets its own DisabledValue.
bool StoreParameterEditText(const TPrmList &list, int row, int column, const QString &text)
{
    const PRM_REC *rec = list[row];
    if (!rec)
        return false;
    if (HasDisabledValue(list, row) && text == rec->DisabledText) {
        ForEachRegisterEntry(list, row, [&](int index) {
            SetParameterColumnValue(list, index, column, true, list[index]->DisabledValue);
        });
        return true;
    }
    if (IsTextParameter(list, row)) {
        StoreTextParameter(list, row, column, NormalizeTextParameter(text));
        return true;
    }
    const auto value = ParseParameterEditText(list, row, text);
    if (!value)
        return false;
    // The parsed value goes to SetParameterValue without step rounding or clamping.
    SetParameterValue(list, row, column, true, *value);
    return true;
}

// --- Option lists ----------------------------------------------------------------------

TOptionChoices ParameterOptionChoices(const TPrmList &list, int row, int column)
{
    TOptionChoices choices;
    const PRM_REC *rec = list[row];
    if (!rec)
        return choices;
    const DESC_REC &desc = rec->ValueSTR;
    const int total = std::min<int>(desc.TOTAL, int(desc.TRVALUE.size()));
    // The column is resolved to a mode column. Only columns 0–4 are looked up in ENABLE_A, and
    // options whose flag there is zero are left out.
    const size_t modeColumn = size_t(ResolveValueColumn(column));
    const Currency stored = ParameterValue(list, row, column, false);
    for (int i = 0; i < total; ++i) {
        if (modeColumn >= 5 || desc.ENABLE_A[size_t(i)][modeColumn] == 0)
            continue;
        const int value = desc.TRVALUE[size_t(i)];
        // selected is the position within items. Each match overwrites it, so the last matching
        // option wins. With no match, it keeps its default.
        if (Currency::fromInt(value) == stored)
            choices.selected = int(choices.items.size());
        choices.items.append({desc.STRARRAY.value(i), value});
    }
    return choices;
}

QString UnknownOptionText(Currency value)
{
    // The value is rounded half away from zero, so 3.6 gives "04:Unknown setting".
    return QString::asprintf("%.2lld:", static_cast<long long>(RoundToInteger(value)))
           + QStringLiteral("Unknown setting");
}

// --- Signal texts ----------------------------------------------------------------------

QString FormatSignalValue(const TPrmList &list, int number, bool demo)
{
    const PRM_REC *rec = list[number];
    if (!rec)
        return QString();
    const Currency value = SignalValue(list, number, demo);
    // A value-list signal shows its option text, or empty text when the value matches no option.
    if (IsValueListSignal(list, number)) {
        const int option = FindOptionByValue(rec->ValueSTR, value);
        return option >= 0 ? rec->ValueSTR.STRARRAY.value(option) : QString();
    }
    if (IsTimeSignal(list, number)) {
        const int64_t n = value.trunc();
        const uint16_t m = LowWord(value);
        switch (rec->TimeFormat) {
        case tifAutomatic:
        case tifAutomatic_AlwaysShowHours:
        case tifAutomatic_AlwaysShowMinutes: {
            // Milliseconds per unit, indexed by AutomaticTimeUnits, which is capped at ztuHour.
            // Dividing by 86400000 gives a fraction of a day: 90 units of 60000 ms give 0.0625.
            // Microseconds go through MicrosecondsToTime instead.
            static const double msPerUnit[] = {0.001, 1, 1000, 60000, 3600000};
            const int units = std::min<int>(rec->AutomaticTimeUnits, ztuHour);
            const double time = units == ztuUsec ? MicrosecondsToTime(n)
                                                 : double(n) * msPerUnit[units] / 86400000.0;
            // These flags force hours, or minutes and seconds, to be shown. 0 leaves the choice to
            // DurationText.
            const int flags = rec->TimeFormat == tifAutomatic_AlwaysShowHours     ? zdtHms
                              : rec->TimeFormat == tifAutomatic_AlwaysShowMinutes ? zdtMinSec
                                                                                  : 0;
            return DurationText(flags, time);
        }
        case tifHoursAndMinutes: return TwoDigits(m / 100 % 100, m % 100);
        // The first field is padded to only one digit here, so 530 gives "5:30".
        case tifMinutesAndSeconds: return TwoDigits(m / 100 % 100, m % 100, "%.1lld:%.2lld");
        default: break;
        }
    }
    return LocalFixedPointText(value, SignalDecimals(list, number));
}

QString SignalValueText(const TPrmList &list, int number, const QString &defaultText, Currency value)
{
    // defaultText is returned for signals without a value list and for values that match no
    // option.
    if (!IsValueListSignal(list, number))
        return defaultText;
    const int option = FindOptionByValue(list[number]->ValueSTR, value);
    return option >= 0 ? list[number]->ValueSTR.STRARRAY.value(option) : defaultText;
}

QString DependencyValueText(const TPrmList &signalList, const TPrmList &parameterList,
                            TDependencyIndex index, bool takeClock, bool demo, int column)
{
    // A signal assignment takes precedence over a parameter assignment. With neither, the text is
    // empty.
    if (SignalDependencyAssigned(index))
        return FormatSignalValue(signalList, DependencySignalMap[index], demo);
    if (ParameterDependencyAssigned(index))
        return ParameterValueText(parameterList, DependencyParameterMap[index], column, takeClock);
    return QString();
}

// Each position 0..count-1 takes the first entry numbered 1..count whose LegacyIndex equals it.
// Failing that, it takes the next unused entry with LegacyIndex -1. Positions with neither are
// left out. For example, LegacyIndex 1, -1, 0 for entries 1–3 gives (0,3), (1,1), (2,2).
TLegacyIndexToNumArray LegacySignalOrder(const TPrmList &list)
{
    TLegacyIndexToNumArray order;
    int nextFree = 1;
    for (int position = 0; position < list.count(); ++position) {
        int found = 0;
        for (int n = 1; n <= list.count() && !found; ++n) {
            if (list[n]->LegacyIndex == position)
                found = n;
        }
        if (!found) {
            // nextFree only moves forward, so each entry with LegacyIndex -1 is handed out at most
            // once.
            for (; nextFree <= list.count() && !found; ++nextFree) {
                if (list[nextFree]->LegacyIndex == -1)
                    found = nextFree;
            }
        }
        if (found)
            order.append({position, found});
    }
    return order;
}

QList<TOptionChoice> SelectableSignals(const TPrmList &list, bool includeValueLists)
{
    QList<TOptionChoice> signalChoices;
    for (const TLegacyIndexToNum &entry : LegacySignalOrder(list)) {
        const PRM_REC *rec = list[entry.Num];
        // Skips signals that are not selectable, monitor-only signals, continuation entries and,
        // unless asked for, value-list signals. The result keeps the legacy order.
        if (!IsSignalSelectable(list, entry.Num) || rec->MONITOR_ONLY || rec->IsContinuation
            || (!includeValueLists && IsValueListSignal(list, entry.Num)))
            continue;
        signalChoices.append({rec->Title, entry.Num});
    }
    return signalChoices;
}

// --- File fields and small services ----------------------------------------------------

QString FormatFileValue(int width, int decimals, Currency value)
{
    // Appends ';' to the plain value and pads with spaces on the right up to width.
    return PadText(width, PlainText(decimals, value) + QLatin1Char(';'));
}

QString PadText(int width, const QString &text)
{
    // Text longer than width is not cut.
    return text.leftJustified(width, QLatin1Char(' '));
}

// Always two upper-case hex digits, so 10 gives "0A".
QString ByteToHexText(uint8_t value) { return QString::asprintf("%02X", unsigned(value)); }

QString AsciiUpperText(QString text)
{
    // Only ASCII a–z change. Other letters are left as they are, unlike QString::toUpper.
    for (QChar &c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return text;
}

bool ReportFileError(int ioResult, const QString &reason)
{
    // A result of 0 means success: no dialog is shown and the function returns false. Any other
    // result shows a warning and returns true.
    if (ioResult == 0)
        return false;
    ShowMessageDialog(FileErrorMessage(QStringLiteral("FILE ERROR!"), reason), MessageKind::Warning, MessageButton::Ok);
    return true;
}

// Uses native separators and caps the path at 255 characters.
QString TempFolderPath() { return QDir::toNativeSeparators(QDir::tempPath()).left(255); }

// --- Parsing ---------------------------------------------------------------------------

std::optional<Currency> TextToScaledValue(const QString &text, bool invariant)
{
    // The invariant style uses '.' as the decimal point and no thousands separator. Otherwise the
    // local separators are used.
    if (invariant)
        return ParseWithSeparators(text, QLatin1Char('.'), QChar());
    return ParseWithSeparators(text, LocalDecimalSeparator, LocalThousandSeparator);
}

Currency TextToScaledValueDef(const QString &text, bool invariant, Currency defaultValue)
{
    // Any parse failure yields defaultValue.
    return TextToScaledValue(text, invariant).value_or(defaultValue);
}

uint16_t TextToInteger(const QString &text, bool invariant)
{
    const auto value = TextToScaledValue(text, invariant);
    // Failure, negative, fractional or above-65535 input all give 0, so these cannot be told apart
    // from a real "0".
    if (!value || value->raw < 0 || value->raw % Scale != 0 || value->trunc() > 0xFFFF)
        return 0;
    return uint16_t(value->trunc());
}

double ParseNumberText(const QString &text)
{
    QString plain;
    // Keeps ASCII digits and maps the local decimal separator and '.' to '.'. A '-' is kept only
    // before any other kept character, and everything else is dropped. With ',' as the thousands
    // separator, "-1,234.5 Hz" becomes "-1234.5". The thousands separator is skipped only when it
    // differs from the decimal separator.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == LocalThousandSeparator && c != LocalDecimalSeparator)
            continue;
        if (c == LocalDecimalSeparator || c == QLatin1Char('.'))
            plain += QLatin1Char('.');
        else if (c.isDigit() && c.unicode() < 128)
            plain += c;
        else if (c == QLatin1Char('-') && plain.isEmpty())
            plain += c;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? value : 0.0;
}
