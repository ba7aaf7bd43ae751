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
    Command("ping");
    const QList<LoggedRequest> requests = Requests();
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
    StartTwoDrives(ShortResponseEntry);
    Command("fault silent node 2");
    auto poll = StartPoll(2, 3329);
    ASSERT_TRUE(RunUntil([&] { return link.BusyInBackgroundTask(); }));
    uint16_t version = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {}, nullptr));
    EXPECT_EQ(version, 1870);
    ExpectPollGaveWay(*poll);
    EXPECT_EQ(link.LastResult(), zmeNone);
    Command("ping");
    const QStringList log = sim.requestLog();
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(Requests()[1].first, 3329);
    EXPECT_TRUE(log[1].contains(" 01 03 0D 01 ")) << log[1].toStdString(); // node 1's read
}

TEST_F(PollsOnTheLink, APollThatStartsWhileACommandWaitsGivesWayUnsent)
{
    StartTwoDrives(PatientResponseEntry);
    Command("fault delay 100");
    std::unique_ptr<TBackgroundTask> poll;
    // The poll starts inside the command's own wait for its answer.
    const ActInsideWait whileWaiting([&] { return link.Busy(); }, [&] { poll = StartPoll(1, 3329); });
    uint16_t model = 0;
    EXPECT_TRUE(link.ReadHoldingRegister(1, 3328, model, {}, nullptr));
    ASSERT_TRUE(poll);
    ExpectPollGaveWay(*poll);
    Command("ping");
    EXPECT_EQ(sim.requestLog().size(), 1);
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
    Command("ping");
    EXPECT_EQ(sim.requestLog().size(), 1);
}

} // namespace
