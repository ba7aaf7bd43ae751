#pragma once
// The event handling inside the program's waits. Everything runs in the UI thread, and the
// waits (WaitMilliseconds, a link port's wait for an answer) let the event loop run, so that
// Abort and Cancel answer and windows repaint during a transfer.
//
// The user's input is never routed inside a pass of background work (a poll no user started
// just now: the heartbeat, the keypad's poll, a real-time screen's read, the PLC editor's
// status pass): a command started there would run inside the poll, and one that starts a loop
// of its own would keep the poll from ever ending. While such a pass runs, the window system's
// input is held before Qt routes it (a UserInputQueue, installed by the program): the pass's
// request on the wire keeps its answer, the pass's next request gives way (refused unsent, see
// TBackgroundWork::gaveWay; the pass changes nothing it shows), and right after the pass the
// held input is carried out, each event routed by Qt as at that moment: to the window now under
// the pointer, keys to the window that has the focus now, shortcuts where their context holds
// now. Pointer moves and the repeats of a key that nothing took are not held: they start
// nothing. A modal window that opens inside the pass (an error question) gets its input as
// usual; input held before it opened is dropped, so that nothing runs behind it and it takes no
// key typed before it was there.

#include <functional>

class TBackgroundTask;

// Carries out held input when no pass of background work holds it, then lets the event loop
// run once. Inside a background task (BackgroundTask.h) it suspends the task until the event
// loop has run once.
void ProcessWaitEvents();
// The same, but blocks until an event comes (at most a few milliseconds): for a wait on
// something only an event can end (a background task's request on the wire).
void WaitForEvents();
// Takes in the window system's events that have come (held, while a pass of background work
// runs), without running timers or socket handlers: as a poll's answer is taken, input made up
// to then is in, and the poll's next request gives way to it rather than go out first.
void TakeInWindowSystemEvents();

// A pass of background work: a poll of the drive. Scopes nest. While one runs, the window
// system's input is held (also in a wait inside it), and the link refuses its requests while
// held input waits; the input is carried out from the event loop once the outermost pass ends.
// The input itself runs outside any background work.
class TBackgroundWork {
public:
    TBackgroundWork();
    ~TBackgroundWork();
    TBackgroundWork(const TBackgroundWork &) = delete;
    TBackgroundWork &operator=(const TBackgroundWork &) = delete;

    // A request of this work was refused unsent (the link was in use, or the user's input
    // came first): nothing failed, and nothing it would show is known.
    bool gaveWay() const;

    // Background work runs now.
    static bool Running();
    // Told by the link when it refuses a request of background work.
    static void RequestRefused();

private:
    TBackgroundTask *m_task;
    unsigned m_refusalsAtStart;
};

// Where the window system's input is held. The program installs one that holds it before Qt
// routes it; without one nothing is held (the widget-free tests).
class UserInputQueue {
public:
    virtual ~UserInputQueue() = default;
    virtual bool empty() const = 0;
    // Routes the held input, in order, for as long as nothing holds it.
    virtual void carryOut() = 0;
    virtual void drop() = 0;
};
// Null removes it.
void SetUserInputQueue(UserInputQueue *queue);

// Input that comes now is to be held: a pass of background work runs and no modal loop runs
// inside it.
bool HoldUserInputNow();
// A modal loop runs inside a pass of background work: input held before it opened is dropped.
bool UserInputHoldInterrupted();
// Delivers one event of the user's input: deliver() routes it. It runs outside any background
// work.
void DeliverUserInput(const std::function<void()> &deliver);

// Carries out the held input now, unless a pass of background work holds it.
void CarryOutHeldUserInput();
// The same from the event loop, which the call wakes: also from a loop that the input
// carried out before runs (a modal window it opened).
void CarryOutHeldUserInputSoon();
// Input held back and not yet carried out: background work gives way to it.
bool UserInputWaiting();
// Drops held input unrouted (a test that ends with some).
void DropHeldUserInput();
