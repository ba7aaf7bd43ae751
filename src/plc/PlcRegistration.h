#pragma once
// The PLC editor's registration with the application shell and the link.
//
// Its modal show, the release of its recent-file names and its OLN button go into
// services.shell.plcEditor. It works with the hand-over state of the shell (PlcHandOver:
// PlcFormActive, PlcOpenPending, PlcFileToOpen) and shows the link's state when it is made.

struct TDeskServices;
class TPLCForm1;

void RegisterPlcEditor(TDeskServices &services);
// The editor window, made with the main window as parent on first use.
TPLCForm1 *PlcEditorWindow();
