#pragma once
// The PLC editor's registration with the application shell: its modal show, the release of
// its recent-file names and its OLN button (services.shell.plcEditor). It works with the
// hand-over state of the shell (PlcHandOver: PlcFormActive, PlcOpenPending, PlcFileToOpen)
// and takes the OLN state the link kept for it (PlcEditorOnlineButton) when it is made.

struct TDeskServices;

void RegisterPlcEditor(TDeskServices &services);
