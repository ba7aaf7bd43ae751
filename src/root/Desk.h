#pragma once
// The composition root: the one place that builds the program. It makes the drive link
// service and the main window, gathers what every subsystem lends the others (one
// registration call each, in layer order) and installs it; main() only runs it.

struct TDeskServices;

// Every subsystem's registration: the link's windows, the application shell, the real-time
// screens and the PLC editor.
TDeskServices ComposeDesk();

// Runs the program and returns its exit code (0 after the main window closed). It first
// prepares the process (PrepareProgramProcess: a write past the file-size limit fails like
// any other write error).
//
// Test hook: with the environment variable K730DESK_AUTOCLOSE_MS set to a number of
// milliseconds, the main window is asked to close that long after its first show, and every
// question is answered with its default button (the answers are written to stderr). It lets
// a test run the real program to its end on a display-less platform.
//
// With K730DESK_START_LOG set, the moments of the start (splash shown, main window made,
// shown, first painted) are written to stderr as "start: <ms since entry> ms <moment>".
int RunK730Desk(int argc, char **argv);
