// The recent-documents file: counts that the reader never loops over, paths that the 8-bit
// file cannot hold as they are, and saves on a full disk.

#include "FileSizeLimit.h"
#include "RecentDocuments.h"
#include "TestSupport.h"
#include "Win1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary directory, so files written by one case or test never reach
// another.
class RecentDocumentsFile : public testing::Test {
protected:
    // Stops the test before any write if the directory could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void write(const QByteArray &bytes) { ASSERT_TRUE(WriteFileBytes(m_ini, bytes)); }
    QByteArray read() const { return ReadFileBytes(m_ini); }
    // Reduces a group to its paths, so comparisons ignore every other field of an item.
    static QStringList Paths(const TRecentGroup &group)
    {
        QStringList paths;
        for (const TRecentItem &item : group)
            paths << item.path;
        return paths;
    }

    QTemporaryDir m_dir;
    // m_dir is declared first, so it already exists when this path is built from it.
    const QString m_ini = m_dir.filePath(QString::fromLatin1(RecentDocumentsIniName));
};

} // namespace

TEST_F(RecentDocumentsFile, CountsAreBoundedByTheListAndByWhatIsThere)
{
    struct Case {
        const char *count;
        int present;  // items 0..present-1 in the file
        int expected; // items read
    } cases[] = {{"2147483647", 3, 3}, {"2147483647", 15, 10}, {"12", 12, 10}, {"-5", 3, 0},
                 {"abc", 3, 0},        {"3", 1, 1},           {"99999999999999999999", 3, 0}};
    // The result is the smallest of the count, the items present and the list limit, and a bad
    // count reads as none. For example, 2147483647 with 3 items present gives 3, with 15 present
    // gives 10, and 12 with 12 present gives 10. The counts -5, abc and one too large for an int
    // all give 0.
    for (const Case &c : cases) {
        QByteArray text = "[RecentDocuments]\r\nCount=" + QByteArray(c.count) + "\r\n";
        for (int i = 0; i < c.present; ++i)
            text += QByteArray::number(i) + "=/data/p" + QByteArray::number(i) + ".K730Proj\r\n";
        // This section reuses the count but holds a single entry, so at most one path may come
        // back.
        text += "[RecentPaths]\r\nCount=" + QByteArray(c.count) + "\r\n0=/data\r\n";
        write(text);
        TRecentDocumentsController recent;
        recent.LoadFromIniFile(m_ini); // a count the reader looped over would never return
        EXPECT_EQ(recent.recentDocuments().size(), c.expected) << c.count << " with " << c.present;
        if (c.expected > 0) {
            EXPECT_EQ(recent.recentDocuments().first().path, "/data/p0.K730Proj");
        }
        EXPECT_LE(recent.recentPaths().size(), 1);
    }
}

TEST_F(RecentDocumentsFile, PathsOutsideWindows1252AreKeptWithoutLoss)
{
    struct Case {
        QString path;
        QByteArray stored; // the value as it stands in the file
    } cases[] = {
        {QStringLiteral("/data/caf\u00e9 \u20ac.K730Proj"), "/data/caf\xe9 \x80.K730Proj"}, // fits: stays as it is
        {QStringLiteral("/data/\u043f\u0440\u043e\u0435\u043a\u0442.K730Proj"),
         "file:///data/%D0%BF%D1%80%D0%BE%D0%B5%D0%BA%D1%82.K730Proj"},
        {QStringLiteral("/data/pump \U0001F600.K730Proj"), "file:///data/pump%20%F0%9F%98%80.K730Proj"},
        {QStringLiteral("/data/line\nbreak.K730Proj"), "file:///data/line%0Abreak.K730Proj"},
        {QStringLiteral("/data/ends with a blank "), "file:///data/ends%20with%20a%20blank%20"},
        {QStringLiteral("/data/100% #1?\u0141.K730Proj"), "file:///data/100%25%20%231%3F%C5%81.K730Proj"},
        {QStringLiteral("/data/file:x.K730Proj"), "/data/file:x.K730Proj"},
        // What a file URL of QUrl's own would not keep.
        {QStringLiteral("///data/\u043f"), "file://///data/%D0%BF"},
        {QStringLiteral("C:\\x\\\u043f"), "file://C%3A%5Cx%5C%D0%BF"},
        {QStringLiteral("file:x"), "file://file%3Ax"},
    };
    for (const Case &c : cases) {
        TRecentDocumentsController recent;
        recent.Add(c.path);
        ASSERT_TRUE(recent.SaveToIniFile(m_ini));
        const QByteArray text = read();
        EXPECT_TRUE(text.contains("\r\n0=" + c.stored + "\r\n")) << text.constData();
        // A '?' that is not in the path would mark a character lost in conversion.
        EXPECT_FALSE(text.contains('?') && !c.path.contains(u'?')) << text.constData();

        TRecentDocumentsController loaded;
        loaded.LoadFromIniFile(m_ini);
        // Reading the file back must give the exact path that was added.
        EXPECT_EQ(Paths(loaded.recentDocuments()), QStringList{c.path});
        // The paths group that Add derived must survive the same round trip.
        EXPECT_EQ(Paths(loaded.recentPaths()), Paths(recent.recentPaths()));
    }
}

// Every limit is smaller than this list. Each failed save must leave the old file byte for byte
// and no other file beside it.
TEST_F(RecentDocumentsFile, AFullDiskKeepsTheOldListAndReportsIt)
{
    // Long paths make the list larger than every limit tried.
    TRecentDocumentsController recent;
    for (int i = 0; i < MaxRecentItems; ++i)
        recent.Add(QStringLiteral("/data/%1/%2.K730Proj").arg(QString(1990, QChar(u'a' + i))).arg(i));
    // The Pinned line makes the comparison cover more than the item itself.
    const QByteArray old = "[RecentDocuments]\r\nCount=1\r\n0=/data/old.K730Proj\r\n0Pinned=1\r\n";
    for (const qint64 limit : DiskFullLimits) {
        write(old);
        // The save's result becomes the exit code: 0 on success, 1 on failure.
        const TLimitedRun run = RunWithFileSizeLimit(limit, [&](QByteArray &) {
            return recent.SaveToIniFile(m_ini) ? 0 : 1;
        });
        EXPECT_EQ(run.exitCode, 1) << limit;
        EXPECT_EQ(read(), old) << limit;
        EXPECT_EQ(FilesIn(m_dir.path()), QStringList{RecentDocumentsIniName}) << limit;
    }
    // Without a limit the same save succeeds and the file is larger than the last limit tried.
    ASSERT_TRUE(recent.SaveToIniFile(m_ini));
    EXPECT_GT(read().size(), DiskFullLimits[std::size(DiskFullLimits) - 1]);
}
