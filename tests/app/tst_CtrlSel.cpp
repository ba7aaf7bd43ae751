// The "Selection" dialog: choosing model and software by hand and by scanning the drive,
// the questions before a change, the save question the main window installs, Cancel, and
// the rebuild of the drive tables that follows (with a flash file for a software beyond
// the compiled-in list).
#include "../comm/widgets/NetworkWindowsFixture.h"
#include "CtrlSelForm.h"
#include "DeskServices.h"
#include "FileDrive.h"
#include "Win1252.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

namespace {

// List positions of the compiled-in lists.
constexpr int Model1205 = 0, Model205 = 4, Model405 = 12;
// Positions in the software list. The list has seven entries, so Software1870 is the last one;
// FlashSelection lowers LastFlashIndex to 5 so that this position counts as beyond the compiled-in
// list.
constexpr int Standard = 0, Software1740 = 2, Software1840 = 3, Software1870 = 6;

// The cases below show when this is asked: a new model with the software left at Standard. When
// the software changes as well, as with Model405 and Software1840, SoftwareQuestion is asked in
// its place.
const QString ModelQuestion = QStringLiteral(
    "The K730 model has been changed, the program will now setup the software to work with the selected "
    "model.\r\rProceed?");
const QString SoftwareQuestion = QStringLiteral(
    "The K730 software has been changed, the program will now setup the software to work with the selected "
    "firmware.\r\rProceed?");
// Scan asks this while offline. No sends nothing and leaves both lists. The other answer runs the
// shell's communicationSetup and then scans.
const QString NotConnected = QStringLiteral(
    "You are currently not connected to the K730.\r\rWould you like to setup and establish communication with the "
    "K730?");

// Each test gets a fresh TCtrlMeth. TearDown puts back the globals that tests change, so the next
// test starts from the start-up selection Model1205 and Standard.
class Selection : public NetworkWindowTest {
protected:
    void SetUp() override
    {
        NetworkWindowTest::SetUp();
        // A new dialog for each test, so list positions and SelectionCancelled from an earlier
        // test cannot carry over.
        dialog = std::make_unique<TCtrlMeth>();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the shell services and globals it was built against are
        // reset.
        dialog.reset();
        InstallShellServices({});
        // 6 is the position of Software1870. FlashSelection sets 5, and the value must come back
        // here or later tests would need a flash file for 1870.
        LastFlashIndex = 6;
        ValueColumn = 0;
        NetworkWindowTest::TearDown();
    }

    // The main window's question before a new selection replaces the program settings.
    static void AnswerSaveQuestion(std::function<bool()> answer)
    {
        // Only the save question is replaced. The rest of the installed link services are copied
        // over unchanged.
        TLinkServices services = LinkServices();
        services.askSaveBeforeSelectionChange = std::move(answer);
        InstallLinkServices(services);
    }

    // A program setting that a rebuild returns to its default.
    static constexpr int Marked = 1;
    // A rebuild returns every setting to the new drive's defaults. So if 4321 is gone after
    // Accept, a rebuild took place, and if it remains, none did.
    static void MarkSetting() { ParameterList[Marked]->Value_Index[0] = Currency::fromInt(4321); }
    static bool SettingKept() { return ParameterList[Marked]->Value_Index[0] == Currency::fromInt(4321); }

    void Choose(int model, int software)
    {
        // Sets the combo positions directly, with no clicks. Nothing is adopted until CTRLOKClick.
        dialog->DriveType->setCurrentIndex(model);
        dialog->FLASHNO->setCurrentIndex(software);
    }
    // Lists() is what the dialog shows. InForce() is the selection the program uses. Cancel and
    // failed steps are checked on both.
    QPair<int, int> Lists() const { return {dialog->DriveType->currentIndex(), dialog->FLASHNO->currentIndex()}; }
    static QPair<int, int> InForce() { return {DriveModelIndex, FlashIndex}; }

    // The drive answers within a time-out that a loaded machine does not outlast; one that is
    // to be silent waits out a short one.
    void StartDrive(const QString &node, int responseEntry = PatientResponseEntry)
    {
        // The request log is cleared after the line opens, so tests see only the requests their
        // own steps send.
        StartLine(Transport::Tcp, {node}, responseEntry);
        sim.clearRequestLog();
    }

    std::unique_ptr<TCtrlMeth> dialog;
};

TEST_F(Selection, ListsHoldEveryModelAndSoftware)
{
    // 18 models and 7 software entries. The Model and Software constants above index into these
    // lists.
    ASSERT_EQ(dialog->DriveType->count(), 18);
    ASSERT_EQ(dialog->FLASHNO->count(), 7);
    EXPECT_EQ(dialog->DriveType->itemText(0), "K730-2P5: 0.5HP / 0.4kW 200V");
    EXPECT_EQ(dialog->FLASHNO->itemText(0), "Standard Software");
    EXPECT_EQ(dialog->windowTitle(), "Selection");
    EXPECT_EQ(dialog->Label1->text(), "K730 Selection");
    EXPECT_EQ(dialog->SoftwareLabel->text(), "Software Version");
}

TEST_F(Selection, AcceptWithoutAChangeAsksNothingAndRebuildsNothing)
{
    MarkSetting();
    dialog->show();
    // Showing the dialog counts it as busy and marks the selection as cancelled. An unchanged
    // Accept clears both, asks nothing and leaves the marked setting.
    EXPECT_EQ(BusyCount, 1);
    EXPECT_TRUE(SelectionCancelled);
    dialog->CTRLOKClick();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(SelectionCancelled);
    EXPECT_EQ(BusyCount, 0);
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(SettingKept());
}

TEST_F(Selection, AChangeByHandAsksThenRebuildsForTheNewDrive)
{
    // Each case starts from Model1205 with Standard. Standard selects version 0, while the
    // numbered software selects its own number.
    const struct {
        int model, software;
        QString question;
        int code;
        uint16_t version;
    } cases[] = {
        {Model205, Standard, ModelQuestion, 205, 0},
        {Model1205, Software1740, SoftwareQuestion, 1205, 1740},
        {Model405, Software1840, SoftwareQuestion, 405, 1840},
    };
    for (const auto &c : cases) {
        // Both calls bring back the start-up selection, so that every case is a change from
        // Model1205 with Standard.
        ResetDriveData();
        InitializeDriveModel();
        MarkSetting();
        // Set beforehand so the test can show that the rebuild clears it.
        ProjectModified = true;
        answers.clear();
        activity.clear();
        dialog->show();
        Choose(c.model, c.software);
        // The combo texts are read before Accept, to match the activity entry "K730 setup changed
        // to: <model>, Software: <software>".
        const QString model = dialog->DriveType->currentText(), software = dialog->FLASHNO->currentText();
        dialog->CTRLOKClick();
        EXPECT_EQ(answers.texts(), QStringList{c.question}) << c.code;
        EXPECT_EQ(activity.filter("setup changed"),
                  QStringList{"K730 setup changed to: " + model + ", Software: " + software});
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(InForce(), qMakePair(c.model, c.software));
        EXPECT_EQ(DriveModelCode, c.code);
        EXPECT_EQ(SelectedSoftwareVersion, c.version);
        EXPECT_FALSE(ProjectModified);
        EXPECT_FALSE(SettingKept()) << "the settings become the new drive's defaults";
    }
}

TEST_F(Selection, NoKeepsTheDialogOpenAndNothingChanges)
{
    MarkSetting();
    dialog->show();
    Choose(Model205, Software1870);
    // No to the question keeps the dialog open with nothing adopted. CANCELClick then closes it.
    answers.answer(MessageButton::No);
    dialog->CTRLOKClick();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(InForce(), qMakePair(Model1205, Standard));
    EXPECT_EQ(DriveModelCode, 1205);
    EXPECT_TRUE(SettingKept());
    dialog->CANCELClick();
}

TEST_F(Selection, TheMainWindowMayOfferToSaveBeforeAChange)
{
    // With false, the main window's save step stops the change: the dialog stays open and model
    // 1205 stays in force. With true, the rebuild to model 205 goes ahead.
    for (const bool go : {false, true}) {
        ResetDriveData();
        InitializeDriveModel();
        MarkSetting();
        int asked = 0;
        AnswerSaveQuestion([&] {
            ++asked;
            // The callback checks that 4321 is still in place, which proves the question comes
            // before anything is replaced.
            EXPECT_TRUE(SettingKept()) << "asked before anything is replaced";
            return go;
        });
        dialog->show();
        Choose(Model205, Standard);
        dialog->CTRLOKClick();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(dialog->isVisible(), !go);
        EXPECT_EQ(DriveModelCode, go ? 205 : 1205);
        EXPECT_EQ(SettingKept(), !go);
        if (dialog->isVisible())
            dialog->CANCELClick();
    }
    // An unchanged selection replaces nothing and asks nothing.
    int asked = 0;
    // The comma operator counts the call and still returns true. The count stays 0 because an
    // unchanged Accept never asks.
    AnswerSaveQuestion([&] { return ++asked, true; });
    dialog->show();
    dialog->CTRLOKClick();
    EXPECT_EQ(asked, 0);
}

TEST_F(Selection, CancelReturnsListsAndSelectionToWhatTheyWere)
{
    dialog->show();
    Choose(Model405, Software1870);
    // Cancel brings ValueColumn back to 0 as well as both lists.
    ValueColumn = 2;
    dialog->CANCELClick();
    EXPECT_TRUE(SelectionCancelled);
    EXPECT_EQ(Lists(), qMakePair(Model1205, Standard));
    EXPECT_EQ(InForce(), qMakePair(Model1205, Standard));
    EXPECT_EQ(ValueColumn, 0);
    EXPECT_EQ(BusyCount, 0);
}

TEST_F(Selection, ScanShowsTheConnectedDriveAndAcceptAdoptsIt)
{
    // The node text reads address:model code:software version. The failing cases below bear this
    // out: model 999 and version 1234 are each refused.
    StartDrive("1:405:1840");
    MarkSetting();
    dialog->show();
    // Scan only sets the lists to the drive's model and software and records ScannedModelCode and
    // ScannedSoftwareVersion. The rebuild waits for Accept, and every control is enabled again
    // afterwards.
    dialog->SCANDRIVEClick();
    EXPECT_EQ(Lists(), qMakePair(Model405, Software1840));
    EXPECT_EQ(ScannedSoftwareVersion, 1840);
    EXPECT_EQ(ScannedModelCode, 405);
    EXPECT_TRUE(SettingKept()) << "nothing changes before Accept";
    EXPECT_TRUE(dialog->CtrlOK->isEnabled() && dialog->Cancel->isEnabled() && dialog->ScanDrive->isEnabled());
    EXPECT_TRUE(dialog->FLASHNO->isEnabled() && dialog->DriveType->isEnabled() && dialog->Help->isEnabled());
    dialog->CTRLOKClick();
    EXPECT_EQ(answers.texts(), QStringList{SoftwareQuestion});
    EXPECT_EQ(DriveModelCode, 405);
    EXPECT_EQ(SelectedSoftwareVersion, 1840);
    EXPECT_FALSE(SettingKept());
}

TEST_F(Selection, AScanThatFailsLeavesBothListsAsTheyWere)
{
    // Three failures: an unknown model code, an unknown software version, and a drive that does
    // not answer. The silent drive runs with a short time-out and gives no message.
    const struct {
        const char *node;
        bool silent;
        QStringList messages;
    } cases[] = {
        {"1:999:1840", false, {"K730 type not supported by program."}},
        {"1:405:1234", false, {"Software Version not supported by program."}},
        {"1:405:1840", true, {}},
    };
    for (const auto &c : cases) {
        StartDrive(QString::fromLatin1(c.node), c.silent ? ShortResponseEntry : PatientResponseEntry);
        // Sent after the line is open, so the link opens and only the scan's requests go
        // unanswered.
        if (c.silent)
            Command("fault silent");
        answers.clear();
        dialog->show();
        Choose(Model205, Software1740);
        dialog->SCANDRIVEClick();
        EXPECT_EQ(Lists(), qMakePair(Model205, Software1740)) << c.node;
        EXPECT_EQ(answers.texts(), c.messages) << c.node;
        EXPECT_TRUE(dialog->CtrlOK->isEnabled() && dialog->ScanDrive->isEnabled()) << c.node;
        dialog->CANCELClick();
        // Cancel goes back to the selection in force at Show, Model1205 with Standard. It does not
        // go back to the Model205 and Software1740 chosen by hand before the scan.
        EXPECT_EQ(Lists(), qMakePair(Model1205, Standard)) << "Cancel restores both lists";
        EXPECT_EQ(InForce(), qMakePair(Model1205, Standard));
        // Each case closes the link and stops the simulator, so the next StartDrive opens a new
        // line.
        setup->Close_Communications();
        sim.stop();
    }
}

TEST_F(Selection, StandardSoftwareScansAsIndexZero)
{
    StartDrive("1:205:1870");
    // With this option the software list is disabled. A drive reporting 1870 then scans as
    // Standard, and ScannedSoftwareVersion is 0.
    OptionStandardSoftware = true;
    dialog->show();
    EXPECT_FALSE(dialog->FLASHNO->isEnabled());
    dialog->SCANDRIVEClick();
    EXPECT_EQ(Lists(), qMakePair(Model205, Standard));
    EXPECT_EQ(ScannedSoftwareVersion, 0);
    EXPECT_FALSE(dialog->FLASHNO->isEnabled());
    dialog->CANCELClick();
}

TEST_F(Selection, ScanWhileOfflineAsksToConnectFirst)
{
    StartDrive("1:405:1840");
    setup->Close_Communications();
    sim.clearRequestLog();
    int setups = 0;
    TShellServices shell;
    shell.communicationSetup = [&] {
        ++setups;
        setup->open_communications();
    };
    InstallShellServices(shell);
    dialog->show();
    // The first scan is answered No: setup is not run and no request goes out. The second scan's
    // question leads to communicationSetup, which opens the link, and the scan then shows the
    // drive's 405 and 1840.
    answers.answer(MessageButton::No);
    dialog->SCANDRIVEClick();
    EXPECT_EQ(answers.texts(), QStringList{NotConnected});
    EXPECT_EQ(setups, 0);
    EXPECT_TRUE(sim.requestLog().isEmpty());
    EXPECT_EQ(Lists(), qMakePair(Model1205, Standard));

    answers.clear();
    dialog->SCANDRIVEClick();
    EXPECT_EQ(answers.texts(), QStringList{NotConnected});
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(Lists(), qMakePair(Model405, Software1840));
    dialog->CANCELClick();
    EXPECT_EQ(Lists(), qMakePair(Model1205, Standard)) << "Cancel after a scan restores both lists";
    EXPECT_EQ(InForce(), qMakePair(Model1205, Standard));
    EXPECT_EQ(DriveModelCode, 1205);
}

TEST_F(Selection, AdoptingAScanRebuildsOnlyForADifferentDrive)
{
    const struct {
        const char *node;
        bool rebuilt;
    } cases[] = {{"1:1205:0", false}, {"1:405:1840", true}};
    for (const auto &c : cases) {
        StartDrive(QString::fromLatin1(c.node));
        MarkSetting();
        // Mode 1 reads the drive but leaves the lists alone. Transfer_ScanData_to_Table then
        // adopts the scanned positions. It rebuilds only when they differ from what is in force:
        // 1205 with version 0 matches the start-up selection, 405 with 1840 does not.
        ASSERT_TRUE(dialog->scandriveprocedure(1)) << c.node;
        EXPECT_EQ(Lists(), InForce()) << "mode 1 leaves the lists";
        EXPECT_TRUE(dialog->Transfer_ScanData_to_Table());
        EXPECT_EQ(SettingKept(), !c.rebuilt) << c.node;
        EXPECT_EQ(InForce(), qMakePair(int(ScannedModelIndex), int(ScannedSoftwareIndex)));
        setup->Close_Communications();
        sim.stop();
    }
    // Drive data is not reset between cases, so the last adopted drive, 405 with 1840, stays in
    // force.
    EXPECT_EQ(DriveModelCode, 405);
    EXPECT_EQ(SelectedSoftwareVersion, 1840);
}

// ProgramFolder points to a temporary folder, and LastFlashIndex is 5, so choosing position 6
// (1870) needs the flash file for 1870 from that folder.
class FlashSelection : public Selection {
protected:
    void SetUp() override
    {
        Selection::SetUp();
        ASSERT_TRUE(folder.isValid());
        previousFolder = ProgramFolder;
        ProgramFolder = folder.path();
        LastFlashIndex = 5; // 1870 stands for a version beyond the compiled-in list
    }
    void TearDown() override
    {
        ProgramFolder = previousFolder;
        Selection::TearDown();
    }
    void WriteFlashFile(const QStringList &lines)
    {
        // Each line is written as Windows-1252 bytes ending in CRLF.
        QFile file(folder.filePath(FlashFileName(1870)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString &line : lines)
            file.write(ToWin1252(line) + "\r\n");
    }
    QTemporaryDir folder;
    QString previousFolder;
};

TEST_F(FlashSelection, AVersionBeyondTheListLoadsItsFlashFile)
{
    // The file holds one parameter line under [FLASH PARAMETERS]. After Accept the test expects it
    // to appear under the id 00-08 with the title Comm Freq.
    WriteFlashFile({"[FLASH FILE INFORMATION]", "", "[FLASH NO.]", "1870", "[FLASH NAME]", "Special 1870",
                    "[CASE TITLE]", "case a", "case b", "[DEFAULT PARAMETERS]", "[FLASH PARAMETERS]",
                    "A1-08,Comm Freq,Hz,8,50,50,50,50,0,400,100,V,V,v,x,0,R,3;"});
    dialog->show();
    Choose(Model205, Software1870);
    dialog->CTRLOKClick();
    EXPECT_EQ(answers.texts(), QStringList{SoftwareQuestion});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(InForce(), qMakePair(Model205, Software1870));
    EXPECT_EQ(SelectedSoftwareVersion, 1870);
    int freq = 0;
    // The loop starts at 1 and stops at the first match, because a non-zero freq ends the
    // condition.
    for (int n = 1; n <= ParameterCount && !freq; ++n)
        freq = ParameterList[n]->PARAMETER_ID == "00-08" ? n : 0;
    ASSERT_NE(freq, 0);
    EXPECT_EQ(ParameterList[freq]->Title, "Comm Freq");
}

TEST_F(FlashSelection, AFlashFileThatCannotBeUsedKeepsThePreviousChoice)
{
    // First a choice other than the start-up one, so that going back is visible.
    dialog->show();
    Choose(Model205, Software1740);
    dialog->CTRLOKClick();
    ASSERT_EQ(InForce(), qMakePair(Model205, Software1740));
    MarkSetting();

    dialog->show();
    // The folder holds no file for 1870. After the question, two messages follow, and both the
    // lists and the selection in force return to Model205 with Software1740. The dialog stays
    // open.
    Choose(Model405, Software1870); // no file
    answers.clear();
    dialog->CTRLOKClick();
    EXPECT_EQ(answers.texts(), (QStringList{SoftwareQuestion, "Unable to open file for read access.",
                                            "NOT POSSIBLE TO ACTIVATE SELECTED FLASH FILE!"}));
    EXPECT_EQ(InForce(), qMakePair(Model205, Software1740));
    EXPECT_EQ(Lists(), qMakePair(Model205, Software1740));
    EXPECT_EQ(DriveModelCode, 205);
    EXPECT_EQ(SelectedSoftwareVersion, 1740);
    EXPECT_TRUE(SettingKept()) << "nothing was replaced";
    EXPECT_TRUE(dialog->isVisible());
    dialog->CANCELClick();
}

} // namespace
