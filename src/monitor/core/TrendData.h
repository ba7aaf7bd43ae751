#pragma once
// The trend recorder without widgets: the sample memory, percent values and their inverse,
// time bases, the Y-axis range, measurement, trigger, sample-rate divider, long-term window
// and settings limits, and the screen's state in one struct.

#include "MonitorMeters.h"
#include "ReadPlan.h"
#include "TrendFile.h"
#include "VarDrive.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

// --- Sample memory ---------------------------------------------------------------------

// The last 50,000 rows; appending to a full memory drops the oldest row.
class TrendSampleRing {
public:
    void append(const TrendSample &row);
    void clear();
    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Row i, 0 = oldest (0 <= i < count()).
    const TrendSample &at(int i) const;
    // The rows oldest first.
    std::vector<TrendSample> rows() const;

private:
    std::vector<TrendSample> m_rows;  // TrendSampleCapacity once used
    int m_start = 0;  // oldest row
    int m_end = 0;    // next row to write
    int m_count = 0;
};

// --- Percent values --------------------------------------------------------------------

// Value in percent of its range: whole percent (ties to even) of the maximum for a symmetric
// range (minimum = -maximum), else 100 x value / (maximum - minimum) unrounded; 0 for an
// empty range.
Currency TrendPercent(Currency value, Currency minimum, Currency maximum);
// Actual value of a percent value with the range that made it (0 for an empty range).
double TrendActualFromPercent(double percent, double minimum, double maximum);

// --- Time bases ------------------------------------------------------------------------

inline constexpr int TrendTimeBaseCount = 20;
inline constexpr int TrendDefaultTimeBase = 1;  // "20 s"
inline constexpr int TrendDefaultKnob = 50;
QString TrendTimeBaseText(int item);  // "10 s" .. "24 hrs"; empty outside
QStringList TrendTimeBaseTexts();
// Width of the X window in days: the item's value x knob / 100 (knob 1..100). No item
// (outside 0..19) gives 0.000034722 days.
double TrendTimeSpan(int item, int knob);
// The span with two decimals and its unit ("0.50 min" for "1 min" at knob 50).
QString TrendTimeSpanLabel(int item, int knob);
// The span at knob 1 in the item's unit ("0.01" for "1 min").
QString TrendMinTimeLabel(int item);

// The live chart starts a new point at most this often per window width (the span in days):
// a fast link runs many cycles per pixel column, and a point for each would fill the chart's
// 50,000 points (and so clear it) within seconds, long before the window is full. The cycles
// in between plot into the newest point. 0 for a span of 0: a point per cycle.
inline constexpr int TrendChartPointsPerSpan = 10000;
double TrendChartPointSpacing(double timeSpan);

// --- Y axis ----------------------------------------------------------------------------

struct TrendAxisOptions {
    bool autoScale = true;        // "Automatic Scaling"
    bool maximumAdjust = true;    // "Maximum Adjust Enabled"
    bool minimumAdjust = false;   // "Minimum Adjust Enabled"
    bool symmetricPercent = false; // "-120% to 120%"
    bool actualValues = false;    // "Display Actual Values on Y-Axis"
    bool maximumAdjustEnabled() const { return autoScale && maximumAdjust; }
    bool minimumAdjustEnabled() const { return autoScale && minimumAdjust; }
};

enum TrendBank : int { tbActual = 0, tbPercent = 1 };
inline constexpr int TrendYMajorTicks = 7;

// The range each bank has seen and the chart's Y axis.
struct TrendYAxis {
    std::array<double, 2> trackedMaximum{};
    std::array<double, 2> trackedMinimum{};
    double minimum = 0;
    double maximum = 120;

    // One minor tick of the bank's tracked range.
    double minorRange(TrendBank bank, int minorTicks) const;
    // Tracks a plotted value (one minor tick beyond it) and widens the axis of the shown bank
    // as the options allow. True when the axis changed.
    bool track(TrendBank bank, double value, const TrendAxisOptions &options, int minorTicks)
    {
        // The usual case inline (a playback tracks every value): the range holds the value a
        // minor tick either side already, and the axis has nothing to follow.
        const MinorTick &tick = m_minorTick[size_t(bank)];
        const double high = trackedMaximum[size_t(bank)], low = trackedMinimum[size_t(bank)];
        if (tick.ticks == minorTicks && minorTicks >= 0 && std::bit_cast<uint64_t>(tick.range[0]) == std::bit_cast<uint64_t>(high)
            && std::bit_cast<uint64_t>(tick.range[1]) == std::bit_cast<uint64_t>(low) && value + tick.value <= high
            && value - tick.value >= low
            && (bank != (options.actualValues ? tbActual : tbPercent)
                || (!(low < minimum && options.minimumAdjustEnabled()) && !(high > maximum && options.maximumAdjustEnabled()))))
            return false;
        return trackAny(bank, value, options, minorTicks);
    }
    // Y range from the options (with reset: the percent range, the actual bank forgotten).
    void update(bool reset, const TrendAxisOptions &options);
    QString title(const TrendAxisOptions &options) const;

private:
    bool trackAny(TrendBank bank, double value, const TrendAxisOptions &options, int minorTicks);
    // The last minor tick worked out per bank, with the tracked range and tick count it came
    // from: a playback tracks every value, and the range seldom changes.
    struct MinorTick {
        std::array<double, 2> range{};
        int ticks = -1;
        double value = 0;
    };
    std::array<MinorTick, 2> m_minorTick{};
};

// --- Measurement -----------------------------------------------------------------------

enum class TrendMeasure { Mean, Minimum, Maximum, PeakToPeak };
// The chart indices between two cursors (lo, hi), or nothing unless both are set (>= 0)
// and differ.
std::optional<std::pair<int, int>> MeasureSpan(int cursor1, int cursor2);
// The figure of values (0 for none).
double MeasureValues(const std::vector<double> &values, TrendMeasure measure);
// |time2 - time1| as "hh:mm:ss:zzz".
QString MeasurePeriodText(double time1, double time2);

// --- Trigger ---------------------------------------------------------------------------

struct TrendTrigger {
    int channel = 0;         // 0 "Auto", 1..6 "Signal 1".."Signal 6"
    Currency level;          // in the signal's own unit
    bool falling = false;    // "Fall"
    bool singleShot = false; // "Single shot"
    bool armed = false;
    bool mark = false;       // a trigger event is under way (long-term files)
    bool triggered = false;  // the condition was met in this cycle

    // At start: arms on a selected channel; an unselected channel falls back to "Auto" and
    // the message to show is returned.
    QString arm(const std::array<bool, 6> &selectedChannels);
    // A cycle's decision on the trigger channel's value (nullopt: a read failed). True when
    // the cycle samples.
    bool decide(std::optional<Currency> value);
    // A cycle outside the long-term window.
    void outsideWindow();
};
inline const QString TriggerNotActivatedMessage = QStringLiteral("Trigger channel selected is not activated!");

// --- Sample rate -----------------------------------------------------------------------

// A custom rate of 0 or below becomes 1, above 9,999 becomes 9,999.
uint16_t ClampSampleRate(qint64 rate);
// A typed rate; no number gives 1.
uint16_t SampleRateFromText(const QString &text);
inline const QStringList SampleRateItems = {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"),
                                            QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("Custom")};
// Divider of a sample-rate list item (5 "Custom" takes the custom rate, clamped).
uint16_t SampleDividerForItem(int item, uint16_t customRate);
// Counts acquisition cycles: every divider-th cycle is recorded.
class DividerCount {
public:
    bool cycle(uint16_t divider);
    void reset() { m_count = 0; }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

// --- Long-term recording ---------------------------------------------------------------

// "No limit" ends of the long-term window (1 January 100, 31 December 9999 23:59:59.999).
inline constexpr double MinTrendTime = -657434.0;
inline constexpr double MaxTrendTime = 2958465.99999999;
enum class LongTermStart { Disabled, Start, StartAndStop };
struct LongTermWindow {
    double start = MinTrendTime;
    double stop = MaxTrendTime;
    bool contains(double now) const { return start <= now && now < stop; }
};
// The window of a run; editors hold a negative time when empty.
LongTermWindow MakeLongTermWindow(bool enabled, LongTermStart mode, double startEditor, double stopEditor);
// The editors after a change of the start or the stop editor.
struct LongTermEditors {
    double start = -1;
    double stop = -1;
};
LongTermEditors AfterStartEdited(LongTermEditors editors);
LongTermEditors AfterStopEdited(LongTermEditors editors);

// --- Playback --------------------------------------------------------------------------

// Timer interval of automatic playback at speed 1..20 (500 ms at 1, 25 ms at 20).
int PlaybackInterval(int speed);
// Start of the X window for a slider position 1..count.
double PlaybackWindowStart(double homeStart, double dataEnd, int sampleCount, int position);

// --- Settings limits -------------------------------------------------------------------

// "Grid": outside 0..5 gives 0.
int CheckGridStyle(int stored);
// "YSCALE": outside 0..1 gives 0, written back.
CheckedSetting CheckYScale(int stored);
// "TIMEBASE" and "TIMEBASE_KNB": an item outside the list gives item 1 (written back); a knob
// outside 1..100 gives item 1 and knob 50 (50 written back).
struct TimeBaseSetting {
    int item = TrendDefaultTimeBase;
    int knob = TrendDefaultKnob;
    bool writeItem = false;
    bool writeKnob = false;
};
TimeBaseSetting CheckTimeBase(int item, int knob);
// "COLORSIG<n>": a text that is no integer gives the channel's default colour (a colour
// value, 0x00BBGGRR as stored).
int TrendDefaultColour(int channel);
int TrendColourFromText(const QString &stored, int channel);
// 0x00BBGGRR to 0xRRGGBB.
uint32_t ColourValueToRgb(int colour);
// "CHANNELLW<n>": outside 0..3 gives 1; drawn 2 x (index + 1) pixels wide.
int CheckLineWidth(int stored);
int LineWidthPixels(int index);
// "OSCALE<n>MIN"/"MAX" as read: below -2,000 gives -2,000.
Currency CheckStoredScaleLimit(Currency stored);
// An edited scale limit: refused with "Minimum level exceeds maximum level." against the
// other stored limit, else clamped to -2,000..2,000.
struct ScaleLimitEdit {
    bool accepted = false;
    Currency value;
    QString warning;
};
ScaleLimitEdit CheckScaleLimitEdit(Currency value, bool isMinimum, Currency storedMinimum, Currency storedMaximum);

// --- Screen state ----------------------------------------------------------------------

// The trend recorder's globals. Trend = TrendState() gives the start values (closing the
// recording file first).
struct TrendState {
    TrendSampleRing Samples;
    std::array<Currency, TrendChannelCount> CurrentValues{};
    // The last read of the channel failed (its value label says so) until one succeeds.
    std::array<bool, TrendChannelCount> ReadFailed{};
    std::array<Currency, TrendChannelCount> ChannelMaximum{}, ChannelMinimum{};
    std::array<Currency, TrendChannelCount> RangeMaximum{}, RangeMinimum{};
    std::vector<ReadSlot> Channels;  // read plan of a run
    NodesRead NodesReadInCycle;
    int ChartIndex = 0;
    bool ShowingFile = false;
    int FileSampleCount = 0;
    std::array<QString, TrendChannelCount> FileUnits;
    std::array<int, TrendChannelCount> FileSignals{1, 1, 1, 1, 1, 1};
    double HomeStart = 0, HomeEnd = 0, DataEnd = -1;
    double TimeSpan = 0;
    uint16_t SampleDivider = 1;
    DividerCount Divider;
    TrendTrigger Trigger;
    LongTermWindow Window;
    TrendYAxis YAxis;
    bool StopRequested = false;
    bool KeypadRequest = false;
    bool DemoRunning = false;
    bool AutoPlayback = false;
    bool ScreenShown = false;
    bool LoadAborted = false;
    uint16_t SignalsVersion = 9999;
    uint16_t PercentFullScale = 100;
    std::array<Currency, TrendChannelCount> ScaleMinimum{}, ScaleMaximum{};
    double ElapsedStart = 0;
    int Step = 0;  // SigSel of the loop
    TrendRecordWriter Recorder;
};
extern TrendState Trend;
