// The Keypad window beside a running screen loop on the simulated drive: a small loop that
// follows the screens' side of the protocol reads the analog input at each of its steps; the
// keypad, opened from the loop's "Keypad" menu, polls on its turns. The request log shows who
// had the link.

#include "KeypadFixture.h"

#include "ModalHelper.h"
#include "TestSupport.h"
#include "MonitorRegistration.h"
#include "Transmit.h"
#include "ZorShared.h"

#include <QDialog>

namespace {

class KeypadLinkSharing : public KeypadTest {
protected:
    void TearDown() override
    {
        delete OperatorPanelIfCreated();
        KeypadTest::TearDown();
    }

    // One pass of the screen's loop: messages (the keypad's timer comes here), a read on its
    // own turn, then the hand-over. The keypad's poll waits for the drive beside the loop: the
    // pass waits for it to hand the turn back.
    void screenPass()
    {
        WaitMilliseconds(12);
        EXPECT_TRUE(WaitUntil([] { return ScreenMayRead() || !KeypadActive; }));
        if (ScreenMayRead()) {
            int64_t value = 0;
            EXPECT_TRUE(ReadMonitorItem(1, SignalList, KeypadSignalOf(deiAnalogAi1), value, {}, nullptr));
        }
        SynchronizeWithKeypad(keypadRequest);
    }
    // Who used the link, in order: S a screen read, K the start of a keypad poll.
    QString turns()
    {
        QString order;
        for (const KeypadRequest &r : Requests()) {
            if (r == Read(Reg::AnalogAi1))
                order += 'S';
            else if (r == Read(Reg::MaximumFrequency))
                order += 'K';
        }
        sim.clearRequestLog();
        return order;
    }

    bool keypadRequest = false;
};

TEST_F(KeypadLinkSharing, ScreenStepsAndKeypadPollsAlternateUntilTheKeypadCloses)
{
    RegisterKeypadWindow();
    GoOnline();
    StartScreenLoop(MonitorActive);
    for (int i = 0; i < 3; ++i)
        screenPass();
    EXPECT_EQ(turns(), "SSS");

    DigitalOperator1Click(MonitorActive, keypadRequest);
    EXPECT_EQ(OperatorPanelIfCreated(), nullptr);
    screenPass();
    TOperatorPanel *keypad = OperatorPanelIfCreated();
    ASSERT_NE(keypad, nullptr);
    EXPECT_TRUE(keypad->isVisible());
    EXPECT_TRUE(KeypadActive);
    turns();
    for (int i = 0; i < 12; ++i)
        screenPass();
    // A keypad poll reads the maximum frequency twice (the scale refresh and its own read).
    QString shared = turns();
    shared.replace(QStringLiteral("KK"), QStringLiteral("K"));
    // Exactly one keypad poll between two screen steps, however the timer fell.
    EXPECT_FALSE(shared.contains(QStringLiteral("SS"))) << shared.toStdString();
    EXPECT_FALSE(shared.contains(QStringLiteral("KK"))) << shared.toStdString();
    EXPECT_GE(shared.count('S'), 4) << shared.toStdString();
    EXPECT_GE(shared.count('K'), 4) << shared.toStdString();

    keypad->close();
    EXPECT_EQ(KeypadTurn, ScreenTurn);
    for (int i = 0; i < 3; ++i)
        screenPass();
    EXPECT_EQ(turns(), "SSS");

    // The screen stops: HideKeypad closes a keypad that was opened again.
    DigitalOperator1Click(MonitorActive, keypadRequest);
    screenPass();
    ASSERT_TRUE(keypad->isVisible());
    MonitorActive = false;
    HideKeypad();
    EXPECT_FALSE(keypad->isVisible());
    EXPECT_FALSE(KeypadActive);
}

TEST_F(KeypadLinkSharing, AKeypadHiddenWithoutClosingLeavesTheLinkToTheScreen)
{
    RegisterKeypadWindow();
    GoOnline();
    StartScreenLoop(StatusActive);
    DigitalOperator1Click(StatusActive, keypadRequest);
    screenPass();
    TOperatorPanel *keypad = OperatorPanelIfCreated();
    ASSERT_TRUE(keypad && keypad->isVisible());
    keypad->hide();
    EXPECT_FALSE(KeypadActive);
    EXPECT_EQ(KeypadTurn, ScreenTurn);
    turns();
    for (int i = 0; i < 3; ++i)
        screenPass();
    EXPECT_EQ(turns(), "SSS");
}

// The real-time screens are modal: a keypad they open must be one of their own windows, or
// the screen's modality would keep every key and mouse click from it.
TEST_F(KeypadLinkSharing, AKeypadOpenedFromAModalScreenBelongsToIt)
{
    RegisterKeypadWindow();
    OpenedOffline = true;
    QDialog screen;
    screen.setWindowTitle(QStringLiteral("Monitor Panel"));
    QWidget *owner = nullptr;
    bool blocked = true;
    WhenModal<QDialog>([&](QDialog *shown) {
        DigitalOperator1Click(false, keypadRequest);
        TOperatorPanel *keypad = OperatorPanelIfCreated();
        if (keypad) {
            owner = keypad->parentWidget();
            blocked = keypad->isModal() || !keypad->isVisible() || !keypad->isWindow();
            keypad->close();
        }
        shown->close();
    });
    screen.exec();
    EXPECT_EQ(owner, &screen);
    EXPECT_FALSE(blocked);
    EXPECT_FALSE(KeypadActive);
    // Closed with its screen gone, the keypad window is made afresh next time.
    delete OperatorPanelIfCreated();
    EXPECT_EQ(OperatorPanelIfCreated(), nullptr);
}

} // namespace
