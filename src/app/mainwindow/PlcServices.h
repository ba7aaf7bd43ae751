#pragma once
// What the main window uses of the PLC editor, which lives in a library above this one:
// the flags and file name through which a PLC project is handed over, the editor's
// active flag that keeps the heartbeat quiet, and the release of its recent-file names.
// The editor installs its hooks when it is built; unset hooks do nothing.

#include <QString>
#include <functional>

extern bool PlcFormActive;   // the editor is shown and active
extern bool PlcOpenPending;  // set with PlcFileToOpen before the editor is shown
extern QString PlcFileToOpen;

struct TPlcEditorHooks {
    std::function<void()> showModal;             // PLCForm1 shown modally
    std::function<void()> disposeRecentFiles;    // DisposePlcRecentFiles
};
TPlcEditorHooks SetPlcEditorHooks(TPlcEditorHooks hooks);
const TPlcEditorHooks &PlcEditorHooks();

// Frees the editor's recent-file names; called once, by the main window's close.
void DisposePlcRecentFiles();
