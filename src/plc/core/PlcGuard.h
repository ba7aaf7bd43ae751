#pragma once
// The async click guard of the PLC editor. It keeps two commands from sharing the one link,
// and keeps the status timer from polling while a command runs. The timer's pass runs as a
// background task, so a command clicked while it waits for the drive is admitted at once (its
// request waits for the pass's answer); a command asked for during the timer's own run (one it
// re-issues) is parked until the timer's next run. A command asks with BeginAsyncClick and holds the returned admission while it
// works; the admission ends the command when it goes out of scope, also on an exception.

#include <functional>

namespace Plc {

// A fixed type: a parked value that names no command is still a value of the type.
enum TAsyncClickMethod : int {
    acmNone = 0,
    acmClearPlcClick = 1,
    acmOlnClick = 2,
    acmReadPlcClick = 3,
    acmStartPlcClick = 4,
    acmStopPlcClick = 5,
    acmWritePlcClick = 6,
    acmSerialSetupClick = 7, // "Serial setup" can close the link, so it is a drive command too
};
inline constexpr int AsyncClickMethodLast = acmSerialSetupClick;

enum TAsyncClickState : int {
    acsIdle = 0,
    acsWaitingOnTimer = 1, // parked until the timer's next run
    acsWaitingOnClick = 2, // the timer is re-issuing the parked command
    acsClickActive = 3,    // a command is being carried out
};

class TAsyncClickGuard {
public:
    enum class Answer { Admitted, Parked, Refused };

    // Held by an admitted command for as long as it works. Move-only.
    class Admission {
    public:
        Admission() = default;
        Admission(Admission &&other) noexcept;
        Admission &operator=(Admission &&other) noexcept;
        Admission(const Admission &) = delete;
        Admission &operator=(const Admission &) = delete;
        ~Admission() { release(); }

        Answer answer() const { return m_answer; }
        explicit operator bool() const { return m_answer == Answer::Admitted; }
        // Ends the command now (EndAsyncClick); later calls do nothing.
        void release();

    private:
        friend class TAsyncClickGuard;
        Admission(TAsyncClickGuard *guard, TAsyncClickMethod method, Answer answer);
        TAsyncClickGuard *m_guard = nullptr;
        TAsyncClickMethod m_method = acmNone;
        Answer m_answer = Answer::Refused;
    };

    // Asks to run command `method` now:
    // - no timer run in progress: admitted, unless another command is being carried out
    //   (then refused: it may be pumping messages in the middle of its own transfer); a parked
    //   command is replaced and will not run;
    // - a timer run in progress and nothing parked: parked, the command returns at once;
    // - the timer re-issues this very command: admitted;
    // - anything else: refused.
    [[nodiscard]] Admission BeginAsyncClick(TAsyncClickMethod method);

    // What a run of the status timer did.
    enum class TimerRun {
        AlreadyRunning, // another run is further down the call stack: nothing done
        Reset,          // the parked value named no command: the guard is idle again
        Skipped,        // a command is under way: no poll
        Polled,         // the poll ran (after the parked command, if there was one)
    };
    // One run of the status timer. A parked command is re-issued through `reissue`, then the
    // poll runs. A re-issued command that never asked the guard again (it stopped at its own
    // offline or node checks) leaves the guard idle, so polling does not stay suspended.
    TimerRun TimerPass(const std::function<void(TAsyncClickMethod)> &reissue, const std::function<void()> &poll);

    // Drops a parked command (the editor closes; it must not run when the editor is next shown).
    void DropParked();

    TAsyncClickMethod method() const { return m_acmMethod; }
    TAsyncClickState state() const { return m_acsState; }
    bool timerActive() const { return m_blnTimer1Active; }

    // Test access: puts the guard into any state.
    void setStateForTest(TAsyncClickMethod method, TAsyncClickState state, bool timerActive);

private:
    void EndAsyncClick(TAsyncClickMethod method);
    void reset();

    TAsyncClickMethod m_acmMethod = acmNone;
    TAsyncClickState m_acsState = acsIdle;
    bool m_blnTimer1Active = false;
};

} // namespace Plc
