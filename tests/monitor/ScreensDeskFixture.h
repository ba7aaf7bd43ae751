#pragma once
// The real-time screens opened from the main window as the program registers them, on the
// simulated drive, with the keypad beside them; a user's session of steps taken from the event
// loop, and a click delivered while a poll waits for the drive's answer.

#include "MonitorDeskFixture.h"

#include "HeartbeatTick.h"
#include "InputDuringPoll.h"
#include "KeypadPanel.h"
#include "OperatorPanel.h"
#include "Oscil.h"
#include "Status.h"
#include "UserSession.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <optional>

// A real-time screen as its user drives it.
struct ScreenCommands {
    const char *command;                  // the main window's command that shows it
    std::function<bool()> shown;          // it is the modal window now
    std::function<void()> start;          // its loop starts (the set-up's way)
    std::function<void()> keypad;         // its "Keypad" menu
    std::function<void()> stop;
    std::function<bool()> stopped;        // its loop has returned
    std::function<QWidget *()> startButton; // what the user clicks to start it again
    std::function<bool()> running;
    std::function<void()> close;
};

class ScreensBesideTheKeypad : public MonitorDeskTest {
protected:
    void SetUp() override
    {
        MonitorDeskTest::SetUp();
        ASSERT_TRUE(StopHeartbeat(*main)); // the heartbeat ticks when the test says so
        OptionKeypadWarning = false;
        StartDrive();
        // An answer kept back until the click must never look like a silent drive, however late
        // a starved machine makes the click: 30 s (nothing here waits a silence out).
        SerialSetup->Response_Delay_Ip->setText(QStringLiteral("3000"));
        GoOnline();
        wire.emplace(m_link.Modbus());
        // The keypad says "Communication Lost" only after a read that failed.
        keypadWatch.setInterval(2);
        QObject::connect(&keypadWatch, &QTimer::timeout, [this] {
            if (KeypadActive && Keypad.view.commLost)
                ++commLostSeen;
        });
        keypadWatch.start();
    }
    void TearDown() override
    {
        input.reset();
        wire.reset();
        MonitorDeskTest::TearDown();
    }

    static ScreenCommands MonitorPanel()
    {
        return {"Monitor Panel",
                [] { return qobject_cast<TMoni *>(QApplication::activeModalWidget()) != nullptr; },
                [] {
                    TMoni *screen = MonitorPanelWindow();
                    EXPECT_TRUE(CxComboBoxSelectValue(screen->meter(1).MonSig, DependencySignalMap[deiDemoMode1]));
                    EXPECT_TRUE(CxComboBoxSelectValue(screen->meter(2).MonSig, DependencySignalMap[deiOutputCurrent]));
                    screen->Start1->trigger();
                },
                [] { MonitorPanelWindow()->DigitalOperator1->trigger(); },
                [] { MonitorPanelWindow()->Stop1->trigger(); },
                [] { return !MonitorActive; },
                [] { return MonitorPanelWindow()->ToolBar->widgetForAction(MonitorPanelWindow()->Start1); },
                [] { return MonitorActive; },
                [] { MonitorPanelWindow()->ExitButtonClick(); }};
    }
    static ScreenCommands Diagnostics()
    {
        return {"Diagnostics",
                [] { return qobject_cast<TStatFault *>(QApplication::activeModalWidget()) != nullptr; },
                [] { StatusScreenWindow()->StartB1->click(); },
                [] { StatusScreenWindow()->Keypad->trigger(); },
                [] { StatusScreenWindow()->StopB1->click(); },
                [] { return !StatusActive && !StatusScreen.LoopRunning; },
                [] { return StatusScreenWindow()->StartB1; },
                [] { return StatusActive; },
                [] { StatusScreenWindow()->CloseBClick(); }};
    }

    // The screen started, the keypad opened from its menu, the screen stopped (the keypad
    // goes on alone); then the user clicks start while the keypad's poll waits for the drive.
    // Once the screen and the keypad have each read `reads` times since that click, atBoth
    // runs, and the screen stops and closes. False when a step did not come.
    bool StartAgainBesideTheKeypad(const ScreenCommands &screen, int reads, const std::function<void()> &atBoth = {})
    {
        Session session;
        session.then("the screen", screen.shown, screen.start);
        session.then("its loop", [&] { return screen.running() && ScreenReads() >= 2; }, screen.keypad);
        session.then("the keypad beside it", [&] { return KeypadShown() && KeypadPolls() >= 2; }, screen.stop);
        session.then("the keypad alone", [&] { return screen.stopped() && KeypadShown(); },
                     [&] { ClickDuringNextPoll(screen.startButton()); });
        session.then("both reading",
                     [&] {
                         return Clicked() && screen.running() && ScreenReads(logAtClick) >= reads
                                && KeypadPolls(logAtClick) >= reads;
                     },
                     [&] {
                         screenReads = ScreenReads(logAtClick);
                         keypadPolls = KeypadPolls(logAtClick);
                         if (atBoth)
                             atBoth();
                         screen.stop();
                     });
        session.then("stopped", screen.stopped, [&] {
            OperatorPanelWindow()->close();
            screen.close();
        });
        const bool done = session.run([&] { main->command(QString::fromLatin1(screen.command))->trigger(); },
                                      Unwind(), SessionLimitMs);
        EXPECT_TRUE(done) << "waiting for " << session.waitingFor().toStdString();
        return done;
    }

    // Reads of a monitor register block (a screen's) and keypad polls (each reads the run
    // source 00-02 once) since the log entry from.
    int ScreenReads(qsizetype from = 0) const
    {
        return RequestsSince(from, [](const MonitorRequest &r) { return r.count >= 2 && r.first >= 9472; });
    }
    int KeypadPolls(qsizetype from = 0) const
    {
        return RequestsSince(from, [](const MonitorRequest &r) { return r.first == 2 && r.count == 1; });
    }
    // Reads in the log from its entry `from` on that `which` picks.
    int RequestsSince(qsizetype from, const std::function<bool(const MonitorRequest &)> &which) const
    {
        const QList<MonitorRequest> all = Requests();
        return int(std::count_if(all.begin() + std::min(from, all.size()), all.end(),
                                 [&which](const MonitorRequest &r) { return r.function == 3 && which(r); }));
    }
    static bool KeypadShown()
    {
        const TOperatorPanel *keypad = OperatorPanelIfCreated();
        return keypad && keypad->isVisible() && KeypadActive;
    }
    // The click, from inside the wait of the next poll request that reaches the drive.
    void ClickDuringNextPoll(QWidget *button)
    {
        logAtClick = sim.requestLog().size();
        wire->clear();
        // The keypad's poll runs beside the session: one of its requests may be on the wire now.
        answerBeforeClick = DriveLink() && DriveLink()->Busy();
        input.emplace(sim, [button] { SystemInput::Click(button); }, &*wire);
    }
    bool Clicked() const { return input && input->delivered(); }
    // What the user saw and what went over the line from the click on.
    void ExpectNoFailure()
    {
        for (const QString &text : answers.texts()) {
            EXPECT_FALSE(text.contains(QStringLiteral("Communication"))) << text.toStdString();
            EXPECT_NE(text, LinkBusyText());
        }
        EXPECT_EQ(commLostSeen, 0);
        // The answer to a request already on the wire when the click was armed comes first.
        if (answerBeforeClick && wire->text().startsWith(QLatin1Char('R'))) {
            const QString trace = wire->text().mid(1);
            EXPECT_TRUE(trace.startsWith(QStringLiteral("SIR"))) << trace.left(60).toStdString();
            EXPECT_FALSE(trace.contains(QStringLiteral("SS"))) << trace.toStdString();
        } else {
            wire->expectInputWaitedForTheAnswer();
        }
    }
    std::optional<InputWhilePollWaits> input;
    std::optional<WireTrace> wire;
    qsizetype logAtClick = 0;
    bool answerBeforeClick = false;
    int screenReads = 0, keypadPolls = 0;
    QTimer keypadWatch;
    int commLostSeen = 0;
};
