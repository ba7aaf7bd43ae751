// The Keypad window against the simulated drive: refusals, the serial control switch, the
// command word's read-modify-write, the reference, the five displays, the fault display, the
// lost link, a multi-drop line that was never scanned, and the order of a poll's requests.

#include "KeypadFixture.h"

#include "Knob.h"
#include "LampLook.h"
#include "Led.h"
#include "SevenSegmentDisplay.h"
#include "TestSupport.h"
#include "Transmit.h"
#include "ZorShared.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

#include <functional>

namespace {

// A drag of the knob from its left to its right side, as the mouse does it.
void DragKnob(TKnob *knob)
{
    const QRectF r(knob->rect());
    const auto send = [knob](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, knob->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(knob, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(r.left() + 4, r.center().y()), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(r.center().x(), r.top() + 4), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(r.right() - 4, r.center().y()), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(r.right() - 4, r.center().y()), Qt::NoButton);
}

void TypeInto(QWidget *widget, const QString &keys)
{
    for (QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

void PressEnter(QWidget *widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &press);
}

// The keypad's lamps as painted: each lit or dark in its colour, or grey.
QString LampsShown(TOperatorPanel &p)
{
    const std::pair<const char *, TLed *> lamps[] = {{"RUN", p.RUNLED}, {"FWD", p.FWDLED}, {"REV", p.REVLED},
                                                     {"FAULT", p.FAULTLED}, {"SEQ", p.CSEQ}, {"REF", p.CREF}};
    QStringList shown;
    for (const auto &[name, lamp] : lamps)
        shown << QStringLiteral("%1 %2").arg(QLatin1String(name), LampShown(lamp));
    return shown.join(QStringLiteral(", "));
}

// The displays (1..5) whose value line is greyed; display 1's seven segments go with its line.
QString GreyDisplays(TOperatorPanel &p)
{
    QStringList grey;
    for (int d = 0; d < KeypadDisplayCount; ++d) {
        if (!p.SIG[size_t(d)]->isEnabled())
            grey << QString::number(d + 1);
    }
    if (p.Display1->isEnabled() != p.SIG[0]->isEnabled())
        grey << QStringLiteral("(the main display otherwise)");
    return grey.join(QLatin1Char(' '));
}

struct KeyCase {
    const char *name;
    std::function<void(TOperatorPanel &)> press;
    const char *offline;    // the refusal while offline (empty: nothing shown)
    const char *controlOff; // the refusal with serial control off
};

const KeyCase KeyCases[] = {
    {"RUN", [](TOperatorPanel &p) { ClickWidget(p.RUN1); }, "RUN/STOP Command is only available ONLINE!",
     "Turn Control to ON before issuing a RUN command!"},
    {"STOP", [](TOperatorPanel &p) { ClickWidget(p.STOP1); }, "RUN/STOP Command is only available ONLINE!",
     "Turn Control to ON before issuing a STOP command!"},
    {"RESET", [](TOperatorPanel &p) { ClickWidget(p.RESET1); }, "RESET Command is only available ONLINE!",
     "Turn Control to ON before issuing a RESET command!"},
    {"FWD/REV", [](TOperatorPanel &p) { ClickWidget(p.REV1); }, "FWD/REV Command is only available ONLINE!",
     "Turn Control to ON before issuing a REVERSE command!"},
    {"knob", [](TOperatorPanel &p) { DragKnob(p.FKNOB); }, "",
     "Turn Control to ON before changing the Frequency reference!"},
};

TEST_F(KeypadTest, KeysAreRefusedOfflineAndWithoutSerialControl)
{
    OpenedOffline = true;
    Show();
    EXPECT_EQ(panel->windowTitle(), "K730 Keypad : OFFLINE");
    EXPECT_FALSE(KeypadActive);
    EXPECT_FALSE(panel->Timer1->isActive());
    EXPECT_FALSE(panel->On1->isEnabled());
    for (const KeyCase &c : KeyCases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        c.press(*panel);
        EXPECT_EQ(answers.texts(), *c.offline ? QStringList{c.offline} : QStringList{});
        EXPECT_EQ(panel->FKNOB->value(), 0);
        EXPECT_EQ(panel->REF1->text(), "0.00");
    }
    panel->close();

    GoOnline();
    OpenedOffline = false;
    Show();
    EXPECT_EQ(panel->windowTitle(), "K730 Keypad : ONLINE");
    // Before the first poll has read the sources, the knob still moves.
    for (const KeyCase &c : KeyCases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        c.press(*panel);
        EXPECT_EQ(answers.texts(), QStringList{c.controlOff});
    }
    EXPECT_EQ(panel->FKNOB->value(), 0);
    EXPECT_EQ(panel->REF1->text(), "0.00");
    // Once a poll has seen that the serial link has no reference, knob and entry are locked.
    Poll();
    EXPECT_FALSE(panel->CSEQ->isOn());
    EXPECT_FALSE(panel->FKNOB->isEnabled());
    EXPECT_FALSE(panel->REF1->isEnabled());
    // The direction key names the command it would send.
    sim.setReg(1, Reg::Status, 0x0006); // ready, reverse
    Poll();
    ASSERT_TRUE(panel->REVLED->isOn());
    answers.clear();
    ClickWidget(panel->REV1);
    EXPECT_EQ(answers.texts(), QStringList{"Turn Control to ON before issuing a FORWARD command!"});
    EXPECT_TRUE(Writes(PollAndLog(2)).isEmpty());
}

TEST_F(KeypadTest, ControlOnAndOffWriteTheSourcesAndTheLampsFollowTheirReadBack)
{
    GoOnline();
    Show();
    Poll();
    EXPECT_TRUE(panel->On1->isEnabled());
    EXPECT_FALSE(panel->Off1->isEnabled());

    panel->On1->trigger();
    QList<KeypadRequest> requests = AfterScaleRefresh(PollAndLog());
    ASSERT_GE(requests.size(), 3);
    EXPECT_EQ(requests.mid(0, 3), (QList<KeypadRequest>{Read(Reg::Status), Write(Reg::RunSource, 2),
                                                         Write(Reg::FrequencySource, 5)}));
    EXPECT_TRUE(requests.indexOf(Read(Reg::RunSource)) > 2);
    EXPECT_TRUE(panel->CSEQ->isOn());
    EXPECT_TRUE(panel->CREF->isOn());
    EXPECT_FALSE(panel->On1->isEnabled());
    EXPECT_TRUE(panel->Off1->isEnabled());
    EXPECT_TRUE(panel->REF1->isEnabled());
    EXPECT_TRUE(activity.contains("Keypad: Serial control turned ON, address: 1"));

    panel->Off1->trigger();
    requests = AfterScaleRefresh(PollAndLog());
    EXPECT_EQ(Writes(requests), (QList<KeypadRequest>{Write(Reg::RunSource, 0), Write(Reg::FrequencySource, 0)}));
    EXPECT_FALSE(panel->CSEQ->isOn());
    EXPECT_FALSE(panel->CREF->isOn());
    EXPECT_TRUE(panel->On1->isEnabled());
    EXPECT_FALSE(panel->REF1->isEnabled());
    EXPECT_TRUE(activity.contains("Keypad: Serial control turned OFF, address: 1"));
}

TEST_F(KeypadTest, ControlOnWhileTheDriveRunsWritesNothing)
{
    GoOnline();
    Show();
    Poll();
    sim.setReg(1, Reg::Status, 0x0005);
    panel->On1->trigger();
    EXPECT_EQ(AfterScaleRefresh(PollAndLog()), QList<KeypadRequest>{Read(Reg::Status)});
    EXPECT_EQ(answers.texts(), QStringList{"Stop the K730 first."});
    EXPECT_EQ(sim.reg(1, Reg::RunSource), 0);
    EXPECT_FALSE(panel->CSEQ->isOn());
}

// Each key, then one poll: the write it makes to the command word, which keeps its other bits.
TEST_F(KeypadTest, CommandsReadModifyWriteTheCommandWord)
{
    ShowUnderSerialControl();
    sim.setReg(1, Reg::CommandWord, 0x0010);
    struct Step {
        const char *name;
        TKeypadKey *TOperatorPanel::*key;
        int written; // -1: nothing sent
        const char *logged;
    };
    const Step steps[] = {
        {"RUN", &TOperatorPanel::RUN1, 0x0011, "Keypad RUN command, address: 1"},
        {"RUN while running", &TOperatorPanel::RUN1, -1, nullptr},
        {"REVERSE", &TOperatorPanel::REV1, 0x0013, "Keypad REVERSE command, address: 1"},
        {"FORWARD", &TOperatorPanel::REV1, 0x0011, "Keypad FORWARD command, address: 1"},
        {"STOP", &TOperatorPanel::STOP1, 0x0010, "Keypad STOP command, address: 1"},
        {"STOP while stopped", &TOperatorPanel::STOP1, -1, nullptr},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        activity.clear();
        ClickWidget(panel.get()->*step.key);
        const QList<KeypadRequest> requests = AfterScaleRefresh(PollAndLog());
        if (step.written < 0) {
            EXPECT_TRUE(Writes(requests).isEmpty());
            EXPECT_TRUE(activity.isEmpty());
        } else {
            ASSERT_GE(requests.size(), 2);
            EXPECT_EQ(requests.mid(0, 2), (QList<KeypadRequest>{Read(Reg::CommandWord),
                                                                 Write(Reg::CommandWord, step.written)}));
            EXPECT_EQ(activity, QStringList{step.logged});
        }
    }
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_FALSE(panel->REVLED->isOn());
    EXPECT_TRUE(panel->FWDLED->isOn());
}

TEST_F(KeypadTest, ResetSendsStopAndThenTheResetBitWhileTheRunLampBlinks)
{
    ShowUnderSerialControl();
    ClickWidget(panel->RUN1);
    Poll();
    ASSERT_TRUE(panel->RUNLED->isOn());
    ClickWidget(panel->RESET1);
    EXPECT_EQ(Writes(PollAndLog()), QList<KeypadRequest>{Write(Reg::CommandWord, 0x0000)});
    // The motor still coasts down: the drive reports running.
    sim.setReg(1, Reg::Status, 0x0005);
    EXPECT_EQ(Writes(PollAndLog()), QList<KeypadRequest>{Write(Reg::CommandWord, 0x0008)});
    EXPECT_TRUE(activity.contains("Keypad RESET command, address: 1"));
    // The next poll clears the bit again, so that the next RESET rises once more.
    EXPECT_EQ(Writes(PollAndLog()), QList<KeypadRequest>{Write(Reg::CommandWord, 0x0000)});
    sim.setReg(1, Reg::Status, 0x0005);
    QList<bool> lamp;
    for (int i = 0; i < 4; ++i) {
        Poll();
        lamp.append(panel->RUNLED->isOn());
    }
    EXPECT_EQ(lamp, (QList<bool>{lamp[0], !lamp[0], lamp[0], !lamp[0]}));
    sim.setReg(1, Reg::Status, 0x0004);
    Poll();
    EXPECT_FALSE(panel->RUNLED->isOn());
    // RUN clears the blinking: a running drive shows a steady lamp again.
    ClickWidget(panel->RUN1);
    Poll(3);
    EXPECT_TRUE(panel->RUNLED->isOn());
}

TEST_F(KeypadTest, EveryResetClearsAFaultOnADriveThatResetsOnTheRisingBit)
{
    ShowUnderSerialControl();
    Command(QStringLiteral("trip 1 13"));
    ClickWidget(panel->RESET1);
    // STOP, the reset bit, then the bit cleared again.
    EXPECT_EQ(Writes(PollAndLog(3)), (QList<KeypadRequest>{Write(Reg::CommandWord, 0x0000),
                                                           Write(Reg::CommandWord, 0x0008),
                                                           Write(Reg::CommandWord, 0x0000)}));
    EXPECT_EQ(sim.reg(1, Reg::FaultCode), 0);
    ClickWidget(panel->RUN1);
    Poll();
    EXPECT_EQ(sim.reg(1, Reg::Status) & 0x0001, 0x0001) << "running again";
    Command(QStringLiteral("trip 1 2"));
    Poll();
    ClickWidget(panel->RESET1);
    Poll(3);
    EXPECT_EQ(sim.reg(1, Reg::FaultCode), 0) << "the second RESET resets too";
    EXPECT_EQ(sim.reg(1, Reg::CommandWord) & 0x0008, 0);
    EXPECT_TRUE(answers.texts().isEmpty());
}

// A RESET whose answers were lost: the keypad cannot know whether the bit reached the drive.
struct LostReset {
    const char *fault;
    bool writeSent; // the reset bit went out; only the answers were lost
};
class KeypadLostResetTest : public KeypadTest, public testing::WithParamInterface<LostReset> {};

TEST_P(KeypadLostResetTest, TheNextPollClearsTheBitSoThatTheNextResetRisesAgain)
{
    ShowUnderSerialControl();
    Command(QStringLiteral("trip 1 13"));
    Poll();
    ClickWidget(panel->RESET1);
    EXPECT_EQ(Writes(PollAndLog()), QList<KeypadRequest>{Write(Reg::CommandWord, 0x0000)}) << "STOP first";

    Command(QString::fromLatin1(GetParam().fault));
    PollAndLog();
    const QList<KeypadRequest> lost = Writes(Attempts());
    EXPECT_EQ(lost, GetParam().writeSent ? QList<KeypadRequest>(2, Write(Reg::CommandWord, 0x0008))
                                         : QList<KeypadRequest>())
        << "both attempts of the write";
    EXPECT_FALSE(activity.contains("Keypad RESET command, address: 1"));
    if (GetParam().writeSent) {
        // The simulator drops a request it does not answer; the drive here took it.
        Command(QStringLiteral("set 1 9473 8"));
        Command(QStringLiteral("trip 1 0"));
    }

    // Answers again: the next poll clears the bit, answered or not, and only that one.
    Command(QStringLiteral("fault none"));
    EXPECT_EQ(Writes(PollAndLog()), QList<KeypadRequest>{Write(Reg::CommandWord, 0x0000)});
    EXPECT_EQ(sim.reg(1, Reg::CommandWord) & 0x0008, 0);
    EXPECT_TRUE(Writes(PollAndLog()).isEmpty());

    // So the next RESET rises again and resets a fault.
    Command(QStringLiteral("trip 1 2"));
    Poll();
    ClickWidget(panel->RESET1);
    EXPECT_EQ(Writes(PollAndLog(3)), (QList<KeypadRequest>{Write(Reg::CommandWord, 0x0000),
                                                           Write(Reg::CommandWord, 0x0008),
                                                           Write(Reg::CommandWord, 0x0000)}));
    EXPECT_EQ(sim.reg(1, Reg::FaultCode), 0);
    EXPECT_TRUE(activity.contains("Keypad RESET command, address: 1"));
}

// The poll's three scale reads and the read of the command word are answered, the write is
// not; or the command word does not answer at all.
INSTANTIATE_TEST_SUITE_P(Keypad, KeypadLostResetTest,
                         testing::Values(LostReset{"fault silent-after 4", true},
                                         LostReset{"fault silent-register 9473", false}));

TEST_F(KeypadTest, TheFocusStaysOnTheKeyWhoseCommandWasSent)
{
    ShowUnderSerialControl();
    QApplication::setActiveWindow(panel.get());
    struct Step {
        const char *name;
        TKeypadKey *TOperatorPanel::*key;
        uint16_t status; // the drive's state before the key
    };
    const Step steps[] = {{"RUN", &TOperatorPanel::RUN1, 0x0004},
                          {"STOP", &TOperatorPanel::STOP1, 0x0005},
                          {"RESET", &TOperatorPanel::RESET1, 0x0004}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        sim.setReg(1, Reg::Status, step.status);
        Poll();
        TKeypadKey *key = panel.get()->*step.key;
        key->setFocus(Qt::TabFocusReason);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(key, &space);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(key, &release);
        ASSERT_FALSE(Writes(PollAndLog(2)).isEmpty()) << "the command went out";
        EXPECT_EQ(QApplication::focusWidget(), key);
    }
}

TEST_F(KeypadTest, AReferenceAboveTheMaximumIsClampedAndShownWithTwoDecimals)
{
    ShowUnderSerialControl();
    sim.setReg(1, Reg::MaximumFrequency, 5000); // 50.00 Hz
    Poll();
    EXPECT_EQ(panel->MaxFreqLabel->text(), "50");
    EXPECT_EQ(panel->REFEXT->text(), "Hz");
    panel->REF1->setFocus();
    panel->REF1->clear();
    TypeInto(panel->REF1, QStringLiteral("7a5-"));
    EXPECT_EQ(panel->REF1->text(), "75");
    PressEnter(panel->REF1);
    EXPECT_EQ(Writes(AfterScaleRefresh(PollAndLog())), QList<KeypadRequest>{Write(Reg::FrequencyCommand, 5000)});
    EXPECT_EQ(panel->REF1->text(), "50.00");
    EXPECT_EQ(panel->FKNOB->value(), 100);
    EXPECT_TRUE(activity.contains("Keypad: Set reference to 50.00 Hz, address: 1"));

    // A typed value is sent as typed (to the hundredth), not as the knob's percent of it.
    panel->REF1->clear();
    TypeInto(panel->REF1, QStringLiteral("33.337"));
    PressEnter(panel->REF1);
    EXPECT_EQ(Writes(PollAndLog()), QList<KeypadRequest>{Write(Reg::FrequencyCommand, 3334)});
    EXPECT_EQ(panel->REF1->text(), "33.34");
    EXPECT_DOUBLE_EQ(panel->FKNOB->value(), 66.67);

    // The knob sets the entry from its position; its release sends it.
    DragKnob(panel->FKNOB);
    const QString fromKnob = panel->REF1->text();
    EXPECT_NE(fromKnob, "33.34");
    const QList<KeypadRequest> writes = Writes(PollAndLog());
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].first, Reg::FrequencyCommand);
    EXPECT_EQ(QString::number(writes[0].value / 100.0, 'f', 2), fromKnob);
}

TEST_F(KeypadTest, TheFiveDisplaysTakeTurnsOnePerPoll)
{
    GoOnline();
    const struct {
        int reg, word;
        const char *text;
    } displays[] = {{Reg::FrequencyReference, 1234, "12.34 Hz"},
                    {Reg::OutputFrequency, 2345, "23.45 Hz"},
                    {Reg::OutputVoltage, 2301, "230.1 V"},
                    {Reg::DcBusVoltage, 325, "325 V DC"},
                    {Reg::OutputCurrent, 57, "5.7 A"}};
    for (const auto &d : displays)
        sim.setReg(1, d.reg, uint16_t(d.word));
    Show();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < KeypadDisplayCount; ++i) {
            SCOPED_TRACE(displays[i].text);
            const QList<KeypadRequest> requests = PollAndLog();
            ASSERT_FALSE(requests.isEmpty());
            EXPECT_EQ(requests.last(), Read(displays[i].reg));
            EXPECT_EQ(panel->SIG[size_t(i)]->text(), displays[i].text);
        }
    }
    EXPECT_DOUBLE_EQ(panel->Display1->value(), 12.34);
    EXPECT_EQ(panel->Display1->decimals(), 2);
    sim.setReg(1, Reg::FrequencyReference, 12345);
    Poll(KeypadDisplayCount);
    EXPECT_EQ(panel->SIG[0]->text(), "123.45 Hz");
    EXPECT_EQ(panel->Display1->decimals(), 1);

    // Up on display 1 chooses the next signal; "NOT USED" clears the display.
    const int before = panel->Monitor[0]->currentIndex();
    ClickWidget(panel->UPKEY1);
    EXPECT_EQ(panel->Monitor[0]->currentIndex(), before + 1);
    EXPECT_EQ(panel->GetNum(1), panel->Monitor[0]->currentData().toInt());
    panel->Monitor[0]->setCurrentIndex(0);
    EXPECT_FALSE(panel->SignalIsSelected(1));
    Poll(KeypadDisplayCount);
    EXPECT_EQ(panel->SIG[0]->text(), "");
    EXPECT_EQ(panel->Display1->value(), 0);
    EXPECT_EQ(panel->Display1->decimals(), 0);
    ClickWidget(panel->DOWNKEY1);
    EXPECT_EQ(panel->Monitor[0]->currentIndex(), panel->Monitor[0]->count() - 1);
}

TEST_F(KeypadTest, ASilencedDriveMakesCommunicationLostBlinkUntilItAnswersAgain)
{
    ShowUnderSerialControl();
    Command(QStringLiteral("trip 1 3"));
    Poll();
    ASSERT_TRUE(panel->FAULTDISPLAY->isVisible());
    ReopenWithResponse(ShortResponseEntry);
    Command(QStringLiteral("fault silent"));
    Poll();
    EXPECT_TRUE(panel->CommLostTimer->isActive());
    EXPECT_FALSE(panel->FAULTLED->isOn());
    EXPECT_FALSE(panel->FAULTDISPLAY->isVisible());
    EXPECT_EQ(panel->FLT0F->text(), "-");
    EXPECT_EQ(panel->FLT0L->text(), "");
    // The last readings stay, greyed.
    EXPECT_FALSE(panel->Display1->isEnabled());
    EXPECT_FALSE(panel->SIG[0]->isEnabled());
    // "Communication Lost" blinks every 500 ms.
    QList<bool> shown;
    EXPECT_TRUE(WaitUntil([&] {
        if (shown.isEmpty() || shown.last() != panel->COMMLOSTLABEL->isVisible())
            shown.append(panel->COMMLOSTLABEL->isVisible());
        return shown.size() >= 3;
    })) << "it changed " << shown.size() - 1 << " times";
    EXPECT_EQ(panel->CommLostTimer->interval(), 500);
    // Still silent: the keypad keeps polling.
    Poll();
    EXPECT_TRUE(panel->CommLostTimer->isActive());

    // The answers come again, waited for patiently: a late one on a busy machine is no silence.
    ReopenWithResponse(PatientResponseEntry);
    Command(QStringLiteral("fault none"));
    Poll();
    EXPECT_FALSE(panel->CommLostTimer->isActive());
    EXPECT_FALSE(panel->COMMLOSTLABEL->isVisible());
    EXPECT_TRUE(panel->FAULTDISPLAY->isVisible());
}

// A silent drive greys every lamp (neither lit nor dark) and every display. At the next good
// read the lamps show the state the drive took meanwhile; each display is shown again once it
// has been read, in its turn.
TEST_F(KeypadTest, ASilentDriveGreysTheLampsAndDisplaysUntilEachIsReadAgain)
{
    ShowUnderSerialControl();
    Poll(KeypadDisplayCount - 1); // every display read once; display 1 is next
    EXPECT_EQ(LampsShown(*panel), QStringLiteral("RUN dark, FWD lit, REV dark, FAULT dark, SEQ lit, REF lit"));
    EXPECT_EQ(GreyDisplays(*panel), QString());

    ReopenWithResponse(ShortResponseEntry);
    Command(QStringLiteral("fault silent"));
    Poll();
    ASSERT_TRUE(panel->CommLostTimer->isActive());
    EXPECT_EQ(LampsShown(*panel), QStringLiteral("RUN grey, FWD grey, REV grey, FAULT grey, SEQ grey, REF grey"));
    EXPECT_EQ(GreyDisplays(*panel), QStringLiteral("1 2 3 4 5"));

    // Meanwhile the drive runs in reverse at another reference.
    sim.setReg(1, Reg::CommandWord, 3);
    sim.setReg(1, Reg::Status, 0x0007);
    sim.setReg(1, Reg::FrequencyReference, 2500);
    ReopenWithResponse(PatientResponseEntry);
    Command(QStringLiteral("fault none"));
    Poll();
    EXPECT_FALSE(panel->CommLostTimer->isActive());
    EXPECT_EQ(LampsShown(*panel), QStringLiteral("RUN lit, FWD dark, REV lit, FAULT dark, SEQ lit, REF lit"));
    EXPECT_EQ(panel->SIG[0]->text(), "25.00 Hz");
    EXPECT_EQ(GreyDisplays(*panel), QStringLiteral("2 3 4 5"));
    Poll(KeypadDisplayCount - 1);
    EXPECT_EQ(GreyDisplays(*panel), QString());
}

// A read that fails while the drive answers the others: what the poll could not read is
// greyed, the rest shown; the next poll that reads it shows it again.
TEST_F(KeypadTest, AReadThatFailsGreysWhatThePollCouldNotRead)
{
    ShowUnderSerialControl();
    const auto pollUntilDisplay1IsDue = [this] {
        while (Keypad.displayCursor != KeypadDisplayCount && !HasFailure())
            Poll();
    };
    const char *const allShown = "RUN dark, FWD lit, REV dark, FAULT dark, SEQ lit, REF lit";
    const struct {
        int reg;
        const char *what;
        const char *lamps;
        const char *greyDisplays;
    } cases[] = {
        {Reg::RunSource, "the run source: its lamp alone", "RUN dark, FWD lit, REV dark, FAULT dark, SEQ grey, REF lit",
         ""},
        {Reg::Status, "the drive's state: it ends the poll before the fault and the display",
         "RUN grey, FWD lit, REV dark, FAULT grey, SEQ lit, REF lit", "1"},
        {Reg::FrequencyReference, "the display due", allShown, "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        pollUntilDisplay1IsDue();
        const QString text = panel->SIG[0]->text();
        Command(QStringLiteral("fault silent-register %1").arg(c.reg));
        Poll(); // display 1 is due
        EXPECT_EQ(LampsShown(*panel), QString::fromLatin1(c.lamps));
        EXPECT_EQ(GreyDisplays(*panel), QString::fromLatin1(c.greyDisplays));
        EXPECT_EQ(panel->SIG[0]->text(), text);
        Command(QStringLiteral("fault none"));
        Poll();
        EXPECT_EQ(LampsShown(*panel), QString::fromLatin1(allShown));
        // Each display at its next turn.
        Poll(KeypadDisplayCount - 1);
        EXPECT_EQ(GreyDisplays(*panel), QString());
    }
}

TEST_F(KeypadTest, OnAnUnscannedMultiDropLineTheKeypadSendsNothing)
{
    setup->optModbTcp_Mult->setChecked(true);
    GoOnline({QStringLiteral("--node"), QStringLiteral("1:1205:1870"), QStringLiteral("--node"),
              QStringLiteral("7:1205:1870")});
    ASSERT_TRUE(setup->IsMultiDrop());
    answers.answer(MessageButton::No);
    Show();
    EXPECT_EQ(answers.texts(), QStringList{"Network has not been scanned!, would you like to scan it now ?"});
    EXPECT_TRUE(panel->NODE1->isEnabled());
    EXPECT_EQ(panel->NODE1->currentText(), KeypadNoNetworkText);
    ClickWidget(panel->RUN1);
    panel->On1->trigger();
    EXPECT_TRUE(PollAndLog(3).isEmpty());

    // "No Network" names no node: the address stays.
    panel->NODE1Change(0);
    EXPECT_EQ(DriveAddress, 1);

    // Scanned: the nodes found are listed and the chosen one is polled.
    panel->close();
    NetworkScanned = true;
    NetworkNodes[1].NODE_ID = NetworkNodes[7].NODE_ID = true;
    Show();
    ASSERT_EQ(panel->NODE1->count(), 2);
    EXPECT_EQ(panel->NODE1->itemText(1), "Node 007");
    EXPECT_EQ(panel->NODE1->currentText(), "Node 001");
    panel->NODE1Change(1);
    EXPECT_EQ(DriveAddress, 7);
    sim.clearRequestLog();
    Poll();
    for (const QString &line : sim.requestLog())
        EXPECT_TRUE(line.split(' ').value(6) == "07") << line.toStdString();
    NetworkNodes[1].NODE_ID = NetworkNodes[7].NODE_ID = false;
    DriveAddress = 1;
}

// The requests of one poll with a command, the reference reread, serial control and a fault.
TEST_F(KeypadTest, OnePollFollowsTheOrderOfItsSteps)
{
    GoOnline();
    Show();
    Command(QStringLiteral("trip 1 2"));
    panel->On1->trigger();
    EXPECT_EQ(AfterScaleRefresh(PollAndLog()),
              (QList<KeypadRequest>{Read(Reg::Status), Write(Reg::RunSource, 2), Write(Reg::FrequencySource, 5),
                                    Read(Reg::FrequencyCommand), Read(Reg::MaximumFrequency), Read(Reg::RunSource),
                                    Read(Reg::FrequencySource), Read(Reg::CommandWord), Read(Reg::Status),
                                    Read(Reg::Status), Read(Reg::Status), Read(Reg::FaultCode),
                                    Read(Reg::FrequencyReference)}));
    // Without a command, reread or serial control and with no fault the poll is shorter.
    panel->Off1->trigger();
    Poll();
    Command(QStringLiteral("trip 1 0"));
    EXPECT_EQ(AfterScaleRefresh(PollAndLog()),
              (QList<KeypadRequest>{Read(Reg::MaximumFrequency), Read(Reg::RunSource), Read(Reg::FrequencySource),
                                    Read(Reg::Status), Read(Reg::Status), Read(Reg::Status),
                                    Read(Reg::OutputVoltage)}));
}

// Fault codes below 14 and above 34 are shown from the value list of the recent fault: a text
// without " - " stands whole in the text label. Codes 14 to 34 leave the display as it was.
TEST_F(KeypadTest, TheFaultDisplayShowsTheValueListsText)
{
    ShowUnderSerialControl();
    const struct {
        int code;
        bool shown;
        const char *text;
    } cases[] = {
        {1, true, "Under Voltage"}, {13, true, "Output Phase Loss"}, {14, false, ""},   {17, false, ""},
        {34, false, ""},            {35, true, "CF04"},              {53, true, "Modbus External Fault"},
        {61, true, "Reserved"},     {62, true, "62"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Command(QStringLiteral("trip 1 0"));
        Poll();
        EXPECT_FALSE(panel->FAULTDISPLAY->isVisible());
        Command(QStringLiteral("trip 1 %1").arg(c.code));
        Poll();
        const bool lamp = panel->FAULTLED->isOn();
        Poll();
        EXPECT_NE(panel->FAULTLED->isOn(), lamp); // it blinks
        EXPECT_FALSE(panel->RUNLED->isOn());
        EXPECT_EQ(panel->FAULTDISPLAY->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(panel->FLT0L->text(), "");
            EXPECT_EQ(panel->FLT0F->text(), c.text);
        }
    }
    Command(QStringLiteral("trip 1 0"));
    Poll();
    EXPECT_FALSE(panel->FAULTLED->isOn());
    EXPECT_EQ(panel->FLT0F->text(), "-");
}

// One press of the direction key is one command and, with the confirmation option, one question.
TEST_F(KeypadTest, OnePressOfFwdRevIsOneCommand)
{
    OptionConfirmDirection = true;
    ShowUnderSerialControl();
    ClickWidget(panel->REV1);
    EXPECT_EQ(answers.texts(), QStringList{"This will send a REVERSE Command to the drive!, Continue?"});
    EXPECT_EQ(Writes(PollAndLog(3)), QList<KeypadRequest>{Write(Reg::CommandWord, 0x0002)});
    // Abort sends nothing.
    answers.clear();
    answers.answer(MessageButton::Abort);
    ClickWidget(panel->REV1);
    EXPECT_EQ(answers.texts(), QStringList{"This will send a FORWARD Command to the drive!, Continue?"});
    EXPECT_TRUE(Writes(PollAndLog(2)).isEmpty());
}

TEST_F(KeypadTest, AFailedStopIsReported)
{
    ASSERT_NO_FATAL_FAILURE(PressAStopThatFails());
    Poll();
    EXPECT_EQ(answers.texts(), QStringList{"The STOP command failed, address: 1. The K730 may still be running!"});
    EXPECT_FALSE(activity.contains("Keypad STOP command, address: 1"));
    EXPECT_TRUE(panel->STOP1->isEnabled());
}

// The question of a failed STOP runs its event loop on the poll's stack. A task resumed inside
// it closes the keypad (as the trend recorder's run that ends on a lost link does): the poll is
// let go, goes on once the question is answered, and ends showing nothing more.
TEST_F(KeypadTest, ClosedByAnotherPollInsideTheFailedStopsQuestionThePollEndsOnceItIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(PressAStopThatFails());
    TPollTask screenLoop;
    bool closedInside = false;
    bool answered = false;
    answers.answerWith([&](const MessageRequest &request) {
        if (!request.text.startsWith(QStringLiteral("The STOP command failed")))
            return DefaultButtonOf(request);
        screenLoop.Start([&] {
            TBackgroundTask::Suspend(1); // resumed from the question's event loop
            EXPECT_TRUE(panel->PollRunning());
            panel->close();
            EXPECT_FALSE(panel->PollRunning());
            closedInside = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return closedInside; }));
        answered = true;
        return MessageButton::Ok;
    });
    panel->Timer1Timer();
    ASSERT_TRUE(WaitUntil([&] { return answered; }));
    EXPECT_TRUE(closedInside);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(KeypadActive);
    EXPECT_FALSE(panel->PollRunning());
    // The poll's end restarts no timer of the closed window.
    QApplication::processEvents();
    EXPECT_FALSE(panel->Timer1->isActive());
    EXPECT_EQ(answers.texts().count(QStringLiteral("The STOP command failed, address: 1. The K730 may still be running!")),
              1);
}

class KeypadPendingStopTest : public KeypadTest {
protected:
    // The user pressed STOP while the drive runs; the window closes before its poll came.
    void StopAndClose()
    {
        ShowUnderSerialControl();
        ClickWidget(panel->RUN1);
        Poll();
        ASSERT_TRUE(panel->RUNLED->isOn());
        ClickWidget(panel->STOP1);
        activity.clear();
    }
    void WaitForPendingStop()
    {
        EXPECT_TRUE(WaitUntil([this] { return !panel->PendingStopTimer->isActive(); }));
    }
};

TEST_F(KeypadPendingStopTest, IsSentWhenTheLinkIsFree)
{
    StopAndClose();
    panel->close();
    EXPECT_FALSE(KeypadActive);
    EXPECT_TRUE(panel->PendingStopTimer->isActive());
    WaitForPendingStop();
    EXPECT_EQ(sim.reg(1, Reg::CommandWord) & 1, 0);
    EXPECT_EQ(activity, QStringList{"Keypad STOP command, address: 1"});
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(KeypadPendingStopTest, WaitsForTheRequestOnTheLinkToFinish)
{
    StopAndClose();
    panel->close();
    ASSERT_TRUE(panel->PendingStopTimer->isActive());
    // A running screen's read is on the link when the pending STOP's timer comes: the STOP
    // waits for it instead of being refused as a second request. The drive keeps the read's
    // answer until that timer has come while the read waited.
    Command(QStringLiteral("fault gate"));
    int ticksWhileTheReadWaits = 0;
    const QObject tickWatch;
    QObject::connect(panel->PendingStopTimer, &QTimer::timeout, &tickWatch, [&] {
        // After the window's own handler: a STOP still waiting saw the read on the link.
        if (!link.Busy() || !Keypad.stopPendingAtClose || ++ticksWhileTheReadWaits > 1)
            return;
        Command(QStringLiteral("fault none"));
        Command(QStringLiteral("release"));
    });
    int64_t value = 0;
    EXPECT_TRUE(ReadMonitorItem(1, SignalList, KeypadSignalOf(deiAnalogAi1), value, {}, nullptr));
    EXPECT_GE(ticksWhileTheReadWaits, 1) << "the pending STOP's timer never came while the read waited";
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    WaitForPendingStop();
    EXPECT_EQ(sim.reg(1, Reg::CommandWord) & 1, 0);
    EXPECT_EQ(activity, QStringList{"Keypad STOP command, address: 1"});
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(KeypadPendingStopTest, TheUserIsToldWhenItCannotBeSent)
{
    StopAndClose();
    setup->Close_Communications();
    panel->close();
    WaitForPendingStop();
    EXPECT_EQ(answers.texts(),
              QStringList{"The STOP command was not sent to the K730, address: 1. The K730 may still be running!"});
}

TEST_F(KeypadTest, ExitAsksToGiveControlBackWhileTheKeypadHasIt)
{
    ShowUnderSerialControl();
    // Abort: nothing happens.
    answers.answer(MessageButton::Abort);
    panel->ExitClick();
    EXPECT_TRUE(panel->isVisible());
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].startsWith("The keypad is currently in LOCAL mode"));
    EXPECT_TRUE(answers.texts()[0].contains("\r\rYes: After the operator switches to REMOTE mode press the EXIT button.\r"));
    EXPECT_TRUE(Writes(PollAndLog()).isEmpty());

    // Yes: STOP at the next poll, the sources back to 0 at the one after; the window stays.
    answers.answer(MessageButton::Yes);
    panel->ExitClick();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(KeypadTurn, KeypadsTurn);
    EXPECT_EQ(Writes(PollAndLog()), QList<KeypadRequest>{Write(Reg::CommandWord, 0)});
    EXPECT_EQ(Writes(PollAndLog()),
              (QList<KeypadRequest>{Write(Reg::RunSource, 0), Write(Reg::FrequencySource, 0)}));
    EXPECT_FALSE(panel->CSEQ->isOn());

    // Control is back with the drive: Exit closes without a question.
    answers.clear();
    panel->ExitClick();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_FALSE(KeypadActive);
    EXPECT_EQ(KeypadTurn, ScreenTurn);
}

TEST_F(KeypadTest, ExitWithNoClosesWithLocalControlActive)
{
    ShowUnderSerialControl();
    answers.answer(MessageButton::No);
    panel->ExitClick();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(sim.reg(1, Reg::RunSource), 2);
    EXPECT_FALSE(panel->PendingStopTimer->isActive());
}

} // namespace
