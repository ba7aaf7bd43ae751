/*
 * Holds the Monitor Panel's widget-free logic and defines the global Monitor. Stored per-meter
 * settings pass through checks that clamp them and report whether the corrected value must be
 * written back. Separate position functions map settings onto the dialog lists' items. The
 * time-span table gives both the labels and the date-axis widths of the strip chart.
 * PrepareMeterValue and MeterReadingOf turn a signal number into a MeterReading (range, decimals,
 * value, text). The range, section and bar helpers then derive what each meter kind draws from
 * that reading and the meter's manual scaling.
 */
#include "MonitorMeters.h"

#include "VarDriveTexts.h"

#include <algorithm>

MonitorPanelState Monitor;

namespace {

struct TimeSpan {
    const char *text;
    int seconds;
};
// A stored time-span setting is an index into this table, which runs from the shortest span to the
// longest.
constexpr TimeSpan TimeSpans[MeterTimeSpanCount] = {
    {"1 sec", 1},      {"2 sec", 2},      {"3 sec", 3},      {"4 sec", 4},
    {"5 sec", 5},      {"10 sec", 10},    {"20 sec", 20},    {"30 sec", 30},
    {"40 sec", 40},    {"50 sec", 50},    {"1 min", 60},     {"2 min", 120},
    {"3 min", 180},    {"4 min", 240},    {"5 min", 300},    {"10 min", 600},
    {"20 min", 1200},  {"30 min", 1800},  {"40 min", 2400},  {"50 min", 3000},
    {"1 hr", 3600},    {"2 hrs", 7200},   {"3 hrs", 10800},  {"4 hrs", 14400},
    {"5 hrs", 18000},  {"10 hrs", 36000}, {"24 hrs", 86400},
};
// The span table has always used this truncated day fraction per second.
constexpr double DaysPerSecond = 0.000011574;

const TimeSpan &SpanAt(int index)
{
    // Clamping makes a bad index give the nearest end: -3 gives "1 sec", 40 gives "24 hrs".
    return TimeSpans[std::clamp(index, 0, MeterTimeSpanCount - 1)];
}

constexpr uint32_t Lime = 0x00FF00, Red = 0xFF0000, Blue = 0x0000FF, Yellow = 0xFFFF00,
                   Black = 0x000000, Green = 0x008000;

} // namespace

QString MeterKindName(int kind)
{
    static const char *const names[MeterKindCount] = {"Angular Gauge", "Sliding Scale", "LED Display",
                                                      "Trender", "Linear Gauge"};
    return kind >= 0 && kind < MeterKindCount ? QString::fromLatin1(names[kind]) : QString();
}

CheckedSetting CheckMeterKind(int stored)
{
    // Any kind outside 0..4 falls back to the angular gauge and is flagged for writing back.
    if (stored < 0 || stored >= MeterKindCount)
        return {0, true};
    return {stored, false};
}

CheckedSetting CheckMeterColour(int stored)
{
    // One check serves both LED and channel colours, so it keeps 0..4. A stored 4 is valid here,
    // even though the LED functions treat it as lime.
    if (stored > 4)
        return {4, true};
    if (stored < 0)
        return {0, true};
    return {stored, false};
}

CheckedSetting CheckMeterTimeSpan(int stored, int defaultValue)
{
    // The two ends are handled differently: too high clamps to the last span, but a negative value
    // takes the caller's default. For example, -1 gives 2 for a meter and 4 for the PID chart.
    if (stored >= MeterTimeSpanCount)
        return {MeterTimeSpanCount - 1, true};
    if (stored < 0)
        return {defaultValue, true};
    return {stored, false};
}

uint32_t MeterLedColour(int setting)
{
    switch (setting) {
    case 1: return Red;
    case 2: return Blue;
    case 3: return Yellow;
    default: return Lime;
    }
}

uint32_t MeterChannelColour(int setting)
{
    switch (setting) {
    case 1: return Red;
    case 2: return Blue;
    case 3: return Yellow;
    case 4: return Lime;
    default: return Black;
    }
}

int MeterLedColourPosition(int setting)
{
    // The LED list has four entries, so anything outside 0..3 selects the first entry, lime, which
    // matches MeterLedColour's default.
    return setting >= 0 && setting <= 3 ? setting : 0;
}

int MeterChannelColourPosition(int setting)
{
    return setting >= 0 && setting <= 4 ? setting : 0;
}

int MeterTimeSpanPosition(int setting)
{
    return std::clamp(setting, 0, MeterTimeSpanCount - 1);
}

QString MeterTimeSpanText(int index)
{
    return QString::fromLatin1(SpanAt(index).text);
}

QStringList MeterTimeSpanTexts()
{
    QStringList texts;
    for (const TimeSpan &span : TimeSpans)
        texts << QString::fromLatin1(span.text);
    return texts;
}

double MeterTimeSpanWidth(int index)
{
    // For example, index 10 ("1 min") gives 60 × 0.000011574 = 0.00069444 days.
    return SpanAt(index).seconds * DaysPerSecond;
}

QString MeterTimeSpanTitle(int index)
{
    return QStringLiteral("Time Span: ") + MeterTimeSpanText(index);
}

// --- Meter value -----------------------------------------------------------------------

double MeterMaximumOf(Currency signalMaximum)
{
    // Rounds to a whole number with ties to even, then rounds up to a multiple of 10. For example,
    // 61.4 gives 61, so tens = 6, and the remainder 1 raises it to 70. A value of 60.5 gives 60
    // and stays 60.
    const int64_t whole = signalMaximum.round(RoundingMode::HalfEven);
    // A maximum below one half would otherwise give a gauge with no span at all.
    if (whole == 0)
        return 10;
    int64_t tens = whole / 10;
    if (whole % 10 != 0)
        ++tens;
    return double(tens * 10);
}

MeterReading PrepareMeterValue(const TPrmList &signalList, int signalNumber, bool demo)
{
    MeterReading reading;
    // An invalid signal leaves the defaults in place: an empty text and a 0..100 range. Callers
    // treat the empty text as "draw nothing".
    if (!IsValidSignalIndex(signalList, signalNumber))
        return reading;
    reading.minimum = SignalMinimum(signalList, signalNumber).toDouble();
    reading.maximum = MeterMaximumOf(SignalMaximum(signalList, signalNumber));
    reading.decimals = SignalDecimals(signalList, signalNumber);
    reading.value = SignalValue(signalList, signalNumber, demo);
    reading.text = FormatScaledValue(0, reading.decimals, true, reading.value);
    return reading;
}

MeterReading MeterReadingOf(const TPrmList &signalList, int signalNumber, Currency value)
{
    MeterReading reading = PrepareMeterValue(signalList, signalNumber, false);
    // A reading for an invalid signal is returned empty, so the given value is neither stored nor
    // shown.
    if (reading.text.isEmpty())
        return reading;
    reading.value = value;
    reading.text = FormatScaledValue(0, reading.decimals, true, value);
    return reading;
}

QString MeterValueFormat(int decimals)
{
    QString format = QStringLiteral("0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return format;
}

MeterRange ScaledMeterRange(const MeterScaling &scaling, const MeterReading &reading,
                            double currentMinimum)
{
    // Without manual scaling the signal's own range is used. With scaling, a maximum of 50 and a
    // current minimum of -20 give -50..50, while a current minimum of 0 gives 0..50.
    if (!scaling.active)
        return {reading.minimum, reading.maximum};
    const double maximum = scaling.maximum.toDouble();
    return {currentMinimum < 0 ? -maximum : currentMinimum, maximum};
}

double SlidingScaleSpan(int meter, const MeterScaling &scaling, double readingMaximum)
{
    // Meters 1 and 2 use factor 2, meter 3 uses 3, and 4 or above uses 4. For example, meter 3
    // with no scaling and a maximum of 70 spans 210.
    const int factor = meter <= 2 ? 2 : meter == 3 ? 3 : 4;
    return factor * (scaling.active ? scaling.maximum.toDouble() : readingMaximum);
}

double LedBarPercent(double value, double maximum)
{
    // Guards against dividing by a zero or negative maximum.
    return maximum > 0 ? value / maximum * 100 : 0;
}

double MaximumNeedle(double needle, double value)
{
    return std::max(needle, value);
}

std::vector<MeterSection> LinearGaugeSections(double minimum, double maximum)
{
    if (minimum >= 0) {
        const double span = maximum - minimum;
        // The first two ends are fractions of the span and are not offset by the minimum. For
        // example, 20..120 gives ends at 80, 90 and 120.
        return {{span * 0.8, Green}, {span * 0.9, Yellow}, {maximum, Red}};
    }
    // The sections are symmetric about zero. For example, -100..100 gives ends at -90 red, -80
    // yellow, 80 green, 90 yellow and 100 red.
    return {{minimum * 0.9, Red},
            {minimum * 0.8, Yellow},
            {maximum * 0.8, Green},
            {maximum * 0.9, Yellow},
            {maximum, Red}};
}

// --- Status line -----------------------------------------------------------------------

QString LinkStatusText(bool online)
{
    return online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE");
}

QString RealTimeStateText(bool demoRunning, bool active, bool online, const QString &what)
{
    // The demo state wins over everything else, and ACTIVE is shown only while the link is online.
    if (demoRunning)
        return QStringLiteral(" STATUS: DEMO RUNNING");
    if (active && online)
        return QStringLiteral(" STATUS: ACTIVE");
    if (online)
        return QStringLiteral(" STATUS: OFF (Click start button to activate %1 real-time)").arg(what);
    return QStringLiteral(" STATUS: OFF");
}
