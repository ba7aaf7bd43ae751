#pragma once
// A window's size and place on the screen it opens on.

class QWidget;

// Before a window shows: its frame within the available area of the screen it opens on (its
// parent window's screen, else its own), centred on its parent window (else on that area). A
// window larger than the area is made as large as the area allows, never smaller than its
// least size; a maximised or full-screen window is left to the window system. Where no frame
// of the program's windows is known yet (its first window on X11), the window is fitted again
// once the window manager has framed it.
void FitWindowToScreen(QWidget *window);
