// The Status and Fault Diagnoses screen against the drive simulator: what one round reads and
// how rounds are paced, the lamps and value texts for chosen registers, the refusals, a lost
// link, the demonstration and closing during the loop, the event log, and the node entries.

#include "StatusFixture.h"

#include "InputDuringPoll.h"
#include "LampLook.h"
#include "Led.h"
#include "LinkAttempts.h"
#include "MonitorMeters.h"
#include "TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// What the drive status lamps show, as painted: each lit or dark in its colour, or grey.
QString StatusLampsShown(TStatFault &s)
{
    QStringList shown;
    for (const char *name : {"READY", "FAULT", "STOP", "RUN", "FWD", "REV"})
        shown << QStringLiteral("%1 %2").arg(QLatin1String(name), LampShown(s.led(QString::fromLatin1(name))));
    return shown.join(QStringLiteral(", "));
}

// The six monitor blocks of the compiled-in signal table, one request each.
const QList<StatusRequest> BlockReads = {
    {1, 3, 3328, 2}, {1, 3, 3336, 1}, {1, 3, 9473, 2}, {1, 3, 9504, 3}, {1, 3, 9507, 5}, {1, 3, 9516, 2},
};

TEST_F(StatusScreenTest, RoundReadsTheSignalDependenciesAndTheSixBlocksThenWaits)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    // What the program sent, each request once: an answer late on a loaded machine is asked
    // for again, which is no second request of the round.
    const LinkAttempts sent(link.Modbus());
    // The wait of each round, with the requests sent when it began and when it ended: nothing
    // may be sent while the screen waits.
    struct Wait {
        int milliseconds;
        qsizetype before, after;
    };
    QList<Wait> waits;
    const auto wait = s.loopHooks().wait;
    s.loopHooks().wait = [&, wait](int ms, const volatile bool *cancel) {
        const qsizetype before = sent.requests().size();
        wait(ms, cancel);
        waits.append({ms, before, sent.requests().size()});
    };
    RunLoop([](int refresh, bool current) {
        EXPECT_TRUE(current);
        return refresh < 3;
    });

    ASSERT_EQ(waits.size(), 3);
    const QList<StatusRequest> all = ParseStatusRequests(sent.requests());
    qsizetype start = 0;
    QList<StatusRequest> first;
    for (const Wait &w : waits) {
        EXPECT_EQ(w.milliseconds, StatusRoundPause);
        EXPECT_EQ(w.before, w.after) << "a request went out during the pause";
        const QList<StatusRequest> round = all.mid(start, w.before - start);
        start = w.before;
        ASSERT_GE(round.size(), BlockReads.size() + 3);
        // The ratings first (maximum frequency, motor current, motor voltage), the blocks last.
        EXPECT_EQ(round.mid(round.size() - BlockReads.size()), BlockReads);
        for (const StatusRequest &r : round) {
            EXPECT_EQ(r.node, 1);
            EXPECT_EQ(r.function, 3);
            EXPECT_NE(r.first, 0) << "an empty block was read";
        }
        if (first.isEmpty())
            first = round;
        EXPECT_EQ(round, first); // every round asks the same
    }
    EXPECT_EQ(start, all.size()); // nothing after the last pause
    EXPECT_FALSE(StatusActive);
    EXPECT_EQ(BusyCount, 0);
    EXPECT_TRUE(s.StartB1->isEnabled());
    EXPECT_FALSE(s.StopB1->isEnabled());
}

TEST_F(StatusScreenTest, DiagnosticsOnReturnsAtOnceAndTheLoopReadsBesideTheUsersInput)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    const StatusRounds rounds(s);
    s.StartB1->click();
    EXPECT_EQ(rounds.count(), 0) << "the loop ran inside the click";
    EXPECT_TRUE(s.LoopTaskRunning());
    EXPECT_TRUE(StatusActive);
    EXPECT_FALSE(s.StartB1->isEnabled());
    EXPECT_TRUE(s.StopB1->isEnabled());
    EXPECT_EQ(s.StatusPanel2->text(), " STATUS: ACTIVE");
    // A value the drive changes shows within the next round.
    ASSERT_TRUE(WaitUntil([&] { return rounds.count() >= 1; }));
    sim.setReg(1, 9507, 1234);
    const int seenAt = rounds.count();
    ASSERT_TRUE(WaitUntil([&] { return rounds.count() >= seenAt + 2; }));
    EXPECT_EQ(s.label("U01")->text(), "12.34");
    s.StopB1->click();
    ASSERT_TRUE(WaitUntil([&] { return !s.LoopTaskRunning(); }));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// On (N) and Off (F) clicked one after the other, at once or each while a round's request waits
// for the drive: the loop ends in the state of the last click, Off sends nothing after it, and
// nothing failed.
TEST_F(StatusScreenTest, OnAndOffClickedQuicklyEndInTheStateOfTheLastClick)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    WireTrace wire(link.Modbus());
    const StatusRounds rounds(s, [](bool current, int) { EXPECT_TRUE(current); });
    const struct {
        const char *clicks;
        bool duringARequest;
    } cases[] = {{"NF", false}, {"NFN", false}, {"NFNF", false}, {"NFNFN", false},
                 {"NF", true},  {"NFN", true},  {"NFNF", true},  {"NFNFNFN", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.clicks) + (c.duringARequest ? ", each while a request waits" : ", at once"));
        // The drive answers late enough for the clicks to come while a request waits.
        Command(c.duringARequest ? QStringLiteral("fault delay 40") : QStringLiteral("fault none"));
        for (const char *click = c.clicks; *click; ++click) {
            if (c.duringARequest && click != c.clicks) {
                EXPECT_TRUE(WaitUntil([] { return DriveLink()->BusyInBackgroundTask(); }));
            }
            wire.mark(QLatin1Char(*click));
            (*click == 'N' ? s.StartB1 : s.StopB1)->click();
        }
        const int refreshesAtLast = rounds.count();
        if (c.clicks[strlen(c.clicks) - 1] == 'N') {
            EXPECT_TRUE(WaitUntil([&] { return rounds.count() >= refreshesAtLast + 2; }));
            EXPECT_TRUE(StatusActive);
            EXPECT_TRUE(s.LoopTaskRunning());
            EXPECT_TRUE(s.StopB1->isEnabled());
            s.Timer1Timer();
            EXPECT_EQ(s.StatusPanel2->text(), " STATUS: ACTIVE");
            wire.mark(QLatin1Char('F'));
            s.StopB1->click();
        }
        EXPECT_TRUE(WaitUntil([&] { return !s.LoopTaskRunning(); }));
        const QString trace = wire.text();
        EXPECT_FALSE(trace.mid(trace.lastIndexOf(QLatin1Char('F'))).contains(QLatin1Char('S')))
            << "a request after Off: " << trace.toStdString();
        EXPECT_FALSE(StatusActive);
        EXPECT_TRUE(s.StartB1->isEnabled());
        EXPECT_FALSE(s.StopB1->isEnabled());
        s.Timer1Timer();
        EXPECT_EQ(s.StatusPanel2->text(),
                  " STATUS: OFF (Click start button to activate real-time status and diagnostics)");
        wire.clear();
    }
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// The screen's close during the loop's wait for the drive: the task ends at once and nothing of
// it reaches the window afterwards.
TEST_F(StatusScreenTest, CloseWhileARoundWaitsForTheDriveEndsTheLoopAtOnce)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    const StatusRounds rounds(s);
    Command(QStringLiteral("fault delay 40"));
    s.StartB1->click();
    ASSERT_TRUE(WaitUntil([] { return DriveLink()->BusyInBackgroundTask(); }));
    const int refreshesAtClose = rounds.count();
    const int gauge = s.Gauge1->value();
    s.CloseB->click();
    EXPECT_FALSE(s.isVisible());
    EXPECT_FALSE(s.LoopTaskRunning());
    EXPECT_FALSE(StatusScreen.LoopRunning);
    EXPECT_FALSE(StatusActive);
    EXPECT_EQ(rounds.count(), refreshesAtClose);
    EXPECT_TRUE(s.StartB1->isEnabled());
    EXPECT_FALSE(s.StopB1->isEnabled());
    // The next loop of the screen shown again starts as from new.
    EXPECT_EQ(s.Gauge1->value(), 0) << "at close: " << gauge;
    Command(QStringLiteral("fault none"));
    ShowScreen();
    RunLoop([](int, bool current) {
        EXPECT_TRUE(current);
        return false;
    });
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(StatusScreenTest, LampsAndValueTextsFollowTheDriveRegisters)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    struct Case {
        const char *name;
        QList<QPair<int, int>> registers;                // register, value
        QList<QPair<const char *, bool>> lamps;          // lamp, lit
        QList<QPair<const char *, const char *>> texts;  // label, text
    };
    const Case cases[] = {
        {"ready and running forward",
         {{9504, 0x0005}, {9505, 0}, {9506, 0}},
         {{"READY", true}, {"RUN", true}, {"STOP", false}, {"FWD", true}, {"REV", false}, {"FAULT", false},
          {"ERRLED", false}, {"R1A", false}, {"R1B", true}},
         {{"FLTCODE", "---"}}},
        {"faulted, stopped in reverse",
         {{9504, 0x000A}, {9505, 2}},
         {{"READY", false}, {"RUN", false}, {"STOP", true}, {"FWD", false}, {"REV", true}, {"FAULT", true},
          {"ERRLED", true}},
         {{"FLTCODE", "Over Current"}}},
        {"inputs S1, S3, S6 and relay 1",
         {{9506, 0x0065}},
         {{"S1", true}, {"S2", false}, {"S3", true}, {"S4", false}, {"S5", false}, {"S6", true}, {"R1A", true},
          {"R1B", false}, {"R2A", false}},
         {}},
        {"relay 2 alone", {{9506, 0x0080}}, {{"S1", false}, {"R1A", false}, {"R1B", true}, {"R2A", true}}, {}},
        {"main signals",
         {{9507, 4550}, {9508, 3000}, {9509, 2301}, {9510, 325}, {9511, 12}},
         {},
         {{"U01", "45.50"}, {"U02", "30.00"}, {"U03", "1.2"}, {"U04", "230.1"}, {"U05", "325"},
          {"EXT1", "Hz"}, {"EXT3", "A"}, {"EXT5", "Vdc"}}},
        {"analog inputs",
         {{9516, 500}, {9517, 1000}},
         {},
         {{"AI1_PCT", "50.0"}, {"AI1_V", "5.0"}, {"AI1_MA", "10.0"}, {"AI2_PCT", "100.0"}, {"AI2_V", "10.0"},
          {"AI2_MA", "20.0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[address, value] : c.registers)
            sim.setReg(1, address, quint16(value));
        RunLoop([](int, bool) { return false; });
        for (const auto &[lamp, lit] : c.lamps) {
            ASSERT_NE(s.led(lamp), nullptr) << lamp;
            EXPECT_EQ(s.led(lamp)->isOn(), lit) << lamp;
        }
        for (const auto &[name, text] : c.texts) {
            ASSERT_NE(s.label(name), nullptr) << name;
            EXPECT_EQ(s.label(name)->text(), text) << name;
        }
    }
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(StatusScreenTest, StartingIsRefusedOfflineAndOnAnUnscannedNetwork)
{
    TStatFault &offline = ShowScreen();
    EXPECT_EQ(offline.windowTitle(), "K730 Status : OFFLINE");
    EXPECT_FALSE(offline.Node1->isEnabled());
    EXPECT_FALSE(offline.ScanNetw->isEnabled());
    offline.StartStatClick();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.texts()[0], QString::fromLatin1(StatusOfflineText));
    EXPECT_TRUE(answers.texts()[0].contains("\rSelect the \"Go Online\" option"));
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Confirmation);
    EXPECT_FALSE(StatusActive);

    answers.clear();
    StartDrive({"3:1205:1870"}, true);
    GoOnline();
    answers.answer(MessageButton::No);
    TStatFault &network = ShowScreen();
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_EQ(answers.texts()[0], "Network has not been scanned !, would you like to scan it now ?");
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(answers.requests()[0].buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(network.Node1->currentText(), "No Network");
    EXPECT_TRUE(network.Node1->isEnabled());
    EXPECT_TRUE(network.ScanNetw->isEnabled());

    answers.clear();
    network.StartStatClick();
    EXPECT_EQ(answers.texts(), QStringList{"Please scan network first !"});
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Information);
    EXPECT_TRUE(sim.requestLog().isEmpty());
    EXPECT_FALSE(StatusActive);
}

TEST_F(StatusScreenTest, ScannedNetworkReadsTheSelectedNode)
{
    StartDrive({"3:1205:1870", "17:1205:1870"}, true);
    GoOnline();
    NetworkScanned = true;
    NetworkNodes[3].NODE_ID = true;
    NetworkNodes[17].NODE_ID = true;
    DriveAddress = 17;
    TStatFault &s = ShowScreen();
    EXPECT_TRUE(answers.texts().isEmpty());
    ASSERT_EQ(s.Node1->count(), 2);
    EXPECT_EQ(s.Node1->itemText(0), "Node 003");
    EXPECT_EQ(s.Node1->currentText(), "Node 017");
    RunLoop([](int, bool) { return false; });
    ASSERT_FALSE(Requests().isEmpty());
    for (const StatusRequest &r : Requests())
        EXPECT_EQ(r.node, 17);

    sim.clearRequestLog();
    s.Node1->setCurrentIndex(0);
    EXPECT_EQ(DriveAddress, 3);
    RunLoop([](int, bool) { return false; });
    ASSERT_FALSE(Requests().isEmpty());
    EXPECT_EQ(Requests().first().node, 3);
}

TEST_F(StatusScreenTest, NodeEntriesThatNameNoNodePollNothing)
{
    // A scan that found nothing leaves an empty node list; "No Network" names no node either.
    StartDrive({"3:1205:1870"}, true);
    GoOnline();
    NetworkScanned = true;
    DriveAddress = 3;
    TStatFault &s = ShowScreen();
    EXPECT_EQ(s.Node1->count(), 0);
    int waits = 0;
    const auto wait = s.loopHooks().wait;
    s.loopHooks().wait = [&, wait](int ms, const volatile bool *cancel) {
        ++waits;
        EXPECT_EQ(ms, StatusRoundPause);
        wait(ms, cancel);
    };
    RunLoop([](int refresh, bool) { return refresh < 2; });
    EXPECT_EQ(waits, 2);
    EXPECT_TRUE(sim.requestLog().isEmpty());
    EXPECT_EQ(DriveAddress, 3);

    s.Node1->addItem("No Network");
    s.Node1->setCurrentIndex(0);
    EXPECT_EQ(DriveAddress, 3);
    RunLoop([](int, bool) { return false; });
    EXPECT_TRUE(sim.requestLog().isEmpty());
    EXPECT_TRUE(answers.texts().isEmpty());
}

// A round that fails greys the values and the lamps (their last state is no longer known),
// the next one that succeeds shows them again, the lamps in the state the drive took meanwhile.
TEST_F(StatusScreenTest, FailedRoundsMarkTheValuesAndLampsUntilOneSucceeds)
{
    StartDrive(); // patient: the answered rounds are waited for however late
    GoOnline();
    TStatFault &s = ShowScreen();
    sim.setReg(1, 9507, 4550);
    sim.setReg(1, 9504, 0x0004); // ready, stopped
    // Between two rounds no request runs: the link opens again there (without handling an
    // event) with the time-out that suits the next round, a short one for the silent round.
    const auto reopen = [this](int responseEntry) {
        setup->Response_Delay_Ip->setText(QString::number(responseEntry));
        setup->open_communications();
        EXPECT_TRUE(DriveOnline);
    };
    QStringList states, lamps;
    RunLoop([&](int refresh, bool current) {
        s.Timer1Timer();
        EXPECT_EQ(s.StatusPanel2->text(), " STATUS: ACTIVE");
        EXPECT_EQ(s.label("U01")->text(), "45.50");
        EXPECT_EQ(s.label("U01")->isEnabled(), current);
        EXPECT_EQ(s.CommLostTimer->isActive(), !current);
        states << (current ? "current" : "not current");
        lamps << StatusLampsShown(s);
        if (refresh == 1) {
            reopen(ShortResponseEntry);
            Command("fault silent");
            // The drive starts meanwhile.
            sim.setReg(1, 9504, 0x0005);
        }
        if (refresh == 2) {
            reopen(PatientResponseEntry);
            Command("fault none");
        }
        return refresh < 3;
    });
    EXPECT_EQ(states, (QStringList{"current", "not current", "current"}));
    EXPECT_EQ(lamps, (QStringList{"READY lit, FAULT dark, STOP lit, RUN dark, FWD lit, REV dark",
                                  "READY grey, FAULT grey, STOP grey, RUN grey, FWD grey, REV grey",
                                  "READY lit, FAULT dark, STOP dark, RUN lit, FWD lit, REV dark"}));
    EXPECT_FALSE(s.COMMLOSTLABEL->isVisible());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(StatusScreenTest, LinkLostDuringTheLoopEndsIt)
{
    struct Case {
        const char *name;
        std::function<void()> lose;
    };
    const Case cases[] = {
        {"program goes offline", [] { SerialSetup->Close_Communications(); }},
        {"drive gone", [this] { sim.stop(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        StartDrive();
        GoOnline();
        TStatFault &s = ShowScreen();
        int refreshes = 0;
        RunLoop([&](int refresh, bool) {
            refreshes = refresh;
            if (refresh == 1)
                c.lose();
            return true; // only the lost link ends the loop
        });
        EXPECT_LE(refreshes, 2);
        EXPECT_EQ(answers.texts(), QStringList{"Communication has been lost."});
        EXPECT_FALSE(DriveOnline);
        EXPECT_FALSE(StatusActive);
        EXPECT_TRUE(s.StartB1->isEnabled());
        EXPECT_FALSE(s.StopB->isEnabled());
        s.Timer1Timer();
        EXPECT_EQ(s.StatusPanel1->text(), "OFFLINE");
        EXPECT_EQ(s.StatusPanel2->text(), " STATUS: OFF");
        sim.stop();
    }
}

TEST_F(StatusScreenTest, DemoTakesOverFromTheLoopAndStopsOnTheSecondPress)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    RunLoop([&](int, bool) {
        s.DemoModeClick(); // stops the loop, starts the demonstration
        EXPECT_FALSE(StatusActive);
        return true;
    });
    EXPECT_FALSE(StatusActive);
    EXPECT_TRUE(s.demoRunning());
    s.Timer1Timer();
    EXPECT_EQ(s.StatusPanel2->text(), " STATUS: DEMO RUNNING");
    const qsizetype sent = sim.requestLog().size();
    s.DemoTimerTimer();
    EXPECT_EQ(sim.requestLog().size(), sent); // the demonstration sends nothing
    EXPECT_TRUE(s.led("READY")->isOn());      // the demonstration's drive is ready and running
    EXPECT_TRUE(s.led("RUN")->isOn());

    s.STOPBClick(); // during the demonstration: only the demonstration stops
    EXPECT_FALSE(s.demoRunning());
    EXPECT_TRUE(answers.texts().isEmpty());

    s.DemoModeClick();
    EXPECT_TRUE(s.demoRunning());
    s.DemoModeClick();
    EXPECT_FALSE(s.demoRunning());

    s.DemoModeClick();
    RunLoop([](int, bool) { return false; }); // starting stops the demonstration first
    EXPECT_FALSE(s.demoRunning());
    s.Timer1Timer();
    EXPECT_EQ(s.StatusPanel2->text(),
              " STATUS: OFF (Click start button to activate real-time status and diagnostics)");
}

TEST_F(StatusScreenTest, ClosingTheModalScreenDuringTheLoopEndsBoth)
{
    StartDrive();
    GoOnline();
    screen = std::make_unique<TStatFault>();
    TStatFault &s = *screen;
    int refreshes = 0;
    StatusLoopHooks &hooks = s.loopHooks();
    const auto refresh = hooks.refresh;
    hooks.refresh = [&, refresh](bool current) {
        refresh(current);
        if (++refreshes == 2)
            s.close();
    };
    QTimer::singleShot(0, &s, [&s] { s.StartStatClick(); });
    QTimer::singleShot(LoadedMachineWaitMs, &s, [&s] { s.CloseBClick(); }); // a loop that never ends fails below
    s.exec();
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(s.isVisible());
    EXPECT_FALSE(StatusActive);
    EXPECT_FALSE(StatusScreen.LoopRunning);
    EXPECT_TRUE(StatusScreen.StopRequested);
    EXPECT_EQ(BusyCount, 0);
}

TEST_F(StatusScreenTest, EventLogIsCreatedOnFirstShowAndWrittenBackUnchanged)
{
    const QString log = EventLogPath();
    ASSERT_FALSE(QFile::exists(log));
    TStatFault &s = ShowScreen();
    const QByteArray created = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString date = LocalFormatSettings.toString(QDate::currentDate(), LocalShortDateFormat);
    EXPECT_EQ(created, ("K730 Event Log\r\nFile Date: " + date + "\r\n").toLatin1());
    EXPECT_EQ(s.InfoCenter->toPlainText(), "K730 Event Log\nFile Date: " + date);
    s.close();

    TStatFault &again = ShowScreen();
    EXPECT_EQ(again.eventLog().lines(), (QStringList{"K730 Event Log", "File Date: " + date}));
    again.CloseBClick();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), created);
}

TEST_F(StatusScreenTest, OlderEventLogBesideTheProgramIsReadAndKeptInTheUserFolder)
{
    const QByteArray older = "K730 Event Log\r\nFile Date: 1/2/2020\r\nfault #1 OC\r\n";
    {
        QFile f(QDir(ProgramFolder).filePath("K730LOG.TXT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    TStatFault &s = ShowScreen();
    EXPECT_EQ(s.eventLog().lines().size(), 3);
    s.close();
    QFile f(EventLogPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), older);
}

TEST_F(StatusScreenTest, KeypadMenuDuringTheLoopOpensTheKeypadAfterTheStepThenBothAlternate)
{
    StartDrive();
    GoOnline();
    TStatFault &s = ShowScreen();
    // A keypad whose poll timer ticks inside the loop's message processing.
    QString log;
    QTimer keypadTimer;
    keypadTimer.setInterval(10);
    QObject::connect(&keypadTimer, &QTimer::timeout, [&] { KeypadTick([&] { log += 'K'; }); });
    TKeypadWindowHooks keypad;
    keypad.showNonModal = [&] {
        KeypadOpened({});
        keypadTimer.start();
    };
    keypad.stopPolling = [&] { keypadTimer.stop(); };
    keypad.close = [&] {
        keypadTimer.stop();
        KeypadClosed();
    };
    const TKeypadWindowHooks previous = SetKeypadWindowHooks(keypad);
    // The order up to the last round: once the loop is off the keypad polls at every tick.
    QString untilStopped;
    RunLoop([&](int refresh, bool) {
        log += 'S';
        if (refresh == 1) {
            s.DigitalOperator1Click();
            EXPECT_FALSE(KeypadActive); // the request waits for the end of the step
        }
        untilStopped = log;
        return refresh < 3;
    });
    EXPECT_EQ(untilStopped, "SKSKS");
    EXPECT_TRUE(KeypadActive);
    EXPECT_FALSE(StatusScreen.KeypadRequest);
    EXPECT_FALSE(s.Keypad->isEnabled());
    s.close(); // the screen closes the keypad
    EXPECT_FALSE(KeypadActive);
    EXPECT_FALSE(keypadTimer.isActive());
    SetKeypadWindowHooks(previous);
}

} // namespace
