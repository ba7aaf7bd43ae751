#include "BackgroundTask.h"
#include "WaitEvents.h"
#include "ZorShared.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Runs the event loop until done() or a generous deadline (the machine may be loaded).
template <typename Done>
bool RunEventsUntil(Done done)
{
    const QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

} // namespace

TEST(BackgroundTask, RunsUntilItsFirstWaitThenGoesOnFromTheEventLoop)
{
    std::string trace;
    TBackgroundTask task([&] {
        trace += "a";
        EXPECT_TRUE(TBackgroundTask::Suspend(0));
        trace += "c";
        WaitMilliseconds(30, nullptr);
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
        if (trace == "abc")
            trace += "d";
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

TEST(BackgroundTask, APassInsideATaskCountsItsOwnRefusals)
{
    TBackgroundTask task([] {
        const TBackgroundWork pass;
        EXPECT_TRUE(TBackgroundWork::Running());
        EXPECT_FALSE(pass.gaveWay());
        TBackgroundWork::RequestRefused();
        EXPECT_TRUE(pass.gaveWay());
    });
    task.Start();
    EXPECT_TRUE(task.Finished());
    EXPECT_EQ(task.Refusals(), 1u);
    EXPECT_FALSE(TBackgroundWork::Running());
}
