#pragma once
// The event handling inside the program's waits. Everything runs in the UI thread, and the
// waits (WaitMilliseconds, a link port's wait for an answer) let the event loop run, so that
// Abort and Cancel answer and windows repaint during a transfer.
//
// The user's input is never handled inside the wait of a background request (a poll no user
// started just now: the heartbeat, the keypad's poll, a real-time screen's read, the PLC
// editor's status pass): a command started there would find the link busy. Instead the input
// is held back and carried out from the event loop as soon as that request has its answer or
// its time-out, as if the link had been idle then. The rest of the background pass gives way
// to it (its requests are refused unsent, see TBackgroundWork::gaveWay) and changes nothing it
// shows.
//
// The window system's input and synthesised input (QTest's clicks and keys) take one path:
// both pass through QCoreApplication::notify, where an application event filter keeps a copy
// of each input event for its first receiver (for the window system's, the window) and replays
// them in order. The waits take the window system's input from Qt's queue as it comes, so
// nothing waits there for a later wake-up. Input for a window that a modal window opened
// since blocks is dropped. A modal window that opens inside such a wait (an error question)
// gets its input as usual.

// Lets the event loop run once, from a wait.
void ProcessWaitEvents();

// Work no user started just now: a poll of the drive. Scopes nest. The link refuses the
// requests of background work while the user's held input waits to be carried out; the
// input itself, when replayed, runs outside any background work, also where it comes back
// inside such a scope.
class TBackgroundWork {
public:
    TBackgroundWork();
    ~TBackgroundWork();
    TBackgroundWork(const TBackgroundWork &) = delete;
    TBackgroundWork &operator=(const TBackgroundWork &) = delete;

    // A request of this work was refused unsent (the link was in use, or the user's input
    // comes first): nothing failed, and nothing it would show is known.
    bool gaveWay() const;

    // Background work runs now.
    static bool Running();
    // Told by the link when it refuses a request of background work.
    static void RequestRefused();

private:
    unsigned m_refusalsAtStart;
};

// Taken by the link while a request of background work waits for its answer: the waits hold
// the user's input back. When the outermost hold ends, the held input is carried out from the
// event loop. Made with false it holds nothing.
class TUserInputHold {
public:
    explicit TUserInputHold(bool hold = true);
    ~TUserInputHold();
    TUserInputHold(const TUserInputHold &) = delete;
    TUserInputHold &operator=(const TUserInputHold &) = delete;

private:
    bool m_held;
};

// Input held back and not yet carried out: background work gives way to it.
bool UserInputWaiting();
// Drops held input unreplayed (a test that ends with some).
void DropHeldUserInput();
