// Pictures for a person to look at: the PLC editor online with its coil and function-block
// dialog open, the status passes serving the dialog while the main window's heartbeat ticks:
// the whole screen, and the editor with its lamp. scripts/screenshots.sh runs this program
// under xvfb-run with K730_SCREENSHOT_DIR set.

#include "PlcSimFixture.h"

#include "ModalHelper.h"
#include "PLCEDIT2.h"
#include "TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

TEST_F(PlcSimEditorTest, LampWithTheCoilDialogOpen)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    showMainWindow();
    link.CloseLink();
    link.OpenLink(choice);
    main->Timer2->start(50);
    show();
    program();
    runningPlc();
    pass();
    ASSERT_EQ(editor->PLCSTATUS->text(), QStringLiteral("RUN"));
    editor->drive().PLCStatusTimer->start(100);

    QStringList lamps;
    WhenModal<TPLCEDITFORM2>([&](TPLCEDITFORM2 *dialog) {
        // Some passes for the dialog, then the pictures.
        const qsizetype start = sim.requestLog().size();
        EXPECT_TRUE(WaitUntil([&] {
            lamps << editor->PLCSTATUS->text();
            return reads(Plc::Registers::RunControl, start) >= 10;
        }));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(QStringLiteral("PlcLampWithCoilDialogScreen.png"))));
        EXPECT_TRUE(editor->grab().save(QDir(folder).filePath(QStringLiteral("PlcLampWithCoilDialogEditor.png"))));
        dialog->CancelButton->click();
    });
    editor->grid().setCurrent(1, Plc::OutputCell);
    editor->PLCGRIDDblClick();
    EXPECT_FALSE(lamps.contains(QStringLiteral("OFF")));
}

} // namespace
