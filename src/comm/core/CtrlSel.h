#pragma once
// The drive model and software selection without its window: reading the connected
// drive's model and software version and finding them in the lists (the non-interactive
// drive scan every read, write and comparison uses), the selection's state, and applying
// a selection by rebuilding the drive tables. The "Selection" dialog (TCtrlMeth) is built
// on these. No widget header.

#include <cstdint>

// Software version read from the drive: -1 before and after a failed read, 0 with the
// option "Standard software".
extern int ScannedSoftwareVersion;
// List positions (0-based) of the scanned drive's software and model; a project file's
// opening sets them as well before it adopts them.
extern uint16_t ScannedSoftwareIndex;
extern uint16_t ScannedModelIndex;
// List positions when the dialog opened (or a scan was adopted): the selection that a
// change is measured against and that a failed change returns to.
extern uint16_t InitialModelIndex;
extern uint16_t InitialSoftwareIndex;
// True from showing the dialog until Accept; Cancel sets it again.
extern bool SelectionCancelled;
// Cleared by every scan; the read commands pass it on to the read-all.
extern bool ScanReceiveOption;

// Reads the model and software version of the drive at DriveAddress (ShowDriveScanResults)
// and finds them in the lists: sets ScannedSoftwareVersion, ScannedModelCode,
// ScannedSoftwareIndex and ScannedModelIndex. False, with nothing but the scanned values
// changed, when the drive did not answer (no message of its own) or its software version
// or model is not in the lists ("Software Version not supported by program.",
// "K730 type not supported by program.").
bool ScanDriveSelection();

// Applies a selection (0-based list positions): DriveModelIndex and FlashIndex take them;
// unless both equal the initial selection while the program column is 0, the tables are
// rebuilt for the new model and software (every program setting becomes its default).
// A software beyond the compiled-in list needs its flash file: the file is checked before
// anything changes; when it cannot be used "NOT POSSIBLE TO ACTIVATE SELECTED FLASH FILE!"
// is shown, the initial selection is applied instead and the result is false.
bool ApplyDriveSelection(int modelIndex, int softwareIndex);

// Asked before a change of model or software replaces the program settings: the main
// window offers to save them (LinkServices().askSaveBeforeSelectionChange). False keeps the
// current selection. Without a question installed the change goes ahead.
bool AskSaveBeforeSelectionChange();
