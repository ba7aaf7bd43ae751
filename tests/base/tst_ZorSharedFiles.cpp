#include "Win1252.h"
#include "ZorShared.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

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

// Limits the size of files this process may write, so that a save fails part-way like on
// a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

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
    EXPECT_TRUE(out.isWriting());
    for (const QString &line : lines)
        EXPECT_TRUE(WriteTextLine(out, line));
    EXPECT_TRUE(CloseTextFile(out));
    EXPECT_FALSE(out.isOpen());

    QByteArray expected;
    for (const QString &line : lines)
        expected += ToWin1252(line) + "\r\n";
    EXPECT_EQ(readAll(file), expected);
    EXPECT_EQ(readLines(file), lines);
}

TEST_F(TextFiles, ReadingAcceptsLfAndALastLineWithoutBreak)
{
    writeAll(path("mixed.txt"), "a\nb\r\n\r\nc");
    EXPECT_EQ(readLines(path("mixed.txt")), QStringList({"a", "b", "", "c"}));
    writeAll(path("empty.txt"), "");
    EXPECT_EQ(readLines(path("empty.txt")), QStringList());
}

TEST_F(TextFiles, ReadTextLinePrefixAndFlags)
{
    writeAll(path("lines.txt"), "  Key=1  \r\nOther\r\nkey=2\r\n");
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
    EXPECT_FALSE(ReadTextLine(file, line));
    EXPECT_FALSE(WriteTextLine(file, "x"));
    EXPECT_FALSE(CloseTextFile(file));
    EXPECT_FALSE(OpenTextFileForWrite(path("no/such/folder/file.txt"), file));
    EXPECT_FALSE(file.isOpen());

    // Links are followed.
    writeAll(path("target.txt"), "linked\r\n");
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link.txt")));
    EXPECT_EQ(readLines(path("link.txt")), QStringList({"linked"}));
}

TEST_F(TextFiles, FailedOrCancelledWritesLeaveTheOldFile)
{
    const QString file = path("settings.K7M");
    const QByteArray old = "old content\r\n";
    writeAll(file, old);

    {
        TZorTextFile out;
        ASSERT_TRUE(OpenTextFileForWrite(file, out));
        WriteTextLine(out, "half");
        CancelTextFile(out);
        EXPECT_FALSE(out.isOpen());
    }
    EXPECT_EQ(readAll(file), old);

    {
        TZorTextFile out;
        ASSERT_TRUE(OpenTextFileForWrite(file, out));
        WriteTextLine(out, "never closed");
    } // destroyed while writing
    EXPECT_EQ(readAll(file), old);

    {
        TZorTextFile out;
        ASSERT_TRUE(OpenTextFileForWrite(file, out));
        {
            FileSizeLimit limit(1024);
            const QString longLine(4096, QLatin1Char('x'));
            for (int i = 0; i < 64; ++i)
                WriteTextLine(out, longLine);
            EXPECT_FALSE(CloseTextFile(out));
        }
    }
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"settings.K7M"})); // no leftovers
}

TEST_F(TextFiles, CopyFileTo)
{
    writeAll(path("a.txt"), "source\r\n");
    writeAll(path("b.txt"), "existing\r\n");
    EXPECT_FALSE(CopyFileTo(path("a.txt"), path("b.txt"), true));
    EXPECT_EQ(readAll(path("b.txt")), "existing\r\n");
    EXPECT_TRUE(CopyFileTo(path("a.txt"), path("b.txt"), false));
    EXPECT_EQ(readAll(path("b.txt")), "source\r\n");
    EXPECT_TRUE(CopyFileTo(path("a.txt"), path("c.txt"), true));
    EXPECT_EQ(readAll(path("c.txt")), "source\r\n");
    EXPECT_FALSE(CopyFileTo(path("missing.txt"), path("d.txt"), false));
    EXPECT_FALSE(QFile::exists(path("d.txt")));
}
