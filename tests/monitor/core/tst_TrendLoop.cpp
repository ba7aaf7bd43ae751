// The acquisition loop pass by pass, behind a host that stands in for the screen and the
// link: the rows a pass adds to the memory and to the recording while the keypad holds the
// turn, and the read that finds the link gone.

#include "KeypadSharing.h"
#include "MonitorCoreFixture.h"
#include "TrendLoop.h"

#include <QStringList>

namespace {

class ScriptedHost : public TrendLoopHost {
public:
    void processEvents() override {}
    bool readMonitorBlocks(uint16_t, uint16_t) override
    {
        ++reads;
        return readsLeft < 0 || readsLeft-- > 0;
    }
    bool linkOnline() const override { return online; }
    // Each pass (one call) passSeconds after the one before.
    double now() const override { return Start + double(calls++) * passSeconds / 86400; }
    void beginCycle() override { ++held; }
    void endCycle() override { --held; }
    int addChartPoint(double time) override
    {
        if (points == 0)
            firstPoint = time;
        newestPoint = time;
        return points++;
    }
    void clearChart() override
    {
        points = 0;
        ++clears;
    }
    void plot(int, Currency) override {}
    void repeatPreviousPoint(int) override {}
    bool recordingOn() const override { return recording; }
    void writeRecordRow(const std::array<Currency, TrendChannelCount> &, bool, double) override { ++recorded; }
    void showInformation(const QString &text) override { messages << text; }

    int readsLeft = -1;  // reads that succeed before the link goes; -1 = all
    bool online = true;
    bool recording = true;
    int reads = 0, held = 0, points = 0, recorded = 0;
    QStringList messages;

    static constexpr double Start = 45'000.5;
    double passSeconds = 0;
    mutable qint64 calls = 0;
    int clears = 0;
    double firstPoint = -1, newestPoint = -1;
};

} // namespace

class TrendLoopTest : public MonitorCoreTest {
protected:
    void SetUp() override
    {
        MonitorCoreTest::SetUp();
        KeypadActive = false;
        KeypadTurn = ScreenTurn;
        // Channel 1 on node 1; the others unselected.
        std::array<ReadRequest, TrendChannelCount> requests{};
        requests[0] = {1, DependencySignalMap[deiDcBusVoltage]};
        Trend.Channels = TrendReadPlan(requests);
    }
    void TearDown() override
    {
        KeypadActive = false;
        KeypadTurn = ScreenTurn;
        MonitorCoreTest::TearDown();
    }
    ScriptedHost host;
};

// Every pass samples, a deferred one too; a deferred first step ends a cycle and so counts
// toward the divider.
TEST_F(TrendLoopTest, EveryPassAddsARowAndDeferredFirstStepsCountTowardTheDivider)
{
    const struct {
        const char *name;
        bool keypadHoldsTheTurn;
        uint16_t divider;
        int passes;
        int rows;
        int recorded;
        int reads;
    } cases[] = {
        {"own reads", false, 1, 12, 12, 2, 2},
        {"own reads, divider 2", false, 2, 24, 24, 2, 4},
        {"keypad's turn", true, 1, 12, 12, 12, 0},
        {"keypad's turn, divider 3", true, 3, 12, 12, 4, 0},
    };
    for (const auto &c : cases) {
        ScriptedHost pass;
        TrendAcquisition loop(pass);
        Trend.SampleDivider = c.divider;
        Trend.StopRequested = false;
        KeypadActive = c.keypadHoldsTheTurn;
        KeypadTurn = c.keypadHoldsTheTurn ? KeypadsTurn : ScreenTurn;
        loop.begin();
        for (int i = 0; i < c.passes; ++i)
            ASSERT_EQ(loop.step(), TrendAcquisition::Exit::Running) << c.name << " pass " << i;
        EXPECT_EQ(Trend.Samples.count(), c.rows) << c.name;
        EXPECT_EQ(pass.recorded, c.recorded) << c.name;
        EXPECT_EQ(pass.reads, c.reads) << c.name;
        EXPECT_EQ(pass.held, 0) << c.name << ": painting is let go at each cycle's end";
    }
}

// A read that fails on a link still connected is skipped; one that finds the link gone stops
// the loop with its message and adds no row of stale values.
TEST_F(TrendLoopTest, TheReadThatFindsTheLinkGoneAddsNothing)
{
    const struct {
        const char *name;
        bool online;
        bool armed;
    } cases[] = {
        {"link still connected", true, false},
        {"link gone", false, false},
        {"link gone during the trigger's read", false, true},
    };
    for (const auto &c : cases) {
        ScriptedHost pass;
        TrendAcquisition loop(pass);
        Trend.SampleDivider = 1;
        Trend.StopRequested = false;
        Trend.Trigger = TrendTrigger();
        if (c.armed) {
            Trend.Trigger.channel = 1;
            Trend.Trigger.armed = true;
        }
        loop.begin();
        // Two complete cycles, then every read fails.
        for (int i = 0; i < 2 * TrendChannelCount; ++i)
            ASSERT_EQ(loop.step(), TrendAcquisition::Exit::Running) << c.name;
        const int rows = Trend.Samples.count();
        ASSERT_EQ(pass.recorded, 2) << c.name;
        pass.readsLeft = 0;
        pass.online = c.online;
        for (int i = 0; i < 2 * TrendChannelCount && !Trend.StopRequested; ++i)
            loop.step();
        if (c.online) {
            EXPECT_FALSE(Trend.StopRequested) << c.name;
            EXPECT_TRUE(pass.messages.isEmpty()) << c.name;
            continue;
        }
        EXPECT_TRUE(Trend.StopRequested) << c.name;
        EXPECT_EQ(pass.messages, QStringList{CommunicationLostMessage}) << c.name;
        EXPECT_EQ(Trend.Samples.count(), rows) << c.name;
        EXPECT_EQ(pass.recorded, 2) << c.name;
    }
}

// The chart keeps a whole window of the run however fast the link: on a fast one a point
// stands for the cycles of a short stretch of the window, a slow one still gets a point per
// cycle, and a chart that reaches 50,000 points starts again.
TEST_F(TrendLoopTest, TheChartKeepsTheRunsWindowOnAFastLink)
{
    const struct {
        const char *name;
        double spanSeconds;  // the chart's window
        double passSeconds;  // six passes a cycle
        int cycles;
        int clears;
    } cases[] = {
        {"fast link, 4 s of a 5 s window", 5, 10e-6, 66'667, 0},
        {"slow link", 5, 2e-3, 300, 0},
        {"no window yet", 0, 10e-6, 1'000, 0},
        {"a point per cycle fills the chart", 0, 10e-6, TrendSampleCapacity + 10, 1},
    };
    for (const auto &c : cases) {
        ScriptedHost pass;
        pass.recording = false;
        pass.passSeconds = c.passSeconds;
        TrendAcquisition loop(pass);
        Trend.TimeSpan = c.spanSeconds / 86400;
        Trend.StopRequested = false;
        loop.begin();
        for (int i = 0; i < c.cycles * TrendChannelCount; ++i)
            ASSERT_EQ(loop.step(), TrendAcquisition::Exit::Running) << c.name << " pass " << i;

        const double spacing = TrendChartPointSpacing(Trend.TimeSpan);
        const double lastCycle = ScriptedHost::Start + double(c.cycles - 1) * TrendChannelCount * c.passSeconds / 86400;
        EXPECT_EQ(pass.clears, c.clears) << c.name;
        if (c.clears == 0) {
            EXPECT_DOUBLE_EQ(pass.firstPoint, ScriptedHost::Start) << c.name << ": the run's first cycle is kept";
        }
        EXPECT_LE(lastCycle - pass.newestPoint, spacing) << c.name << ": the newest cycle is shown";
        if (TrendChannelCount * c.passSeconds / 86400 >= spacing) {
            EXPECT_EQ(pass.points, c.cycles - c.clears * TrendSampleCapacity) << c.name;
        } else {
            EXPECT_LE(pass.points, (lastCycle - ScriptedHost::Start) / spacing + 1) << c.name;
        }
        EXPECT_EQ(Trend.ChartIndex, pass.points - 1) << c.name;
    }
}
