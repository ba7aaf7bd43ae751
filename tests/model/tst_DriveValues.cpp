// Register words, fixed-point values, value columns, ranges and predicates.

#include "DriveModelFixture.h"

#include "Messages.h"

#include <QDate>

namespace {

// Wraps Currency::fromDouble so every expectation compares fixed-point Currency values, not
// doubles. A result that carries more decimals than Currency holds is compared after the same
// conversion.
Currency C(double v) { return Currency::fromDouble(v); }

// A table of hand-made parameters (mode 0 registration into an empty list).
struct ParameterSpec {
    // The fields are set by aggregate order: minimum, maximum, divisor, edit type, disabled value,
    // step size, continuation, default. For example, {1, 100, 10, 11, 9999, 1, false, 1} is an
    // edit-type-11 parameter with disabled value 9999 and default 1.
    double minimum, maximum, divisor;
    uint8_t editType = 0;
    double disabledValue = -1;
    double stepSize = 1;
    bool continuation = false;
    double dflt = 0;
};

// Gives each new parameter the next free number, which is also its address, so addresses stay
// distinct, for example for the clock register mapping. All four defaults get the same value. The
// count read after RegisterParameter is used by the tests as the row index of the new parameter.
int AddParameter(const ParameterSpec &spec)
{
    TParameterDefinition def;
    def.Menu = QLatin1Char('A');
    def.Menu_Sub = QLatin1Char('1');
    def.PRMNUM = uint16_t(ParameterCount + 1);
    def.PRMADDR = def.PRMNUM;
    def.Id = ParameterIdText(def.Menu, def.PRMNUM);
    def.Title = "P";
    def.UnitText = "u";
    const Currency d = C(spec.dflt);
    def.Defaults = {d, d, d, d};
    def.Minimum = C(spec.minimum);
    def.Maximum = C(spec.maximum);
    def.Divisor = C(spec.divisor);
    def.EditType = spec.editType;
    def.DisabledValue = C(spec.disabledValue);
    def.DisabledText = "Off";
    def.StepSize = C(spec.stepSize);
    def.IsContinuation = spec.continuation;
    def.SoftwareSet.set();
    RegisterParameter(FirstBuildMode, def);
    return ParameterCount;
}

// Every test signal shares address 100 and defaults to its minimum. A zero mask, the default,
// leaves the whole word in play, as the signed-bits cases show. Tests call StartSignalRegistration
// before the first AddSignal.
int AddSignal(double minimum, double maximum, double divisor, uint16_t mask = 0, uint8_t shift = 0)
{
    TSignalDefinition def;
    def.Title = "S";
    def.Address = 100;
    def.Minimum = C(minimum);
    def.Maximum = C(maximum);
    def.Divisor = C(divisor);
    def.Mask = mask;
    def.Shift = shift;
    def.Defaults = {def.Minimum, def.Minimum, def.Minimum, def.Minimum};
    RegisterSignal(FirstBuildMode, def);
    return SignalCount;
}

// Each test starts from reset drive data, cleared registration marks and an open parameter
// registration, so AddParameter fills an empty list. TearDown frees the tables again.
class DriveValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDriveData();
        ClearRegistrationMarks();
        StartParameterRegistration();
    }
    void TearDown() override { FreeDriveTables(); }
};

} // namespace

// A word is taken as signed 16-bit when the minimum is negative and unsigned otherwise, then
// divided by the divisor. With minimum -100 and divisor 10, 0xFFFF is -1 and gives -0.1. With
// minimum 0 the same word is 65535 and gives 6553.5. 1 ÷ 3 comes back as 0.3333.
TEST_F(DriveValuesTest, RegisterWordsBecomeParameterValues)
{
    struct Case {
        double minimum, divisor;
        uint16_t word;
        double value;
    } cases[] = {
        {-100, 10, 0xFFFF, -0.1}, {0, 10, 0xFFFF, 6553.5}, {0, 100, 6000, 60},
        {-100, 1, 0x8000, -32768}, {-100, 1, 0x7FFF, 32767}, {0, 1, 0, 0}, {0, 3, 1, 0.3333},
    };
    for (const Case &c : cases) {
        // The maximum of 70000 is above every word, so only the minimum and divisor vary between
        // cases.
        const int n = AddParameter({c.minimum, 70000, c.divisor});
        StoreParameterRawValue(ParameterList, n, 0, c.word);
        EXPECT_EQ(ParameterColumnValue(ParameterList, n, 0, false), C(c.value)) << c.word;
    }
}

TEST_F(DriveValuesTest, ParameterValuesBecomeRegisterWords)
{
    struct Case {
        double divisor, value;
        uint16_t word;
    } cases[] = {
        {1, -1.5, 0xFFFE}, {1, 2.5, 2}, {1, 3.5, 4}, {1, -1, 0xFFFF}, {100, 60, 6000},
        {10, -0.1, 0xFFFF}, {10, 123.45, 1234}, {10, 123.46, 1235},
    };
    for (const Case &c : cases) {
        const int n = AddParameter({-1000, 1000, c.divisor});
        ParameterList[n]->Value_Index[0] = C(c.value);
        EXPECT_EQ(ParameterRegisterWord(ParameterList, n, 0), c.word) << c.value;
    }
    // Only the low 16 bits survive: 70000 - 65536 = 4464.
    EXPECT_EQ(ToRegisterWord(C(70000)), uint16_t(70000 & 0xFFFF));
    // A row that does not exist yields word 0 instead of failing.
    EXPECT_EQ(ParameterRegisterWord(ParameterList, 99, 0), 0);
}

// A continuation row right after a parameter holds its high word. Setting 70000 stores 70000 &
// 0xFFFF = 4464 in row n and 1 in row n + 1. Reading n combines them as 4464 + 1 × 65536. The
// maximum combines the same way: 65535 + 1 × 65536.
TEST_F(DriveValuesTest, ThirtyTwoBitValuesSplitAndCombine)
{
    const int n = AddParameter({0, 65535, 1, 25});
    AddParameter({0, 1, 1, 25, -1, 1, true});
    const int after = AddParameter({0, 100, 1});
    SetParameterValue(ParameterList, n, 0, true, C(70000));
    EXPECT_EQ(ParameterList[n]->Value_Index[0], C(4464));
    EXPECT_EQ(ParameterList[n + 1]->Value_Index[0], C(1));
    EXPECT_EQ(ParameterValue(ParameterList, n, 0, false), C(70000));
    EXPECT_EQ(ParameterMaximum(ParameterList, n, 0), C(65535 + 65536));
    EXPECT_EQ(ParameterList[after]->Value_Index[0], C(0));  // the walk stops at the next value
    EXPECT_EQ(ParameterRegisterWord(ParameterList, n + 1, 0), 1);
    int index = n;
    // From n, the first call steps onto the continuation row and reports false; the second call
    // from there reports true.
    EXPECT_FALSE(NextParameterRegister(ParameterList, index, true));
    EXPECT_EQ(index, n + 1);
    EXPECT_TRUE(NextParameterRegister(ParameterList, index, true));
    // Copying the low row brings its continuation along, so the edit column combines back to
    // 70000.
    CopyValueColumn(ParameterList, n, 0, false, EditColumn);
    EXPECT_EQ(ParameterValue(ParameterList, n, EditColumn, false), C(70000));
}

// Edit type 11 with disabled value 9999 and divisor 10. A word equal to the disabled value is kept
// as 9999, not divided to 999.9. It is sent back unchanged and counts as in range although the
// maximum is 100. A neighbouring word such as 501 is divided as usual.
TEST_F(DriveValuesTest, DisabledValueTravelsUndivided)
{
    const int n = AddParameter({1, 100, 10, 11, 9999, 1, false, 1});
    // The incoming word decides, whatever the column held before.
    ParameterList[n]->Value_Index[0] = C(9999);
    // The stale 9999 in the column does not make 500 a disabled word; it still gives 500 ÷ 10 =
    // 50.
    StoreParameterRawValue(ParameterList, n, 0, 500);
    EXPECT_EQ(ParameterColumnValue(ParameterList, n, 0, false), C(50));
    StoreParameterRawValue(ParameterList, n, 0, 9999);
    EXPECT_EQ(ParameterColumnValue(ParameterList, n, 0, false), C(9999));
    EXPECT_TRUE(HoldsDisabledValue(ParameterList, n, 0));
    EXPECT_EQ(ParameterRegisterWord(ParameterList, n, 0), 9999);
    EXPECT_TRUE(IsValueInRange(ParameterList, n, 0, C(9999)));
    StoreParameterRawValue(ParameterList, n, 0, 501);
    EXPECT_EQ(ParameterRegisterWord(ParameterList, n, 0), 501);
    EXPECT_FALSE(HoldsDisabledValue(ParameterList, n, 0));
    // A number parameter has no disabled value.
    const int plain = AddParameter({0, 10000, 10});
    StoreParameterRawValue(ParameterList, plain, 0, 65535);
    EXPECT_EQ(ParameterColumnValue(ParameterList, plain, 0, false), C(6553.5));
    EXPECT_FALSE(IsValueInRange(ParameterList, plain, 0, C(-1)));
}

// Refresh_Prm is raised whenever a stored value changes, whatever the last argument says.
// ProjectModified and ParametersChanged are raised only when that argument is true and the column
// is column 0.
TEST_F(DriveValuesTest, ColumnSettersKeepTheirChangeFlags)
{
    const int n = AddParameter({0, 100, 1});
    ProjectModified = ParametersChanged = false;
    SetParameterColumnValue(ParameterList, n, EditColumn, true, C(5));
    EXPECT_TRUE(ParameterList[n]->Refresh_Prm);
    EXPECT_FALSE(ProjectModified);
    // An equal value in another column leaves the pending refresh alone.
    SetParameterColumnValue(ParameterList, n, 0, true, C(0));
    EXPECT_TRUE(ParameterList[n]->Refresh_Prm);
    EXPECT_FALSE(ProjectModified);
    ParameterList[n]->Refresh_Prm = false;  // the reader clears it
    SetParameterColumnValue(ParameterList, n, 0, false, C(7));
    EXPECT_TRUE(ParameterList[n]->Refresh_Prm);
    EXPECT_FALSE(ProjectModified);
    SetParameterColumnValue(ParameterList, n, 0, true, C(8));
    EXPECT_TRUE(ProjectModified);
    EXPECT_TRUE(ParametersChanged);
    // Invalid rows and columns change nothing.
    SetParameterColumnValue(ParameterList, n + 1, 0, true, C(1));
    SetParameterColumnValue(ParameterList, n, 10, true, C(1));
    EXPECT_EQ(ParameterColumnValue(ParameterList, n, 10, false), Currency());
}

// The program-to-transfer copy fills the transfer column from column 0, here the defaults 5 and 6.
// The reverse copy writes column 0 but raises neither Refresh_Prm nor ProjectModified.
TEST_F(DriveValuesTest, ColumnCopies)
{
    const int a = AddParameter({0, 100, 1, 0, -1, 1, false, 5});
    const int b = AddParameter({0, 100, 1, 0, -1, 1, false, 6});
    ProjectModified = false;
    CopyProgramToTransferColumn();
    EXPECT_EQ(ParameterList[a]->Value_Index[TransferColumn], C(5));
    EXPECT_EQ(ParameterList[b]->Value_Index[TransferColumn], C(6));
    ParameterList[b]->Value_Index[TransferColumn] = C(9);
    ParameterList[b]->Refresh_Prm = false;
    CopyTransferToProgramColumn();
    EXPECT_EQ(ParameterList[b]->Value_Index[0], C(9));
    EXPECT_FALSE(ParameterList[b]->Refresh_Prm);
    EXPECT_FALSE(ProjectModified);
    CopyValueColumnRaw(ParameterList, a, 0, true, EditColumn);
    EXPECT_EQ(ParameterList[a]->Value_Index[EditColumn], C(5));
    // The edit column already equals column 0, so this copy leaves ProjectModified false.
    CopyValueColumn(ParameterList, a, EditColumn, true, 0);  // equal: no change
    EXPECT_FALSE(ProjectModified);
}

// Edit type 10 with range 600 to 1800 and disabled value 9999. Each pair is an input and the value
// the clamp returns for it.
TEST_F(DriveValuesTest, RangesClampsAndSteps)
{
    const int time = AddParameter({600, 1800, 1, 10, 9999, 1, false, 600});
    struct Case {
        double in, out;
    } timeCases[] = {{2030, 1800}, {500, 600}, {2475, 600}, {1200, 1200}, {-5, 600}, {1790, 1800}};
    for (const Case &c : timeCases)
        EXPECT_EQ(ClampParameterValue(ParameterList, time, 0, C(c.in)), C(c.out)) << c.in;
    // For a plain parameter both bounds are inclusive: -10 is in range, but 10.0001 is not.
    const int plain = AddParameter({-10, 10, 10});
    EXPECT_EQ(ClampParameterValue(ParameterList, plain, 0, C(11)), C(10));
    EXPECT_EQ(ClampParameterValue(ParameterList, plain, 0, C(-11)), C(-10));
    EXPECT_TRUE(IsValueInRange(ParameterList, plain, 0, C(-10)));
    EXPECT_FALSE(IsValueInRange(ParameterList, plain, 0, C(10.0001)));

    // With step 0.5, 1.3 is 2.6 steps and rounds to 3 steps, giving 1.5. 1.25 is 2.5 steps and
    // goes half to even, so 2 steps give 1. 2.5 is already on a step.
    const int stepped = AddParameter({0, 100, 10, 12, -1, 0.5});
    ScopedMessageAnswerer answers;
    EXPECT_EQ(RoundToStep(ParameterList, stepped, C(1.3)), C(1.5));
    EXPECT_EQ(RoundToStep(ParameterList, stepped, C(1.25)), C(1));  // half to even
    EXPECT_EQ(RoundToStep(ParameterList, stepped, C(2.5)), C(2.5));
    // Only the two adjusted values raise the warning; the exact 2.5 adds no message.
    ASSERT_EQ(answers.requests().size(), 2);
    EXPECT_EQ(answers.requests()[0].text,
              "Parameter has to be set in increments of 0.5, the value entered will be automatically adjusted.");
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Warning);

    // Powers of ten give their exponent. A divisor that is not a power of ten, such as 3, gives 0
    // decimals.
    struct Decimals {
        double divisor;
        int decimals;
    } decimals[] = {{1, 0}, {10, 1}, {100, 2}, {1000, 3}, {3, 0}};
    for (const Decimals &d : decimals)
        EXPECT_EQ(DivisorDecimals(C(d.divisor)), d.decimals);
    // The stepped parameter has divisor 10, hence 1 decimal.
    EXPECT_EQ(ParameterDecimals(ParameterList, stepped), 1);
    // A row beyond the list falls back to divisor 1.
    EXPECT_EQ(ParameterDivisor(ParameterList, 999), C(1));
    EXPECT_EQ(ParameterUnitText(ParameterList, plain, 0), "u");
}

// An empty range set reads as a zero Currency with no unit text. Indices 1, 2 and 3 are all
// written into one range entry, and index 0 reads the same value as index 1.
TEST_F(DriveValuesTest, RangeRoutines)
{
    TPrmRangeStep rs;
    EXPECT_EQ(RangeValue(rs, 2), Currency());
    EXPECT_TRUE(RangeUnitText(rs).isEmpty());
    SetRangeValue(rs, 2, C(5));
    SetRangeValue(rs, 1, C(-5));
    SetRangeValue(rs, 3, C(10));
    SetRangeUnitText(rs, "Hz");
    EXPECT_EQ(rs.Ranges.size(), 1);
    EXPECT_EQ(RangeValue(rs, 2), C(5));
    EXPECT_EQ(RangeValue(rs, 0), C(-5));
    EXPECT_EQ(RangeValue(rs, 3), C(10));
    EXPECT_EQ(RangeUnitText(rs), "Hz");
}

// 1234 ÷ 10 = 123.4, and multiplying back gives 1234.
TEST_F(DriveValuesTest, SignalWordsAndValues)
{
    StartSignalRegistration();
    const int plain = AddSignal(0, 1000, 10);
    StoreSignalRawValue(SignalList, plain, 1234);
    EXPECT_EQ(SignalValue(SignalList, plain, false), C(123.4));
    EXPECT_EQ(SignalRegisterWord(SignalList, plain), 1234);

    const int noDivisor = AddSignal(0, 1000, 1);
    // With the divisor cleared, the read gives an empty value instead of dividing by zero, and the
    // word written back is 0 whatever the transfer column holds.
    SignalList[noDivisor]->Range_Step.Divisor = Currency();
    StoreSignalRawValue(SignalList, noDivisor, 77);
    EXPECT_EQ(SignalValue(SignalList, noDivisor, false), Currency());
    SignalList[noDivisor]->Value_Index[TransferColumn] = C(5);
    EXPECT_EQ(SignalRegisterWord(SignalList, noDivisor), 0);

    const int signedSignal = AddSignal(-100, 100, 10);
    StoreSignalRawValue(SignalList, signedSignal, 0xFFFF);
    EXPECT_EQ(SignalValue(SignalList, signedSignal, false), C(-0.1));
    EXPECT_EQ(SignalRegisterWord(SignalList, signedSignal), 0xFFFF);

    // 0x1234 & 0x00F0 = 0x0030, and shifting right by 4 gives 3.
    const int bits = AddSignal(0, 15, 1, 0x00F0, 4);
    StoreSignalRawValue(SignalList, bits, 0x1234);
    EXPECT_EQ(SignalValue(SignalList, bits, false), C(3));

    // A signed signal selects its bits of a negative word as it does of a positive one.
    const struct {
        uint16_t mask;
        uint8_t shift;
        uint16_t word;
        double value;
    } signedBits[] = {
        {0xFFF0, 4, 0x0150, 21},   {0xFFF0, 4, 0xFFF0, -1},  {0xFFF0, 4, 0xFEB0, -21},
        {0x0000, 2, 0xFFF8, -2},   {0x00FF, 0, 0xFF85, 133}, // the mask drops the sign
    };
    // Because the minimum -2048 is negative, the word is signed before the mask and shift. 0xFEB0
    // is -336, and shifting by 4 gives -21. With a zero mask, 0xFFF8 is -8, and shifting by 2
    // gives -2. Mask 0x00FF keeps 0x85, which is 133.
    for (const auto &c : signedBits) {
        const int field = AddSignal(-2048, 2047, 1, c.mask, c.shift);
        StoreSignalRawValue(SignalList, field, c.word);
        EXPECT_EQ(SignalValue(SignalList, field, false), C(c.value)) << std::hex << c.word;
    }
    EXPECT_TRUE(IsPlainSignal(SignalList, bits));
    // The bits signal has maximum 15, so 20 is clamped down to it.
    EXPECT_EQ(ClampSignalValue(SignalList, bits, C(20)), C(15));
}

// Runs on the compiled-in signal table. The flag signals read 1 only when their bit is set: 0x00FB
// has every low bit except bit 2, so signal 15 reads 0. Signal 29 gives 1000 ÷ 50 = 20.
TEST_F(DriveModelTest, CompiledSignalsConvertTheirWords)
{
    struct Case {
        int signal;
        uint16_t word;
        double value;
    } cases[] = {
        {15, 0x0004, 1}, {15, 0x00FB, 0},  // "Terminal S3": bit 2
        {13, 0x0001, 1}, {20, 0x0080, 1}, {20, 0x007F, 0},
        {21, 6000, 60},                    // ÷ 100
        {23, 2205, 220.5},                 // ÷ 10
        {24, 311, 311},
        {29, 1000, 20},                    // ÷ 50
    };
    for (const Case &c : cases) {
        StoreSignalRawValue(SignalList, c.signal, c.word);
        EXPECT_EQ(SignalValue(SignalList, c.signal, false), C(c.value)) << c.signal << " " << c.word;
    }
    // 60 × 100 gives the word 6000.
    SignalList[21]->Value_Index[TransferColumn] = C(60);
    EXPECT_EQ(SignalRegisterWord(SignalList, 21), 6000);
    EXPECT_EQ(SignalDecimals(SignalList, 21), 2);
    EXPECT_EQ(SignalDecimals(SignalList, 23), 1);
    EXPECT_EQ(SignalUnitText(SignalList, 21, false), "Hz");
    EXPECT_EQ(SignalUnitText(SignalList, 24, false), "V DC");
    EXPECT_EQ(SignalDivisor(SignalList, 21), C(1));
}

// Set 0 is raised to row 1 and set 9 is lowered to row 6. The maxima of signals 21 and 23 follow
// Max_Freq and Max_Volt of the selected set. Set 3 was never filled, so signal 21 reads 0 there.
TEST_F(DriveModelTest, ScaleTableAndIndexedRanges)
{
    SelectScaleSet(0);
    EXPECT_EQ(SignalScaleTable.Row, 1);
    SelectScaleSet(9);
    EXPECT_EQ(SignalScaleTable.Row, 6);
    SelectScaleSet(2);
    SetScaleValue(Max_Freq, C(60));
    SetScaleValue(Max_Volt, C(500));
    EXPECT_EQ(ScaleValue(Max_Freq), C(60));
    EXPECT_EQ(SignalMaximum(SignalList, 21), C(60));
    EXPECT_EQ(SignalMaximum(SignalList, 23), C(500));
    EXPECT_EQ(SignalMinimum(SignalList, 21), C(0));
    SelectScaleSet(3);
    EXPECT_EQ(SignalMaximum(SignalList, 21), C(0));
    EXPECT_EQ(ScaleValue(deiOutputCurrent), Currency());  // not a scale index
    EXPECT_EQ(AdvancedValue(MakeAdvancedConstant(C(7)), false), C(7));
    // The integer read drops the fraction: 7.9 gives 7.
    EXPECT_EQ(AdvancedValueInteger(MakeAdvancedConstant(C(7.9)), false), 7);
}

// After 12.5 is written to the transfer column, column 0 still reads 10. A value-type advanced
// index reads 12.5, the transfer column. Maximum, minimum and divisor come from the parameter's
// definition.
TEST_F(DriveModelTest, DependencyValues)
{
    const int accel = DependencyParameterMap[deiAccelerationTime1];
    SetParameterValue(ParameterList, accel, TransferColumn, false, C(12.5));
    EXPECT_EQ(DependencyValue(SignalList, ParameterList, deiAccelerationTime1, false, false, 0), C(10));
    EXPECT_EQ(DependencyValue(SignalList, ParameterList, deiAccelerationTime1, false, false, TransferColumn), C(12.5));
    EXPECT_EQ(AdvancedValue(MakeAdvancedIndex(deiAccelerationTime1, aitValue), false), C(12.5));
    EXPECT_EQ(AdvancedValue(MakeAdvancedIndex(deiAccelerationTime1, aitMaximum), false), C(3600));
    EXPECT_EQ(AdvancedValue(MakeAdvancedIndex(deiAccelerationTime1, aitMinimum), false), C(0.1));
    EXPECT_EQ(AdvancedValue(MakeAdvancedIndex(deiAccelerationTime1, aitDivisor), false), C(10));
    // Signal 25 carries the output current: word 35 reads as 3.5.
    StoreSignalRawValue(SignalList, 25, 35);
    EXPECT_EQ(DependencyValue(SignalList, ParameterList, deiOutputCurrent, false, false, 0), C(3.5));
    EXPECT_EQ(AdvancedValue(MakeAdvancedIndex(deiOutputCurrent, aitMaximum), false), C(1.7));
    EXPECT_EQ(DependencyValue(SignalList, ParameterList, deiWarningState, false, false, 0), Currency());
    EXPECT_EQ(DependencyValue(SignalList, ParameterList, deiAutoTuning, false, false, 0), Currency());
    // An absent quantity falls back to the constant.
    TAdvancedOscValue absent = MakeAdvancedIndex(deiAutoTuning, aitValue);
    absent.Value = C(3);
    EXPECT_EQ(AdvancedValue(absent, false), C(3));
}

// The integer source always answers limit - 1, and the real source 0.25. Signal 23 has base 480
// and maximum 500, so it reads 480.25, and the value is also stored in the transfer column. Signal
// 22 has a base above its maximum of 60, so it reads half of 60 plus 0.25.
TEST_F(DriveModelTest, DemonstrationVariesAroundTheBase)
{
    int integerCalls = 0;
    SetDemoRandomSource({[&](int limit) { ++integerCalls; return limit - 1; }, [] { return 0.25; }});
    SelectScaleSet(1);
    SetScaleValue(Max_Volt, C(500));
    SetScaleValue(Max_Freq, C(60));
    EXPECT_EQ(SignalValue(SignalList, 23, true), C(480.25));  // base 480, ±min(5 %, r)
    EXPECT_EQ(SignalList[23]->Value_Index[TransferColumn], C(480.25));
    EXPECT_EQ(SignalValue(SignalList, 22, true), C(30.25));   // base above maximum: half of it
    EXPECT_EQ(SignalValue(SignalList, 2, true), C(1));        // no variation
    // This source answers 0 whenever the limit is 2, which yields the negated reading asserted
    // next.
    SetDemoRandomSource({[](int limit) { return limit == 2 ? 0 : 10; }, [] { return 0.9; }});
    EXPECT_EQ(SignalValue(SignalList, 24, true), C(742.1));    // negated
    EXPECT_GT(integerCalls, 0);
}

// A parameter hidden at the default flash index becomes visible once FlashIndex is 2. The last
// argument decides whether Visible_M1 counts: with 1 the cleared flag hides column 2, with 0 it
// does not.
TEST_F(DriveModelTest, VisibilityAndEditing)
{
    const int accel = ParameterNumber("00-14");
    const int stopBits = ParameterNumber("09-03");
    const int pulse = ParameterNumber("03-27");
    EXPECT_TRUE(IsParameterVisible(ParameterList, accel, 0, 1));
    EXPECT_TRUE(IsParameterEditable(ParameterList, accel, 0, 1));
    EXPECT_TRUE(IsParameterVisible(ParameterList, stopBits, 0, 1));
    EXPECT_FALSE(IsParameterEditable(ParameterList, stopBits, 0, 1));
    EXPECT_FALSE(IsParameterVisible(ParameterList, pulse, 0, 0));
    FlashIndex = 2;
    EXPECT_TRUE(IsParameterVisible(ParameterList, pulse, 0, 0));
    ParameterList[accel]->Visible_M1[2] = false;
    EXPECT_FALSE(IsParameterVisible(ParameterList, accel, 2, 1));
    EXPECT_TRUE(IsParameterVisible(ParameterList, accel, 2, 0));
    EXPECT_TRUE(IsParameterVisible(ParameterList, accel, EditColumn, 1));  // resolves to column 0
    // ADVANCED = 1 makes the parameter inaccessible and hidden unless FactoryMode is set.
    ParameterList[accel]->ADVANCED = 1;
    EXPECT_FALSE(IsParameterAccessible(ParameterList, accel));
    EXPECT_FALSE(IsParameterVisible(ParameterList, accel, 0, 1));
    FactoryMode = true;
    EXPECT_TRUE(IsParameterVisible(ParameterList, accel, 0, 1));
    FactoryMode = false;
    // Row 0 and the row after the last one are both outside the list, so neither is visible.
    EXPECT_FALSE(IsParameterVisible(ParameterList, 0, 0, 0));
    EXPECT_FALSE(IsParameterVisible(ParameterList, ParameterCount + 1, 0, 0));

    EXPECT_TRUE(IsComboParameter(ParameterList, stopBits));
    EXPECT_TRUE(IsEditBoxParameter(ParameterList, accel));
    EXPECT_FALSE(IsEditBoxParameter(ParameterList, stopBits));
    EXPECT_FALSE(HasDisabledValue(ParameterList, accel));
    // In the stop-bits list, value 1 is option index 1, and the unlisted value 2 gives -1. A
    // non-list parameter also gives -1.
    EXPECT_EQ(OptionIndexOfValue(ParameterList, stopBits, C(1)), 1);
    EXPECT_EQ(OptionIndexOfValue(ParameterList, stopBits, C(2)), -1);
    EXPECT_EQ(OptionIndexOfValue(ParameterList, accel, C(10)), -1);
    EXPECT_EQ(OptionIndexOfColumn(ParameterList, ParameterNumber("01-00"), 0), 9);

    // Columns 0 to 4 are mode columns and resolve to themselves. Columns 5, 7 and 9 resolve to
    // column 0.
    struct Column {
        int column, resolved;
        bool mode;
    } columns[] = {{0, 0, true}, {4, 4, true}, {5, 0, false}, {7, 0, false}, {9, 0, false}};
    for (const Column &c : columns) {
        EXPECT_EQ(ResolveValueColumn(c.column), c.resolved);
        EXPECT_EQ(IsModeColumn(c.column), c.mode);
    }
    EXPECT_EQ(CurrentValueColumn(), 0);
    EXPECT_TRUE(IsSignalDependency(deiTerminalS1));
    EXPECT_TRUE(IsParameterDependency(deiControlMode));
    EXPECT_TRUE(IsScaleDependency(Scaling_Hz));
    EXPECT_FALSE(IsScaleDependency(deiNone));
}

// Mapping the year register to this parameter's address makes a mode-column read with the flag set
// return the current year. That read also stores the year in column 0. The transfer column keeps
// 1999, and column 1 read without the flag gives its stored 0.
TEST_F(DriveValuesTest, ClockParametersTakeThePcClockInModeColumns)
{
    const int n = AddParameter({0, 9999, 1});
    ClockParameterRegisters[2] = ParameterList[n]->PRMADDR;  // year
    ParameterList[n]->Value_Index[TransferColumn] = C(1999);
    const int year = QDate::currentDate().year();
    EXPECT_EQ(ParameterColumnValue(ParameterList, n, 0, true), C(year));
    EXPECT_EQ(ParameterList[n]->Value_Index[0], C(year));
    EXPECT_EQ(ParameterColumnValue(ParameterList, n, TransferColumn, true), C(1999));
    EXPECT_EQ(ParameterColumnValue(ParameterList, n, 1, false), C(0));
    // The clock mapping is global, so it is reset here to keep it from reaching later tests.
    ClockParameterRegisters.fill(0xFFFF);
}
