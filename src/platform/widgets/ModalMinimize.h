#pragma once
// Minimising a modal screen minimises the whole program, and restoring it restores the
// program: a modal window minimised on its own would leave the main window on screen, blocked
// by a window the user cannot see. The real-time screens (Monitor Panel, trend recorder,
// Status, Keypad) install it on themselves.

class QEvent;
class QWidget;

// Handles a window-state change of form when form is modal or no main window is shown:
// minimised, every other window of the program is minimised too and the result is true
// (handled); restored, the program's windows are restored and the result is false. Any
// other event, or a form that is neither, gives false and changes nothing.
bool HandleModalMinimize(QWidget *form, QEvent *event);

// Runs HandleModalMinimize for every event of form, for the form's lifetime.
void InstallModalMinimize(QWidget *form);
