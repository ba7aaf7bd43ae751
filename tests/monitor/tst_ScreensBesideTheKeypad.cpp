// The real-time screens started with a click that lands while another poll waits for the
// drive's answer (the open keypad's, the heartbeat's): each starts at once, beside the keypad,
// and the two go on reading by turns; no "Communication failed" for it. The screens are opened
// from the main window as the program registers them; the simulator keeps the answer that is
// in flight until the click is made, and the click is a real input event delivered inside that
// wait.

#include "ScreensDeskFixture.h"

#include <QAbstractButton>

namespace {

bool TrendRecorderShown() { return qobject_cast<TTrender *>(QApplication::activeModalWidget()) != nullptr; }

// The recorder's first channel on the first demonstration signal, as the Monitor Panel's first meter.
void ChooseTrendSignal()
{
    EXPECT_TRUE(CxComboBoxSelectValue(TrendRecorderWindow()->Signal[0], DependencySignalMap[deiDemoMode1]));
}

} // namespace

// Monitor On after Monitor Off, Diagnostics On after Diagnostics Off, with the keypad left
// open: the click lands in the keypad's poll.
TEST_F(ScreensBesideTheKeypad, StartedAgainDuringTheKeypadsPollTheScreenReadsBesideIt)
{
    const struct {
        const char *name;
        ScreenCommands screen;
    } cases[] = {{"Monitor Panel", MonitorPanel()}, {"Diagnostics", Diagnostics()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        commLostSeen = 0;
        if (!StartAgainBesideTheKeypad(c.screen, 4))
            continue;
        EXPECT_GE(screenReads, 4);
        EXPECT_GE(keypadPolls, 4);
        ExpectNoFailure();
    }
}

// "Trender On" closes the keypad (the recorder starts alone), so the poll its click meets is
// the heartbeat's; the keypad opened again from the running recorder's menu reads by turns.
TEST_F(ScreensBesideTheKeypad, TrenderOnDuringTheHeartbeatsPollStartsAndTheKeypadReadsBesideIt)
{
    TTrender *screen = nullptr;
    qsizetype logAtKeypad = 0;
    Session session;
    session.then("the trend recorder", TrendRecorderShown, [&] {
        screen = TrendRecorderWindow();
        ChooseTrendSignal();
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
    EXPECT_TRUE(
        session.run([&] { main->command(QStringLiteral("Trend Recorder"))->trigger(); }, Unwind(), SessionLimitMs))
        << "waiting for " << session.waitingFor().toStdString();
    EXPECT_GE(screenReads, 4);
    EXPECT_GE(keypadPolls, 4);
    EXPECT_EQ(Requests().value(int(logAtClick)), ParseRequest(QStringLiteral("01 03 0D 01 00 01")))
        << "the heartbeat's poll, then the recorder";
    ExpectNoFailure();
}

// Off clicked while the screen's start reads the drive's ratings cancels that read: the screen
// stops, and nothing says that communication failed.
TEST_F(ScreensBesideTheKeypad, OffWhileTheStartReadsTheRatingsIsNoFailure)
{
    const struct {
        const char *name, *command;
        std::function<bool()> shown;
        std::function<void()> start;
        std::function<QWidget *()> offButton;
        bool *running;
    } cases[] = {
        {"Monitor Panel", "Monitor Panel", MonitorPanel().shown, MonitorPanel().start,
         [] { return MonitorPanelWindow()->ToolBar->widgetForAction(MonitorPanelWindow()->Stop1); }, &MonitorActive},
        {"trend recorder", "Trend Recorder", TrendRecorderShown,
         [] {
             ChooseTrendSignal();
             TrendRecorderWindow()->START1->click();
         },
         [] { return TrendRecorderWindow()->STOP1; }, &TrendActive},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        sim.clearRequestLog();
        std::optional<InputWhilePollWaits> off;
        qsizetype logAtClick = -1;
        const QObject clickWatch;
        Session session;
        session.then("the screen", c.shown, [&] {
            QObject::connect(static_cast<QAbstractButton *>(c.offButton()), &QAbstractButton::clicked, &clickWatch,
                             [&] { logAtClick = sim.requestLog().size(); });
            // The drive keeps the answer to the start's first request until Off is clicked.
            off.emplace(sim, [&] { SystemInput::Click(c.offButton()); });
            c.start();
        });
        session.then("stopped", [&] { return off && off->delivered() && !*c.running; },
                     [] { QApplication::activeModalWidget()->close(); });
        EXPECT_TRUE(session.run([&] { main->command(QString::fromLatin1(c.command))->trigger(); }, Unwind(),
                                SessionLimitMs))
            << "waiting for " << session.waitingFor().toStdString();
        for (const QString &text : answers.texts())
            EXPECT_FALSE(text.contains(QStringLiteral("Communication"))) << text.toStdString();
        EXPECT_EQ(logAtClick, 1) << "requests asked when Off was clicked (the first rating read waits for its answer)";
        EXPECT_EQ(sim.requestLog().size(), logAtClick) << "nothing is asked after the click";
    }
}
