// The settings file's text reads and writes exactly as Qt's own INI format does, so files of
// earlier versions and hand-edited ones keep their meaning.

#include "IniText.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What Qt's INI format reads from the text (each text in a file of its own: QSettings keeps
// what it read of a file name).
QSettings::SettingsMap ReadWithQt(const QByteArray &text, const QString &fileName)
{
    EXPECT_TRUE(WriteFileBytes(fileName, text));
    QSettings qt(fileName, QSettings::IniFormat);
    QSettings::SettingsMap settings;
    for (const QString &key : qt.allKeys())
        settings.insert(key, qt.value(key));
    return settings;
}

} // namespace

TEST(IniText, ReadsLikeQtsIniFormat)
{
    const QByteArray texts[] = {
        "[software]\nkapo\\k730\\setup\\prg\\l1a=1\n",
        "top=v\n[General]\nmore=w\n[%General]\nx=y\n[general]\nz=1\n",
        "[a]\nk=  spaced  \nq=\" quoted \"\nlist=a, \"b,c\" ,  d\none=@@at\ninv=@Invalid()\nba=@ByteArray(\\x1)\n",
        "[s]\nesc=tab\\there\\nnl\\x41\\101\\q\\\\\nuni=caf\xc3\xa9 \xe2\x82\xac\nbad=\xff\xfe\n",
        "; comment\n[s]\nk=v ; trailing comment\n  indented = x\nnoequals\n[s]\nagain=2\n",
        "[s]\nmulti=\"line one\nline two\"\ncont=first \\\nsecond\nk%20name%U00e9=1\n",
        "\xef\xbb\xbf[s]\nbom=1\n",
        "\xef\xbb\xbfkey=before any section\n",
        "[unclosed\nk=1\n[ spaced ]\nk=2\n[%41%2fb\\c]\nk=3\n",
        "[s]\r\nwindows=1\r\nmac=2\rmixed=3\n\n\n",
        "[s]\nk=\"open quote, never closed\n[t]\nj=1\n",
    };
    QTemporaryDir dir;
    int n = 0;
    for (const QByteArray &text : texts) {
        const QSettings::SettingsMap expected = ReadWithQt(text, dir.filePath(QString::number(n++) + ".ini"));
        EXPECT_EQ(ReadIniText(text), expected) << text.constData();
    }
}

TEST(IniText, WritesWhatQtsIniFormatWrites)
{
    QSettings::SettingsMap settings;
    settings.insert("top", "v");
    settings.insert("general/x", "in a section named general");
    settings.insert("software/kapo/k730/com/settings/setup/host", " 127.0.0.1 ");
    settings.insert("software/kapo/k730/com/settings/setup/x%2fy", "a, b; c = d");
    settings.insert("software/kapo/k730/setup/prg/l1a", "1");
    settings.insert("software/kapo/k730/setup/fhis/sf", QStringLiteral("\u00B0C \u20AC \U0001F600 \"q\" \\ \t\n\x01" "7"));
    settings.insert("software/kapo/k730/setup/fhis/at", "@at");
    settings.insert("software/kapo/k730/setup/fhis/nul", QString(QChar(0)) + "0");
    settings.insert("software/kapo/k730/setup/fhis/list", QStringList{"a", "b,c", "@d", ""});
    settings.insert("software/kapo/k730/setup/fhis/empty", QStringList{});
    settings.insert("software/kapo/k730/setup/fhis/bytes", QByteArray("raw\x01"));
    settings.insert("software/kapo/k730/setup/fhis/none", QVariant());
    settings.insert(QStringLiteral("hkey_local_machine/\u00e9\u0416"), "lm");

    QTemporaryDir dir;
    const QString fileName = dir.filePath("qt.ini");
    {
        QSettings qt(fileName, QSettings::IniFormat);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            qt.setValue(it.key(), it.value());
    }
    const QByteArray written = WriteIniText(settings);
    EXPECT_EQ(written, ReadFileBytes(fileName));
    EXPECT_EQ(ReadIniText(written), ReadWithQt(written, dir.filePath("again.ini")));
}

TEST(IniText, AByteOrderMarkCharacterInAValueIsKept)
{
    // Written raw as Qt writes it, U+FEFF at the start of a value's text would be read as a
    // byte-order mark and dropped.
    QSettings::SettingsMap settings;
    settings.insert("s/first", QStringLiteral("\uFEFFx"));
    settings.insert("s/after", QStringLiteral("\t\uFEFF1"));
    const QByteArray written = WriteIniText(settings);
    EXPECT_EQ(written, "[s]\nafter=\\t\\xfeff\\x31\nfirst=\\xfeffx\n");
    EXPECT_EQ(ReadIniText(written), settings);
    QTemporaryDir dir;
    EXPECT_EQ(ReadWithQt(written, dir.filePath("bom.ini")), settings);
}
