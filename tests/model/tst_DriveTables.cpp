// The compiled-in drive tables over every model and software version, rebuilds, the
// software-version and drive-model lists and their lookups.

#include "DriveModelFixture.h"

#include "Fatal.h"

#include <QMap>
#include <QSet>

namespace {

// Parameters per group letter, in table order.
const QMap<QChar, int> GroupSizes = {
    {'A', 20}, {'B', 14}, {'C', 10}, {'D', 29}, {'E', 17}, {'F', 49}, {'G', 48}, {'H', 17},
    {'I', 19}, {'J', 10}, {'K', 23}, {'L', 18}, {'M', 15}, {'N', 8},  {'O', 48}, {'P', 33},
};

// Numbers that the table leaves out.
const QSet<QString> AbsentIds = {"00-01", "02-08", "02-09", "02-10", "02-11", "02-12",
                                 "02-13", "02-14", "12-10", "13-02"};

// Parameter IDs whose FLASHNO_INDEX bit is set only for software indices 2 and above.
// ExpectConsistentTable checks this, and SoftwareVersionChoosesDefaultsAndParameters checks that
// these IDs are visible only from index 2.
const QSet<QString> FromSoftware2 = {"03-27", "03-28", "07-15", "07-16"};

// Walks the global 1-based ParameterList after a build for one model and software index. It checks
// each record's numbering, address, ID, software bit and defaults, then compares per-group and
// per-kind totals with fixed expected counts.
void ExpectConsistentTable(int modelCode, int flashIndex)
{
    SCOPED_TRACE(QStringLiteral("model %1, software %2").arg(modelCode).arg(flashIndex).toStdString());
    // ASSERT rather than EXPECT, so that a wrong count stops the helper before the loop indexes
    // ParameterList[1..ParameterCount].
    ASSERT_EQ(ParameterCount, CompiledParameterCount);
    ASSERT_EQ(ParameterList.count(), CompiledParameterCount);
    ASSERT_EQ(SignalCount, CompiledSignalCount);

    QMap<QChar, int> sizes;
    // The sixteen GroupSizes sum to 378, which equals the 95 list and 283 numeric parameters
    // counted below, so the totals must agree with each other.
    int lists = 0, numbers = 0, running = 0, monitorOnly = 0, kvaTotal = 0;
    // The starting values -1 and a null QChar never match a real group, so the first record skips
    // the ascending check.
    int previousNumber = -1;
    QChar previousGroup;
    for (int n = 1; n <= ParameterCount; ++n) {
        const PRM_REC &rec = *ParameterList[n];
        ++sizes[rec.Menu];
        EXPECT_EQ(rec.Index, n);
        // The address packs the group letter into the high byte, e.g. group 'C' number 5 gives (67
        // - 65) * 256 + 5 = 517.
        EXPECT_EQ(rec.PRMADDR, (rec.Menu.unicode() - 'A') * 256 + rec.PRMNUM) << rec.PARAMETER_ID.toStdString();
        EXPECT_EQ(rec.PARAMETER_ID, ParameterIdText(rec.Menu, rec.PRMNUM));
        EXPECT_FALSE(AbsentIds.contains(rec.PARAMETER_ID));
        // Numbers only have to rise within a group; gaps are allowed, which is how AbsentIds can
        // be left out.
        if (rec.Menu == previousGroup) {
            EXPECT_GT(rec.PRMNUM, previousNumber);
        }
        previousGroup = rec.Menu;
        previousNumber = rec.PRMNUM;
        // For "03-27" the bit must be clear at software indices 0 and 1 and set from 2 on; every
        // other parameter must have its bit set at every index.
        EXPECT_EQ(rec.FLASHNO_INDEX.test(size_t(flashIndex)),
                  !FromSoftware2.contains(rec.PARAMETER_ID) || flashIndex >= 2);
        // After a build the default column mirrors column 0.
        EXPECT_EQ(rec.Value_Index[DefaultColumn], rec.Value_Index[0]);
        EXPECT_FALSE(rec.KVA_VOLTAGE);
        EXPECT_EQ(rec.ADVANCED, 0);
        running += rec.RUNNING;
        monitorOnly += rec.MONITOR_ONLY;
        kvaTotal += rec.KVA_TOTAL;
        // For a list parameter, the default value has to be one of its options, and that option
        // must be enabled in all four ENABLE_A entries.
        if (IsComboParameter(ParameterList, n)) {
            ++lists;
            const DESC_REC &desc = rec.ValueSTR;
            EXPECT_GE(desc.TOTAL, 1) << rec.PARAMETER_ID.toStdString();
            // A negative result means no option carries the default value, and the ASSERT then
            // stops the helper before ENABLE_A is indexed with it.
            const int option = FindOptionByValue(desc, rec.Value_Index[0]);
            ASSERT_GE(option, 0) << rec.PARAMETER_ID.toStdString() << " default not offered";
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(desc.ENABLE_A[size_t(option)][size_t(k)], 1);
        } else {
            ++numbers;
            EXPECT_EQ(rec.EDIT_TYPE, 0);
            EXPECT_EQ(rec.ValueSTR.TOTAL, 0);
        }
    }
    // Comparing whole maps also fails if a build yields a group letter that GroupSizes does not
    // list.
    EXPECT_EQ(sizes, GroupSizes);
    EXPECT_EQ(lists, 95);
    EXPECT_EQ(numbers, 283);
    EXPECT_EQ(running, 99);
    EXPECT_EQ(monitorOnly, 52);
    EXPECT_EQ(kvaTotal, 11);
}

} // namespace

// Checks the globals as the fixture leaves them: default model 1205, seven software versions,
// eighteen drive models, and no parameter waiting to be refreshed.
TEST_F(DriveModelTest, StartUpStateHoldsTheDefaultModel)
{
    EXPECT_EQ(ParameterCount, CompiledParameterCount);
    EXPECT_EQ(SignalCount, CompiledSignalCount);
    EXPECT_EQ(FlashCount, 7);
    EXPECT_EQ(LastFlashIndex, 6);
    EXPECT_EQ(DriveModelCount, 18);
    EXPECT_EQ(DriveModelCode, 1205);
    EXPECT_EQ(DriveAddress, 1);
    EXPECT_EQ(KeypadTurn, 1);
    EXPECT_EQ(OptionMaxScanNode, 16);
    EXPECT_EQ(ValueColumn, 0);
    EXPECT_FALSE(ApplicationStarted);
    EXPECT_EQ(CaseTitle1, "CASE Parameters P1");
    EXPECT_EQ(CaseTitle2, "CASE Parameters P2");
    for (int n = 1; n <= ParameterCount; ++n)
        EXPECT_FALSE(ParameterList[n]->Refresh_Prm);
}

// Runs all 18 models times 7 software indices, 126 selections, and builds each one twice: a first
// build and then a rebuild over the same records.
TEST_F(DriveModelTest, EveryModelAndSoftwareBuildsAConsistentTable)
{
    // Turns a fatal error into a FatalErrorCalled exception, so ASSERT_NO_THROW can catch it
    // instead of the program ending.
    ScopedFatalErrorCatcher catcher;
    QList<int> codes;
    for (int i = 1; i <= DriveModelCount; ++i)
        codes.append(DriveModelList[i]->InvNum.Minimum);
    ASSERT_EQ(codes.size(), 18);
    for (int code : codes) {
        for (int flash = 0; flash < 7; ++flash) {
            // A first build for the selection, then a rebuild in place of it.
            ResetDriveData();
            // The data is reset and the lists are rebuilt before each first build, because
            // SecondFirstBuildEndsTheProgram shows that a first build over existing tables is
            // fatal.
            ClearRegistrationMarks();
            BuildFlashVersionList();
            BuildDriveModelList();
            DriveModelCode = code;
            FlashIndex = flash;
            ASSERT_NO_THROW(BuildDriveTables(FirstBuildMode));
            ExpectConsistentTable(code, flash);
            ASSERT_NO_THROW(BuildDriveTables(RebuildMode));
            ExpectConsistentTable(code, flash);
        }
    }
}

// The fixture has already done a first build, so one more first build must raise the fatal error
// with this exact text.
TEST_F(DriveModelTest, SecondFirstBuildEndsTheProgram)
{
    ScopedFatalErrorCatcher catcher;
    try {
        BuildDriveTables(FirstBuildMode);
        FAIL() << "no fatal error";
    } catch (const FatalErrorCalled &e) {
        EXPECT_EQ(e.text(), "Parameter list should be an ascending order with stepsize of 1! 1");
    }
}

// Selecting another model must overwrite the existing record rather than allocate a new one. Here
// "01-01" moves from 220 (0.1–255) under model 1205 to 440 (0.2–510) under model 401.
TEST_F(DriveModelTest, ModelChangeRebuildsInPlace)
{
    const int n = ParameterNumber("01-01");
    PRM_REC &vf = *ParameterList[n];
    EXPECT_EQ(vf.Title, "V/F Maximum Voltage");
    EXPECT_EQ(vf.Value_Index[0], Fx(220));
    EXPECT_EQ(ParameterMinimum(ParameterList, n, 0), Fx(0.1));
    EXPECT_EQ(ParameterMaximum(ParameterList, n, 0), Fx(255));
    // Different values in column 0, the transfer column and the edit column show which columns the
    // rebuild resets.
    SetParameterValue(ParameterList, n, 0, true, Fx(230));
    SetParameterValue(ParameterList, n, TransferColumn, false, Fx(231));
    SetParameterValue(ParameterList, n, EditColumn, false, Fx(232));
    const PRM_REC *before = ParameterList[n];

    Select(401, 0);

    EXPECT_EQ(ParameterList[n], before);  // same record, overwritten
    EXPECT_EQ(ParameterCount, CompiledParameterCount);
    EXPECT_EQ(SignalCount, CompiledSignalCount);
    for (int column : {0, 1, 2, 3, TransferColumn, DefaultColumn})
        EXPECT_EQ(vf.Value_Index[size_t(column)], Fx(440)) << column;
    // Only the edit column keeps the value set before the model change.
    EXPECT_EQ(vf.Value_Index[EditColumn], Fx(232));
    EXPECT_EQ(ParameterMinimum(ParameterList, n, 0), Fx(0.2));
    EXPECT_EQ(ParameterMaximum(ParameterList, n, 0), Fx(510));
    for (int i = 1; i <= ParameterCount; ++i)
        EXPECT_FALSE(ParameterList[i]->Refresh_Prm);
}

// Each case selects a model at software index 0 and reads the default, minimum and maximum from
// the rebuilt table.
TEST_F(DriveModelTest, PerModelValuesFollowTheSelectedModel)
{
    struct Case {
        int code;
        const char *id;
        double dflt, minimum, maximum;
    } cases[] = {
        {1205, "02-00", 1, 0, 600},     {220, "02-00", 25, 0, 600},
        {425, "02-00", 12.5, 0, 600},   {208, "02-01", 20.1, 0.2, 100},
        {405, "02-01", 7, 0.2, 100},    {1205, "02-04", 220, 50, 240},
        {410, "02-04", 440, 100, 480},  {201, "02-05", 0.8, 0.1, 37},
        {425, "02-05", 20, 0.1, 37},    {215, "07-13", 190, 150, 210},
        {402, "07-13", 380, 300, 420},  {203, "08-04", 380, 350, 390},
        {403, "08-04", 760, 700, 780},  {210, "11-14", 380, 300, 400},
        {420, "11-14", 760, 600, 800},  {205, "02-15", 380, 0, 65535},
        {408, "02-16", 300, 0, 65535},
        // A code outside the model list takes the first model's values.
        {999, "01-01", 220, 0.1, 255},  {999, "02-01", 1.7, 0.2, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code).arg(c.id).toStdString());
        Select(c.code, 0);
        const int n = ParameterNumber(c.id);
        // The value read here is the built default, because Select rebuilt the table for this
        // model.
        EXPECT_EQ(ParameterValue(ParameterList, n, 0, false), Fx(c.dflt));
        EXPECT_EQ(ParameterMinimum(ParameterList, n, 0), Fx(c.minimum));
        EXPECT_EQ(ParameterMaximum(ParameterList, n, 0), Fx(c.maximum));
        // Every parameter in these cases varies with the model and is flagged KVA_TOTAL.
        EXPECT_TRUE(ParameterList[n]->KVA_TOTAL);
    }
}

// Software indices 0 and 1 give the before2 defaults and indices 2–6 give the from2 defaults; the
// four FromSoftware2 parameters are visible only from index 2.
TEST_F(DriveModelTest, SoftwareVersionChoosesDefaultsAndParameters)
{
    struct Case {
        const char *id;
        double before2, from2;
    } cases[] = {
        {"04-00", 0, 1}, {"08-00", 0, 8}, {"08-05", 0, 1}, {"11-04", 0, 0.2},
        {"11-05", 0, 0.2}, {"11-06", 0, 0.2}, {"11-07", 0, 0.2},
    };
    for (int flash = 0; flash < 7; ++flash) {
        Select(1205, flash);
        for (const Case &c : cases)
            EXPECT_EQ(Parameter(c.id).Value_Index[0], Fx(flash >= 2 ? c.from2 : c.before2))
                << c.id << " software " << flash;
        for (const char *id : {"03-27", "03-28", "07-15", "07-16"}) {
            const int n = ParameterNumber(id);
            EXPECT_EQ(IsParameterVisible(ParameterList, n, 0, 0), flash >= 2) << id;
        }
    }
    // The loop ends at software index 6, so these checks read the table built for that version.
    EXPECT_EQ(Parameter("03-27").Value_Index[0], Fx(0.1));
    EXPECT_EQ(Parameter("03-27").Range_Step.Ranges[0].Ext, "kHz");
    EXPECT_EQ(Parameter("07-16").Value_Index[0], Fx(4));
}

// Checks which parameter each dependency slot points to. Several slots may share a parameter, e.g.
// the three voltage slots all point to "01-01", and unmapped slots hold -1.
TEST_F(DriveModelTest, DependencyMapsNameTheirEntries)
{
    struct Case {
        TDependencyIndex index;
        const char *id;
    } cases[] = {
        {deiControlMode, "00-00"},        {deiRunSource, "00-02"},
        {deiFrequencySource, "00-05"},    {deiFrequencyUpperLimit, "00-12"},
        {deiFrequencyLowerLimit, "00-13"}, {deiAccelerationTime1, "00-14"},
        {deiDecelerationTime1, "00-15"},  {deiJogFrequency, "00-18"},
        {deiVfSelection, "01-00"},        {deiMaximumVoltage, "01-01"},
        {deiMotorRatedVoltage, "01-01"},  {deiMotorBaseVoltage, "01-01"},
        {deiMaximumFrequency, "01-02"},   {deiMiddleFrequency2, "01-04"},
        {deiMiddleVoltage2, "01-05"},     {deiMiddleFrequency1, "01-06"},
        {deiMiddleVoltage1, "01-07"},     {deiMinimumFrequency, "01-08"},
        {deiMinimumVoltage, "01-09"},     {deiMotorRatedFrequency, "01-11"},
        {deiMotorFla, "02-01"},           {deiS1TerminalSelection, "03-00"},
        {deiS6TerminalSelection, "03-05"}, {deiFrequencyCommand0, "05-01"},
        {deiFrequencyCommand7, "05-08"},  {deiFrequencyCommand15, "05-16"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DependencyParameterMap[c.index], ParameterNumber(c.id)) << c.id;
    int assigned = 0;
    for (int i = FirstParameterDependency; i <= LastParameterDependency; ++i)
        assigned += ParameterDependencyAssigned(i);
    // 43 parameter dependency slots are assigned in the default table.
    EXPECT_EQ(assigned, 43);
    for (TDependencyIndex absent : {deiAutoTuning, deiCtValue, deiFrequencyCommand16,
                                    deiTemperatureUnits, deiS7TerminalSelection})
        EXPECT_EQ(DependencyParameterMap[absent], -1);

    // Output current and demo mode 3 both read signal 25; deiNone maps to 0 and deiWarningState
    // has no signal (-1).
    EXPECT_EQ(DependencySignalMap[deiNone], 0);
    EXPECT_EQ(DependencySignalMap[deiOutputCurrent], 25);
    EXPECT_EQ(DependencySignalMap[deiDemoMode3], 25);
    EXPECT_EQ(DependencySignalMap[deiWarningState], -1);
    // The mappings stay the same after switching to model 410 at software index 3.
    Select(410, 3);
    EXPECT_EQ(DependencyParameterMap[deiAccelerationTime1], ParameterNumber("00-14"));
    EXPECT_EQ(DependencySignalMap[deiOutputCurrent], 25);
}

// intTreeMainIndex counts groups from 1, so group 00 is tree entry 1 and group 15 is entry 16.
TEST_F(DriveModelTest, GroupTreeCountsGroups)
{
    EXPECT_EQ(Parameter("00-00").intTreeMainIndex, 1);
    EXPECT_EQ(Parameter("00-20").intTreeMainIndex, 1);
    EXPECT_EQ(Parameter("01-00").intTreeMainIndex, 2);
    EXPECT_EQ(Parameter("15-32").intTreeMainIndex, 16);
    EXPECT_EQ(Parameter("15-32").Title, "TD Current Value");
    EXPECT_EQ(Parameter("00-14").Range_Step.Ranges[0].Ext, "sec.");
    EXPECT_EQ(Parameter("00-14").SaveId, "00-14");
}

// With the true flag DriveModelText gives the rating text and with false the model name; any code
// not in the list gives "UNKNOWN".
TEST_F(DriveModelTest, DriveModelLookups)
{
    EXPECT_EQ(DriveModelText(1205, true), "0.5HP / 0.4kW 200V");
    EXPECT_EQ(DriveModelText(1205, false), "K730-2P5");
    EXPECT_EQ(DriveModelNameText(205), "K730-205");
    EXPECT_EQ(DriveModelRatingText(205), "5HP / 3.7kW 200V");
    EXPECT_EQ(DriveModelRatingText(401), "1HP / .75kW 400V");
    EXPECT_EQ(DriveModelText(999, true), "UNKNOWN");
    EXPECT_EQ(DriveModelText(999, false), "UNKNOWN");
    // Name lookup ignores case, "Unknown" falls back to the default code 1205, and an unlisted
    // name gives -1.
    EXPECT_EQ(DriveModelCodeFromName("k730-401"), 401);
    EXPECT_EQ(DriveModelCodeFromName("K730-2P5"), 1205);
    EXPECT_EQ(DriveModelCodeFromName("Unknown"), 1205);
    EXPECT_EQ(DriveModelCodeFromName("K730-999"), -1);
    // The second argument is what the index lookup returns when the code is not in the list, e.g.
    // 999 with fallback 1 gives 1.
    EXPECT_EQ(DriveModelIndexFromCode(420, 0), 17);
    EXPECT_EQ(DriveModelIndexFromCode(1205, 0), 1);
    EXPECT_EQ(DriveModelIndexFromCode(999, 0), 0);
    EXPECT_EQ(DriveModelIndexFromCode(999, 1), 1);
    // The pair covers codes 200 to 210, so 205 falls inside and 211 does not.
    EXPECT_TRUE(ModelCodeInRange(TInvNum{210, 200}, 205));
    EXPECT_FALSE(ModelCodeInRange(TInvNum{210, 200}, 211));
    // An entry without ": " has neither name nor rating.
    DriveModelList[2]->InvStr = "K730-201";
    EXPECT_EQ(DriveModelText(201, false), "UNKNOWN");
}

// Checks each software entry's number, value and texts, e.g. value 1740 shows as "1.740" and is
// named "1.74 Software".
TEST_F(DriveModelTest, SoftwareVersionTexts)
{
    const struct {
        int index, flashNum;
        const char *name, *display;
    } expected[] = {
        {0, 0, "Standard Software", "STD"},  {1, 422, "0.42 Software", "0.422"},
        {2, 1740, "1.74 Software", "1.740"}, {3, 1840, "1.84 Software", "1.840"},
        {4, 1850, "1.85 Software", "1.850"}, {5, 1860, "1.86 Software", "1.860"},
        {6, 1870, "1.87 Software", "1.870"},
    };
    for (const auto &e : expected) {
        const FLASH_REC *rec = FlashList[size_t(e.index)].get();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->Num, e.index);
        EXPECT_EQ(rec->FlashNum, e.flashNum);
        EXPECT_EQ(rec->FlashStr, e.name);
        EXPECT_EQ(rec->FlashVersionDisplay, e.display);
    }
    // A decimal comma shows in the version texts.
    ApplyNumberFormat(QLatin1Char(','), QLatin1Char('.'), QString(), QString());
    // The old entries are dropped and FlashCount is zeroed, so that BuildFlashVersionList creates
    // the texts again with the new separator.
    for (auto &flash : FlashList)
        flash.reset();
    FlashCount = 0;
    BuildFlashVersionList();
    EXPECT_EQ(FlashList[2]->FlashVersionDisplay, "1,740");
    EXPECT_EQ(FlashList[2]->FlashStr, "1,74 Software");
    // Puts back the point as the decimal separator so that later tests see the normal format.
    ApplyNumberFormat(QLatin1Char('.'), QLatin1Char(','), QString(), QString());
}

TEST_F(DriveModelTest, FormatValueTemplateSubstitutesOnlyGivenValues)
{
    // Placeholders match regardless of case, and a placeholder with no value given, such as %p3%,
    // stays in the text.
    EXPECT_EQ(FormatValueTemplate("%P1% to %p2% (%p3%)", {Fx(1.5), Fx(2)}, 2), "1.50 to 2.00 (%p3%)");
    EXPECT_EQ(FormatValueTemplate("%p1%", {}, 2), "%p1%");
    // With zero decimals the value gets only the thousands separator: 12345 becomes "12,345".
    EXPECT_EQ(FormatValueTemplate1(0, Fx(12345)), "12,345");
}

// The 2xx codes and 1205 are class 1 and the 4xx codes are class 2; 300 and 200 give class 0.
TEST_F(DriveModelTest, VoltageClasses)
{
    struct Case {
        int code;
        uint8_t voltageClass;
    } cases[] = {{1205, 1}, {201, 1}, {215, 1}, {220, 1}, {401, 2}, {425, 2}, {300, 0}, {200, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(DriveVoltageClass(c.code), c.voltageClass) << c.code;
    DriveModelCode = 1205;
    ScannedModelCode = 215;
    EXPECT_TRUE(IsSameVoltageClass());
    ScannedModelCode = 425;
    EXPECT_FALSE(IsSameVoltageClass());
    // With model 300 (class 0) and scanned model 301 the voltage classes do not count as the same.
    DriveModelCode = 300;
    ScannedModelCode = 301;
    EXPECT_FALSE(IsSameVoltageClass());
    // The two default classes are opposites: the 60 Hz check is true exactly when the 50 Hz flag
    // is false.
    Is50HzDefaultClass = true;
    EXPECT_FALSE(Is60HzDefaultClass());
    Is50HzDefaultClass = false;
    EXPECT_TRUE(Is60HzDefaultClass());
}

// Installs callbacks that record captions and count refreshes; the third service is left empty.
TEST_F(DriveModelTest, BuildRefreshesTheMainWindowOnlyOnceStarted)
{
    QStringList captions;
    int refreshes = 0;
    InstallModelServices({[&](const QString &c) { captions.append(c); }, [&] { ++refreshes; }, {}});
    BuildDriveTables(RebuildMode);
    // Before ApplicationStarted a rebuild sets the caption but never refreshes the main window.
    EXPECT_EQ(refreshes, 0);
    ApplicationStarted = true;
    SelectedParameterIndex = 12;
    BuildDriveTables(RebuildMode);
    EXPECT_EQ(refreshes, 1);
    // A rebuild after start-up clears the parameter selection, and each of the two builds sets the
    // caption once.
    EXPECT_EQ(SelectedParameterIndex, 0);
    EXPECT_EQ(captions, QStringList({"K730 Desk Software", "K730 Desk Software"}));
}

TEST_F(DriveModelTest, ARebuildForAnotherDriveTypeForgetsTheProjectFile)
{
    // The first case is filled from the globals as they stand, so it selects the drive type
    // already set; the other cases each differ from the selection before them.
    const struct {
        const char *name;
        int modelCode, flashIndex;
        uint16_t softwareVersion;
        bool forgotten;
    } cases[] = {
        {"the same drive type (defaults restored)", DriveModelCode, FlashIndex, SelectedSoftwareVersion, false},
        {"another model", 401, FlashIndex, SelectedSoftwareVersion, true},
        {"another software", 401, 2, 1740, true},
        {"both back", DefaultDriveModelCode, 0, 0, true},
    };
    for (const auto &c : cases) {
        // Each case starts with a project file name, so the check shows whether that selection
        // cleared it.
        CurrentFileName = QStringLiteral("/projects/pump.K730Proj");
        SelectedSoftwareVersion = c.softwareVersion;
        Select(c.modelCode, c.flashIndex);
        EXPECT_EQ(CurrentFileName.isEmpty(), c.forgotten) << c.name;
    }
    // Clears the name so it does not carry into later tests.
    CurrentFileName.clear();
}

// After freeing, the counts and lists are empty, indexing returns null, every software entry is
// gone, and lookups find no model.
TEST_F(DriveModelTest, FreeDriveTablesLeavesNothingBehind)
{
    // The text and recent file are filled in first, so the later checks show that freeing also
    // clears them.
    ProjectInfoLines[3].LINE = "line";
    RecentProjectFiles[0] = "a.K730Proj";
    FreeDriveTables();
    EXPECT_EQ(ParameterCount, 0);
    EXPECT_EQ(SignalCount, 0);
    EXPECT_EQ(FlashCount, 0);
    EXPECT_EQ(DriveModelCount, 0);
    EXPECT_EQ(ParameterList.count(), 0);
    EXPECT_EQ(SignalList.count(), 0);
    EXPECT_EQ(DriveModelList.count(), 0);
    EXPECT_EQ(ParameterList[1], nullptr);
    EXPECT_EQ(DriveModelList[1], nullptr);
    for (const auto &flash : FlashList)
        EXPECT_EQ(flash, nullptr);
    EXPECT_TRUE(ProjectInfoLines[3].LINE.isEmpty());
    EXPECT_TRUE(RecentProjectFiles[0].isEmpty());
    EXPECT_FALSE(IsValidParameterIndex(ParameterList, 1));
    EXPECT_EQ(DriveModelText(1205, true), "UNKNOWN");
}

TEST_F(DriveModelTest, ResetGivesStartValues)
{
    // Every value is changed from its start value first, so the checks show that ResetDriveData
    // puts it back.
    BusyCount = 3;
    ProjectModified = true;
    DriveOnline = true;
    KeypadTurn = 2;
    ProjectInfoLines[0].LINE = "x";
    NetworkNodes[5] = STAT_REC{true, 1870, "drive"};
    ResetDriveData();
    EXPECT_EQ(BusyCount, 0);
    EXPECT_FALSE(ProjectModified);
    EXPECT_FALSE(DriveOnline);
    EXPECT_EQ(KeypadTurn, 1);
    EXPECT_TRUE(ProjectInfoLines[0].LINE.isEmpty());
    EXPECT_FALSE(NetworkNodes[5].NODE_ID);
    EXPECT_EQ(NetworkNodes[5].SREV, 0);
    EXPECT_EQ(NetworkNodes[5].STR1, "drive");  // kept, as the reset leaves it
    EXPECT_EQ(ParameterCount, 0);
    // The folders are stored without a trailing separator.
    EXPECT_FALSE(ProgramFolder.endsWith('/'));
    EXPECT_FALSE(TempFolder.endsWith('/'));
}

TEST(DriveModelReset, FoldersLoseTheirTrailingSeparator)
{
    // Both backslash and slash endings are removed, and a path without one is returned unchanged.
    EXPECT_EQ(WithoutTrailingSeparator("C:\\K730\\"), "C:\\K730");
    EXPECT_EQ(WithoutTrailingSeparator("/opt/k730/"), "/opt/k730");
    EXPECT_EQ(WithoutTrailingSeparator("/opt/k730"), "/opt/k730");
}

TEST(DriveModelReset, EqualSeparatorsBecomePointAndComma)
{
    // When both separators are the same, the decimal separator becomes a point and the thousands
    // separator a comma; the date format is kept as given.
    ApplyNumberFormat(QLatin1Char(','), QLatin1Char(','), "dd.MM.yy", "HH:mm");
    EXPECT_EQ(LocalDecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(LocalThousandSeparator, QLatin1Char(','));
    EXPECT_EQ(LocalShortDateFormat, "dd.MM.yy");
    InitNumberFormatFrom(QLocale(QLocale::German));
    EXPECT_EQ(LocalDecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(LocalThousandSeparator, QLatin1Char('.'));
    // Ends with the C locale so that the point decimal separator is back for later tests.
    InitNumberFormatFrom(QLocale::c());
    EXPECT_EQ(LocalDecimalSeparator, QLatin1Char('.'));
}
