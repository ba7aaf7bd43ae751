/*
 * Holds the widget-free arithmetic of the trend recorder: a fixed-capacity ring of samples,
 * percent conversion against a scale, time base tables and labels, Y-axis range tracking, cursor
 * measurements, trigger states, sample-rate dividers, long-term window editing, playback timing
 * and checks on stored settings. Most functions are pure and take everything as arguments.
 * TrendSampleRing, TrendYAxis, TrendTrigger and DividerCount keep state between calls and change
 * it only through their own methods. The shared Trend state is defined here.
 */
#include "TrendData.h"

#include "ZorShared.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

TrendState Trend;

// --- Sample memory ---------------------------------------------------------------------

void TrendSampleRing::append(const TrendSample &row)
{
    // Storage is allocated on the first append, not at construction, and is never shrunk
    // afterwards.
    if (m_rows.empty())
        m_rows.resize(TrendSampleCapacity);
    m_rows[size_t(m_end)] = row;
    // Full only when the end has caught up with the start and rows exist: the oldest row has just
    // been overwritten, so the start steps past it. With capacity 3 after A, B, C, appending D
    // writes slot 0 and moves the start to 1, leaving B, C, D.
    if (m_end == m_start && m_count > 0)
        m_start = (m_start + 1) % TrendSampleCapacity;
    m_end = (m_end + 1) % TrendSampleCapacity;
    m_count = std::min(m_count + 1, TrendSampleCapacity);
}

void TrendSampleRing::clear()
{
    // Only the indices are reset; the allocated rows stay and are overwritten by later appends.
    m_start = m_end = m_count = 0;
}

const TrendSample &TrendSampleRing::at(int i) const
{
    // i counts from the oldest row, so callers keep it within 0 to count - 1.
    return m_rows[size_t((m_start + i) % TrendSampleCapacity)];
}

std::vector<TrendSample> TrendSampleRing::rows() const
{
    // Copies the rows oldest first.
    std::vector<TrendSample> rows;
    rows.reserve(size_t(m_count));
    for (int i = 0; i < m_count; ++i)
        rows.push_back(at(i));
    return rows;
}

// --- Percent values --------------------------------------------------------------------

namespace {

// scaled / span rounded half to even, as fixed-point division does.
template <typename Int>
Int PercentQuotient(Int scaled, Int span)
{
    Int quotient = scaled / span;
    const Int remainder = scaled % span;
    const Int twice = 2 * (remainder < 0 ? -remainder : remainder);
    const Int absSpan = span < 0 ? -span : span;
    const bool negative = (scaled < 0) != (span < 0);
    // Division truncates toward zero, so the quotient moves one step away from zero when the
    // remainder is more than half the span, or exactly half with an odd quotient: 5/2 stays 2, 7/2
    // becomes 4, and -7/2 becomes -4.
    if (twice > absSpan || (twice == absSpan && (quotient % 2 != 0)))
        quotient += negative ? -1 : 1;
    return quotient;
}

} // namespace

Currency TrendPercent(Currency value, Currency minimum, Currency maximum)
{
    // On a symmetric scale the percent is of maximum alone, rounded half to even to whole units:
    // value 50 with maximum 200 gives 25. A 0..0 scale lands here and gives 0.
    if (minimum == -maximum) {
        if (maximum.raw == 0)
            return Currency();
        return Currency::fromInt(DivRound(100 * value.raw, maximum.raw, RoundingMode::HalfEven));
    }
    // A zero-width scale such as 5..5 gives 0 instead of dividing by zero.
    if (maximum == minimum)
        return Currency();
    // 64-bit arithmetic where nothing can overflow (a playback computes this for every value),
    // 128-bit beyond; both exact, so the result is the same.
    constexpr int64_t Limit = int64_t(1) << 61;
    int64_t span64 = 0;
    // The value is scaled by 100 and by Currency::Scale before dividing by the span maximum -
    // minimum, so the result keeps Currency's fractions: value 1 over span 3 gives 33.33…. The
    // bounds keep that product and the span below 2^61 in magnitude, and the subtraction is
    // checked for overflow.
    if (value.raw > -Limit / (100 * Currency::Scale) && value.raw < Limit / (100 * Currency::Scale)
        && !__builtin_sub_overflow(maximum.raw, minimum.raw, &span64) && span64 > -Limit && span64 < Limit)
        return Currency::fromRaw(int64_t(PercentQuotient<int64_t>(value.raw * 100 * Currency::Scale, span64)));
    return Currency::fromRaw(
        int64_t(PercentQuotient<__int128>(__int128(value.raw) * 100 * Currency::Scale, __int128(maximum.raw) - minimum.raw)));
}

double TrendActualFromPercent(double percent, double minimum, double maximum)
{
    // Uses the same rules as TrendPercent in reverse: a symmetric scale scales by maximum, any
    // other nonzero scale by its span (25 over a span of 120 gives 30), and a zero-width scale
    // gives 0.
    if (minimum == -maximum)
        return maximum == 0 ? 0 : maximum * percent / 100;
    if (minimum != maximum)
        return percent * (maximum - minimum) / 100;
    return 0;
}

// --- Time bases ------------------------------------------------------------------------

namespace {

// One time base: its label, its full span in days at knob 100, and the number and unit used to
// print that span.
struct TimeBase {
    const char *text;
    double days;
    int factor;        // span at knob 100 in the unit
    const char *unit;
};
// The day values are the constants the recorder has always used, slightly below the exact
// fractions of a day.
constexpr TimeBase TimeBases[TrendTimeBaseCount] = {
    {"10 s", 0.00011574, 10, " s"},      {"20 s", 0.00023148, 20, " s"},
    {"30 s", 0.00034722, 30, " s"},      {"1 min", 0.00069444, 1, " min"},
    {"2 min", 0.00138888, 2, " min"},    {"3 min", 0.00208332, 3, " min"},
    {"4 min", 0.00277776, 4, " min"},    {"5 min", 0.0034722, 5, " min"},
    {"10 min", 0.0069444, 10, " min"},   {"20 min", 0.0138888, 20, " min"},
    {"30 min", 0.0208332, 30, " min"},   {"40 min", 0.0277776, 40, " min"},
    {"50 min", 0.034722, 50, " min"},    {"1 hr", 0.0416664, 1, " hr"},
    {"2 hrs", 0.0833328, 2, " hr"},      {"3 hrs", 0.1249992, 3, " hr"},
    {"4 hrs", 0.1666656, 4, " hr"},      {"5 hrs", 0.208332, 5, " hr"},
    {"10 hrs", 0.416664, 10, " hr"},     {"24 hrs", 0.9999936, 24, " hr"},
};
// Span used when the item is outside the table, so TrendTimeSpan still returns a nonzero span
// while the labels come back empty.
constexpr double NoTimeBaseDays = 0.000034722;

// Null for an item outside the table; each caller checks it.
const TimeBase *TimeBaseAt(int item)
{
    return item >= 0 && item < TrendTimeBaseCount ? &TimeBases[item] : nullptr;
}

QString TwoDecimals(double value)
{
    return FormatDoubleText(0, 2, 0, value);
}

} // namespace

QString TrendTimeBaseText(int item)
{
    const TimeBase *base = TimeBaseAt(item);
    return base ? QString::fromLatin1(base->text) : QString();
}

QStringList TrendTimeBaseTexts()
{
    QStringList texts;
    for (const TimeBase &base : TimeBases)
        texts << QString::fromLatin1(base.text);
    return texts;
}

// The knob is a percent of the base's full span: item 0 at knob 50 gives 0.00011574 × 50 / 100 =
// 0.00005787 days.
double TrendTimeSpan(int item, int knob)
{
    const TimeBase *base = TimeBaseAt(item);
    return (base ? base->days : NoTimeBaseDays) * knob / 100;
}

QString TrendTimeSpanLabel(int item, int knob)
{
    const TimeBase *base = TimeBaseAt(item);
    // Prints factor × knob / 100 and the unit: "1 min" at knob 50 gives the number 0.5 followed by
    // " min".
    return base ? TwoDecimals(base->factor * knob / 100.0) + QString::fromLatin1(base->unit) : QString();
}

QString TrendMinTimeLabel(int item)
{
    const TimeBase *base = TimeBaseAt(item);
    // The span number at knob 1, the lowest knob CheckTimeBase accepts, printed without a unit.
    return base ? TwoDecimals(base->factor / 100.0) : QString();
}

double TrendChartPointSpacing(double timeSpan)
{
    // The span split into TrendChartPointsPerSpan steps; a zero or negative span gives 0.
    return timeSpan > 0 ? timeSpan / TrendChartPointsPerSpan : 0;
}

// --- Y axis ----------------------------------------------------------------------------

double TrendYAxis::minorRange(TrendBank bank, int minorTicks) const
{
    if (minorTicks < 0)
        return 0;
    // The tracked range divided over the TrendYMajorTicks - 1 major intervals, then over
    // minorTicks + 1 minor intervals; negative minorTicks gives no step at all.
    return (trackedMaximum[size_t(bank)] - trackedMinimum[size_t(bank)]) / (TrendYMajorTicks - 1) / (minorTicks + 1);
}

bool TrendYAxis::track(TrendBank bank, double value, const TrendAxisOptions &options, int minorTicks)
{
    double &high = trackedMaximum[size_t(bank)];
    double &low = trackedMinimum[size_t(bank)];
    MinorTick &tick = m_minorTick[size_t(bank)];
    // Compared bit for bit, so that a signed zero or a NaN is worked out again.
    if (std::bit_cast<uint64_t>(tick.range[0]) != std::bit_cast<uint64_t>(high)
        || std::bit_cast<uint64_t>(tick.range[1]) != std::bit_cast<uint64_t>(low) || tick.ticks != minorTicks
        || minorTicks < 0) {
        // The cached step is worked out again only when the range or the tick count changed since
        // the last call, and always for negative tick counts.
        tick.range = {high, low};
        tick.ticks = minorTicks;
        tick.value = minorRange(bank, minorTicks);
    }
    const double m = tick.value;
    // Widens the range by one minor step beyond the value: with 0..100 tracked, a step of 10 and
    // value 105, the high becomes 115 and the low stays 0.
    high = std::max(high, value + m);
    low = std::min(low, value - m);
    const TrendBank shown = options.actualValues ? tbActual : tbPercent;
    // Every bank's range is tracked, but only the bank on display can move the axis limits.
    if (bank != shown)
        return false;
    bool changed = false;
    // Here limits only move outward, and only on sides whose adjustment is enabled; the axis is
    // then reworked by update(false), and true is returned only if a limit moved.
    if (low < minimum && options.minimumAdjustEnabled()) {
        minimum = low;
        changed = true;
    }
    if (high > maximum && options.maximumAdjustEnabled()) {
        maximum = high;
        changed = true;
    }
    if (changed)
        update(false, options);
    return changed;
}

void TrendYAxis::update(bool reset, const TrendAxisOptions &options)
{
    // A reset puts actual-value tracking at 0..0, and the fixed percent limits chosen below become
    // the tracked percent range.
    if (reset) {
        trackedMaximum[tbActual] = 0;
        trackedMinimum[tbActual] = 0;
    }
    double high = trackedMaximum[tbPercent];
    double low = trackedMinimum[tbPercent];
    // For percent display, or on reset, a side without adjustment enabled gets the fixed limit:
    // 120 on top, and 0 or -120 at the bottom depending on symmetricPercent.
    if (reset || !options.actualValues) {
        if (reset || !options.maximumAdjustEnabled())
            high = 120.0;
        if (reset || !options.minimumAdjustEnabled())
            low = options.symmetricPercent ? -120.0 : 0.0;
    }
    // With actual values, auto scale and a nonzero tracked actual range, each side with adjustment
    // enabled takes the tracked actual limit.
    if (options.actualValues && !reset && options.autoScale
        && trackedMaximum[tbActual] != trackedMinimum[tbActual]) {
        if (options.maximumAdjustEnabled())
            high = trackedMaximum[tbActual];
        if (options.minimumAdjustEnabled())
            low = trackedMinimum[tbActual];
    }
    minimum = low;
    maximum = high;
    if (reset) {
        trackedMaximum[tbPercent] = high;
        trackedMinimum[tbPercent] = low;
    }
}

QString TrendYAxis::title(const TrendAxisOptions &options) const
{
    return options.actualValues ? QStringLiteral("Actual Values") : QStringLiteral("%");
}

// --- Measurement -----------------------------------------------------------------------

std::optional<std::pair<int, int>> MeasureSpan(int cursor1, int cursor2)
{
    // Orders the cursors: (7, 3) gives (3, 7), while a negative position or equal positions such
    // as (4, 4) give no span.
    const int lo = std::min(cursor1, cursor2), hi = std::max(cursor1, cursor2);
    if (lo < 0 || hi <= lo)
        return std::nullopt;
    return std::make_pair(lo, hi);
}

double MeasureValues(const std::vector<double> &values, TrendMeasure measure)
{
    // Empty input gives 0 for every measure. For {2, 4, 9}, the mean is 5 and peak-to-peak is 7.
    if (values.empty())
        return 0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    switch (measure) {
    case TrendMeasure::Mean: return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    case TrendMeasure::Minimum: return *low;
    case TrendMeasure::Maximum: return *high;
    case TrendMeasure::PeakToPeak: return *high - *low;
    }
    return 0;
}

QString MeasurePeriodText(double time1, double time2)
{
    // Times are in days; the absolute difference becomes rounded milliseconds, printed as
    // hh:mm:ss:mmm with hours not wrapped at 24, so 1.5 days shows 36:00:00:000.
    const qint64 ms = std::llround(std::abs(time2 - time1) * 86400000.0);
    return QStringLiteral("%1:%2:%3:%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// --- Trigger ---------------------------------------------------------------------------

QString TrendTrigger::arm(const std::array<bool, 6> &selectedChannels)
{
    // Both flags are cleared and mark is set before the channel is checked.
    armed = false;
    triggered = false;
    mark = true;
    // Channel 0 means no trigger and is not an error. A channel outside 1 to 6, or one that is not
    // selected, is reset to 0 and reported.
    if (channel == 0)
        return QString();
    if (channel >= 1 && channel <= 6 && selectedChannels[size_t(channel - 1)]) {
        armed = true;
        return QString();
    }
    channel = 0;
    return TriggerNotActivatedMessage;
}

bool TrendTrigger::decide(std::optional<Currency> value)
{
    // Without a value, all flags are left as they are and nothing fires.
    if (!value)
        return false;
    // The level test is strict: when rising, level 10 waits at 9 and fires at 10; when falling, it
    // waits at 11 and fires at 10.
    const bool waiting = falling ? *value > level : *value < level;
    if (waiting) {
        triggered = false;
        mark = false;
        return false;
    }
    // After firing, the trigger stays armed only when it is not single-shot.
    armed = !singleShot;
    triggered = true;
    return true;
}

void TrendTrigger::outsideWindow()
{
    // Clears triggered and mark but leaves armed, so a later decide can still fire.
    triggered = false;
    mark = false;
}

// --- Sample rate -----------------------------------------------------------------------

uint16_t ClampSampleRate(qint64 rate)
{
    // The 1 to 9999 range keeps a zero or negative rate from becoming a divider of 0 and fits in
    // uint16_t.
    return uint16_t(std::clamp<qint64>(rate, 1, 9999));
}

uint16_t SampleRateFromText(const QString &text)
{
    bool isNumber = false;
    const qint64 rate = TrimText(text).toLongLong(&isNumber);
    // Non-numeric text gives 1, and numbers are clamped, so "0" gives 1 and "20000" gives 9999.
    return isNumber ? ClampSampleRate(rate) : 1;
}

uint16_t SampleDividerForItem(int item, uint16_t customRate)
{
    static const uint16_t dividers[] = {1, 5, 10, 15, 20};
    // Items 0 to 4 choose fixed dividers; any other item uses the clamped custom rate.
    if (item >= 0 && item < 5)
        return dividers[item];
    return ClampSampleRate(customRate);
}

bool DividerCount::cycle(uint16_t divider)
{
    ++m_count;
    // True on every divider-th call, after which the count restarts; a divider of 0 acts as 1.
    // With divider 5, starting from a count of 0, calls 1 to 4 give false and call 5 gives true.
    if (m_count < std::max<int>(divider, 1))
        return false;
    m_count = 0;
    return true;
}

// --- Long-term window ------------------------------------------------------------------

LongTermWindow MakeLongTermWindow(bool enabled, LongTermStart mode, double startEditor, double stopEditor)
{
    LongTermWindow window;
    // A disabled window, StartAndStop with start not before stop, or any other mode leaves the
    // window as default-constructed; Start mode sets only the start.
    if (!enabled)
        return window;
    if (mode == LongTermStart::Start) {
        window.start = startEditor;
    } else if (mode == LongTermStart::StartAndStop && startEditor < stopEditor) {
        window.start = startEditor;
        window.stop = stopEditor;
    }
    return window;
}

namespace {
// One minute as a fraction of a day, the unit the editors hold.
constexpr double OneMinute = 60.0 / 86400.0;
}

LongTermEditors AfterStartEdited(LongTermEditors editors)
{
    // A negative (unset) start clears the stop; otherwise a stop that is unset or earlier than the
    // start becomes one minute after it: start 0.5 with stop 0.4 gives stop 0.5 + 1/1440.
    if (editors.start < 0)
        editors.stop = -1;
    else if (editors.stop < 0 || editors.stop < editors.start)
        editors.stop = editors.start + OneMinute;
    return editors;
}

LongTermEditors AfterStopEdited(LongTermEditors editors)
{
    // A negative stop clears the start; a stop moved before the start is put back to one minute
    // after the start, which itself stays unchanged.
    if (editors.stop < 0)
        editors.start = -1;
    else if (editors.stop < editors.start && editors.start > 0)
        editors.stop = editors.start + OneMinute;
    return editors;
}

// --- Playback --------------------------------------------------------------------------

int PlaybackInterval(int speed)
{
    // Each speed step shortens the interval by 25: speed 1 gives 500 and speed 10 gives 275.
    return int(std::lround(525 - 25.0 * speed));
}

double PlaybackWindowStart(double homeStart, double dataEnd, int sampleCount, int position)
{
    if (sampleCount <= 0)
        return homeStart;
    // Moves linearly from homeStart toward dataEnd, one sampleCount-th of the distance per
    // position: home 0, end 1, 4 samples and position 2 give 0.5. No samples keeps the home start.
    return homeStart + (dataEnd - homeStart) / sampleCount * position;
}

// --- Settings limits -------------------------------------------------------------------

int CheckGridStyle(int stored)
{
    // Any stored style outside 0 to 5 falls back to 0.
    return stored >= 0 && stored <= 5 ? stored : 0;
}

CheckedSetting CheckYScale(int stored)
{
    // Anything but 0 or 1 becomes 0, and the second field is true only in that case.
    if (stored < 0 || stored > 1)
        return {0, true};
    return {stored, false};
}

TimeBaseSetting CheckTimeBase(int item, int knob)
{
    TimeBaseSetting setting;
    // A knob outside 1 to 100 returns at once, leaving item and writeItem at their defaults even
    // when the item is also out of range.
    if (knob < 1 || knob > 100) {
        setting.writeKnob = true;
        return setting;
    }
    setting.knob = knob;
    if (item < 0 || item >= TrendTimeBaseCount)
        setting.writeItem = true;
    else
        setting.item = item;
    return setting;
}

int TrendDefaultColour(int channel)
{
    // clRed, clBlue, clBlack, clGreen, clPurple, clAqua as stored colour values.
    static const int colours[TrendChannelCount] = {0x0000FF, 0xFF0000, 0x000000, 0x008000, 0x800080, 0xFFFF00};
    // Channels 1 to TrendChannelCount index the table; any other channel gives 0.
    return channel >= 1 && channel <= TrendChannelCount ? colours[channel - 1] : 0;
}

int TrendColourFromText(const QString &stored, int channel)
{
    bool isNumber = false;
    const int colour = TrimText(stored).toInt(&isNumber);
    // Non-numeric text falls back to the channel's default; any number is taken as it stands.
    return isNumber ? colour : TrendDefaultColour(channel);
}

uint32_t ColourValueToRgb(int colour)
{
    const uint32_t bgr = uint32_t(colour) & 0xFFFFFF;
    // Swaps the lowest and third bytes of the low 24 bits and drops the top byte: 0x12345678 gives
    // 0x785634.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

int CheckLineWidth(int stored)
{
    // Any stored width outside 0 to 3 falls back to 1.
    return stored >= 0 && stored <= 3 ? stored : 1;
}

int LineWidthPixels(int index)
{
    // Indexes 0 to 3 give 2, 4, 6 and 8 pixels.
    return 2 * (index + 1);
}

namespace {
const Currency ScaleLimit = Currency::fromInt(2000);
}

Currency CheckStoredScaleLimit(Currency stored)
{
    // Raises a stored limit below -2000 to -2000; larger values pass unchanged.
    return std::max(stored, -ScaleLimit);
}

ScaleLimitEdit CheckScaleLimitEdit(Currency value, bool isMinimum, Currency storedMinimum, Currency storedMaximum)
{
    // A minimum above the stored maximum, or a maximum below the stored minimum, is rejected and
    // returned unclamped with the message. Equal limits are accepted.
    if (isMinimum ? value > storedMaximum : value < storedMinimum)
        return {false, value, QStringLiteral("Minimum level exceeds maximum level.")};
    // Accepted values are clamped to ±2000, so a minimum of 2500 against a stored maximum of 3000
    // comes back as 2000.
    return {true, std::clamp(value, -ScaleLimit, ScaleLimit), QString()};
}
