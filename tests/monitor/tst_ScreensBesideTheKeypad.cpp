// The real-time screens started with a click that lands while another poll waits for the
// drive's answer (the open keypad's, the heartbeat's): each starts at once, beside the keypad,
// and the two go on reading by turns; no "Communication failed" for it. The screens are opened
// from the main window as the program registers them; the simulator holds the answer that is
// in flight 150 ms, and the click is a real input event delivered inside that wait.

#include "MonitorFixture.h"

#include "InputDuringPoll.h"
#include "KeypadPanel.h"
#include "Menu2.h"
#include "MonitorDesk.h"
#include "OperatorPanel.h"
#include "Oscil.h"
#include "Status.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <optional>

namespace {

// Steps of a user's session, each taken from the event loop once its condition holds. A
// step's action may block (a screen's loop, a modal window) while the later steps keep
// watching from the loop it runs.
class Session {
public:
    void then(const char *what, std::function<bool()> when, std::function<void()> act)
    {
        m_steps.append({what, std::move(when), std::move(act)});
    }
    // Runs start (which shows a screen modally) and returns once it has returned. False when a
    // step's condition did not come within the limit: the screens are then closed.
    bool run(const std::function<void()> &start, const std::function<void()> &unwind, int limitMs = 60000)
    {
        const QDeadlineTimer deadline(limitMs);
        QTimer watch;
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (m_next < m_steps.size() && m_steps[m_next].when()) {
                // Posted: the action may run a loop of its own, this timer goes on meanwhile.
                QTimer::singleShot(0, m_steps[m_next].act);
                ++m_next;
            } else if (m_next < m_steps.size() && deadline.hasExpired()) {
                m_failed = true;
                unwind();
            }
        });
        watch.start();
        start();
        return !m_failed && m_next == m_steps.size();
    }
    QString waitingFor() const { return m_next < m_steps.size() ? m_steps[m_next].what : QString(); }

private:
    struct Step {
        QString what;
        std::function<bool()> when;
        std::function<void()> act;
    };
    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_failed = false;
};

class ScreensBesideTheKeypad : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        m_setup.reset(); // the main window makes the link's window
        installed.emplace(MonitorDeskServices());
        ApplicationStarted = true;
        main = std::make_unique<TMainForm>(m_link);
        main->show();
        main->Timer2->stop(); // the heartbeat ticks when the test says so
        OptionKeypadWarning = false;
        StartDrive();
        // The answer held back 150 ms must never look like a silent drive.
        SerialSetup->Response_Delay_Ip->setText(QStringLiteral("300"));
        GoOnline();
        m_link.Modbus().SetSendEvent([this](const TZorBuffer &) { wire += 'S'; });
        m_link.Modbus().SetReceiveEvent([this](const TZorBuffer &) { wire += 'R'; });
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
        main.reset(); // the screens and the keypad go with it
        ApplicationStarted = false;
        installed.reset();
        MonitorTest::TearDown();
    }

    // Reads of a monitor register block (a screen's) and keypad polls (each reads the run
    // source 00-02 once) since the log entry from.
    int ScreenReads(qsizetype from = 0) const
    {
        const QList<MonitorRequest> all = Requests();
        return int(std::count_if(all.begin() + std::min(from, all.size()), all.end(), [](const MonitorRequest &r) {
            return r.function == 3 && r.count >= 2 && r.first >= 9472;
        }));
    }
    int KeypadPolls(qsizetype from = 0) const
    {
        const QList<MonitorRequest> all = Requests();
        return int(std::count_if(all.begin() + std::min(from, all.size()), all.end(),
                                 [](const MonitorRequest &r) { return r.function == 3 && r.first == 2 && r.count == 1; }));
    }
    static bool KeypadShown()
    {
        const TOperatorPanel *keypad = OperatorPanelIfCreated();
        return keypad && keypad->isVisible() && KeypadActive;
    }
    // The click, from inside the wait of the next poll request that reaches the drive; that
    // answer comes 150 ms late, the ones after it at once.
    void ClickDuringNextPoll(QWidget *button)
    {
        ASSERT_EQ(sim.command(QStringLiteral("fault delay 150")), QStringLiteral("OK"));
        logAtClick = sim.requestLog().size();
        wire.clear();
        input.emplace(sim, [this, button] {
            wire += 'I';
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(UserInputWaiting()) << "the click waits for the poll's answer";
            EXPECT_EQ(sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
        });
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
        EXPECT_TRUE(wire.startsWith(QStringLiteral("SIR"))) << wire.left(40).toStdString();
        EXPECT_FALSE(wire.contains(QStringLiteral("SS"))) << wire.toStdString();
    }
    static std::function<void()> Unwind()
    {
        return [] {
            HideKeypad();
            MonitorActive = StatusActive = TrendActive = false;
            Monitor.MonitorStopRequested = true;
            StopStatusLoop();
            Trend.StopRequested = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        };
    }

    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> main;
    std::optional<InputWhilePollWaits> input;
    qsizetype logAtClick = 0;
    QString wire; // S a request sent, R its answer, I the click
    QTimer keypadWatch;
    int commLostSeen = 0;
};

} // namespace

TEST_F(ScreensBesideTheKeypad, MonitorOnAfterMonitorOffStartsBesideTheKeypadAndBothRead)
{
    TMoni *screen = nullptr;
    int screenReads = 0, keypadPolls = 0;
    Session session;
    session.then("the Monitor Panel", [] { return qobject_cast<TMoni *>(QApplication::activeModalWidget()); }, [&] {
        screen = MonitorPanelWindow();
        ASSERT_TRUE(CxComboBoxSelectValue(screen->meter(1).MonSig, DependencySignalMap[deiDemoMode1]));
        ASSERT_TRUE(CxComboBoxSelectValue(screen->meter(2).MonSig, DependencySignalMap[deiOutputCurrent]));
        screen->Start1->trigger();
    });
    session.then("Monitor On", [&] { return MonitorActive && ScreenReads() >= 2; },
                 [&] { screen->DigitalOperator1->trigger(); });
    session.then("the keypad beside the monitor", [&] { return KeypadShown() && KeypadPolls() >= 2; },
                 [&] { screen->Stop1->trigger(); });
    session.then("Monitor Off, the keypad alone", [&] { return !MonitorActive && KeypadShown(); },
                 [&] { ClickDuringNextPoll(screen->ToolBar->widgetForAction(screen->Start1)); });
    session.then("Monitor On again, both reading",
                 [&] {
                     return Clicked() && MonitorActive && ScreenReads(logAtClick) >= 4 && KeypadPolls(logAtClick) >= 4;
                 },
                 [&] {
                     screenReads = ScreenReads(logAtClick);
                     keypadPolls = KeypadPolls(logAtClick);
                     screen->Stop1->trigger();
                 });
    session.then("Monitor Off", [] { return !MonitorActive; }, [&] {
        OperatorPanelWindow()->close();
        screen->ExitButtonClick();
    });
    EXPECT_TRUE(session.run([&] { main->command(QStringLiteral("Monitor Panel"))->trigger(); }, Unwind()))
        << "waiting for " << session.waitingFor().toStdString();
    EXPECT_GE(screenReads, 4);
    EXPECT_GE(keypadPolls, 4);
    ExpectNoFailure();
}

TEST_F(ScreensBesideTheKeypad, DiagnosticsOnAfterDiagnosticsOffStartsBesideTheKeypadAndBothRead)
{
    TStatFault *screen = nullptr;
    int screenReads = 0, keypadPolls = 0;
    Session session;
    session.then("the Diagnostics screen",
                 [] { return qobject_cast<TStatFault *>(QApplication::activeModalWidget()); }, [&] {
                     screen = StatusScreenWindow();
                     screen->StartB1->click();
                 });
    session.then("Diagnostics On", [&] { return StatusActive && ScreenReads() >= 2; },
                 [&] { screen->Keypad->trigger(); });
    session.then("the keypad beside the screen", [&] { return KeypadShown() && KeypadPolls() >= 2; },
                 [&] { screen->StopB1->click(); });
    session.then("Diagnostics Off, the keypad alone",
                 [&] { return !StatusActive && !StatusScreen.LoopRunning && KeypadShown(); },
                 [&] { ClickDuringNextPoll(screen->StartB1); });
    session.then("Diagnostics On again, both reading",
                 [&] {
                     return Clicked() && StatusActive && ScreenReads(logAtClick) >= 3 && KeypadPolls(logAtClick) >= 3;
                 },
                 [&] {
                     screenReads = ScreenReads(logAtClick);
                     keypadPolls = KeypadPolls(logAtClick);
                     screen->StopB1->click();
                 });
    session.then("Diagnostics Off", [] { return !StatusActive && !StatusScreen.LoopRunning; }, [&] {
        OperatorPanelWindow()->close();
        screen->CloseBClick();
    });
    EXPECT_TRUE(session.run([&] { main->command(QStringLiteral("Diagnostics"))->trigger(); }, Unwind()))
        << "waiting for " << session.waitingFor().toStdString();
    EXPECT_GE(screenReads, 3);
    EXPECT_GE(keypadPolls, 3);
    ExpectNoFailure();
}

// "Trender On" closes the keypad (the recorder starts alone), so the poll its click meets is
// the heartbeat's; the keypad opened again from the running recorder's menu reads by turns.
TEST_F(ScreensBesideTheKeypad, TrenderOnDuringTheHeartbeatsPollStartsAndTheKeypadReadsBesideIt)
{
    TTrender *screen = nullptr;
    int screenReads = 0, keypadPolls = 0;
    qsizetype logAtKeypad = 0;
    Session session;
    session.then("the trend recorder", [] { return qobject_cast<TTrender *>(QApplication::activeModalWidget()); },
                 [&] {
                     screen = TrendRecorderWindow();
                     QComboBox *channel1 = screen->Signal[0];
                     channel1->setCurrentIndex(CxComboBoxIndexOfValue(channel1, DependencySignalMap[deiDemoMode1]));
                     ClickDuringNextPoll(screen->START1);
                     main->Timer2Timer();
                 });
    session.then("Trender On", [&] { return Clicked() && TrendActive && ScreenReads(logAtClick) >= 2; }, [&] {
        logAtKeypad = sim.requestLog().size();
        screen->DigitalOperator1->trigger();
    });
    session.then("the keypad beside the recorder",
                 [&] { return KeypadShown() && ScreenReads(logAtKeypad) >= 4 && KeypadPolls(logAtKeypad) >= 4; },
                 [&] {
                     screenReads = ScreenReads(logAtKeypad);
                     keypadPolls = KeypadPolls(logAtKeypad);
                     screen->STOP1->click();
                 });
    session.then("Trender Off", [] { return !TrendActive && !KeypadActive; }, [&] { screen->close(); });
    EXPECT_TRUE(session.run([&] { main->command(QStringLiteral("Trend Recorder"))->trigger(); }, Unwind()))
        << "waiting for " << session.waitingFor().toStdString();
    EXPECT_GE(screenReads, 4);
    EXPECT_GE(keypadPolls, 4);
    EXPECT_EQ(Requests().value(int(logAtClick)), ParseRequest(QStringLiteral("01 03 0D 01 00 01")))
        << "the heartbeat's poll, then the recorder";
    ExpectNoFailure();
}
