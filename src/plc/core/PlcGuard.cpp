/*
 * Runs the guard's state machine: BeginAsyncClick decides whether a command runs, is parked or is
 * refused; the returned Admission ends an admitted command through EndAsyncClick when released;
 * TimerPass marks the timer as running, re-issues a parked command and then polls. Every decision
 * reads the same three fields, the method, the state and the timer flag.
 */
#include "PlcGuard.h"

#include <utility>

namespace Plc {

// Only an admitted answer keeps the guard pointer, so releasing a parked or refused admission ends
// nothing.
TAsyncClickGuard::Admission::Admission(TAsyncClickGuard *guard, TAsyncClickMethod method, Answer answer)
    : m_guard(answer == Answer::Admitted ? guard : nullptr), m_method(method), m_answer(answer)
{
}

// The source loses its guard pointer, so only the moved-to admission ends the command.
TAsyncClickGuard::Admission::Admission(Admission &&other) noexcept
    : m_guard(std::exchange(other.m_guard, nullptr)), m_method(other.m_method), m_answer(other.m_answer)
{
}

TAsyncClickGuard::Admission &TAsyncClickGuard::Admission::operator=(Admission &&other) noexcept
{
    if (this != &other) {
        // A command this admission still held is ended before the other's is taken over.
        release();
        m_guard = std::exchange(other.m_guard, nullptr);
        m_method = other.m_method;
        m_answer = other.m_answer;
    }
    return *this;
}

void TAsyncClickGuard::Admission::release()
{
    if (TAsyncClickGuard *guard = std::exchange(m_guard, nullptr))
        guard->EndAsyncClick(m_method);
}

TAsyncClickGuard::Admission TAsyncClickGuard::BeginAsyncClick(TAsyncClickMethod method)
{
    // Without a timer run, a new command replaces any parked one.
    if (!m_blnTimer1Active) {
        if (m_acsState == acsClickActive)
            return {this, method, Answer::Refused};
        m_acmMethod = method;
        m_acsState = acsClickActive;
        return {this, method, Answer::Admitted};
    }
    if (m_acmMethod == acmNone) {
        m_acmMethod = method;
        m_acsState = acsWaitingOnTimer;
        return {this, method, Answer::Parked};
    }
    // During the re-issue the state is acsWaitingOnClick, so only the parked command itself gets
    // in.
    if (method == m_acmMethod && m_acsState == acsWaitingOnClick) {
        m_acsState = acsClickActive;
        return {this, method, Answer::Admitted};
    }
    return {this, method, Answer::Refused};
}

void TAsyncClickGuard::EndAsyncClick(TAsyncClickMethod method)
{
    // A release for another method, or after a reset, leaves the state alone.
    if (method == m_acmMethod && m_acsState == acsClickActive)
        reset();
}

void TAsyncClickGuard::reset()
{
    m_acmMethod = acmNone;
    m_acsState = acsIdle;
}

TAsyncClickGuard::TimerRun TAsyncClickGuard::TimerPass(const std::function<void(TAsyncClickMethod)> &reissue,
                                                       const std::function<void()> &poll)
{
    if (m_blnTimer1Active)
        return TimerRun::AlreadyRunning;
    m_blnTimer1Active = true;
    // The flag is cleared on every return path, and on an exception, by this object's destructor.
    struct ClearOnExit {
        bool &flag;
        ~ClearOnExit() { flag = false; }
    } clear{m_blnTimer1Active};

    switch (m_acsState) {
    case acsWaitingOnTimer: {
        const TAsyncClickMethod parked = m_acmMethod;
        // A parked value outside the command range resets the guard without polling.
        if (parked < acmClearPlcClick || parked > AsyncClickMethodLast) {
            reset();
            return TimerRun::Reset;
        }
        m_acsState = acsWaitingOnClick;
        if (reissue)
            reissue(parked);
        // A re-issued command that was admitted and released has already made the guard idle; one
        // that never asked is still waiting on the click and is reset here so polling resumes.
        if (m_acsState == acsWaitingOnClick && m_acmMethod == parked)
            reset();
        break;
    }
    case acsWaitingOnClick:
    case acsClickActive:
        // No poll runs while a command is being re-issued or carried out.
        return TimerRun::Skipped;
    case acsIdle:
        break;
    }
    if (poll)
        poll();
    return TimerRun::Polled;
}

void TAsyncClickGuard::DropParked()
{
    // Only a parked command is dropped; a running one keeps its state.
    if (m_acsState == acsWaitingOnTimer)
        reset();
}

void TAsyncClickGuard::setStateForTest(TAsyncClickMethod method, TAsyncClickState state, bool timerActive)
{
    m_acmMethod = method;
    m_acsState = state;
    m_blnTimer1Active = timerActive;
}

} // namespace Plc
