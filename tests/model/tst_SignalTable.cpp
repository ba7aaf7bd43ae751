// The compiled-in signal table: registers, monitor blocks, keys, value lists and ranges.

#include "DriveModelFixture.h"

// Expected title, register address and MONITOR_ONLY flag per signal number. Several signals share
// a register: 5 and 6 at 9473, 8 and 11 at 9504, and each analog input with its Amps form at 9516
// or 9517.
TEST_F(DriveModelTest, SignalRegistersAndBlocks)
{
    const struct {
        int signal;
        const char *title;
        uint16_t address;
        bool internal;
    } expected[] = {
        {1, "NOT USED", 62, false},            {2, "Drive Model", 3328, true},
        {3, "Software Version", 3329, true},   {4, "Reset Parameter", 3336, true},
        {5, "Operation Signal", 9473, true},   {6, "Reverse Command", 9473, true},
        {7, "Frequency Command", 9474, true},  {8, "Operation State", 9504, true},
        {11, "Fault State", 9504, true},       {12, "Recent Fault Message", 9505, true},
        {13, "Terminal S1", 9506, false},      {20, "Relay 2", 9506, false},
        {21, "Frequency Reference", 9507, false}, {22, "Output Frequency", 9508, false},
        {23, "Output Voltage", 9509, false},   {24, "DC Bus Voltage", 9510, false},
        {25, "Output Current", 9511, false},   {26, "Analog AI1", 9516, false},
        {29, "Analog AI1 (Amps)", 9516, true}, {30, "Analog AI2", 9517, false},
        {33, "Analog AI2 (Amps)", 9517, true},
    };
    for (const auto &e : expected) {
        const PRM_REC &rec = *SignalList[e.signal];
        EXPECT_EQ(rec.Title, e.title);
        EXPECT_EQ(rec.PRMADDR, e.address) << e.title;
        EXPECT_EQ(rec.MONITOR_ONLY, e.internal) << e.title;
        EXPECT_EQ(rec.PRMNUM, e.signal);
    }
    // All eight signals 13 to 20 read from the single register 9506.
    for (int n = 13; n <= 20; ++n)
        EXPECT_EQ(SignalList[n]->PRMADDR, 9506);

    // There are nine block slots. The first six cover signals 2 to 33 in consecutive runs, signal
    // 1 lies in none, and the last three are empty.
    const TMonitorBlockRange blocks[] = {{2, 3}, {4, 4}, {5, 7}, {8, 20}, {21, 25}, {26, 33}, {0, 0}, {0, 0}, {0, 0}};
    for (size_t k = 0; k < std::size(blocks); ++k) {
        // The streamed k + 1 names the failing block counting from 1.
        EXPECT_EQ(MonitorBlockRanges[k].First, blocks[k].First) << k + 1;
        EXPECT_EQ(MonitorBlockRanges[k].Last, blocks[k].Last) << k + 1;
    }
}

TEST_F(DriveModelTest, SignalKeysAndSelectors)
{
    const struct {
        int signal;
        const char *key;
        int legacyIndex;
    } keys[] = {
        {1, "NotUsd", 0},  {13, "TrmS1", 11}, {18, "TrmS6", 16}, {19, "Rly1", 19},
        {20, "Rly2", 20},  {21, "FrqRef", 1}, {22, "OtpFrq", 2}, {23, "OtpVlt", 4},
        {24, "DcBusVlt", 5}, {25, "OtpCur", 3}, {26, "AnaAin1", 9}, {30, "AnaAi2", 10},
        {2, "", -1},       {27, "", -1},
    };
    // Signals 2 and 27 have no save key and legacy index -1. The other legacy indexes do not
    // follow signal order: 21 has 1 and 25 has 3.
    for (const auto &k : keys) {
        EXPECT_EQ(SignalList[k.signal]->SaveId, k.key) << k.signal;
        EXPECT_EQ(SignalList[k.signal]->LegacyIndex, k.legacyIndex) << k.signal;
    }
    QList<int> offered, offeredWithoutLists;
    for (int n = 1; n <= SignalCount; ++n) {
        // A signal is offered when it is selectable and not MONITOR_ONLY. Signals 13 to 20 carry
        // value lists, so only 1, 21 to 26 and 30 remain without one.
        if (IsSignalSelectable(SignalList, n) && !SignalList[n]->MONITOR_ONLY) {
            offered.append(n);
            if (!IsValueListSignal(SignalList, n))
                offeredWithoutLists.append(n);
        }
    }
    EXPECT_EQ(offered, QList<int>({1, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 30}));
    EXPECT_EQ(offeredWithoutLists, QList<int>({1, 21, 22, 23, 24, 25, 26, 30}));
}

TEST_F(DriveModelTest, OutputCurrentRangeFollowsTheModel)
{
    struct Case {
        int code;
        double rated;
    } cases[] = {{1205, 1.7}, {220, 50.3}, {401, 1.7}, {405, 7.0}, {425, 31.1}, {999, 1.7}};
    for (const Case &c : cases) {
        // Signal 25's maximum follows the selected model's rated current. Code 999 gets 1.7, the
        // same value as 1205.
        Select(c.code, 0);
        EXPECT_EQ(SignalMaximum(SignalList, 25), Fx(c.rated)) << c.code;
        EXPECT_EQ(SignalMinimum(SignalList, 25), Currency());
        EXPECT_EQ(SignalUnitText(SignalList, 25, false), "A");
    }
    // Selecting models does not change how many signals there are.
    EXPECT_EQ(SignalCount, CompiledSignalCount);
}

TEST_F(DriveModelTest, SignalValueLists)
{
    const DESC_REC &reset = SignalList[4]->ValueSTR;
    EXPECT_EQ(reset.TRVALUE, std::vector<uint16_t>({0, 1160, 1150}));
    EXPECT_EQ(reset.STRARRAY, QStringList({"None", "Initialization (60Hz)", "Initialization (50Hz)"}));
    EXPECT_EQ(SignalList[13]->ValueSTR.STRARRAY, QStringList({"Open", "01 Closed"}));
    // The fault message list has 62 entries, and entry 56 carries the value 56.
    EXPECT_EQ(SignalList[12]->ValueSTR.TOTAL, 62);
    EXPECT_EQ(SignalList[12]->ValueSTR.STRARRAY[61], "Reserved");
    EXPECT_EQ(SignalList[12]->ValueSTR.TRVALUE[56], 56);
    EXPECT_EQ(SignalList[12]->ValueSTR.STRARRAY[56], "CE");
    EXPECT_EQ(SignalList[11]->ValueSTR.STRARRAY, QStringList({"Normal", "Abnormal"}));
    EXPECT_EQ(SignalList[2]->ValueSTR.TOTAL, 0);
    EXPECT_EQ(SignalList[1]->ValueSTR.TOTAL, 0);
    // Rebuilt, not appended, on every build.
    Select(425, 4);
    EXPECT_EQ(SignalList[4]->ValueSTR.TOTAL, 3);
    EXPECT_EQ(SignalList[12]->ValueSTR.TOTAL, 62);
    // The fault description list is kept for signals that a definition file may bring.
    DESC_REC desc;
    // The fault description list can still be built for signal 12 and has 41 entries.
    SignalList[12]->OscListId = oliFaultDescription;
    BuildSignalValueList(desc, oliFaultDescription, 12);
    EXPECT_EQ(desc.TOTAL, 41);
    EXPECT_EQ(desc.STRARRAY[40], "OVSP - Inverter over speed");
}
