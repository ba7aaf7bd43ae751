// The trend recorder's plain pieces: sample memory, percent values, time bases, Y axis,
// measurement, trigger, divider, long-term window, playback and the stored settings.

#include "MonitorCoreFixture.h"
#include "TrendData.h"

#include <cmath>

namespace {

// Builds a sample whose every channel value and whose Time all equal n, so a row's position can be
// checked through either Time or any channel (Values[0] and Values[5] are both read below).
TrendSample Row(int n)
{
    TrendSample row;
    row.Values.fill(Currency::fromInt(n));
    row.Time = n;
    return row;
}

// Lets the tables below be written as double literals and compared as Currency.
Currency Fx(double value)
{
    return Currency::fromDouble(value);
}

} // namespace

// at(0) is always the oldest row and at(count() - 1) the newest, both before and after the ring
// wraps.
TEST(TrendData, RingKeepsTheLast50000Rows)
{
    TrendSampleRing ring;
    EXPECT_TRUE(ring.isEmpty());
    for (int n = 1; n <= 3; ++n)
        ring.append(Row(n));
    EXPECT_EQ(ring.count(), 3);
    EXPECT_EQ(ring.at(0).Time, 1);
    EXPECT_EQ(ring.at(2).Time, 3);

    ring.clear();
    // Appending TrendSampleCapacity + 1 rows forces exactly one overwrite: row 1 drops out, so the
    // oldest is row 2 and the newest is row TrendSampleCapacity + 1.
    for (int n = 1; n <= TrendSampleCapacity + 1; ++n)
        ring.append(Row(n));
    EXPECT_EQ(ring.count(), TrendSampleCapacity);
    EXPECT_EQ(ring.at(0).Time, 2);  // the second row appended is now the oldest
    EXPECT_EQ(ring.at(TrendSampleCapacity - 1).Time, TrendSampleCapacity + 1);
    // rows() copies oldest first, so the strictly rising Time check below holds across the wrap
    // point only if the copy starts at the oldest row.
    const std::vector<TrendSample> rows = ring.rows();
    ASSERT_EQ(rows.size(), size_t(TrendSampleCapacity));
    EXPECT_EQ(rows.front().Values[0], Currency::fromInt(2));
    EXPECT_EQ(rows.back().Values[5], Currency::fromInt(TrendSampleCapacity + 1));
    for (size_t i = 1; i < rows.size(); ++i)
        ASSERT_LT(rows[i - 1].Time, rows[i].Time) << i;

    // After clearing a ring that has wrapped, the next append must land at index 0 again.
    ring.clear();
    EXPECT_EQ(ring.count(), 0);
    ring.append(Row(7));
    EXPECT_EQ(ring.at(0).Time, 7);
}

TEST(TrendData, PercentValuesAndTheirInverse)
{
    const struct {
        double value, minimum, maximum, percent;
    } cases[] = {
        {12.5, -50, 50, 25},     // symmetric: whole percent
        {-12.5, -50, 50, -25},
        {12.6, -50, 50, 25},     // 25.2 rounds to 25
        {12.75, -50, 50, 26},    // 25.5 rounds to the even 26
        {13.25, -50, 50, 26},    // 26.5 rounds to the even 26
        {45, 0, 60, 75},         // otherwise unrounded
        {1, 0, 3, 33.3333},
        {10, 10, 10, 0},         // no range
        {5, 0, 0, 0},
        {15, 10, 20, 150},       // percent of the span, not of the offset range
        {500000000, 0, 1000000000, 50},        // values too wide for 64-bit arithmetic
        {300000000, 0, 900000000, 33.3333},
        {-300000000, -1000000000, 800000000, -16.6667},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrendPercent(Fx(c.value), Fx(c.minimum), Fx(c.maximum)), Fx(c.percent))
            << c.value << " in " << c.minimum << ".." << c.maximum;

    // The inverse multiplies percent by span / 100. Example: 75 * 60 / 100 = 45 and 150 * 10 / 100
    // = 15. A zero span yields 0.
    const struct {
        double percent, minimum, maximum, value;
    } inverse[] = {{25, -50, 50, 12.5}, {75, 0, 60, 45}, {50, 10, 10, 0}, {50, 0, 0, 0}, {150, 10, 20, 15}};
    for (const auto &c : inverse)
        EXPECT_DOUBLE_EQ(TrendActualFromPercent(c.percent, c.minimum, c.maximum), c.value) << c.percent;
}

TEST(TrendData, TimeBases)
{
    // Pins the decimal and group separators so labels such as "10.00 s" compare the same whatever
    // the host locale.
    const ScopedLocaleSeparators separators(QLatin1Char('.'), QLatin1Char(','));
    // days is the span in days: the item's base time scaled by knob / 100. Example: item 1 ("20
    // s") at knob 50 gives 10 s = 0.00011574 days, and item 19 ("24 hrs") at knob 25 gives 6 hr.
    // Items -1 and 20 still give a span (1.5 s at knob 50, 3 s at knob 100), but both of their
    // labels are empty. The minimum label depends on the item alone.
    const struct {
        int item, knob;
        double days;
        const char *label, *minimum;
    } cases[] = {
        {0, 100, 0.00011574, "10.00 s", "0.10"},
        {1, 50, 0.00011574, "10.00 s", "0.20"},
        {3, 50, 0.00034722, "0.50 min", "0.01"},
        {7, 1, 0.000034722, "0.05 min", "0.05"},
        {13, 100, 0.0416664, "1.00 hr", "0.01"},
        {19, 25, 0.2499984, "6.00 hr", "0.24"},
        {-1, 50, 0.000017361, "", ""},
        {20, 100, 0.000034722, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(TrendTimeSpan(c.item, c.knob), c.days, 1e-12) << c.item;
        EXPECT_EQ(TrendTimeSpanLabel(c.item, c.knob), QString::fromLatin1(c.label)) << c.item;
        EXPECT_EQ(TrendMinTimeLabel(c.item), QString::fromLatin1(c.minimum)) << c.item;
    }
    EXPECT_EQ(TrendTimeBaseTexts().size(), TrendTimeBaseCount);
    EXPECT_EQ(TrendTimeBaseText(1), QStringLiteral("20 s"));
    EXPECT_EQ(TrendTimeBaseText(19), QStringLiteral("24 hrs"));
}

TEST(TrendData, TrackedRangeGrowsByOneMinorTick)
{
    TrendAxisOptions options;  // percent shown, automatic scaling with maximum adjustment
    TrendYAxis axis;
    // Passing true resets the axis and seeds the percent bank's tracked maximum from the default
    // 0..120 range.
    axis.update(true, options);
    EXPECT_EQ(axis.minimum, 0);
    EXPECT_EQ(axis.maximum, 120);
    EXPECT_EQ(axis.trackedMaximum[tbPercent], 120);

    // One minor tick of 0..120 with 7 major ticks and 4 minor ticks is 120 / 6 / 5 = 4.
    EXPECT_DOUBLE_EQ(axis.minorRange(tbPercent, 4), 4);
    // 100 lies inside 0..120, so nothing changes and track reports false. 130 exceeds it, so the
    // maximum becomes the value plus one minor tick, 130 + 4 = 134, and track reports true.
    EXPECT_FALSE(axis.track(tbPercent, 100, options, 4));
    EXPECT_TRUE(axis.track(tbPercent, 130, options, 4));
    EXPECT_DOUBLE_EQ(axis.trackedMaximum[tbPercent], 134);
    EXPECT_DOUBLE_EQ(axis.maximum, 134);
    EXPECT_EQ(axis.minimum, 0);  // minimum adjustment is off

    // The actual bank tracks without moving the percent axis.
    EXPECT_FALSE(axis.track(tbActual, 45, options, 4));
    EXPECT_DOUBLE_EQ(axis.trackedMaximum[tbActual], 45);
    EXPECT_DOUBLE_EQ(axis.trackedMinimum[tbActual], 0);
    EXPECT_FALSE(axis.track(tbActual, 50, options, 4));
    // The actual bank's minor tick comes from its own tracked range 0..45: 45 / 6 / 5 = 1.5, so 50
    // grows it to 51.5. It still returns false because the axis shows percent.
    EXPECT_DOUBLE_EQ(axis.trackedMaximum[tbActual], 50 + 45.0 / 30);
}

TEST(TrendData, YAxisRanges)
{
    // Each case starts from the same tracked values and shows which of them a combination of the
    // five positional option flags draws on. Without adjustment, percent falls back to 0..120, and
    // the "around 0" flag mirrors that range to -120..120.
    const struct {
        const char *name;
        TrendAxisOptions options;
        double minimum, maximum;
    } cases[] = {
        {"percent", {true, true, false, false, false}, 0, 134},
        {"percent without adjustment", {true, false, false, false, false}, 0, 120},
        {"percent around 0", {true, false, false, true, false}, -120, 120},
        {"actual values", {true, true, true, false, true}, -5, 60},
        {"actual values without automatic scaling", {false, true, true, false, true}, -10, 134},
        {"actual values, maximum only", {true, true, false, false, true}, -10, 60},
    };
    for (const auto &c : cases) {
        TrendYAxis axis;
        axis.trackedMaximum = {60, 134};
        axis.trackedMinimum = {-5, -10};
        axis.update(false, c.options);
        EXPECT_EQ(axis.minimum, c.minimum) << c.name;
        EXPECT_EQ(axis.maximum, c.maximum) << c.name;
    }
    // Automatic scaling off with actual values shown keeps the percent range after a reset.
    TrendAxisOptions options{false, true, false, true, true};
    TrendYAxis axis;
    axis.update(true, options);
    axis.update(false, options);
    EXPECT_EQ(axis.minimum, -120);
    EXPECT_EQ(axis.maximum, 120);
    // The title depends only on actualValues.
    EXPECT_EQ(axis.title(options), QStringLiteral("Actual Values"));
    options.actualValues = false;
    EXPECT_EQ(axis.title(options), QStringLiteral("%"));
}

TEST(TrendData, Measurement)
{
    const std::vector<double> values{4, -2, 7, 3};
    // Example: mean (4 - 2 + 7 + 3) / 4 = 3, and peak to peak 7 - (-2) = 9. An empty list measures
    // 0.
    EXPECT_DOUBLE_EQ(MeasureValues(values, TrendMeasure::Mean), 3);
    EXPECT_DOUBLE_EQ(MeasureValues(values, TrendMeasure::Minimum), -2);
    EXPECT_DOUBLE_EQ(MeasureValues(values, TrendMeasure::Maximum), 7);
    EXPECT_DOUBLE_EQ(MeasureValues(values, TrendMeasure::PeakToPeak), 9);
    EXPECT_EQ(MeasureValues({}, TrendMeasure::Mean), 0);

    // MeasureSpan orders the two cursor indices as lo..hi. Equal indices, or any negative index,
    // give no span.
    const struct {
        int first, second;
        bool measures;
        int lo, hi;
    } spans[] = {{5, 2, true, 2, 5}, {2, 5, true, 2, 5}, {4, 4, false, 0, 0}, {-1, 3, false, 0, 0}, {-1, -1, false, 0, 0}};
    for (const auto &s : spans) {
        const auto span = MeasureSpan(s.first, s.second);
        ASSERT_EQ(span.has_value(), s.measures) << s.first << "," << s.second;
        if (span) {
            EXPECT_EQ(span->first, s.lo);
            EXPECT_EQ(span->second, s.hi);
        }
    }
    const double oneSecond = 1.0 / 86400;
    // Times are in days, and the later time comes first. 3723.004 s = 1 h 2 min 3 s 4 ms, which
    // prints as "01:02:03:004".
    EXPECT_EQ(MeasurePeriodText(10 + 3723.004 * oneSecond, 10), QStringLiteral("01:02:03:004"));
}

TEST(TrendData, TriggerDecisions)
{
    // The channel is 1-based against selected: channel 2 reads selected[1], which is true, so
    // arming succeeds and sets armed and mark. Channel 3 reads selected[2], which is false, so
    // arming returns the message, resets channel to 0 and leaves the trigger unarmed.
    const std::array<bool, 6> selected{true, true, false, false, false, false};
    TrendTrigger trigger;
    trigger.channel = 2;
    EXPECT_TRUE(trigger.arm(selected).isEmpty());
    EXPECT_TRUE(trigger.armed);
    EXPECT_TRUE(trigger.mark);
    trigger.channel = 3;
    EXPECT_EQ(trigger.arm(selected), TriggerNotActivatedMessage);
    EXPECT_EQ(trigger.channel, 0);
    EXPECT_FALSE(trigger.armed);

    const struct {
        const char *name;
        bool falling, singleShot;
        std::vector<double> values;
        std::vector<bool> samples;
    } cases[] = {
        {"rise", false, false, {40, 45, 50, 55, 40}, {false, false, true, true, false}},
        {"fall", true, false, {60, 50, 40, 55}, {false, true, true, false}},
        {"single shot", false, true, {40, 50, 10, 10}, {false, true, true, true}},
    };
    for (const auto &c : cases) {
        TrendTrigger t;
        t.channel = 1;
        t.level = Fx(50);
        t.falling = c.falling;
        t.singleShot = c.singleShot;
        t.arm(selected);
        for (size_t i = 0; i < c.values.size(); ++i) {
            // The loop asks only while the trigger is armed; afterwards every cycle samples.
            const bool sample = t.armed ? t.decide(Fx(c.values[i])) : true;
            EXPECT_EQ(sample, c.samples[i]) << c.name << " " << c.values[i];
            if (!sample) {
                EXPECT_FALSE(t.mark) << c.name;  // the next met condition starts a new event
            }
        }
    }

    TrendTrigger t;
    t.channel = 1;
    t.level = Fx(50);
    t.arm(selected);
    // A missing reading neither samples nor clears mark. Only a value that fails the condition
    // clears mark.
    EXPECT_FALSE(t.decide(std::nullopt));  // a failed read does not sample
    EXPECT_TRUE(t.mark);
    EXPECT_FALSE(t.decide(Fx(40)));
    EXPECT_FALSE(t.mark);
    EXPECT_FALSE(t.triggered);
    EXPECT_TRUE(t.decide(Fx(60)));
    EXPECT_TRUE(t.triggered);
    // outsideWindow clears both triggered and mark, so the next hit inside the window counts as a
    // new event.
    t.outsideWindow();
    EXPECT_FALSE(t.triggered);
    EXPECT_FALSE(t.mark);
}

TEST(TrendData, SampleRates)
{
    const struct {
        qint64 rate;
        uint16_t clamped;
    } rates[] = {{0, 1}, {-5, 1}, {1, 1}, {4, 4}, {9999, 9999}, {10000, 9999}, {1000000, 9999}};
    for (const auto &r : rates)
        EXPECT_EQ(ClampSampleRate(r.rate), r.clamped) << r.rate;
    const struct {
        const char *text;
        uint16_t rate;
    } texts[] = {{"25", 25}, {" 7 ", 7}, {"0", 1}, {"-3", 1}, {"", 1}, {"abc", 1}, {"70000", 9999}};
    for (const auto &t : texts)
        EXPECT_EQ(SampleRateFromText(QString::fromLatin1(t.text)), t.rate) << t.text;
    // Items 0 to 4 pick fixed dividers. Item 5 uses the custom value passed in, with 0 raised to
    // 1.
    const uint16_t dividers[] = {1, 5, 10, 15, 20};
    for (int item = 0; item < 5; ++item)
        EXPECT_EQ(SampleDividerForItem(item, 7), dividers[item]);
    EXPECT_EQ(SampleDividerForItem(5, 7), 7);
    EXPECT_EQ(SampleDividerForItem(5, 0), 1);

    DividerCount divider;
    std::vector<int> recorded;
    // cycle(n) reports true on every nth call, so with 3 the cycles 3, 6 and 9 record. After
    // reset, dividers 0 and 1 both record on every call.
    for (int cycle = 1; cycle <= 9; ++cycle) {
        if (divider.cycle(3))
            recorded.push_back(cycle);
    }
    EXPECT_EQ(recorded, (std::vector<int>{3, 6, 9}));
    divider.reset();
    EXPECT_TRUE(divider.cycle(0));
    EXPECT_TRUE(divider.cycle(1));
}

TEST(TrendData, LongTermIntervalsAndWindow)
{
    const double minute = 1.0 / 1440;
    const struct {
        int position;
        double days;
    } intervals[] = {{0, 0},           {1, 5 * minute}, {6, 50 * minute}, {7, 60 * minute},
                     {12, 600 * minute}, {13, (86400000.0 - 1) / 86400000.0}, {14, 0}, {-1, 0}, {15, 0}};
    for (const auto &i : intervals)
        EXPECT_NEAR(LongTermInterval(i.position), i.days, 1e-12) << i.position;
    EXPECT_EQ(LongTermFrequencyTexts().size(), LongTermFrequencyCount);
    // LongTermTriggerPosition indexes the text for recording on a trigger, not a time interval.
    EXPECT_EQ(LongTermFrequencyTexts().at(LongTermTriggerPosition), QStringLiteral("Signal is triggered"));

    const double start = 45000.5, stop = 45000.6;
    const struct {
        const char *name;
        bool enabled;
        LongTermStart mode;
        double startEditor, stopEditor;
        double start, stop;
    } windows[] = {
        {"disabled", false, LongTermStart::StartAndStop, start, stop, MinTrendTime, MaxTrendTime},
        {"no automatic start", true, LongTermStart::Disabled, start, stop, MinTrendTime, MaxTrendTime},
        {"start", true, LongTermStart::Start, start, stop, start, MaxTrendTime},
        {"start and stop", true, LongTermStart::StartAndStop, start, stop, start, stop},
        {"start later than stop", true, LongTermStart::StartAndStop, stop, start, MinTrendTime, MaxTrendTime},
    };
    for (const auto &w : windows) {
        const LongTermWindow window = MakeLongTermWindow(w.enabled, w.mode, w.startEditor, w.stopEditor);
        EXPECT_EQ(window.start, w.start) << w.name;
        EXPECT_EQ(window.stop, w.stop) << w.name;
    }
    const LongTermWindow window{start, stop};
    // contains includes start and excludes stop.
    EXPECT_FALSE(window.contains(start - 0.01));
    EXPECT_TRUE(window.contains(start));
    EXPECT_FALSE(window.contains(stop));

    const double oneMinute = 60.0 / 86400;
    const struct {
        const char *name;
        bool startEdited;
        // An editor value of -1 means empty. If stop ends up before start, or is empty after start
        // is edited, it becomes start plus one minute. Emptying either editor clears both, and
        // ordered values stay untouched.
        LongTermEditors before, after;
    } editors[] = {
        {"stop before start", false, {start, start - 1}, {start, start + oneMinute}},
        {"stop emptied", false, {start, -1}, {-1, -1}},
        {"start later than stop", true, {stop, start}, {stop, stop + oneMinute}},
        {"start with empty stop", true, {start, -1}, {start, start + oneMinute}},
        {"start emptied", true, {-1, stop}, {-1, -1}},
        {"in order", true, {start, stop}, {start, stop}},
    };
    for (const auto &e : editors) {
        const LongTermEditors after = e.startEdited ? AfterStartEdited(e.before) : AfterStopEdited(e.before);
        EXPECT_DOUBLE_EQ(after.start, e.after.start) << e.name;
        EXPECT_DOUBLE_EQ(after.stop, e.after.stop) << e.name;
    }
}

TEST(TrendData, Playback)
{
    // The interval falls by 25 per speed step from 500: 500 - 25 * 9 = 275 at speed 10 and 500 -
    // 25 * 19 = 25 at speed 20.
    EXPECT_EQ(PlaybackInterval(1), 500);
    EXPECT_EQ(PlaybackInterval(10), 275);
    EXPECT_EQ(PlaybackInterval(20), 25);
    // With third argument 10 and fourth 5, the start lies halfway from 100 to 110. A zero third
    // argument returns the first argument unchanged.
    EXPECT_DOUBLE_EQ(PlaybackWindowStart(100, 110, 10, 5), 105);
    EXPECT_DOUBLE_EQ(PlaybackWindowStart(100, 110, 0, 5), 100);
}

TEST(TrendData, StoredSettingLimits)
{
    const struct {
        int stored, grid;
    } grids[] = {{0, 0}, {5, 5}, {6, 0}, {-1, 0}};
    for (const auto &g : grids)
        EXPECT_EQ(CheckGridStyle(g.stored), g.grid);
    EXPECT_EQ(CheckYScale(1).value, 1);
    EXPECT_TRUE(CheckYScale(2).writeBack);
    EXPECT_EQ(CheckYScale(-1).value, 0);

    const struct {
        int item, knob;
        int usedItem, usedKnob;
        bool writeItem, writeKnob;
    } timeBases[] = {
        {5, 30, 5, 30, false, false}, {25, 30, 1, 30, true, false}, {5, 0, 1, 50, false, true},
        {5, 101, 1, 50, false, true}, {-2, 100, 1, 100, true, false},
    };
    for (const auto &t : timeBases) {
        const TimeBaseSetting setting = CheckTimeBase(t.item, t.knob);
        EXPECT_EQ(setting.item, t.usedItem) << t.item << "/" << t.knob;
        EXPECT_EQ(setting.knob, t.usedKnob) << t.item << "/" << t.knob;
        EXPECT_EQ(setting.writeItem, t.writeItem) << t.item << "/" << t.knob;
        EXPECT_EQ(setting.writeKnob, t.writeKnob) << t.item << "/" << t.knob;
    }

    // Numeric text is taken as the colour value. Other text, or empty text, gives the channel's
    // default.
    EXPECT_EQ(TrendColourFromText(QStringLiteral("255"), 2), 255);
    EXPECT_EQ(TrendColourFromText(QStringLiteral("red"), 2), TrendDefaultColour(2));
    EXPECT_EQ(TrendColourFromText(QString(), 6), TrendDefaultColour(6));
    EXPECT_EQ(ColourValueToRgb(TrendDefaultColour(1)), 0xFF0000u);  // red
    EXPECT_EQ(ColourValueToRgb(TrendDefaultColour(6)), 0x00FFFFu);  // aqua

    const struct {
        int stored, index, pixels;
    } widths[] = {{0, 0, 2}, {3, 3, 8}, {4, 1, 4}, {-1, 1, 4}};
    for (const auto &w : widths) {
        EXPECT_EQ(CheckLineWidth(w.stored), w.index);
        EXPECT_EQ(LineWidthPixels(CheckLineWidth(w.stored)), w.pixels);
    }

    // Stored limits are clamped to -2000..2000.
    EXPECT_EQ(CheckStoredScaleLimit(Fx(-2500)), Fx(-2000));
    EXPECT_EQ(CheckStoredScaleLimit(Fx(50)), Fx(50));
    const struct {
        double value;
        bool isMinimum;
        bool accepted;
        double stored;
    } edits[] = {{150, true, false, 0}, {-3000, true, true, -2000}, {5000, false, true, 2000}, {-10, false, false, 0},
                 {50, false, true, 50}};
    for (const auto &e : edits) {
        const ScaleLimitEdit edit = CheckScaleLimitEdit(Fx(e.value), e.isMinimum, Fx(0), Fx(100));
        EXPECT_EQ(edit.accepted, e.accepted) << e.value;
        if (edit.accepted) {
            EXPECT_EQ(edit.value, Fx(e.stored)) << e.value;
        } else {
            EXPECT_EQ(edit.warning, QStringLiteral("Minimum level exceeds maximum level.")) << e.value;
        }
    }
}

TEST_F(MonitorCoreTest, TrendStateResetsInOneLine)
{
    Trend.Samples.append(Row(1));
    Trend.SampleDivider = 7;
    Trend.FileSignals[2] = 22;
    Trend.StopRequested = true;
    // Assigning a default TrendState resets every shown field at once: the samples are emptied,
    // the divider becomes 1, file signals become 1, SignalsVersion becomes 9999 and the recorder
    // stops.
    Trend = TrendState();
    EXPECT_TRUE(Trend.Samples.isEmpty());
    EXPECT_EQ(Trend.SampleDivider, 1);
    EXPECT_EQ(Trend.FileSignals[2], 1);
    EXPECT_FALSE(Trend.StopRequested);
    EXPECT_EQ(Trend.SignalsVersion, 9999);
    EXPECT_FALSE(Trend.Recorder.isRecording());
}
