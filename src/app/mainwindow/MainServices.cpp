/*
 * Fills the TDeskServices tables for the application shell. Each entry forwards to the main window
 * or to its TMainCommands, reached through the global MainForm, or calls a shell dialog directly.
 * The WithMainForm and WithMainCommands wrappers turn an entry into a no-op while MainForm is
 * null, returning a value-initialised result where the step returns one, so services can be called
 * before the window exists or after it is gone.
 */
#include "MainServices.h"

#include "Backup2.h"
#include "CtrlSelForm.h"
#include "DeskServices.h"
#include "DialogParts.h"
#include "MainCommands.h"
#include "Menu2.h"
#include "NetScan.h"
#include "NetwTree.h"
#include "PrmOverview.h"
#include "UserInfo.h"
#include "VarDrive.h"
#include "Wizard.h"
#include "ZorAutoUpdate.h"

namespace {

bool ShowDriveSelection()
{
    TCtrlMeth *dialog = CtrlMeth();
    dialog->exec();
    return !SelectionCancelled;
}

// The wizard changes the program settings only, online or not.
void RunQuickSetup()
{
    EnsureWindow(QuickSetup, MainForm)->exec();
}

// A step of the main window, when there is one.
template <typename F>
auto WithMainForm(F step)
{
    // Forwards whatever arguments the service passes after the form, so one wrapper fits every
    // signature.
    return [step](auto &&...arguments) {
        if (MainForm)
            step(*MainForm, arguments...);
    };
}

// A step of the main window's commands, when there is a main window.
template <typename F>
auto WithMainCommands(F step)
{
    return [step](auto &&...arguments) {
        using Result = decltype(step(std::declval<TMainCommands &>(), arguments...));
        // Result() is false for a bool step and a plain return for a void one.
        if (!MainForm)
            return Result();
        return step(MainForm->driveCommands(), arguments...);
    };
}

} // namespace

// Returns true with no question when the scanned model and software indices already match the
// selection. Otherwise it offers to save, records the current pair as the initial indices, and
// applies the scanned pair.
bool ScanDriveAndAdopt()
{
    if (!ScanDriveSelection())
        return false;
    if (ScannedModelIndex == DriveModelIndex && ScannedSoftwareIndex == FlashIndex)
        return true;
    if (!AskSaveBeforeSelectionChange())
        return false;
    InitialModelIndex = uint16_t(DriveModelIndex);
    InitialSoftwareIndex = uint16_t(FlashIndex);
    return ApplyDriveSelection(ScannedModelIndex, ScannedSoftwareIndex);
}

void RegisterShell(TDeskServices &services)
{
    TModelServices &model = services.model;
    model.setCaption = WithMainForm([](TMainForm &form, const QString &caption) { form.setWindowTitle(caption); });
    model.refreshParameterViews = WithMainForm([](TMainForm &form) { form.RefreshParameterViews(); });
    model.editProjectInformation = [] { return EditProjectInformation(MainForm); };

    TLinkServices &link = services.link;
    link.setMainOnlineButton =
        WithMainForm([](TMainForm &form, const TOnlineButtonState &state) { form.setOnlineButton(state); });
    link.updateStatusBar = WithMainForm([](TMainForm &form) { form.UpdateStatusBar(); });
    // A change of model or software resets every setting: offer to save first.
    link.askSaveBeforeSelectionChange =
        WithMainCommands([](TMainCommands &commands) { return commands.QuerySaveModified(); });

    TShellServices &shell = services.shell;
    shell.openFileByName =
        WithMainCommands([](TMainCommands &commands, const QString &file) { commands.OpenFileByName(file); });
    shell.saveProjectAs = WithMainCommands([](TMainCommands &commands) { return commands.SaveProjectAs(); });
    shell.backupDriveToFile = WithMainCommands([](TMainCommands &commands) { commands.BackupDriveToFile(); });
    shell.backupQuestion = [](int kind) { return AskForBackup(kind, MainForm); };
    shell.driveSelection = &ShowDriveSelection;
    shell.scanDriveAndAdopt = &ScanDriveAndAdopt;
    shell.quickSetup = &RunQuickSetup;
    shell.scanNetwork = [] { ScanNetwork(MainForm ? MainForm->networkTree() : nullptr); };
    shell.selectNetworkNode = [] { return SelectNetworkNode(); };
    shell.communicationSetup = WithMainForm([](TMainForm &form) { form.SerialSetup1Click(); });
    shell.updateNotifier = MakeAutoUpdateNotifier();
    shell.updateSettings = AutoUpdateSettingsAccess();
}
