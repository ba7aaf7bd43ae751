// The keypad's rules that need no drive: the fault display's labels, the main display's Up and
// Down keys, the reference entry's keys, and a STOP left at close that must wait or be given up.

#include "KeypadPanel.h"
#include "KeypadSharing.h"
#include "Messages.h"
#include "MonitorCoreFixture.h"

namespace {

// The split is at the first dash with a space on each side, and both parts are trimmed: "  OH  -
// Inverter over heat " gives "OH" and "Inverter over heat". A dash inside a word, as in "OC-D",
// does not split. Without such a dash the code is empty and the text keeps the whole string.
TEST(KeypadFaultText, SplitsAtTheFirstDashOrShowsTheTextWhole)
{
    const struct {
        const char *text, *code, *description;
    } cases[] = {
        {"EF1 - External Fault 01", "EF1", "External Fault 01"},
        {"OC-A - Over current during acceleration", "OC-A", "Over current during acceleration"},
        {"  OH  -  Inverter over heat ", "OH", "Inverter over heat"},
        {"A - B - C", "A", "B - C"},
        // The value list of the drive's recent fault has mostly texts without " - ".
        {"Under Voltage", "", "Under Voltage"},
        {"CF09", "", "CF09"},
        {"OC-D", "", "OC-D"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const KeypadFaultLabels labels = SplitFaultText(QString::fromLatin1(c.text));
        EXPECT_EQ(labels.code, QString::fromLatin1(c.code)) << c.text;
        EXPECT_EQ(labels.text, QString::fromLatin1(c.description)) << c.text;
    }
}

// Entry 0 is never reached by wrapping. Up from the last entry (6 of 7) lands on 1, and down from
// 1 or from 0 lands on 6. With one entry or none the position stays 0.
TEST(KeypadDisplayKeys, UpAndDownWrapPastNotUsed)
{
    const struct {
        int position, count;
        bool up;
        int next;
    } cases[] = {
        {0, 7, true, 1}, {3, 7, true, 4}, {6, 7, true, 1},   // from the last entry to the second
        {4, 7, false, 3}, {1, 7, false, 6}, {0, 7, false, 6}, // from the first two to the last
        {0, 1, true, 0}, {0, 1, false, 0}, {0, 0, true, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextDisplayPosition(c.position, c.count, c.up), c.next)
            << c.position << " of " << c.count << (c.up ? " up" : " down");
}

TEST(KeypadReferenceEntry, TakesDigitsTheDecimalSeparatorAndBackspace)
{
    // LocalDecimalSeparator is global, so it is put back after both separators have been tried.
    // EXPECT does not return early, which means the restore also runs after a failure.
    const QChar saved = LocalDecimalSeparator;
    for (QChar separator : {QChar(u'.'), QChar(u',')}) {
        LocalDecimalSeparator = separator;
        for (QChar key : {QChar(u'0'), QChar(u'7'), separator, QChar(u'\b')})
            EXPECT_TRUE(ReferenceKeyAllowed(key)) << int(key.unicode());
        // Only the current separator is a key; the other one is refused like any other character.
        const QChar other = separator == QChar(u'.') ? QChar(u',') : QChar(u'.');
        for (QChar key : {QChar(u'-'), QChar(u'a'), QChar(u' '), other})
            EXPECT_FALSE(ReferenceKeyAllowed(key)) << int(key.unicode());
    }
    LocalDecimalSeparator = saved;
}

class KeypadPendingStop : public MonitorCoreTest {
protected:
    void SetUp() override
    {
        MonitorCoreTest::SetUp();
        Keypad = KeypadState();
        DriveOnline = true;
        KeypadServices services;
        // Lets each test decide when the link is busy by setting the member busy.
        services.linkBusy = [this] { return busy; };
        panel = std::make_unique<TKeypadPanel>(services);
    }
    void TearDown() override
    {
        // Puts the shared keypad globals back so the next test starts closed, offline and on the
        // screen's turn.
        DriveOnline = false;
        KeypadActive = false;
        KeypadTurn = ScreenTurn;
        Keypad = KeypadState();
        MonitorCoreTest::TearDown();
    }
    // The user pressed STOP; the window closes before its poll came.
    void closeWithStopPending()
    {
        // The STOP is requested but no poll has sent it yet, so closing the window finds it still
        // pending.
        Keypad.setRequest(KeypadCommand::Stop);
        panel->FormCloseQuery();
    }

    bool busy = false;
    ScopedMessageAnswerer answers;
    std::unique_ptr<TKeypadPanel> panel;
};

TEST_F(KeypadPendingStop, WaitsWhileTheLinkIsBusyAndTellsTheUserWhenItGivesUp)
{
    closeWithStopPending();
    // Closing moves the STOP from the request list to the pending-at-close flag.
    EXPECT_TRUE(Keypad.stopPendingAtClose);
    EXPECT_FALSE(Keypad.request(KeypadCommand::Stop));
    busy = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->SendPendingStop(false), TKeypadPanel::PendingStop::Waiting);
    EXPECT_TRUE(answers.texts().isEmpty());
    // Giving up reports NotSent with exactly one warning. After that nothing is pending, so the
    // next call returns None.
    EXPECT_EQ(panel->SendPendingStop(true), TKeypadPanel::PendingStop::NotSent);
    EXPECT_EQ(answers.texts(),
              QStringList{"The STOP command was not sent to the K730, address: 1. The K730 may still be running!"});
    EXPECT_EQ(panel->SendPendingStop(false), TKeypadPanel::PendingStop::None);
}

TEST_F(KeypadPendingStop, ALinkThatClosedMeanwhileIsNoPlaceToWait)
{
    closeWithStopPending();
    busy = true;
    DriveOnline = false;
    // When the link is offline, the STOP is given up at once, even though the caller asked to keep
    // waiting.
    EXPECT_EQ(panel->SendPendingStop(false), TKeypadPanel::PendingStop::NotSent);
    EXPECT_EQ(answers.texts().size(), 1);
}

TEST_F(KeypadPendingStop, AKeypadOpenedAgainSendsItAtItsFirstPoll)
{
    closeWithStopPending();
    // Showing the keypad again turns the pending STOP back into a request, which is then sent by
    // the window's own poll.
    panel->FormShow();
    EXPECT_FALSE(Keypad.stopPendingAtClose);
    EXPECT_TRUE(Keypad.request(KeypadCommand::Stop));
    EXPECT_EQ(panel->SendPendingStop(false), TKeypadPanel::PendingStop::None);
    panel->FormCloseQuery();
}

TEST_F(KeypadPendingStop, OtherRequestsAreDroppedAtClose)
{
    // Run and Reference are not kept at close: every request is cleared and none becomes pending.
    Keypad.setRequest(KeypadCommand::Run);
    Keypad.setRequest(KeypadCommand::Reference);
    panel->FormCloseQuery();
    EXPECT_FALSE(Keypad.stopPendingAtClose);
    EXPECT_EQ(panel->SendPendingStop(false), TKeypadPanel::PendingStop::None);
    EXPECT_EQ(Keypad.requests, (std::array<bool, KeypadCommandCount>{}));
}

} // namespace
