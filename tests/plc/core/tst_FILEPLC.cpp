/*
 * Tests of the PLC file format on the program model. Writes are compared byte for byte with golden
 * files in the test data folder. Reads are applied over a given ladder and checked for the cells
 * they replace, the symbols they collect and the error text and line they report. A full write
 * followed by a read must give back every cell of the everything-program. Writes that fail must
 * report the error and must not disturb an existing file. The text checks decide which symbols and
 * project texts the file could read back.
 */
#include "PlcCoreFixture.h"
#include "PlcProgramBuilder.h"

#include "FILEPLC.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "Win1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

using namespace Plc;

namespace {

// Every write gets this fixed date. The date is written into the header, so the bytes then match
// the golden files on any day.
const QDate FileDate(2026, 3, 14);

// Each test gets its own temporary folder. The folder and everything written into it are removed
// when the fixture ends.
class PlcFileTest : public PlcCoreTest {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns an empty array when the golden file cannot be opened, so a missing file shows up as
    // a byte mismatch instead of stopping the test.
    static QByteArray DataFile(const char *name)
    {
        QFile file(QStringLiteral(K730_PLC_TEST_DATA "/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray ReadBytes(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A file of the given lines (Windows-1252, CR LF) after the header.
    static QByteArray FileOf(const QStringList &lines)
    {
        QByteArray bytes = "[FILE INFO]\r\n\r\nFILE TYPE  : KAPO K730 PLC FILE1.1.0.0\r\nDATE       : 01/01/2026\r\n\r\n";
        for (const QString &line : lines)
            bytes += ToWin1252(line) + "\r\n";
        return bytes;
    }
    // A rung block with one cell line.
    static QStringList Rung(const QString &cellLine) { return {QStringLiteral("[RUNG START]"), cellLine, QStringLiteral("[RUNG END]")}; }

    // The program of the golden file "project_info": a few elements over a fresh ladder.
    static PlcLadderCells GoldenProgram()
    {
        // Starts from the editor's empty ladder, which is code 255 everywhere, so every cell not
        // set here is written as empty.
        PlcLadderCells ladder = EmptyLadder();
        At(ladder, 1, 1) = Cell(0x10, 1, {0x10}, "Start");
        At(ladder, 1, 2) = Cell(0x01, 0);
        At(ladder, 1, 3) = Cell(0xA0, 2, {0xA1});
        SetCellSymbol(At(ladder, 1, 3), QStringLiteral("D\u00e9lai"));
        At(ladder, 1, 4) = Cell(0x00, 5);
        // A timer with all twelve data bytes given: bytes 2 to 13 of the cell.
        At(ladder, 1, 7) = Cell(0x20, 2, {0x62, 0, 0, 0x96, 0, 0, 0, 0, 0, 0, 0x02, 0}, "Timer two");
        At(ladder, 2, 7) = Cell(0x40, 9);
        SetCellSymbol(At(ladder, 2, 7), QStringLiteral("Pump \u20ac"));
        At(ladder, 80, 5) = Cell(0x1E, 0);
        At(ladder, 80, 7) = Cell(0xB0, 4, {0x1E, 0x06, 0x03, 0xE8, 0, 0x22, 0, 0x35});
        return ladder;
    }

    QTemporaryDir m_dir;
};

TEST_F(PlcFileTest, GoldenFiles)
{
    // An empty program as a drive leaves it: columns 1 to 6 hold code 0, and columns 0 and 7 keep
    // 255.
    PlcLadderCells driveEmpty = EmptyLadder();
    for (PlcRung &rung : driveEmpty) {
        for (int c = 1; c <= 6; ++c)
            rung[size_t(c)][0] = 0;
    }
    // With no project sections the bytes must equal the golden file that has none.
    EXPECT_EQ(PlcFileBytes(driveEmpty, nullptr, FileDate), DataFile("drive_empty.K730PLC"));

    const PlcProjectSections sections{QStringLiteral("Line 4"), QStringLiteral("A. Engineer"),
                                      {QStringLiteral("First line"), QString(), QStringLiteral("Third line")}};
    const QString fileName = path(QStringLiteral("golden.K730PLC"));
    // Preset to a non-empty text, so the check below proves that a successful write clears it.
    QString error = QStringLiteral("unset");
    ASSERT_TRUE(WritePlcFile(fileName, GoldenProgram(), &sections, &error, FileDate));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ReadBytes(fileName), DataFile("project_info.K730PLC"));
}

TEST_F(PlcFileTest, CellLines)
{
    // A cell line holds the column, the code, the number and the twelve data bytes (15 numbers in
    // all), then the symbol and ";".
    EXPECT_EQ(PlcCellLine(1, Cell(0, 0)), QByteArray("1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,;"));
    // A contact-column cell without an element is written with number 0.
    EXPECT_EQ(PlcCellLine(3, Cell(0, 7, {1})), QByteArray("3,0,0,1,0,0,0,0,0,0,0,0,0,0,0,;"));
    // In the output column a code-0 cell keeps its number, unlike in the contact columns.
    EXPECT_EQ(PlcCellLine(7, Cell(0, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}, "Q one")),
              QByteArray("7,0,9,0,0,0,0,0,0,0,0,0,0,0,255,Q one;"));
    EXPECT_EQ(PlcCellLine(7, Cell(255, 0)), QByteArray("7,255,0,0,0,0,0,0,0,0,0,0,0,0,0,;"));
}

TEST_F(PlcFileTest, ReaderMessages)
{
    // A valid line: column 1, code 16, number 3, symbol "In".
    const QString good = QStringLiteral("1,16,3,0,0,0,0,0,0,0,0,0,0,0,0,In;");
    struct Case {
        const char *what;
        QStringList lines;
        const char *message;
        int line;   // counted from the file's first line (the header has five)
    } cases[] = {
        {"a letter in a number", Rung(QStringLiteral("1,1a,3,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell data not valid!", 7},
        {"a blank after a comma", Rung(QStringLiteral("1, 16,3,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell data not valid!", 7},
        {"a header in lower case", {QStringLiteral("[RUNG START]"), QStringLiteral("[rung end]")}, "Cell data not valid!", 7},
        {"a comma in the symbol", Rung(QStringLiteral("1,16,3,0,0,0,0,0,0,0,0,0,0,0,0,A,B;")), "Cell data range exceeded!", 7},
        {"a data byte above 255", Rung(QStringLiteral("1,16,3,0,0,256,0,0,0,0,0,0,0,0,0,;")), "Cell data range exceeded!", 7},
        {"fifteen fields", Rung(QStringLiteral("1,16,3,0,0,0,0,0,0,0,0,0,0,0,0")), "Not enough cell data!", 7},
        {"a ; before the last field", Rung(QStringLiteral("1,16,3,0,0,0,0;")), "Not enough cell data!", 7},
        {"column 0", Rung(QStringLiteral("0,16,3,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Rung column out of range!", 7},
        {"column 8", Rung(QStringLiteral("8,16,3,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Rung column out of range!", 7},
        {"an empty column", Rung(QStringLiteral(",16,3,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Rung column out of range!", 7},
        {"code 256", Rung(QStringLiteral("1,256,3,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell ID out of range!", 7},
        {"a code of 30 digits", Rung(QStringLiteral("1,123456789012345678901234567890,3,0,0,0,0,0,0,0,0,0,0,0,0,;")),
         "Cell ID out of range!", 7},
        {"number 256", Rung(QStringLiteral("1,1,256,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell input number of range!", 7},
        {"input 7", Rung(QStringLiteral("3,144,7,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell input number of range!", 7},
        {"M16 coil", Rung(QStringLiteral("7,80,16,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell input number of range!", 7},
        {"Q coil number 1", Rung(QStringLiteral("7,0,1,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell input number of range!", 7},
        {"code 80h with a number", Rung(QStringLiteral("2,128,1,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell input number of range!", 7},
        {"AS5", Rung(QStringLiteral("7,112,5,0,0,0,0,0,0,0,0,0,0,0,0,;")), "Cell input number of range!", 7},
        {"an error on a later line", Rung(good) + Rung(QStringLiteral("1,16,9,0,0,0,0,0,0,0,0,0,0,0,0,;")),
         "Cell input number of range!", 10},
    };
    // Every case must fail with a content error, whatever was in the ladder before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlcLadderCells before = GoldenProgram();
        // Each case is read over the golden program, so the ladder passed in is not empty.
        const PlcFileRead read = ReadPlcFileBytes(FileOf(c.lines), before);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.error, PlcFileError::Content);
        EXPECT_EQ(read.errorText, QLatin1String(c.message));
        EXPECT_EQ(read.errorLine, c.line);
    }

    QStringList tooMany;
    // 81 rung blocks, one more than the ladder holds.
    for (int r = 0; r < 81; ++r)
        tooMany += Rung(good);
    const PlcFileRead rungs = ReadPlcFileBytes(FileOf(tooMany), EmptyLadder());
    EXPECT_EQ(rungs.errorText, QStringLiteral("Maximum number of rungs exceeded!"));
    // The 81st "[RUNG START]" is the line that fails: 5 header lines, plus 80 blocks of 3 lines,
    // plus 1, gives 246.
    EXPECT_EQ(rungs.errorLine, 5 + 80 * 3 + 1);

    // A file that cannot be opened is a file error, not a content error.
    const PlcFileRead missing = ReadPlcFile(path(QStringLiteral("none.K730PLC")), EmptyLadder());
    EXPECT_EQ(missing.error, PlcFileError::File);
    EXPECT_EQ(missing.errorText, QStringLiteral("FILE ERROR!"));
}

TEST_F(PlcFileTest, WhatTheReaderAccepts)
{
    const PlcLadderCells before = GoldenProgram();
    // The cases, in order: a cell line outside any rung block, headers with blanks around them,
    // blank lines, a column given twice, a line without ";", an unknown code, a ";" inside the
    // symbol, and a block ended by the next header.
    const PlcFileRead read = ReadPlcFileBytes(
        FileOf({QStringLiteral("3,32,9,0,0,0,0,0,0,0,0,0,0,0,0,outside;"),   // outside a rung block
                QStringLiteral("  [RUNG START]  "),
                QString(),
                QStringLiteral("7,0,9,0,0,0,0,0,0,0,0,0,0,0,0,Q1;"),
                QStringLiteral("7,64,11,0,0,0,0,0,0,0,0,0,0,0,0,Q3;"),       // a second line replaces the first
                QStringLiteral("1,16,6,0,0,0,0,0,0,0,0,0,0,0,0,no end  "),    // 16 fields, no ";"
                QStringLiteral("3,5,0,0,0,0,0,0,0,0,0,0,0,0,0,;"),            // an unknown code with number 0
                QStringLiteral("[RUNG END]"),
                QStringLiteral("[RUNG START]"),
                QStringLiteral("5,16,2,0,0,0,0,0,0,0,0,0,0,0,0,ab;cd"),
                QStringLiteral("7,0,10,0,0,0,0,0,0,0,0,0,0,0,0,;"),
                QStringLiteral("[RUNG START]"),                                // no end: the next header ends it
                QStringLiteral("2,31,77,1,2,3,4,5,6,7,8,9,10,11,12,;")}),
        before);
    ASSERT_TRUE(read.ok()) << qPrintable(read.errorText);
    const PlcLadderCells &ladder = read.ladder;
    // The second line for column 7 replaced the first. Its code 64 is 0x40.
    EXPECT_EQ(ladder[0][7], Cell(0x40, 11, {}, "Q3"));
    EXPECT_EQ(ladder[0][1], Cell(0x10, 6, {}, "no end"));   // trailing blanks trimmed with the line
    // An unknown code is taken as it stands, here with number 0.
    EXPECT_EQ(ladder[0][3], Cell(0x05, 0));
    EXPECT_EQ(ladder[0][2], before[0][2]);                  // not listed: kept
    // The symbol ends at the first ";", so "cd" is dropped.
    EXPECT_EQ(ladder[1][5], Cell(0x10, 2, {}, "ab"));
    EXPECT_EQ(ladder[1][7], Cell(0x00, 10));
    // The third block has no "[RUNG END]" and is still read. Its code 31 and number 77 are taken
    // without a range error.
    EXPECT_EQ(ladder[2][2], Cell(31, 77, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Rungs 4 onward appear in no block, so they keep the ladder passed in.
    for (int r = 4; r <= RungCount; ++r)
        EXPECT_EQ(ladder[size_t(r - 1)], before[size_t(r - 1)]) << r;
    // A file line cannot name column 0, so that column always keeps what the ladder held.
    for (int r = 0; r < RungCount; ++r)
        EXPECT_EQ(ladder[size_t(r)][0], before[size_t(r)][0]);

    // Symbols go to the tables of the cells' elements; the last one read wins, empty clears.
    EXPECT_EQ(read.symbols.output[OutputRowQ][3], QStringLiteral("Q3"));
    // The Q1 symbol stays in the table even though the cell that carried it was replaced by the Q3
    // line.
    EXPECT_EQ(read.symbols.output[OutputRowQ][1], QStringLiteral("Q1"));
    // The line with number 10 has an empty symbol, which clears that entry.
    EXPECT_EQ(read.symbols.output[OutputRowQ][2], QString());
    EXPECT_EQ(read.symbols.contact[ContactRowI][6], QStringLiteral("no end"));
    EXPECT_EQ(read.symbols.contact[ContactRowI][2], QStringLiteral("ab"));
    // The line outside a rung block is ignored, so its symbol "outside" is not kept either.
    EXPECT_EQ(read.symbols.contact[ContactRowT][9 - 1], QString());
    // A file without project sections yields the default information.
    EXPECT_EQ(read.info, PlcProjectInfo{});
}

TEST_F(PlcFileTest, ProjectInformation)
{
    // A single rung block, followed by project sections that have blank lines and over-long texts.
    QStringList lines = Rung(QStringLiteral("1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,;"));
    lines << QString() << QStringLiteral("[PROJECT NAME]") << QStringLiteral("  First name  ") << QString()
          << QStringLiteral("  Second name ") << QStringLiteral("[USER NAME]") << QString(70, QLatin1Char('u'))
          << QString() << QStringLiteral("[INFO]") << QString();
    for (int i = 2; i <= 25; ++i)
        lines << (i == 3 ? QString(100, QLatin1Char('x')) : QStringLiteral("Line %1").arg(i));
    const PlcFileRead read = ReadPlcFileBytes(FileOf(lines), EmptyLadder());
    ASSERT_TRUE(read.ok());
    // The last name line read wins, and its blanks are kept, unlike the trimmed cell lines.
    EXPECT_EQ(read.info.projectName, QStringLiteral("  Second name "));
    // A user name of 70 characters is cut to 60.
    EXPECT_EQ(read.info.userName, QString(60, QLatin1Char('u')));
    EXPECT_EQ(read.info.infoLines[0], QString());   // the empty memo's line
    EXPECT_EQ(read.info.infoLines[1], QStringLiteral("Line 2"));
    // The information text follows the file's lines: "Line i" lands at index i - 1, and the
    // 100-character line is cut to 80.
    EXPECT_EQ(read.info.infoLines[2], QString(80, QLatin1Char('x')));
    EXPECT_EQ(read.info.infoLines[19], QStringLiteral("Line 20"));

    // Line feeds alone end lines too.
    QByteArray unix = FileOf({QStringLiteral("[PROJECT NAME]"), QStringLiteral("Plain")});
    // The whole file with bare LF endings must read the same.
    unix.replace("\r\n", "\n");
    EXPECT_EQ(ReadPlcFileBytes(unix, EmptyLadder()).info.projectName, QStringLiteral("Plain"));
}

TEST_F(PlcFileTest, WriteThenReadGivesEveryCellBack)
{
    PlcLadderCells program = PlcTest::EveryElementProgram();
    // Bytes the image does not carry still belong to the file.
    At(program, 1, 1)[2] = 0x10;
    At(program, 3, 7)[13] = 0xFF;
    // A contact-column cell that has code 0 is written with number 0 (see CellLines), so its 9
    // comes back as 0.
    At(program, 60, 1) = Cell(0, 9);   // a contact-column code 0 with a number
    SetCellSymbol(At(program, 5, 3), QStringLiteral("25 characters long symbol"));
    // Umlauts, the euro sign and the trademark sign are all Windows-1252 characters, so they
    // survive the round trip.
    SetCellSymbol(At(program, 6, 7), QStringLiteral("\u00c4\u00f6\u00fc \u20ac \u2122"));
    const PlcProjectSections sections{QStringLiteral("Plant"), QStringLiteral("Me"), {QStringLiteral("One")}};

    // The file name uses the backup extension. The test expects the same result there as with the
    // plain one.
    const QString fileName = path(QStringLiteral("program") + QLatin1String(BackupFileExtension));
    ASSERT_TRUE(WritePlcFile(fileName, program, &sections, nullptr, FileDate));
    const PlcFileRead read = ReadPlcFile(fileName, EmptyLadder());
    ASSERT_TRUE(read.ok()) << qPrintable(read.errorText) << " line " << read.errorLine;
    PlcLadderCells expected = program;
    // The expected read keeps the program's cells except number 0 in the contact-column code-0
    // cell. Column 0 is not compared.
    At(expected, 60, 1)[1] = 0;
    for (int r = 0; r < RungCount; ++r) {
        expected[size_t(r)][0] = read.ladder[size_t(r)][0];
        for (int c = 1; c < CellsPerRung; ++c)
            EXPECT_EQ(read.ladder[size_t(r)][size_t(c)], expected[size_t(r)][size_t(c)]) << r + 1 << "/" << c;
    }
    EXPECT_EQ(read.symbols.contact[ContactRowI][1], QStringLiteral("Start"));
    // Rungs 1 to 8 hold Q1/Q2 in the four modes, and rungs 9 to 23 hold M1 to M15. So rung 21
    // (index 20) carries M13, which is index 13 of the M row.
    EXPECT_EQ(read.symbols.output[OutputRowM][13], QStringLiteral("Conveyor ready"));
    EXPECT_EQ(read.info.projectName, QStringLiteral("Plant"));
    EXPECT_EQ(read.info.infoLines[0], QStringLiteral("One"));
}

TEST_F(PlcFileTest, AFailedWriteSaysSoAndLeavesNoFile)
{
    // The folder "missing" does not exist under the temporary folder.
    const QString fileName = path(QStringLiteral("missing/folder.K730PLC"));
    QString error;
    EXPECT_FALSE(WritePlcFile(fileName, EmptyLadder(), nullptr, &error, FileDate));
    // The message starts with "FILE ERROR!", then CR, the path and the reason.
    EXPECT_EQ(error, QStringLiteral("FILE ERROR!\r") + fileName + QStringLiteral(": the folder does not exist"));
    EXPECT_FALSE(QFile::exists(fileName));

    // A folder where the file should be: the folder stays.
    const QString folder = path(QStringLiteral("taken.K730PLC"));
    // A folder stands at the target path. The failed write must leave it a folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(WritePlcFile(folder, EmptyLadder(), nullptr, &error, FileDate));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(PlcFileTest, AFullDiskKeepsTheOldFileAndSaysSo)
{
    const QString fileName = path(QStringLiteral("program.K730PLC"));
    const PlcLadderCells program = PlcTest::EveryElementProgram();
    // The full size of the file, used to choose size limits that the write must exceed.
    const qint64 fullSize = PlcFileBytes(program, nullptr, FileDate).size();
    QList<qint64> limits(std::begin(DiskFullLimits), std::end(DiskFullLimits));
    // Limits at or above the full size are skipped, because the write would fit under them.
    limits << fullSize - 100; // only the last flush fails
    for (const qint64 limit : limits) {
        if (limit >= fullSize)
            continue;
        // Each limit starts again from the same old file contents.
        ASSERT_TRUE(WriteFileBytes(fileName, "the old program"));
        // The lambda runs under a file size limit. Its return value comes back as exitCode and the
        // text it puts in output comes back as run.output.
        const TLimitedRun run = RunWithFileSizeLimit(limit, [&](QByteArray &output) {
            QString error;
            const bool saved = WritePlcFile(fileName, program, nullptr, &error, FileDate);
            output = error.toUtf8();
            return saved ? 0 : 1;
        });
        EXPECT_EQ(run.exitCode, 1) << limit;
        // The reason is the system text for EFBIG, the error for a file grown beyond the allowed
        // size.
        EXPECT_EQ(run.output, "FILE ERROR!\r" + fileName.toUtf8() + ": " + std::strerror(EFBIG)) << limit;
        EXPECT_EQ(ReadFileBytes(fileName), "the old program") << limit;
        // Only the old file may be left in the folder, whatever the write created on the way.
        EXPECT_EQ(FilesIn(m_dir.path()), QStringList{"program.K730PLC"}) << limit;
    }
}

TEST_F(PlcFileTest, EditsRefuseWhatTheFileCouldNotReadBack)
{
    // symbol: the text is accepted as a symbol. info: the text is accepted as a project name, user
    // name or information line.
    struct Case {
        const char *text;
        bool symbol, info;
    } cases[] = {
        {"Motor start", true, true},
        {"a,b", false, true},
        {"a;b", false, true},
        {"[INFO]", true, false},
        {"  [RUNG START] ", true, false},
        {"[rung start]", true, true},
        {"[PROJECT NAME]x", true, true},
        {"\t[USER NAME]", false, true},
        {"[FILE INFO]", true, false},
        {"[RUNG END]", true, false},
        {"[USER NAME]", true, false},
        {"two\nlines", false, false},
    };
    // Commas and ";" are refused only in symbols. Lines that the reader takes as section headers,
    // even with blanks around them, are refused only in project texts. A line feed is refused in
    // both.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RefusedSymbolCharacters(QString::fromLatin1(c.text)).isEmpty(), c.symbol);
        EXPECT_EQ(IsValidInfoText(QString::fromLatin1(c.text)), c.info);
    }
    // Symbols hold Windows-1252 only: what a cell could not keep is refused, not turned into "?".
    const std::pair<const char *, bool> symbols[] = {
        {"Motor \u03A9 \u2713", false}, {"Pump \u2713", false}, {"\U0001F600", false},
        {"Temp \u00B0C \u00B5s", true}, {"Preis \u20AC \u2013 caf\u00E9", true}, {"what?", true},
    };
    for (const auto &[text, valid] : symbols)
        EXPECT_EQ(RefusedSymbolCharacters(QString::fromUtf8(text)).isEmpty(), valid) << text;
}

TEST_F(PlcFileTest, RefusedCharactersAreNamedOnce)
{
    // symbol and info list each refused character once, in the order it first appears.
    const struct {
        const char *text;
        const char *symbol; // refused in a symbol
        const char *info;   // refused in a project name, user name or information line
        const char *message;
    } cases[] = {
        {"Pump caf\u00E9 \u20AC", "", "", nullptr},
        {"Motor \u03A9", "\u03A9", "\u03A9", "\"\u03A9\" cannot be saved in a PLC file."},
        {"\u2713 \u03A9 \u2713", "\u2713\u03A9", "\u2713\u03A9",
         "\"\u2713\" and \"\u03A9\" cannot be saved in a PLC file."},
        {"a,b;c,\U0001F600", ",;\U0001F600", "\U0001F600",
         "\",\", \";\" and \"\U0001F600\" cannot be saved in a PLC file."},
        {"tab\there", "\t", "", "\"U+0009\" cannot be saved in a PLC file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(RefusedSymbolCharacters(text), QString::fromUtf8(c.symbol));
        EXPECT_EQ(Win1252RefusedCharacters(text), QString::fromUtf8(c.info));
        // The message is built from the symbol refusals and is checked only for cases that give
        // one.
        if (c.message) {
            EXPECT_EQ(CannotBeSavedText(RefusedSymbolCharacters(text), PlcFileKind), QString::fromUtf8(c.message));
        }
    }
}

} // namespace
