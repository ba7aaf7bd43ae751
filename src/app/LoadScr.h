#pragma once
// Program entry: application set-up, the main window, the message loop.

// Runs the program and returns its exit code.
int RunK730Desk(int argc, char **argv);

inline constexpr const char *ApplicationTitle = "KAPO K730 Desk Software";
