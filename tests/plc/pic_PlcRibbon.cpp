// Pictures of the editor's ribbon for a person to look at: offline without recent files, then
// online with four recent files of short, long and wide names (each command in its place); and
// the whole screen with the editor as it opens on it and at its least size, scrolled to the
// ribbon's end (run on a 1024x768 screen to see a small one).
// scripts/screenshots.sh runs this program with K730_SCREENSHOT_DIR set.

#include "PlcSimFixture.h"

#include "FILEPLC.h"
#include "Ribbon.h"
#include "SaveFileDialog.h"

#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

namespace {

TEST_F(PlcSimEditorTest, RibbonWithoutAndWithRecentFiles)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    const auto save = [&](const QString &name) {
        editor->setOnlineButton(OnlineButtonState(DriveOnline));
        QApplication::processEvents();
        EXPECT_TRUE(editor->Ribbon->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    link.CloseLink();
    show();
    save(QStringLiteral("PlcRibbonOfflineWithoutRecentFiles"));

    ScopedOpenFileAnswerer opens;
    for (const char *name : {"a.K730PLC", "Conveyor line 3 of the bottling plant, the north hall.K730PLC",
                             "mixer & pump.K730PLC", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.K730PLC"}) {
        const QString path = storeDir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(Plc::WritePlcFile(path, Plc::EmptyLadder(), nullptr, nullptr));
        opens.answer(path);
        editor->command(QStringLiteral("Open... "))->trigger();
    }
    GoOnline();
    save(QStringLiteral("PlcRibbonOnlineWithRecentFiles"));
}

TEST_F(PlcSimEditorTest, EditorOnTheScreen)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    const auto save = [&](const QString &name) {
        QApplication::processEvents();
        EXPECT_TRUE(editor->screen()->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    link.CloseLink();
    editor->resize(1300, 860); // the editor's own size, which it keeps where the screen has room
    show();
    ScopedOpenFileAnswerer opens;
    for (const char *name : {"pump_logic.K730PLC", "pump_logic_v2.K730PLC",
                             "Conveyor line 3 of the bottling plant, the north hall.K730PLC",
                             "Conveyor line 4 of the bottling plant, the north hall.K730PLC"}) {
        const QString path = storeDir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(Plc::WritePlcFile(path, Plc::EmptyLadder(), nullptr, nullptr));
        opens.answer(path);
        editor->command(QStringLiteral("Open... "))->trigger();
    }
    save(QStringLiteral("PlcEditorOnTheScreen"));

    editor->resize(editor->minimumSize());
    save(QStringLiteral("PlcEditorAtItsLeastSize"));
    if (auto *right = editor->Ribbon->findChild<QToolButton *>(QStringLiteral("RibbonScrollRight"))) {
        for (int clicks = 0; clicks < 20 && right->isVisible() && right->isEnabled(); ++clicks)
            right->click();
    }
    editor->PLC_OPTIONS->setCurrentIndex(editor->PLC_OPTIONS->count() - 1);
    save(QStringLiteral("PlcEditorAtItsLeastSizeScrolled"));
}

} // namespace
