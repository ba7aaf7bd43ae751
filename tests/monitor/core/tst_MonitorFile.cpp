// Monitor set-up files: the written lines, the round trip, the extension rule and what the
// reader says about files it refuses.

#include "MonitorCoreFixture.h"
#include "Default.h"
#include "FileLimit.h"
#include "MonitorFile.h"
#include "ReadPlan.h"
#include "ScreenFiles.h"

namespace {

// Builds set-up files line by line for the reader: fileLines lays out a file the reader accepts,
// read writes it as setup.K7M and parses it, and Signal turns a dependency index into the signal
// number that the reader reports.
class MonitorFileTest : public MonitorCoreTest {
protected:
    // A complete file with the given signals line, meter line and extra lines at the end.
    QStringList fileLines(const QString &signalsLine = QStringLiteral("S1=OtpFrq;S2=OtpCur;S3=NotUsd;S4=DcBusVlt;"),
                          const QString &metersLine = QStringLiteral("M1= 3;M2= 0;M3= 1;M4= 2;")) const
    {
        return {QStringLiteral("[FILE INFO]"), QString(), QStringLiteral("[DRIVE TYPE]"), QString(),
                DriveModelNameText(DriveModelCode), QString(), QStringLiteral("[FLASH NO.]"), QString(),
                QStringLiteral("0"), QString(), QStringLiteral("[MONITOR SIGNALS K730]"), QString(), signalsLine,
                QString(), QStringLiteral("[METER TYPE SETUP]"), QString(), metersLine};
    }
    // Every call overwrites the same file, so each case starts from the bytes it writes and
    // nothing from an earlier case is left on disk.
    MonitorFileResult read(const QStringList &lines)
    {
        const QString file = path(QStringLiteral("setup.K7M"));
        WriteBytes(file, Lines(lines));
        return ReadMonitorFile(file, SignalList);
    }
    // DependencySignalMap gives the signal number behind a dependency index, which is the number
    // the reader stores in signalNumbers.
    static int Signal(TDependencyIndex index) { return DependencySignalMap[index]; }
};

} // namespace

// Builds a set-up by hand and checks the text lines, then writes it to disk and reads it back
// through the same reader that refuses bad files.
TEST_F(MonitorFileTest, WrittenLinesAndRoundTrip)
{
    MonitorSetup setup;
    setup.signalTexts = {QStringLiteral("Output Frequency"), QStringLiteral("Output Current"),
                         QStringLiteral("NOT USED"), QStringLiteral("DC Bus Voltage")};
    setup.nodeTexts = {QStringLiteral("Node 005"), QStringLiteral("Node 012"), QStringLiteral("No Network"),
                       QStringLiteral("Node 005")};
    setup.driveModelName = DriveModelNameText(DriveModelCode);
    setup.softwareVersion = 1870;
    // Meter 3 has no signal (-1), so FileSignalId writes it as NotUsd; reading that id back gives
    // signal 1 rather than -1, as checked below.
    const int signalsOfMeters[] = {Signal(deiDemoMode1), Signal(deiOutputCurrent), -1, Signal(deiDcBusVoltage)};
    for (int n = 0; n < 4; ++n)
        setup.signalIds[size_t(n)] = FileSignalId(SignalList, signalsOfMeters[n]);
    // Node positions are written as signed numbers two characters wide, so -1 appears as "-1" and
    // 5 as " 5" in the N line.
    setup.nodePositions = {0, 12, -1, 5};
    setup.meterKinds = {3, 0, 1, 2};

    // Thirty-four lines are expected. Index 21 carries the software version, 25 the signals, 29
    // the nodes and 33 the meter kinds.
    const QStringList lines = MonitorFileLines(setup, QDate(2025, 3, 3));
    ASSERT_EQ(lines.size(), 34);
    EXPECT_EQ(lines[2], QStringLiteral("FILE TYPE  : KAPO K730 FILE 1.8.0.1"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("DATE       : ")));
    EXPECT_EQ(lines[5], QStringLiteral("Signal 1 : Output Frequency"));
    EXPECT_EQ(lines[12], QStringLiteral("Node 3 : No Network"));
    EXPECT_EQ(lines[21], QStringLiteral("1870"));
    EXPECT_EQ(lines[25], QStringLiteral("S1=OtpFrq;S2=OtpCur;S3=NotUsd;S4=DcBusVlt;"));
    EXPECT_EQ(lines[29], QStringLiteral("N1= 0;N2=12;N3=-1;N4= 5;"));
    EXPECT_EQ(lines[33], QStringLiteral("M1= 3;M2= 0;M3= 1;M4= 2;"));
    // Each part such as "M1= 3;" is six characters, so four parts give 24. The reader skips a
    // meter line of another length, as MeterTypeLines shows with a 20-character line.
    EXPECT_EQ(lines[33].size(), 24);

    const QString file = path(QStringLiteral("setup.K7M"));
    QString error;
    ASSERT_TRUE(WriteMonitorFile(file, setup, QDate(2025, 3, 3), &error)) << error.toStdString();
    const QByteArray bytes = ReadBytes(file);
    // The file on disk ends every line with CR LF, the last one included.
    EXPECT_TRUE(bytes.startsWith("[FILE INFO]\r\n\r\nFILE TYPE"));
    EXPECT_TRUE(bytes.endsWith("M4= 2;\r\n"));

    const MonitorFileResult result = ReadMonitorFile(file, SignalList);
    ASSERT_TRUE(result.ok) << result.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.content.driveModelCode, DriveModelCode);
    EXPECT_EQ(result.content.softwareVersion, 1870);
    EXPECT_EQ(result.content.signalNumbers[0], signalsOfMeters[0]);
    EXPECT_EQ(result.content.signalNumbers[1], signalsOfMeters[1]);
    EXPECT_EQ(result.content.signalNumbers[2], 1);  // no valid signal was saved as "NOT USED"
    EXPECT_EQ(result.content.signalNumbers[3], signalsOfMeters[3]);
    EXPECT_TRUE(result.content.meterTypesRead);
    EXPECT_EQ(result.content.meterKinds, (std::array<int, 4>{3, 0, 1, 2}));
}

TEST(MonitorFileNames, ExtensionRule)
{
    const struct {
        const char *chosen;
        const char *written;
        bool warn;
    } cases[] = {
        {"setup.txt", "setup.K7M", true},      {"setup.k7m", "setup.K7M", true},
        {"setup", "setup.K7M", false},         {"setup.K7M", "setup.K7M", false},
        {"/data/v1.2/setup", "/data/v1.2/setup.K7M", false},
        {"setup.", "setup.K7M", true},         {"a.b.txt", "a.b.K7M", true},
    };
    for (const auto &c : cases) {
        const FixedFileName fixed = WithRequiredExtension(QString::fromLatin1(c.chosen), MonitorFileExtension);
        EXPECT_EQ(fixed.name, QString::fromLatin1(c.written)) << c.chosen;
        EXPECT_EQ(fixed.warn, c.warn) << c.chosen;
    }
    // The name and the question are joined by a carriage return alone.
    EXPECT_EQ(ReplaceQuestionText(QStringLiteral("a.K7M")), QStringLiteral("a.K7M already exists!\rDo you want to replace it?"));
}

// Each case breaks one rule of the layout and checks both the messages and the 1-based line the
// reader blames, where 0 means no single line.
TEST_F(MonitorFileTest, RefusedFiles)
{
    const QStringList complete = fileLines();
    // Removes a section's header together with the blank line and content line after it, so every
    // later section moves up by three lines.
    const auto without = [&](const QString &section) {
        QStringList lines = complete;
        const qsizetype at = lines.indexOf(section);
        lines.remove(at, 3);
        return lines;
    };
    const QStringList signalsBeforeFlash = {
        QStringLiteral("[FILE INFO]"), QString(), QStringLiteral("[DRIVE TYPE]"), QString(),
        DriveModelNameText(DriveModelCode), QString(), QStringLiteral("[MONITOR SIGNALS K730]"), QString(),
        QStringLiteral("S1=OtpFrq;"), QString(), QStringLiteral("[FLASH NO.]"), QString(), QStringLiteral("0")};
    const QStringList flashOnly = {QStringLiteral("[FLASH NO.]"), QString(), QStringLiteral("0")};
    QStringList lastLineFlashError = complete;
    lastLineFlashError << QStringLiteral("[FLASH NO.]") << QStringLiteral("ABC");
    QStringList unknownModel = complete;
    unknownModel[4] = QStringLiteral("NO SUCH MODEL");

    const struct {
        const char *name;
        QStringList lines;
        QStringList messages;
        int errorLine;
    } cases[] = {
        {"no drive type", flashOnly, {"K730 TYPE INFORMATION MISSING !"}, 0},
        {"signals without drive type", without(QStringLiteral("[DRIVE TYPE]")),
         {"K730 TYPE Information must be set before parameter section !, file transfer aborted !",
          " Timebase Information must be before osc. data !", " Signal Information must be before osc. data !"},
         8},
        {"signals without flash number", without(QStringLiteral("[FLASH NO.]")),
         {"Flash number Information must be set before parameter section !, file transfer aborted !",
          " Timebase Information must be before osc. data !", " Signal Information must be before osc. data !"},
         8},
        {"no signals", without(QStringLiteral("[MONITOR SIGNALS K730]")), {" SIGNAL INFORMATION MISSING !"}, 0},
        {"signals before flash number", signalsBeforeFlash,
         {"Flash number Information must be set before parameter section !, file transfer aborted !",
          " Timebase Information must be before osc. data !", " Signal Information must be before osc. data !"},
         7},
        {"bad signals part", fileLines(QStringLiteral("S1=OtpFrq;X2=OtpCur;")), {"Error in line : 13 !"}, 13},
        {"meter number out of range", fileLines(QStringLiteral("S5=OtpFrq;")), {"Error in line : 13 !"}, 13},
        {"bad meter line", fileLines(QStringLiteral("S1=OtpFrq;"), QStringLiteral("M1= 3;M2= 0;M3= 1;X4= 2;")),
         {"Error in line : 17 !"}, 17},
        {"unknown model", unknownModel, {"K730 TYPE line Error, file transfer aborted !"}, 5},
        {"flash number not a number on the last line", lastLineFlashError,
         {"FLASH NO. line Error, file transfer aborted !"}, 19},
    };
    for (const auto &c : cases) {
        const MonitorFileResult result = read(c.lines);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.messages, c.messages) << c.name;
        EXPECT_EQ(result.errorLine, c.errorLine) << c.name;
    }
    // A file that does not exist gives the single MonitorFileError message.
    const MonitorFileResult missing = ReadMonitorFile(path(QStringLiteral("none.K7M")), SignalList);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.messages, QStringList{MonitorFileError});
}

// Spaces anywhere in the flash number are dropped, so " 18 70 " reads as 1870. Letters, a minus
// sign, seven digits and 99999 are all refused with the same one message.
TEST_F(MonitorFileTest, FlashNumberLines)
{
    const struct {
        const char *line;
        bool ok;
        uint16_t version;
    } cases[] = {
        {"1870", true, 1870}, {" 18 70 ", true, 1870}, {"0", true, 0},        {"ABC", false, 0},
        {"12a", false, 0},    {"1234567", false, 0},   {"99999", false, 0},   {"-5", false, 0},
    };
    for (const auto &c : cases) {
        QStringList lines = fileLines();
        // Index 8 is the flash number's content line in fileLines.
        lines[8] = QString::fromLatin1(c.line);
        const MonitorFileResult result = read(lines);
        EXPECT_EQ(result.ok, c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(result.content.softwareVersion, c.version) << c.line;
        } else {
            EXPECT_EQ(result.messages, QStringList{QStringLiteral("FLASH NO. line Error, file transfer aborted !")}) << c.line;
        }
    }
}

// Signal ids may be names or legacy numbers, in any case, with spaces around the parts, and the
// last part needs no semicolon. An id that names no signal leaves that meter at -1, while a part
// with an empty id refuses the whole file.
TEST_F(MonitorFileTest, SignalIds)
{
    const int terminalS2 = Signal(deiTerminalS2);  // legacy index 12
    const struct {
        const char *line;
        bool ok;
        std::array<int, 4> numbers;
    } cases[] = {
        {"S1=12;S2=FOO;", true, {terminalS2, -1, -1, -1}},
        {"s1=otpfrq; S3 = 2 ;", true, {Signal(deiDemoMode1), -1, Signal(deiDemoMode1), -1}},
        {"S4=OtpCur", true, {-1, -1, -1, Signal(deiOutputCurrent)}},
        {"S1=99;", true, {-1, -1, -1, -1}},
        {"S1=OtpFrq;S2=;", false, {}},  // a part without its id
    };
    for (const auto &c : cases) {
        const MonitorFileResult result = read(fileLines(QString::fromLatin1(c.line)));
        ASSERT_EQ(result.ok, c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(result.content.signalNumbers, c.numbers) << c.line;
        }
    }
}

TEST_F(MonitorFileTest, EveryReadStartsWithoutSignals)
{
    // The first file puts output current on meter 2, and the second file must not inherit it.
    ASSERT_TRUE(read(fileLines(QStringLiteral("S2=OtpCur;"))).ok);
    const MonitorFileResult second = read(fileLines(QStringLiteral("S2=FOO;")));
    ASSERT_TRUE(second.ok);
    // FOO names no signal: meter 2 keeps its list choice, not the earlier file's signal.
    EXPECT_EQ(second.content.signalNumbers[1], -1);
}

// Meter kinds are taken as written, even 7 and -1. A part whose value is not a number gives 0, and
// lower-case part names are accepted.
TEST_F(MonitorFileTest, MeterTypeLines)
{
    const struct {
        const char *line;
        bool read;
        std::array<int, 4> kinds;
    } cases[] = {
        {"M1= 3;M2= 0;M3= 1;M4= 2;", true, {3, 0, 1, 2}},
        {"M1=3;M2=0;M3=1;M4=2;", false, {0, 0, 0, 0}},  // 20 characters: skipped silently
        {"M1= 7;M2=-1;M3=xx;M4= 4;", true, {7, -1, 0, 4}},
        {"m1= 1;m2= 1;m3= 1;m4= 1;", true, {1, 1, 1, 1}},
    };
    for (const auto &c : cases) {
        const MonitorFileResult result = read(fileLines(QStringLiteral("S1=OtpFrq;"), QString::fromLatin1(c.line)));
        ASSERT_TRUE(result.ok) << c.line;
        EXPECT_EQ(result.content.meterTypesRead, c.read) << c.line;
        if (c.read) {
            EXPECT_EQ(result.content.meterKinds, c.kinds) << c.line;
        }
    }
}

// Section headers are matched regardless of case, and the meter section is still found after
// lowering them.
TEST_F(MonitorFileTest, LowerCaseSections)
{
    QStringList lines = fileLines();
    for (QString &line : lines) {
        if (line.startsWith(QLatin1Char('[')))
            line = line.toLower();
    }
    const MonitorFileResult result = read(lines);
    EXPECT_TRUE(result.ok) << result.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(result.content.meterTypesRead);
}

// A failed write must leave an existing file byte for byte as it was.
TEST_F(MonitorFileTest, FailedWriteKeepsTheOldFile)
{
    const QString file = path(QStringLiteral("setup.K7M"));
    WriteBytes(file, "old set-up\r\n");
    QString error;
    // A directory that does not exist makes the write fail and fills in the error text.
    EXPECT_FALSE(WriteMonitorFile(path(QStringLiteral("missing/setup.K7M")), MonitorSetup(), QDate(2025, 1, 1), &error));
    EXPECT_FALSE(error.isEmpty());
    {
        // The file system refuses more than a few bytes: the write fails half-way.
        const FileSizeLimit limit(64);
        EXPECT_FALSE(WriteMonitorFile(file, MonitorSetup(), QDate(2025, 1, 1), &error));
    }
    EXPECT_EQ(ReadBytes(file), QByteArray("old set-up\r\n"));
    // Only setup.K7M remains in the directory, so nothing from the part-way write is left behind.
    EXPECT_TRUE(QDir(path(QString())).entryList(QDir::Files).size() == 1) << "no temporary file left";
}
