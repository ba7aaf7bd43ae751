#pragma once
// The Monitor Panel without widgets: how a signal value becomes what a meter shows (range,
// decimals, scaling, sections, bar), the per-meter settings with their stored limits, the
// strip-chart time spans, and the screen's state in one struct.

#include "ReadPlan.h"
#include "VarDrive.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// --- Meter kinds and settings ----------------------------------------------------------

enum MeterKind : int { mkAngularGauge, mkSlidingScale, mkLedDisplay, mkStripChart, mkLinearGauge };
inline constexpr int MeterCount = 4;
inline constexpr int MeterKindCount = 5;
// Names in the Meter Selection dialog, by kind.
QString MeterKindName(int kind);

// A stored setting after its check: the value to use and whether it must be written back.
struct CheckedSetting {
    int value = 0;
    bool writeBack = false;
};
// "MONITORMTR<n>": a kind outside 0..4 becomes 0.
CheckedSetting CheckMeterKind(int stored);
// "MONITORLEDC<n>" / "MONITORSIGC<n>": above 4 becomes 4, below 0 becomes 0.
CheckedSetting CheckMeterColour(int stored);
// "MONITORintTB<n>": above 26 becomes 26; below 0 gives the value's default.
CheckedSetting CheckMeterTimeSpan(int stored, int defaultValue);
inline constexpr int MeterTimeSpanDefault = 2;   // "3 sec", meters 1..4
inline constexpr int PidTimeSpanDefault = 4;     // "5 sec", the hidden PID chart

// Colours as 0xRRGGBB. LED display: 0 lime, 1 red, 2 blue, 3 yellow, others lime. Strip
// chart channel: 0 black, 1 red, 2 blue, 3 yellow, 4 lime, others black.
uint32_t MeterLedColour(int setting);
uint32_t MeterChannelColour(int setting);
// Positions the Meter Selection dialog's lists show for stored settings, always one of their
// items: the LED list has four colours, so a stored 4 (or anything else it draws lime) shows
// "Lime"; the channel list shows "Black" for a value it draws black; spans stay in 0..26.
int MeterLedColourPosition(int setting);
int MeterChannelColourPosition(int setting);
int MeterTimeSpanPosition(int setting);

// --- Strip-chart time spans ------------------------------------------------------------

inline constexpr int MeterTimeSpanCount = 27;
// "1 sec" .. "24 hrs" (index 0..26); an index outside gives the nearest end.
QString MeterTimeSpanText(int index);
QStringList MeterTimeSpanTexts();
// Width on a date-time axis in days: seconds x 0.000011574 ("24 hrs" is 0.9999936).
double MeterTimeSpanWidth(int index);
// "Time Span: " + the span's text.
QString MeterTimeSpanTitle(int index);

// --- Meter value -----------------------------------------------------------------------

// What a signal gives a meter (PrepareMeterValue).
struct MeterReading {
    Currency value;     // fixed point
    QString text;       // empty: nothing to show
    double minimum = 0;
    double maximum = 100;
    int decimals = 0;
};
// Meter maximum of a signal maximum: whole number (ties to even), then up to the next
// multiple of 10; a maximum that rounds to 0 gives 10 (61 -> 70, 60.5 -> 60).
double MeterMaximumOf(Currency signalMaximum);
// Reading of signal s (an invalid number gives an empty text: nothing is drawn).
MeterReading PrepareMeterValue(const TPrmList &signalList, int signalNumber, bool demo);
// The same for a value read earlier (a meter's own slot value): the signal gives the range,
// the decimals and the text's form, the value is the one given.
MeterReading MeterReadingOf(const TPrmList &signalList, int signalNumber, Currency value);
// Gauge value format: "0", "0.0", "0.00" ...
QString MeterValueFormat(int decimals);

// Ranges of meter n after a value was shown (ShowMeterValue steps 8 to 11).
struct MeterScaling {
    bool active = false;                      // manual scaling of the meter
    Currency maximum = Currency::fromInt(100); // its maximum
};
struct MeterRange {
    double minimum = 0;
    double maximum = 0;
};
// The angular gauge's (and chart's) range: manual scaling keeps a negative current minimum
// mirrored to -maximum, otherwise the reading's range. Also used for the linear gauge with
// its own current minimum.
MeterRange ScaledMeterRange(const MeterScaling &scaling, const MeterReading &reading,
                            double currentMinimum);
// Span of the sliding scale of meter 1..4: 2, 2, 3, 4 times the maximum.
double SlidingScaleSpan(int meter, const MeterScaling &scaling, double readingMaximum);
// LED bar: value / maximum x 100 when the maximum is above 0, else 0.
double LedBarPercent(double value, double maximum);
// The maximum needle only rises.
double MaximumNeedle(double needle, double value);

struct MeterSection {
    double end = 0;
    uint32_t colour = 0; // 0xRRGGBB
};
// Sections of the linear gauge for a range: three from a minimum >= 0 (green, yellow, red
// ending at 80 %, 90 % and 100 % of the span), five around 0 for a negative minimum.
std::vector<MeterSection> LinearGaugeSections(double minimum, double maximum);

// --- Status line -----------------------------------------------------------------------

// "ONLINE" / "OFFLINE".
QString LinkStatusText(bool online);
// " STATUS: DEMO RUNNING", " STATUS: ACTIVE", " STATUS: OFF (Click start button to activate
// <what> real-time)" or " STATUS: OFF"; what is "monitor" or "trend-recorder".
QString RealTimeStateText(bool demoRunning, bool active, bool online, const QString &what);

// --- Screen state ----------------------------------------------------------------------

// The Monitor Panel's globals. Monitor = MonitorPanelState() gives the start values.
struct MonitorPanelState {
    std::array<int, MeterCount> MeterKinds{};
    std::array<int, MeterCount> MeterLedColors{};
    std::array<int, MeterCount> MeterChannelColors{};
    std::array<int, MeterCount + 1> MeterTimeSpans{MeterTimeSpanDefault, MeterTimeSpanDefault,
                                                   MeterTimeSpanDefault, MeterTimeSpanDefault,
                                                   PidTimeSpanDefault};
    std::array<MeterScaling, MeterCount> Scaling{};
    uint16_t MonitorSignalListVersion = 1000;
    std::array<int, MeterCount + 1> NodeListPositions{};
    bool ShowMeterSelection = true;
    int MeterUnderSetup = 1;
    int MeterKindAtShow = 0;
    int ScaleSignalIndex = 1;  // the meter the Signal Scaling dialog works on
    int ScaleMode = 0;         // 0: monitor signal scaling, the only mode in use
    std::array<double, MeterCount> MaximumNeedles{};
    // Polling loop.
    std::vector<ReadSlot> MeterSlots;
    NodesRead NodesReadInCycle;
    int Step = 0;
    bool MonitorStopRequested = false;
    bool MonitorKeypadRequest = false;
    bool MonitorDemoRunning = false;
    int DemoMeterIndex = 1;
};
extern MonitorPanelState Monitor;
