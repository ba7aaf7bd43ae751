// Flash parameter-definition files on small synthetic files. With the compiled-in version
// list the program only loads them for a version beyond it; these tests call the loader
// directly.

#include "FileFixture.h"

#include <QStandardPaths>

namespace {

// A number line has 18 fields and ends in ';'. Identifier A1-08 lands on parameter "00-08". Its
// fields give range up to 400, defaults of 50, help type 3 and a set RUNNING flag. In the flags
// V,V,v,x, lower-case v counts as set and x as cleared.
const QString FreqLine = QStringLiteral("A1-08,Comm Freq,Hz,8,50,50,50,50,0,400,100,V,V,v,x,0,R,3;");
// A list parameter, type 1, followed by its items between the list markers. Text after an item's
// ';' is ignored. Item 01's flags V,V,v,x become ENABLE_A {1, 1, 1, 0, 0}.
const QStringList ModeLines{QStringLiteral("A1-00,Control Mode,,0,0,0,1,1,0,1,1,V,V,V,V,1,n,1;"),
                            QStringLiteral("[LIST START]"), QStringLiteral("00:V/F,V,V,V,V;"),
                            QStringLiteral("01:Vector,V,V,v,x; trailing text"),
                            QStringLiteral("[LIST END]")};

// Header, one default line, then the given parameter lines (the first is line 13).
QStringList FlashFile(const QStringList &parameterLines, const QStringList &monitorLines = {})
{
    QStringList lines{"[FLASH FILE INFORMATION]", "anything, not read", "[flash no.]", "7",
                      "[FLASH NAME]", "Special 7", "[CASE TITLE]", "case a", "case b",
                      "[DEFAULT PARAMETERS]", "a1-14,20,30,40,50;", "[FLASH PARAMETERS]"};
    lines += parameterLines;
    if (!monitorLines.isEmpty())
        lines << "[FLASH MONITOR]" << monitorLines;
    return lines;
}

} // namespace

// ProgramFolder points at the test directory, so LoadFlashFile finds the written 0007.K73 there.
class FlashFileTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        ProgramFolder = m_dir.path();
    }
    // Mode 1 applies the file; mode 0, used in CheckModeChangesNothing, only reads it.
    bool Load(const QStringList &lines, int mode = 1)
    {
        WriteLines(path("0007.K73"), lines);
        return LoadFlashFile("0007.K73", ParameterList, mode);
    }
};

// The name is the number padded with zeros to four digits.
TEST_F(FlashFileTest, FileNames)
{
    EXPECT_EQ(FlashFileName(7), "0007.K73");
    EXPECT_EQ(FlashFileName(42), "0042.K73");
    EXPECT_EQ(FlashFileName(1870), "1870.K73");
}

TEST_F(FlashFileTest, ValidFileOverwritesDefinitions)
{
    const int freq = ParameterNumber("00-08");
    const int mode = ParameterNumber("00-00");
    const int accel = ParameterNumber("00-14");
    // The file carries no transfer or edit values, so these two must survive the load.
    ParameterList[freq]->Value_Index[TransferColumn] = Fx(12.5);
    ParameterList[freq]->Value_Index[EditColumn] = Fx(13.5);
    ScopedMessageAnswerer answers;
    ASSERT_TRUE(Load(FlashFile(QStringList{FreqLine} + ModeLines,
                               {"U1-02,Output Freq,Hz,63,0,0,0,0,INVRC01,MAXINPV,100,V,V,V,V,12,n,1;"})));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_EQ(FileSoftwareVersion, 7);
    EXPECT_EQ(CaseTitle1, "CASE A");
    EXPECT_EQ(CaseTitle2, "CASE B");

    const PRM_REC &f = *ParameterList[freq];
    EXPECT_EQ(f.Title, "Comm Freq");
    EXPECT_EQ(f.PARAMETER_ID, "00-08");
    EXPECT_EQ(f.SaveId, "00-08");
    EXPECT_EQ(RangeValue(f.Range_Step, 2), Fx(400));
    EXPECT_EQ(ParameterUnitText(ParameterList, freq, 0), "Hz");
    EXPECT_EQ(f.Value_Index[0], Fx(50));
    EXPECT_EQ(f.Value_Index[DefaultColumn], Fx(50));
    EXPECT_EQ(f.Value_Index[TransferColumn], Fx(12.5));  // not carried by the file
    EXPECT_EQ(f.Value_Index[EditColumn], Fx(13.5));
    EXPECT_TRUE(f.Visible_M1[2]);
    EXPECT_FALSE(f.Visible_M1[3]);
    EXPECT_TRUE(f.RUNNING);
    EXPECT_EQ(f.HELP_TYPE, 3);
    // The loaded definition is flagged at LastFlashIndex + 1 and at 255, but not at LastFlashIndex
    // itself.
    EXPECT_FALSE(f.FLASHNO_INDEX.test(size_t(LastFlashIndex)));
    EXPECT_TRUE(f.FLASHNO_INDEX.test(size_t(LastFlashIndex) + 1));
    EXPECT_TRUE(f.FLASHNO_INDEX.test(255));

    const PRM_REC &m = *ParameterList[mode];
    ASSERT_EQ(m.ValueSTR.TOTAL, 2);
    EXPECT_EQ(m.ValueSTR.STRARRAY, QStringList({"00:V/F", "01:Vector"}));
    EXPECT_EQ(m.ValueSTR.TRVALUE[1], 1);
    EXPECT_EQ(m.ValueSTR.ENABLE_A[1], (std::array<uint8_t, 5>{1, 1, 1, 0, 0}));

    const PRM_REC &a = *ParameterList[accel];
    EXPECT_EQ(a.Value_Index[1], Fx(30));
    EXPECT_EQ(a.Value_Index[DefaultColumn], a.Value_Index[ValueColumn]);

    // The monitor line U1-02 overwrites signal 2. Its symbolic minimum and maximum words resolve
    // to -999999 and 1000000.
    const PRM_REC &s = *SignalList[2];
    EXPECT_EQ(s.Title, "Output Freq");
    EXPECT_EQ(RangeValue(s.Range_Step, 1), Fx(-999999));
    EXPECT_EQ(RangeValue(s.Range_Step, 2), Fx(1000000));
    EXPECT_EQ(s.EDIT_TYPE, 12);
    EXPECT_TRUE(s.FLASHNO_INDEX.test(5));
    EXPECT_FALSE(s.FLASHNO_INDEX.test(4));
}

// Check mode leaves the titles untouched, including CaseTitle1.
TEST_F(FlashFileTest, CheckModeChangesNothing)
{
    const int freq = ParameterNumber("00-08");
    const QString title = ParameterList[freq]->Title;
    ASSERT_TRUE(Load(FlashFile({FreqLine}), 0));
    EXPECT_EQ(ParameterList[freq]->Title, title);
    EXPECT_EQ(CaseTitle1, "CASE Parameters P1");
}

// Number fields accept symbolic names, in lower case too, and a name plus an offset. The
// expectations give what each resolves to.
TEST_F(FlashFileTest, SymbolicWords)
{
    const int freq = ParameterNumber("00-08");
    ASSERT_TRUE(Load(FlashFile({"A1-08,F,Hz,8,INVRCI4+5,INVRC01,mininpv,-999990,MINDCBUS,INVRC20,1,V,V,V,V,0,n,1;"})));
    const PRM_REC &f = *ParameterList[freq];
    EXPECT_EQ(f.Value_Index[0], Fx(-999995));
    EXPECT_EQ(f.Value_Index[1], Fx(-999999));
    EXPECT_EQ(f.Value_Index[2], Fx(-1000000));
    EXPECT_EQ(RangeValue(f.Range_Step, 1), Fx(-1000001));
    EXPECT_EQ(RangeValue(f.Range_Step, 2), Fx(999989));
}

TEST_F(FlashFileTest, LineErrorsEndTheLoad)
{
    // Eighty-one items numbered 00 to 50 hex, on separate lines once split.
    const QString item81 = [] {
        QStringList items;
        for (int v = 0; v <= 80; ++v)
            items << QString::asprintf("%02X:Item,V,V,V,V;", v);
        return items.join('\n');
    }();
    struct Case {
        const char *name;
        QStringList parameterLines;
        QStringList monitorLines;
        QString message;  // after the file name
    };
    const QString end = QStringLiteral(", flash file not loaded!");
    const Case cases[] = {
        {"19 fields", {"A1-08,F,Hz,8,50,50,50,50,0,400,100,V,V,V,V,0,n,1,9;"}, {},
         " To many variables in Parameter line 13 Error, flash file not loaded!"},
        {"17 fields", {"A1-08,F,Hz,8,50,50,50,50,0,400,100,V,V,V,V,0,n;"}, {},
         " To few variables in Parameter line 13 Error, flash file not loaded!"},
        {"empty last field", {"A1-08,F,Hz,8,50,50,50,50,0,400,100,V,V,V,V,0,n,;"}, {},
         " To few variables in Parameter line 13 Error, flash file not loaded!"},
        {"minimum above maximum", {"A1-08,F,Hz,8,50,50,50,50,500,400,100,V,V,V,V,0,n,1;"}, {},
         " Range check Error in line : 13" + end},
        {"divisor 3", {"A1-08,F,Hz,8,50,50,50,50,0,400,3,V,V,V,V,0,n,1;"}, {},
         " Default value not in range in Line : 13" + end},
        {"INVRSTEP divisor", {"A1-08,F,Hz,8,50,50,50,50,0,400,INVRSTEP,V,V,V,V,0,n,1;"}, {},
         " Default value not in range in Line : 13" + end},
        {"default above maximum", {"A1-08,F,Hz,8,50,50,500,50,0,400,100,V,V,V,V,0,n,1;"}, {},
         " Default value not in range in Line : 13" + end},
        {"unreadable number", {"A1-08,F,Hz,8,50,-,50,50,0,400,100,V,V,V,V,0,n,1;"}, {},
         " Number error in line : 13" + end},
        {"unreadable address", {FreqLine, "A1-09,F,Hz,x,50,50,50,50,0,400,100,V,V,V,V,0,n,1;"}, {},
         " Number error in line : 14" + end},
        {"unknown type", {"A1-08,F,Hz,8,50,50,50,50,0,400,100,V,V,V,V,5,n,1;"}, {},
         " Unknown Type specified in Line : 13" + end},
        {"list as number", {"A1-00,F,,0,0,0,0,0,0,1,1,V,V,V,V,0,n,1;"}, {},
         " Parameter is a Drop Down List in line : 13" + end},
        {"number as list", {"A1-08,F,Hz,8,0,0,0,0,0,1,1,V,V,V,V,1,n,1;", "[LIST START]"}, {},
         " Parameter is not a Drop Down List in line : 13" + end},
        {"bad identifier", {"Z1-08,F,Hz,8,50,50,50,50,0,400,100,V,V,V,V,0,n,1;"}, {},
         " Unknown Parameter line : 13" + end},
        {"monitor number 45", {}, {"U1-45,F,Hz,8,0,0,0,0,0,400,100,V,V,V,V,0,n,1;"},
         " Unknown Parameter line : 14" + end},
        {"no such parameter", {"F9-99,F,Hz,8,50,50,50,50,0,400,100,V,V,V,V,0,n,1;"}, {},
         " UNKNOWN PARAMETER : LIST F9-99! file not loaded!"},
        {"no such signal", {}, {"U1-44,F,Hz,8,0,0,0,0,0,400,100,V,V,V,V,0,n,1;"},
         " UNKNOWN MONITOR PARAMETER : LIST U1-44! flash file not loaded!"},
        {"list at the end", {ModeLines[0]}, {}, " Unexpected end of flash file! flash file not loaded"},
        {"list header", {ModeLines[0], "[LIST BEGIN]"}, {},
         " LIST HEADER DOES NOT MATCH : LIST A1-00 flash file not loaded!"},
        {"list not ascending", {"A1-00,F,,0,0,0,0,0,0,5,1,V,V,V,V,1,n,1;", "[LIST START]", "00:A,V,V,V,V;", "02:B,V,V,V,V;", "01:C,V,V,V,V;"}, {},
         " LIST ERROR, NOT IN ASCENDING ORDER! : LIST A1-00! Flash file not loaded!"},
        {"list item out of range", {ModeLines[0], "[LIST START]", "00:A,V,V,V,V;", "05:B,V,V,V,V;"}, {},
         " LIST ERROR, LIST ITEM NOT IN SPECIFIED RANGE! : LIST A1-00! Flash file not loaded!"},
        {"short item", {ModeLines[0], "[LIST START]", "00"}, {},
         " LIST ITEM ERROR : LIST A1-00! Flash file not loaded!"},
        {"item identification", {ModeLines[0], "[LIST START]", "0G:A,V,V,V,V;"}, {},
         " LIST ITEM IDENTIFICATION ERROR : LIST A1-00! flash file not loaded!"},
        {"item fields", {ModeLines[0], "[LIST START]", "00:A,V,V,V;"}, {}, " LIST ITEM ERROR : LIST A1-00!"},
        {"no items", {ModeLines[0], "[LIST START]", "[LIST END]"}, {},
         " LIST CONTAINS NO ITEMS : LIST A1-00 flash file not loaded!"},
        {"default not listed", {"A1-00,F,,0,1,1,1,1,0,1,1,V,V,V,V,1,n,1;", "[LIST START]", "00:A,V,V,V,V;", "01:B,x,x,x,x;", "[LIST END]"}, {},
         " DEFAULT VALUE NOT IN LIST : LIST A1-00!"},
        {"list not ended", {ModeLines[0], "[LIST START]", "00:A,V,V,V,V;"}, {},
         " Unexpected end of flash file! flash file not loaded!"},
        {"too many items", {"A1-00,F,,0,0,0,0,0,0,255,1,V,V,V,V,1,n,1;", "[LIST START]", item81, "[LIST END]"}, {},
         " MAX. NUMBER OF ITEMS EXCEEDED : LIST A1-00! flash file not loaded!"},
    };
    // Each case must fail with exactly one message: the file name followed by the case's text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = FlashFile(c.parameterLines, c.monitorLines);
        // Joining and splitting turns the multi-line item block into one list entry per line, so
        // the line numbers match the file.
        lines = lines.join('\n').split('\n');
        ScopedMessageAnswerer answers;
        EXPECT_FALSE(Load(lines));
        EXPECT_EQ(answers.texts(), QStringList{"0007.K73" + c.message});
        // The tables are rebuilt and ProgramFolder set again, so every case starts from the
        // compiled-in definitions.
        FreeDriveTables();
        InitializeDriveModel();
        ProgramFolder = m_dir.path();
    }
}

TEST_F(FlashFileTest, HeaderErrors)
{
    const QString before = QStringLiteral(" Information must be set before parameter section!, flash file not loaded!");
    struct Case {
        const char *name;
        QStringList lines;
        QStringList messages;  // after the file name
    };
    const Case cases[] = {
        {"no name, no parameters", {"[FLASH NO.]", "7"}, {" FLASH NAME INFORMATION MISSING! flash file not loaded!"}},
        {"no version, no parameters", {"[FLASH NAME]", "x"}, {" Software Version MISSING! flash file not loaded!"}},
        {"parameters before the name", {"[FLASH NO.]", "7", "[FLASH PARAMETERS]", FreqLine}, {" FLASH NAME" + before}},
        {"parameters before both", {"[FLASH PARAMETERS]"}, {" Software Version" + before, " FLASH NAME" + before}},
        {"seven-digit version", {"[FLASH NO.]", "1234567"}, {" FLASH NO. line Error, flash file not loaded!"}},
        {"six-digit version", {"[FLASH NO.]", "123456"}, {" FLASH NO. line Error, flash file not loaded!"}},
        {"version without digits", {"[FLASH NO.]", "V7"}, {" FLASH NO. line Error, flash file not loaded!"}},
        {"lower-case parameter section is not one", {"[FLASH NO.]", "1 2", "[FLASH NAME]", "x", "[flash parameters]", "A1-08,nonsense"}, {}},
        {"default line fields", {"[DEFAULT PARAMETERS]", "A1-14,20,30,40,50,60;"},
         {" To many variables in Parameter line 2 Error, flash file not loaded!"}},
        {"default out of range", {"[DEFAULT PARAMETERS]", "A1-14,20,30,40,99999;"},
         {" Default value not in range in Line : 2, flash file not loaded!"}},
        {"default not a number", {"[DEFAULT PARAMETERS]", "A1-14,20,30,40,5.5;"},
         {" Number error in line : 2, flash file not loaded!"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedMessageAnswerer answers;
        const bool loaded = Load(c.lines);
        QStringList expected;
        for (const QString &m : c.messages)
            expected << "0007.K73" + m;
        EXPECT_EQ(answers.texts(), expected);
        // The load succeeds exactly when no message is expected, as with the ignored lower-case
        // parameter section.
        EXPECT_EQ(loaded, c.messages.isEmpty());
    }
}

TEST_F(FlashFileTest, MissingFileAndUserDataFolder)
{
    ScopedMessageAnswerer answers;
    // A file missing from both folders fails with a single read-access message.
    EXPECT_FALSE(LoadFlashFile("0008.K73", ParameterList, 1));
    EXPECT_EQ(answers.texts(), QStringList{"Unable to open file for read access."});

    // Qt's test mode moves the standard locations away from the real user data. The load then
    // finds the file in the writable application-data folder. Test mode is switched off again at
    // the end.
    QStandardPaths::setTestModeEnabled(true);
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(userFolder));
    WriteLines(QDir(userFolder).filePath("0008.K73"), FlashFile({FreqLine}));
    answers.clear();
    EXPECT_TRUE(LoadFlashFile("0008.K73", ParameterList, 1));
    EXPECT_TRUE(answers.texts().isEmpty());
    QFile::remove(QDir(userFolder).filePath("0008.K73"));
    QStandardPaths::setTestModeEnabled(false);
}
