#include "BackgroundTask.h"
#include "TestSupport.h"
#include "WaitEvents.h"
#include "ZorShared.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Runs the event loop until done() or a generous deadline (the machine may be loaded).
template <typename Done>
bool RunEventsUntil(Done done)
{
    const QDeadlineTimer deadline(LoadedMachineWaitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

} // namespace

TEST(BackgroundTask, RunsUntilItsFirstWaitThenGoesOnFromTheEventLoop)
{
    std::string trace;
    bool stepOfTheLoop = false;
    TBackgroundTask task([&] {
        trace += "a";
        EXPECT_TRUE(TBackgroundTask::Suspend(0));
        trace += "c";
        // A wait that only the event loop's step ends, however late the task looks.
        WaitMilliseconds(LoadedMachineWaitMs, &stepOfTheLoop);
        trace += "e";
    });
    EXPECT_EQ(TBackgroundTask::Current(), nullptr);
    task.Start();
    trace += "b";
    EXPECT_TRUE(task.Running());
    // The program's own stack runs between the task's steps, never inside them.
    QTimer probe;
    bool sawTaskFromTheLoop = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        sawTaskFromTheLoop = sawTaskFromTheLoop || TBackgroundTask::Current() != nullptr;
        if (trace == "abc") {
            trace += "d";
            stepOfTheLoop = true;
        }
    });
    probe.start(1);
    ASSERT_TRUE(RunEventsUntil([&] { return task.Finished(); }));
    EXPECT_EQ(trace, "abcde");
    EXPECT_FALSE(sawTaskFromTheLoop);
    EXPECT_FALSE(task.Running());
}

TEST(BackgroundTask, WaitsOutsideATaskAreTheCallersOwn)
{
    EXPECT_FALSE(TBackgroundTask::Suspend(0));
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ProcessWaitEvents();
    EXPECT_TRUE(ran);
}

TEST(BackgroundTask, AbandonedTaskEndsAtOnceAndItsWaitsDoNotWait)
{
    int waits = 0;
    bool stop = false;
    auto task = std::make_unique<TBackgroundTask>([&] {
        while (!stop) {
            WaitMilliseconds(60000, nullptr);
            ++waits;
            if (TBackgroundTask::Current()->Abandoned())
                stop = true;
        }
        // Further waits of an abandoned task return at once.
        WaitMilliseconds(60000, nullptr);
        ProcessWaitEvents();
    });
    task->Start();
    EXPECT_TRUE(task->Running());
    task.reset(); // abandons it and runs it to its end
    EXPECT_EQ(waits, 1);
}

TEST(BackgroundTask, ExceptionsReachTheStackThatResumedIt)
{
    TBackgroundTask task([] {
        TBackgroundTask::Suspend(0);
        throw std::runtime_error("failed in the task");
    });
    task.Start();
    std::string caught;
    RunEventsUntil([&] {
        try {
            QCoreApplication::processEvents();
        } catch (const std::runtime_error &error) {
            caught = error.what();
        }
        return task.Finished();
    });
    EXPECT_EQ(caught, "failed in the task");
}

TEST(BackgroundTask, TasksInterleaveAndEachKnowsItself)
{
    std::string trace;
    TBackgroundTask *first = nullptr;
    TBackgroundTask *second = nullptr;
    TBackgroundTask a([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(TBackgroundTask::Current(), first);
            trace += "a";
            TBackgroundTask::Suspend(1);
        }
    });
    TBackgroundTask b([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(TBackgroundTask::Current(), second);
            trace += "b";
            TBackgroundTask::Suspend(1);
        }
    });
    first = &a;
    second = &b;
    a.Start();
    b.Start();
    ASSERT_TRUE(RunEventsUntil([&] { return a.Finished() && b.Finished(); }));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), 'a'), 3);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), 'b'), 3);
    EXPECT_EQ(trace.substr(0, 2), "ab");
}

TEST(BackgroundTask, WakeEndsAWaitEarlyAndAStaleWakeIsHarmless)
{
    int steps = 0;
    TBackgroundTask task([&] {
        TBackgroundTask::Suspend(60000);
        ++steps;
        TBackgroundTask::Suspend(60000);
        ++steps;
    });
    task.Start();
    task.Wake();
    task.Wake(); // the second for the same wait changes nothing
    ASSERT_TRUE(RunEventsUntil([&] { return steps == 1; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 1);
    task.Wake();
    ASSERT_TRUE(RunEventsUntil([&] { return task.Finished(); }));
    EXPECT_EQ(steps, 2);
}

// Woken from a handler of the event loop (data came in), the task goes on once the handler
// has returned, not inside it: the task may then close what called the handler.
TEST(BackgroundTask, AWakeFromAHandlerResumesTheTaskAfterTheHandler)
{
    int steps = 0;
    TBackgroundTask task([&] {
        TBackgroundTask::Suspend(60000);
        ++steps;
    });
    task.Start();
    int stepsInHandler = -1;
    QTimer::singleShot(0, [&] {
        task.Wake();
        stepsInHandler = steps;
    });
    ASSERT_TRUE(RunEventsUntil([&] { return task.Finished(); }));
    EXPECT_EQ(stepsInHandler, 0);
    EXPECT_EQ(steps, 1);
}

// A task's modal question runs an event loop on the task's stack. What that loop runs (a
// timer's slot, the user's command) is the program's own: it sees no task, and its waits run
// the event loop instead of suspending the task whose question is open. A task resumed inside
// the question is itself there, and its own question is the program's again. Once the
// question closes, the task goes on as itself.
TEST(BackgroundTask, CodeRunInsideATasksQuestionIsTheProgramsOwn)
{
    struct Seen {
        TBackgroundTask *current = nullptr;
        bool suspended = true;
        bool askerOnStack = false;
    };
    Seen inQuestion, inInnersQuestion, duringTheWait;
    TBackgroundTask *outerSeenAfter = nullptr, *innerSeen = nullptr, *innerSeenAfter = nullptr;
    bool waited = false;
    TBackgroundTask *outer = nullptr;
    TBackgroundTask *inner = nullptr;
    TBackgroundTask innerTask([&] {
        innerSeen = TBackgroundTask::Current();
        QEventLoop question;
        QTimer::singleShot(0, [&] {
            inInnersQuestion.current = TBackgroundTask::Current();
            inInnersQuestion.askerOnStack = inner->OnStack();
            question.quit();
        });
        question.exec();
        innerSeenAfter = TBackgroundTask::Current();
    });
    TBackgroundTask outerTask([&] {
        TBackgroundTask::Suspend(0);
        QEventLoop question;
        QTimer::singleShot(0, [&] {
            inQuestion.current = TBackgroundTask::Current();
            inQuestion.suspended = TBackgroundTask::Suspend(0);
            // A wait of the program's own: the event loop runs in it, on top of the question,
            // and the task that asked stays where it is.
            bool probed = false;
            QTimer probe;
            QObject::connect(&probe, &QTimer::timeout, [&] {
                duringTheWait.current = TBackgroundTask::Current();
                duringTheWait.askerOnStack = outer->OnStack();
                probed = true;
            });
            probe.start(1);
            WaitMilliseconds(60000, &probed);
            waited = probed;
            // Another task resumed inside the question.
            innerTask.Start();
            question.quit();
        });
        question.exec();
        outerSeenAfter = TBackgroundTask::Current();
    });
    outer = &outerTask;
    inner = &innerTask;
    outerTask.Start();
    ASSERT_TRUE(RunEventsUntil([&] { return outerTask.Finished() && innerTask.Finished(); }));
    EXPECT_EQ(inQuestion.current, nullptr);
    EXPECT_FALSE(inQuestion.suspended);
    EXPECT_TRUE(waited);
    EXPECT_EQ(duringTheWait.current, nullptr);
    EXPECT_TRUE(duringTheWait.askerOnStack) << "the wait suspended the task whose question is open";
    EXPECT_EQ(innerSeen, &innerTask);
    EXPECT_EQ(inInnersQuestion.current, nullptr);
    EXPECT_TRUE(inInnersQuestion.askerOnStack);
    EXPECT_EQ(innerSeenAfter, &innerTask);
    EXPECT_EQ(outerSeenAfter, &outerTask);
}

TEST(BackgroundTaskDeathTest, ATaskDestroyedWhileItsStackIsInUseEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TBackgroundTask *task = nullptr;
            task = new TBackgroundTask([&] { delete task; });
            task->Start();
        },
        "destroyed while its stack is in use");
}

// --- The owner of a poll's task --------------------------------------------------------------

namespace {

// Bytes on a task's own stack, written before its owner lets it go and read after: a stack
// freed under the task would not give them back (or fault, or be reported by the sanitizer).
struct TStackMark {
    char bytes[2048];
    TStackMark() { std::memset(bytes, 'k', sizeof bytes); }
    bool whole() const
    {
        for (char byte : bytes)
            if (byte != 'k')
                return false;
        return true;
    }
};

} // namespace

TEST(PollTask, StartsEndsAndReplacesItsTask)
{
    TPollTask poll;
    EXPECT_FALSE(poll.Running());
    int ended = 0;
    int steps = 0;
    poll.Start([&] {
        TBackgroundTask::Suspend(60000);
        ++steps;
    }, [&] { ++ended; });
    EXPECT_TRUE(poll.Running());
    // Replaced: the first one ends at once, without its finished event.
    bool secondRan = false;
    poll.Start([&] {
        TBackgroundTask::Suspend(0);
        secondRan = true;
    }, [&] { ++ended; });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return !poll.Running(); }));
    EXPECT_TRUE(secondRan);
    EXPECT_EQ(ended, 1);
    poll.End();
    EXPECT_FALSE(poll.Running());
}

TEST(PollTask, ATaskItsOwnerEndsOrReplacesFromInsideItGoesOnUntilItReturnsAndIsFreedThen)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced from inside" : "ended from inside");
        TPollTask poll;
        auto held = std::make_shared<int>(7);
        const std::weak_ptr<int> heldByTheTask = held;
        bool returned = false;
        bool nextRan = false;
        poll.Start([&, held] {
            const TStackMark mark;
            TBackgroundTask::Suspend(0);
            if (replaced)
                poll.Start([&] { nextRan = true; });
            else
                poll.End();
            EXPECT_FALSE(poll.Running());
            // Abandoned: its waits end at once, and it goes on on its own stack.
            EXPECT_TRUE(TBackgroundTask::Current()->Abandoned());
            WaitMilliseconds(60000, nullptr);
            EXPECT_TRUE(TBackgroundTask::Suspend(60000));
            EXPECT_TRUE(mark.whole());
            EXPECT_EQ(*held, 7);
            returned = true;
        });
        held.reset();
        ASSERT_TRUE(RunEventsUntil([&] { return returned && heldByTheTask.expired(); }));
        EXPECT_EQ(nextRan, replaced);
    }
}

// A task opens a modal question (an event loop on its stack); a task resumed inside it ends
// the first one's owner. The first one goes on when its question closes, and is freed then.
TEST(PollTask, ATaskEndedByATaskInsideItsModalLoopIsFreedOnlyOnceItHasEnded)
{
    TPollTask outer;
    TPollTask inner;
    bool questionOpen = false;
    bool outerEnded = false;
    bool outerReturned = false;
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> heldByOuter = held;
    QEventLoop *question = nullptr;
    inner.Start([&] {
        while (!questionOpen)
            TBackgroundTask::Suspend(1);
        const TStackMark mark;
        EXPECT_TRUE(outer.Running());
        outer.End();
        outerEnded = true;
        EXPECT_FALSE(outer.Running());
        // Back into the question's loop, on the outer task's stack, and resumed from it again.
        TBackgroundTask::Suspend(1);
        EXPECT_TRUE(mark.whole());
        question->quit();
    });
    outer.Start([&, held] {
        const TStackMark mark;
        TBackgroundTask::Suspend(0);
        QEventLoop loop;
        question = &loop;
        questionOpen = true;
        loop.exec();
        question = nullptr;
        EXPECT_TRUE(outerEnded);
        EXPECT_TRUE(TBackgroundTask::Current()->Abandoned());
        WaitMilliseconds(60000, nullptr);
        EXPECT_TRUE(mark.whole());
        EXPECT_EQ(*held, 7);
        outerReturned = true;
    });
    held.reset();
    ASSERT_TRUE(RunEventsUntil([&] { return outerReturned && !inner.Running() && heldByOuter.expired(); }));
}

// A task ended from inside itself is freed from the event loop once it has ended; when the
// program's event loop ends first, it is freed then.
TEST(PollTask, ATaskEndedFromInsideItselfIsFreedWhenTheEventLoopEndsFirst)
{
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> heldByTheTask = held;
    TPollTask poll;
    QTimer::singleShot(0, [&poll, held] {
        poll.Start([&poll, held] {
            poll.End();
            QCoreApplication::exit(0);
        });
    });
    held.reset();
    QCoreApplication::exec();
    EXPECT_TRUE(heldByTheTask.expired());
}
