// The editor's drive commands and status display on the real window against the drive
// simulator: the lamp and the live states of a running PLC, the lamp as stop button, a read
// from the ribbon, the backup's save question.
#include "PlcSimFixture.h"

#include "FileDialogListing.h"
#include "ModalHelper.h"
#include "PLCEDIT2.h"
#include "PLCForm.h"
#include "PlcDrive.h"
#include "PlcDriveCommands.h"
#include "PlcGridView.h"
#include "PlcServices.h"
#include "PlcTestCells.h"
#include "SaveDialogQuestions.h"
#include "SaveFileDialog.h"
#include "TestSupport.h"
#include "VarPlc.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

using namespace Plc;
namespace R = Plc::Registers;

namespace {

// The editor on the simulator; its status passes run when the test says so (pass()): on a
// loaded machine the status timer's own would poll in the middle of a test.
class PlcDriveEditor : public PlcSimEditorTest {
protected:
    void show()
    {
        // Stopped before the window shows: the timer starts no pass of its own at all.
        ASSERT_TRUE(stopStatusPasses());
        PlcSimEditorTest::show();
    }
};

TEST_F(PlcDriveEditor, ARunningPlcLightsTheLampTheElementsAndTheValueBox)
{
    show();
    program();
    runningPlc();
    pass();
    EXPECT_EQ(editor->PLCSTATUS->text(), QStringLiteral("RUN"));
    EXPECT_EQ(editor->drive().lamp().colour, ColourLime);
    EXPECT_TRUE(VarPlc.PlcLiveState.value(LiveKind::I, 1));
    EXPECT_FALSE(VarPlc.PlcLiveState.value(LiveKind::I, 2));
    EXPECT_TRUE(VarPlc.PlcLiveCoilState.value(LiveKind::Q, 1));
    EXPECT_EQ(editor->grid().picture(1, 1), TPlcGrid::LivePicture(Contact::InputNO, false, true, true));
    EXPECT_EQ(editor->grid().picture(2, 1), TPlcGrid::LivePicture(Contact::InputNO, false, false, true));
    EXPECT_EQ(editor->R1_Label->text(), QStringLiteral("Counter Value:"));
    EXPECT_EQ(editor->REALTIME_LABEL1->text(), QStringLiteral("42"));
    EXPECT_TRUE(answers.texts().isEmpty());

    // Another window active: the lamp keeps its state, nothing is asked of the drive.
    PlcFormActive = false;
    sim.clearRequestLog();
    pass();
    EXPECT_TRUE(sim.requestLog().isEmpty());
}

// While the drive does not answer, the ladder shows no element's state (each element in its
// ordinary picture, as offline: no contact or coil drawn conducting) and the live values keep
// their last texts, greyed, in the box and in the block's dialog; the next pass that reads shows
// them again.
TEST_F(PlcDriveEditor, WhileTheDriveIsSilentTheLadderShowsNoStateAndTheLiveValuesAreGreyed)
{
    show();
    program();
    PutPlcCell(3, 1, Contact::InputNC, 3); // conducts while I3 is off
    editor->grid().RedrawAll();
    runningPlc();
    const struct {
        int rung, cell;
        uint8_t code;
        bool on; // in the running PLC
    } elements[] = {{1, 1, Contact::InputNO, true},
                    {3, 1, Contact::InputNC, false},
                    {1, OutputCell, 0x00, true},
                    {2, OutputCell, Output::Counter, true}};
    // The lamp; the elements drawn by their states, or each in its ordinary picture; the value.
    const auto shown = [&] {
        bool states = true, ordinary = true;
        for (const auto &e : elements) {
            const auto picture = editor->grid().picture(e.rung, e.cell);
            states = states && picture == TPlcGrid::LivePicture(e.code, e.cell == OutputCell, e.on, true);
            ordinary = ordinary && picture == TPlcGrid::LivePicture(e.code, e.cell == OutputCell, false, false);
        }
        return QStringLiteral("%1, ladder %2, %3%4")
            .arg(editor->PLCSTATUS->text(),
                 states     ? QStringLiteral("by states")
                 : ordinary ? QStringLiteral("ordinary")
                            : QStringLiteral("mixed"),
                 editor->REALTIME_LABEL1->text(),
                 editor->REALTIME_LABEL1->isEnabled() ? QString() : QStringLiteral(" greyed"));
    };
    const auto silent = [this] {
        GoOnlineWithResponse(ShortResponseEntry);
        Command(QStringLiteral("fault silent"));
    };
    const auto answering = [this] {
        GoOnlineWithResponse(PatientResponseEntry);
        Command(QStringLiteral("fault none"));
    };

    pass();
    EXPECT_EQ(shown(), QStringLiteral("RUN, ladder by states, 42"));
    silent();
    pass();
    EXPECT_EQ(shown(), QStringLiteral("OFF, ladder ordinary, 42 greyed"));
    sim.setReg(1, R::CounterValue, 43);
    answering();
    pass();
    EXPECT_EQ(shown(), QStringLiteral("RUN, ladder by states, 43"));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();

    // The counter's dialog: its current value alike.
    QStringList dialogShown;
    WhenModal<TPLCEDITFORM2>([&](TPLCEDITFORM2 *dialog) {
        const auto look = [&] {
            dialogShown << dialog->COUNTER_CURRENT_VALUE->text()
                               + (dialog->COUNTER_CURRENT_VALUE->isEnabled() ? QString() : QStringLiteral(" greyed"));
        };
        pass();
        look();
        silent();
        pass();
        look();
        sim.setReg(1, R::CounterValue, 44);
        answering();
        pass();
        look();
        dialog->CancelButton->click();
    });
    editor->PLCGRIDDblClick();
    EXPECT_EQ(dialogShown, (QStringList{"43", "43 greyed", "44"}));
}

// With the I/O status switched off no pass reads the coils: an output coil's box keeps its last
// text, greyed, rather than showing the coil open as if read.
TEST_F(PlcDriveEditor, AnOutputCoilsBoxIsGreyedOnceTheIOStatusIsSwitchedOff)
{
    show();
    program();
    editor->grid().setCurrent(1, OutputCell);
    editor->refreshGrid();
    runningPlc();
    const auto box = [this] {
        return editor->R1_Label->text() + QLatin1Char(' ') + editor->REALTIME_LABEL1->text()
               + (editor->REALTIME_LABEL1->isEnabled() ? QString() : QStringLiteral(" greyed"));
    };
    // A pass fills the box from the status the pass before read.
    pass();
    pass();
    EXPECT_EQ(box(), QStringLiteral("Coil Status: Closed"));
    ASSERT_TRUE(editor->Live_IO_Status->isChecked());
    editor->Live_IO_Status->click();
    pass();
    EXPECT_EQ(box(), QStringLiteral("Coil Status: Closed greyed"));
    editor->Live_IO_Status->click();
    pass();
    pass();
    EXPECT_EQ(box(), QStringLiteral("Coil Status: Closed"));
}

TEST_F(PlcDriveEditor, TheLiveValueBoxCentresOneLineAndShowsTwoFromTheTop)
{
    show();
    program();   // the counter: one line
    PutPlcCell(3, 7, Output::Compare, 1);   // the comparator: two lines
    runningPlc();
    editor->PLC_OPTIONS->setCurrentIndex(PageInformation);
    pass();
    const auto centreOffset = [this] {
        editor->LiveValueBox->layout()->activate();
        return std::abs(editor->R1_Label->geometry().center().y() - editor->LiveValueBox->contentsRect().center().y());
    };
    ASSERT_EQ(editor->R1_Label->text(), QStringLiteral("Counter Value:"));
    EXPECT_TRUE(editor->R2_Label->isHidden());
    EXPECT_LE(centreOffset(), 2);

    editor->grid().setCurrent(3, 7);
    editor->refreshGrid();
    pass();
    ASSERT_EQ(editor->R1_Label->text(), QStringLiteral("Internal Value:"));
    EXPECT_EQ(editor->R2_Label->text(), QStringLiteral("Actual Value:"));
    EXPECT_FALSE(editor->R2_Label->isHidden());
    EXPECT_LT(editor->R1_Label->geometry().bottom(), editor->R2_Label->geometry().top());
    EXPECT_GT(centreOffset(), 2) << "the first of two lines sits at the top";
}

TEST_F(PlcDriveEditor, TheLampStopsARunningPlcAndTheNextPassShowsIt)
{
    show();
    sim.setReg(1, R::RunMode, R::RunModePlc);
    sim.setReg(1, R::RunControl, 1);
    pass();
    ASSERT_EQ(editor->PLCSTATUS->text(), QStringLiteral("RUN"));
    editor->drive().PLCSTATUSClick();
    EXPECT_EQ(sim.reg(1, R::RunControl), 0);
    pass();
    EXPECT_EQ(editor->PLCSTATUS->text(), QStringLiteral("STOP"));
    EXPECT_EQ(editor->drive().lamp().colour, ColourRed);

    // Unreadable: yellow, and a click does nothing.
    GoOnlineWithResponse(ShortResponseEntry);
    Command(QStringLiteral("fault silent-register 0xA600"));
    pass();
    EXPECT_EQ(editor->PLCSTATUS->text(), QStringLiteral("OFF"));
    sim.clearRequestLog();
    editor->drive().PLCSTATUSClick();
    EXPECT_TRUE(sim.requestLog().isEmpty());
}

TEST_F(PlcDriveEditor, ReadFromTheRibbonReplacesTheProgram)
{
    show();
    sim.clearRequestLog();
    sim.setReg(1, R::LadderImage, 0x1200);   // I3 in rung 1
    sim.setReg(1, R::LadderImage + 6, 0x6000);   // C1 in rung 1
    editor->command(QStringLiteral("Read PLC Logic"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(VarPlc.cell(1, 1).code(), Contact::InputNO);
    EXPECT_EQ(VarPlc.cell(1, 1).number(), 3);
    EXPECT_EQ(VarPlc.cell(1, 7).code(), Output::Counter);
    EXPECT_TRUE(VarPlc.PlcModified);
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Counter, 1));
    EXPECT_FALSE(editor->drive().PanelHide->isVisible());
    EXPECT_EQ(editor->guard().state(), acsIdle);
    EXPECT_EQ(DistinctRequests().size(), 62);
}

TEST_F(PlcDriveEditor, ReadAsksToSaveUnsavedEditsBeforeAnyRequest)
{
    show();
    sim.setReg(1, R::LadderImage, 0x1200);   // I3 in rung 1
    PutPlcCell(1, 1, Contact::InputNO, 1);
    VarPlc.PlcModified = true;
    sim.clearRequestLog();
    answers.answer(MessageButton::Abort);
    editor->command(QStringLiteral("Read PLC Logic"))->trigger();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Save K730 PLC Logic?")});
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(VarPlc.cell(1, 1).number(), 1);
    EXPECT_EQ(editor->guard().state(), acsIdle);

    // No: the drive's program replaces the edits.
    answers.clear();
    answers.answer(MessageButton::No);
    editor->command(QStringLiteral("Read PLC Logic"))->trigger();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Save K730 PLC Logic?")});
    EXPECT_EQ(DistinctRequests().size(), 62);
    EXPECT_EQ(VarPlc.cell(1, 1).number(), 3);

    // An unchanged program is replaced without a question.
    VarPlc.PlcModified = false;
    answers.clear();
    editor->command(QStringLiteral("Read PLC Logic"))->trigger();
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(PlcDriveEditor, BackupAsksToSaveUnsavedEditsFirst)
{
    show();
    PutPlcCell(1, 1, Contact::InputNO, 1);
    VarPlc.PlcModified = true;
    answers.answer(MessageButton::Abort);
    editor->drive().BackupDrivePlc();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Save K730 PLC Logic?")});
    ASSERT_FALSE(Requests().isEmpty()) << "the drive is scanned before the question";
    for (const LoggedRequest &request : Requests())
        EXPECT_LT(request.first, R::LadderImage) << "nothing of the PLC is read";
    EXPECT_EQ(VarPlc.cell(1, 1).code(), Contact::InputNO);

    // No: the drive's program is read and saved under the backup's name.
    answers.clear();
    answers.answer(MessageButton::No);
    answers.answer(MessageButton::No);   // no project information
    const QString chosen = storeDir.filePath(QStringLiteral("plant.txt"));
    const SaveFileHandler previous =
        SetSaveFileHandler([&](QWidget *, const SaveFileRequest &) { return chosen; });
    editor->drive().BackupDrivePlc();
    SetSaveFileHandler(previous);
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".K730CPB")));
    EXPECT_EQ(VarPlc.cell(1, 1).code(), 0);
}

TEST_F(PlcDriveEditor, StatusPassesResumeWhenTheOutputDialogCloses)
{
    show();
    editor->activateWindow();
    QApplication::processEvents();
    program();
    runningPlc();
    WhenModal<TPLCEDITFORM2>([](TPLCEDITFORM2 *dialog) { dialog->CancelButton->click(); });
    editor->grid().setCurrent(2, OutputCell);
    editor->PLCGRIDDblClick();
    ASSERT_FALSE(PlcOutputDialogOpen);
    EXPECT_TRUE(PlcFormActive) << "no click on the editor is needed";
    sim.clearRequestLog();
    pass();
    EXPECT_FALSE(sim.requestLog().isEmpty());
    EXPECT_EQ(editor->PLCSTATUS->text(), QStringLiteral("RUN"));
}

// The menu's items as a user reads them: caption and the key it shows, "-" for a separator.
QStringList MenuItems(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            items << QStringLiteral("-");
        else
            items << action->text().section(u'\t', 0, 0) + u'|' + action->text().section(u'\t', 1);
    }
    return items;
}

QAction *MenuItem(const QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == caption)
            return action;
    }
    return nullptr;
}

TEST_F(PlcDriveEditor, TheK730MenuCarriesTheDriveCommandsWithTheirShortcuts)
{
    show();
    ASSERT_EQ(editor->MenuBar->actions().size(), 1);
    QMenu *k730 = editor->MenuBar->actions().first()->menu();
    ASSERT_TRUE(k730);
    EXPECT_EQ(k730->title(), QStringLiteral("&K730"));
    EXPECT_EQ(MenuItems(k730),
              (QStringList{QStringLiteral("Go Online/Offline|Ctrl+O"), QStringLiteral("Read PLC Logic from Drive|Ctrl+R"),
                           QStringLiteral("Write all PLC Logic to Drive|Ctrl+W"), QStringLiteral("-"),
                           QStringLiteral("PLC Start|"), QStringLiteral("PLC Stop|"), QStringLiteral("Clear PLC Logic|"),
                           QStringLiteral("-"), QStringLiteral("Export PLC Report|"), QStringLiteral("-"),
                           QStringLiteral("Exit|Alt+X")}));
    const QMenu *report = MenuItem(k730, QStringLiteral("Export PLC Report"))->menu();
    ASSERT_TRUE(report);
    EXPECT_EQ(MenuItems(report), QStringList{QStringLiteral("PDF Format|")});

    // Each key has one owner in the window, or it would do nothing at all: the items only show
    // the ribbon's keys.
    QList<QKeySequence> keys;
    for (const QAction *action : editor->actions()) {
        if (!action->shortcut().isEmpty()) {
            EXPECT_FALSE(keys.contains(action->shortcut())) << action->shortcut().toString().toStdString();
            keys << action->shortcut();
        }
    }
    for (const QMenu *menu : {k730, MenuItem(k730, QStringLiteral("Export PLC Report"))->menu()})
        for (const QAction *action : menu->actions())
            EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();

    // The items run the commands.
    sim.setReg(1, R::RunMode, R::RunModePlc);
    sim.setReg(1, R::LadderImage, 0x1200);   // I3 in rung 1
    MenuItem(k730, QStringLiteral("PLC Start"))->trigger();
    EXPECT_EQ(sim.reg(1, R::RunControl), 1);
    MenuItem(k730, QStringLiteral("Read PLC Logic from Drive"))->trigger();
    EXPECT_EQ(VarPlc.cell(1, 1).number(), 3);
    MenuItem(k730, QStringLiteral("Exit"))->trigger();
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(PlcDriveEditor, TheBackupDialogListsTheBackups)
{
    show();
    QTemporaryDir folder;
    for (const char *name : {"a.K730CPB", "b.K730PLC", "c.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    answers.answerWith([](const MessageRequest &) { return MessageButton::No; });
    ExpectFileDialogListings(folder.path(), {{"Backup", [this] { editor->drive().BackupDrivePlc(); }, {"a.K730CPB"}}});
}

TEST_F(PlcDriveEditor, OfflineCommandsSayWhyAndLeaveTheGuardIdle)
{
    show();
    link.CloseLink();
    ASSERT_FALSE(DriveOnline);
    // Stored settings that name a port that does not exist.
    TReg store;
    store.setPath(CommSettings::Path);
    store.WriteInteger(CommSettings::Section, CommSettings::Integers[CommSettings::Medium], 0);
    store.WriteString(CommSettings::Section, CommSettings::PortName, QStringLiteral("/nonexistent/ttyK730"));
    const int busy = BusyCount;
    for (const char *caption : {"PLC Start", "PLC Stop", "Clear PLC Logic"}) {
        answers.clear();
        editor->command(QString::fromLatin1(caption))->trigger();
        ASSERT_FALSE(answers.texts().isEmpty()) << caption;
        EXPECT_TRUE(answers.texts().last().startsWith(QStringLiteral("You are currently offline"))) << caption;
        EXPECT_EQ(editor->guard().state(), acsIdle);
    }
    EXPECT_EQ(BusyCount, busy);
    pass();
    EXPECT_EQ(editor->PLCSTATUS->text(), QStringLiteral("OFF"));
}

TEST_F(PlcDriveEditor, StoredModbusTcpSettingsWithNothingListeningLeaveTheCommandsOffline)
{
    show();
    link.CloseLink();
    const quint16 port = UnusedLoopbackPort();
    ASSERT_NE(port, 0);
    using namespace CommSettings;
    TReg store;
    store.setPath(Path);
    store.WriteInteger(Section, Integers[Medium], 1);
    store.WriteInteger(Section, Integers[TcpMedium], 0);
    store.WriteString(Section, CommSettings::TcpHost, QStringLiteral("127.0.0.1"));
    store.WriteInteger(Section, Integers[CommSettings::TcpPort], port);
    const struct {
        const char *caption;
        const char *offline;
    } commands[] = {{"PLC Start", "You are currently offline"},
                    {"Read PLC Logic", "You are currently offline, please go online to read PLC data from the K730."}};
    for (const auto &c : commands) {
        answers.clear();
        QAction *command = editor->command(QString::fromLatin1(c.caption));
        ASSERT_NE(command, nullptr) << c.caption;
        command->trigger();
        EXPECT_FALSE(DriveOnline) << c.caption;
        ASSERT_FALSE(answers.texts().isEmpty()) << c.caption;
        EXPECT_EQ(answers.texts().first(),
                  "Unable to open communication with the selected IP address on the selected port.")
            << c.caption;
        EXPECT_TRUE(answers.texts().last().startsWith(QString::fromLatin1(c.offline))) << c.caption;
    }
}

} // namespace

// Over a file that is there, Save as and the backup ask their own question once; the PDF
// export, typed without its extension, asks the file dialog's question about the file it
// writes.
TEST_F(PlcDriveEditor, ASaveOverAFileThereAsksOnce)
{
    show();
    VarPlc.PlcModified = false;
    QTemporaryDir folder;
    ExpectSaveQuestions(folder.path(),
                        {
                            {"Save as", [this] { editor->command(QStringLiteral("Save as..."))->trigger(); },
                             "logic.K730PLC", "logic.K730PLC",
                             {folder.filePath("logic.K730PLC") + " already exists!\rDo you want to replace it?"}},
                            {"Backup", [this] { editor->drive().BackupDrivePlc(); }, "BACKUP.K730CPB", "BACKUP.K730CPB",
                             {"File Already Exists!, Overwrite"}},
                            {"PDF Format", [this] { editor->command(QStringLiteral("PDF Format"))->trigger(); },
                             "logic.pdf", "logic", {"logic.pdf already exists.\nDo you want to replace it?"}},
                        });
}
