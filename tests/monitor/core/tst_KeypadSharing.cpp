// The link shared by a running screen and the keypad: a small screen loop and a keypad whose
// timer ticks inside the loop's message processing, both through the protocol's own steps.

#include "KeypadSharing.h"
#include "VarDrive.h"

#include <gtest/gtest.h>

#include <QString>
#include <utility>

namespace {

class KeypadSharingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeypadTurn = ScreenTurn;
        KeypadActive = MonitorActive = StatusActive = TrendActive = false;
        TKeypadWindowHooks hooks;
        hooks.showNonModal = [this] { openKeypad(); };
        hooks.bringToFront = [this] { ++raised; };
        hooks.stopPolling = [this] { timerOn = false; };
        hooks.close = [this] { closeKeypad(); };
        SetKeypadWindowHooks(hooks);
    }
    void TearDown() override
    {
        SetKeypadWindowHooks({});
        KeypadTurn = ScreenTurn;
        KeypadActive = MonitorActive = StatusActive = TrendActive = false;
    }

    // The keypad window: shown, it waits for its turn, then its timer runs.
    void openKeypad()
    {
        shown = true;
        KeypadOpened([this] { screenPass(); });
        timerOn = true;
    }
    void closeKeypad()
    {
        shown = false;
        timerOn = false;
        KeypadClosed();
    }
    // Window messages: the keypad's timer fires once.
    void processMessages()
    {
        if (shown && timerOn)
            KeypadTick([this] { log += 'K'; });
    }
    // One pass of the Monitor Panel's loop.
    void screenPass()
    {
        processMessages();
        if (ScreenMayRead())
            log += 'S';
        SynchronizeWithKeypad(request);
    }
    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            screenPass();
    }
    QString take() { return std::exchange(log, QString()); }

    QString log;
    bool request = false;
    bool shown = false;
    bool timerOn = false;
    int raised = 0;
};

TEST_F(KeypadSharingTest, ScreenStepsAndKeypadPollsAlternateUntilTheKeypadCloses)
{
    StartScreenLoop(MonitorActive);
    passes(3);
    EXPECT_EQ(take(), "SSS");

    // The menu while the loop runs: the keypad opens after the current step.
    DigitalOperator1Click(MonitorActive, request);
    EXPECT_TRUE(request);
    EXPECT_FALSE(shown);
    passes(1);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(request);
    EXPECT_EQ(KeypadTurn, KeypadsTurn);
    passes(3);
    EXPECT_EQ(take(), "SKSKSKS");

    // The menu again brings the open keypad to the front, nothing else.
    DigitalOperator1Click(MonitorActive, request);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(request);

    closeKeypad();
    EXPECT_EQ(KeypadTurn, ScreenTurn);
    passes(3);
    EXPECT_EQ(take(), "SSS");
}

TEST_F(KeypadSharingTest, AKeypadPollThatHasNotComeYetHoldsTheScreenBack)
{
    StartScreenLoop(StatusActive);
    DigitalOperator1Click(StatusActive, request);
    passes(1);
    take();
    // The keypad's timer has not fired for two passes: the screen reads nothing meanwhile.
    timerOn = false;
    passes(2);
    EXPECT_EQ(take(), "");
    timerOn = true;
    passes(2);
    EXPECT_EQ(take(), "KSKS");
}

TEST_F(KeypadSharingTest, OpenedWhileNoLoopRunsTheKeypadPollsAtEveryTickAndReadsFirstWhenOneStarts)
{
    DigitalOperator1Click(TrendActive, request);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(request);
    EXPECT_EQ(KeypadTurn, KeypadsTurn);
    for (int i = 0; i < 3; ++i)
        processMessages();
    EXPECT_EQ(take(), "KKK");

    StartScreenLoop(TrendActive);
    EXPECT_EQ(KeypadTurn, KeypadsTurn);
    passes(4);
    EXPECT_EQ(take(), "KSKSKSKS");
}

TEST_F(KeypadSharingTest, AKeypadOpenedBesideARunningLoopWaitsForItsTurn)
{
    StartScreenLoop(MonitorActive);
    passes(2);
    take();
    // The main window cannot open the keypad beside a running loop; a screen that opens it
    // itself hands over first. Without that, opening waits until the loop's next step ends.
    openKeypad();
    EXPECT_EQ(take(), "S");
    EXPECT_EQ(KeypadTurn, KeypadsTurn);
    passes(2);
    EXPECT_EQ(take(), "KSKS");
}

TEST_F(KeypadSharingTest, ThePendingCommandsOfTheExitQuestionGoFirst)
{
    StartScreenLoop(MonitorActive);
    DigitalOperator1Click(MonitorActive, request);
    passes(2);
    take();
    // The keypad has just polled (turn 1); the Exit question's Yes hands it the next turn.
    processMessages();
    EXPECT_EQ(take(), "K");
    EXPECT_EQ(KeypadTurn, ScreenTurn);
    GiveKeypadTheTurn();
    passes(1);
    EXPECT_EQ(take(), "KS");
}

TEST_F(KeypadSharingTest, HideKeypadStopsThePollAndClosesAnOpenKeypad)
{
    StartScreenLoop(MonitorActive);
    DigitalOperator1Click(MonitorActive, request);
    passes(1);
    ASSERT_TRUE(shown);
    HideKeypad();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(KeypadActive);
    EXPECT_EQ(KeypadTurn, ScreenTurn);

    // Closed already: only the timer is stopped.
    timerOn = true;
    HideKeypad();
    EXPECT_FALSE(timerOn);
    EXPECT_FALSE(shown);
}

TEST_F(KeypadSharingTest, WithoutAKeypadWindowTheScreenKeepsTheLink)
{
    StartScreenLoop(MonitorActive);
    EXPECT_EQ(KeypadTurn, ScreenTurn); // no keypad: the screen reads first
    passes(2);
    EXPECT_FALSE(shown);
    EXPECT_EQ(KeypadTurn, ScreenTurn);
    // Without hooks nothing opens, and the protocol stays consistent.
    SetKeypadWindowHooks({});
    request = true;
    passes(1);
    EXPECT_FALSE(request);
    EXPECT_EQ(KeypadTurn, KeypadsTurn);
    EXPECT_FALSE(KeypadActive);
    passes(1);
    EXPECT_EQ(KeypadTurn, ScreenTurn);
    EXPECT_EQ(take(), "SSS");
}

} // namespace
