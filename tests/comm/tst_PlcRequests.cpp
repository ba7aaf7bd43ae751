// The PLC request methods against the simulator's PLC registers: run state and run control,
// status words, live values of the function blocks, ladder rows and function-block areas.
#include "CommFixture.h"

#include <tuple>

namespace {

using namespace PlcRegisters;

// Every test starts online over TCP with the patient response time and a PLC register base of 0.
// The base is reset again on tear-down because the ladder test moves it.
class PlcRequests : public CommTest {
protected:
    void SetUp() override
    {
        CommTest::SetUp();
        PlcRegisterBase = 0;
        StartDrive(Transport::Tcp, {}, PatientResponseEntry);
        GoOnline();
    }
    void TearDown() override
    {
        PlcRegisterBase = 0;
        CommTest::TearDown();
    }

    // Builds a test ladder row whose byte i is first + 0x22·i, wrapping at 8 bits. For first 0x12
    // the bytes run 0x12, 0x34, … and the last two are 0x76 and 0x98.
    static TLadderData Row(uint8_t first)
    {
        TLadderData row{};
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(first + 0x22 * i);
        return row;
    }
};

TEST_F(PlcRequests, RunControlAndRunState)
{
    // Seeded with 77 so the check shows that PLC_STATUS wrote the value.
    uint16_t state = 77;
    link.PLC_STATUS(1, state);
    EXPECT_EQ(state, PlcStop);
    for (uint16_t written : {uint16_t(PlcRun), uint16_t(PlcStop)}) {
        ASSERT_TRUE(link.WriteSingleRegister(1, RunControl, written, {}, nullptr));
        link.PLC_STATUS(1, state);
        EXPECT_EQ(state, written);
    }
    // Clear empties the ladder image.
    ASSERT_TRUE(link.WritePlcLadder(1, LadderImage, Row(0x12), nullptr));
    ASSERT_TRUE(link.WriteSingleRegister(1, Clear, ClearCommand, {}, nullptr));
    EXPECT_EQ(sim.reg(1, LadderImage), 0);
    // Clear goes out as a function-16 write of a single register, the same function the
    // run-control writes use.
    EXPECT_TRUE(sim.requestLog().last().endsWith("01 10 A6 01 00 01 02 00 01"));

    // Each request once, however many attempts a late answer cost it.
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_GE(requests.size(), 2);
    // The first two distinct requests are the status read (function 3, one register at 0xA600) and
    // the first run-control write of 1 to that same register.
    EXPECT_EQ(std::tuple(requests[0].function, requests[0].first, requests[0].count), std::tuple(3, 0xA600, 1));
    EXPECT_EQ(std::tuple(requests[1].function, requests[1].first, requests[1].value), std::tuple(16, 0xA600, 1));
}

// With the short response time and a silent drive, the status read gives up after two attempts. It
// returns PlcStatusUnknown without any message or error question.
TEST_F(PlcRequests, AnUnansweredStatusIs9999AfterTwoAttemptsWithoutADialog)
{
    GoOnlineWithResponse(ShortResponseEntry);
    Command("fault silent");
    uint16_t state = 0;
    link.PLC_STATUS(1, state);
    EXPECT_EQ(state, PlcStatusUnknown);
    EXPECT_EQ(sim.requestLog().size(), 2);
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(errorQuestions.isEmpty());
}

// Only the input status at 0xA401 keeps its byte order. The T, C, M, OPR and CMP words come back
// byte-swapped, so 0x1234 is read as 0x3412.
TEST_F(PlcRequests, StatusWordsAreReadAndAllButTheInputsSwapped)
{
    using Read = bool (TDriveLink::*)(uint8_t, uint16_t &);
    const struct {
        const char *name;
        Read read;
        int reg;
        uint16_t expected;
    } cases[] = {
        {"I", &TDriveLink::PLC_I_STATUS, 0xA401, 0x1234}, {"T", &TDriveLink::PLC_T_STATUS, 0xA402, 0x3412},
        {"C", &TDriveLink::PLC_C_STATUS, 0xA403, 0x3412}, {"M", &TDriveLink::PLC_M_STATUS, 0xA404, 0x3412},
        {"OPR", &TDriveLink::PLC_OPR_STATUS, 0xA405, 0x3412}, {"CMP", &TDriveLink::PLC_CMP_STATUS, 0xA406, 0x3412},
    };
    for (const auto &c : cases) {
        sim.setReg(1, c.reg, 0x1234);
        uint16_t value = 0;
        EXPECT_TRUE((link.*c.read)(1, value)) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
        sim.setReg(1, c.reg, 0);
    }
}

TEST_F(PlcRequests, TimerValuesAndMode)
{
    // Timer numbers 0 and 9 are out of range and read timer 1.
    const struct {
        int number, timer;
    } cases[] = {{1, 1}, {3, 3}, {8, 8}, {0, 1}, {9, 1}};
    for (int n = 1; n <= 8; ++n) {
        sim.setReg(1, 0x0F00 + 2 * (n - 1), uint16_t(100 + n));
        sim.setReg(1, 0x0F01 + 2 * (n - 1), uint16_t(200 + n));
        // Timer n's two values sit at 0x0F00 + 2(n−1) and the word after it, and its mode sits at
        // 41472 + 5(n−1) with n in the high byte. For example, timer 3 reads 0x0F04, 0x0F05 and
        // the mode word 0x0355, giving mode 3.
        sim.setReg(1, 41472 + 5 * (n - 1), uint16_t((n << 8) | 0x55));
    }
    for (const auto &c : cases) {
        uint16_t t = 0, t1 = 0, mode = 0;
        EXPECT_TRUE(link.PLC_TIMER_REGISTER(1, c.number, t, t1, mode)) << c.number;
        EXPECT_EQ(t, 100 + c.timer) << c.number;
        EXPECT_EQ(t1, 200 + c.timer) << c.number;
        EXPECT_EQ(mode, c.timer) << c.number;
    }
}

TEST_F(PlcRequests, CounterAndArithmeticResults)
{
    using Read = bool (TDriveLink::*)(uint8_t, int, uint16_t &);
    // Counters 1–8 sit at 3856–3863, the add/subtract results start at 3864 and the
    // multiply/divide results at 3868. Numbers outside a block's range (9, 5, 0) read that block's
    // first register.
    const struct {
        Read read;
        int number, reg;
    } cases[] = {
        {&TDriveLink::PLC_COUNTER_REGISTER, 1, 3856}, {&TDriveLink::PLC_COUNTER_REGISTER, 8, 3863},
        {&TDriveLink::PLC_COUNTER_REGISTER, 9, 3856}, {&TDriveLink::PLC_ADD_SUBTRACT_REGISTER, 4, 3867},
        {&TDriveLink::PLC_ADD_SUBTRACT_REGISTER, 5, 3864}, {&TDriveLink::PLC_MULT_DIVIDE_REGISTER, 2, 3869},
        {&TDriveLink::PLC_MULT_DIVIDE_REGISTER, 0, 3868},
    };
    for (const auto &c : cases) {
        // Each register is seeded with its own address minus 3000, so the value read shows which
        // register was read.
        sim.setReg(1, c.reg, uint16_t(c.reg - 3000));
        uint16_t value = 0;
        EXPECT_TRUE((link.*c.read)(1, c.number, value)) << c.reg;
        EXPECT_EQ(value, c.reg - 3000) << c.reg;
        sim.setReg(1, c.reg, 0);
    }
    // A value that cannot be read is 0.
    Command("unmap 1 3857");
    uint16_t value = 9;
    EXPECT_FALSE(link.PLC_COUNTER_REGISTER(1, 2, value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(errorQuestions.isEmpty());
}

// A comparator's mode register is 41544 + 3(n−1). Bits 4–7 of its mode word give the type returned
// in t1, and the low nibble picks the block. For example, 0x0025 is type 2 with 5 selecting
// counter 6 at 3861.
TEST_F(PlcRequests, AComparatorReadsTheOperandItsModeWordNames)
{
    const struct {
        int comparator, modeRegister;
        uint16_t modeWord;
        int operand; // -1: none
        uint16_t type;
    } cases[] = {
        {1, 41544, 0x0025, 3861, 2},  // counter 6
        {8, 41565, 0x0013, 3846, 1},  // timer 4
        {7, 41562, 0x0032, 3089, 3},  // drive value 2
        {2, 41547, 0x0043, 3867, 4},  // add/subtract 4
        {3, 41550, 0x0057, 3868, 5},  // multiply/divide index out of range: the first
        {4, 41553, 0x0030, -1, 3},    // drive value 0: none
        {5, 41556, 0x0060, -1, 6},    // no such type
    };
    for (const auto &c : cases) {
        sim.setReg(1, c.modeRegister, c.modeWord);
        if (c.operand >= 0)
            sim.setReg(1, c.operand, 4321);
        sim.clearRequestLog();
        // t2 starts at 99 to show that this call never writes it.
        uint16_t t = 0, t1 = 0, t2 = 99;
        EXPECT_EQ(link.PLC_COMPARE_A_REGISTER(1, c.comparator, t, t1, t2), c.operand >= 0) << c.comparator;
        EXPECT_EQ(t1, c.type) << c.comparator;
        EXPECT_EQ(t2, 99);
        const QList<LoggedRequest> requests = DistinctRequests();
        // The mode word is always read first; the operand is read only when the type and index
        // name one.
        ASSERT_EQ(requests.size(), c.operand >= 0 ? 2 : 1) << c.comparator;
        EXPECT_EQ(requests[0].first, c.modeRegister);
        if (c.operand >= 0) {
            EXPECT_EQ(requests[1].first, c.operand);
            EXPECT_EQ(t, 4321);
        }
    }
    // An unreadable mode word changes nothing.
    Command("unmap 1 41544");
    uint16_t t = 5, t1 = 6, t2 = 7;
    EXPECT_FALSE(link.PLC_COMPARE_A_REGISTER(1, 1, t, t1, t2));
    EXPECT_EQ(t, 5);
    EXPECT_EQ(t1, 6);
    EXPECT_EQ(t2, 7);
}

TEST_F(PlcRequests, LadderRowsGoOutEvenByteHighAndComeBack)
{
    // With the base set to the ladder image, prm is an offset from that image.
    PlcRegisterBase = LadderImage;
    const uint16_t prm = 3 * LadderBlockRegisters; // block 4 of the image
    ASSERT_TRUE(link.WritePlcLadder(1, prm, Row(0x12), nullptr));
    // Bytes pair even-first into the high byte, so 0x12,0x34 become 0x1234 and bytes 18,19
    // (0x76,0x98) become the tenth register.
    EXPECT_EQ(sim.reg(1, LadderImage + 30), 0x1234);
    EXPECT_EQ(sim.reg(1, LadderImage + 39), 0x7698);
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].function, 16);
    EXPECT_EQ(requests[0].first, LadderImage + 30);
    // The whole 20-byte row goes out as one 10-register write.
    EXPECT_EQ(requests[0].count, 10);

    TLadderData back{};
    // Filled with 0xEE so the comparison shows that every byte was overwritten.
    back.fill(0xEE);
    ASSERT_TRUE(link.ReceivePlcLadder(1, prm, back, nullptr));
    EXPECT_EQ(back, Row(0x12));
}

TEST_F(PlcRequests, FunctionBlockAreasAreWrittenAndRead)
{
    // The 24 words cover eight comparators at three registers each. Word 21 is comparator 8's mode
    // register, 41565.
    std::vector<uint16_t> comparators(24);
    for (size_t i = 0; i < comparators.size(); ++i)
        comparators[i] = uint16_t(0x0100 + i);
    ASSERT_TRUE(link.WritePlcBlock(1, CompareArea, comparators, nullptr));
    std::vector<uint16_t> back(24, 0xFFFF);
    ASSERT_TRUE(link.ReceivePlcBlock(1, CompareArea, back, nullptr));
    EXPECT_EQ(back, comparators);
    EXPECT_EQ(sim.reg(1, 41565), 0x0100 + 21);
}

TEST_F(PlcRequests, ABlockWithARefusedRegisterIsNotReportedWritten)
{
    // Refusing one register makes the block write report failure, without any message or question.
    Command("unmap 1 0xA203");
    const std::vector<uint16_t> timers(5, 0x0707);
    EXPECT_FALSE(link.WritePlcBlock(1, TimerArea, timers, nullptr));
    EXPECT_EQ(sim.reg(1, TimerArea + 4), 0x0707); // the others were written one by one
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(errorQuestions.isEmpty());
}

TEST_F(PlcRequests, AFailedReceiveAsksInErrorDetectedAndLeavesZeros)
{
    // A failed ladder row read asks one error question and leaves the row zeroed rather than
    // keeping the old 0xEE bytes.
    Command("unmap 1 0xA005");
    TLadderData row;
    row.fill(0xEE);
    EXPECT_FALSE(link.ReceivePlcLadder(1, LadderImage, row, nullptr));
    EXPECT_EQ(errorQuestions.size(), 1);
    EXPECT_EQ(row, TLadderData{});

    // With communication errors ignored, the failed block read still returns false and zeroes the
    // block.
    OptionIgnoreCommErrors = true;
    std::vector<uint16_t> block(10, 0xEEEE);
    EXPECT_FALSE(link.ReceivePlcBlock(1, LadderImage, block, nullptr));
    EXPECT_EQ(block, std::vector<uint16_t>(10, 0));
}

TEST_F(PlcRequests, ACancelledTransferSendsNothing)
{
    // Cancel is already set before the call, so neither transfer sends a request.
    const bool cancel = true;
    std::vector<uint16_t> block(3, 1);
    EXPECT_FALSE(link.ReceivePlcBlock(1, CompareArea, block, &cancel));
    EXPECT_FALSE(link.WritePlcBlock(1, CompareArea, block, &cancel));
    EXPECT_TRUE(sim.requestLog().isEmpty());
}

} // namespace
