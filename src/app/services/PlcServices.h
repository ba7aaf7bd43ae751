#pragma once
// The hand-over between the main window and the PLC editor.
//
// The PLC editor is a library above this one. The hand-over is the editor's active and dialog
// flags that keep the heartbeat quiet, the flag and file name through which the main window
// has it open a PLC project, and the release of its recent-file names. The editor registers
// its part with the shell (TPlcEditorServices in DeskServices.h) and works with this state.
//
// The state of a subsystem is one struct with default member initialisers and one instance: a
// test fixture resets it in one line (PlcHandOver = {}), and the names the program uses stay
// as references into it.

#include <QString>

struct TPlcHandOver {
    bool PlcFormActive = false;   // the editor is shown and active
    // From the coil and function-block dialog's show to its close: the editor's status passes
    // serve the dialog, so the heartbeat keeps quiet then too.
    bool PlcOutputDialogOpen = false;
    bool PlcOpenPending = false;  // set with PlcFileToOpen before the editor is shown
    QString PlcFileToOpen;
};
extern TPlcHandOver PlcHandOver;

inline bool &PlcFormActive = PlcHandOver.PlcFormActive;
inline bool &PlcOutputDialogOpen = PlcHandOver.PlcOutputDialogOpen;
inline bool &PlcOpenPending = PlcHandOver.PlcOpenPending;
inline QString &PlcFileToOpen = PlcHandOver.PlcFileToOpen;

// Frees the editor's recent-file names; called once, by the main window's close.
void DisposePlcRecentFiles();
