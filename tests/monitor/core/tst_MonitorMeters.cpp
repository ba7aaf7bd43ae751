// Meter maths, the per-meter settings and their stored limits, time spans and read plans.

#include "MonitorCoreFixture.h"
#include "ReadPlan.h"
#include "VarDriveTexts.h"

#include <algorithm>
#include <cmath>

// MeterMaximumOf raises a signal's maximum to a multiple of ten, with 10 as the least. 61 gives 70
// and 123 gives 130, while 60 and 800 stay as they are. 60.5 gives 60, so a fraction alone does
// not lift a multiple of ten. 0, 0.3 and 9.99 all give 10.
TEST(MonitorMeters, MaximumRounding)
{
    const struct {
        double signalMaximum;
        double meterMaximum;
    } cases[] = {
        {0, 10},   {61, 70},  {60, 60},   {60.5, 60}, {65.5, 70}, {50, 50},
        {123, 130}, {1, 10},  {9.99, 10}, {800, 800}, {31.1, 40}, {0.3, 10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MeterMaximumOf(Currency::fromDouble(c.signalMaximum)), c.meterMaximum) << c.signalMaximum;
}

// The format has as many zeros after the point as the signal has decimals. With zero decimals
// there is no point at all.
TEST(MonitorMeters, ValueFormats)
{
    EXPECT_EQ(MeterValueFormat(0), QStringLiteral("0"));
    EXPECT_EQ(MeterValueFormat(2), QStringLiteral("0.00"));
    EXPECT_EQ(MeterValueFormat(3), QStringLiteral("0.000"));
}

// With scaling off, the range is the reading's own -50..60. With scaling on, the maximum is the
// scale value 250. The minimum is -250 when the gauge's current minimum is negative, and otherwise
// the current minimum itself, so 0 and 5 are kept.
TEST(MonitorMeters, ScaledRanges)
{
    MeterReading reading;
    reading.minimum = -50;
    reading.maximum = 60;
    const MeterScaling off;
    const MeterScaling on{true, Currency::fromInt(250)};
    const struct {
        const MeterScaling *scaling;
        double currentMinimum;
        double minimum, maximum;
    } cases[] = {
        {&off, 0, -50, 60},     // the signal's own range
        {&on, -50, -250, 250},  // a gauge that has shown the signal unscaled
        {&on, 0, 0, 250},       // a fresh gauge
        {&on, 5, 5, 250},
    };
    for (const auto &c : cases) {
        const MeterRange range = ScaledMeterRange(*c.scaling, reading, c.currentMinimum);
        EXPECT_EQ(range.minimum, c.minimum);
        EXPECT_EQ(range.maximum, c.maximum);
    }
}

// The span is a per-meter multiple of a base: twice for meters 1 and 2, three times for meter 3
// and four times for meter 4. The base is the 60 passed in when scaling is off and the scale value
// when it is on. Meter 3 thus gives 3 × 60 = 180 off and 3 × 25 = 75 on.
TEST(MonitorMeters, SlidingScaleSpans)
{
    const MeterScaling off;
    const MeterScaling on{true, Currency::fromInt(25)};
    const struct {
        int meter;
        const MeterScaling *scaling;
        double span;
    } cases[] = {{1, &off, 120}, {2, &off, 120}, {3, &off, 180}, {4, &off, 240},
                 {1, &on, 50},   {3, &on, 75},   {4, &on, 100}};
    for (const auto &c : cases)
        EXPECT_EQ(SlidingScaleSpan(c.meter, *c.scaling, 60), c.span) << c.meter;
}

// LedBarPercent is the value over the maximum as a percentage, so 30 of 60 gives 50. It returns 0
// for a maximum of zero or below, so nothing is divided by zero. MaximumNeedle keeps the larger of
// the held maximum and the new value.
TEST(MonitorMeters, LedBarAndNeedle)
{
    const struct {
        double value, maximum, percent;
    } cases[] = {{25, 100, 25}, {25, 0, 0}, {25, -10, 0}, {30, 60, 50}, {0, 60, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(LedBarPercent(c.value, c.maximum), c.percent);
    EXPECT_EQ(MaximumNeedle(10, 5), 10);
    EXPECT_EQ(MaximumNeedle(10, 12), 12);
}

// A range starting at zero gets three bands, ending at 80 %, 90 % and 100 % of the maximum.
TEST(MonitorMeters, LinearSections)
{
    const auto positive = LinearGaugeSections(0, 100);
    ASSERT_EQ(positive.size(), 3u);
    EXPECT_EQ(positive[0].end, 80);
    EXPECT_EQ(positive[0].colour, 0x008000u);
    EXPECT_EQ(positive[1].end, 90);
    EXPECT_EQ(positive[1].colour, 0xFFFF00u);
    EXPECT_EQ(positive[2].end, 100);
    EXPECT_EQ(positive[2].colour, 0xFF0000u);

    // A negative minimum mirrors the bands below zero at 90 % and 80 % of it, so -50 gives ends
    // -45 and -40, followed by the three positive bands. The outermost negative band shares its
    // colour with the outermost positive one, and the next with the next.
    const auto around = LinearGaugeSections(-50, 100);
    const double ends[] = {-45, -40, 80, 90, 100};
    const uint32_t colours[] = {0xFF0000, 0xFFFF00, 0x008000, 0xFFFF00, 0xFF0000};
    ASSERT_EQ(around.size(), 5u);
    for (size_t i = 0; i < around.size(); ++i) {
        EXPECT_DOUBLE_EQ(around[i].end, ends[i]) << i;
        EXPECT_EQ(around[i].colour, colours[i]) << i;
    }
}

// A kind outside the accepted 0..4 resets to 0, while a colour is clamped, 9 to 4 and -2 to 0.
// writeBack is set only when the checked value differs from the stored one.
TEST(MonitorMeters, StoredSettingLimits)
{
    const struct {
        CheckedSetting (*check)(int);
        int stored;
        int value;
        bool writeBack;
    } cases[] = {
        {CheckMeterKind, 0, 0, false},   {CheckMeterKind, 4, 4, false}, {CheckMeterKind, 7, 0, true},
        {CheckMeterKind, -1, 0, true},   {CheckMeterColour, 3, 3, false}, {CheckMeterColour, 4, 4, false},
        {CheckMeterColour, 9, 4, true},  {CheckMeterColour, -2, 0, true},
    };
    for (const auto &c : cases) {
        const CheckedSetting checked = c.check(c.stored);
        EXPECT_EQ(checked.value, c.value) << c.stored;
        EXPECT_EQ(checked.writeBack, c.writeBack) << c.stored;
    }
    // Time spans above 26 are lowered to 26 and zero is kept. A negative span takes the default
    // passed in, 2 or 4. writeBack is set whenever the value changes.
    const struct {
        int stored, defaultValue, value;
        bool writeBack;
    } spans[] = {{30, 2, 26, true}, {26, 2, 26, false}, {0, 2, 0, false}, {-3, 2, 2, true}, {-1, 4, 4, true}};
    for (const auto &s : spans) {
        const CheckedSetting checked = CheckMeterTimeSpan(s.stored, s.defaultValue);
        EXPECT_EQ(checked.value, s.value) << s.stored;
        EXPECT_EQ(checked.writeBack, s.writeBack) << s.stored;
    }
}

// Settings 0, 4 and 5 share one LED colour. For the channel colour, settings 0 and 5 share a value
// that setting 4 does not. Settings 1 to 3 give the same colour in both.
TEST(MonitorMeters, Colours)
{
    const uint32_t led[] = {0x00FF00, 0xFF0000, 0x0000FF, 0xFFFF00, 0x00FF00, 0x00FF00};
    const uint32_t channel[] = {0x000000, 0xFF0000, 0x0000FF, 0xFFFF00, 0x00FF00, 0x000000};
    for (int setting = 0; setting < 6; ++setting) {
        EXPECT_EQ(MeterLedColour(setting), led[setting]) << setting;
        EXPECT_EQ(MeterChannelColour(setting), channel[setting]) << setting;
    }
}

// Widths are in days, with one second as 0.000011574. Longer spans are that figure times their
// seconds: 1 hr is 3600 × 0.000011574 = 0.0416664, and 24 hrs is 0.9999936 rather than 1. Index 40
// gives the last entry and -1 the first.
TEST(MonitorMeters, TimeSpanWidths)
{
    const struct {
        int index;
        const char *text;
        double days;
    } cases[] = {
        {0, "1 sec", 0.000011574}, {2, "3 sec", 0.000034722}, {14, "5 min", 0.0034722},
        {20, "1 hr", 0.0416664},   {26, "24 hrs", 0.9999936}, {40, "24 hrs", 0.9999936},
        {-1, "1 sec", 0.000011574},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MeterTimeSpanText(c.index), QString::fromLatin1(c.text)) << c.index;
        EXPECT_NEAR(MeterTimeSpanWidth(c.index), c.days, 1e-12) << c.index;
    }
    EXPECT_EQ(MeterTimeSpanTexts().size(), MeterTimeSpanCount);
    // The title puts "Time Span: " before the span's text.
    EXPECT_EQ(MeterTimeSpanTitle(2), QStringLiteral("Time Span: 3 sec"));
}

// The first flag wins and shows the demo text. With the second flag set, the third decides between
// ACTIVE and OFF. With the second cleared, the OFF text carries the start-button hint.
TEST(MonitorMeters, StatusTexts)
{
    const QString monitor = QStringLiteral("monitor");
    EXPECT_EQ(RealTimeStateText(true, true, true, monitor), QStringLiteral(" STATUS: DEMO RUNNING"));
    EXPECT_EQ(RealTimeStateText(false, true, true, monitor), QStringLiteral(" STATUS: ACTIVE"));
    EXPECT_EQ(RealTimeStateText(false, true, false, monitor), QStringLiteral(" STATUS: OFF"));
    EXPECT_EQ(RealTimeStateText(false, false, true, monitor),
              QStringLiteral(" STATUS: OFF (Click start button to activate monitor real-time)"));
    EXPECT_EQ(LinkStatusText(true), QStringLiteral("ONLINE"));
}

// "Node 005" and "Node 254" parse to their addresses. A missing or short number, 000, 300 and "No
// Network" all give address 0.
TEST(MonitorMeters, NodeTexts)
{
    EXPECT_EQ(NodeListText(1), QStringLiteral("Node 001"));
    EXPECT_EQ(NodeListText(254), QStringLiteral("Node 254"));
    const struct {
        const char *text;
        uint16_t address;
    } cases[] = {{"Node 005", 5}, {"Node 254", 254}, {"No Network", 0}, {"", 0},
                 {"Node 000", 0}, {"Node 300", 0},   {"Node 5", 0},     {"Node", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(NodeAddressFromText(QString::fromLatin1(c.text)), c.address) << c.text;
}

// Output frequency has two decimals, so 45.2 is shown as "45.20". The meter's maximum is the
// signal's maximum passed through MeterMaximumOf.
TEST_F(MonitorCoreTest, PreparedReadings)
{
    const int frequency = DependencySignalMap[deiDemoMode1];  // output frequency, 2 decimals
    SetSignalValue(SignalList, frequency, Fx(45.2));
    const MeterReading reading = PrepareMeterValue(SignalList, frequency, false);
    EXPECT_EQ(reading.text, QStringLiteral("45.20"));
    EXPECT_EQ(reading.decimals, 2);
    EXPECT_EQ(reading.minimum, 0);
    EXPECT_EQ(reading.maximum, MeterMaximumOf(SignalMaximum(SignalList, frequency)));
    // No signal: nothing to show, never a crash.
    for (int number : {-1, 0, SignalCount + 1})
        EXPECT_TRUE(PrepareMeterValue(SignalList, number, false).text.isEmpty()) << number;
}

// BuildReadPlan makes the first meter on each node that node's owner. The owner's BlockMask covers
// the blocks of every meter on that node, and later meters get mask 0. Node 5 needs blocks 5 and 4
// here, so meter 1's mask is 0x30.
TEST_F(MonitorCoreTest, ReadPlanSharesOneReadPerNode)
{
    const int frequency = DependencySignalMap[deiDemoMode1];  // block 5
    const int terminal = DependencySignalMap[deiTerminalS1];  // block 4
    const int ai2 = DependencySignalMap[deiAnalogAi2];         // block 6
    // Meters 1 and 3 on node 5, meter 2 on node 7, meter 4 without a signal.
    const auto plan = BuildReadPlan({{5, frequency}, {7, frequency}, {5, terminal}, {5, -1}}, SignalList,
                                    MonitorBlockRanges);
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[0].OwnerSlot, 1);
    EXPECT_EQ(plan[1].OwnerSlot, 2);
    EXPECT_EQ(plan[2].OwnerSlot, 1);
    EXPECT_FALSE(plan[3].Active);
    EXPECT_EQ(plan[0].BlockMask, (1u << 5) | (1u << 4));
    EXPECT_EQ(plan[1].BlockMask, 1u << 5);
    EXPECT_EQ(plan[2].BlockMask, 0u);

    // Node 0 ("No Network") and the "NOT USED" placeholder are never read.
    const auto idle = BuildReadPlan({{0, frequency}, {3, 1}, {3, ai2}}, SignalList, MonitorBlockRanges);
    // A meter on a node of its own with a real signal becomes its own owner, with its block's bit,
    // here 1 << 6 for meter 3.
    EXPECT_FALSE(idle[0].Active);
    EXPECT_FALSE(idle[1].Active);
    EXPECT_TRUE(idle[2].Active);
    EXPECT_EQ(idle[2].OwnerSlot, 3);
    EXPECT_EQ(idle[2].BlockMask, 1u << 6);

    // NodesRead records which nodes were read in the current cycle. An address such as 300 is not
    // kept, and clear empties the set for the next cycle.
    NodesRead nodes;
    nodes.insert(5);
    nodes.insert(300);
    EXPECT_TRUE(nodes.contains(5));
    EXPECT_FALSE(nodes.contains(7));
    EXPECT_FALSE(nodes.contains(300));
    nodes.clear();
    EXPECT_FALSE(nodes.contains(5));
}

// Any slot on a node can read in place of its owner when the owner's read has failed.
TEST_F(MonitorCoreTest, ASlotReadsInPlaceOfAFailedOwner)
{
    const int frequency = DependencySignalMap[deiDemoMode1]; // block 5
    const int terminal = DependencySignalMap[deiTerminalS1]; // block 4
    auto plan = BuildReadPlan({{5, frequency}, {5, terminal}}, SignalList, MonitorBlockRanges);
    const Currency untouched = Currency::fromDouble(-999);
    plan[0].Value = plan[1].Value = untouched;
    NodesRead nodes;
    std::vector<std::pair<uint16_t, uint16_t>> reads;
    bool fail = true;
    const auto read = [&](uint16_t node, uint16_t mask) {
        reads.emplace_back(node, mask);
        return !fail;
    };

    // A failed read leaves the node unmarked and the values untouched, so a later slot on node 5
    // tries again.
    EXPECT_FALSE(ReadSlotNode(plan, nodes, 1, SignalList, read));
    EXPECT_FALSE(nodes.contains(5));
    EXPECT_EQ(plan[0].Value, untouched);

    // The second slot reads the owner's blocks and serves the owner as well.
    fail = false;
    // Slot 2 reads with the owner's mask holding both blocks, and the values of both slots are
    // filled from the signal table.
    EXPECT_TRUE(ReadSlotNode(plan, nodes, 2, SignalList, read));
    EXPECT_TRUE(nodes.contains(5));
    EXPECT_EQ(plan[0].Value, SignalValue(SignalList, frequency, false));
    EXPECT_EQ(plan[1].Value, SignalValue(SignalList, terminal, false));

    // Once read, the node is not read again in the cycle; a slot outside the plan reads nothing.
    EXPECT_TRUE(ReadSlotNode(plan, nodes, 1, SignalList, read));
    // The plan has two slots, so slot 3 reads nothing and still returns true.
    EXPECT_TRUE(ReadSlotNode(plan, nodes, 3, SignalList, read));
    const uint16_t both = (1u << 5) | (1u << 4);
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {{5, both}, {5, both}};
    // Only two reads reach the line, the failed one and the successful one, both with the owner's
    // full mask.
    EXPECT_EQ(reads, expected);
}

TEST_F(MonitorCoreTest, StateResetsInOneLine)
{
    Monitor.MeterKinds[1] = 3;
    Monitor.ShowMeterSelection = false;
    Monitor.MonitorStopRequested = true;
    // Assigning a freshly built MonitorPanelState puts these fields back to their defaults, such
    // as the signal-list version 1000 and the PID time span default.
    Monitor = MonitorPanelState();
    EXPECT_EQ(Monitor.MeterKinds[1], 0);
    EXPECT_TRUE(Monitor.ShowMeterSelection);
    EXPECT_FALSE(Monitor.MonitorStopRequested);
    EXPECT_EQ(Monitor.MonitorSignalListVersion, 1000);
    EXPECT_EQ(Monitor.MeterTimeSpans[4], PidTimeSpanDefault);
}

// FileSignalId writes a signal's short id, or NotUsd for a number that is no signal or a signal
// without an id. SignalNumberOfFileId reads ids in any case and accepts a legacy number such as 2.
// It gives -1 for an unknown number or an empty id.
TEST_F(MonitorCoreTest, SignalIdsWrittenToFiles)
{
    const int frequency = DependencySignalMap[deiDemoMode1];
    EXPECT_EQ(FileSignalId(SignalList, frequency), QStringLiteral("OtpFrq"));
    // Numbers that are no signal and signals without an id are written as "NOT USED".
    for (int number : {-1, 0, SignalCount + 1, DependencySignalMap[deiDriveModel]})
        EXPECT_EQ(FileSignalId(SignalList, number), QStringLiteral("NotUsd")) << number;
    EXPECT_EQ(SignalNumberOfFileId(SignalList, QStringLiteral("otpfrq")), frequency);
    EXPECT_EQ(SignalNumberOfFileId(SignalList, QStringLiteral("2")), frequency);  // legacy index
    EXPECT_EQ(SignalNumberOfFileId(SignalList, QStringLiteral("123")), -1);
    EXPECT_EQ(SignalNumberOfFileId(SignalList, QString()), -1);
}

class MonitorWords : public MonitorCoreTest {};

TEST_F(MonitorWords, EveryWordOfAMonitorSignalGivesAReading)
{
    // Each status and monitor signal (registers 9504..9517) with all 65,536 words: a meter
    // reading with a text, a finite value inside a sensible range, and the signal's text
    // (none for a list signal's word that is none of its options).
    int checked = 0;
    // Only non-plain signals whose register lies in 9504..9517 are checked. That range holds 14
    // addresses, the lower bound on checked below.
    for (int n = 1; n <= SignalCount; ++n) {
        const int address = SignalList[n]->PRMADDR;
        if (address < 9504 || address > 9517 || IsPlainSignal(SignalList, n))
            continue;
        ++checked;
        // word is 32-bit so the loop can reach 0x10000 and stop; a 16-bit counter would wrap to 0
        // and never end.
        for (uint32_t word = 0; word <= 0xFFFF; ++word) {
            // Each raw word is stored, then read back both as a meter reading and as formatted
            // text.
            StoreSignalRawValue(SignalList, n, uint16_t(word));
            const MeterReading reading = PrepareMeterValue(SignalList, n, false);
            ASSERT_FALSE(reading.text.isEmpty()) << n << " at " << word;
            ASSERT_TRUE(std::isfinite(reading.value.toDouble())) << n << " at " << word;
            ASSERT_LE(reading.minimum, reading.maximum) << n << " at " << word;
            const QString text = FormatSignalValue(SignalList, n, false);
            ASSERT_TRUE(!text.isEmpty() || IsValueListSignal(SignalList, n)) << n << " at " << word;
            ASSERT_TRUE(std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); }))
                << n << " at " << word << ": " << text.toStdString();
        }
    }
    EXPECT_GE(checked, 14);
}
