#pragma once
// Puts the real-time screens behind the main window's commands: the Keypad (and its place in
// the link-sharing protocol of the screens) and the Keypad Demo.

void InstallMonitorScreens();
