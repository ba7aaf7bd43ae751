#pragma once
// The window system's input as the program's waits need it (WaitEvents.h): while a pass of
// background work (a poll) runs, mouse, wheel, key and close events are held as the platform
// handed them to Qt, before Qt routes them; carried out later, each is routed by Qt as at that
// moment. Held data is a copy of the platform's event, never a Qt event whose
// points Qt keeps changing.
//
// Carried out, a pointer event goes to the window now under the pointer at the place where it
// was made (an open popup takes it, a closed one does not; the release and the moves of a
// press follow that press), a key to the window that has the focus now; Qt then routes it on
// (the widget under the pointer, the focus widget, shortcuts where their context holds, a
// double-click from the two presses' own times, nothing into a window a modal one blocks).
// Input held before a modal window opened is dropped while that window is open.
//
// A button's mnemonic clicks at once rather than after the button's 100 ms press animation,
// which could otherwise fire inside a later request's wait.

#include <memory>

// For the program's run: made after the application object and gone before it (the
// composition root, the test programs).
class TWindowSystemInputInstallation {
public:
    TWindowSystemInputInstallation();
    ~TWindowSystemInputInstallation();
    TWindowSystemInputInstallation(const TWindowSystemInputInstallation &) = delete;
    TWindowSystemInputInstallation &operator=(const TWindowSystemInputInstallation &) = delete;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
