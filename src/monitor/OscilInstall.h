#pragma once
// Registers the trend recorder with the main window: its ribbon command and the network
// bar's ": Trend Recorder" entry open the recorder modally.

void InstallTrendRecorder();
