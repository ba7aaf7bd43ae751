/*
 * Tests the update feed helpers on inputs built in memory. ParseUpdateInfo turns the info text
 * into a version, a what's-new text and a file list, and reports failure through its return value
 * and the error string. UpdateFileLine writes a file line that this reader accepts.
 * CompareVersions orders dotted versions. UpdateUrlAllowed decides which addresses may be fetched.
 */
#include "ZorWebUpdate.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString kSha = QString(64, QLatin1Char('a'));

TEST(UpdateInfoFile, ReadsVersionWhatsNewAndFiles)
{
    // CRLF line ends, spaces around "=" and ",", and upper-case hex are all accepted. The
    // what's-new lines keep their indentation and inner blank line but lose the trailing blank
    // lines.
    const QByteArray text = "[UPDATE]\r\nVERSION=1.8.0.2\r\n[WhatsNew]\r\nFaster scan.\r\n\r\n  Indented line\r\n\r\n"
                            "[FILES]\r\nk730desk=12," +
                            kSha.toLatin1() + "\r\nhelp/Program_Setup.htm = 0 , " + kSha.toUpper().toLatin1() + "\r\n";
    TUpdateInfo info;
    QString error;
    ASSERT_TRUE(ParseUpdateInfo(text, info, error)) << error.toStdString();
    EXPECT_EQ(info.newestVersion, "1.8.0.2");
    EXPECT_EQ(info.whatsNew, "Faster scan.\n\n  Indented line");
    ASSERT_EQ(info.files.size(), 2);
    EXPECT_EQ(info.files[0].name, "k730desk");
    EXPECT_EQ(info.files[0].size, 12);
    EXPECT_EQ(info.files[0].sha256, QByteArray(32, char(0xaa)));
    EXPECT_TRUE(info.files[0].selected);
    EXPECT_EQ(info.files[1].name, "help/Program_Setup.htm");
    EXPECT_EQ(info.files[1].size, 0);
}

TEST(UpdateInfoFile, RefusesMalformedAndUnsafeEntries)
{
    const QString sha = QStringLiteral(",") + kSha;
    const char *const fileLines[] = {
        "../k730desk=1",    "/etc/passwd=1",  "a/../../b=1",  "a//b=1", "k730 desk=1", "a\\b=1",
        "k730desk=-1",      "k730desk=x",     "k730desk",     "./a=1",  "=1",
    };
    for (const char *line : fileLines) {
        // Only lines with "=" get a checksum, so the bare name stays malformed for its own reason.
        const QString entry = QString::fromLatin1(line) + (QString::fromLatin1(line).contains('=') ? sha : QString());
        TUpdateInfo info;
        QString error;
        // A refused entry leaves no partial file list behind.
        EXPECT_FALSE(ParseUpdateInfo(("[UPDATE]\nVERSION=2\n[FILES]\n" + entry).toLatin1(), info, error)) << line;
        EXPECT_FALSE(error.isEmpty()) << line;
        EXPECT_TRUE(info.files.isEmpty()) << line;
    }
    const char *const wholeFiles[] = {
        "",                                         // no version
        "[UPDATE]\nVERSION=1.x\n",                  // not a version
        "[UPDATE]\nVERSION=2\n[OTHER]\n",           // unknown section
        "VERSION=2\n",                              // outside a section
        "[UPDATE]\nVERSION=2\n[FILES]\na=1,abc\n",  // short checksum
        "[UPDATE]\nVERSION=2\n[FILES]\na=1,",       // no checksum
    };
    for (const char *text : wholeFiles) {
        TUpdateInfo info;
        QString error;
        EXPECT_FALSE(ParseUpdateInfo(text, info, error)) << text;
    }
    TUpdateInfo info;
    QString error;
    // Two names that differ only in letter case are refused as duplicates.
    EXPECT_FALSE(ParseUpdateInfo(("[UPDATE]\nVERSION=2\n[FILES]\na=1" + sha + "\nA=1" + sha).toLatin1(), info, error));
}

TEST(UpdateInfoFile, FileLineMatchesTheReader)
{
    TUpdateInfo info;
    QString error;
    const QByteArray contents = "abc";
    ASSERT_TRUE(ParseUpdateInfo(("[UPDATE]\nVERSION=2\n[FILES]\n" + UpdateFileLine("x.bin", contents)).toLatin1(),
                                info, error));
    EXPECT_EQ(info.files[0].size, 3);
    // The checksum read back from the line UpdateFileLine built, in hex.
    EXPECT_EQ(info.files[0].sha256.toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(UpdateVersions, ComparePartByPart)
{
    const struct {
        const char *a, *b;
        int result;
    } cases[] = {
        {"1.8.0.1", "1.8.0.1", 0}, {"1.8.0.2", "1.8.0.1", 1}, {"1.8", "1.8.0.0", 0},
        {"1.10", "1.9.9", 1},      {"1.8.0.1", "2", -1},      {"10.0", "9.99", 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " " << c.b;
        // Swapping the arguments must negate the result.
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.result) << c.a << " " << c.b;
    }
}

// Any letter case of https is allowed. Plain http is allowed only to loopback: 127.x.x.x, ::1, an
// IPv4 loopback written as IPv6, and localhost. A host name that merely starts with 127 is
// refused, and so are other schemes and an empty URL.
TEST(UpdateAddresses, HttpsOnlyExceptLoopback)
{
    const struct {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://update.kapo.example/update/x.INF", true},
        {"HTTPS://update.kapo.example/x", true},
        {"http://update.kapo.example/x", false},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.1.2.3/x", true},
        {"http://[::1]:80/x", true},
        {"http://[::ffff:127.0.0.1]/x", true}, // an IPv4 loopback address written as IPv6
        {"http://[::2]/x", false},
        {"http://[fe80::1]/x", false},
        {"http://127.0.0.1.example/x", false},
        {"http://localhost/x", true},
        {"http://192.168.1.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateUrlAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

} // namespace
