#pragma once
// The link's windows open over the middle of the program's main window, wherever it stands,
// as windows of it: they stay above it and go with it. The main window is the shown
// QMainWindow, so the link's windows need nothing of the application layer to find it.

class QWidget;

// The program's main window; null while none is shown.
QWidget *ShownMainWindow();

// Before a window of the link shows: it becomes a window of the shown main window (it keeps
// its parent while none is shown or while it is itself visible).
void AttachToMainWindow(QWidget *window);

// Moves a top-level window over the middle of the shown main window (of its screen while none
// is shown). Before the window has a frame of its own it is taken to get the main window's.
void CentreOnMainWindow(QWidget *window);
