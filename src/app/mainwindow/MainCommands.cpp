/*
 * Carries out the main window's drive and file commands on the program-wide drive state
 * (DriveOnline, DriveAddress, the selected model and software, ParameterList) and on the window
 * services lent in m_access. The click handlers first take a TLinkHold so the heartbeat keeps off
 * the link. A shared path then runs: go online, choose a node on a multi-drop link, and scan the
 * drive's model and software. It then reconciles them with the program's selection and only after
 * that reads, writes or compares all parameters. Unset m_access entries fall back to plain dialogs
 * or are skipped, and most exits refresh the status bar.
 */
#include "MainCommands.h"

#include "CtrlSelForm.h"
#include "Default.h"
#include "DialogParts.h"
#include "DriveSize.h"
#include "FileDrive.h"
#include "InitF.h"
#include "LinkHold.h"
#include "LinkView.h"
#include "Messages.h"
#include "NetScan.h"
#include "NetwTree.h"
#include "PrmOverview.h"
#include "ProgramFiles.h"
#include "SaveFileDialog.h"
#include "Serial.h"
#include "Transmit.h"
#include "VarDrive.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// True only when the button the dialog returns equals yes; callers with Ok and Cancel buttons pass
// Ok as yes, as the backup overwrite question does.
bool Ask(const QString &text, MessageKind kind, MessageButtons buttons, MessageButton yes = MessageButton::Yes)
{
    return ShowMessageDialog(text, kind, buttons) == yes;
}

void Inform(const QString &text)
{
    ShowMessageDialog(text, MessageKind::Information, MessageButton::Ok);
}

void Warn(const QString &text)
{
    ShowMessageDialog(text, MessageKind::Warning, MessageButton::Ok);
}

// DriveAddress as decimal text, appended to the activity log entries.
QString AddressText()
{
    return QString::number(DriveAddress);
}

} // namespace

TMainCommands::TMainCommands(TMainWindowAccess access)
    : m_access(std::move(access))
{
}

// --- Window services ---------------------------------------------------------------------

void TMainCommands::updateStatusBar()
{
    if (m_access.updateStatusBar)
        m_access.updateStatusBar();
}

// Without the window's service, a single-drop link or a missing Communication Setup needs no node
// choice and goes on. On a multi-drop link an unscanned network is offered a scan, and if it stays
// unscanned the command ends.
bool TMainCommands::chooseNode()
{
    if (m_access.chooseNetworkNode)
        return m_access.chooseNetworkNode();
    if (!SerialSetup || !SerialSetup->IsMultiDrop())
        return true;
    if (!NetworkScanned
        && Ask(QStringLiteral("Network has not been scanned!, would you like to scan the K730 Network now?\r"
                              "NOTE: It is not possible to use this feature when the K730 Network has not been "
                              "scanned."),
               MessageKind::Information, MessageButton::Yes | MessageButton::No))
        ScanNetwork();
    if (!NetworkScanned)
        return false;
    NodeSelectMode = true;
    const int node = SelectNetworkNode();
    // A negative result from SelectNetworkNode means no node was chosen; only non-negative nodes
    // reach the 16-bit DriveAddress.
    if (node < 0)
        return false;
    DriveAddress = uint16_t(node);
    return true;
}

void TMainCommands::communicationSetup()
{
    if (m_access.communicationSetup)
        m_access.communicationSetup();
    else if (SerialSetup)
        SerialSetup->exec();
}

bool TMainCommands::driveSelection()
{
    if (m_access.driveSelection)
        return m_access.driveSelection();
    // The fallback reads its result from SelectionCancelled after the modal dialog closes.
    CtrlMeth()->exec();
    return !SelectionCancelled;
}

QWidget *TMainCommands::dialogParent() const
{
    return m_access.dialogParent ? m_access.dialogParent() : nullptr;
}

// --- Shared steps ------------------------------------------------------------------------

bool TMainCommands::GoOnlineForCommand(const QString &offlineText)
{
    // Offline, the Communication Setup runs once. The command goes on only if that left the drive
    // online; otherwise the caller's offline text is shown.
    if (!DriveOnline)
        communicationSetup();
    if (DriveOnline)
        return true;
    Inform(offlineText);
    return false;
}

// Looks up the FlashList entry whose FlashNum equals softwareVersion. The loop never breaks, so
// with duplicates the last match wins.
bool TMainCommands::AdoptDriveType(int softwareVersion, int modelCode)
{
    int softwareIndex = -1;
    for (int i = 0; i < FlashCount; ++i) {
        if (FlashList[size_t(i)] && FlashList[size_t(i)]->FlashNum == softwareVersion)
            softwareIndex = i;
    }
    if (softwareIndex < 0) {
        Warn(QStringLiteral("Software Version not supported by program."));
        return false;
    }
    const int modelIndex = DriveModelIndexFromCode(modelCode, 0);
    // DriveModelIndexFromCode gives 0 for an unsupported model, so a found index is stored one
    // lower: a returned 3 becomes DriveModelIndex 2.
    if (modelIndex == 0) {
        Warn(QStringLiteral("K730 model not supported by program."));
        return false;
    }
    SelectedSoftwareVersion = uint16_t(softwareVersion);
    FlashIndex = softwareIndex;
    DriveModelIndex = modelIndex - 1;
    DriveModelCode = modelCode;
    // Cleared before the rebuild, which replaces every program setting with those of the new type.
    ProjectModified = false;
    CtrlMeth()->RememberSelection(modelIndex - 1, softwareIndex);
    BuildDriveTables(RebuildMode);
    // Software past LastFlashIndex needs its flash file loaded into ParameterList. If that fails,
    // the tables are rebuilt again and false is returned, while the selection fields set above
    // keep their new values.
    if (softwareIndex > LastFlashIndex
        && !LoadFlashFile(FlashFileName(uint16_t(softwareVersion)), ParameterList, 1)) {
        Warn(QStringLiteral("NOT POSSIBLE TO ACTIVATE SELECTED FLASH FILE!"));
        ProjectModified = false;
        BuildDriveTables(RebuildMode);
        return false;
    }
    return true;
}

// --- Read all ----------------------------------------------------------------------------

void TMainCommands::Readsettingsfromdrive1Click()
{
    // The hold lives until the handler returns, keeping the heartbeat off the link during ReadAll;
    // an empty optional ends the click.
    const std::optional<TLinkHold> hold = TLinkHold::ForCommand();
    if (!hold)
        return;
    ReadAll();
}

bool TMainCommands::ReadAll()
{
    ShowBusyText(QString());
    if (!GoOnlineForCommand(
            QStringLiteral("You are currently offline, please go online to read all parameters from the K730.")))
        return false;
    if (!chooseNode())
        return false;
    if (!ScanDriveSelection()) {
        Inform(UnableToCommunicateText());
        return false;
    }
    // Software is always compared, but the model only when one is selected (DriveModelCode above
    // 0). For example, selected and scanned software both 5 with DriveModelCode 0 never differs,
    // whatever model was scanned.
    const bool differs = ScannedSoftwareVersion != int(SelectedSoftwareVersion)
                         || (ScannedModelCode != DriveModelCode && DriveModelCode > 0);
    if (differs) {
        // Another drive type replaces every program setting.
        if (!QuerySaveModified()) {
            updateStatusBar();
            return false;
        }
        // With standard software on, version 0 is what AdoptDriveType looks up in FlashList.
        if (OptionStandardSoftware)
            ScannedSoftwareVersion = 0;
        if (!AdoptDriveType(ScannedSoftwareVersion, ScannedModelCode))
            return false;
    }
    // A failed read ends the command; a drive type adopted above stays in effect.
    if (!ReceiveAllParameters(ParameterList, 0)) {
        updateStatusBar();
        return false;
    }
    AdoptDriveSettings();
    LogActivity(QStringLiteral("Read settings from K730, address: ") + AddressText());
    // The overview refresh and the optional switch to the parameter page happen only while the
    // drive is still online.
    if (DriveOnline) {
        if (m_access.refreshProgramOverview)
            m_access.refreshProgramOverview();
        if (OptionOverviewAfterRead && m_access.showParameterPage)
            m_access.showParameterPage();
    }
    updateStatusBar();
    return true;
}

// --- Write all ---------------------------------------------------------------------------

void TMainCommands::Writesettingstodrive1Click()
{
    const std::optional<TLinkHold> hold = TLinkHold::ForCommand();
    if (!hold)
        return;
    WriteAll();
}

bool TMainCommands::WriteAll()
{
    ShowBusyText(QString());
    if (!DriveOnline && SerialSetup) {
        // The stored settings, as the Communication Setup's show takes them, without the dialog.
        SerialSetup->Load_Baud();
        SerialSetup->Address->setText(QString::number(DriveAddress));
        SerialSetup->open_communications();
    }
    // open_communications may not bring the link up; DriveOnline alone decides whether the write
    // goes on.
    if (!DriveOnline) {
        Inform(QStringLiteral("You are currently offline, please go online to write the parameters to the K730."));
        return false;
    }
    if (!chooseNode())
        return false;
    return WriteSettingsToDrive();
}

// With hasToMatch the dialog offers Ok only, so its result carries no choice; otherwise Yes or No
// decides whether the write proceeds.
int TMainCommands::ShowSoftwareMismatch(bool hasToMatch)
{
    const QString first =
        QStringLiteral("Software Version does not match active Software Version selected in program.\r\r");
    if (hasToMatch)
        return int(ShowMessageDialog(
            first + QStringLiteral("To download parameters to the K730 the Software Version has to match."),
            MessageKind::Information, MessageButton::Ok));
    return int(ShowMessageDialog(first + QStringLiteral("Proceed anyway?"), MessageKind::Warning,
                                 MessageButton::Yes | MessageButton::No));
}

bool TMainCommands::WriteSettingsToDrive()
{
    // Shared failure exit that refreshes the status bar and reports false.
    const auto fail = [this] {
        updateStatusBar();
        return false;
    };
    if (!Ask(QStringLiteral("Overwrite K730 settings?"), MessageKind::Confirmation,
             MessageButton::Yes | MessageButton::Abort))
        return fail();
    if (!ScanDriveSelection()) {
        Inform(UnableToCommunicateText());
        return fail();
    }
    const int s = ScannedSoftwareVersion;
    const int c = SelectedSoftwareVersion;
    // Skipped with standard software, when the versions match, or when no software is selected (c
    // == 0). A scanned version outside 0..130 or not newer than the selected one blocks the write,
    // while a newer one in range may go after a Yes. For example, selected 20 and scanned 25 asks;
    // scanned 15 refuses.
    if (!OptionStandardSoftware && s != c && c != 0) {
        if (s < 0 || s > 130 || s <= c) {
            ShowSoftwareMismatch(true);
            return false;
        }
        // Declining opens the model and software selection, and the write ends whatever that
        // selection does.
        if (ShowSoftwareMismatch(false) != int(MessageButton::Yes)) {
            driveSelection();
            return fail();
        }
    }
    uint8_t writeKind = wkAll;
    QString logText = QStringLiteral("Write settings to drive, address: ");
    // A different model, when one is selected, allows only model-independent parameters after two
    // confirmations. IsSameVoltageClass picks wkSkipKvaVoltage for the same class and
    // wkSkipKvaTotal otherwise.
    if (ScannedModelCode != DriveModelCode && DriveModelCode > 0) {
        const MessageButton answer = ShowMessageDialog(
            QStringLiteral("K730 model does not match K730 model selected in this program.\r\r"
                           "Transmit model independent parameters only? \r\r"),
            MessageKind::Confirmation, MessageButton::Yes | MessageButton::Abort);
        // Any answer but Yes ends the write; only Abort is written to the activity log.
        if (answer != MessageButton::Yes) {
            updateStatusBar();
            if (answer == MessageButton::Abort)
                LogActivity(QStringLiteral("Write settings to K730 aborted!, address: ") + AddressText());
            return false;
        }
        if (!Ask(QStringLiteral("Please take into account that some parameters are K730 size dependent (e.g. motor "
                                "settings).\rOnce the K730 has been programmed, download and save the settings to "
                                "disk.\r\rContinue?"),
                 MessageKind::Warning, MessageButton::Yes | MessageButton::Abort))
            return fail();
        writeKind = IsSameVoltageClass() ? wkSkipKvaVoltage : wkSkipKvaTotal;
        logText = QStringLiteral("Write settings to K730, address: ");
    }
    if (!TransmitAllParameters(ParameterList, ValueColumn, writeKind))
        return fail();
    LogActivity(logText + AddressText());
    updateStatusBar();
    return true;
}

// --- Compare -----------------------------------------------------------------------------

void TMainCommands::Programsettingstodrive1Click()
{
    // The optional is a temporary that ends with this condition, so this only checks that the link
    // is free; CompareSettingsWithDrive takes its own TLinkHold for the actual work.
    if (!TLinkHold::ForCommand())
        return;
    CompareWithDrive();
}

bool TMainCommands::CompareWithDrive()
{
    ShowBusyText(QString());
    if (!GoOnlineForCommand(QStringLiteral("You are currently offline, please go online to compare K730 parameters.")))
        return false;
    if (!chooseNode())
        return false;
    if (!CompareSettingsWithDrive()) {
        // The drive columns would show an earlier comparison, or part of this one, as the
        // drive's settings: the overview goes back to the program view.
        if (m_access.refreshProgramOverview)
            m_access.refreshProgramOverview();
        return false;
    }
    // The parameter page is shown before the comparison view is built on it.
    if (m_access.showParameterPage)
        m_access.showParameterPage();
    if (m_access.showDriveComparison)
        m_access.showDriveComparison();
    return true;
}

// Holds the link for the whole comparison and sets OverviewFilterMode to 2 before scanning. Every
// exit goes through done, so the status bar is refreshed each time.
bool TMainCommands::CompareSettingsWithDrive()
{
    TLinkHold busy;
    OverviewFilterMode = 2;
    const auto done = [this](bool result) {
        updateStatusBar();
        return result;
    };
    if (!ScanDriveSelection()) {
        Inform(UnableToCommunicateText());
        return done(false);
    }
    const int s = ScannedSoftwareVersion;
    const int c = SelectedSoftwareVersion;
    // With software differing and standard software off, a scanned version outside 0..130 ends the
    // compare. A drive newer than the selection (c < s) asks to proceed, and No opens the
    // selection, going on only if it is accepted. An older drive warns and opens the selection,
    // which must also be accepted; unlike the write, c == 0 is not exempt here.
    if (!OptionStandardSoftware && s != c) {
        if (s < 0 || s > 130) {
            Warn(QStringLiteral("Software Version does not match Software Version selected in Program. Please use "
                                "K730 setup to change Software Version."));
            return done(false);
        }
        if (c < s) {
            if (ShowMessageDialog(QStringLiteral("Software Version does not match Software Version selected in "
                                                 "Program! Proceed anyway?"),
                                  MessageKind::Warning, MessageButton::Yes | MessageButton::No)
                    != MessageButton::Yes
                && !driveSelection())
                return done(false);
        } else {
            Warn(QStringLiteral("Software Version does not match Software Version selected in program. Please use "
                                "K730 setup to change Software Version."));
            if (!driveSelection())
                return done(false);
        }
        updateStatusBar();
    }
    QString logText = QStringLiteral("Compare settings to K730 address: ");
    // A model mismatch asks once, and the changed log text marks that the compare went on despite
    // it.
    if (ScannedModelCode != DriveModelCode && DriveModelCode > 0) {
        if (!Ask(QStringLiteral("The K730 model connected does not match the model selected in program. Proceed?"),
                 MessageKind::Confirmation, MessageButton::Yes | MessageButton::Abort))
            return done(false);
        logText = QStringLiteral("Compare settings to K730, address: ");
    }
    // A failed read returns without any activity log entry.
    if (!ReceiveAllParameters(ParameterList, 0))
        return done(false);
    LogActivity(logText + AddressText());
    return done(true);
}

// Loads a project file into the program settings, then compares those settings against the drive.
void TMainCommands::CompareFiletodrive1Click()
{
    if (!TLinkHold::ForCommand())
        return;
    ShowBusyText(QStringLiteral("Opening K730 File..."));
    const QString file =
        AskOpen(QStringLiteral("K730 Program Files (*.K730Proj)|*.K730Proj|"), QStringLiteral("Open K730 File"));
    // An empty name means the open dialog was cancelled.
    if (file.isEmpty()) {
        updateStatusBar();
        return;
    }
    // Loading the file replaces the program settings.
    if (!QuerySaveModified()) {
        updateStatusBar();
        return;
    }
    const LoadResult result = LoadProjectFile(file, false, QStringLiteral("K730 Software: "),
                                              QStringLiteral("Read settings from K730, address: ") + AddressText());
    // Only a Refused load ends here; other results go on to record the file as recent and run the
    // comparison.
    if (result == LoadResult::Refused)
        return;
    updateStatusBar();
    AddRecentDocument(file);
    ShowBusyText(QString());
    CompareWithDrive();
}

// --- Backup ------------------------------------------------------------------------------

void TMainCommands::BackupDriveToFile()
{
    // Takes no TLinkHold itself; it is registered as the shell's backupDriveToFile service.
    if (!ScanDriveSelection()) {
        updateStatusBar();
        return;
    }
    // A software mismatch only offers the selection dialog, and no backup is made whichever way
    // the user answers.
    if (ScannedSoftwareVersion != int(SelectedSoftwareVersion)) {
        Warn(QStringLiteral("Software Version does not match Software Version selected in Program!, use K730 Setup "
                            "to change Software Version."));
        const bool accepted = driveSelection();
        updateStatusBar();
        if (accepted)
            updateStatusBar();
        return;
    }
    // The backup's values become the program settings.
    if (!QuerySaveModified()) {
        updateStatusBar();
        return;
    }
    // The drive's type is adopted before the read: a rebuild afterwards would replace the
    // values just read by defaults.
    if (!CtrlMeth()->Transfer_ScanData_to_Table() || !ReceiveAllParameters(ParameterList, 0)) {
        updateStatusBar();
        return;
    }
    AdoptDriveSettings();
    SaveFileRequest request;
    request.caption = QStringLiteral("Save K730 Program Files");
    // The save dialog is suggested startFolder's BACKUP entry as its path.
    request.suggestedPath = startFolder() + QStringLiteral("/BACKUP");
    request.filter = QtFileFilter(QStringLiteral("K730 Program Files (*.K7B)|*.K7B|"));
    QString file = AskSaveFileName(dialogParent(), request);
    if (file.isEmpty()) {
        updateStatusBar();
        return;
    }
    // The comparison is case-sensitive, so any other suffix, a lowercase k7b included, gets .K7B
    // appended: drive.txt becomes drive.txt.K7B.
    if (QFileInfo(file).suffix() != QStringLiteral("K7B"))
        file += QStringLiteral(".K7B");
    // Written when the file is new or the user picks Ok; Cancel leaves the existing file
    // untouched.
    if (!QFileInfo::exists(file)
        || Ask(QStringLiteral("File Already Exists!, Overwrite"), MessageKind::Warning,
               MessageButton::Ok | MessageButton::Cancel, MessageButton::Ok))
        WriteProjectFile(ParameterList, file);
    updateStatusBar();
}

// --- Link commands -----------------------------------------------------------------------

void TMainCommands::InitializeDriveClick()
{
    const std::optional<TLinkHold> hold = TLinkHold::ForCommand();
    if (!hold)
        return;
    ShowBusyText(QString());
    // Offline, the command only offers to go online and ends either way, so the user starts it
    // again once connected.
    if (!DriveOnline) {
        if (Ask(QStringLiteral("You are currently OFFLINE!, would you like to go ONLINE?"), MessageKind::Confirmation,
                MessageButton::Yes | MessageButton::No))
            communicationSetup();
        return;
    }
    if (!chooseNode())
        return;
    ResetDialogMode = 0;
    EnsureWindow(InitMode, dialogParent())->exec();
    // After the init dialog closes, ResetCode equal to ResetCodeNone means nothing is sent.
    if (ResetCode == ResetCodeNone)
        return;
    // After a successful reset command, a full read brings the drive's settings into the program.
    if (WriteResetCommand(uint16_t(ResetCode)))
        ReadAll();
}

void TMainCommands::RestoreDefaultClick()
{
    if (!TLinkHold::ForCommand())
        return;
    if (!Ask(QStringLiteral("Restore program parameters to factory default values, are you sure?"),
             MessageKind::Confirmation, MessageButton::Yes | MessageButton::No))
        return;
    if (!QuerySaveModified())
        return;
    LogActivity(QStringLiteral("Parameters restored to factory default values"));
    ProjectModified = false;
    // The rebuild is the restore itself: it replaces every program setting with those of the
    // selected type.
    BuildDriveTables(RebuildMode);
    if (DriveOnline
        && Ask(QStringLiteral("Would you like to download default parameters to the K730?"),
               MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)) {
        // A fresh hold, since the one taken on the click was only a check and is already gone.
        TLinkHold busy;
        WriteAll();
    }
}
