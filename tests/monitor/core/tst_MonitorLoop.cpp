// The Monitor Panel's polling loop on a drive line played by a table: which node is read in
// which pass, which value each meter draws, the keypad's turns and the failures.

#include "MonitorCoreFixture.h"
#include "KeypadSharing.h"
#include "MonitorLoop.h"

#include <map>

namespace {

// Nodes answer the frequency of their own drive; the log tells what the loop asked for.
class MonitorLoopTest : public MonitorCoreTest {
protected:
    void SetUp() override
    {
        MonitorCoreTest::SetUp();
        frequency = DependencySignalMap[deiDemoMode1];
        current = DependencySignalMap[deiOutputCurrent];
        terminal = DependencySignalMap[deiTerminalS1];
        KeypadTurn = ScreenTurn;
        KeypadActive = MonitorActive = StatusActive = TrendActive = false;
        reads.readScale = [this](uint16_t node, int row, bool copy, const volatile bool *) {
            log << QStringLiteral("scale %1 row %2%3").arg(node).arg(row).arg(copy ? " copy" : "");
            return !failScale;
        };
        reads.readBlocks = [this](uint16_t node, uint16_t mask, const volatile bool *) {
            log << QStringLiteral("blocks %1 mask %2").arg(node).arg(mask, 0, 16);
            if (failBlocks)
                return false;
            // The transfer engine stores what it read in the signal table, for every node alike.
            SetSignalValue(SignalList, frequency, Fx(nodeFrequency[node]));
            SetSignalValue(SignalList, current, Fx(nodeCurrent[node]));
            return true;
        };
    }
    void TearDown() override
    {
        KeypadTurn = ScreenTurn;
        KeypadActive = MonitorActive = false;
        MonitorCoreTest::TearDown();
    }
    // One pass; drawn collects "meter=value".
    MonitorPass pass()
    {
        return RunMonitorPass(reads, [this](int meter, const MeterReading &reading) {
            drawn << QStringLiteral("%1=%2").arg(meter).arg(reading.text);
        });
    }
    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }
    QStringList take(QStringList &list) { return std::exchange(list, {}); }

    // Set in SetUp, once the drive model is built.
    int frequency = 0; // output frequency, block 5
    int current = 0;   // output current, block 5
    int terminal = 0;  // block 4
    std::map<uint16_t, double> nodeFrequency{{5, 45.2}, {7, 12.3}};
    std::map<uint16_t, double> nodeCurrent{{5, 3.5}, {7, 1.2}};
    TMonitorReads reads;
    QStringList log, drawn;
    bool failScale = false, failBlocks = false;
};

} // namespace

TEST_F(MonitorLoopTest, EachNodeIsReadOncePerCycleAndEachMeterDrawsItsOwnNodesValue)
{
    // Meters 1 and 3 on node 5, meter 2 on node 7, all on the same signal; meter 4 reads nothing.
    BeginMonitorLoop({{{5, frequency}, {7, frequency}, {5, frequency}, {5, -1}}});
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        passes(4);
        EXPECT_EQ(take(log), (QStringList{"blocks 5 mask 20", "blocks 7 mask 20"}));
        // Meter 3 is drawn after node 7 was read: it shows node 5's value all the same.
        EXPECT_EQ(take(drawn), (QStringList{"1=45.20", "2=12.30", "3=45.20"}));
    }
}

TEST_F(MonitorLoopTest, TheFirstMeterOnANodeReadsTheBlocksOfEveryMeterOnIt)
{
    BeginMonitorLoop({{{5, frequency}, {7, current}, {5, terminal}, {7, frequency}}});
    passes(4);
    EXPECT_EQ(take(log), (QStringList{"blocks 5 mask 30", "blocks 7 mask 20"}));
    EXPECT_EQ(take(drawn), (QStringList{"1=45.20", "2=1.2", "3=0", "4=12.30"}));
}

TEST_F(MonitorLoopTest, ScaleReadsAtStart)
{
    BeginMonitorLoop({{{5, frequency}, {0, frequency}, {7, current}, {5, 1}}});
    const struct {
        bool multiDrop;
        QStringList log;
    } cases[] = {
        {true, {"scale 5 row 1", "scale 7 row 3"}},
        {false, {"scale 5 row 1 copy", "scale 7 row 3 copy"}},
    };
    for (const auto &c : cases) {
        for (int meter = 1; meter <= MeterCount; ++meter)
            EXPECT_TRUE(ReadMeterScale(meter, reads, c.multiDrop)) << meter;
        EXPECT_EQ(take(log), c.log);
    }
    failScale = true;
    EXPECT_FALSE(ReadMeterScale(1, reads, true));
    EXPECT_TRUE(ReadMeterScale(2, reads, true)) << "a meter without a node reads no scale";
}

TEST_F(MonitorLoopTest, MetersWithoutNodeOrSignalAreNeitherReadNorDrawn)
{
    // "No Network", no signal chosen, the "NOT USED" entry, a number beyond the table.
    BeginMonitorLoop({{{0, frequency}, {5, -1}, {5, 1}, {5, SignalCount + 1}}});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pass().result, MonitorPassResult::NothingToRead);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(drawn.isEmpty());
    EXPECT_TRUE(MeterSlotReading(1).text.isEmpty());
    EXPECT_TRUE(MeterSlotReading(9).text.isEmpty());
}

TEST_F(MonitorLoopTest, OnTheKeypadsTurnTheSameMeterWaitsAndTheCycleGoesOn)
{
    BeginMonitorLoop({{{5, frequency}, {7, frequency}, {5, frequency}, {7, frequency}}});
    passes(2);
    take(drawn);
    take(log);
    KeypadActive = true; // the keypad is open: after every step it gets the turn
    KeypadTurn = KeypadsTurn;
    MonitorPass waiting = pass();
    EXPECT_EQ(waiting.result, MonitorPassResult::KeypadsTurn);
    EXPECT_EQ(waiting.meter, 3);
    EXPECT_EQ(Monitor.Step, 2);
    EXPECT_EQ(KeypadTurn, KeypadsTurn);
    MonitorActive = true;
    EXPECT_TRUE(KeypadTick([] {})); // the keypad polls and hands the turn back
    EXPECT_EQ(KeypadTurn, ScreenTurn);
    MonitorPass next = pass();
    EXPECT_EQ(next.result, MonitorPassResult::Drawn);
    EXPECT_EQ(next.meter, 3);
    // Node 5 was read in this cycle already: meter 3 takes meter 1's read.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(take(drawn), QStringList{"3=45.20"});
    EXPECT_EQ(KeypadTurn, KeypadsTurn) << "the open keypad gets the next turn";
}

TEST_F(MonitorLoopTest, AFailedReadStopsTheLoopAtItsNextPass)
{
    BeginMonitorLoop({{{5, frequency}, {7, frequency}, {5, -1}, {5, -1}}});
    EXPECT_EQ(pass().result, MonitorPassResult::Drawn);
    failBlocks = true;
    EXPECT_EQ(pass().result, MonitorPassResult::ReadFailed);
    EXPECT_TRUE(Monitor.MonitorStopRequested);
    EXPECT_EQ(pass().result, MonitorPassResult::Stop);
    EXPECT_EQ(take(drawn), QStringList{"1=45.20"});
}

TEST_F(MonitorLoopTest, TheStopFlagIsTheCancelFlagOfEveryRead)
{
    const volatile bool *seen = nullptr;
    reads.readBlocks = [&](uint16_t, uint16_t, const volatile bool *cancel) {
        seen = cancel;
        return true;
    };
    BeginMonitorLoop({{{5, frequency}, {5, -1}, {5, -1}, {5, -1}}});
    pass();
    EXPECT_EQ(seen, &Monitor.MonitorStopRequested);
}

TEST_F(MonitorLoopTest, DemonstrationMetersTakeTurns)
{
    Monitor.DemoMeterIndex = 1;
    QList<int> meters;
    for (int i = 0; i < 6; ++i)
        meters << NextDemoMeter();
    EXPECT_EQ(meters, (QList<int>{1, 2, 3, 4, 1, 2}));
    Monitor.DemoMeterIndex = 9;
    EXPECT_EQ(NextDemoMeter(), 1);
}
