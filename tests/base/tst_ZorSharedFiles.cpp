/*
 * Tests the TZorTextFile routines and the file helpers beside them. Files are written in
 * Windows-1252 with CRLF and read back line by line, optionally trimmed or stripped of a prefix. A
 * write replaces the target only when CloseTextFile succeeds: cancelling, destroying the object
 * while writing, or a close that fails on a full disk all leave the old content and no extra files
 * in the folder. Each TextFiles test works in its own QTemporaryDir.
 */
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "Win1252.h"
#include "ZorShared.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

// Reads until atEnd and records "<false>" for a failed line, so later lines keep their positions.
// It then checks that one more read past the end fails and that closing succeeds. A file that does
// not open gives the single entry "<not opened>".
QStringList readLines(const QString &path, const QString &prefix = QString(), int flags = 0)
{
    TZorTextFile file;
    QStringList lines;
    if (!OpenTextFileForRead(path, file))
        return {"<not opened>"};
    QString line;
    while (!file.atEnd()) {
        if (ReadTextLine(file, line, prefix, flags))
            lines += line;
        else
            lines += "<false>";
    }
    EXPECT_FALSE(ReadTextLine(file, line, prefix, flags));
    EXPECT_TRUE(CloseTextFile(file));
    return lines;
}

class TextFiles : public testing::Test {
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(TextFiles, Windows1252WithCrLfRoundTripsByteForByte)
{
    const QStringList lines = {"[FLASH NO.]", "P1.01=50.00;   Hz     Max. frequency \u00B0\u00E9\u20AC", "",
                               "\u00FC\u2122 last"};
    const QString file = path("project.K730Proj");
    TZorTextFile out;
    ASSERT_TRUE(OpenTextFileForWrite(file, out));
    // isWriting reports true right after opening for write.
    EXPECT_TRUE(out.isWriting());
    for (const QString &line : lines)
        EXPECT_TRUE(WriteTextLine(out, line));
    EXPECT_TRUE(CloseTextFile(out));
    EXPECT_FALSE(out.isOpen());

    // The expected bytes are built independently: each line, including the empty one and the last,
    // is converted with ToWin1252 and followed by CRLF.
    QByteArray expected;
    for (const QString &line : lines)
        expected += ToWin1252(line) + "\r\n";
    EXPECT_EQ(ReadFileBytes(file), expected);
    EXPECT_EQ(readLines(file), lines);
}

TEST_F(TextFiles, ReadingAcceptsLfAndALastLineWithoutBreak)
{
    // LF, CRLF, an empty line and a last line without a break are all read. An empty file gives no
    // lines rather than one empty line.
    ASSERT_TRUE(WriteFileBytes(path("mixed.txt"), "a\nb\r\n\r\nc"));
    EXPECT_EQ(readLines(path("mixed.txt")), QStringList({"a", "b", "", "c"}));
    ASSERT_TRUE(WriteFileBytes(path("empty.txt"), ""));
    EXPECT_EQ(readLines(path("empty.txt")), QStringList());
}

// Each call returns one line with its ending, but at most limit bytes, so a longer line arrives in
// limit-sized parts. A line that exactly fills the limit comes whole. Without a limit the
// 3,002-byte line comes in one call.
TEST(DeviceLines, ReadWithTheirEndsAndAtMostTheLimit)
{
    const QByteArray longLine = QByteArray(3000, 'x') + "\r\n";
    const struct {
        const char *name;
        QByteArray text;
        qint64 limit;
        QList<QByteArray> lines;
    } cases[] = {
        {"CR LF and LF", "a\r\nb\nc", 100, {"a\r\n", "b\n", "c"}},
        {"a line longer than one piece", longLine + "z", 1 << 16, {longLine, "z"}},
        {"a line beyond the limit comes in parts", "abcdefg\n", 3, {"abc", "def", "g\n"}},
        {"the limit just holds the line", "abc\nd", 4, {"abc\n", "d"}},
        {"empty lines", "\n\n", 10, {"\n", "\n"}},
    };
    for (const auto &c : cases) {
        QBuffer device;
        device.setData(c.text);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QList<QByteArray> lines;
        // An empty result ends the loop; an empty line still holds its "\n", so it never stops the
        // loop early.
        for (QByteArray line; !(line = ReadDeviceLine(device, c.limit)).isEmpty();)
            lines << line;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    QBuffer unlimited;
    unlimited.setData(longLine);
    ASSERT_TRUE(unlimited.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadDeviceLine(unlimited), longLine);
}

// The prefix matches regardless of case ("KEY=" matches "Key=" and "key="). With ztlTrim the line
// is trimmed before matching. Without ztlPrefixRequired a line lacking the prefix is returned
// whole; with it the call returns false but still consumes the line. Without trimming, the leading
// blanks of "  Key=1  " make it fail the required prefix.
TEST_F(TextFiles, ReadTextLinePrefixAndFlags)
{
    ASSERT_TRUE(WriteFileBytes(path("lines.txt"), "  Key=1  \r\nOther\r\nkey=2\r\n"));
    struct Case {
        const char *prefix;
        int flags;
        QStringList lines;
    } cases[] = {
        {"", 0, {"  Key=1  ", "Other", "key=2"}},
        {"", ztlTrim, {"Key=1", "Other", "key=2"}},
        {"KEY=", ztlTrim, {"1", "Other", "2"}},
        {"KEY=", ztlTrim | ztlPrefixRequired, {"1", "<false>", "2"}}, // the next call goes on
        {"KEY=", ztlPrefixRequired, {"<false>", "<false>", "2"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readLines(path("lines.txt"), QString(c.prefix), c.flags), c.lines)
            << c.prefix << " flags " << c.flags;
}

TEST_F(TextFiles, OpenAndCloseFailures)
{
    TZorTextFile file;
    QString line;
    EXPECT_FALSE(OpenTextFileForRead(path("missing.txt"), file));
    EXPECT_FALSE(OpenTextFileForRead(m_dir.path(), file)); // a folder
    EXPECT_FALSE(OpenTextFileForRead(QString(), file));
    // After the failed opens nothing is open, so reading, writing and closing all report false.
    EXPECT_FALSE(ReadTextLine(file, line));
    EXPECT_FALSE(WriteTextLine(file, "x"));
    EXPECT_FALSE(CloseTextFile(file));
    // A missing folder is not created.
    EXPECT_FALSE(OpenTextFileForWrite(path("no/such/folder/file.txt"), file));
    EXPECT_FALSE(file.isOpen());

    // Links are followed.
    ASSERT_TRUE(WriteFileBytes(path("target.txt"), "linked\r\n"));
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link.txt")));
    EXPECT_EQ(readLines(path("link.txt")), QStringList({"linked"}));
}

TEST_F(TextFiles, FailedOrCancelledWritesLeaveTheOldFile)
{
    const QString file = path("settings.K7M");
    const QByteArray old = "old content\r\n";
    ASSERT_TRUE(WriteFileBytes(file, old));

    {
        TZorTextFile out;
        ASSERT_TRUE(OpenTextFileForWrite(file, out));
        // The result of the write is not checked; only the file's content afterwards matters.
        WriteTextLine(out, "half");
        CancelTextFile(out);
        EXPECT_FALSE(out.isOpen());
    }
    EXPECT_EQ(ReadFileBytes(file), old);

    {
        TZorTextFile out;
        ASSERT_TRUE(OpenTextFileForWrite(file, out));
        // Destroying the object while it still writes discards what was written.
        WriteTextLine(out, "never closed");
    } // destroyed while writing
    EXPECT_EQ(ReadFileBytes(file), old);

    // A full disk: short lines fill the write buffer, so the failure shows only when closing.
    for (const qint64 limit : DiskFullLimits) {
        const TLimitedRun run = RunWithFileSizeLimit(limit, [&](QByteArray &) {
            TZorTextFile out;
            if (!OpenTextFileForWrite(file, out))
                return 2;
            // 27,000 bytes: past the first 16 KiB buffer, short of the second.
            for (int i = 0; i < 600; ++i)
                WriteTextLine(out, QStringLiteral("line %1 of a file that does not fit").arg(i, 10));
            return CloseTextFile(out) ? 0 : 1;
        });
        EXPECT_EQ(run.exitCode, 1) << limit;
        EXPECT_EQ(ReadFileBytes(file), old) << limit;
        EXPECT_EQ(FilesIn(m_dir.path()), QStringList({"settings.K7M"})) << limit; // no leftovers
    }
}

TEST_F(TextFiles, CopyFileTo)
{
    ASSERT_TRUE(WriteFileBytes(path("a.txt"), "source\r\n"));
    ASSERT_TRUE(WriteFileBytes(path("b.txt"), "existing\r\n"));
    // With true an existing target is refused and left as it was; with false it is overwritten. A
    // missing source fails and creates no target.
    EXPECT_FALSE(CopyFileTo(path("a.txt"), path("b.txt"), true));
    EXPECT_EQ(ReadFileBytes(path("b.txt")), "existing\r\n");
    EXPECT_TRUE(CopyFileTo(path("a.txt"), path("b.txt"), false));
    EXPECT_EQ(ReadFileBytes(path("b.txt")), "source\r\n");
    EXPECT_TRUE(CopyFileTo(path("a.txt"), path("c.txt"), true));
    EXPECT_EQ(ReadFileBytes(path("c.txt")), "source\r\n");
    EXPECT_FALSE(CopyFileTo(path("missing.txt"), path("d.txt"), false));
    EXPECT_FALSE(QFile::exists(path("d.txt")));
}
