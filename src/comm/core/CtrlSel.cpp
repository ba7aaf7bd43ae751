/*
 * Reads the connected drive's model code and software version, looks them up in FlashList and the
 * drive model list, and keeps the list positions that a later selection adopts.
 * ApplyDriveSelection then writes the selection globals and, when the selection differs, rebuilds
 * the drive tables and loads the flash file. Before touching anything it takes a SelectionState
 * snapshot of the selection in force; when the flash file fails to load after the rebuild, it
 * restores that snapshot, rebuilds again and reloads the earlier file. The save question before a
 * change goes through the installed link service.
 */
#include "CtrlSel.h"

#include "Default.h"
#include "FileDrive.h"
#include "Messages.h"
#include "VarDrive.h"
#include "LinkView.h"
#include "Transmit.h"

int ScannedSoftwareVersion = -1;
uint16_t ScannedSoftwareIndex = 0;
uint16_t ScannedModelIndex = 0;
uint16_t InitialModelIndex = 0;
uint16_t InitialSoftwareIndex = 0;
bool SelectionCancelled = false;
bool ScanReceiveOption = false;

namespace {

// The selection in force, to return to when a new one cannot be used.
struct SelectionState {
    int modelIndex = 0;
    int flashIndex = 0;
    int modelCode = 0;
    uint16_t softwareVersion = 0;

    static SelectionState Current()
    {
        return {DriveModelIndex, FlashIndex, DriveModelCode, SelectedSoftwareVersion};
    }
    void Restore() const
    {
        DriveModelIndex = modelIndex;
        FlashIndex = flashIndex;
        DriveModelCode = modelCode;
        SelectedSoftwareVersion = softwareVersion;
    }
};

// Positions past LastFlashIndex need a flash file loaded: with LastFlashIndex 3, position 4 needs
// one and position 3 does not.
bool NeedsFlashFile(int softwareIndex)
{
    return softwareIndex > LastFlashIndex;
}

// Checks (mode 0) or loads (mode 1) the flash file of a software list entry.
bool FlashFileUsable(int softwareIndex, int loadMode)
{
    // An empty FlashList slot counts as unusable, so LoadFlashFile is not reached.
    const FLASH_REC *flash = FlashList[size_t(softwareIndex)].get();
    return flash && LoadFlashFile(FlashFileName(uint16_t(flash->FlashNum)), ParameterList, loadMode);
}

void RebuildForSelection()
{
    ProjectModified = false;
    BuildDriveTables(1);
}

} // namespace

bool ScanDriveSelection()
{
    // Both values are set to -1 before the scan, so a scan that leaves either one unset counts as
    // a failed read.
    ScannedSoftwareVersion = -1;
    ScannedModelCode = -1;
    ScanReceiveOption = false;
    ShowDriveScanResults(ScannedSoftwareVersion, ScannedModelCode);
    if (ScannedSoftwareVersion < 0 || ScannedModelCode < 0)
        return false;

    int softwareIndex = -1;
    // With "Standard software" the version read is replaced by 0 and the first list entry is taken
    // without searching.
    if (OptionStandardSoftware) {
        ScannedSoftwareVersion = 0;
        softwareIndex = 0;
    } else {
        // The first entry whose FlashNum matches wins; empty slots are skipped.
        for (int i = 0; i < FlashCount; ++i) {
            if (FlashList[size_t(i)] && FlashList[size_t(i)]->FlashNum == ScannedSoftwareVersion) {
                softwareIndex = i;
                break;
            }
        }
    }
    if (softwareIndex < 0) {
        ShowMessageDialog(QStringLiteral("Software Version not supported by program."), MessageKind::Warning);
        return false;
    }
    // DriveModelIndexFromCode answers 0 for an unknown code and counts from 1, so a result of 3
    // becomes ScannedModelIndex 2.
    const int modelIndex = DriveModelIndexFromCode(ScannedModelCode, 0);
    if (modelIndex == 0) {
        ShowMessageDialog(QStringLiteral("K730 type not supported by program."), MessageKind::Warning);
        return false;
    }
    // Only a scan that passed both checks changes the selection to adopt.
    ScannedSoftwareIndex = uint16_t(softwareIndex);
    ScannedModelIndex = uint16_t(modelIndex - 1);
    return true;
}

bool ApplyDriveSelection(int modelIndex, int softwareIndex)
{
    // Out-of-range positions are rejected before any global changes.
    if (modelIndex < 0 || modelIndex >= DriveModelCount || softwareIndex < 0 || softwareIndex >= FlashCount)
        return false;
    const SelectionState previous = SelectionState::Current();
    const bool rebuild = modelIndex != InitialModelIndex || softwareIndex != InitialSoftwareIndex || ValueColumn != 0;
    const bool flashFile = rebuild && NeedsFlashFile(softwareIndex);
    const auto refuseFlashFile = [] {
        ShowMessageDialog(QStringLiteral("NOT POSSIBLE TO ACTIVATE SELECTED FLASH FILE!"), MessageKind::Warning);
    };
    // A file that cannot be loaded is found before the program settings are replaced.
    if (flashFile && !FlashFileUsable(softwareIndex, 0)) {
        refuseFlashFile();
        return false;
    }

    DriveModelIndex = modelIndex;
    FlashIndex = softwareIndex;
    SelectedSoftwareVersion = uint16_t(FlashList[size_t(softwareIndex)]->FlashNum);
    // Without a rebuild only the indices and version change; no tables are rebuilt and no flash
    // file is loaded.
    if (!rebuild)
        return true;

    // DriveModelList is read one place ahead: position 0 reads entry 1, matching the 1-based
    // result of DriveModelIndexFromCode.
    DriveModelCode = DriveModelList[modelIndex + 1]->InvNum.Maximum;
    RebuildForSelection();
    // The mode-0 check passed earlier, but the load itself can still fail after the tables were
    // already rebuilt.
    if (!flashFile || FlashFileUsable(softwareIndex, 1))
        return true;

    refuseFlashFile();
    // The snapshot taken on entry is applied, not the initial selection. The earlier flash file is
    // reloaded without checking the result.
    previous.Restore();
    RebuildForSelection();
    if (NeedsFlashFile(previous.flashIndex))
        FlashFileUsable(previous.flashIndex, 1);
    return false;
}

bool AskSaveBeforeSelectionChange()
{
    const std::function<bool()> &question = LinkServices().askSaveBeforeSelectionChange;
    // An empty std::function counts as consent, so the change goes ahead.
    return !question || question();
}
