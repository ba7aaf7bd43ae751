#pragma once
// The application shell's registration with the other subsystems.
//
// What the main window and its dialogs lend the drive model and the link (caption, views,
// status bar, ONLINE/OFFLINE button, activity log, the project information dialog, the
// question before a new selection) and the shell's own steps (network scan and tree, node
// choice, drive selection and scan, start-up wizard, file commands, automatic update). They
// reach the main window through MainForm, so they do nothing while there is none.

struct TDeskServices;

void RegisterShell(TDeskServices &services);

// The drive's model and software, read and adopted; false when that failed or the user
// kept the current selection.
bool ScanDriveAndAdopt();
