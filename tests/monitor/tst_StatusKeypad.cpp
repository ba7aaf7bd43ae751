// The Status screen's loop and the real Keypad window on one link: opened from the screen's
// "Keypad" menu, the keypad polls between the screen's rounds, and the screen's close closes it.

#include "StatusFixture.h"

#include "KeypadPanel.h"
#include "MonitorRegistration.h"
#include "OperatorPanel.h"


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
    // screen never reads.
    int keypadPolls()
    {
        int polls = 0;
        for (const StatusRequest &r : Requests())
            polls += r.function == 3 && r.first == 2 ? 1 : 0;
        sim.clearRequestLog();
        return polls;
    }
};

TEST_F(StatusKeypadTest, TheKeypadPollsOnceBetweenTwoRoundsUntilTheScreenCloses)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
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

} // namespace
