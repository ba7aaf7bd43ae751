// The one atomic-write routine: a save either replaces the file with the whole new content
// or leaves the old file byte for byte, also when the disk fills up part-way.

#include "AtomicFileWriter.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// 23,955 bytes of text lines, the size of the project that was cut off.
QByteArray ProjectSizedContent()
{
    QByteArray content;
    for (int line = 0; content.size() < 23955; ++line)
        content += QByteArray::number(line).rightJustified(6, '0') + "=12.34;   Hz     Some parameter title\r\n";
    content.truncate(23955);
    return content;
}

// How a save hands its content over: all at once, line by line through write(), or
// through a stream on device() whose callers never look at write results.
enum class Style { Whole, Lines, Stream };

bool Save(const QString &path, const QByteArray &content, Style style, QString &error)
{
    switch (style) {
    case Style::Whole: return WriteFileAtomically(path, content, &error);
    case Style::Lines: {
        AtomicFileWriter writer(path);
        if (!writer.open()) {
            error = writer.errorString();
            return false;
        }
        for (const QByteArray &line : content.split('\n'))
            writer.write(line + '\n');
        const bool ok = writer.flushAndCommit();
        error = writer.errorString();
        return ok;
    }
    case Style::Stream:
        return WriteFileAtomically(
            path,
            [&content](QIODevice &device) {
                QTextStream stream(&device);
                stream << QString::fromLatin1(content);
                return true;
            },
            &error);
    }
    return false;
}

// The save in a child process whose files may not grow beyond limit; its output is the
// error text.
TLimitedRun SaveWithLimit(qint64 limit, const QString &file, const QByteArray &content, Style style)
{
    return RunWithFileSizeLimit(limit, [&](QByteArray &output) {
        QString error;
        const bool saved = Save(file, content, style, error);
        output = error.toUtf8();
        return saved ? 0 : 1;
    });
}

class AtomicWrites : public testing::Test {
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(AtomicWrites, DiskFullLeavesTheOldFileAndGivesTheSystemsReason)
{
    // A small file stays in the file's buffer until the flush, so the flush meets the limit;
    // a larger one meets it in a write, at or around the buffer's edges.
    const QByteArray old = "the user's project\r\n";
    const QByteArray small = ProjectSizedContent().left(600);
    const struct {
        QByteArray content;
        std::vector<qint64> limits;
    } cases[] = {
        {small, {0, 1, 260, 512, 520, 599}},
        {ProjectSizedContent(), {0, 1, 4095, 4096, 4097, 16383, 16384, 16385, 20000, 23000, 23954}},
    };
    const QByteArray reason = std::strerror(EFBIG);
    for (const auto &c : cases) {
        for (const Style style : {Style::Whole, Style::Lines, Style::Stream}) {
            for (const qint64 limit : c.limits) {
                const QString file = path("project.K730Proj");
                ASSERT_TRUE(WriteFileBytes(file, old));
                const TLimitedRun run = SaveWithLimit(limit, file, c.content, style);
                const auto where = testing::Message()
                                   << c.content.size() << " bytes, style " << int(style) << ", limit " << limit;
                EXPECT_TRUE(run.exited) << where;
                EXPECT_EQ(run.exitCode, 1) << where << ": the save must report the failure";
                EXPECT_EQ(run.output.toStdString(), (file.toUtf8() + ": " + reason).toStdString()) << where;
                EXPECT_EQ(ReadFileBytes(file), old) << where;
                EXPECT_EQ(FilesIn(m_dir.path()), QStringList{"project.K730Proj"}) << where;
            }
        }
    }
}

TEST_F(AtomicWrites, DiskFullInALargeSaveGivesTheSystemsReason)
{
    // Content this large goes past the file's buffer straight to the disk, so the write
    // itself fails rather than the flush; the message must still say why.
    const QByteArray old = "the user's project\r\n";
    const QByteArray content = ProjectSizedContent().repeated(44); // about 1 MiB
    const QByteArray reason = std::strerror(EFBIG);
    for (const Style style : {Style::Whole, Style::Lines, Style::Stream}) {
        for (const qint64 limit : {qint64(0), qint64(16385), qint64(600000)}) {
            const QString file = path("project.K730Proj");
            ASSERT_TRUE(WriteFileBytes(file, old));
            const TLimitedRun run = SaveWithLimit(limit, file, content, style);
            const auto where = testing::Message() << "style " << int(style) << ", limit " << limit;
            EXPECT_EQ(run.exitCode, 1) << where;
            EXPECT_EQ(run.output.toStdString(), (file.toUtf8() + ": " + reason).toStdString()) << where;
            EXPECT_EQ(ReadFileBytes(file), old) << where;
            EXPECT_EQ(FilesIn(m_dir.path()), QStringList{"project.K730Proj"}) << where;
        }
    }
}

TEST_F(AtomicWrites, WithRoomTheWholeContentReplacesTheFile)
{
    const QByteArray content = ProjectSizedContent();
    for (const Style style : {Style::Whole, Style::Lines, Style::Stream}) {
        const QString file = path("project.K730Proj");
        ASSERT_TRUE(WriteFileBytes(file, "old"));
        QString error = "untouched";
        const TLimitedRun run = RunWithFileSizeLimit(content.size() + 1, [&](QByteArray &) {
            return Save(file, content, style, error) ? 0 : 1;
        });
        EXPECT_EQ(run.exitCode, 0) << int(style);
        QByteArray expected = content;
        if (style == Style::Lines)
            expected += '\n'; // split() and the writer's own line ends
        EXPECT_EQ(ReadFileBytes(file), expected) << int(style);
        EXPECT_EQ(FilesIn(m_dir.path()), QStringList{"project.K730Proj"});
    }
}

TEST_F(AtomicWrites, CancelledOrAbandonedWritesLeaveTheOldFile)
{
    const QString file = path("recent.ini");
    ASSERT_TRUE(WriteFileBytes(file, "old"));
    {
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.open());
        writer.write("new");
        writer.cancel();
        EXPECT_FALSE(writer.isOpen());
        EXPECT_FALSE(writer.flushAndCommit());
    }
    {
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.open());
        writer.write("never committed");
    }
    EXPECT_FALSE(WriteFileAtomically(file, [](QIODevice &device) {
        device.write("half");
        return false; // the callback gives up
    }));
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{"recent.ini"});
}

TEST_F(AtomicWrites, OpenFailuresNameTheFile)
{
    struct Case {
        QString fileName;
        const char *reason;
    } cases[] = {{path("missing/file.txt"), "the folder does not exist"},
                 {m_dir.path(), "is a folder"},
                 {QString(), "no file name"},
                 {path("protected.K730Proj"), "the file is write-protected"}};
    ASSERT_TRUE(WriteFileBytes(path("protected.K730Proj"), "kept"));
    ASSERT_TRUE(QFile::setPermissions(path("protected.K730Proj"), QFile::ReadOwner | QFile::ReadGroup));
    for (const Case &c : cases) {
        AtomicFileWriter writer(c.fileName);
        EXPECT_FALSE(writer.open()) << c.reason;
        EXPECT_TRUE(writer.hasFailed());
        EXPECT_TRUE(writer.errorString().endsWith(QLatin1String(c.reason))) << writer.errorString().toStdString();
        EXPECT_FALSE(writer.write("x"));
        EXPECT_FALSE(writer.flushAndCommit());
    }
    EXPECT_EQ(ReadFileBytes(path("protected.K730Proj")), "kept");
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{"protected.K730Proj"});
}

TEST_F(AtomicWrites, PermissionsAndLinksOfTheTargetAreKept)
{
    const QString program = path("k730desk");
    ASSERT_TRUE(WriteFileBytes(program, "old program"));
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                          | QFile::WriteUser | QFile::ExeUser;
    ASSERT_TRUE(QFile::setPermissions(program, executable));
    ASSERT_TRUE(WriteFileAtomically(program, QByteArray("new program")));
    EXPECT_EQ(QFile::permissions(program), executable);

    const QString target = path("real.K730Proj");
    const QString link = path("link.K730Proj");
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(WriteFileAtomically(link, QByteArray("new")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFileBytes(target), "new");
}

TEST_F(AtomicWrites, TheNextSaveRemovesWhatAnInterruptedSaveLeft)
{
    const QString file = path("project.K730Proj");
    ASSERT_TRUE(WriteFileBytes(file, "old"));
    // Left by interrupted saves of this file, and files that only look alike.
    const QStringList strays = {".project.K730Proj.a1b2c3.k730-tmp", ".project.K730Proj.zzzzzz.k730-tmp"};
    const QStringList kept = {".project.K730Proj.A1B2C3.k730-tmp", ".project.K730Proj.a1b2c.k730-tmp",
                              "project.K730Proj.a1b2c3.k730-tmp", ".other.K730Proj.a1b2c3.k730-tmp",
                              ".project.K730Proj.a1b2c3.k730-tmp.bak", "project.K730Proj.backup"};
    for (const QString &name : strays + kept)
        ASSERT_TRUE(WriteFileBytes(m_dir.filePath(name), "x"));

    ASSERT_TRUE(WriteFileAtomically(file, QByteArray("new")));
    QStringList expected = kept;
    expected << "project.K730Proj";
    expected.sort();
    EXPECT_EQ(FilesIn(m_dir.path()), expected);

    // A very long name is shortened in the temporary name the same way when cleaning up.
    const QString longName = QString(200, u'p') + ".K730Proj";
    const QString stray = "." + longName.left(64) + ".abcdef.k730-tmp";
    ASSERT_TRUE(WriteFileBytes(m_dir.filePath(stray), "x"));
    ASSERT_TRUE(WriteFileAtomically(m_dir.filePath(longName), QByteArray("long")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(stray)));
    EXPECT_EQ(ReadFileBytes(m_dir.filePath(longName)), "long");

    // Wildcard characters in a name are plain characters to the clean-up.
    for (const QString &name : {QStringLiteral("plant [1] *copy?.K730Proj"), QStringLiteral("a\\b].K730Proj")}) {
        const QString leftOver = "." + name + ".a1b2c3.k730-tmp";
        const QString alike = "." + QString(name).replace(u'[', u'x').replace(u'\\', u'x') + ".a1b2c3.k730-tmp";
        ASSERT_TRUE(WriteFileBytes(m_dir.filePath(leftOver), "x"));
        ASSERT_TRUE(WriteFileBytes(m_dir.filePath(alike), "x"));
        ASSERT_TRUE(WriteFileAtomically(m_dir.filePath(name), QByteArray("new")));
        EXPECT_FALSE(QFile::exists(m_dir.filePath(leftOver))) << name.toStdString();
        EXPECT_TRUE(QFile::exists(m_dir.filePath(alike))) << name.toStdString();
    }
}
