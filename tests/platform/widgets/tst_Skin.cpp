/*
 * Checks how the program picks its look. A skin file holds a [Skin] section that names a Qt style
 * and a light or dark palette, and ReadSkinFile parses it. SelectProgramSkin looks for the file in
 * the program's folder first and then in the per-user data folder, and applies what it finds. It
 * keeps the current look when there is no file and gives the default skin when the file is
 * unusable. The fixture saves the application's style and palette before each test and puts them
 * back afterwards.
 */
#include "ScopedProgramFolder.h"
#include "Skin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Skins : public testing::Test {
protected:
    Skins()
    {
        // These are saved so the destructor can undo whatever SelectProgramSkin applied, keeping
        // each test's look independent.
        m_savedStyle = QApplication::style()->name();
        m_savedPalette = QApplication::palette();
    }
    ~Skins() override
    {
        QApplication::setStyle(m_savedStyle);
        QApplication::setPalette(m_savedPalette);
        // The per-user skin file is removed so the next test finds none there.
        QFile::remove(userFolder() + "/" + UserSkinFileName);
    }

    static QString userFolder()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        return folder;
    }

    static QString writeSkin(const QString &folder, const QByteArray &content)
    {
        const QString path = folder + "/" + UserSkinFileName;
        QFile f(path);
        // Truncate makes a shorter skin replace a longer one whole.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

    // A window colour with lightness below 128, on Qt's 0 to 255 scale, counts as dark.
    static bool windowIsDark() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

    ScopedProgramFolder programDir;

private:
    QString m_savedStyle;
    QPalette m_savedPalette;
};

TEST_F(Skins, SkinFileContents)
{
    // Style names match regardless of case and CRLF line ends read like LF. An unknown style or
    // palette name, or content that is not a skin, is invalid.
    const struct {
        const char *content;
        bool valid;
        const char *style;
        bool dark;
    } cases[] = {
        {"[Skin]\nStyle=Fusion\nPalette=Dark\n", true, "Fusion", true},
        {"[Skin]\r\nStyle=fusion\r\nPalette=light\r\n", true, "Fusion", false},
        {"[Skin]\nStyle=Fusion\n", true, "Fusion", false}, // light unless told
        {"[Skin]\nStyle=NoSuchStyle\nPalette=Dark\n", false, "", false},
        {"[Skin]\nStyle=Fusion\nPalette=Purple\n", false, "", false},
        {"binary \x01\x02 skin of another platform", false, "", false},
    };
    for (const auto &c : cases) {
        const QString path = writeSkin(programDir.path(), c.content);
        // A sentinel style shows that a failed read leaves the skin untouched.
        TSkin skin{"unchanged", false};
        EXPECT_EQ(ReadSkinFile(path, skin), c.valid) << c.content;
        if (c.valid) {
            EXPECT_EQ(skin.style, c.style) << c.content;
            EXPECT_EQ(skin.dark, c.dark) << c.content;
        } else {
            EXPECT_EQ(skin.style, "unchanged") << c.content;
        }
    }
}

TEST_F(Skins, WithoutASkinFileTheLookStays)
{
    const QString style = QApplication::style()->name();
    EXPECT_EQ(SelectProgramSkin(), "");
    EXPECT_EQ(QApplication::style()->name(), style);
}

TEST_F(Skins, UserSkinFileBesideTheProgram)
{
    writeSkin(programDir.path(), "[Skin]\nStyle=Fusion\nPalette=Dark\n");
    EXPECT_EQ(SelectProgramSkin(), "UserSkin");
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    EXPECT_TRUE(windowIsDark());
}

TEST_F(Skins, UnusableSkinFileGivesTheDefaultSkin)
{
    writeSkin(programDir.path(), "[Skin]\nStyle=NoSuchStyle\nPalette=Dark\n");
    EXPECT_EQ(SelectProgramSkin(), "Office2019White");
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    EXPECT_FALSE(windowIsDark());
}

TEST_F(Skins, PerUserSkinFileWhenNoneBesideTheProgram)
{
    writeSkin(userFolder(), "[Skin]\nStyle=Fusion\nPalette=Dark\n");
    EXPECT_EQ(SelectProgramSkin(), "UserSkin");
    EXPECT_TRUE(windowIsDark());

    writeSkin(programDir.path(), "[Skin]\nStyle=Fusion\nPalette=Light\n"); // the program's own first
    EXPECT_EQ(SelectProgramSkin(), "UserSkin");
    EXPECT_FALSE(windowIsDark());
}

} // namespace
