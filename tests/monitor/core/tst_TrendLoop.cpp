// The acquisition loop pass by pass, behind a host that stands in for the screen and the
// link: the rows a pass adds to the memory and to the recording while the keypad holds the
// turn, reads that fail on an open link, and the read that finds the link gone.

#include "KeypadSharing.h"
#include "MonitorCoreFixture.h"
#include "TrendLoop.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

namespace {

class ScriptedHost : public TrendLoopHost {
public:
    void processEvents() override {}
    // A read that succeeds gives each channel of the node a value no other read gives.
    bool readMonitorBlocks(uint16_t node, uint16_t) override
    {
        ++reads;
        const bool ok = !failing.count(node) && (readsLeft < 0 || readsLeft-- > 0);
        NodeRead read{ok, {}};
        for (size_t k = 0; ok && k < Trend.Channels.size(); ++k) {
            const ReadSlot &slot = Trend.Channels[k];
            if (!slot.Active || slot.NodeAddress != node)
                continue;
            read.values[k] = Currency::fromInt(reads * 10 + int(k) + 1);
            SetSignalValue(SignalList, slot.SignalNumber, read.values[k]);
        }
        history[node].push_back(read);
        return ok;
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
    void showReadFailed(int channel, bool failed) override
    {
        shown << QStringLiteral("%1 %2").arg(channel).arg(failed ? "failed" : "read");
    }
    void repeatPreviousPoint(int) override {}
    bool recordingOn() const override { return recording; }
    void writeRecordRow(const std::array<Currency, TrendChannelCount> &values, bool, double) override
    {
        ++recorded;
        const QString why = notRead(values);
        if (!why.isEmpty())
            unread << QStringLiteral("recorded row %1: %2").arg(recorded).arg(why);
    }
    void showInformation(const QString &text) override { messages << text; }

    // Why a row holds a value that is not one read: a selected channel's value that no read of
    // its node gave, or whose node has failed a read since; an unselected channel's not 0.
    QString notRead(const std::array<Currency, TrendChannelCount> &row) const
    {
        QStringList why;
        for (size_t k = 0; k < TrendChannelCount; ++k) {
            const ReadSlot &slot = Trend.Channels[k];
            if (slot.SignalNumber <= 0) {
                if (row[k] != Currency())
                    why << QStringLiteral("channel %1 unselected holds %2").arg(k + 1).arg(row[k].toDouble());
                continue;
            }
            const auto it = history.find(slot.NodeAddress);
            const std::vector<NodeRead> none;
            const std::vector<NodeRead> &reads = it == history.end() ? none : it->second;
            auto from = reads.rbegin();
            while (from != reads.rend() && !(from->ok && from->values[k] == row[k]))
                ++from;
            if (from == reads.rend())
                why << QStringLiteral("channel %1 holds %2, never read").arg(k + 1).arg(row[k].toDouble());
            else if (std::any_of(reads.rbegin(), from, [](const NodeRead &r) { return !r.ok; }))
                why << QStringLiteral("channel %1 holds %2, its node failed a read since").arg(k + 1).arg(row[k].toDouble());
        }
        return why.join(QStringLiteral(", "));
    }

    std::set<uint16_t> failing;  // nodes whose reads fail on the open link
    int readsLeft = -1;  // reads that succeed before the link goes; -1 = all
    bool online = true;
    bool recording = true;
    int reads = 0, held = 0, points = 0, recorded = 0;
    QStringList messages;
    QStringList shown;   // the value labels greyed and shown again
    QStringList unread;  // recorded rows with a value not read
    struct NodeRead {
        bool ok;
        std::array<Currency, TrendChannelCount> values;
    };
    std::map<uint16_t, std::vector<NodeRead>> history;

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
    // A run about to begin that records every cycle; armed: the trigger on channel 1, "Rise" at
    // 0, which every value read meets.
    static void RecordEveryCycle(bool armed)
    {
        Trend.SampleDivider = 1;
        Trend.StopRequested = false;
        Trend.Trigger = TrendTrigger();
        if (armed) {
            Trend.Trigger.channel = 1;
            Trend.Trigger.armed = true;
        }
    }
    ScriptedHost host;
};

// Every pass samples, a deferred one too, once each channel has been read; a deferred first
// step ends a cycle and so counts toward the divider.
TEST_F(TrendLoopTest, EveryPassAddsARowAndDeferredFirstStepsCountTowardTheDivider)
{
    const struct {
        const char *name;
        uint16_t divider;
        int ownPasses;     // then the keypad holds the turn
        int keypadPasses;
        int rows;
        int recorded;
        int reads;
    } cases[] = {
        {"own reads", 1, 12, 0, 12, 2, 2},
        {"own reads, divider 2", 2, 24, 0, 24, 2, 4},
        {"keypad's turn", 1, 6, 12, 18, 13, 1},
        {"keypad's turn, divider 3", 3, 6, 12, 18, 4, 1},
        // Nothing read in the run yet: no row to keep.
        {"keypad's turn from the start", 1, 0, 12, 0, 0, 0},
    };
    for (const auto &c : cases) {
        ScriptedHost pass;
        TrendAcquisition loop(pass);
        Trend.SampleDivider = c.divider;
        Trend.StopRequested = false;
        KeypadActive = false;
        KeypadTurn = ScreenTurn;
        loop.begin();
        for (int i = 0; i < c.ownPasses + c.keypadPasses; ++i) {
            if (i == c.ownPasses) {
                KeypadActive = true;
                KeypadTurn = KeypadsTurn;
            }
            ASSERT_EQ(loop.step(), TrendAcquisition::Exit::Running) << c.name << " pass " << i;
        }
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
        RecordEveryCycle(c.armed);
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

// Reads that fail for a while on a link that stays open: no row of the memory or the
// recording holds a value not read since its node last failed (the whole row is left out,
// whichever channel failed), the failing channels' labels say so until their reads succeed
// again, and the loop goes on. A run also holds no value of an earlier run.
TEST_F(TrendLoopTest, ARowHoldsOnlyValuesRead)
{
    const int dcBus = DependencySignalMap[deiDcBusVoltage], current = DependencySignalMap[deiOutputCurrent];
    const struct {
        const char *name;
        std::array<ReadRequest, TrendChannelCount> channels;
        uint16_t failingNode;
        int failFrom, failTo;  // passes whose reads of the node fail
        bool armed;            // the trigger reads every channel at every pass
        bool earlierRun;       // the values of an earlier run are still there at the start
        QStringList shown;
    } cases[] = {
        {"one channel", {{{1, dcBus}}}, 1, 12, 24, false, false, {"1 failed", "1 read"}},
        {"the second of two nodes", {{{1, dcBus}, {2, current}}}, 2, 12, 24, false, false, {"2 failed", "2 read"}},
        {"the first of two nodes", {{{1, dcBus}, {2, current}}}, 1, 12, 24, false, false, {"1 failed", "1 read"}},
        // The node's second channel reads it again at once: the first still holds an old value.
        {"one failed read of a node of two channels", {{{1, dcBus}, {1, current}}}, 1, 12, 13, false, false,
         {"1 failed", "1 read"}},
        {"trigger", {{{1, dcBus}, {2, current}}}, 2, 12, 24, true, false, {"2 failed", "2 read"}},
        {"an earlier run's values", {{{1, dcBus}, {2, current}}}, 0, 0, 0, false, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost pass;
        Trend.Channels = TrendReadPlan(c.channels);
        TrendAcquisition loop(pass);
        RecordEveryCycle(c.armed);
        Trend.CurrentValues.fill(c.earlierRun ? Fx(999) : Currency());
        loop.begin();
        int rowsWhileFailing = 0;
        for (int i = 0; i < 8 * TrendChannelCount; ++i) {
            if (i == c.failFrom)
                pass.failing = {c.failingNode};
            if (i == c.failTo)
                pass.failing.clear();
            const int rows = Trend.Samples.count();
            ASSERT_EQ(loop.step(), TrendAcquisition::Exit::Running) << "pass " << i;
            if (Trend.Samples.count() > rows) {
                const QString why = pass.notRead(Trend.Samples.at(rows).Values);
                EXPECT_TRUE(why.isEmpty()) << "pass " << i << ": " << why.toStdString();
            }
            rowsWhileFailing += i >= c.failFrom && i < c.failTo && Trend.Samples.count() > rows ? 1 : 0;
        }
        EXPECT_TRUE(pass.unread.isEmpty()) << pass.unread.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pass.shown, c.shown);
        EXPECT_EQ(Trend.ReadFailed, (std::array<bool, TrendChannelCount>{}));
        EXPECT_FALSE(Trend.StopRequested);
        EXPECT_TRUE(pass.messages.isEmpty());
        // The failure of a whole cycle keeps every row of it out; the runs after keep theirs.
        if (c.failTo - c.failFrom >= TrendChannelCount) {
            EXPECT_LE(rowsWhileFailing, c.channels[1].node == c.failingNode ? 1 : 0);
        }
        // A cycle with a failed read records nothing.
        const int failedCycles = c.failTo > c.failFrom ? (c.failTo - 1) / TrendChannelCount - c.failFrom / TrendChannelCount + 1 : 0;
        EXPECT_EQ(pass.recorded, 8 - failedCycles);
        EXPECT_EQ(pass.held, 0);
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
