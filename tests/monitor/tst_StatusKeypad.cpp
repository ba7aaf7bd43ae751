// The Status screen's loop and the real Keypad window on one link: opened from the screen's
// "Keypad" menu, the keypad polls between the screen's rounds, and the screen's close closes it.

#include "StatusFixture.h"

#include "KeypadPanel.h"
#include "Led.h"
#include "LinkAttempts.h"
#include "MonitorRegistration.h"
#include "OperatorPanel.h"
#include "TestSupport.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {

class StatusKeypadTest : public StatusScreenTest {
protected:
    void SetUp() override
    {
        StatusScreenTest::SetUp();
        Keypad = KeypadState();
        OptionIgnoreCommErrors = true;
        RegisterKeypadWindow();
    }
    void TearDown() override
    {
        delete OperatorPanelIfCreated();
        SetKeypadWindowHooks({});
        Keypad = KeypadState();
        OptionIgnoreCommErrors = false;
        StatusScreenTest::TearDown();
    }

    // Keypad polls since the last call: each reads the run source (00-02) once, which the
    // screen never reads; a read asked again after a late answer is still one.
    int keypadPolls()
    {
        int polls = 0;
        for (const StatusRequest &r : ParseStatusRequests(sent->requests()))
            polls += r.function == 3 && r.first == 2 ? 1 : 0;
        sent->clear();
        return polls;
    }

    std::optional<LinkAttempts> sent; // what the program sent, from the loop's start on
};

TEST_F(StatusKeypadTest, TheKeypadPollsOnceBetweenTwoRoundsUntilTheScreenCloses)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    sent.emplace(link.Modbus());
    QList<int> pollsPerRound;
    RunLoop([&](int refresh, bool current) {
        EXPECT_TRUE(current) << "round " << refresh;
        pollsPerRound.append(keypadPolls());
        if (refresh == 2)
            s.DigitalOperator1Click();
        return refresh < 8;
    });
    ASSERT_EQ(pollsPerRound.size(), 8);
    // Before the menu nothing polls; the keypad opens after that round's step and reads
    // first, then one poll sits between two rounds.
    EXPECT_EQ(pollsPerRound.mid(0, 2), QList<int>({0, 0}));
    for (int round = 2; round < pollsPerRound.size(); ++round)
        EXPECT_EQ(pollsPerRound[round], 1) << "before round " << round + 1;
    TOperatorPanel *keypad = OperatorPanelIfCreated();
    ASSERT_NE(keypad, nullptr);
    EXPECT_TRUE(keypad->isVisible());
    EXPECT_TRUE(KeypadActive);
    // The screen's close closes the keypad and gives the link back.
    s.close();
    EXPECT_FALSE(keypad->isVisible());
    EXPECT_FALSE(KeypadActive);
    EXPECT_EQ(KeypadTurn, ScreenTurn);
}

// Off and On at once, and Off and On each while a request waits for the drive, with the keypad
// open: the loop goes on, its first round after On follows one keypad poll, and nothing failed.
TEST_F(StatusKeypadTest, OffThenOnBesideTheKeypadRunsTheLoopAgainAfterOneKeypadPoll)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    // A keypad poll that read the drive moves its display cursor (1..5) on by one.
    int refreshesAtOn = -1, cursorAtOn = 0, cursorAtTheFirstRound = 0;
    const StatusRounds rounds(s, [&](bool current, int count) {
        EXPECT_TRUE(current);
        if (count == refreshesAtOn + 1)
            cursorAtTheFirstRound = Keypad.displayCursor;
    });
    s.StartB1->click();
    ASSERT_TRUE(WaitUntil([&] { return rounds.count() >= 1; }));
    s.DigitalOperator1Click();
    ASSERT_TRUE(WaitUntil([this] { return KeypadActive && Requests().contains(StatusRequest{1, 3, 2, 1}); }));
    for (const bool duringARequest : {false, true}) {
        SCOPED_TRACE(duringARequest ? "each while a request waits" : "at once");
        // The drive answers late enough for the clicks to come while a request waits.
        Command(duringARequest ? QStringLiteral("fault delay 40") : QStringLiteral("fault none"));
        // The clicks come beside the loop's round, not inside a keypad poll (whose display
        // cursor moves before its last read).
        TOperatorPanel *keypad = OperatorPanelIfCreated();
        const auto whenARequestWaits = [duringARequest, keypad] {
            EXPECT_TRUE(WaitUntil([&] {
                return !keypad->PollRunning() && (!duringARequest || DriveLink()->BusyInBackgroundTask());
            }));
        };
        whenARequestWaits();
        s.StopB1->click();
        whenARequestWaits();
        refreshesAtOn = rounds.count();
        cursorAtOn = Keypad.displayCursor;
        s.StartB1->click();
        ASSERT_TRUE(WaitUntil([&] { return rounds.count() >= refreshesAtOn + 2; }));
        EXPECT_TRUE(StatusActive);
        EXPECT_TRUE(s.StopB1->isEnabled());
        EXPECT_EQ((cursorAtTheFirstRound - cursorAtOn + KeypadDisplayCount) % KeypadDisplayCount, 1)
            << "keypad polls before the first round";
    }
    s.StopB1->click();
    ASSERT_TRUE(WaitUntil([&] { return !s.LoopTaskRunning(); }));
    s.close();
    EXPECT_FALSE(KeypadActive);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// The keypad's OFF (F7) made while the keypad's read waits for the drive, beside the Status
// loop: its poll sends it as it would on an idle link, and the loop goes on.
TEST_F(StatusKeypadTest, AKeypadKeyMadeWhileItsReadWaitsIsSentByItsNextPoll)
{
    StartDrive();
    GoOnline();
    sim.setReg(1, 2, 2); // the serial link has the run command and the reference
    sim.setReg(1, 5, 5);
    TStatFault &s = ShowScreen();
    s.DigitalOperator1Click(); // the loop is off: the keypad opens at once
    TOperatorPanel *keypad = OperatorPanelIfCreated();
    ASSERT_NE(keypad, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return keypad->Off1->isEnabled(); }));
    s.StartB1->click();
    ASSERT_TRUE(WaitUntil([&] { return StatusActive && KeypadTurn == KeypadsTurn; }));
    Command(QStringLiteral("fault delay 40")); // the keypad's read waits long enough for the key
    ASSERT_TRUE(WaitUntil([&] { return keypad->PollRunning() && DriveLink()->BusyInBackgroundTask(); }));
    sim.clearRequestLog();
    keypad->Off1->trigger();
    Command(QStringLiteral("fault none"));
    EXPECT_TRUE(WaitUntil([&] { return sim.reg(1, 2) == 0 && sim.reg(1, 5) == 0; })) << "OFF was not sent";
    EXPECT_TRUE(WaitUntil([&] { return !keypad->CSEQ->isOn() && !keypad->CREF->isOn() && keypad->On1->isEnabled(); }));
    EXPECT_TRUE(StatusActive);
    s.StopB1->click();
    ASSERT_TRUE(WaitUntil([&] { return !s.LoopTaskRunning(); }));
    s.close();
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

} // namespace
