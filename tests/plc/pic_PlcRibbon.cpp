// Pictures of the editor's ribbon for a person to look at: offline without recent files, then
// online with four recent files of short, long and wide names (each command in its place).
// scripts/screenshots.sh runs this program with K730_SCREENSHOT_DIR set.

#include "PlcSimFixture.h"

#include "FILEPLC.h"
#include "Ribbon.h"
#include "SaveFileDialog.h"

#include <QDir>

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

} // namespace
