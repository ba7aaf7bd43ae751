// Project and recovery backup files: the exact written layout, round trips over every
// model and software version, and the reader's handling of every kind of line.

#include "FileFixture.h"
#include "VarDriveTexts.h"

namespace {

// Program settings that differ from the defaults: the last enabled option or the maximum.
void SetDistinctProgramValues()
{
    // Rows are numbered from 1 to ParameterCount. Moving every settable row away from its default
    // makes the round trip meaningful: the transfer column is reset to defaults before reading, so
    // only values that really came from the file can match.
    for (int n = 1; n <= ParameterCount; ++n) {
        if (IsComboParameter(ParameterList, n)) {
            const TOptionChoices choices = ParameterOptionChoices(ParameterList, n, ValueColumn);
            // Choices are tried from the last one down. The first that passes the range check is
            // stored and the loop stops. If none passes, the row keeps its value.
            for (qsizetype i = choices.items.size() - 1; i >= 0; --i) {
                const Currency value = Currency::fromInt(choices.items[i].value);
                if (IsValueInRange(ParameterList, n, ValueColumn, value)) {
                    SetParameterColumnValue(ParameterList, n, ValueColumn, false, value);
                    break;
                }
            }
        } else if (!IsTextParameter(ParameterList, n)) {
            // Text parameters are left unchanged. Every other number row takes its maximum for the
            // value column.
            SetParameterColumnValue(ParameterList, n, ValueColumn, false,
                                    ParameterMaximum(ParameterList, n, ValueColumn));
        }
    }
}

// Picks the rows the round trip compares. A row needs a non-empty SaveId, must not be
// MONITOR_ONLY, and must have the current FlashIndex bit set in FLASHNO_INDEX. The last two tests
// match the rows the writing tests find missing from the file.
bool IsWritten(int n)
{
    const PRM_REC *rec = ParameterList[n];
    return !rec->SaveId.isEmpty() && !rec->MONITOR_ONLY && rec->FLASHNO_INDEX.test(size_t(FlashIndex));
}

} // namespace

class ProjectFileTest : public FileTest {
protected:
    void SelectVersion(int modelCode, int flashIndex)
    {
        Select(modelCode, flashIndex);
        // SelectedSoftwareVersion is taken from the chosen flash entry, so the value read back
        // into FileSoftwareVersion can be compared with it.
        SelectedSoftwareVersion = uint16_t(FlashList[size_t(flashIndex)]->FlashNum);
    }
    // Header lines of a file for K730-2P5, software 1870, followed by parameter lines.
    static QStringList FileWith(const QStringList &parameterLines)
    {
        QStringList lines{"[FILE INFO]", "", "FILE TYPE  : KAPO K730 FILE 1.8.0.1",
                          "DATE       : 3/14/26", "", "[DRIVE TYPE]", "", "K730-2P5", "",
                          "[FLASH NO.]", "", "1870", "", "[PARAMETERS K730]", ""};
        return lines + parameterLines;
    }
};

TEST_F(ProjectFileTest, FreshProjectIsWrittenByteForByte)
{
    // Model code 1205 with flash index 6 gives the header that the data file name fresh_2P5_1870
    // refers to.
    SelectVersion(1205, 6);
    ScopedMessageAnswerer answers;
    // Answering No to the save question skips the information dialog. The answerer also records
    // each message text, so the question itself can be checked.
    answers.answer(MessageButton::No);
    ASSERT_TRUE(WriteProjectFile(ParameterList, path("fresh.K730Proj")));
    EXPECT_EQ(answers.texts(),
              QStringList{"Would you like to change or view the project information before saving this file?"});
    const QByteArray written = ReadBytes(path("fresh.K730Proj"));
    EXPECT_EQ(written, DataFile("fresh_2P5_1870.K730Proj"));
    // The line forms, spelled out.
    EXPECT_TRUE(written.contains("\r\n00-00=0;" + QByteArray(25, ' ') + "Control Mode Selection"
                                 + QByteArray(8, ' ') + " - 00:V/F Mode\r\n"));
    EXPECT_TRUE(written.contains("\r\n00-08=60.00;" + QByteArray(14, ' ')
                                 + "Hz     Communication Freq. Command\r\n"));
    // With no project information held, no [PROJECT NAME] section is written.
    EXPECT_FALSE(written.contains("[PROJECT NAME]"));
    EXPECT_FALSE(written.contains("\r\n09-02="));  // MONITOR_ONLY
}

TEST_F(ProjectFileTest, ParametersOutsideTheSoftwareAreNotWritten)
{
    SelectVersion(1205, 0);
    // Precondition: 03-27 is absent from software index 0. The listing for index 0 must leave it
    // out, and the listing for index 6 must contain it.
    ASSERT_FALSE(Parameter("03-27").FLASHNO_INDEX.test(0));
    const QStringList lines = ProjectFileLines(ParameterList, false);
    // Entry 11 of the listing is the version line, after the file info, drive type and [FLASH NO.]
    // rows with their blanks. It holds 0 for flash index 0.
    EXPECT_EQ(lines[11], "0");
    EXPECT_FALSE(lines.join('\n').contains("\n03-27="));
    SelectVersion(1205, 6);
    EXPECT_TRUE(ProjectFileLines(ParameterList, false).join('\n').contains("\n03-27="));
}

TEST_F(ProjectFileTest, ProjectInformationIsWrittenAfterAcceptAndAfterNo)
{
    SelectVersion(1205, 6);
    const QByteArray expected = DataFile("info_2P5_1870.K730Proj");
    ASSERT_FALSE(expected.isEmpty());
    // Accepting the dialog stores what the user typed.
    TModelServices services;
    // The installed dialog hook fills the name, the user and two information lines, one with
    // leading spaces and a non-ASCII character. It returns true, as an accepted dialog does.
    services.editProjectInformation = [] {
        CurrentProjectName = QStringLiteral("Pump station 3");
        CurrentUserName = QStringLiteral("J. Smith");
        ProjectInfoLines[0].LINE = QStringLiteral("Line one");
        ProjectInfoLines[2].LINE = QStringLiteral("  indented, with \xe4");
        return true;
    };
    InstallModelServices(services);
    {
        ScopedMessageAnswerer answers;
        answers.answer(MessageButton::Yes);
        ASSERT_TRUE(WriteProjectFile(ParameterList, path("accepted.K730Proj")));
    }
    // The data file holds the expected bytes for exactly this information.
    EXPECT_EQ(ReadBytes(path("accepted.K730Proj")), expected);
    // Declining keeps the information held in memory.
    ScopedMessageAnswerer answers;
    answers.answer(MessageButton::No);
    ASSERT_TRUE(WriteProjectFile(ParameterList, path("declined.K730Proj")));
    // The second save answers No, so no dialog runs, yet the bytes match the accepted save. What
    // the first save stored stays in memory and is written again.
    EXPECT_EQ(ReadBytes(path("declined.K730Proj")), expected);
}

TEST_F(ProjectFileTest, CancelledDialogWithoutInformationWritesNoSections)
{
    SelectVersion(1205, 6);
    int shown = 0;
    TModelServices services;
    // The hook counts its calls and returns false, as a cancelled dialog would.
    services.editProjectInformation = [&] {
        ++shown;
        return false;
    };
    InstallModelServices(services);
    ScopedMessageAnswerer answers;
    answers.answer(MessageButton::Yes);
    ASSERT_TRUE(WriteProjectFile(ParameterList, path("c.K730Proj")));
    EXPECT_EQ(shown, 1);
    // A cancelled dialog with nothing stored writes the same bytes as a save without information.
    EXPECT_EQ(ReadBytes(path("c.K730Proj")), DataFile("fresh_2P5_1870.K730Proj"));
}

TEST_F(ProjectFileTest, FailedWriteReportsAndKeepsNothingHalfWritten)
{
    ScopedMessageAnswerer answers;
    // The write fails because the target folder does not exist. The reported message puts the
    // reason after a \r: the path followed by ": the folder does not exist".
    EXPECT_FALSE(WriteProjectFile(ParameterList, path("missing/folder.K730Proj")));
    // The message, and why on its second line.
    EXPECT_TRUE(answers.texts().contains("Unable to open file for write access.\r" + path("missing/folder.K730Proj")
                                         + ": the folder does not exist"))
        << answers.texts().join(u'\n').toStdString();
    // A folder in the file's place cannot be replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("taken.K730Proj"));
    // A directory already named like the target makes the write fail, and the directory is left in
    // place rather than replaced.
    EXPECT_FALSE(WriteProjectFile(ParameterList, path("taken.K730Proj")));
    EXPECT_TRUE(QFileInfo(path("taken.K730Proj")).isDir());
}

TEST_F(ProjectFileTest, RoundTripForEveryModelAndSoftwareUnderBothLocales)
{
    // Every model and software pair is written and read back under both en_US and de_DE. These
    // locales swap decimal and group separators, so a locale mismatch between writer and reader
    // would show here.
    for (const char *localeName : {"en_US", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(localeName)));
        // InitNumberFormatFrom is called after each change so the code's number format follows the
        // new default locale.
        InitNumberFormatFrom(QLocale());
        for (int model = 1; model <= DriveModelCount; ++model) {
            for (int index = 0; index < FlashCount; ++index) {
                // The lowest code of each model's InvNum range selects that model.
                const int code = DriveModelList[model]->InvNum.Minimum;
                SCOPED_TRACE(testing::Message() << localeName << " model " << code << " index " << index);
                SelectVersion(code, index);
                SetDistinctProgramValues();
                const QString file = path("trip.K730Proj");
                ScopedMessageAnswerer answers;
                answers.answer(MessageButton::No);
                ASSERT_TRUE(WriteProjectFile(ParameterList, file));
                // Resetting the transfer column to defaults means a value can only match the
                // written one if the reader stored it.
                for (int n = 1; n <= ParameterCount; ++n)
                    CopyValueColumnRaw(ParameterList, n, DefaultColumn, false, TransferColumn);

                ASSERT_TRUE(ReadProjectFile(file, ParameterList, false));
                EXPECT_EQ(FileSoftwareVersion, SelectedSoftwareVersion);
                // The two different fallbacks, -1 and -2, keep two unknown codes from comparing
                // equal just because both fell back.
                EXPECT_EQ(DriveModelIndexFromCode(FileDriveModelCode, -1), DriveModelIndexFromCode(code, -2));
                ASSERT_TRUE(ReadProjectFile(file, ParameterList, true));
                // Exactly one message arrives across the write and both reads: the save question.
                // Neither read reported anything.
                EXPECT_EQ(answers.texts().size(), 1) << answers.texts().join('|').toStdString();
                for (int n = 1; n <= ParameterCount; ++n) {
                    // Rows that IsWritten rejects have no file line to read back and are skipped.
                    if (!IsWritten(n))
                        continue;
                    EXPECT_EQ(ParameterList[n]->Value_Index[TransferColumn].raw,
                              ParameterList[n]->Value_Index[ValueColumn].raw)
                        << ParameterList[n]->PARAMETER_ID.toStdString();
                }
            }
        }
    }
}

TEST_F(ProjectFileTest, InformationRoundTrip)
{
    SelectVersion(1205, 6);
    // Leading and trailing spaces in the name must survive the round trip.
    CurrentProjectName = QStringLiteral(" Plant A ");
    CurrentUserName = QStringLiteral("Operator");
    for (int i = 0; i < ProjectInfoLineCount; ++i)
        ProjectInfoLines[size_t(i)].LINE = i % 3 ? QString() : QStringLiteral("Note %1").arg(i);
    ScopedMessageAnswerer answers;
    answers.answer(MessageButton::No);
    ASSERT_TRUE(WriteProjectFile(ParameterList, path("p.K730Proj")));
    const auto saved = ProjectInfoLines;
    // Clearing the name proves the read sets it. The information lines are compared against the
    // copy taken before the read.
    CurrentProjectName.clear();
    ASSERT_TRUE(ReadProjectFile(path("p.K730Proj"), ParameterList, false));
    EXPECT_EQ(CurrentProjectName, " Plant A ");
    EXPECT_EQ(CurrentUserName, "Operator");
    // All ProjectInfoLineCount lines are counted, empty ones included.
    EXPECT_EQ(InfoLineCount, ProjectInfoLineCount);
    for (int i = 0; i < ProjectInfoLineCount; ++i)
        EXPECT_EQ(ProjectInfoLines[size_t(i)].LINE, saved[size_t(i)].LINE);
}

// --- The reader ----------------------------------------------------------------------------

struct ReaderCase {
    // name labels the SCOPED_TRACE. lines are the whole file, answers are queued for any question,
    // result is the expected return value, and messages are the texts expected in order.
    const char *name;
    QStringList lines;
    QList<MessageButton> answers;
    bool result;
    QStringList messages;
};

TEST_F(ProjectFileTest, ReaderCases)
{
    SelectVersion(1205, 6);
    const QString header = "[FILE INFO]";
    // Section names and the drive type match regardless of case. A space inside the version is
    // ignored, so "18 70" reads as 1870. Parameters before the version or drive type abort,
    // reporting the version first. A version with six or more digits, above 65535, or without
    // digits is rejected.
    const ReaderCase cases[] = {
        {"lower-case sections and a split version",
         {"[file info]", "[drive type]", "k730-2p5", "[flash no.]", "18 70", "[parameters k730]",
          "00-08=50.00;  Hz   x"},
         {}, true, {}},
        {"parameters before the version",
         {"[DRIVE TYPE]", "K730-2P5", "[PARAMETERS K730]", "[FLASH NO.]", "1870"},
         {}, false,
         {"Software Version information must be set before parameter section. File read aborted."}},
        {"parameters before both",
         {header, "[PARAMETERS K730]"}, {}, false,
         {"Software Version information must be set before parameter section. File read aborted.",
          "K730 type information must be set before parameter section. File read aborted."}},
        {"no drive type", {"[FLASH NO.]", "1870"}, {}, false, {"K730 TYPE INFORMATION MISSING!"}},
        {"no version", {"[DRIVE TYPE]", "K730-2P5"}, {}, false, {" Software Version MISSING!"}},
        {"seven-digit version", {"[FLASH NO.]", "1870000"}, {}, false,
         {"Software version line error. File read aborted."}},
        {"six-digit version", {"[FLASH NO.]", "187000"}, {}, false,
         {"Software version line error. File read aborted."}},
        {"version above 65535", {"[FLASH NO.]", "70000"}, {}, false,
         {"Software version line error. File read aborted."}},
        {"version without digits", {"[FLASH NO.]", "abc"}, {}, false,
         {"Software version line error. File read aborted."}},
        {"unknown drive type", {"[DRIVE TYPE]", "K730-XYZ"}, {}, false,
         {"K730 type line error. File read aborted."}},
        {"control mode", {"[CONTROL MODE]", "Vector Control", "[DRIVE TYPE]", "K730-2P5", "[FLASH NO.]", "1870"},
         {}, true, {}},
        {"bad control mode", {"[CONTROL MODE]", "Direct"}, {}, false,
         {"Control mode line error. File read aborted."}},
    };
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file and reads it with the flag true.
        WriteLines(path("r.K730Proj"), c.lines);
        ScopedMessageAnswerer answers;
        for (MessageButton b : c.answers)
            answers.answer(b);
        EXPECT_EQ(ReadProjectFile(path("r.K730Proj"), ParameterList, true), c.result);
        EXPECT_EQ(answers.texts(), c.messages);
    }
    // A read with false still takes the header: "V/F CONTROL" gives control mode 0 and "18 70"
    // gives version 1870.
    WriteLines(path("r.K730Proj"), {"[CONTROL MODE]", "V/F CONTROL", "[DRIVE TYPE]", "K730-2P5", "[FLASH NO.]", "18 70"});
    EXPECT_TRUE(ReadProjectFile(path("r.K730Proj"), ParameterList, false));
    EXPECT_EQ(FileControlMode, 0);
    EXPECT_EQ(FileSoftwareVersion, 1870);
}

TEST_F(ProjectFileTest, ParameterLinesStoreSkipOrAbort)
{
    SelectVersion(1205, 6);
    // Defaults here are 60 for 00-08 and 4 for 02-07, which is what these rows keep when a line is
    // skipped.
    const int freq = ParameterNumber("00-08");
    const int accel = ParameterNumber("00-14");
    const int poles = ParameterNumber("02-07");
    const QString outOfRange = QStringLiteral(
        "Parameter \"Communication Freq. Command\" out of range.\r\rParameter will be skipped.");
    // 3 is not among the 02-07 options, yet the message uses the same "out of range" wording as a
    // real range error.
    const QString notInList = QStringLiteral(
        "Parameter \"Motor Pole Number\" out of range.\r\rParameter will be skipped.");
    struct Case {
        const char *line;
        QList<MessageButton> answers;
        bool result;
        QStringList messages;
        int row;          // 0: nothing to check
        double expected;  // value in the transfer column after the read
    };
    const Case cases[] = {
        {"00-08=50.00;                 Hz     Communication Freq. Command", {}, true, {}, freq, 50},
        {"00-14:123.4;", {}, true, {}, accel, 123.4},
        {"00-08,7;", {}, true, {}, freq, 7},
        {"00-08= 60.00;", {}, true, {"Error in line: 16."}, freq, 60},
        {"00-08=60.00", {}, true, {"Error in line: 16."}, freq, 60},
        {"00-08=;", {}, true, {"Error in line: 16."}, freq, 60},
        {"00-08=-;", {}, true, {"Error in line: 16."}, freq, 60},
        {"00-08=1-2;", {}, true, {"Error in line: 16."}, freq, 60},
        {"00-08=1.2.3;", {}, true, {"Error in line: 16."}, freq, 60},
        {"00-08                        =1;", {}, true, {"Error in line: 16."}, freq, 60},
        {"00-08=1.2.3;", {MessageButton::Cancel}, false, {"Error in line: 16."}, 0, 0},
        {"ab", {}, true, {}, freq, 60},
        {"=00-08=1;", {}, true, {}, freq, 60},
        {"99-99=1;", {}, true, {}, freq, 60},
        {"00-08=999.00;", {}, true, {outOfRange}, freq, 60},
        {"00-08=999.00;", {MessageButton::Cancel}, false, {outOfRange}, 0, 0},
        {"02-07=3;", {}, true, {notInList}, poles, 4},
        {"02-07=6;", {}, true, {}, poles, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from defaults in the transfer column, so the expected value shows
        // whether the line was stored.
        for (int n = 1; n <= ParameterCount; ++n)
            CopyValueColumnRaw(ParameterList, n, DefaultColumn, false, TransferColumn);
        // The 00-11 line after the tested one checks that reading goes on past a skipped line.
        WriteLines(path("p.K730Proj"), FileWith({QString::fromLatin1(c.line), "00-11=12.34;"}));
        ScopedMessageAnswerer answers;
        for (MessageButton b : c.answers)
            answers.answer(b);
        EXPECT_EQ(ReadProjectFile(path("p.K730Proj"), ParameterList, true), c.result);
        EXPECT_EQ(answers.texts(), c.messages);
        // Row 0 marks an aborted read, where no values are compared.
        if (c.row) {
            EXPECT_EQ(ParameterList[c.row]->Value_Index[TransferColumn], Fx(c.expected));
            // The rest of the file still loads.
            EXPECT_EQ(Parameter("00-11").Value_Index[TransferColumn], Fx(12.34));
        }
    }
}

TEST_F(ProjectFileTest, InformationSectionTakesTwentyLinesOfEightyCharacters)
{
    // Blank project name lines change nothing, and the last filled line, "Second name", is kept.
    // The user name keeps its leading spaces.
    QStringList lines{"[DRIVE TYPE]", "K730-2P5", "[FLASH NO.]", "0", "[PROJECT NAME]", "",
                      "First", "Second name", "", "[USER NAME]", "  Someone", "[INFO]"};
    for (int i = 1; i <= 21; ++i)
        lines << (i == 2 ? QString(100, QLatin1Char('x')) : i == 3 ? QString() : QStringLiteral("line %1").arg(i));
    WriteLines(path("i.K730Proj"), lines);
    ASSERT_TRUE(ReadProjectFile(path("i.K730Proj"), ParameterList, false));
    EXPECT_EQ(CurrentProjectName, "Second name");
    EXPECT_EQ(CurrentUserName, "  Someone");
    EXPECT_EQ(InfoLineCount, 20);
    EXPECT_EQ(ProjectInfoLines[0].LINE, "line 1");
    EXPECT_EQ(ProjectInfoLines[1].LINE, QString(80, QLatin1Char('x')));
    EXPECT_EQ(ProjectInfoLines[2].LINE, "");
    EXPECT_EQ(ProjectInfoLines[19].LINE, "line 20");
    // A version line of "0" is accepted and read as 0.
    EXPECT_EQ(FileSoftwareVersion, 0);

    // A file without the sections leaves them empty.
    WriteLines(path("j.K730Proj"), {"[DRIVE TYPE]", "K730-2P5", "[FLASH NO.]", "0"});
    // Reading a file without these sections clears what the previous read set.
    ASSERT_TRUE(ReadProjectFile(path("j.K730Proj"), ParameterList, false));
    EXPECT_TRUE(CurrentProjectName.isEmpty());
    EXPECT_EQ(InfoLineCount, 0);
    EXPECT_TRUE(ProjectInfoLines[0].LINE.isEmpty());
}

// What the information dialog refuses as a section name is exactly what the reader would take
// for one: a project name comes back from the file unless the check says it cannot.
TEST_F(ProjectFileTest, TheSectionNameCheckIsTheReaders)
{
    // Case and surrounding white space are ignored. Extra spacing inside the brackets, text
    // outside them, or an unknown name make the line ordinary text.
    const struct {
        const char *text;
        bool sectionName;
    } cases[] = {
        {"[INFO]", true},          {"[info]", true},           {" [User Name] ", true},
        {"\t[FILE INFO]", true},   {"[parameters k730]", true}, {"[Drive Type]", true},
        {"[FLASH NO.]", true},     {"[CONTROL MODE]", true},   {"[PROJECT NAME]", true},
        {"[Info 2]", false},       {"[INFO] 2", false},        {"[ INFO ]", false},
        {"INFO", false},           {"[PARAMETERS  K730]", false}, {"[RUNG START]", false},
        {"Plant [INFO]", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(IsProjectSectionName(text), c.sectionName);
        // The candidate is placed as the project name. If it counts as a section name, the reader
        // takes it as a header and the name does not equal it, while the later sections still
        // load.
        WriteLines(path("n.K730Proj"), {"[DRIVE TYPE]", "K730-2P5", "[FLASH NO.]", "1870", "[PROJECT NAME]", text,
                                        "[USER NAME]", "After", "[INFO]", "Line"});
        ScopedMessageAnswerer answers;
        ASSERT_TRUE(ReadProjectFile(path("n.K730Proj"), ParameterList, false));
        EXPECT_EQ(CurrentProjectName == text, !c.sectionName) << CurrentProjectName.toStdString();
        EXPECT_EQ(CurrentUserName, QStringLiteral("After"));
        EXPECT_EQ(ProjectInfoLines[0].LINE, QStringLiteral("Line"));
    }
}

TEST_F(ProjectFileTest, MissingFileIsReported)
{
    ScopedMessageAnswerer answers;
    // Reading a file that does not exist fails with a single message.
    EXPECT_FALSE(ReadProjectFile(path("none.K730Proj"), ParameterList, true));
    EXPECT_EQ(answers.texts(), QStringList{"Unable to open file for read access."});
}

TEST_F(ProjectFileTest, ListLinesWarnAboutUnknownAndDisabledSettings)
{
    SelectVersion(1205, 6);
    const int poles = ParameterNumber("02-07");
    // 3 is not one of the pole options, so the listing warns once and writes the row with " -
    // Unknown setting".
    SetParameterColumnValue(ParameterList, poles, ValueColumn, false, Currency::fromInt(3));
    ScopedMessageAnswerer answers;
    const QStringList lines = ProjectFileLines(ParameterList, false);
    EXPECT_EQ(answers.texts(), QStringList{"Parameter setting 3 not found for Motor Pole Number"});
    EXPECT_TRUE(lines.contains("02-07=3;" + QString(25, ' ') + "Motor Pole Number" + QString(13, ' ')
                               + " - Unknown setting"));
}
