// Going online from the editor's ONLINE/OFFLINE button against the drive simulator: the
// questions that follow the communication setup, the drive scan, the PLC backup offer with
// its software version check, a backup whose read fails, and the busy count afterwards.
#include "PlcSimFixture.h"

#include "Backup2.h"
#include "CommWindows.h"
#include "CtrlSel.h"
#include "DeskServices.h"
#include "DriveSize.h"
#include "LinkHold.h"
#include "Menu2.h"
#include "ModalHelper.h"
#include "PlcGridView.h"
#include "SaveFileDialog.h"
#include "Serial.h"
#include "TestSupport.h"
#include "VarDrive.h"
#include "WinView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QLabel>
#include <QToolBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

using namespace Plc;
namespace R = Plc::Registers;

namespace {

// Expected as the only message when a backup is started while the drive reports a software version
// other than the selected one. ABackupOfAnotherSoftwareVersionReadsNothing compares
// answers.texts() against it word for word.
const QString VersionWarning = QStringLiteral("Software Version does not match Software Version selected in Program!, "
                                              "use Drive Setup to change Software Version.");

// Runs the editor against the drive simulator and scripts every window that going online can open.
// Shell steps, modal answers and a save-file handler are installed per test. The fixture's fields
// record what was asked, shown and saved, so each test can check the whole path afterwards.
class PlcGoingOnline : public PlcSimEditorTest {
protected:
    // The order matters. The editor must be shown before status passes can be stopped. The link is
    // closed so that the first click in a test goes online through the communication setup and
    // does not go offline. The request log is cleared after the simulator is prepared, so it holds
    // only the test's own traffic.
    void SetUp() override
    {
        PlcSimEditorTest::SetUp();
        showMainWindow();
        show();
        // No status pass of the editor's own: one would add its reads to the log after the
        // backup's and take the live repaint that going online asks for.
        ASSERT_TRUE(stopStatusPasses());
        link.CloseLink();
        // I3 in rung 1 of the drive's program.
        sim.setReg(1, R::LadderImage, 0x1200);
        // Without this, ladderWasRead could see requests made during setup.
        sim.clearRequestLog();
        // Each test ends by checking that BusyCount is back at this value.
        busy = BusyCount;
        guardModals();
    }
    // The options set by tests are globals, so they are switched off here and the next test starts
    // from its own settings. Both timers are stopped before main is reset, because their lambdas
    // capture this.
    void TearDown() override
    {
        OptionAutoScanDriveType = false;
        OptionOfferBackup = false;
        OptionShowScanInfo = false;
        scanResultsWatch.stop();
        // The handler is only restored when chooseFile ran; otherwise previousSaveHandler is
        // empty.
        if (previousSaveHandler)
            SetSaveFileHandler(*previousSaveHandler);
        modalGuard.stop();
        main.reset();
        installed.reset();
        PlcSimEditorTest::TearDown();
    }
    // The shell's steps the editor's questions use: the connected question answered with
    // `answer`, the real drive scan, a counted model selection; the backup question is the
    // real window.
    void shell(int answer)
    {
        TShellServices services;
        // Records each question and returns the scripted answer. The cases in
        // TheAnswersThatEndBeforeABackup show what each answer leads to: 2 leads on to the backup
        // offer, 1 to the model selection, and 0 ends the command without a repaint.
        services.connectedQuestion = [this, answer](const QString &question, const QString &hint) {
            connectedAsked << question;
            EXPECT_EQ(hint, QStringLiteral("-"));
            return answer;
        };
        // The && short-circuits: when the scan fails, nothing is applied and the step reports
        // false.
        services.scanDriveAndAdopt = [] {
            return ScanDriveSelection() && ApplyDriveSelection(ScannedModelIndex, ScannedSoftwareIndex);
        };
        // The comma operator counts the call and then reports the selection as made.
        services.driveSelection = [this] { return ++selections, true; };
        services.scanNetwork = [this] { ++networkScans; };
        InstallShellServices(services);
    }
    // The communication setup opens the link to the simulator (on a network line when asked).
    void clickOnline(bool network = false)
    {
        // Registered before the click, because the setup opens modally inside OLNClick. The
        // qualified QDialog::done call skips any override of done in TSerialSetup. On a network
        // line the ctsModbTcp page is shown and optModbTcp_Mult checked before the link opens.
        WhenModal<TSerialSetup>([this, network](TSerialSetup *setup) {
            if (network) {
                setup->CommunicationPage->setCurrentWidget(setup->ctsModbTcp);
                setup->optModbTcp_Mult->setChecked(true);
            }
            link.OpenLink(choice);
            setup->QDialog::done(QDialog::Accepted);
        });
        // Cleared here so a test can tell whether going online asked for the live repaint.
        VarPlc.PlcLiveRepaintPending = false;
        editor->OLNClick();
        // Lets queued work started by the click run before the checks.
        QApplication::processEvents();
    }
    void answerBackup(bool yes)
    {
        // Label5's text is kept, so a non-empty backupText proves the question was shown. CloseB
        // answers yes; ESCCANCEL answers no.
        WhenModal<TBackupView>([this, yes](TBackupView *question) {
            backupText = question->Label5->text();
            (yes ? question->CloseB : question->ESCCANCEL)->click();
        });
    }
    void chooseFile(const QString &name)
    {
        // Only the first call keeps the handler to restore: later ones replace our own.
        const SaveFileHandler previous = SetSaveFileHandler([this, name](QWidget *, const SaveFileRequest &request) {
            fileDialogs << request.caption;
            return storeDir.filePath(name);
        });
        if (!previousSaveHandler)
            previousSaveHandler = previous;
    }
    // A modal window nobody answers would hang the whole program: after a long while it fails
    // the test and is closed.
    void guardModals()
    {
        // Polls every 100 ms. A window is timed from the first poll that sees it. Because
        // modalSeen is a QPointer, it turns null when its window is deleted, so a later window is
        // timed afresh.
        modalGuard.setInterval(100);
        QObject::connect(&modalGuard, &QTimer::timeout, [this] {
            QWidget *window = QApplication::activeModalWidget();
            if (window != modalSeen) {
                modalSeen = window;
                modalAge.start();
            } else if (window && modalAge.hasExpired(LoadedMachineWaitMs)) {
                ADD_FAILURE() << "a modal " << window->metaObject()->className() << " was left open";
                // A QDialog is rejected, so its exec returns; other modal widgets are only closed.
                if (auto *dialog = qobject_cast<QDialog *>(window))
                    dialog->reject();
                else
                    window->close();
            }
        });
        modalGuard.start();
    }
    // Counts (and closes) every "Scan Results" window shown.
    void watchScanResults()
    {
        // Turning the option on makes a scan show its results window, so the count can prove that
        // none appeared.
        OptionShowScanInfo = true;
        scanResultsWatch.setInterval(5);
        QObject::connect(&scanResultsWatch, &QTimer::timeout, [this] {
            // qobject_cast gives null for any other modal type, so only TWinV windows are counted
            // and closed.
            if (auto *window = qobject_cast<TWinV *>(QApplication::activeModalWidget())) {
                ++scanResultsShown;
                window->reject();
            }
        });
        scanResultsWatch.start();
    }
    // A request counts as a ladder read when it contains "a000" in any letter case or the decimal
    // number of R::LadderImage.
    bool ladderWasRead() const
    {
        for (const QString &request : sim.requestLog())
            if (request.contains(QStringLiteral("a000"), Qt::CaseInsensitive)
                || request.contains(QString::number(R::LadderImage)))
                return true;
        return false;
    }

    // Empty until the first chooseFile, and restored in TearDown.
    std::optional<SaveFileHandler> previousSaveHandler;
    QStringList connectedAsked, fileDialogs;
    // Stays empty when no backup question was shown.
    QString backupText;
    QTimer modalGuard, scanResultsWatch;
    QPointer<QWidget> modalSeen;
    QElapsedTimer modalAge;
    // busy holds BusyCount as SetUp found it. The other three count calls and windows since the
    // test started.
    int selections = 0, networkScans = 0, busy = 0, scanResultsShown = 0;
};

// The full path. The drive is declared connected, its scan is adopted, the backup is accepted and
// saved as BACKUP, and the file's project-information question is answered No. The program read
// from the simulator then replaces the editor's own.
TEST_F(PlcGoingOnline, ConnectedYesScansOffersTheBackupAndSavesTheDrivesProgram)
{
    OptionOfferBackup = true;
    watchScanResults();
    shell(2);
    answerBackup(true);
    chooseFile(QStringLiteral("BACKUP"));
    // Queued before the click, like the other answers, because every question appears during
    // OLNClick.
    answers.answer(MessageButton::No); // no project information in the file
    clickOnline();
    ASSERT_TRUE(DriveOnline);
    ASSERT_EQ(connectedAsked.size(), 1);
    EXPECT_EQ(connectedAsked.first(), QStringLiteral("Is your drive connected to this computer?\n\n"
                                                     "Make sure the following has been done:\n\n"
                                                     "* Serial Cable connected to the drive\n"
                                                     "* Main power supply connected and turned ON (L1,L2,N or L1,L2,L3)\n"
                                                     "* Serial parameters group 13 setup correctly"));
    EXPECT_EQ(scanResultsShown, 0) << "the editor's drive scans say nothing when they succeed";
    EXPECT_EQ(SelectedSoftwareVersion, 1870) << "the scanned software is adopted";
    EXPECT_EQ(backupText, QStringLiteral("Would you like to make a backup copy of the active PLC Logic first?"));
    EXPECT_EQ(fileDialogs, QStringList{QStringLiteral("Save K730 PLC Backup Files")});
    EXPECT_TRUE(QFileInfo::exists(storeDir.filePath(QStringLiteral("BACKUP.K730CPB"))));
    // Rung 1, cell 1 now holds the I3 contact that SetUp wrote into the simulator's ladder image.
    EXPECT_EQ(VarPlc.cell(1, 1).code(), Contact::InputNO);
    EXPECT_EQ(VarPlc.cell(1, 1).number(), 3);
    EXPECT_EQ(selections, 0);
    EXPECT_TRUE(VarPlc.PlcLiveRepaintPending);
    EXPECT_FALSE(editor->drive().PanelHide->isVisible());
    EXPECT_EQ(editor->guard().state(), acsIdle);
    EXPECT_EQ(BusyCount, busy) << "the heartbeat polls again afterwards";
}

TEST_F(PlcGoingOnline, TheAnswersThatEndBeforeABackup)
{
    // One row per way the command can end before a backup: the connected answer, whether backups
    // are offered, the backup answer, the expected number of model selections, and whether a
    // repaint is expected.
    const struct {
        const char *name;
        int connected;
        bool offerBackup, backupYes;
        int selections;
        bool repaint;
    } cases[] = {
        {"backup declined", 2, true, false, 0, true},
        {"backup option off", 2, false, false, 0, true},
        {"not connected: the selection", 1, true, false, 1, true},
        {"window closed: the command ends", 0, true, false, 0, false},
    };
    // Each case resets the recorded fields and writes an NC 5 contact into rung 1, so that a
    // ladder read would show up as a changed cell. The link is closed at the end so the next click
    // goes online again instead of offline.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OptionOfferBackup = c.offerBackup;
        connectedAsked.clear();
        backupText.clear();
        selections = 0;
        shell(c.connected);
        // The backup question only appears with the option on and the connected answer 2, so its
        // answer is only scripted then.
        if (c.offerBackup && c.connected == 2)
            answerBackup(c.backupYes);
        // Installed in every case, so any save dialog would be recorded and fail the check below.
        chooseFile(QStringLiteral("BACKUP"));
        PutPlcCell(1, 1, Contact::InputNC, 5);
        sim.clearRequestLog();
        clickOnline();
        ASSERT_TRUE(DriveOnline);
        EXPECT_EQ(connectedAsked.size(), 1);
        // backupText is empty exactly when no backup was offered.
        EXPECT_EQ(backupText.isEmpty(), !(c.offerBackup && c.connected == 2));
        EXPECT_EQ(selections, c.selections);
        EXPECT_EQ(VarPlc.PlcLiveRepaintPending, c.repaint);
        EXPECT_FALSE(ladderWasRead());
        EXPECT_TRUE(fileDialogs.isEmpty());
        EXPECT_EQ(VarPlc.cell(1, 1).code(), Contact::InputNC) << "the editor's program is untouched";
        EXPECT_EQ(editor->guard().state(), acsIdle);
        EXPECT_EQ(BusyCount, busy);
        link.CloseLink();
    }
}

// With the automatic scan, the communication setup itself reads the drive's software. No connected
// question is asked, and no backup is offered even though the option is on.
TEST_F(PlcGoingOnline, WithTheAutomaticScanNothingIsAsked)
{
    OptionAutoScanDriveType = true;
    OptionOfferBackup = true;
    shell(2);
    sim.setReg(1, 3329, 1840); // a software the program knows, not the one it starts with
    clickOnline();
    ASSERT_TRUE(DriveOnline);
    EXPECT_TRUE(connectedAsked.isEmpty());
    EXPECT_TRUE(backupText.isEmpty());
    EXPECT_EQ(SelectedSoftwareVersion, 1840) << "the communication setup has scanned";
    EXPECT_EQ(BusyCount, busy);
}

// On a network line the editor asks to scan the network instead. The single message, answered Yes,
// leads to exactly one call of the scanNetwork step.
TEST_F(PlcGoingOnline, ANetworkLineOffersTheScanInsteadOfTheConnectedQuestion)
{
    shell(2);
    answers.answer(MessageButton::Yes);
    clickOnline(true);
    ASSERT_TRUE(DriveOnline);
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_EQ(answers.texts().first(),
              QStringLiteral("Network has not been scanned!, would you like to scan the Drive Network now?\r"
                             "NOTE: It is not possible to use this feature when the Drive Network has not been "
                             "scanned."));
    EXPECT_EQ(networkScans, 1);
    EXPECT_TRUE(connectedAsked.isEmpty());
    EXPECT_EQ(BusyCount, busy);
}

// GoOnline puts the editor online without the setup window. The click then only goes offline and
// hides the network bar.
TEST_F(PlcGoingOnline, ClickingWhileOnlineGoesOfflineAndAsksNothing)
{
    shell(2);
    GoOnline();
    editor->OLNClick();
    EXPECT_FALSE(DriveOnline);
    EXPECT_FALSE(main->NetworkBar->isVisible());
    EXPECT_TRUE(connectedAsked.isEmpty());
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_EQ(BusyCount, busy);
}

// The drive reports 1840 while 1870 stays selected. BackupDrivePlc then shows only the warning,
// runs the model selection once, reads no ladder and leaves the editor's program as it was.
TEST_F(PlcGoingOnline, ABackupOfAnotherSoftwareVersionReadsNothing)
{
    shell(2);
    GoOnline();
    sim.setReg(1, 3329, 1840); // a software the program knows, not the one selected
    PutPlcCell(1, 1, Contact::InputNC, 5);
    ASSERT_EQ(SelectedSoftwareVersion, 1870);
    chooseFile(QStringLiteral("BACKUP"));
    editor->drive().BackupDrivePlc();
    EXPECT_EQ(answers.texts(), QStringList{VersionWarning});
    EXPECT_EQ(selections, 1) << "the model and software selection follows the warning";
    EXPECT_FALSE(ladderWasRead());
    EXPECT_TRUE(fileDialogs.isEmpty());
    EXPECT_EQ(VarPlc.cell(1, 1).code(), Contact::InputNC);
    EXPECT_EQ(BusyCount, busy);
}

TEST_F(PlcGoingOnline, ABackupWhoseReadFailsSavesNothingAndKeepsTheEditorsProgram)
{
    // The register that fails in both cases. A read that reaches it must stop the backup part way
    // through the ladder.
    const int failing = R::LadderImage + 45; // in the fifth ladder block
    const struct {
        const char *name;
        QString fault, error;
        int responseEntry;  // the silence is waited out
    } cases[] = {
        // Silence first: the refusal stays for the rest of the simulator's run.
        {"drive silent", QStringLiteral("fault silent-register %1").arg(failing),
         QStringLiteral("No response received."), ShortResponseEntry},
        {"register refused", QStringLiteral("unmap 1 %1").arg(failing), QStringLiteral("Illegal data address."),
         PatientResponseEntry},
    };
    // Each case accepts the backup over an edited, modified program. It answers No to saving the
    // edits first, injects its fault and clears the log before the click. The fault is removed and
    // the link closed at the end, so the next case starts offline.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OptionOfferBackup = true;
        errorQuestions.clear();
        fileDialogs.clear();
        answers.clear();
        shell(2);
        answerBackup(true);
        chooseFile(QStringLiteral("BACKUP"));
        PutPlcCell(1, 1, Contact::InputNC, 5);
        // With the program marked modified, going online first asks whether to save it; that is
        // the one message expected below.
        VarPlc.PlcModified = true;
        answers.answer(MessageButton::No); // the edits are not saved first
        ChooseLink(c.responseEntry);
        Command(c.fault);
        sim.clearRequestLog();
        clickOnline();
        ASSERT_TRUE(DriveOnline);
        ASSERT_FALSE(backupText.isEmpty()) << "the backup was offered";

        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Save K730 PLC Logic?")})
            << "no message of the backup's own";
        EXPECT_EQ(errorQuestions, QStringList{c.error}) << "the link says what went wrong, once";
        const QList<LoggedRequest> requests = Requests();
        ASSERT_FALSE(requests.isEmpty());
        // The last logged request starts at failing - 5, LadderImage + 40, so no later block was
        // asked for.
        EXPECT_EQ(requests.last().first, failing - 5) << "nothing is asked after the failed block";
        EXPECT_TRUE(fileDialogs.isEmpty());
        EXPECT_TRUE(QDir(storeDir.path()).entryList({QStringLiteral("*.K730CPB")}, QDir::Files).isEmpty());
        EXPECT_EQ(VarPlc.cell(1, 1).code(), Contact::InputNC) << "the editor's program is untouched";
        EXPECT_EQ(VarPlc.cell(1, 1).number(), 5);
        EXPECT_TRUE(VarPlc.PlcModified);
        EXPECT_FALSE(editor->drive().PanelHide->isVisible());
        EXPECT_EQ(editor->guard().state(), acsIdle);
        EXPECT_EQ(BusyCount, busy);
        // The link must be released after the failure, or the heartbeat and later commands could
        // not use it.
        EXPECT_TRUE(TLinkHold::LinkIdle()) << "the link is free for the heartbeat and the next command";

        Command(QStringLiteral("fault none"));
        link.CloseLink();
    }
}

} // namespace
