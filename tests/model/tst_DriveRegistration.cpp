// Registration checks of parameters, signals, software versions, drive models and option
// lists: each inconsistency ends the program with its own message.

#include "DriveModelFixture.h"

#include "Fatal.h"

#include <functional>

namespace {

// Runs fn and returns the text of the fatal error it raised ("" when none).
QString FatalTextOf(const std::function<void()> &fn)
{
    // With the catcher in scope, a fatal error is thrown as FatalErrorCalled and caught here. Its
    // text comes back instead of the test run ending.
    ScopedFatalErrorCatcher catcher;
    try {
        fn();
    } catch (const FatalErrorCalled &e) {
        return e.text();
    }
    return QString();
}

// A sound definition at register 0x0A05, parameter number 5 (list number "10-5").
TParameterDefinition ValidDefinition()
{
    // All four defaults of 5 lie in 0..10 with divisor 1, and a disabled text is set. Each case
    // below breaks one rule by changing one or two fields of this definition.
    TParameterDefinition def;
    def.Menu = QLatin1Char('K');
    def.Menu_Sub = QLatin1Char('1');
    def.PRMNUM = 5;
    def.PRMADDR = 0x0A05;
    def.Id = "10-05";
    def.Title = "Test";
    def.Defaults = {Currency::fromInt(5), Currency::fromInt(5), Currency::fromInt(5), Currency::fromInt(5)};
    def.Minimum = Currency::fromInt(0);
    def.Maximum = Currency::fromInt(10);
    def.Divisor = Currency::fromInt(1);
    def.DisabledText = "Off";
    return def;
}

// Resets the drive data and registration marks before opening a new registration pass, so each
// case registers into an empty table.
void StartEmptyParameterTable()
{
    ResetDriveData();
    ClearRegistrationMarks();
    StartParameterRegistration();
}

// Follows the same order as the parameter table, for the signal table.
void StartEmptySignalTable()
{
    ResetDriveData();
    ClearRegistrationMarks();
    StartSignalRegistration();
}

// Address 100 lies above the signal base of 62. The minimum and defaults are left unset, and the
// sound case shows that they pass the range check.
TSignalDefinition ValidSignal()
{
    TSignalDefinition def;
    def.Title = "Signal";
    def.Address = 100;
    def.Divisor = Currency::fromInt(1);
    def.Maximum = Currency::fromInt(10);
    return def;
}

} // namespace

TEST(DriveRegistration, ParameterChecksEndTheProgramWithTheirMessage)
{
    // 99 lies outside 0..10, so it passes only where a disabled value may stand as a default.
    const Currency off = Currency::fromInt(99);
    // Each message names list number 10-5: menu K counted from A gives 10, followed by the
    // unpadded parameter number. Min = max is refused unless the parameter is read-only. A default
    // in Defaults[k] outside the range reports control mode k + 1.
    struct Case {
        const char *name;
        std::function<void(TParameterDefinition &)> change;
        const char *message;  // "" = accepted
    } cases[] = {
        {"sound", [](TParameterDefinition &) {}, ""},
        {"min=max", [](auto &d) { d.Minimum = d.Maximum = d.Defaults[0] = d.Defaults[1] = d.Defaults[2] = d.Defaults[3] = Currency::fromInt(10); },
         "Paramater List Error Min=Max List No. : 10-5"},
        {"min=max read-only", [](auto &d) { d.MONITOR_ONLY = true; d.Minimum = d.Maximum = d.Defaults[0] = d.Defaults[1] = d.Defaults[2] = d.Defaults[3] = Currency::fromInt(10); }, ""},
        {"min>max", [](auto &d) { d.Minimum = Currency::fromInt(11); }, "Paramater List Error Min>Max List No. : 10-5"},
        {"divisor 0", [](auto &d) { d.Divisor = Currency(); }, "Range Step List Error List No. : 10-5"},
        {"divisor<0", [](auto &d) { d.Divisor = Currency::fromInt(-1); }, "Range Step List Error List < 0 NO. : 10-5"},
        {"default 1", [](auto &d) { d.Defaults[0] = Currency::fromInt(11); }, "Default Value Control Mode 1 not in Range List Parameter No: 10-5"},
        {"default 3", [](auto &d) { d.Defaults[2] = Currency::fromInt(-1); }, "Default Value Control Mode 3 not in Range List Parameter No: 10-5"},
        {"default 4", [](auto &d) { d.Defaults[3] = Currency::fromInt(12); }, "Default Value Control Mode 4 not in Range List Parameter No: 10-5"},
        {"disabled default, type 11", [off](auto &d) { d.EditType = 11; d.DisabledValue = off; d.Defaults[1] = off; }, ""},
        {"disabled default, type 0", [off](auto &d) { d.DisabledValue = off; d.Defaults[1] = off; },
         "Default Value Control Mode 2 not in Range List Parameter No: 10-5"},
        {"type 5", [](auto &d) { d.EditType = 5; }, "Parameter Type is not Valid List Parameter No: 10-5"},
        {"type 50", [](auto &d) { d.EditType = 50; }, ""},
        {"step not set", [](auto &d) { d.EditType = 12; }, "Resolution not set for List Type Parameter No: 10-5"},
        {"step set", [](auto &d) { d.EditType = 12; d.StepSize = Currency::fromDouble(0.5); }, ""},
        {"disabled value not set", [](auto &d) { d.EditType = 30; }, "Disabled Value not set for List Parameter No: 10-5"},
        {"disabled text not set", [off](auto &d) { d.EditType = 10; d.DisabledValue = off; d.DisabledText.clear(); },
         "Disabled Text not set for List Parameter No: 10-5"},
    };
    // A disabled value may stand as a default for edit type 11 but not 0. Type 12 needs a step
    // size and type 30 a disabled value. Type 10 with a disabled value needs a disabled text. Type
    // 5 is refused and 50 accepted.
    for (const Case &c : cases) {
        StartEmptyParameterTable();
        TParameterDefinition def = ValidDefinition();
        c.change(def);
        // An empty message means RegisterParameter returned in FirstBuildMode without raising a
        // fatal error.
        EXPECT_EQ(FatalTextOf([&] { RegisterParameter(FirstBuildMode, def); }), QString::fromUtf8(c.message)) << c.name;
    }
}

TEST(DriveRegistration, ParameterIdsAndFixedValues)
{
    // The group letter counts from 'A' as 00, and the number is padded to two digits. 100 and -3
    // are printed as they are, without clipping.
    EXPECT_EQ(ParameterIdText(QLatin1Char('A'), 5), "00-05");
    EXPECT_EQ(ParameterIdText(QLatin1Char('Z'), 12), "25-12");
    EXPECT_EQ(ParameterIdText(QLatin1Char('#'), 5), "@@-05");
    EXPECT_EQ(ParameterIdText(QLatin1Char('B'), 0), "01-00");
    EXPECT_EQ(ParameterIdText(QLatin1Char('C'), 99), "02-99");
    EXPECT_EQ(ParameterIdText(QLatin1Char('C'), 100), "02-100");
    EXPECT_EQ(ParameterIdText(QLatin1Char('C'), -3), "02--3");

    StartEmptyParameterTable();
    TParameterEntry e;
    e.GroupLetter = QLatin1Char('B');
    e.Number = 3;
    e.Address = 259;
    e.Title = "Title";
    e.UnitText = "Hz";
    e.Default = Currency::fromInt(50);
    e.Maximum = Currency::fromInt(60);
    e.Divisor = Currency::fromInt(100);
    e.Flags = pfRunning | pfKvaTotal;
    e.SoftwareSet.set(4);
    // The entry's default 50 is copied into the four control-mode columns and the default column,
    // while the transfer column stays zero. Every mode sees the parameter. With no disabled value
    // given, it takes -1 and the text Off.
    RegisterParameterEntry(FirstBuildMode, e);
    const PRM_REC &rec = *ParameterList[1];
    EXPECT_EQ(rec.PARAMETER_ID, "01-03");
    EXPECT_EQ(rec.SaveId, "01-03");
    EXPECT_EQ(rec.Menu_Sub, QLatin1Char('1'));
    EXPECT_EQ(rec.HELP_TYPE, 1);
    EXPECT_TRUE(rec.RUNNING);
    EXPECT_TRUE(rec.KVA_TOTAL);
    EXPECT_FALSE(rec.MONITOR_ONLY);
    EXPECT_EQ(rec.DisabledText, "Off");
    EXPECT_EQ(rec.DisabledValue, Currency::fromInt(-1));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rec.Value_Index[size_t(k)], Currency::fromInt(50));
        EXPECT_TRUE(rec.Visible_M1[size_t(k)]);
    }
    EXPECT_EQ(rec.Value_Index[DefaultColumn], Currency::fromInt(50));
    EXPECT_EQ(rec.Value_Index[TransferColumn], Currency());
    EXPECT_EQ(Registration.EntryCounter, 1);
    EXPECT_EQ(Registration.NextRegisterAddress, 1);
}

TEST(DriveRegistration, ParameterCountIsLimited)
{
    StartEmptyParameterTable();
    TParameterDefinition def = ValidDefinition();
    // MaxParameterCount entries fill the table to 700. The next one is refused and leaves the
    // count unchanged.
    for (int i = 0; i < MaxParameterCount; ++i)
        RegisterParameter(FirstBuildMode, def);
    EXPECT_EQ(ParameterCount, 700);
    EXPECT_EQ(FatalTextOf([&] { RegisterParameter(FirstBuildMode, def); }),
              "Maximum number of parameters exceeded!");
    EXPECT_EQ(ParameterCount, 700);
}

TEST(DriveRegistration, RebuildKeepsCountsAndOverwritesSettings)
{
    StartEmptyParameterTable();
    TParameterDefinition def = ValidDefinition();
    RegisterParameter(FirstBuildMode, def);
    RegisterParameter(FirstBuildMode, def);
    // Values are set in column 0 and the transfer column of entry 2 before the rebuild.
    SetParameterValue(ParameterList, 2, 0, true, Currency::fromInt(7));
    SetParameterValue(ParameterList, 2, TransferColumn, false, Currency::fromInt(8));
    def.Defaults.fill(Currency::fromInt(3));
    // A second pass in RebuildMode walks the same entries: the count stays 2. Every column of
    // entry 2, including the values set above, is overwritten by the new default 3, and
    // Refresh_Prm ends up false.
    StartParameterRegistration();
    RegisterParameter(RebuildMode, def);
    RegisterParameter(RebuildMode, def);
    EXPECT_EQ(ParameterCount, 2);
    for (int column : {0, 1, 2, 3, TransferColumn, DefaultColumn})
        EXPECT_EQ(ParameterList[2]->Value_Index[size_t(column)], Currency::fromInt(3));
    EXPECT_FALSE(ParameterList[2]->Refresh_Prm);
    // A rebuild that goes past the first build's entries is refused.
    EXPECT_EQ(FatalTextOf([&] { RegisterParameter(RebuildMode, def); }),
              "Parameter list should be an ascending order with stepsize of 1! 3");
}

TEST(DriveRegistration, SignalChecksEndTheProgramWithTheirMessage)
{
    // Signal addresses start at base 62, so 61 is refused and 62 accepted. Defaults[0] to [3]
    // report as VF, PG, FL and FLPG. Each message names list number 1, the signal's place in the
    // empty table.
    struct Case {
        const char *name;
        std::function<void(TSignalDefinition &)> change;
        const char *message;
    } cases[] = {
        {"sound", [](TSignalDefinition &) {}, ""},
        {"below base", [](auto &d) { d.Address = 61; }, "Memory address for \"Signal\" is below base address."},
        {"at base", [](auto &d) { d.Address = 62; }, ""},
        {"min>max", [](auto &d) { d.Minimum = Currency::fromInt(11); }, "OSCILLOSCOPE LIST ERROR MIN>MAX LIST NO. :1"},
        {"divisor 0", [](auto &d) { d.Divisor = Currency(); }, "OSCILLOSCOPE RANGE STEP LIST ERROR LIST NO. :1"},
        {"default VF", [](auto &d) { d.Defaults[0] = Currency::fromInt(11); }, "OSCILLOSCOPE DEFAULT VALUE VF not in Range LIST NO :1"},
        {"default PG", [](auto &d) { d.Defaults[1] = Currency::fromInt(11); }, "OSCILLOSCOPE DEFAULT VALUE PG not in Range LIST NO :1"},
        {"default FL", [](auto &d) { d.Defaults[2] = Currency::fromInt(-1); }, "OSCILLOSCOPE DEFAULT VALUE FL not in Range LIST NO :1"},
        {"default FLPG", [](auto &d) { d.Defaults[3] = Currency::fromInt(11); }, "OSCILLOSCOPE DEFAULT VALUE FLPG not in Range LIST NO :1"},
    };
    for (const Case &c : cases) {
        StartEmptySignalTable();
        TSignalDefinition def = ValidSignal();
        c.change(def);
        EXPECT_EQ(FatalTextOf([&] { RegisterSignal(FirstBuildMode, def); }), QString::fromUtf8(c.message)) << c.name;
    }
}

// MaxSignalCount is 100. The next registration is refused and the count stays 100.
TEST(DriveRegistration, SignalCountIsLimited)
{
    StartEmptySignalTable();
    for (int i = 0; i < MaxSignalCount; ++i)
        RegisterSignal(FirstBuildMode, ValidSignal());
    EXPECT_EQ(FatalTextOf([] { RegisterSignal(FirstBuildMode, ValidSignal()); }),
              "Maximum number of oscilloscope U1/U2 parameters exceeded!");
    EXPECT_EQ(SignalCount, 100);
}

TEST(DriveRegistration, SignalEntriesShareOrAdvanceTheirRegister)
{
    StartEmptySignalTable();
    // Signal 1 is the unused entry at the base register 62, titled NOT USED with maximum 1.
    RegisterUnusedSignal(FirstBuildMode);
    // The legacy key is stored trimmed, so " NotUsd " becomes NotUsd, with index 0.
    SetSignalLegacyKey(" NotUsd ", 0);
    SetSignalLegacyKey("Other", 5);  // a second key for the same signal is ignored
    RegisterSignalEntry(FirstBuildMode, "A", "V", oliNone, true, false, 0, 0, false, {}, 0,
                        Currency(), 0, Currency::fromInt(1), Currency::fromInt(10), Currency());
    RegisterSignalEntry(FirstBuildMode, "B", "", oliNone, false, false, 0, 0, true, {}, 0,
                        Currency(), 0, Currency::fromInt(1), Currency::fromInt(10), Currency());
    // Signal 2 shares register 62 with signal 1. Signal 3 moves on to 63 and is read-only, which
    // leaves NextRegisterAddress at 63.
    EXPECT_EQ(SignalList[1]->PRMADDR, 62);
    EXPECT_EQ(SignalList[2]->PRMADDR, 62);
    EXPECT_EQ(SignalList[3]->PRMADDR, 63);
    EXPECT_EQ(Registration.NextRegisterAddress, 63);
    EXPECT_EQ(SignalList[1]->SaveId, "NotUsd");
    EXPECT_EQ(SignalList[1]->LegacyIndex, 0);
    EXPECT_EQ(SignalList[1]->Title, "NOT USED");
    EXPECT_EQ(SignalList[1]->Range_Step.Ranges[0].Maximum, Currency::fromInt(1));
    // Signals are filed under menu U, get the disabled text Off, and have every bit of
    // FLASHNO_INDEX set.
    EXPECT_EQ(SignalList[2]->Menu, QLatin1Char('U'));
    EXPECT_EQ(SignalList[2]->DisabledText, "Off");
    EXPECT_TRUE(SignalList[3]->MONITOR_ONLY);
    EXPECT_TRUE(SignalList[2]->FLASHNO_INDEX.all());
    EXPECT_EQ(AdvancedSignalFlags({2}), 5);
    EXPECT_EQ(AdvancedSignalFlags({}), 1);
    EXPECT_EQ(AdvancedSignalFlags({1, 8}), 3);
}

TEST(DriveRegistration, SoftwareVersionAndModelChecks)
{
    ResetDriveData();
    // Software index 3 keeps its display text and becomes LastFlashIndex, while index 7 is
    // refused.
    RegisterFlashVersion(3, 1840, "1.84 Software", "  ");
    EXPECT_EQ(FlashList[3]->FlashVersionDisplay, "1.84 Software");
    EXPECT_EQ(LastFlashIndex, 3);
    EXPECT_EQ(FatalTextOf([] { RegisterFlashVersion(7, 1, "x", "x"); }), "Invalid flash version index.");
    // Once BuildFlashVersionList has filled the list, one more registration exceeds the maximum,
    // even at index 0.
    ResetDriveData();
    BuildFlashVersionList();
    EXPECT_EQ(FatalTextOf([] { RegisterFlashVersion(0, 1, "x", "x"); }),
              "Maximum number of flash versions exceeded.");
    // Model indices 0 and 19 are refused. Index 1 takes codes 200 to 210, so code 205 resolves to
    // index 1.
    EXPECT_EQ(FatalTextOf([] { RegisterDriveModel(0, 1, "x", -1); }), "Invalid device model index.");
    EXPECT_EQ(FatalTextOf([] { RegisterDriveModel(19, 1, "x", -1); }), "Invalid device model index.");
    RegisterDriveModel(1, 200, "K730-2XX: range", 210);
    EXPECT_EQ(DriveModelList[1]->InvNum.Minimum, 200);
    EXPECT_EQ(DriveModelList[1]->InvNum.Maximum, 210);
    EXPECT_EQ(DriveModelIndexFromCode(205, 0), 1);
    // This test has no fixture, so it frees the tables itself.
    FreeDriveTables();
}

TEST_F(DriveModelTest, OptionListsFollowTheParameterRange)
{
    // A list of 29 values on a range 0..24 keeps 25 options.
    const int s3 = ParameterNumber("03-02");
    SetRangeValue(ParameterList[s3]->Range_Step, 2, Currency::fromInt(24));
    BuildOptionList(ParameterList[s3]->ValueSTR, pliMultiFuncTermSettingS3, s3);
    EXPECT_EQ(ParameterList[s3]->ValueSTR.TOTAL, 25);

    const int poles = ParameterNumber("02-07");
    // A range maximum of 6 keeps only the pole options with values 2, 4 and 6.
    SetRangeValue(ParameterList[poles]->Range_Step, 2, Currency::fromInt(6));
    BuildOptionList(ParameterList[poles]->ValueSTR, pliPoles8, poles);
    EXPECT_EQ(ParameterList[poles]->ValueSTR.STRARRAY, QStringList({"02:2", "04:4", "06:6"}));

    const DESC_REC &reset = Parameter("13-08").ValueSTR;
    EXPECT_EQ(reset.STRARRAY, QStringList({"00:no initialization", "1150:Reset to Factory Setting(50Hz System)",
                                           "1160:Reset to Factory Setting(60Hz System)", "112:Reset PLC"}));
    EXPECT_EQ(reset.TRVALUE, std::vector<uint16_t>({0, 1150, 1160, 112}));
    // Capped at 1149, the restore list keeps 0 and 112 and drops 1150 and 1160. Options are
    // filtered by value, since 112 comes after the dropped ones.
    const int restore = ParameterNumber("13-08");
    SetRangeValue(ParameterList[restore]->Range_Step, 2, Currency::fromInt(1149));
    BuildOptionList(ParameterList[restore]->ValueSTR, pliRestoreFactorySetting, restore);
    EXPECT_EQ(ParameterList[restore]->ValueSTR.TRVALUE, std::vector<uint16_t>({0, 112}));
}

TEST_F(DriveModelTest, OptionListTextsAndValues)
{
    struct Case {
        const char *id;
        int option;
        const char *text;
        uint16_t value;
    } cases[] = {
        {"00-00", 1, "01:Vector Mode", 1},
        {"01-00", 18, "18:Custom V/f Pattern", 18},
        {"03-00", 24, "24:PLC input", 24},
        {"03-00", 25, "27:Enable KEB Function", 27},
        {"03-00", 26, "28:Fire Mode Function", 28},
        {"03-02", 26, "26:Pulse Input - Frequency Measurement", 26},
        // The third setting takes its own value (it repeated the first one's 0).
        {"03-07", 2, "02:Preset Frequency is retained at stop, Up/Down enabled", 2},
        {"09-05", 0, "00:8-Bits Data ", 0},
        {"10-11", 2, "02:Enable - Drive \"STOPS\" ater Feedback Loss", 2},
        {"11-01", 0, "01:1 kHz", 1},
        {"11-01", 15, "16:16 kHz", 16},
        {"12-02", 11, "11:°F", 11},
        {"13-06", 1, "01:Preset Speeds 05-01 ~ 05-15 Can’t be Changed", 1},
    };
    // Option index and value differ where a list skips values. Option 25 of 03-00 carries 27, and
    // 11-01 starts at 1 kHz, so its option 15 is 16. No option has extension text or a unit.
    for (const Case &c : cases) {
        const DESC_REC &desc = Parameter(c.id).ValueSTR;
        ASSERT_LT(c.option, desc.TOTAL) << c.id;
        EXPECT_EQ(desc.STRARRAY[c.option], QString::fromUtf8(c.text)) << c.id;
        EXPECT_EQ(desc.TRVALUE[size_t(c.option)], c.value) << c.id;
        EXPECT_TRUE(desc.Ext[c.option].isEmpty());
        EXPECT_EQ(desc.Units[size_t(c.option)], 0);
    }
    // 03-07 has three settings, and 03-00 has twenty-seven.
    EXPECT_EQ(Parameter("03-07").ValueSTR.TOTAL, 3);
    EXPECT_EQ(Parameter("03-00").ValueSTR.TOTAL, 27);
    // Identifiers without items give empty lists.
    EXPECT_TRUE(OptionListItems(pliControlMode).isEmpty());
    EXPECT_TRUE(OptionListItems(pliSelRel24Func).isEmpty());
    EXPECT_EQ(OptionListItems(pliPIDUnit).size(), 24);
    EXPECT_EQ(OptionListItems(pliSrcTme).size(), 32);
}

TEST_F(DriveModelTest, OptionListErrors)
{
    // Building 00-08 with the baud-rate list is refused, with a message that names the save id
    // 00-08.
    const int number = ParameterNumber("00-08");
    DESC_REC desc;
    EXPECT_EQ(FatalTextOf([&] { BuildOptionList(desc, pliBaudRate, number); }),
              "Error in list for Save ID: 00-08");
    // MaxOptionCount, 80, options fit. The 81st is refused with the same message by both AddOption
    // and AddSignalOption.
    for (int i = 0; i < MaxOptionCount; ++i)
        AddOption(desc, "x", 1, 1, 1, 1, uint16_t(i), QString(), 0);
    EXPECT_EQ(desc.TOTAL, 80);
    EXPECT_EQ(FatalTextOf([&] { AddOption(desc, "x", 1, 1, 1, 1, 80, QString(), 0); }),
              "Parameter too many items listed, max = 80!");
    EXPECT_EQ(FatalTextOf([&] { AddSignalOption(desc, "x", 1, 1, 1, 1, 80, QString(), 0); }),
              "Parameter too many items listed, max = 80!");
    // A value list for signal 2 fails as well, and its message names the signal's register 3328
    // instead of a save id.
    EXPECT_EQ(FatalTextOf([] { BuildSignalValueList(SignalList[2]->ValueSTR, oliTerminal, 2); }),
              "Error in list for Address: 3328");
}
