#include "FileSizeLimit.h"
#include "TemporarySettingsStore.h"
#include "TestSupport.h"
#include "uReg.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kCom = QStringLiteral("SOFTWARE\\KAPO\\K730\\COM");

class SettingsStore : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        reg.setPath(kCom);
    }

    TemporarySettingsStore m_dir;
    TReg reg;
};

} // namespace

TEST_F(SettingsStore, EmptyStoreGivesTheDefaults)
{
    EXPECT_TRUE(reg.ReadBoolean("SETTINGS", "Missing", true));
    EXPECT_FALSE(reg.ReadBoolean("SETTINGS", TKeyValueSettings_Boolean{false, "Missing"}));
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Missing", 9600), 9600);
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Missing", 0, 1, 254), 1); // the default is clamped too
    EXPECT_EQ(reg.ReadInteger("SETTINGS", TKeyValueSettings_Integer{500, 0, 100, "Missing"}), 100);
    EXPECT_EQ(reg.ReadIntegerAsString("SETTINGS", "Missing", 7, 1, 5), "5");
    EXPECT_EQ(reg.ReadString("SETTINGS", "Missing", "COM1"), "COM1");
    EXPECT_EQ(reg.ReadString("SETTINGS", TKeyValueSettings_String{"x", "Missing"}), "x");
    EXPECT_FALSE(reg.ValueExists("SETTINGS", "Missing"));
    EXPECT_FALSE(QFile::exists(TReg::storeFileName())); // reading creates nothing
}

TEST_F(SettingsStore, BooleansAreReadFromTheirText)
{
    struct Case {
        const char *stored;
        bool readWithDefaultFalse, readWithDefaultTrue;
    } cases[] = {{"1", true, true},    {"2", true, true},      {"0", false, false},
                 {"-1", false, false}, {"yes", false, true},   {"", false, true},
                 {"1.5", false, true}, {"99999999999", false, true}};
    for (const Case &c : cases) {
        reg.WriteString("SETTINGS", "Flag", c.stored);
        EXPECT_EQ(reg.ReadBoolean("SETTINGS", "Flag", false), c.readWithDefaultFalse) << c.stored;
        EXPECT_EQ(reg.ReadBoolean("SETTINGS", "Flag", true), c.readWithDefaultTrue) << c.stored;
    }
}

TEST_F(SettingsStore, EverythingIsStoredAsText)
{
    reg.WriteBoolean("SETTINGS", "On", true);
    reg.WriteBoolean("SETTINGS", TKeyValueSettings_Boolean{true, "Off"}, false);
    reg.WriteInteger("SETTINGS", "Baud", 19200);
    reg.WriteInteger("SETTINGS", "Negative", -3);
    EXPECT_EQ(reg.ReadString("SETTINGS", "On", "?"), "1");
    EXPECT_EQ(reg.ReadString("SETTINGS", "Off", "?"), "0");
    EXPECT_EQ(reg.ReadString("SETTINGS", "Baud", "?"), "19200");
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Negative", 0), -3);
    EXPECT_TRUE(reg.ReadBoolean("SETTINGS", "On", false));
    EXPECT_FALSE(reg.ReadBoolean("SETTINGS", "Off", true));

    const QString texts[] = {"", "a, b", "@Invalid()", "C:\\Drive\\file.K730Proj", "\u00B0C \u20AC", " padded "};
    for (const QString &text : texts) {
        reg.WriteString("SETTINGS", TKeyValueSettings_String{"default", "Text"}, text);
        EXPECT_EQ(reg.ReadString("SETTINGS", "Text", "default"), text);
    }
}

TEST_F(SettingsStore, IntegerRangesOnReadAndWrite)
{
    const TKeyValueSettings_Integer node{1, 1, 254, "Node"};
    struct ReadCase {
        const char *stored;
        int32_t expected;
    } reads[] = {{"300", 254}, {"abc", 1}, {"0", 1}, {"17", 17}, {" 18 ", 18}, {"12a", 1}};
    for (const ReadCase &c : reads) {
        reg.WriteString("SETTINGS", "Node", c.stored);
        EXPECT_EQ(reg.ReadInteger("SETTINGS", node), c.expected) << c.stored;
        EXPECT_EQ(reg.ReadIntegerAsString("SETTINGS", node), QString::number(c.expected)) << c.stored;
    }
    reg.WriteString("SETTINGS", "Node", "abc");
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Node", 500, 1, 254), 254); // the default clamped
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Node", 5), 5);
    // min(max(v, min), max): with min above max the maximum wins.
    reg.WriteInteger("SETTINGS", "Node", 50);
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Node", 0, 100, 10), 10);

    const TKeyValueSettings_Integer word{0, 0, 65535, "Word"};
    reg.WriteInteger("SETTINGS", word, 70000);
    EXPECT_EQ(reg.ReadString("SETTINGS", "Word", "?"), "65535");
    reg.WriteInteger("SETTINGS", "Word", -5, 0, 10);
    EXPECT_EQ(reg.ReadString("SETTINGS", "Word", "?"), "0");

    struct TextWriteCase {
        const char *text;
        const char *stored;
    } textWrites[] = {{"77", "77"}, {"12a", "77"}, {"", "77"}, {"70000", "65535"}, {"-1", "0"}};
    for (const TextWriteCase &c : textWrites) {
        reg.WriteIntegerAsString("SETTINGS", word, c.text);
        EXPECT_EQ(reg.ReadString("SETTINGS", "Word", "?"), c.stored) << c.text;
    }
    reg.WriteIntegerAsString("SETTINGS", "Other", "3", 5, 9);
    EXPECT_EQ(reg.ReadString("SETTINGS", "Other", "?"), "5");
}

TEST_F(SettingsStore, KeyPathsAndValueNamesIgnoreCase)
{
    TReg upper, mixed;
    upper.setPath("SOFTWARE\\KAPO\\K730\\OSC");
    mixed.setPath("Software\\Kapo\\K730\\Osc\\"); // a trailing backslash changes nothing
    upper.WriteInteger("SETTINGS", "NSC", 5);
    EXPECT_EQ(mixed.ReadInteger("Settings", "nsc", 0), 5);
    mixed.WriteString("settings", "Nsc", "6");
    EXPECT_EQ(upper.ReadInteger("SETTINGS", "NSC", 0), 6);
    EXPECT_TRUE(upper.ValueExists("SETTINGS", "nSc"));
}

TEST_F(SettingsStore, DifferentPathsDoNotInterfere)
{
    TReg com, mon;
    com.setPath("SOFTWARE\\KAPO\\K730\\COM");
    mon.setPath("SOFTWARE\\KAPO\\K730\\MON");
    com.WriteInteger("SETTINGS", "Port", 1);
    mon.WriteInteger("SETTINGS", "Port", 2);
    com.setSection("SETTINGS");
    EXPECT_TRUE(com.Open()); // a key left open by one component does not steer the other
    EXPECT_EQ(com.ReadInteger("SETTINGS", "Port", 0), 1);
    EXPECT_EQ(mon.ReadInteger("SETTINGS", "Port", 0), 2);
    EXPECT_EQ(com.ReadInteger("OTHER", "Port", 0), 0);
}

TEST_F(SettingsStore, OpenNeverCreatesAKey)
{
    reg.setSection("SETTINGS");
    EXPECT_FALSE(reg.Open());
    EXPECT_FALSE(QFile::exists(TReg::storeFileName()));
    reg.WriteInteger("SETTINGS", "Baud", 9600);
    EXPECT_TRUE(reg.Open());
    EXPECT_FALSE(reg.Open()); // relative to the key that is now open
    reg.Close();
    EXPECT_TRUE(reg.Open());
    reg.Close();
    // Reads and writes use their own absolute key whatever is open.
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Baud", 0), 9600);
}

TEST_F(SettingsStore, DeleteValueAndSection)
{
    reg.WriteInteger("SETTINGS", "A", 1);
    reg.WriteInteger("SETTINGS", "B", 2);
    reg.WriteInteger("OTHER", "A", 3);
    reg.DeleteValue("settings", "a");
    EXPECT_FALSE(reg.ValueExists("SETTINGS", "A"));
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "B", 0), 2);
    reg.DeleteSection("SETTINGS");
    EXPECT_FALSE(reg.ValueExists("SETTINGS", "B"));
    EXPECT_EQ(reg.ReadInteger("OTHER", "A", 0), 3);
}

TEST_F(SettingsStore, AnUnwritableStoreIsSilentlyIgnored)
{
    // A file where the store's folder should be: nothing can be written.
    const QString blocker = m_dir.filePath("blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TReg::setStoreRoot(blocker);
    reg.WriteInteger("SETTINGS", "Baud", 9600);
    EXPECT_FALSE(reg.LastWriteSucceeded());
    reg.WriteBoolean("SETTINGS", "On", true);
    TReg::SyncStore(); // the change set ends: nothing can be written
    EXPECT_FALSE(reg.LastWriteSucceeded());
    EXPECT_FALSE(QFileInfo(blocker).isDir());
    EXPECT_FALSE(QFile::exists(TReg::storeFileName()));
    // The run goes on with what the user chose.
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Baud", 1), 9600);
    // The values still wait for their file: let them reach it inside the test's folder, or the
    // store's last write at exit makes the folder again after the test removed it.
    ASSERT_TRUE(QFile::remove(blocker));
    TReg::SyncStore();
    EXPECT_TRUE(reg.LastWriteSucceeded());
}

TEST_F(SettingsStore, AChangeSetReachesTheFileOnceAndAnEditOutsideIsRead)
{
    const auto onDisk = [] {
        QFile file(TReg::storeFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    };
    // Between Open and Close the values wait; Close writes them together.
    reg.Open();
    reg.WriteInteger("SETTINGS", "Baud", 19200);
    reg.WriteString("SETTINGS", "Port", "COM3");
    EXPECT_FALSE(onDisk().contains("19200"));
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Baud", 0), 19200); // read back before it is written
    reg.Close();
    EXPECT_TRUE(onDisk().contains("baud=19200")) << onDisk().toStdString();
    EXPECT_TRUE(onDisk().contains("port=COM3"));

    // Outside a block the writes of one event go out when it is done.
    reg.WriteInteger("SETTINGS", "Parity", 2);
    EXPECT_FALSE(onDisk().contains("parity"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(onDisk().contains("parity=2"));

    // A hand edit of the file is read.
    QString text = onDisk();
    text.replace("baud=19200", "baud=300");
    QFile file(TReg::storeFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toLatin1());
    file.close();
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Baud", 0), 300);
    EXPECT_EQ(reg.ReadString("SETTINGS", "Port", ""), "COM3");
}

TEST_F(SettingsStore, ValuesWrittenAsTheyAreLeaveTheFileAlone)
{
    const auto inode = [] {
        struct stat info {};
        return ::stat(QFile::encodeName(TReg::storeFileName()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    reg.Open();
    reg.WriteString("SETTINGS", "Port", "COM3");
    reg.WriteInteger("SETTINGS", "Baud", 19200);
    reg.WriteBoolean("SETTINGS", "Echo", true);
    reg.Close();
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    const QByteArray before = ReadFileBytes(TReg::storeFileName());

    // The same values again, in a change set and on their own: no new file replaces the old.
    reg.Open();
    reg.WriteString("SETTINGS", "Port", "COM3");
    reg.WriteInteger("SETTINGS", "Baud", 19200);
    reg.Close();
    reg.WriteBoolean("SETTINGS", "Echo", true);
    reg.WriteString("settings", "PORT", "COM3"); // any letter case names the same value
    QCoreApplication::processEvents();
    EXPECT_TRUE(reg.LastWriteSucceeded());
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(ReadFileBytes(TReg::storeFileName()), before);

    // One changed value writes the file, with the others as they were.
    reg.WriteString("SETTINGS", "Port", "COM4");
    TCustomRegistry::SyncStore();
    EXPECT_NE(inode(), written);
    EXPECT_EQ(reg.ReadString("SETTINGS", "Port", ""), "COM4");
    EXPECT_EQ(reg.ReadInteger("SETTINGS", "Baud", 0), 19200);
    // An empty text where the value is missing is still a change.
    reg.WriteString("SETTINGS", "Empty", "");
    EXPECT_TRUE(reg.ValueExists("SETTINGS", "Empty"));
}

TEST_F(SettingsStore, AFullDiskKeepsTheOldFileAndReportsIt)
{
    // A store larger than every limit tried.
    for (int i = 0; i < 300; ++i)
        reg.WriteString("SETTINGS", QStringLiteral("Value%1").arg(i), QString(80, u'v'));
    ASSERT_TRUE(reg.LastWriteSucceeded());
    const QByteArray old = ReadFileBytes(TReg::storeFileName());
    ASSERT_GT(old.size(), DiskFullLimits[std::size(DiskFullLimits) - 1]);
    for (const qint64 limit : DiskFullLimits) {
        const TLimitedRun run = RunWithFileSizeLimit(limit, [&](QByteArray &) {
            reg.WriteString("SETTINGS", "New", "value");
            return reg.LastWriteSucceeded() ? 0 : 1;
        });
        EXPECT_EQ(run.exitCode, 1) << limit;
        EXPECT_EQ(ReadFileBytes(TReg::storeFileName()), old) << limit;
        EXPECT_EQ(FilesIn(m_dir.path()), QStringList{"K730.ini"}) << limit;
    }
    reg.WriteString("SETTINGS", "New", "value");
    EXPECT_TRUE(reg.LastWriteSucceeded());
    EXPECT_EQ(reg.ReadString("SETTINGS", "New", "?"), "value");
    EXPECT_EQ(reg.ReadString("SETTINGS", "Value299", "?"), QString(80, u'v'));
}

TEST_F(SettingsStore, TheFileIsReadableByItsOwnerAlone)
{
    // The store can hold the update proxy's password. Under the usual umask a new file would
    // be readable by everyone; one from before is tightened when it is next written.
    const mode_t previousMask = ::umask(022);
    const auto mode = [] {
        struct stat info {};
        return ::stat(QFile::encodeName(TReg::storeFileName()).constData(), &info) == 0 ? info.st_mode & 0777 : 0u;
    };
    reg.WriteString("SETTINGS", "Port", "COM3");
    TCustomRegistry::SyncStore();
    EXPECT_EQ(mode(), 0600u) << "new file";

    for (const mode_t before : {0644u, 0666u, 0640u}) {
        ASSERT_EQ(::chmod(QFile::encodeName(TReg::storeFileName()).constData(), before), 0);
        EXPECT_EQ(reg.ReadString("SETTINGS", "Port", ""), "COM3"); // reading leaves it as it is
        EXPECT_EQ(mode(), before);
        reg.WriteInteger("SETTINGS", "Baud", int(before));
        TCustomRegistry::SyncStore();
        EXPECT_EQ(mode(), 0600u) << std::oct << before;
        EXPECT_EQ(reg.ReadString("SETTINGS", "Port", ""), "COM3");
    }
    ::umask(previousMask);
}

TEST_F(SettingsStore, TheFileKeepsItsLayout)
{
    // The layout Qt's own INI writer gave the file, for every kind of text the store holds.
    const struct {
        const char *section;
        const char *name;
        QString text;
    } values[] = {
        {"COM\\SETTINGS\\SETUP", "Baud", "19200"},
        {"COM\\SETTINGS\\SETUP", "Host", " 127.0.0.1 "},
        {"SETUP\\FHIS", "SF", "motor; speed, \"max\" = 5"},
        {"SETUP\\FHIS", "Path/With\\Slashes%", "C:\\Drive\\file.K730Proj"},
        {"SETUP\\PROGRAM", "Unicode", QStringLiteral("\u00B0C \u20AC \u043f \U0001F600")},
        {"SETUP\\PROGRAM", "Controls", QStringLiteral("tab\there\nnew line\r\x01")},
        {"SETUP\\PROGRAM", "At", "@Invalid()"},
        {"SETUP\\PROGRAM", "Empty", ""},
    };
    TReg root;
    root.setPath("SOFTWARE\\KAPO\\K730");
    const QString qtFile = m_dir.filePath("qt.ini");
    {
        QSettings qt(qtFile, QSettings::IniFormat);
        for (const auto &v : values) {
            root.WriteString(v.section, v.name, v.text);
            QString key = QStringLiteral("software/kapo/k730/") + QString::fromLatin1(v.section).toLower();
            key.replace(u'\\', u'/');
            QString name = QString::fromLatin1(v.name).toLower();
            name.replace("%", "%25").replace("/", "%2F").replace("\\", "%5C");
            qt.setValue(key + u'/' + name, v.text);
        }
    }
    TReg::SyncStore();
    const QByteArray text = ReadFileBytes(TReg::storeFileName());
    EXPECT_EQ(text, ReadFileBytes(qtFile));
    EXPECT_TRUE(text.startsWith("[software]\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nkapo\\k730\\com\\settings\\setup\\baud=19200\n")) << text.constData();

    // And a file Qt wrote reads the same through the store.
    QFile::remove(TReg::storeFileName());
    ASSERT_TRUE(QFile::copy(qtFile, TReg::storeFileName()));
    for (const auto &v : values)
        EXPECT_EQ(root.ReadString(v.section, v.name, "?"), v.text) << v.name;
}

TEST(SettingsStoreRoot, DefaultsToTheUsersConfigFolder)
{
    {
        ScopedSettingsStoreRoot root("/some/folder");
        EXPECT_EQ(TReg::storeFileName(), "/some/folder/K730.ini");
    }
    EXPECT_TRUE(TReg::storeRoot().endsWith("/KAPO"));
    EXPECT_TRUE(TReg::storeFileName().startsWith(TReg::storeRoot() + "/"));
    TReg reg;
    EXPECT_EQ(reg.Root(), rHKEY_CURRENT_USER);
}
