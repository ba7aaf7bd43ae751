#pragma once
// Puts the PLC editor behind the main window's PLC commands and the PLC file hand-over, and
// its ONLINE/OFFLINE button behind the link's state changes.

// Installs the editor's hooks; the editor window itself is created when first shown.
void InstallPlcEditor();
// The editor window, created with the main window as parent on first use.
class TPLCForm1;
TPLCForm1 *PlcEditorWindow();
