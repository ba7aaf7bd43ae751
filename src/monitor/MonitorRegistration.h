#pragma once
// The real-time screens' registration with the application shell: each screen (Monitor
// Panel, Trend Recorder, Diagnostics, Keypad, Keypad Demo) puts its start command into
// services.shell.screens; the main window enables its ribbon command once it is there.

struct TDeskServices;

void RegisterMonitorScreens(TDeskServices &services);
