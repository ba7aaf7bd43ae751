// Drive quantities by dependency index, register lists, monitor blocks, the scale table and
// the drive-level routines, against the simulated drive.
#include "CommFixture.h"
#include "Default.h"

namespace {

// Register numbers of the drive's command and status words; the tests below read a status of
// 0x0005 as running.
constexpr int kCommandWord = 9473;
constexpr int kStatusWord = 9504;

class TransferSignals : public CommTest {
protected:
    // Every test starts online over Modbus TCP with the patient response entry, and retried
    // answers are still counted once through DistinctRequests.
    void SetUp() override
    {
        CommTest::SetUp();
        StartDrive(Transport::Tcp, {}, PatientResponseEntry);
        GoOnline();
    }

    // Each request once, however many attempts a late answer cost it.
    int RequestCount() { return int(DistinctRequests().size()); }
};

TEST_F(TransferSignals, IndicesWithoutADriveQuantityFailWithoutARequest)
{
    // For these indices nothing is read or written: the value is zeroed even though the read
    // fails, and the request count stays 0.
    for (TDependencyIndex index : {deiNone, Max_AIn1, Max_Curr, Scaling_Hz}) {
        int64_t value = 99;
        EXPECT_FALSE(ReadSignalValue(1, SignalList, ParameterList, index, value, {}, nullptr)) << int(index);
        EXPECT_EQ(value, 0);
        EXPECT_FALSE(WriteSignalValue(1, SignalList, ParameterList, index, 10000, {}, nullptr));
    }
    EXPECT_EQ(RequestCount(), 0);
}

TEST_F(TransferSignals, ReadsAndWritesSignalsAndParametersByDependencyIndex)
{
    int64_t value = 0;
    ASSERT_TRUE(ReadSignalValue(1, SignalList, ParameterList, deiSoftwareVersion, value, {}, nullptr));
    // Signal values come scaled by 10000, so version 1870 reads as 18,700,000.
    EXPECT_EQ(value, 1870 * 10000);

    const int p = DependencyParameterMap[deiMaximumFrequency];
    ASSERT_TRUE(IsValidParameterIndex(ParameterList, p));
    sim.setReg(1, ParameterList[p]->PRMADDR, 5500);
    ASSERT_TRUE(ReadSignalValue(1, SignalList, ParameterList, deiMaximumFrequency, value, {}, nullptr));
    // The drive word 5500 is a maximum frequency of 55, so this register divides by 100; the 55
    // also lands in the transfer column.
    EXPECT_EQ(value, 55 * 10000);
    EXPECT_EQ(ParameterList[p]->Value_Index[TransferColumn], Currency::fromInt(55));

    // Writing goes the other way: 505000 / 10000 = 50.5, and times 100 gives the register word
    // 5050.
    ASSERT_TRUE(WriteSignalValue(1, SignalList, ParameterList, deiMaximumFrequency, 505000, {}, nullptr));
    EXPECT_EQ(sim.reg(1, ParameterList[p]->PRMADDR), 5050);
    const QList<LoggedRequest> requests = DistinctRequests();
    // Three requests: the version read, the frequency read and one single-register function 16
    // write.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[2].function, 16);
    EXPECT_EQ(requests[2].count, 1);
}

TEST_F(TransferSignals, ModifySignalBitsReadsAndWritesTheCommandWord)
{
    const struct {
        uint16_t before, bits;
        bool set;
        uint16_t after;
    } cases[] = {{11, 1u << 3, false, 3}, {0, 1u << 0, true, 1}, {5, 1u << 1, true, 7}};
    for (const auto &c : cases) {
        sim.setReg(1, kCommandWord, c.before);
        sim.clearRequestLog();
        ASSERT_TRUE(ModifySignalBits(1, SignalList, ParameterList, deiOperationSignal, c.bits, c.set, {}, nullptr));
        EXPECT_EQ(sim.reg(1, kCommandWord), c.after);
        const QList<LoggedRequest> requests = DistinctRequests();
        // One read, then one function 16 write of the whole new word to the command register.
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[1].function, 16);
        EXPECT_EQ(requests[1].first, kCommandWord);
        EXPECT_EQ(requests[1].value, c.after);
    }
}

TEST_F(TransferSignals, ARegisterListIsReadInOneRequestOverItsSpan)
{
    for (int r = 100; r <= 104; ++r)
        sim.setReg(1, r, uint16_t(r * 2));
    const TZorArrayToRegister pairs[] = {{0, 100}, {1, 104}};
    uint16_t values[2] = {};
    // Registers 100 and 104 are fetched in one request spanning 100..104, and each pair's first
    // member is the slot in values, which gives 200 and 208.
    ASSERT_TRUE(ReadRegisterList(1, pairs, nullptr, values));
    EXPECT_EQ(values[0], 200);
    EXPECT_EQ(values[1], 208);
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].first, 100);
    EXPECT_EQ(requests[0].count, 5);

    const TZorArrayToRegister beyond[] = {{0, 100}, {2, 101}};
    // A pair naming slot 2 and an empty list both fail.
    EXPECT_FALSE(ReadRegisterList(1, beyond, nullptr, values));
    EXPECT_FALSE(ReadRegisterList(1, {}, nullptr, values));
}

TEST_F(TransferSignals, MonitorBlocksFollowTheMask)
{
    // None of these calls sends a request: the two masks succeed and the two blocks fail.
    EXPECT_TRUE(ReadMonitorBlocks(1, 0x0001, nullptr));
    EXPECT_TRUE(ReadMonitorBlocks(1, 0xFC01, nullptr));
    EXPECT_EQ(RequestCount(), 0);
    EXPECT_FALSE(ReadMonitorBlock(1, {5, 4}, nullptr));
    EXPECT_FALSE(ReadMonitorBlock(1, {1, SignalCount + 1}, nullptr));
    EXPECT_EQ(RequestCount(), 0);
}

TEST_F(TransferSignals, ScaleRowsResetToTheModelAndTakeTheDrivesRatings)
{
    const auto scale = [](TDependencyIndex index, int row) {
        // Rows are counted from 1, and columns from Max_AIn1.
        return SignalScaleTable.Values[size_t(index - Max_AIn1)][size_t(row - 1)];
    };
    // For model 401 in the 50 Hz class, row 3 resets to 528 and 50, Scaling_Hz to 100 and Max_Ct
    // to an empty value; both globals are put back afterwards.
    DriveModelCode = 401;
    Is50HzDefaultClass = true;
    ResetScaleRow(3);
    EXPECT_EQ(scale(Max_Volt, 3), Currency::fromInt(528));
    EXPECT_EQ(scale(Max_Freq, 3), Currency::fromInt(50));
    EXPECT_EQ(scale(Scaling_Hz, 3), Currency::fromInt(100));
    EXPECT_EQ(scale(Max_Ct, 3), Currency());
    Is50HzDefaultClass = false;
    DriveModelCode = DefaultDriveModelCode;

    GoOnlineWithResponse(ShortResponseEntry);
    Command("fault silent");
    // With the drive silent the read fails, yet rows 3 to 6 have been reset to the default model's
    // 264 and 60.
    EXPECT_FALSE(ReadScaleParameters(1, 3, true, nullptr));
    for (int row = 3; row <= 6; ++row) {
        EXPECT_EQ(scale(Max_Volt, row), Currency::fromInt(264)) << row;
        EXPECT_EQ(scale(Max_Freq, row), Currency::fromInt(60)) << row;
    }
    Command("fault none");
    const int fla = DependencyParameterMap[deiMotorFla];
    ASSERT_TRUE(IsValidParameterIndex(ParameterList, fla));
    sim.setReg(1, ParameterList[fla]->PRMADDR, 42);
    // Row 2 takes its current from the drive's motor FLA word by way of the transfer column, and
    // row 3 keeps its reset value.
    EXPECT_TRUE(ReadScaleParameters(1, 2, false, nullptr));
    EXPECT_EQ(scale(Max_Curr, 2), ParameterList[fla]->Value_Index[TransferColumn]);
    EXPECT_EQ(scale(Max_Volt, 3), Currency::fromInt(264));
}

TEST_F(TransferSignals, PidSettingsWriteOnlyWhatChanged)
{
    // The default drive's table may lack the PID integral time: then the write fails unsent.
    const int integral = DependencyParameterMap[deiPidIntegralTime];
    // Either way the integral-time write fails: refused by the drive when its register is
    // unmapped, never sent when the table lacks the parameter.
    const bool present = IsValidParameterIndex(ParameterList, integral);
    if (present)
        Command(QStringLiteral("unmap 1 %1").arg(ParameterList[integral]->PRMADDR));
    bool gain = false, integralChanged = true, derivative = false;
    EXPECT_FALSE(WritePidSettings(1, 10000, 20000, 30000, gain, integralChanged, derivative));
    // The changed flags are left as they were after the failure.
    EXPECT_TRUE(integralChanged);
    EXPECT_FALSE(gain);
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_EQ(requests.size(), present ? 1 : 0);
    if (present) {
        EXPECT_EQ(requests[0].first, ParameterList[integral]->PRMADDR);
    }
    integralChanged = false;
    // With no flag set, nothing is written and the call succeeds, so the count does not grow.
    EXPECT_TRUE(WritePidSettings(1, 0, 0, 0, gain, integralChanged, derivative));
    EXPECT_EQ(RequestCount(), present ? 1 : 0);
}

// --- Drive-level routines ----------------------------------------------------------------------

TEST_F(TransferSignals, RunningStateAndTheStopCheck)
{
    // Starts true so that the read has to clear it for a stopped drive.
    bool running = true;
    ASSERT_TRUE(ReadDriveRunning(running));
    EXPECT_FALSE(running);
    EXPECT_TRUE(CheckDriveStopped());
    sim.setReg(1, kStatusWord, 0x0005);
    ASSERT_TRUE(ReadDriveRunning(running));
    EXPECT_TRUE(running);
    // A running drive fails the stop check, which tells the user.
    EXPECT_FALSE(CheckDriveStopped());
    EXPECT_EQ(answers.texts(), QStringList{"Stop the K730 first."});
}

TEST_F(TransferSignals, VersionModelAndProbe)
{
    EXPECT_EQ(ReadDriveSoftwareVersion(), 1870);
    EXPECT_EQ(ReadDriveModelNumber(1, nullptr), 1205);
    uint16_t version = 0;
    EXPECT_TRUE(ReadNodeSoftwareVersion(1, version));
    EXPECT_EQ(version, 1870);

    // The model read returns what lies in 3328; a code outside the table gives 0, though probing
    // still finds the node.
    sim.setReg(1, 3328, 9999); // a model code outside the table
    EXPECT_EQ(ReadDriveModelNumber(1, nullptr), 0);
    // Probing returns 1 for a node that answers and stores its version and model text.
    EXPECT_EQ(ProbeNetworkNode(1, nullptr), 1);
    EXPECT_EQ(ProbedSoftwareVersion, 1870);
    EXPECT_EQ(ProbedModelText, DriveModelRatingText(9999));

    // No drive at address 2: the unit identifier is refused, silently (the gateway's refusal
    // is retried after a pause that follows the answer time-out).
    GoOnlineWithResponse(ShortResponseEntry);
    // Every call for address 2 fails without a message: -1 from the probe and the model read, and
    // the version stays 0.
    EXPECT_EQ(ProbeNetworkNode(2, nullptr), -1);
    EXPECT_EQ(ReadDriveModelNumber(2, nullptr), -1);
    EXPECT_FALSE(ReadNodeSoftwareVersion(2, version));
    EXPECT_EQ(version, 0);
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(TransferSignals, ResetCommandIsOneFunction16WriteToTheResetRegister)
{
    const int reg = 0x0900;
    const uint16_t original = sim.reg(1, reg);
    // Register 0x0900 is moved off its value so that the reset can be seen to restore it.
    sim.setReg(1, reg, uint16_t(original + 3));
    sim.clearRequestLog();
    ASSERT_TRUE(WriteResetCommand(1150));
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].function, 16);
    // One function 16 write of the given code to register 3336.
    EXPECT_EQ(requests[0].first, 3336);
    EXPECT_EQ(requests[0].count, 1);
    EXPECT_EQ(requests[0].value, 1150);
    EXPECT_EQ(sim.reg(1, reg), original);
}

TEST(DriveLevel, StubsAndVersionText)
{
    // These need no drive and return true; the version text shows thousandths, so 422 gives 0.422.
    EXPECT_TRUE(CanWriteToDrive());
    EXPECT_TRUE(CommitChangesStub());
    EXPECT_TRUE(WriteRealTimeClock(2026, 1, 2, 3, 4, 5));
    ApplyNumberFormat('.', ',', "dd/MM/yyyy", "HH:mm");
    EXPECT_EQ(SoftwareVersionText(1870), "1.870");
    EXPECT_EQ(SoftwareVersionText(422), "0.422");
}

} // namespace
