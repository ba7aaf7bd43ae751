#pragma once
// The holds on the drive link. A command or a window that the user started takes the one hold,
// TLinkHold: while any is taken BusyCount is above 0 and the main window's heartbeat keeps off
// the link. A hold is an object: taken when it is made and given back when it goes, on every
// way out.
//
// A poll of the drive that no user started just now (the heartbeat, the keypad's poll, a
// real-time screen's read, the PLC editor's status pass) takes a TLinkPoll instead, inside its
// background task. It holds nothing back from the user: a command the user starts while the
// poll runs waits only for the poll's request on the wire, and the rest of the poll gives way
// to it (WaitEvents.h): the link refuses its next request unsent, and the pass learns of it
// through TBackgroundWork.

#include <optional>
#include <vector>

class TBackgroundTask;

class TLinkHold {
public:
    // Taken whatever else holds the link: a window shown, a command's own steps.
    TLinkHold();
    ~TLinkHold();
    TLinkHold(TLinkHold &&other) noexcept;
    TLinkHold &operator=(TLinkHold &&other) noexcept;
    TLinkHold(const TLinkHold &) = delete;
    TLinkHold &operator=(const TLinkHold &) = delete;

    // The hold of a user command: none while another command or window the user started holds
    // the link (or, started by the program itself, while a request waits for its answer), and
    // the user is told why.
    static std::optional<TLinkHold> ForCommand();
    // No command or window holds the link.
    static bool LinkIdle();

private:
    bool m_held = true;
};

// A pass of background work: a poll of the drive, run inside a background task. Passes nest;
// each counts the requests of its task that the link refused while it lasted.
class TBackgroundWork {
public:
    TBackgroundWork();
    ~TBackgroundWork();
    TBackgroundWork(const TBackgroundWork &) = delete;
    TBackgroundWork &operator=(const TBackgroundWork &) = delete;

    // A request of this work was refused unsent (the link was in use, or a request of the
    // user's command waited for it): nothing failed, and nothing it would show is known.
    bool gaveWay() const { return m_refusals > 0; }

    // Background work runs now: the code of a background task (not what runs inside a modal
    // question the task opened).
    static bool Running();
    // Told by the link when it refuses a request of background work: counted by every pass of
    // the task whose code runs now.
    static void RequestRefused();

private:
    static std::vector<TBackgroundWork *> &Open();
    const TBackgroundTask *m_task;
    unsigned m_refusals = 0;
};

// One pass of a poll. A pass that finds the link in use (a request on the wire or in the pause
// before it) does not run; one whose request was refused halfway (gaveWay()) ends there. Either way it changes nothing it shows: only a
// read that failed says that the drive does not answer.
class TLinkPoll : public TBackgroundWork {
public:
    TLinkPoll();
    // The link was free when the pass began: it may run.
    explicit operator bool() const { return m_linkFree; }

private:
    bool m_linkFree;
};
