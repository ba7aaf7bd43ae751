#include "MainServices.h"

#include "CtrlSelForm.h"
#include "MainCommands.h"
#include "Menu2.h"
#include "NetScan.h"
#include "NetwTree.h"
#include "VarDrive.h"
#include "Wizard.h"

#include <QComboBox>

namespace {

// The drive's model and software, read and adopted. Only a drive that differs from the
// selection rebuilds the tables (every program setting becomes its default), and the user
// may save first.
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

bool ShowDriveSelection()
{
    TCtrlMeth *dialog = CtrlMeth();
    dialog->exec();
    return !SelectionCancelled;
}

} // namespace

void InstallMainFormServices(TMainForm &form)
{
    // The network box lists the scanned drives as a tree, rebuilt by every scan.
    auto *tree = new TNetworkTree(form.Network);
    tree->setHeaderHidden(true);
    form.Network->setModel(tree->model());
    form.Network->setView(tree);
    tree->FillFromNetworkNodes(true);
    SetMainNetworkTree(tree);
    QObject::connect(tree, &QObject::destroyed, tree, [tree] {
        if (MainNetworkTree() == tree)
            SetMainNetworkTree(nullptr);
    });

    TMainFormServices services = form.services();
    services.scanNetwork = [] { ScanNetwork(); };
    services.selectNetworkNode = [] { return SelectNetworkNode(); };
    services.driveSelection = &ShowDriveSelection;
    services.scanDriveAndAdopt = &ScanDriveAndAdopt;
    // The wizard changes the program settings only, online or not.
    services.quickSetup = [&form] { EnsureWindow(QuickSetup, &form)->exec(); };
    TMainCommands &commands = form.driveCommands();
    services.openFileByName = [&commands](const QString &fileName) { commands.OpenFileByName(fileName); };
    services.saveProjectAs = [&commands] { return commands.SaveProjectAs(); };
    services.backupDriveToFile = [&commands] { commands.BackupDriveToFile(); };
    form.setServices(std::move(services));
    // A change of model or software resets every setting: offer to save first.
    SetSelectionSaveQuestion([&commands] { return commands.QuerySaveModified(); });
}
