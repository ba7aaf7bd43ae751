// The async click guard: who is admitted, parked or refused, and what a run of the status
// timer does in every state.

#include "PlcGuard.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Plc;
using Answer = TAsyncClickGuard::Answer;
using TimerRun = TAsyncClickGuard::TimerRun;

namespace {

// One row of the admission table: the guard's starting method, state and timer flag, the command
// that asks, the expected answer, and the method and state seen straight after the ask, while the
// admission is still held.
struct AdmissionCase {
    const char *situation;
    bool timerActive;
    TAsyncClickMethod method;
    TAsyncClickState state;
    TAsyncClickMethod asking;
    Answer answer;
    TAsyncClickMethod methodAfter;
    TAsyncClickState stateAfter;
};

// The rows show that once no timer run is active, a command parked in acsWaitingOnTimer is
// replaced by whoever asks. With a run active, an idle guard parks the asker, and
// acsWaitingOnClick admits only the command being re-issued. Every other combination is refused
// and leaves the guard as it was.
const AdmissionCase AdmissionCases[] = {
    {"idle, timer not running", false, acmNone, acsIdle, acmReadPlcClick, Answer::Admitted, acmReadPlcClick,
     acsClickActive},
    {"another command pumps messages in its transfer", false, acmWritePlcClick, acsClickActive, acmStopPlcClick,
     Answer::Refused, acmWritePlcClick, acsClickActive},
    {"same command clicked again during its transfer", false, acmWritePlcClick, acsClickActive, acmWritePlcClick,
     Answer::Refused, acmWritePlcClick, acsClickActive},
    {"parked command replaced once the timer run ended", false, acmStartPlcClick, acsWaitingOnTimer,
     acmStopPlcClick, Answer::Admitted, acmStopPlcClick, acsClickActive},
    {"timer running, nothing parked", true, acmNone, acsIdle, acmStopPlcClick, Answer::Parked, acmStopPlcClick,
     acsWaitingOnTimer},
    {"timer re-issues this command", true, acmClearPlcClick, acsWaitingOnClick, acmClearPlcClick, Answer::Admitted,
     acmClearPlcClick, acsClickActive},
    {"timer re-issues another command", true, acmClearPlcClick, acsWaitingOnClick, acmReadPlcClick, Answer::Refused,
     acmClearPlcClick, acsWaitingOnClick},
    {"timer running, another command parked", true, acmReadPlcClick, acsWaitingOnTimer, acmWritePlcClick,
     Answer::Refused, acmReadPlcClick, acsWaitingOnTimer},
    {"timer running, same command parked", true, acmReadPlcClick, acsWaitingOnTimer, acmReadPlcClick,
     Answer::Refused, acmReadPlcClick, acsWaitingOnTimer},
    {"timer running, a command active", true, acmOlnClick, acsClickActive, acmOlnClick, Answer::Refused, acmOlnClick,
     acsClickActive},
    {"serial setup while the timer polls", true, acmNone, acsIdle, acmSerialSetupClick, Answer::Parked,
     acmSerialSetupClick, acsWaitingOnTimer},
};

} // namespace

// Each row gets a fresh guard, so no state carries over from one row to the next.
TEST(PlcGuard, AdmissionRules)
{
    for (const AdmissionCase &c : AdmissionCases) {
        TAsyncClickGuard guard;
        // setStateForTest sets method, state and timer flag directly, so each row starts in its
        // situation without running the clicks that would lead there.
        guard.setStateForTest(c.method, c.state, c.timerActive);
        TAsyncClickGuard::Admission admission = guard.BeginAsyncClick(c.asking);
        EXPECT_EQ(admission.answer(), c.answer) << c.situation;
        // An Admission converts to true only for Answer::Admitted; parked and refused asks both
        // convert to false.
        EXPECT_EQ(bool(admission), c.answer == Answer::Admitted) << c.situation;
        EXPECT_EQ(guard.method(), c.methodAfter) << c.situation;
        EXPECT_EQ(guard.state(), c.stateAfter) << c.situation;
        // Releasing an admitted ask ends its command. Releasing a parked or refused one must
        // change nothing, or a parked command would be lost before the timer re-issues it.
        admission.release();
        if (c.answer == Answer::Admitted) {
            EXPECT_EQ(guard.method(), acmNone) << c.situation << ": the admitted command's end frees the guard";
            EXPECT_EQ(guard.state(), acsIdle) << c.situation;
        } else {
            EXPECT_EQ(guard.state(), c.stateAfter) << c.situation << ": a refused or parked ask ends nothing";
        }
    }
}

namespace {

// One timer-run row: the starting guard state, the TimerRun result TimerPass should return, and
// whether the re-issue callback and the poll callback should be called.
struct TimerCase {
    const char *situation;
    TAsyncClickMethod method;
    TAsyncClickState state;
    bool timerActive;
    TimerRun run;
    bool reissued;
    bool polled;
};

// A parked slot holding acmNone, or the value 42 that matches no named command, makes the run
// reset the guard without re-issuing or polling. A timer flag that is already set makes the run
// return AlreadyRunning and call neither callback.
const TimerCase TimerCases[] = {
    {"idle: polls", acmNone, acsIdle, false, TimerRun::Polled, false, true},
    {"parked: re-issues, then polls", acmStopPlcClick, acsWaitingOnTimer, false, TimerRun::Polled, true, true},
    {"re-issue under way: no poll", acmStopPlcClick, acsWaitingOnClick, false, TimerRun::Skipped, false, false},
    {"command active: no poll", acmWritePlcClick, acsClickActive, false, TimerRun::Skipped, false, false},
    {"parked value names no command: reset", TAsyncClickMethod(42), acsWaitingOnTimer, false, TimerRun::Reset, false,
     false},
    {"parked value 0: reset", acmNone, acsWaitingOnTimer, false, TimerRun::Reset, false, false},
    {"another run further down the stack", acmNone, acsIdle, true, TimerRun::AlreadyRunning, false, false},
};

} // namespace

TEST(PlcGuard, TimerRunByState)
{
    for (const TimerCase &c : TimerCases) {
        TAsyncClickGuard guard;
        guard.setStateForTest(c.method, c.state, c.timerActive);
        bool reissued = false, polled = false;
        // The re-issued command asks the guard like a click would, and ends.
        const TimerRun run = guard.TimerPass(
            [&](TAsyncClickMethod method) {
                reissued = true;
                EXPECT_EQ(method, c.method) << c.situation;
                EXPECT_EQ(guard.state(), acsWaitingOnClick) << c.situation;
                auto admission = guard.BeginAsyncClick(method);
                EXPECT_TRUE(admission) << c.situation;
            },
            [&] { polled = true; });
        EXPECT_EQ(run, c.run) << c.situation;
        EXPECT_EQ(reissued, c.reissued) << c.situation;
        EXPECT_EQ(polled, c.polled) << c.situation;
        // Rows starting with the flag clear expect it clear again after the run. The nested row
        // that found it set expects it still set, so an inner run never clears an outer run's
        // flag.
        EXPECT_EQ(guard.timerActive(), c.timerActive) << c.situation << ": the run clears its own flag only";
        // Both a reset and a completed re-issue must leave nothing parked or active.
        if (c.run == TimerRun::Reset || c.reissued) {
            EXPECT_EQ(guard.method(), acmNone) << c.situation;
            EXPECT_EQ(guard.state(), acsIdle) << c.situation;
        }
    }
}

// A stop click during the first poll is parked, and a start click after it is refused. The second
// tick re-issues the stop before its own poll, giving the order poll 1, stop, poll 2.
TEST(PlcGuard, ACommandClickedDuringAPollRunsAtTheNextTickBeforeItsPoll)
{
    TAsyncClickGuard guard;
    QStringList order;
    // Behaves like a click handler: it returns at once unless admitted, and holds the admission
    // until the lambda ends.
    auto stopCommand = [&] {
        auto admission = guard.BeginAsyncClick(acmStopPlcClick);
        if (!admission)
            return;
        order << QStringLiteral("stop");
    };
    // First tick: the click arrives while the poll pumps messages, and a second one after it.
    guard.TimerPass({}, [&] {
        stopCommand();
        EXPECT_EQ(guard.state(), acsWaitingOnTimer);
        auto second = guard.BeginAsyncClick(acmStartPlcClick);
        EXPECT_EQ(second.answer(), Answer::Refused);
        order << QStringLiteral("poll 1");
    });
    // This tick finds the parked stop, re-issues it through stopCommand (now admitted), and only
    // then polls.
    guard.TimerPass([&](TAsyncClickMethod) { stopCommand(); }, [&] { order << QStringLiteral("poll 2"); });
    EXPECT_EQ(order, (QStringList{QStringLiteral("poll 1"), QStringLiteral("stop"), QStringLiteral("poll 2")}));
    EXPECT_EQ(guard.state(), acsIdle);
}

// A re-issued command may return without asking the guard. The run must still free the guard, or
// every later tick would find it busy and skip its poll.
TEST(PlcGuard, ARecommandThatNeverAsksAgainDoesNotSuspendPolling)
{
    TAsyncClickGuard guard;
    guard.setStateForTest(acmReadPlcClick, acsWaitingOnTimer, false);
    int polls = 0;
    // The re-issued read stops at its own offline check, before it reaches the guard.
    guard.TimerPass([](TAsyncClickMethod) {}, [&] { ++polls; });
    EXPECT_EQ(guard.state(), acsIdle);
    EXPECT_EQ(guard.method(), acmNone);
    // The first pass polled as well, because a parked command is followed by a poll; this makes
    // two polls.
    EXPECT_EQ(guard.TimerPass({}, [&] { ++polls; }), TimerRun::Polled);
    EXPECT_EQ(polls, 2);
}

// An admission ends its command when it is destroyed, so unwinding through an exception frees the
// guard as well as a normal return does.
TEST(PlcGuard, AnAdmissionEndsTheCommandAlsoOnAnException)
{
    TAsyncClickGuard guard;
    try {
        auto admission = guard.BeginAsyncClick(acmWritePlcClick);
        ASSERT_TRUE(admission);
        throw std::runtime_error("transfer failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(guard.state(), acsIdle);
    auto next = guard.BeginAsyncClick(acmReadPlcClick);
    EXPECT_TRUE(next);
}

// Moving an admission hands over its duty to end the command. The moved-from object ends nothing
// when destroyed, and a second release on the new holder does nothing.
TEST(PlcGuard, AMovedAdmissionEndsOnce)
{
    TAsyncClickGuard guard;
    TAsyncClickGuard::Admission outer;
    {
        auto admission = guard.BeginAsyncClick(acmOlnClick);
        outer = std::move(admission);
    }
    EXPECT_EQ(guard.state(), acsClickActive) << "the moved-from admission released nothing";
    outer.release();
    outer.release();
    EXPECT_EQ(guard.state(), acsIdle);
}

// DropParked clears only a parked command. After it, the next timer run has nothing to re-issue.
TEST(PlcGuard, ClosingTheEditorDropsAParkedCommand)
{
    TAsyncClickGuard guard;
    guard.setStateForTest(acmWritePlcClick, acsWaitingOnTimer, false);
    guard.DropParked();
    EXPECT_EQ(guard.state(), acsIdle);
    bool reissued = false;
    guard.TimerPass([&](TAsyncClickMethod) { reissued = true; }, {});
    EXPECT_FALSE(reissued);

    // A command in acsClickActive is left untouched by DropParked.
    guard.setStateForTest(acmWritePlcClick, acsClickActive, false);
    guard.DropParked();
    EXPECT_EQ(guard.state(), acsClickActive) << "a running command is not a parked one";
}
