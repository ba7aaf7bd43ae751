#pragma once
// Connects the main window to the screens and steps of the other units: the network scan
// and tree, the node choice, the drive model and software selection.

class TMainForm;

void InstallMainFormServices(TMainForm &form);
