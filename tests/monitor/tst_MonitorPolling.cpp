// The Monitor Panel's polling loop against the drive simulator: what goes over the line, what
// each meter shows, the failures and the keypad's turns.

#include "AngularGauge.h"
#include "KeypadKey.h"
#include "LedBar.h"
#include "LinearGauge.h"
#include "LinkAttempts.h"
#include "MonitorFixture.h"
#include "OperatorPanel.h"
#include "SevenSegmentDisplay.h"
#include "SlidingScale.h"
#include "StripChart.h"
#include "Transmit.h"
#include "UserPause.h"
#include "WidgetInput.h"

#include <QAction>
#include <QEventLoop>
#include <QImage>

namespace {

class MonitorPollingTest : public MonitorTest {
protected:
    // What the program sent since ClearSent(), each request once: an answer late on a loaded
    // machine was asked for again, and that request is here once.
    QList<MonitorRequest> Sent() const
    {
        QList<MonitorRequest> requests;
        for (const QString &frame : attempts.requests())
            requests.append(ParseRequest(frame));
        return requests;
    }
    void ClearSent() { attempts.clear(); }

    // Meter 1 on the output frequency (40 Hz): Monitor On, and once the meter shows it the drive
    // falls silent on the open link. Returns when the loop has ended by itself.
    TMoni &MonitorUntilTheDriveFallsSilent()
    {
        // Patient: the ratings and the first reads must be answered however late they come.
        StartDrive();
        GoOnline();
        sim.setReg(1, 9508, 4000);
        TMoni &moni = Show();
        ChooseSignal(1, frequency);
        bool silenced = false;
        QTimer silence;
        silence.setInterval(2);
        QObject::connect(&silence, &QTimer::timeout, [&] {
            // Between two of the loop's requests the link opens again with a short time-out,
            // and the drive falls silent: that silence is waited out quickly.
            if (!silenced && moni.meter(1).V->value() == 40 && !m_link.Modbus().InUse()) {
                silenced = true;
                ReopenWithResponse(ShortResponseEntry);
                sim.command(QStringLiteral("fault silent"));
            }
        });
        silence.start();
        moni.StartBClick();
        EXPECT_TRUE(WaitUntil([&] { return !moni.LoopRunning(); })) << "the loop ends by itself";
        EXPECT_TRUE(silenced);
        return moni;
    }
    // The LED bar's first segment as painted: lit in its colour, grey, or dark.
    static QString FirstSegmentShown(TLedBar *bar)
    {
        const QImage image = bar->grab().toImage();
        const QColor segment = image.pixelColor(4, image.height() / 2);
        if (segment.hsvSaturation() < 40)
            return segment.value() > 60 ? QStringLiteral("grey") : QStringLiteral("dark");
        return segment.value() > 150 ? QStringLiteral("lit") : QStringLiteral("dark");
    }

    // Block reads (function 3 over the first monitor block of the signal) sent.
    QList<MonitorRequest> BlockReads(int firstRegister) const
    {
        QList<MonitorRequest> reads;
        for (const MonitorRequest &r : Sent()) {
            if (r.function == 3 && r.first == firstRegister)
                reads.append(r);
        }
        return reads;
    }
    static int BlockStart(int signal)
    {
        for (const TMonitorBlockRange &block : MonitorBlockRanges) {
            if (block.First <= signal && signal <= block.Last)
                return RegisterOf(block.First);
        }
        return -1;
    }
    static int ParameterRegister(TDependencyIndex index)
    {
        return ParameterList[DependencyParameterMap[index]]->PRMADDR;
    }
    // The link opened again with another answer time-out, as a user changing it in the
    // Communication Setup; it opens without handling an event, so only where no request runs.
    static void ReopenWithResponse(int responseEntry)
    {
        SerialSetup->Response_Delay_Ip->setText(QString::number(responseEntry));
        SerialSetup->open_communications();
        EXPECT_TRUE(DriveOnline);
    }

    // The drive model is built in SetUp, after the fixture's members.
    int frequency = 0; // output frequency, 2 decimals
    int current = 0;   // output current, 1 decimal
    LinkAttempts attempts{m_link.Modbus()};

    void SetUp() override
    {
        MonitorTest::SetUp();
        frequency = Signal(deiDemoMode1);
        current = Signal(deiOutputCurrent);
    }
};

} // namespace

TEST_F(MonitorPollingTest, MetersOnTwoNodesReadEachNodeOncePerCycleAndShowTheirOwnValues)
{
    StartDrive({QStringLiteral("1:1205:1870"), QStringLiteral("2:1205:1870")}, true);
    GoOnline();
    Scanned({1, 2});
    sim.setReg(1, 9508, 4520);
    sim.setReg(2, 9508, 1230);
    TMoni &moni = Show();
    for (int n : {1, 2, 3})
        ChooseSignal(n, frequency);
    ChooseNode(2, 2);
    ClearSent();

    // Meters 1 and 3 on node 1, meter 2 on node 2, all on the output frequency.
    std::array<double, 3> shown{};
    EXPECT_TRUE(RunMonitor([&] {
        for (int n = 1; n <= 3; ++n)
            shown[size_t(n - 1)] = moni.meter(n).V->value();
        return BlockReads(BlockStart(frequency)).size() >= 12;
    }));
    EXPECT_DOUBLE_EQ(shown[0], 45.2);
    EXPECT_DOUBLE_EQ(shown[1], 12.3);
    EXPECT_DOUBLE_EQ(shown[2], 45.2) << "meter 3 draws its own node's value, not the last read";

    const QList<MonitorRequest> reads = BlockReads(BlockStart(frequency));
    ASSERT_GE(reads.size(), 12);
    for (int i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].node, i % 2 == 0 ? 1 : 2) << i;
        EXPECT_EQ(reads[i].count, 5) << i; // the whole block in one request
    }
    // Nothing but the block of the chosen signal is polled.
    const int scaleReads = 9; // three ratings for each of the three meters
    EXPECT_EQ(Sent().size(), scaleReads + reads.size());
    EXPECT_FALSE(MonitorActive);
    EXPECT_TRUE(moni.meter(1).MonSig->isEnabled());
}

TEST_F(MonitorPollingTest, TheScaleOfEachMetersDriveIsReadAtStart)
{
    StartDrive({QStringLiteral("1:1205:1870"), QStringLiteral("2:1205:1870")}, true);
    GoOnline();
    Scanned({1, 2});
    const int maximumFrequency = ParameterRegister(deiMaximumFrequency);
    sim.setReg(1, maximumFrequency, 6000);  // 60.00 Hz
    sim.setReg(2, maximumFrequency, 12000); // 120.00 Hz
    TMoni &moni = Show();
    ChooseSignal(1, frequency);
    ChooseSignal(2, frequency);
    ChooseNode(2, 2);
    ClearSent();

    // The third block read: the second (meter 2's) has been answered and drawn.
    EXPECT_TRUE(RunMonitor([&] { return BlockReads(BlockStart(frequency)).size() >= 3; }));
    const QList<MonitorRequest> requests = Sent();
    ASSERT_GE(requests.size(), 6);
    const int ratings[] = {maximumFrequency, ParameterRegister(deiMotorFla), ParameterRegister(deiMotorRatedVoltage)};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(requests[i].node, i < 3 ? 1 : 2) << i;
        EXPECT_EQ(requests[i].first, ratings[i % 3]) << i;
    }
    // Each meter's range comes from its own drive's maximum frequency.
    EXPECT_EQ(moni.meter(1).L->maximum(), 60);
    EXPECT_EQ(moni.meter(2).L->maximum(), 120);
    EXPECT_EQ(moni.meter(2).CHART->yMaximum(), 120);
}

TEST_F(MonitorPollingTest, OnASingleDriveTheMetersReadTheirBlocksEveryCycle)
{
    StartDrive();
    GoOnline();
    sim.setReg(1, 9508, 3000);
    sim.setReg(1, 9511, 57); // 5.7 A
    TMoni &moni = Show();
    ChooseSignal(1, frequency);
    ChooseSignal(4, Signal(deiTerminalS1)); // another block on the same drive
    ChooseSignal(2, current);
    ClearSent();
    const int frequencyBlock = BlockStart(frequency);
    const int terminalBlock = BlockStart(Signal(deiTerminalS1));
    // Stopped once three cycles' reads went out; the cycle under way then may have sent one
    // block only before the stop cancelled the other.
    EXPECT_TRUE(RunMonitor([&] {
        return BlockReads(frequencyBlock).size() >= 3 && BlockReads(terminalBlock).size() >= 3;
    }));
    QList<int> reads; // the first register of each block read, in the order sent
    QStringList seen;
    for (const MonitorRequest &r : Sent()) {
        if (r.function == 3 && (r.first == frequencyBlock || r.first == terminalBlock)) {
            reads.append(r.first);
            seen << QString::number(r.first);
        }
    }
    // Every cycle reads both blocks, one after the other, in the same order.
    ASSERT_GE(reads.size(), 6) << "block reads sent: " << seen.join(' ').toStdString();
    EXPECT_NE(reads[0], reads[1]) << "block reads sent: " << seen.join(' ').toStdString();
    for (qsizetype i = 2; i < reads.size(); ++i)
        EXPECT_EQ(reads[i], reads[i % 2]) << "read " << i << " of: " << seen.join(' ').toStdString();
    // Meter 2 shares meter 1's read of the block; its value came with it.
    EXPECT_EQ(moni.meter(2).LN->value(), 5.7);
    EXPECT_EQ(moni.meter(1).LN->value(), 30);
}

TEST_F(MonitorPollingTest, AFailedScaleReadStopsBeforeThePolling)
{
    StartDrive({}, false, ShortResponseEntry); // nothing is answered: the silence is waited out quickly
    GoOnline();
    TMoni &moni = Show();
    ChooseSignal(1, frequency);
    sim.command(QStringLiteral("fault silent"));
    ClearSent();
    moni.StartBClick();
    EXPECT_TRUE(WaitUntil([&] { return !moni.LoopRunning(); }));
    EXPECT_EQ(answers.texts(),
              QStringList{"Communication failed, monitor function stopped!, Press Start to Retry."});
    EXPECT_FALSE(MonitorActive);
    EXPECT_TRUE(Monitor.MonitorStopRequested);
    EXPECT_TRUE(moni.meter(1).MonSig->isEnabled());
    EXPECT_FALSE(moni.DigitalOperator1->isEnabled());
    EXPECT_TRUE(DriveOnline);
    for (const MonitorRequest &r : Sent())
        EXPECT_NE(r.first, RegisterOf(Signal(deiFrequencyReference))) << "no block was read";
}

// The keypad's STOP, still waiting when its window closed, comes due while the Monitor Panel's
// failed start asks its question (whose event loop runs on the panel's poll): it goes out at
// once as the user's command, never as the poll's, and the panel's run ends once answered.
TEST_F(MonitorPollingTest, TheKeypadsPendingStopGoesOutAsTheUsersDuringThePanelsQuestion)
{
    constexpr int CommandWord = 9473, RunSource = 2, FrequencySource = 5;
    StartDrive(); // the keypad's commands must not time out
    GoOnline();
    sim.setReg(1, RunSource, 2);
    sim.setReg(1, FrequencySource, 5);
    TMoni &moni = Show();
    ChooseSignal(1, frequency);
    TOperatorPanel keypad;
    keypad.show();
    keypad.Timer1->stop(); // the test polls
    const auto poll = [&] {
        keypad.Timer1Timer();
        // The timer the poll's end restarts is stopped as soon as the end is seen: on a slow
        // machine it could otherwise start a pass of its own before the test goes on.
        ASSERT_TRUE(WaitUntil([&] {
            if (keypad.PollRunning())
                return false;
            keypad.Timer1->stop();
            return true;
        }));
    };
    poll();
    ClickWidget(keypad.RUN1);
    poll();
    ASSERT_EQ(sim.reg(1, CommandWord) & 1, 1) << "the drive runs";
    ClickWidget(keypad.STOP1);
    keypad.close(); // before a poll sent the STOP
    ASSERT_TRUE(keypad.PendingStopTimer->isActive());
    // The STOP waits at most its own patience for the link, from the close on: the panel's
    // silent start is waited out with a short time-out, and the STOP goes out with the patient
    // one again.
    ReopenWithResponse(ShortResponseEntry);

    bool stopWaitingAtQuestion = false;
    bool stopSentInQuestion = false;
    bool stopTakenForThePolls = false;
    answers.answerWith([&](const MessageRequest &request) {
        if (!request.text.startsWith(QStringLiteral("Communication failed")))
            return DefaultButtonOf(request);
        stopWaitingAtQuestion = keypad.PendingStopTimer->isActive();
        ReopenWithResponse(PatientResponseEntry);
        QEventLoop question;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (m_link.Busy())
                stopTakenForThePolls = stopTakenForThePolls || m_link.BusyInBackgroundTask();
            if (!keypad.PendingStopTimer->isActive() || !moni.LoopRunning())
                question.quit();
        });
        look.start(1);
        question.exec();
        stopSentInQuestion = !keypad.PendingStopTimer->isActive() && (sim.reg(1, CommandWord) & 1) == 0;
        return MessageButton::Ok;
    });
    // The ratings the start reads first get no answer.
    sim.command(QStringLiteral("fault silent-register %1").arg(ParameterRegister(deiMaximumFrequency)));
    moni.StartBClick();
    ASSERT_TRUE(WaitUntil([&] { return !moni.LoopRunning(); }));
    EXPECT_TRUE(stopWaitingAtQuestion) << "the STOP went out while the start's read was on the link";
    EXPECT_TRUE(stopSentInQuestion);
    EXPECT_FALSE(stopTakenForThePolls);
    EXPECT_EQ(answers.texts(),
              QStringList{"Communication failed, monitor function stopped!, Press Start to Retry."});
    EXPECT_FALSE(MonitorActive);
    EXPECT_EQ(sim.reg(1, CommandWord) & 1, 0);
}

TEST_F(MonitorPollingTest, AReadThatFailsWhileTheLinkStaysUpStopsTheMonitorWithoutAMessage)
{
    TMoni &moni = MonitorUntilTheDriveFallsSilent();
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_FALSE(MonitorActive);
    EXPECT_TRUE(DriveOnline);
    // The gauges went back to 0; the linear gauge keeps its reading.
    EXPECT_EQ(moni.meter(1).V->value(), 0);
    EXPECT_EQ(moni.meter(1).L->value(), 0);
    EXPECT_EQ(moni.meter(1).DIG->value(), 0);
    EXPECT_EQ(moni.meter(1).LS->value(), 0);
    EXPECT_EQ(moni.meter(1).LN->value(), 40);
    EXPECT_EQ(moni.meter(1).L->peakValue(), 40) << "the maximum needle keeps its place";
    EXPECT_TRUE(moni.meter(1).MonSig->isEnabled());
}

// What a failed read leaves of the last reading (the linear gauge, the LED bar) is greyed:
// the drive may have moved on since. The next run's reading shows it again.
TEST_F(MonitorPollingTest, WhatAFailedReadLeavesOfTheLastReadingIsGreyedUntilTheMeterIsDrawnAgain)
{
    TMoni &moni = MonitorUntilTheDriveFallsSilent();
    const TMeterControls &m = moni.meter(1);
    EXPECT_EQ(m.LN->value(), 40);
    EXPECT_FALSE(m.LN->isEnabled());
    EXPECT_GT(m.DIGB->litSegments(), 0);
    EXPECT_FALSE(m.DIGB->isEnabled());
    EXPECT_EQ(FirstSegmentShown(m.DIGB), QStringLiteral("grey")) << "the bar keeps its reading, greyed";
    for (int n = 2; n <= MeterCount; ++n)
        EXPECT_FALSE(moni.meter(n).LN->isEnabled()) << "meter " << n;

    // The drive answers again, now at 25 Hz.
    sim.setReg(1, 9508, 2500);
    ReopenWithResponse(PatientResponseEntry);
    sim.command(QStringLiteral("fault none"));
    moni.StartBClick();
    EXPECT_TRUE(WaitUntil([&] { return m.LN->isEnabled(); })) << "the meter is drawn again";
    EXPECT_EQ(m.LN->value(), 25);
    EXPECT_TRUE(m.DIGB->isEnabled());
    EXPECT_EQ(FirstSegmentShown(m.DIGB), QStringLiteral("lit"));
    moni.STOPBClick();
    EXPECT_TRUE(WaitUntil([&] { return !moni.LoopRunning(); }));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(MonitorPollingTest, ALinkLostWhilePollingSaysSoOnceAndGoesOffline)
{
    StartDrive();
    GoOnline();
    sim.setReg(1, 9508, 4000);
    TMoni &moni = Show();
    ChooseSignal(1, frequency);
    QTimer drop;
    drop.setInterval(2);
    QObject::connect(&drop, &QTimer::timeout, [&] {
        if (sim.pid() != 0 && moni.meter(1).V->value() == 40)
            sim.stop(); // the drive is gone
    });
    drop.start();
    moni.StartBClick();
    EXPECT_TRUE(WaitUntil([&] { return !moni.LoopRunning(); }));
    EXPECT_EQ(answers.texts(), QStringList{"Communication has been lost."});
    EXPECT_FALSE(DriveOnline);
    EXPECT_FALSE(MonitorActive);
    EXPECT_EQ(moni.meter(1).V->value(), 0);
    EXPECT_EQ(moni.meter(1).L->value(), 0);
    EXPECT_TRUE(moni.meter(1).MonSig->isEnabled());
    moni.Timer1Timer();
    EXPECT_EQ(moni.StatusPanel1->text(), QStringLiteral("OFFLINE"));
}

TEST_F(MonitorPollingTest, MonitorOnRefusesWhileOfflineOrUnscanned)
{
    TMoni &moni = Show();
    moni.DemoModeClick(); // a running demonstration is stopped first
    moni.StartBClick();
    EXPECT_FALSE(moni.DemoTimer->isActive());
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("You are currently OFFLINE, in order to use the monitor panel real-time")));
    EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("\rSelect the \"Go Online\" option")));

    StartDrive({}, true);
    GoOnline();
    answers.clear();
    answers.answer(MessageButton::No); // not scanned, no scan wanted at show
    Reopen();
    moni.StartBClick();
    EXPECT_EQ(answers.texts(), (QStringList{"Network has not been scanned!, would you like to scan it now?",
                                            "Please scan network first !"}));
    EXPECT_FALSE(MonitorActive);
}

TEST_F(MonitorPollingTest, MonitorOnWithoutSignalsReadsOnlyTheStartAndStaysResponsive)
{
    StartDrive();
    GoOnline();
    TMoni &moni = Show();
    ClearSent();
    int ticks = 0;
    EXPECT_TRUE(RunMonitor([&] { return ++ticks >= 20; }));
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(moni.meter(1).MonSig->isEnabled());
}

TEST_F(MonitorPollingTest, TheKeypadAndTheMonitorReadByTurns)
{
    StartDrive();
    GoOnline();
    sim.setReg(1, 9508, 4000);
    // A keypad window: shown beside the loop, its timer polls the drive's version on its turn.
    QTimer keypadTimer;
    keypadTimer.setInterval(10);
    QObject::connect(&keypadTimer, &QTimer::timeout, [] {
        KeypadTick([] {
            uint16_t version = 0;
            SerialSetup->ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr);
        });
    });
    TKeypadWindowHooks hooks;
    hooks.showNonModal = [&] {
        KeypadOpened([] { QCoreApplication::processEvents(); });
        keypadTimer.start();
    };
    hooks.stopPolling = [&] { keypadTimer.stop(); };
    hooks.close = [&] {
        keypadTimer.stop();
        KeypadClosed();
    };
    SetKeypadWindowHooks(hooks);

    TMoni &moni = Show();
    ChooseSignal(1, frequency);
    ChooseSignal(2, current);
    ChooseSignal(3, frequency);
    ChooseSignal(4, current);
    ClearSent();
    const int block = BlockStart(frequency);
    const auto count = [&](int first) {
        int n = 0;
        for (const MonitorRequest &r : Sent())
            n += r.first == first ? 1 : 0;
        return n;
    };
    int phase = 0;
    qsizetype logAtClose = 0;
    EXPECT_TRUE(RunMonitor([&] {
        if (phase == 0 && count(block) >= 3) {
            EXPECT_TRUE(moni.DigitalOperator1->isEnabled());
            moni.DigitalOperator1Click(); // the loop opens the keypad after its step
            phase = 1;
        } else if (phase == 1 && count(3329) >= 6) {
            HideKeypad();
            logAtClose = Sent().size();
            phase = 2;
        } else if (phase == 2 && Sent().size() >= logAtClose + 4) {
            return true;
        }
        return false;
    }));
    // While the keypad was open no two monitor reads followed one another.
    const QList<MonitorRequest> requests = Sent();
    const qsizetype opened = std::find_if(requests.begin(), requests.end(),
                                          [](const MonitorRequest &r) { return r.first == 3329; })
                             - requests.begin();
    ASSERT_LT(opened, logAtClose);
    for (qsizetype i = opened + 1; i < logAtClose; ++i)
        EXPECT_FALSE(requests[i].first == block && requests[i - 1].first == block) << i;
    for (qsizetype i = logAtClose; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].first, block) << "after the keypad closed the monitor reads alone";
    EXPECT_FALSE(KeypadActive);
    EXPECT_EQ(KeypadTurn, ScreenTurn);
}

// Monitor On and Off clicked fast, in any number and with any gaps: the panel ends in the
// state of the last click, and nothing says that communication failed.
TEST_F(MonitorPollingTest, FastOnOffClicksEndInTheLastClicksState)
{
    StartDrive();
    GoOnline();
    sim.setReg(1, 9508, 4000);
    TMoni &moni = Show();
    ChooseSignal(1, frequency);
    for (const bool lastOn : {true, false}) {
        SCOPED_TRACE(lastOn ? "the last click is On" : "the last click is Off");
        answers.clear();
        const int clicks = lastOn ? 31 : 30;
        ClickOnOffFast(clicks, [&] { moni.StartBClick(); }, [&] { moni.STOPBClick(); });
        if (lastOn) {
            EXPECT_TRUE(WaitUntil([&] { return MonitorActive && moni.meter(1).V->value() == 40; }))
                << "the panel reads";
            moni.STOPBClick();
        }
        EXPECT_TRUE(WaitUntil([&] { return !moni.LoopRunning(); }));
        EXPECT_FALSE(MonitorActive);
        EXPECT_EQ(moni.meter(1).V->value(), 0);
        EXPECT_TRUE(moni.meter(1).MonSig->isEnabled());
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    }
}

// Monitor Off a moment after Monitor On stops the panel quietly; closing the window while it
// reads ends the loop at once, and the window can go.
TEST_F(MonitorPollingTest, OffJustAfterOnAndClosingTheWindowEndTheLoop)
{
    StartDrive();
    GoOnline();
    sim.setReg(1, 9508, 4000);
    TMoni &moni = Show();
    ChooseSignal(1, frequency);
    moni.StartBClick();
    UserPause(100);
    moni.STOPBClick();
    EXPECT_TRUE(WaitUntil([&] { return !moni.LoopRunning(); }));
    EXPECT_FALSE(MonitorActive);
    EXPECT_EQ(moni.meter(1).V->value(), 0);
    EXPECT_TRUE(moni.meter(1).MonSig->isEnabled());
    EXPECT_FALSE(moni.DigitalOperator1->isEnabled());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();

    moni.StartBClick();
    ASSERT_TRUE(WaitUntil([&] { return moni.meter(1).V->value() == 40; }));
    moni.close();
    EXPECT_FALSE(moni.LoopRunning());
    EXPECT_FALSE(MonitorActive);
    this->moni.reset();
    ClearSent();
    QApplication::processEvents();
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}
