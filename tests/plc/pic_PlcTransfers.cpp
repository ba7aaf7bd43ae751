// Pictures of the editor around its drive transfers for a person to look at: after reading a
// full program and a cleared drive, the going-online question, the Input Selection dialog for
// every kind and the K730 menu. scripts/screenshots.sh runs this program with
// K730_SCREENSHOT_DIR set.

#include "PlcSimFixture.h"

#include "CommWindows.h"
#include "DeskServices.h"
#include "Menu2.h"
#include "ModalHelper.h"
#include "PLCEDIT3.h"
#include "PlcProgramBuilder.h"
#include "Serial.h"
#include "WinView4.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

class PlcTransferPictures : public PlcSimEditorTest {
protected:
    void SetUp() override
    {
        PlcSimEditorTest::SetUp();
        folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
        ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    }
    void save(QWidget &widget, const QString &name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
    QString folder;
};

TEST_F(PlcTransferPictures, EditorAfterReadingAFullProgramAndAClearedDrive)
{
    driveHolds(PlcTest::EveryElementProgram());
    runningPlc();
    show();
    editor->grid().setCurrent(30, 7);
    editor->refreshGrid();
    editor->command(QStringLiteral("Read PLC Logic"))->trigger();
    pass();
    save(*editor, QStringLiteral("PlcAfterReadFull"));

    driveHolds(Plc::EmptyLadder());
    answers.answer(MessageButton::No);   // the program read is not saved
    editor->command(QStringLiteral("Read PLC Logic"))->trigger();
    pass();
    save(*editor, QStringLiteral("PlcAfterReadCleared"));

    // The menu bar's menu, opened.
    QMenu *k730 = editor->MenuBar->actions().first()->menu();
    k730->popup(editor->mapToGlobal(QPoint(0, editor->MenuBar->height())));
    save(*k730, QStringLiteral("PlcK730Menu"));
    k730->hide();
}

TEST_F(PlcTransferPictures, InputSelectionForEveryKind)
{
    show();
    int n = 0;
    for (const uint8_t kind : {0x10, 0x70, 0x40, 0x20, 0x30, 0x60, 0x50}) {
        WhenModal<TPLCFORM3>([&](TPLCFORM3 *dialog) {
            save(*dialog, QStringLiteral("PlcInputSelection%1").arg(++n));
            dialog->BitBtn1->click();
        });
        editor->grid().setCurrent(10, 3);
        editor->InsertContact(kind);
    }
}

TEST_F(PlcTransferPictures, GoingOnlineAsksWhetherTheDriveIsConnected)
{
    TDeskServices services;
    RegisterCommWindows(services.link);
    services.link.askError = LinkServices().askError;
    TDeskInstallation installed(services);
    TMainForm main(link);
    main.show();
    show();
    link.CloseLink();
    WhenModal<TSerialSetup>([this](TSerialSetup *setup) {
        link.OpenLink(choice);
        setup->QDialog::done(QDialog::Accepted);
    });
    WhenModal<TConnectedWindow>([this](TConnectedWindow *question) {
        save(*question, QStringLiteral("PlcConnectedQuestion"));
        question->reject();
    });
    editor->OLNClick();
    link.CloseLink();
}

} // namespace
