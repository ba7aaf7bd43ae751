// A poll runs as a background task: its waits return to the event loop. A request of the
// program's own stack (a user's command) that comes while the poll's request is on the wire
// waits for that request's answer or time-out, never for its further tries, and is never
// refused for it; the poll's request gives way and counts as refused.
#include "CommFixture.h"

#include "ActInsideWait.h"
#include "BackgroundTask.h"
#include "LinkHold.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace {

class PollsOnTheLink : public CommTest {
protected:
    // Two drives; node 2 silent when asked.
    void StartTwoDrives(int responseEntry)
    {
        transport = Transport::Tcp;
        DriveSimOptions options;
        options.transport = transport;
        options.nodes = QStringList{"1:1205:1870", "2:1205:1870"};
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        ChooseLink(responseEntry);
        GoOnline();
    }

    // A poll of one register as the program's polls run it.
    std::unique_ptr<TBackgroundTask> StartPoll(uint8_t node, uint16_t reg)
    {
        auto task = std::make_unique<TBackgroundTask>([this, node, reg] {
            const TBackgroundWork pass;
            uint16_t value = 0;
            pollRead = link.ReadHoldingRegister(node, reg, value, {zmoAutoIgnoreError}, nullptr);
            pollValue = value;
            pollGaveWay = pass.gaveWay();
        });
        task->Start();
        return task;
    }

    static bool RunUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return done();
    }

    // The poll has ended without a read: it gave way, and fails and shows nothing.
    void ExpectPollGaveWay(TBackgroundTask &poll)
    {
        ASSERT_TRUE(RunUntil([&] { return poll.Finished(); }));
        EXPECT_EQ(pollRead, std::optional<bool>(false));
        EXPECT_TRUE(pollGaveWay);
    }

    std::optional<bool> pollRead;
    uint16_t pollValue = 0;
    bool pollGaveWay = false;
};

TEST_F(PollsOnTheLink, ACommandWaitsForThePollsAnswerThenHasTheLink)
{
    StartTwoDrives(PatientResponseEntry);
    Command("fault delay 200");
    auto poll = StartPoll(1, 3329);
    // The poll waits with the event loop running: the caller is back before its answer.
    EXPECT_TRUE(poll->Running());
    ASSERT_TRUE(RunUntil([&] { return link.BusyInBackgroundTask(); }));
    // Neither the link nor the user's hold reports the poll as a reason to refuse.
    EXPECT_TRUE(TLinkHold::ForCommand().has_value());
    uint16_t model = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3328, model, {}, nullptr));
    EXPECT_EQ(model, 1205);
    EXPECT_EQ(link.LastResult(), zmeNone);
    ASSERT_TRUE(RunUntil([&] { return poll->Finished(); }));
    // The poll's answer came in while the command waited: the poll read it.
    EXPECT_EQ(pollRead, std::optional<bool>(true));
    EXPECT_EQ(pollValue, 1870);
    EXPECT_FALSE(pollGaveWay);
    const QList<LoggedRequest> requests = DistinctRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].first, 3329);
    EXPECT_EQ(requests[1].first, 3328);
    EXPECT_TRUE(errorQuestions.isEmpty());
}

// Opening the link again (the Communication Setup's Open) while a poll's request is on the
// wire: the open waits for its answer, then opens; it used to fail ("A request is running on the
// link.") and warn that the address could not be opened.
TEST_F(PollsOnTheLink, OpeningTheLinkAgainWaitsForThePollsAnswer)
{
    StartTwoDrives(PatientResponseEntry);
    Command("fault delay 200");
    auto poll = StartPoll(1, 3329);
    ASSERT_TRUE(RunUntil([&] { return link.BusyInBackgroundTask(); }));
    EXPECT_TRUE(link.OpenLink(choice));
    EXPECT_TRUE(DriveOnline);
    ASSERT_TRUE(RunUntil([&] { return poll->Finished(); }));
    EXPECT_EQ(pollRead, std::optional<bool>(true));
    EXPECT_EQ(pollValue, 1870);
    Command("fault none");
    uint16_t model = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3328, model, {}, nullptr));
    EXPECT_EQ(model, 1205);
    EXPECT_TRUE(errorQuestions.isEmpty());
}

TEST_F(PollsOnTheLink, ACommandGoesAfterASilentDrivesFirstTimeOutNotItsSecondTry)
{
    // Patient: the command's own answer must come within the time-out the poll waits out.
    StartTwoDrives(PatientResponseEntry);
    Command("fault silent node 2");
    auto poll = StartPoll(2, 3329);
    ASSERT_TRUE(RunUntil([&] { return link.BusyInBackgroundTask(); }));
    uint16_t version = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {}, nullptr));
    EXPECT_EQ(version, 1870);
    ExpectPollGaveWay(*poll);
    EXPECT_EQ(link.LastResult(), zmeNone);
    const QStringList log = sim.requestLog();
    ASSERT_EQ(DistinctRequests().size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(DistinctRequests()[1].first, 3329);
    EXPECT_TRUE(log[1].contains(" 01 03 0D 01 ")) << log[1].toStdString(); // node 1's read
}

TEST_F(PollsOnTheLink, APollThatStartsWhileACommandWaitsGivesWayUnsent)
{
    StartTwoDrives(PatientResponseEntry);
    // The command's answer is kept until the poll has started inside the command's own wait.
    Command("fault gate");
    std::unique_ptr<TBackgroundTask> poll;
    const ActInsideWait whileWaiting([&] { return link.Busy(); }, [&] {
        poll = StartPoll(1, 3329);
        EXPECT_TRUE(sim.waitForRequests(1));
        EXPECT_EQ(sim.command("release"), "OK 1");
    });
    uint16_t model = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3328, model, {}, nullptr));
    ASSERT_TRUE(poll);
    ExpectPollGaveWay(*poll);
    EXPECT_EQ(DistinctRequests().size(), 1);
}

TEST_F(PollsOnTheLink, AnAbandonedPollEndsAtOnceAndTheLinkIsFree)
{
    StartTwoDrives(PatientResponseEntry);
    Command("fault silent node 2");
    auto poll = StartPoll(2, 3329);
    ASSERT_TRUE(RunUntil([&] { return link.BusyInBackgroundTask(); }));
    poll.reset();
    EXPECT_EQ(pollRead, std::optional<bool>(false));
    EXPECT_TRUE(pollGaveWay);
    EXPECT_FALSE(link.InUse());
    uint16_t version = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {}, nullptr));
    EXPECT_TRUE(errorQuestions.isEmpty());
}

TEST_F(PollsOnTheLink, CancellingACommandThatWaitsForThePollSendsNothing)
{
    StartTwoDrives(PatientResponseEntry);
    Command("fault delay 300");
    auto poll = StartPoll(1, 3329);
    ASSERT_TRUE(RunUntil([&] { return link.BusyInBackgroundTask(); }));
    volatile bool cancel = false;
    const ActInsideWait abort([&] { return true; }, [&] { cancel = true; });
    uint16_t model = 7;
    bool ignored = true;
    EXPECT_FALSE(link.ReadHoldingRegister(1, 3328, model, ignored, {}, &cancel));
    EXPECT_FALSE(ignored);
    ASSERT_TRUE(RunUntil([&] { return poll->Finished(); }));
    EXPECT_EQ(pollRead, std::optional<bool>(true));
    EXPECT_EQ(DistinctRequests().size(), 1);
}

// A poll opens a question (its event loop runs on the poll's stack); a timer's request made
// inside it, a user's command such as the keypad's pending STOP, goes out as the user's: not
// refused when the poll's owner abandons the poll meanwhile, not counted as the poll's, and its
// wait for the answer leaves the poll's question where it is. After the question the poll is
// itself again: abandoned, its next request is refused; otherwise it reads.
TEST_F(PollsOnTheLink, ARequestMadeInsideAPollsQuestionIsTheUsers)
{
    StartTwoDrives(PatientResponseEntry);
    for (const bool abandoned : {false, true}) {
        SCOPED_TRACE(abandoned ? "the poll abandoned while it asks" : "the poll goes on");
        // The user's answer is kept until the probe has seen the request wait for it.
        Command("fault gate");
        sim.clearRequestLog();
        struct {
            std::optional<bool> read;
            uint16_t model = 0;
            bool refused = true;
            bool background = true;
            bool pollBusy = true;
            bool pollOnStack = false;
        } user;
        std::optional<bool> pollReadAfter;
        bool gaveWayInQuestion = true, gaveWayAfter = false;
        TBackgroundTask *asker = nullptr, *afterQuestion = nullptr;
        TBackgroundTask poll([&] {
            asker = TBackgroundTask::Current();
            const TBackgroundWork pass;
            QEventLoop question;
            QTimer::singleShot(0, [&] {
                if (abandoned)
                    asker->Abandon();
                user.background = TBackgroundWork::Running();
                // Seen while the request waits for its answer.
                QTimer probe;
                QObject::connect(&probe, &QTimer::timeout, [&] {
                    if (link.Busy()) {
                        user.pollBusy = link.BusyInBackgroundTask();
                        user.pollOnStack = asker->OnStack();
                        probe.stop();
                        EXPECT_TRUE(sim.waitForRequests(1));
                        Command("fault none");
                        EXPECT_EQ(sim.command("release"), "OK 1");
                    }
                });
                probe.start(1);
                user.read = link.ReadHoldingRegister(1, 3328, user.model, {}, nullptr);
                user.refused = link.LastRequestRefused();
                question.quit();
            });
            question.exec();
            gaveWayInQuestion = pass.gaveWay();
            afterQuestion = TBackgroundTask::Current();
            uint16_t value = 0;
            pollReadAfter = link.ReadHoldingRegister(1, 3329, value, {zmoAutoIgnoreError}, nullptr);
            gaveWayAfter = pass.gaveWay();
        });
        poll.Start();
        ASSERT_TRUE(RunUntil([&] { return poll.Finished(); }));
        EXPECT_EQ(user.read, std::optional<bool>(true));
        EXPECT_EQ(user.model, 1205);
        EXPECT_FALSE(user.refused);
        EXPECT_FALSE(user.background);
        EXPECT_FALSE(user.pollBusy) << "the user's request was taken for the poll's";
        EXPECT_TRUE(user.pollOnStack) << "the user's wait suspended the poll in its question";
        EXPECT_FALSE(gaveWayInQuestion);
        EXPECT_EQ(afterQuestion, &poll);
        EXPECT_EQ(pollReadAfter, std::optional<bool>(!abandoned));
        EXPECT_EQ(gaveWayAfter, abandoned);
        const QList<LoggedRequest> requests = DistinctRequests();
        ASSERT_EQ(requests.size(), abandoned ? 1 : 2);
        EXPECT_EQ(requests[0].first, 3328);
        EXPECT_TRUE(errorQuestions.isEmpty());
    }
}

// A question the poll opens in the middle of its own request ("Error Detected" for a request
// that asks) runs beneath whatever the user does in it: a command there cannot wait for the
// poll's request, which goes on only when the command returns. It is refused as busy at once.
TEST_F(PollsOnTheLink, ACommandInsideAQuestionOfThePollsOwnRequestIsRefusedNotWaitedFor)
{
    StartTwoDrives(ShortResponseEntry);
    Command("fault silent node 2");
    std::optional<bool> commandRead;
    bool commandRefused = false;
    bool holdGiven = true;
    volatile bool giveUp = false;
    TLinkServices services = LinkServices();
    services.askError = [&](const QString &, bool) {
        QEventLoop question;
        QTimer::singleShot(0, [&] {
            // A hang here would be the command waiting for the request beneath it.
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [&] { giveUp = true; });
            guard.start(30000);
            holdGiven = TLinkHold::ForCommand().has_value();
            uint16_t model = 0;
            commandRead = link.ReadHoldingRegister(1, 3328, model, {}, &giveUp);
            commandRefused = link.LastRequestRefused();
            question.quit();
        });
        question.exec();
        ErrorRetry = ErrorIgnore = false;
    };
    const TLinkServices before = InstallLinkServices(services);
    std::optional<bool> pollRead;
    TBackgroundTask poll([&] {
        uint16_t value = 0;
        pollRead = link.ReadHoldingRegister(2, 3329, value, {}, nullptr);
    });
    poll.Start();
    ASSERT_TRUE(RunUntil([&] { return poll.Finished(); }));
    InstallLinkServices(before);
    EXPECT_FALSE(giveUp);
    EXPECT_EQ(commandRead, std::optional<bool>(false));
    EXPECT_TRUE(commandRefused);
    EXPECT_FALSE(holdGiven);
    EXPECT_EQ(answers.texts(), QStringList{LinkBusyText()});
    EXPECT_EQ(pollRead, std::optional<bool>(false));
    Command("ping");
    for (const LoggedRequest &request : Requests())
        EXPECT_EQ(request.first, 3329) << "only the poll's request went out";
}

// Each pass counts the refused requests of its own task while it lasts: passes nest, and a
// refusal of another task, or of code run inside the task's question, is not the pass's.
TEST(BackgroundWork, APassCountsTheRefusalsOfItsOwnTask)
{
    bool outerGaveWay = false, innerGaveWay = true, innerAfter = false, otherGaveWay = true;
    bool inQuestionCounted = true;
    TBackgroundTask other([&] {
        const TBackgroundWork pass;
        TBackgroundTask::Suspend(60000);
        otherGaveWay = pass.gaveWay();
    });
    other.Start();
    TBackgroundTask task([&] {
        EXPECT_TRUE(TBackgroundWork::Running());
        const TBackgroundWork outer;
        {
            const TBackgroundWork inner;
            QEventLoop question;
            QTimer::singleShot(0, [&] {
                TBackgroundWork::RequestRefused(); // the program's own: no pass of a task
                question.quit();
            });
            question.exec();
            inQuestionCounted = inner.gaveWay() || outer.gaveWay();
            TBackgroundWork::RequestRefused();
            innerGaveWay = inner.gaveWay();
        }
        const TBackgroundWork later;
        innerAfter = later.gaveWay();
        outerGaveWay = outer.gaveWay();
    });
    task.Start();
    EXPECT_TRUE(task.Finished());
    other.Abandon();
    EXPECT_TRUE(other.Finished());
    EXPECT_FALSE(TBackgroundWork::Running());
    EXPECT_FALSE(inQuestionCounted);
    EXPECT_TRUE(innerGaveWay);
    EXPECT_TRUE(outerGaveWay);
    EXPECT_FALSE(innerAfter);
    EXPECT_FALSE(otherGaveWay);
}

} // namespace
