// The Status and Fault Diagnoses screen running its loop, alone or with the keypad beside it:
// input of more than one step, whose later steps meet what the earlier ones opened, closed or
// stopped. Each sequence is made once with the link idle (in the loop's pause after a round,
// or between the keypad's polls) and then while a poll's request waits for the drive; the
// screen must show the same both times.

#include "RealInputScreens.h"

#include "CommErr.h"
#include "KeypadSharing.h"
#include "LinkAttempts.h"
#include "StatusDisplay.h"
#include "WinView3.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QTabBar>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

enum class Link { Idle, Poll };

// Tells when a widget is enabled or disabled.
class EnabledChanges : public QObject {
public:
    EnabledChanges(QWidget *widget, std::function<void(bool enabled)> changed) : m_changed(std::move(changed))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            m_changed(static_cast<QWidget *>(watched)->isEnabled());
        return false;
    }

private:
    std::function<void(bool)> m_changed;
};

// The keypad's polls as its timer starts them, each told whether it began on the keypad's turn
// beside a running screen's loop (not alone). A poll may run through within its tick.
class KeypadPollStarts : public QObject {
public:
    KeypadPollStarts(TOperatorPanel *keypad, std::function<void(bool onItsTurn)> began)
        : m_keypad(keypad), m_began(std::move(began))
    {
        keypad->Timer1->installEventFilter(this);
        // After the keypad's own handler: the tick has started its poll, or run it through and
        // handed the turn back.
        connect(keypad->Timer1, &QTimer::timeout, this, [this] {
            if (!m_runningBefore && (m_keypad->PollRunning() || (m_turnBefore && KeypadTurn == ScreenTurn)))
                m_began(m_turnBefore);
        });
    }
    ~KeypadPollStarts() override { m_keypad->Timer1->removeEventFilter(this); }
    KeypadPollStarts(const KeypadPollStarts &) = delete;
    KeypadPollStarts &operator=(const KeypadPollStarts &) = delete;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            m_runningBefore = m_keypad->PollRunning();
            m_turnBefore = RealTimeScreenRunning() && KeypadTurn == KeypadsTurn;
        }
        return false;
    }

private:
    TOperatorPanel *m_keypad;
    std::function<void(bool)> m_began;
    bool m_runningBefore = false;
    bool m_turnBefore = false;
};

// The loop's rounds while the user's input goes on, as the screen records them (each round's
// refresh of what it shows): those that read everything, those that did not, and those that
// ended after more of the input had reached the program since the round before. A loop the
// input holds back makes none of the last while the input goes on, however long it goes on;
// how many rounds a starved processor fits into a second is not the program's decision, so no
// time is compared.
class StatusRoundsThroughInput {
public:
    void start(int arrivals)
    {
        m_counting = true;
        m_since.start();
        m_startArrivals = m_lastArrivals = arrivals;
    }
    bool counting() const { return m_counting; }
    // Counted for at least this long.
    bool countingFor(int ms) const { return m_counting && m_since.hasExpired(ms); }
    void round(bool current, int arrivals)
    {
        if (!m_counting)
            return;
        (current ? m_whole : m_cut) += 1;
        m_afterInput += arrivals > m_lastArrivals ? 1 : 0;
        m_lastArrivals = arrivals;
    }
    int whole() const { return m_whole; }
    int cut() const { return m_cut; }
    int afterInput() const { return m_afterInput; }
    std::string text() const
    {
        if (!m_counting)
            return "the rounds not counted yet";
        return std::to_string(m_whole + m_cut) + " rounds (" + std::to_string(m_cut) + " that did not read everything), "
               + std::to_string(m_afterInput) + " of them after more input, " + std::to_string(m_lastArrivals - m_startArrivals)
               + " input events, in " + std::to_string(m_since.elapsed()) + " ms";
    }

private:
    bool m_counting = false;
    QElapsedTimer m_since;
    int m_startArrivals = 0, m_lastArrivals = 0;
    int m_whole = 0, m_cut = 0, m_afterInput = 0;
};

class SequencesDuringStatusLoop : public ScreenInputTest {
protected:
    void SetUp() override
    {
        ScreenInputTest::SetUp();
        screen = StatusScreenWindow();
        // The idle run's input comes in the pause after a round, when no request is on the
        // wire, and the pause lasts until the program has it.
        StatusLoopHooks &hooks = screen->loopHooks();
        hooks.wait = [this, wait = hooks.wait](int milliseconds, const volatile bool *cancel) {
            if (const std::function<void()> input = std::exchange(inThePause, {})) {
                input();
                x.sync();
                const QDeadlineTimer limit(LoadedMachineWaitMs);
                while (!*cancel && !pauseOver() && !limit.hasExpired())
                    wait(5, cancel);
            }
            wait(milliseconds, cancel);
        };
        RecordAttempts();
    }
    void TearDown() override
    {
        // Before the fixture's own watch of the wire, whose events the record holds meanwhile.
        attempts.reset();
        ScreenInputTest::TearDown();
    }

    // What the user does, and when it has acted.
    struct Steps {
        bool loop = true;                  // Diagnostics On first
        std::function<void()> prepare;     // once the loop reads (or the screen is shown)
        std::function<bool()> ready;       // what prepare opened is there
        std::function<QWidget *()> target; // brought to the front for the input; null: nothing
        std::function<void()> input;       // its later steps may come by a timer
        std::function<bool()> inputIn;     // idle: the program has the input, the pause ends
        // Once the poll's answer came (idle: right after the input), before anything more is sent.
        std::function<void()> afterAnswer;
        // Instead of the loop's pause (idle) or the next poll request: makes input itself.
        std::function<void(Link, const std::function<void()> &input)> makeInput;
        std::function<bool()> done;        // what the input does, on the screen
        std::function<void()> atDone;
        std::function<bool()> settled;     // after atDone: nothing more is to come
        std::function<std::string()> progress; // for a failure's message: how far the input's work got
        bool closesTheScreen = false;      // the session ends with the screen; done comes after
    };

    // The screen from the main window, the loop reading; the input with the link idle or
    // inside the wait of the next poll request; then the loop stopped and the screen closed.
    bool RunOnScreen(Link link, const Steps &steps)
    {
        during.reset();
        answers.clear();
        commLostSeen = 0;
        inputMade = taken = false;
        madeAt = -1;
        atInput.clear();
        currentLink = link;
        finishing = false;
        sessionStart = sim.requestLog().size();
        const ScreenCommands status = Diagnostics();
        const std::function<void()> made = [this, input = steps.input] {
            inputMade = true;
            madeAt = SimRequestCount(sim);
            atInput = Standing(false);
            sinceInput.start();
            input();
        };
        Session session;
        // The session's timer goes on inside the wait for the screen: without a loop to wait
        // for, the next step would otherwise open the keypad, and run the rest, inside it.
        bool screenActive = false;
        session.then("the screen", status.shown, [&] {
            EXPECT_TRUE(ShowForInput(x, *screen));
            screenActive = true;
            if (steps.loop)
                status.start();
        });
        session.then("its loop",
                     [&] {
                         return screenActive
                                && (!steps.loop || (status.running() && ScreenReads(sessionStart) >= 2));
                     },
                     [&] {
                         if (steps.prepare)
                             steps.prepare();
                     });
        session.then("ready", [&] { return !steps.ready || steps.ready(); }, [&] {
            if (QWidget *target = steps.target ? steps.target() : screen) {
                EXPECT_TRUE(ShowForInput(x, *target));
            }
            if (steps.makeInput) {
                steps.makeInput(link, made);
            } else if (link == Link::Idle) {
                pauseOver = steps.inputIn ? steps.inputIn : steps.done;
                inThePause = [made, after = steps.afterAnswer] {
                    made();
                    if (after)
                        after();
                };
            } else {
                during.emplace(sim, x, made, GetParam(), steps.afterAnswer);
            }
        });
        const auto carriedOut = [&] { return inputMade && steps.done(); };
        const auto atDone = [&] {
            if (during) {
                taken = during->taken();
                during.reset();
            }
            if (steps.atDone)
                steps.atDone();
        };
        if (!steps.closesTheScreen) {
            session.then("the input carried out", carriedOut, atDone);
            session.then("settled", [&] { return !steps.settled || steps.settled(); }, [&] {
                finishing = true;
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                status.stop();
            });
            session.then("stopped", status.stopped, [&] {
                if (KeypadShown())
                    OperatorPanelWindow()->close();
                status.close();
            });
        }
        const int before = SimRequestCount(sim);
        std::string atTheTimeOut;
        bool finished = session.run([&] { main->command(QString::fromLatin1(status.command))->trigger(); },
                                    [&, unwind = Unwind()] {
                                        atTheTimeOut = Standing();
                                        SaveScreenshot(QStringLiteral("status-sequence-timed-out.png"));
                                        unwind();
                                    },
                                    RealInputSessionMs);
        // The screen closed by the input: what the rest of it does comes after.
        if (finished && steps.closesTheScreen) {
            finished = WaitUntil(carriedOut);
            if (finished)
                atDone();
            else
                atTheTimeOut = Standing();
        }
        EXPECT_TRUE(finished) << "waiting for " << session.waitingFor().toStdString()
                              << (steps.progress ? " (" + steps.progress() + ")" : std::string()) << "; at the input: " << atInput
                              << "; then: " << atTheTimeOut << "; asked: " << answers.texts().join('|').toStdString()
                              << "; requests since: "
                              << SimRequestCount(sim) - before << ", the last: "
                              << sim.requestLog().mid(std::max(before, SimRequestCount(sim) - 8)).join(" / ").toStdString();
        inThePause = {};
        return finished;
    }

    // Where the input stood and how the X server shows the windows: for a failure's message.
    std::string Standing(bool drawn = true)
    {
        const auto name = [this](const QWidget *window) {
            return !window                              ? QStringLiteral("none")
                   : window == screen                   ? QStringLiteral("the screen")
                   : window == OperatorPanelIfCreated() ? QStringLiteral("the keypad")
                   : window == main.get()               ? QStringLiteral("the main window")
                                                        : QString::fromLatin1(window->metaObject()->className());
        };
        const auto where = [drawn](QWidget *window) {
            const QRect r = window->frameGeometry();
            const QString at = QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            return !drawn ? at : at + (ShownAsDrawn(window) ? " shown as drawn" : " not shown as drawn");
        };
        QWidget *keyboard = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && x.hasKeyboard(window))
                keyboard = window;
        }
        // Qt's own view beside the X server's: a window Qt still shows, or a modal one, keeps
        // the keyboard from the window the X server gave it to.
        QString text = QStringLiteral("the input %1; active: %2; modal: %3; the X keyboard at %4; on top: %5; "
                                      "the screen %6 at %7")
                           .arg(inputMade ? "made" : "not made", name(QApplication::activeWindow()),
                                name(QApplication::activeModalWidget()), name(keyboard), name(TopmostProgramWindow(x)),
                                screen->isVisible() ? "visible" : "hidden", where(screen));
        if (KeypadShown())
            text += QStringLiteral(", the keypad at ") + where(OperatorPanelWindow());
        return text.toStdString() + "; " + Seen();
    }

    // The log from the first request after the one the input came in (a silent drive's second
    // try of that one left out).
    qsizetype AfterThePoll() const
    {
        return madeAt + (currentLink == Link::Poll && GetParam() == DriveAnswer::Silent ? 1 : 0);
    }

    // What the screen shows of its loop. Read once ShowsItsState().
    std::string Seen() const
    {
        return QStringLiteral("loop %1, On %2, Off %3,%4")
            .arg(StatusActive && StatusScreen.LoopRunning ? "running" : "stopped",
                 screen->StartB1->isEnabled() ? "enabled" : "disabled",
                 screen->StopB1->isEnabled() ? "enabled" : "disabled", screen->StatusPanel2->text())
            .toStdString();
    }
    // The status bar has caught up with the loop (its timer ticks twice a second), and the X
    // server shows it and the screen's buttons as drawn now.
    bool ShowsItsState() const
    {
        return screen->StatusPanel2->text() == StatusStateText(screen->demoRunning(), StatusActive, DriveOnline)
               && ShownAsDrawn(screen->StartB1) && ShownAsDrawn(screen->StopB1) && ShownAsDrawn(screen->StatusPanel2);
    }
    static std::string Running() { return "loop running, On disabled, Off enabled, STATUS: ACTIVE"; }
    static std::string Stopped()
    {
        return "loop stopped, On enabled, Off disabled, STATUS: OFF (Click start button to activate real-time status "
               "and diagnostics)";
    }

    // The report preview the program shows now.
    static QPrintPreviewDialog *Preview()
    {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        return preview && preview->isVisible() ? preview : nullptr;
    }
    QString RunName(Link link) const
    {
        return link == Link::Idle ? QStringLiteral("idle") : QString::fromStdString(DriveAnswerCaseName({GetParam(), 0}));
    }

    // The registers of the keypad's serial control (00-02, 00-05) written from the log entry
    // `from` on (Decided), in order.
    std::string ControlWrites(qsizetype from) const
    {
        QStringList writes;
        for (const QString &frame : Decided(from)) {
            const MonitorRequest r = ParseRequest(frame);
            if ((r.function == 6 || r.function == 16) && (r.first == RunSource || r.first == FrequencySource))
                writes.append(QString::number(r.first));
        }
        return writes.join(' ').toStdString();
    }
    // The keypad has the run command and the reference: its OFF (F7) acts.
    void SerialControlOn()
    {
        sim.setReg(1, RunSource, 2);
        sim.setReg(1, FrequencySource, 5);
    }
    static bool KeypadHasSerialControl()
    {
        return KeypadShown() && Keypad.view.cseq && Keypad.view.cref && OperatorPanelWindow()->Off1->isEnabled();
    }
    // Diagnostics Off made by the user (menu, F7 or button), not the session's own at its end.
    void CountDiagnosticsOff(int &offs) const
    {
        QObject::connect(screen->StopB, &QAction::triggered, [this, &offs] { offs += finishing ? 0 : 1; });
        QObject::connect(screen->StopB1, &QPushButton::clicked, [this, &offs] { offs += finishing ? 0 : 1; });
    }

    // The keypad has serial control; Diagnostics Off made by the user and the keypad's OFF counted.
    void KeypadInControl(int &offs, int &keypadOffs)
    {
        SerialControlOn();
        CountDiagnosticsOff(offs);
        QObject::connect(OperatorPanelWindow()->Off1, &QAction::triggered, [&keypadOffs] { ++keypadOffs; });
    }

    // The screen at the top left and the keypad at the bottom right of the X screen (side by
    // side they would not both fit): moved apart while one covers the other; true once neither
    // does, and the keypad stands where it was last moved to: the window manager carries out a
    // move in its own time, and a move made before the keypad had its size lands it mostly off
    // the desk's corner after it seemed apart.
    bool KeptApart()
    {
        TOperatorPanel *keypad = OperatorPanelWindow();
        const QRect desk = screen->screen()->availableGeometry();
        const QRect frame = keypad->frameGeometry();
        if (!frame.intersects(screen->frameGeometry()) && desk.contains(frame)) {
            // Not waited for past a few seconds: a manager may place it a little off the spot.
            if (!keypadMovedTo || frame.topLeft() == *keypadMovedTo || keypadMoved.hasExpired(3000)) {
                keypadMovedTo.reset();
                return true;
            }
            return false;
        }
        screen->move(desk.topLeft());
        keypadMovedTo = QPoint(desk.right() - frame.width(), desk.bottom() - frame.height());
        keypad->move(*keypadMovedTo);
        keypadMoved.start();
        return false;
    }
    std::optional<QPoint> keypadMovedTo;
    QElapsedTimer keypadMoved;
    // The window has the keyboard, as the X server and the program see it (KeyboardTold, with
    // its hand for a keyboard Qt was not told of); until the X server gives it the keyboard, the
    // user clicks on `inert` (a label of it) once the X server shows it there, as a hand brings
    // a window to the front: the window manager may refuse the program's own request while the
    // other window had the user's last input. Not "on top": the window manager keeps the
    // keypad, a window of the screen's, above the screen (which it does not cover).
    bool InFront(QWidget *window, QWidget *inert)
    {
        if (inFrontTold(x, window))
            return true;
        if (!x.hasKeyboard(window) && ShownAsDrawn(inert)) {
            x.click(inert);
            return false;
        }
        window->raise();
        window->activateWindow();
        return false;
    }
    KeyboardTold inFrontTold;

    KeyboardTold keyboardTold;

    // The drive on a serial line (the simulator at the far end of a pseudo-terminal pair), in
    // place of RTU frames over TCP.
    void OnASerialLine()
    {
        SerialSetup->Close_Communications();
        sim.stop();
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuSerial;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        SerialSetup->CommunicationPage->setCurrentWidget(SerialSetup->ctsModb);
        SerialSetup->ComPort->setCurrentText(sim.serialPort());
        SerialSetup->BaudR->setCurrentText(QStringLiteral("19200"));
        SerialSetup->Transmit_Delay->setText(QStringLiteral("0"));
        SerialSetup->Response->setText(QString::number(ResponseEntryFor(GetParam())));
        GoOnline();
        RecordAttempts();
    }

    // The link's record of its attempts from now on, whose first is the simulator's log entry
    // attemptsFrom: the link is idle, and its last request was answered, so logged.
    void RecordAttempts()
    {
        attempts.emplace(m_link.Modbus());
        attemptsFrom = sim.requestLog().size();
    }
    // The requests of the simulator's log from its entry `from` to `to` as the program decided
    // them: one the link asked again, its drive's answer later than the time-out (a starved
    // simulator's), is one, as the link's record of its attempts has it.
    QStringList Decided(qsizetype from, qsizetype to = std::numeric_limits<qsizetype>::max()) const
    {
        const QStringList log = sim.requestLog();
        const qsizetype first = std::max(from, attemptsFrom), end = std::min(to, log.size());
        if (first >= end)
            return {};
        EXPECT_EQ(attempts->frames(first - attemptsFrom, end - attemptsFrom), log.mid(first, end - first))
            << "the link's record of its attempts from the simulator's log entry " << attemptsFrom << " on";
        return attempts->requests(first - attemptsFrom, end - attemptsFrom);
    }

    // The screen's rounds in the simulator's log: a round ends with the read of its last block,
    // the highest address it reads.
    int LastBlockOfARound() const
    {
        int last = -1;
        for (const MonitorRequest &r : Requests()) {
            if (r.function == 3 && r.count >= 2 && r.first >= 9472)
                last = std::max(last, r.first);
        }
        return last;
    }
    // The requests of each round from the log entry `from` to `to` (Decided), each up to its
    // end; the first ends with the first round end from `from` on (whole when `from` begins a
    // round), a round not ended by `to` is left out.
    QList<QStringList> Rounds(qsizetype from, qsizetype to) const
    {
        const int last = LastBlockOfARound();
        QList<QStringList> rounds;
        QStringList round;
        for (const QString &frame : Decided(from, to)) {
            round.append(frame);
            const MonitorRequest r = ParseRequest(frame);
            if (r.function == 3 && r.count >= 2 && r.first == last)
                rounds.append(std::exchange(round, {}));
        }
        return rounds;
    }
    int RoundEnds(qsizetype from, qsizetype to = std::numeric_limits<qsizetype>::max()) const
    {
        return int(Rounds(from, to).size());
    }
    // The keypad's polls from the log entry `from` to `to` (Decided) that read everything: from
    // its run source (00-02) on, through the three reads of the drive's state word (operation,
    // direction and abnormal state), to its display.
    int CompleteKeypadPolls(qsizetype from, qsizetype to) const
    {
        int complete = 0, stateReads = -1; // -1: no poll begun
        for (const QString &frame : Decided(from, to)) {
            const MonitorRequest r = ParseRequest(frame);
            if (r.function != 3 || r.count != 1)
                continue;
            if (r.first == RunSource) {
                stateReads = 0;
            } else if (stateReads >= 0 && r.first == StateWord) {
                ++stateReads;
            } else if (stateReads >= 3 && r.first >= 9472) {
                ++complete;
                stateReads = -1;
            }
        }
        return complete;
    }

    static constexpr int RunSource = 2;
    static constexpr int FrequencySource = 5;
    static constexpr int StateWord = 9504;

    TStatFault *screen = nullptr;
    std::optional<LinkAttempts> attempts;
    qsizetype attemptsFrom = 0;
    Link currentLink = Link::Idle;
    bool finishing = false; // the session stops the loop and closes the screen now
    qsizetype sessionStart = 0; // the simulator's log when the screen was opened
    // The idle run's input, made in the loop's next pause, which lasts until pauseOver().
    std::function<void()> inThePause;
    std::function<bool()> pauseOver;
    bool inputMade = false;
    int madeAt = -1; // requests the simulator had received when the input was made
    std::string atInput; // Standing() then
    QElapsedTimer sinceInput;
};

} // namespace

TEST_P(SequencesDuringStatusLoop, DiagnosticsOffWithThePointerMovedOffAtOnceStopsTheLoop)
{
    int offClicks = 0;
    // The click acts at the button's release, which a starved core can hand over after the
    // poll's answer (the press alone was in its wait): rounds count from the click on.
    qsizetype clickedAt = 0;
    QObject::connect(screen->StopB1, &QPushButton::clicked, [&] {
        if (finishing)
            return;
        ++offClicks;
        clickedAt = SimRequestCount(sim);
    });
    std::string seen;
    Steps steps;
    steps.input = [&] {
        x.click(screen->StopB1);
        x.moveTo(screen->StatusPanel2->mapToGlobal(screen->StatusPanel2->rect().center()));
    };
    steps.done = [&] {
        return !StatusActive && !StatusScreen.LoopRunning && TopmostProgramWindow(x) == screen && ShowsItsState();
    };
    steps.atDone = [&] { seen = Seen(); };

    const struct {
        const char *name;
        bool serial;
    } lines[] = {{"RTU frames over TCP", false}, {"RTU on a serial line", true}};
    for (const auto &line : lines) {
        SCOPED_TRACE(line.name);
        if (line.serial) {
            ASSERT_NO_FATAL_FAILURE(OnASerialLine());
        }
        for (const Link link : {Link::Idle, Link::Poll}) {
            SCOPED_TRACE(RunName(link).toStdString());
            offClicks = 0;
            clickedAt = 0;
            if (!RunOnScreen(link, steps))
                continue;
            EXPECT_EQ(offClicks, 1);
            EXPECT_EQ(seen, Stopped());
            EXPECT_EQ(ScreenReads(std::max(AfterThePoll(), clickedAt)), 0) << "no round after the click";
        }
        ExpectNoFailure();
    }
}

TEST_P(SequencesDuringStatusLoop, CloseThenAClickOnTheMainWindowClosesTheScreenAndClicksWhereItLands)
{
    TRibbon *ribbon = main->RibbonMenu;
    auto *tabs = ribbon->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    const int startTab = ribbon->currentIndex();
    // A tab of the main window that the screen leaves uncovered: the screen below the tabs.
    int aimedTab = -1;
    Steps steps;
    steps.prepare = [&] { screen->move(screen->x(), tabs->mapToGlobal(QPoint(0, tabs->height())).y() + 40); };
    steps.ready = [&] {
        aimedTab = -1;
        for (int i = 0; i < tabs->count() && aimedTab < 0; ++i) {
            if (i != startTab && tabs->isTabVisible(i)
                && !screen->frameGeometry().contains(tabs->mapToGlobal(tabs->tabRect(i).center())))
                aimedTab = i;
        }
        return aimedTab >= 0 && ShownAsDrawn(tabs);
    };
    steps.input = [&] {
        x.click(screen->CloseB);
        x.click(tabs, tabs->tabRect(aimedTab).center());
    };
    steps.inputIn = [&] { return !screen->isVisible(); };
    steps.closesTheScreen = true;
    steps.done = [&] {
        return !screen->isVisible() && !StatusScreen.LoopRunning && ribbon->currentIndex() == aimedTab
               && TopmostProgramWindow(x) == main.get() && ShownAsDrawn(tabs);
    };

    for (const Link link : {Link::Idle, Link::Poll}) {
        SCOPED_TRACE(RunName(link).toStdString());
        ribbon->setCurrentIndex(startTab);
        if (!RunOnScreen(link, steps))
            continue;
        EXPECT_FALSE(StatusActive);
        EXPECT_TRUE(OtherVisibleWindows({main.get()}).isEmpty());
        EXPECT_EQ(ScreenReads(AfterThePoll()), 0) << "no round after the click";
    }
    ExpectNoFailure();
}

TEST_P(SequencesDuringStatusLoop, ADoubleClickOnPrintPreviewInTheMenuOpensOnePreview)
{
    QMenu *control = MenuTitled(screen, QStringLiteral("&Control"));
    ASSERT_NE(control, nullptr);
    int previews = 0;
    QPointer<QPrintPreviewDialog> counted;
    QTimer previewWatch;
    previewWatch.setInterval(2);
    QObject::connect(&previewWatch, &QTimer::timeout, [&] {
        if (QPrintPreviewDialog *preview = Preview(); preview && preview != counted) {
            counted = preview;
            ++previews;
        }
    });
    previewWatch.start();
    Link run = Link::Idle;
    qsizetype readsAtDone = 0;
    std::string seen;
    Steps steps;
    steps.prepare = [&] { ClickMenuTitle(screen, QStringLiteral("&Control")); };
    steps.ready = [&] { return control->isVisible() && ShownAsDrawn(control); };
    steps.target = [] { return nullptr; }; // the menu stays open
    steps.input = [&] { x.doubleClick(control, control->actionGeometry(screen->PrintPreview).center()); };
    steps.inputIn = [&] { return previews > 0 && !Preview(); };
    steps.done = [&] { return Preview() && TopmostProgramWindow(x) == Preview() && ShownAsDrawn(Preview()); };
    steps.atDone = [&] {
        SaveScreenshot(QStringLiteral("status-preview-") + RunName(run) + QStringLiteral(".png"));
        readsAtDone = sim.requestLog().size();
        QTimer::singleShot(0, Preview(), &QDialog::reject);
    };
    // Once the preview is closed the loop goes on, and nothing opens again.
    steps.settled = [&] {
        if (Preview() || ScreenReads(readsAtDone) < 2 || !ShowsItsState())
            return false;
        seen = Seen();
        return true;
    };

    for (const Link link : {Link::Idle, Link::Poll}) {
        SCOPED_TRACE(RunName(link).toStdString());
        run = link;
        previews = 0;
        if (!RunOnScreen(link, steps))
            continue;
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(seen, Running());
    }
    ExpectNoFailure();
}

TEST_P(SequencesDuringStatusLoop, AKeyAfterAWindowOpenedOrClosedActsOnlyWhereItCanThen)
{
    int offs = 0;
    CountDiagnosticsOff(offs);
    // What the user sees, in order; a window is closed as it comes.
    QStringList seen;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (Warning && Warning->isVisible() && !seen.endsWith(QStringLiteral("warning"))) {
            seen.append(QStringLiteral("warning"));
            QTimer::singleShot(0, Warning, &QDialog::reject);
        }
        if (KeypadShown() && !seen.endsWith(QStringLiteral("keypad"))) {
            seen.append(QStringLiteral("keypad"));
            QTimer::singleShot(0, OperatorPanelWindow(), &QDialog::close);
        }
    });
    watch.start();
    qsizetype readsAtDone = 0;

    Steps previewThenF7;
    previewThenF7.input = [&] {
        x.click(screen->PreviewButton);
        x.key("F7");
    };
    previewThenF7.inputIn = [&] { return Preview() || !seen.isEmpty(); };
    previewThenF7.done = [&] { return Preview() && TopmostProgramWindow(x) == Preview(); };
    previewThenF7.atDone = [&] {
        seen.append(QStringLiteral("preview, loop ")
                    + (StatusActive && StatusScreen.LoopRunning ? QStringLiteral("running") : QStringLiteral("stopped")));
        readsAtDone = sim.requestLog().size();
        QTimer::singleShot(0, Preview(), &QDialog::reject);
    };
    previewThenF7.settled = [&] {
        if (Preview() || ScreenReads(readsAtDone) < 2 || !ShowsItsState())
            return false;
        seen.append(QString::fromStdString(Seen()));
        return true;
    };

    Steps closeThenAltK;
    closeThenAltK.input = [&] {
        x.click(screen->CloseB);
        x.key("k", "Alt_L");
    };
    closeThenAltK.inputIn = [&] { return !screen->isVisible(); };
    closeThenAltK.closesTheScreen = true;
    // The main window has the keyboard again: the keys made before it had it are handled.
    closeThenAltK.done = [&] {
        return !screen->isVisible() && keyboardTold.onTop(x, main.get());
    };
    closeThenAltK.atDone = [&] { seen.append(StatusActive ? QStringLiteral("loop running") : QStringLiteral("loop stopped")); };

    // Alt+K the user's moment after Close, once the screen has gone and the main window has the
    // keyboard: the key reaches the main window. (How soon a loaded machine closes the screen is
    // not the program's decision: the key waits for it, as the user's eye does.)
    constexpr int AltKGapMs = 300;
    std::optional<InputArrivals> altK;
    bool altKSent = false;
    QElapsedTimer sinceClose;
    QTimer afterTheGap;
    afterTheGap.setInterval(2);
    QObject::connect(&afterTheGap, &QTimer::timeout, [&] {
        if (!sinceClose.hasExpired(AltKGapMs))
            return;
        if (!screen->isVisible() && keyboardTold(x, main.get())) {
            afterTheGap.stop();
            x.key("k", "Alt_L");
            x.sync();
            altKSent = true;
        }
    });
    Steps closeThenAltKLater = closeThenAltK;
    closeThenAltKLater.input = [&] {
        altKSent = false;
        altK.emplace(Qt::Key_K);
        x.click(screen->CloseB);
        sinceClose.start();
        afterTheGap.start();
    };
    // Whatever Alt+K opened has been answered.
    closeThenAltKLater.done = [&] {
        return altKSent && altK->arrivals() >= 1 && closeThenAltK.done() && !QApplication::activeModalWidget();
    };

    const struct {
        const char *name;
        bool keypadWarning;
        const Steps &steps;
        std::string idle;
    } cases[] = {
        {"Print preview, then F7: F7 does not reach the screen behind the preview", false, previewThenF7,
         "preview, loop running / " + Running()},
        {"Close, then Alt+K: no keypad without its warning, nothing behind", true, closeThenAltK, "loop stopped"},
        {"Close, then Alt+K 300 ms later: the main window asks its keypad warning", true, closeThenAltKLater,
         "warning / loop stopped"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OptionKeypadWarning = c.keypadWarning;
        for (const Link link : {Link::Idle, Link::Poll}) {
            SCOPED_TRACE(RunName(link).toStdString());
            offs = 0;
            seen.clear();
            if (!RunOnScreen(link, c.steps))
                continue;
            ASSERT_TRUE(WaitUntil([] { return !QApplication::activeModalWidget(); }));
            EXPECT_EQ(offs, 0) << "Diagnostics Off";
            EXPECT_EQ(seen.join(QStringLiteral(" / ")).toStdString(), c.idle);
            EXPECT_TRUE(OtherVisibleWindows({main.get()}).isEmpty());
        }
        ExpectNoFailure();
    }
}

// A key held down (the X server repeating it) or a drag on the screen, made in the loop's pause
// and while a round's request waits: the loop goes on reading whole rounds while the input goes
// on, and shows the drive's new value as it does without the input.
TEST_P(SequencesDuringStatusLoop, AKeyHeldOrADragCostsTheLoopNoRoundsAndTheScreenShowsTheDrive)
{
    const uint16_t dcBus = RegisterOf(Signal(deiDcBusVoltage));
    const uint16_t dcBusAtStart = uint16_t(sim.reg(1, dcBus));
    QLabel *shown = screen->label(QStringLiteral("U05"));
    ASSERT_NE(shown, nullptr);
    // The user holds on until the loop has made this many rounds through the input (the X
    // server's repeats start after 660 ms); the drive's value changes as the first of them
    // begins, and its answers take a while meanwhile.
    constexpr int RoundsHeld = 4;
    const QString answerDelay = QStringLiteral("fault delay 20");
    std::optional<InputArrivals> seenInput;
    std::optional<XInput::Pressed> held;
    // The drag: the user's hand takes the pointer round on the status page with the button down.
    std::optional<UserHand> dragging;

    bool answered = false;
    // The drive's value changes once the input is at work; the rounds ended when the screen
    // first showed it.
    qsizetype changedAt = -1;
    QString textBefore;
    int roundsToShow = -1;
    StatusRoundsThroughInput through;
    std::function<int()> arrivals; // reads seenInput: only while a run's input watch is there
    const StatusRounds watchRounds(*screen, [&](bool current, int) {
        // Each run's rounds before its input was made (the watch is made with it) count none.
        if (seenInput)
            through.round(current, arrivals());
        if (changedAt >= 0 && roundsToShow < 0 && shown->text() != textBefore)
            roundsToShow = RoundEnds(changedAt);
    });

    const struct {
        const char *name;
        std::function<void()> press;
        std::function<bool()> inputIn;  // the program has the first of it
        std::function<bool()> atWork;   // it goes on: repeated, or dragged
        std::function<int()> arrivals;  // how much of it reached the program
    } cases[] = {
        // A letter does nothing on the screen: the X server repeats it for as long as it is down.
        {"a key held down", [&] {
             seenInput.emplace(Qt::Key_A);
             held.emplace(x, "a");
         },
         [&] { return seenInput->presses() >= 1; }, [&] { return seenInput->repeats() >= 3; },
         [&] { return seenInput->presses(); }},
        {"a drag on the screen with the button held", [&] {
             seenInput.emplace();
             QWidget *page = screen->MonitorSelection->currentWidget();
             const QPoint centre = page->mapToGlobal(page->rect().center());
             held.emplace(x, centre);
             dragging.emplace(20, [centre](XInput &hand, int n) {
                 const double angle = (n + 1) * 0.2;
                 hand.moveTo(centre + QPoint(int(60 * std::cos(angle)), int(40 * std::sin(angle))));
             });
         },
         [&] { return seenInput->buttonPresses() >= 1; }, [&] { return seenInput->dragMoves() >= 20; },
         [&] { return seenInput->dragMoves(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        arrivals = c.arrivals;
        QString idleValue;
        for (const Link link : {Link::Idle, Link::Poll}) {
            SCOPED_TRACE(RunName(link).toStdString());
            sim.setReg(1, dcBus, dcBusAtStart);
            answered = false;
            changedAt = -1;
            roundsToShow = -1;
            through = {};
            seenInput.reset();
            // The rounds are counted, and the drive's value changes, from the drive's next answer
            // after the input's (a request after the poll's) once the input is at work.
            QTimer drive;
            drive.setInterval(2);
            QObject::connect(&drive, &QTimer::timeout, [&] {
                if (!answered || through.counting() || !c.atWork() || SimRequestCount(sim) <= madeAt)
                    return;
                through.start(c.arrivals());
                textBefore = shown->text();
                sim.setReg(1, dcBus, uint16_t(dcBusAtStart + 123));
                changedAt = SimRequestCount(sim);
                drive.stop();
            });
            drive.start();
            QStringList firstRound, wholeRounds;
            StatusRoundsThroughInput atDone;
            QString valueWhileHeld;
            std::string seen;

            Steps steps;
            // A whole round read before the input: what every round reads.
            steps.ready = [&] { return RoundEnds(sessionStart) >= 1; };
            steps.input = c.press;
            steps.inputIn = c.inputIn;
            steps.afterAnswer = [&] {
                answered = true;
                EXPECT_EQ(sim.command(answerDelay), QStringLiteral("OK"));
            };
            // Held until the loop has made its rounds through the input, and the screen shows the
            // new value; a loop the input holds back is given up on after a patient wait, and the
            // counts tell.
            steps.done = [&] {
                if (!through.counting())
                    return false;
                const bool rounds = through.afterInput() >= RoundsHeld && roundsToShow >= 0;
                return (rounds && TopmostProgramWindow(x) == screen && ShowsItsState() && ShownAsDrawn(shown))
                       || through.countingFor(LoadedMachineWaitMs);
            };
            steps.progress = [&] { return through.text(); };
            steps.atDone = [&] {
                atDone = through;
                firstRound = Rounds(sessionStart, madeAt).value(0);
                // From the first round that began after the poll's request (and a silent drive's
                // second try of it) on.
                const QList<QStringList> rounds = Rounds(AfterThePoll() - 1, SimRequestCount(sim)).mid(1);
                for (const QStringList &round : rounds)
                    wholeRounds.append(round == firstRound ? QStringLiteral("whole") : round.join(QStringLiteral(" / ")));
                valueWhileHeld = shown->text();
                seen = Seen();
                held.reset();
                dragging.reset();
                x.sync();
                EXPECT_EQ(sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
            };
            const bool ran = RunOnScreen(link, steps);
            held.reset(); // up before the next run, also when this one never got to atDone
            dragging.reset();
            sim.command(QStringLiteral("fault none"));
            if (!ran)
                continue;
            std::cout << c.name << ", " << RunName(link).toStdString() << ": " << atDone.text() << std::endl;
            EXPECT_GE(atDone.afterInput(), RoundsHeld) << "the loop's rounds through the input: " << atDone.text();
            EXPECT_EQ(atDone.cut(), 0) << "rounds that did not read everything: " << atDone.text();
            EXPECT_FALSE(firstRound.isEmpty());
            // The first round counted was under way when the counting began.
            EXPECT_GE(wholeRounds.size(), RoundsHeld - 1);
            EXPECT_EQ(wholeRounds.filter(QStringLiteral("whole")).size(), wholeRounds.size())
                << "every round read everything: " << wholeRounds.join(" | ").toStdString();
            EXPECT_GE(roundsToShow, 0) << "the new value shown";
            EXPECT_LE(roundsToShow, 2) << "the new value shown by the round after the change at the latest";
            EXPECT_EQ(seen, Running());
            if (link == Link::Idle)
                idleValue = valueWhileHeld;
            else
                EXPECT_EQ(valueWhileHeld.toStdString(), idleValue.toStdString());
        }
    }
    sim.setReg(1, dcBus, dcBusAtStart);
    ExpectNoFailure();
}

TEST_P(SequencesDuringStatusLoop, DiagnosticsOffThenOnBesideTheKeypadRunsTheLoopAgain)
{
    TOperatorPanel *keypad = OperatorPanelWindow();
    int offClicks = 0, ons = 0;
    qsizetype onAt = -1; // the log when On acted
    // The keypad's polls on its turn beside the running loop: the one under way when On acts
    // (a silent drive holds it past the user's pause) and those begun after On, until the
    // loop's first round after On shows.
    bool pollOnItsTurn = false; // the poll under way began on the keypad's turn
    int turnPolls = 0, pollsBeforeTheFirstRound = -1;
    const KeypadPollStarts pollStarts(keypad, [&](bool onItsTurn) {
        pollOnItsTurn = onItsTurn;
        turnPolls += onItsTurn ? 1 : 0;
    });
    QObject::connect(screen->StopB1, &QPushButton::clicked, [&] { offClicks += finishing ? 0 : 1; });
    // On acts as it disables itself (its click's signal comes only once a loop it starts has
    // ended; the window manager can hand over the release long after the press).
    const EnabledChanges onActs(screen->StartB1, [&](bool enabled) {
        if (enabled || !inputMade || offClicks == 0)
            return;
        ++ons;
        onAt = sim.requestLog().size();
        turnPolls = keypad->PollRunning() && pollOnItsTurn ? 1 : 0;
    });
    const StatusRounds firstRound(*screen, [&](bool, int) {
        if (ons == 1 && pollsBeforeTheFirstRound < 0)
            pollsBeforeTheFirstRound = turnPolls;
    });
    // The user's pause between Off and On.
    constexpr int GapMs = 300;
    std::string seen;
    // The requests from the one the input came in (idle: the last before it) to the first
    // round's, the input and On marked where they came.
    QStringList toTheFirstRound;

    Steps steps;
    steps.prepare = [&] { screen->Keypad->trigger(); };
    // The X server shows both buttons where the program draws them: the clicks land there.
    steps.ready = [&] {
        return KeypadShown() && KeypadPolls(sessionStart) >= 2 && KeptApart() && ShownAsDrawn(screen->StopB1)
               && ShownAsDrawn(screen->StartB1);
    };
    steps.input = [&] {
        x.click(screen->StopB1);
        QTimer::singleShot(GapMs, screen, [&] {
            x.click(screen->StartB1);
            x.sync();
        });
    };
    steps.inputIn = [&] { return offClicks > 0; };
    steps.done = [&] {
        return ons == 1 && pollsBeforeTheFirstRound >= 0 && ScreenReads(onAt) >= 2 && KeypadShown()
               && ShowsItsState();
    };
    steps.atDone = [&] {
        seen = Seen();
        const QStringList log = sim.requestLog();
        const auto screenRead = [&](qsizetype i) {
            const MonitorRequest r = ParseRequest(log[i]);
            return r.function == 3 && r.count >= 2 && r.first >= 9472;
        };
        qsizetype to = onAt;
        while (to < log.size() && !screenRead(to))
            ++to;
        const qsizetype from = std::max(madeAt - 1, 0);
        toTheFirstRound = log.mid(from, to + 1 - from);
        toTheFirstRound.insert(onAt - from, QStringLiteral("[On]"));
        toTheFirstRound.insert(madeAt - from, QStringLiteral("[input]"));
    };

    for (const Link link : {Link::Idle, Link::Poll}) {
        SCOPED_TRACE(RunName(link).toStdString());
        offClicks = ons = 0;
        onAt = -1;
        pollsBeforeTheFirstRound = -1;
        if (!RunOnScreen(link, steps))
            continue;
        EXPECT_EQ(offClicks, 1);
        EXPECT_EQ(seen, Running());
        EXPECT_EQ(pollsBeforeTheFirstRound, 1)
            << "the loop's first round follows one keypad poll on its turn; the requests: "
            << toTheFirstRound.join(" / ").toStdString();
    }
    ExpectNoFailure();
}

TEST_P(SequencesDuringStatusLoop, AKeypadKeyMadeBeforeTheErrorQuestionActsAsOnAnIdleLink)
{
    int offs = 0, keypadOffs = 0;
    KeypadInControl(offs, keypadOffs);
    TOperatorPanel *keypad = OperatorPanelWindow();
    const bool silent = GetParam() == DriveAnswer::Silent;

    // The key, made while the keypad's read waits (idle: between its polls). An answering
    // drive's answer waits until the key has acted on the keypad; a silent drive stays silent
    // until the link's "Error Detected" question is there.
    QTimer making;
    making.setInterval(1);
    int armedAt = -1;
    bool asked = false, answered = false;
    QElapsedTimer sent;
    const auto keypadsTurn = [] { return !StatusActive || KeypadTurn == KeypadsTurn; };
    const auto errorQuestion = [] {
        TErrForm *form = ErrForm();
        return form->isVisible() && QApplication::activeModalWidget() == form ? form : nullptr;
    };
    const auto makeInput = [&](Link link, const std::function<void()> &input) {
        armedAt = -1;
        asked = answered = false;
        making.disconnect();
        if (link == Link::Idle && StatusActive) {
            pauseOver = [] { return Keypad.request(KeypadCommand::ControlOff); };
            inThePause = input;
            return;
        }
        QObject::connect(&making, &QTimer::timeout, [&, link, input] {
            if (link == Link::Idle) {
                // Between two of the keypad's polls: none comes until it has the key.
                if (!inputMade && !keypad->PollRunning()) {
                    keypad->Timer1->stop();
                    input();
                    x.sync();
                } else if (inputMade && Keypad.request(KeypadCommand::ControlOff)) {
                    making.stop();
                    keypad->Timer1->start();
                }
                return;
            }
            if (armedAt < 0) {
                // Before the keypad's poll starts: its first request's answer waits, or the
                // drive does not answer its read of the run source (a read that asks when it
                // fails; the poll's first reads fail silently).
                if (keypadsTurn() && !keypad->PollRunning()) {
                    armedAt = SimRequestCount(sim);
                    EXPECT_EQ(sim.command(silent ? QStringLiteral("fault silent-register %1").arg(RunSource)
                                                 : QStringLiteral("fault gate")),
                              "OK");
                }
            } else if (!inputMade) {
                const int requests = SimRequestCount(sim);
                if (keypad->PollRunning() && DriveLink()->BusyInBackgroundTask() && requests > armedAt
                    && (!silent || ParseRequest(sim.requestLog().value(requests - 1)).first == RunSource)) {
                    input();
                    x.sync();
                    sent.start();
                }
            } else if (!silent) {
                // The program has the key while the read waits: the keypad took it.
                taken = keypadOffs > 0;
                if (taken || sent.hasExpired(LoadedMachineWaitMs)) {
                    making.stop();
                    EXPECT_EQ(sim.command("fault none"), "OK");
                    EXPECT_EQ(sim.command("release"), "OK 1");
                }
            } else if (!asked) {
                taken = taken || (keypadOffs > 0 && !errorQuestion());
                // Clicked once the X server shows its button where the program draws it: the
                // window manager may still be placing the new window.
                if (TErrForm *form = errorQuestion();
                    form && TopmostProgramWindow(x) == form && ShownAsDrawn(form->AbortB)) {
                    asked = true;
                    SaveScreenshot(QStringLiteral("keypad-error-question-") + (StatusActive ? "beside" : "alone")
                                   + QStringLiteral(".png"));
                    EXPECT_EQ(sim.command("fault none"), "OK");
                    x.click(form->AbortB);
                }
            } else if (!errorQuestion()) {
                answered = true;
                making.stop();
            }
        });
        making.start();
    };
    int pollsAtDone = 0;
    std::string seen;

    const struct {
        const char *name;
        bool beside; // the screen's loop runs beside the keypad
    } cases[] = {
        // First: the screen's Keypad menu opens it beside a stopped screen until a loop has run.
        {"the keypad alone", false},
        {"beside the running screen", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps;
        steps.loop = c.beside;
        steps.prepare = [&] { screen->Keypad->trigger(); };
        steps.ready = [&] { return KeypadHasSerialControl() && KeptApart(); };
        steps.target = [keypad] { return keypad; };
        steps.input = [&] { x.key("F7"); };
        steps.makeInput = makeInput;
        std::string idleWrites;
        for (const Link link : {Link::Idle, Link::Poll}) {
            SCOPED_TRACE(RunName(link).toStdString());
            const bool question = link == Link::Poll && silent;
            offs = keypadOffs = 0;
            // CONTROL OFF goes out, after the question once it is answered.
            steps.done = [&, question] {
                const bool acted = (!question || answered) && sim.reg(1, RunSource) == 0
                                   && sim.reg(1, FrequencySource) == 0;
                // The question, answered, leaves the screen on top.
                return acted && (question || TopmostProgramWindow(x) == keypad) && ShowsItsState();
            };
            steps.atDone = [&] {
                pollsAtDone = int(sim.requestLog().size());
                seen = Seen();
            };
            // Whatever the key would do has come by the keypad's second poll after it.
            steps.settled = [&] { return KeypadPolls(pollsAtDone) >= 2 && (!c.beside || ScreenReads(pollsAtDone) >= 1); };
            if (!RunOnScreen(link, steps))
                continue;
            EXPECT_EQ(offs, 0) << "F7 reached the screen";
            EXPECT_EQ(seen, c.beside ? Running() : Stopped());
            EXPECT_EQ(keypadOffs, 1);
            const std::string writes = ControlWrites(madeAt);
            if (link == Link::Idle) {
                idleWrites = writes;
                EXPECT_EQ(writes, "2 5") << "CONTROL OFF: 00-02, then 00-05";
            } else {
                EXPECT_EQ(writes, idleWrites);
                EXPECT_TRUE(taken) << "the key acted while the read waited";
                if (question) {
                    EXPECT_TRUE(asked);
                } else {
                    ExpectNoFailure();
                }
            }
            SerialControlOn();
        }
    }
}

TEST_P(SequencesDuringStatusLoop, F7ThenAClickOnTheKeypadOrAltTabStopsTheLoopAndLeavesTheDriveUnderTheKeypad)
{
    // The keypad has the run command and the reference: its own F7 (OFF) would hand them back.
    int offs = 0, keypadOffs = 0;
    KeypadInControl(offs, keypadOffs);
    TOperatorPanel *keypad = OperatorPanelWindow();
    // Where the keyboard went: the active window and its focus.
    const auto where = [&] {
        QWidget *active = QApplication::activeWindow();
        QString name = active == keypad                ? QStringLiteral("keypad")
                       : active == screen               ? QStringLiteral("screen")
                       : active == main.get()           ? QStringLiteral("main window")
                       : active ? active->windowTitle() : QStringLiteral("none");
        if (active && active->focusWidget() == keypad->REF1)
            name += QStringLiteral(", reference field");
        return name;
    };
    // The program's window the X server gives the keyboard to.
    const auto keyboardAt = [&]() -> QWidget * {
        for (QWidget *window : {static_cast<QWidget *>(screen), static_cast<QWidget *>(keypad), static_cast<QWidget *>(main.get())}) {
            if (x.hasKeyboard(window))
                return window;
        }
        return nullptr;
    };

    // The hand lets go of Alt once the window manager has taken the keyboard for its window
    // list. A release the manager misses, made before it got to the Tab, leaves it holding the
    // keyboard with its list open until the next key, which it takes: the next F7 never
    // reaches the program, and its release ends the list.
    std::optional<XInput::Pressed> alt;
    QTimer altUp;
    altUp.setInterval(10);
    QObject::connect(&altUp, &QTimer::timeout, [&] {
        if (alt && x.keyboardGrabbed()) {
            alt.reset();
            x.sync();
            altUp.stop();
        }
    });
    const struct {
        const char *name;
        std::function<void()> then; // right after F7
        std::function<bool()> there;
    } cases[] = {
        {"F7, then at once a click on the keypad's reference field", [&] { x.click(keypad->REF1); },
         [&] { return HasTheKeyboard(x, keypad) && keypad->REF1->hasFocus(); }},
        // The window manager hands the keyboard on once Alt is up and it has let it go.
        {"F7, then Alt+Tab",
         [&] {
             alt.emplace(x, "Alt_L");
             x.key("Tab");
             altUp.start();
         },
         [&] {
             QWidget *active = QApplication::activeWindow();
             return !alt && !x.keyboardGrabbed() && active && active != screen && x.hasKeyboard(active);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen, idleSeen;
        std::string writes;
        qsizetype logAtDone = 0;
        // What took each key and click; F7 counted apart, since the click after it reaches the
        // program whether or not F7 did.
        std::optional<InputTakers> takers;
        std::optional<InputArrivals> f7;
        // Where the X server sent each key, and the focus changes between: from the keypad's opening on.
        std::optional<XEventTrail> trail;
        Steps steps;
        steps.prepare = [&] {
            trail.emplace(x);
            screen->Keypad->trigger();
        };
        steps.ready = [&] {
            return KeypadHasSerialControl() && KeptApart() && ShownAsDrawn(keypad->REF1)
                   && InFront(screen, screen->StatusPanel2) && !x.keyboardGrabbed();
        };
        steps.input = [&] {
            takers.emplace();
            f7.emplace(Qt::Key_F7);
            x.key("F7");
            c.then();
        };
        steps.inputIn = [&] { return offs > 0; };
        // F7 is made once: the one that never reached the program had gone to a window manager
        // left holding the keyboard by an early Alt release, which the hand above no longer makes.
        steps.done = [&] {
            return offs > 0 && !StatusScreen.LoopRunning && c.there() && KeypadShown() && ShowsItsState();
        };
        steps.progress = [&] {
            return (takers ? takers->text() : std::string("no input made")) + "; F7 reached the program "
                   + std::to_string(f7 ? f7->arrivals() : 0) + " times; the keypad's OFF " + std::to_string(keypadOffs)
                   + " times; control writes since the input: \"" + ControlWrites(madeAt) + "\"; "
                   + (alt ? "Alt still down: the window manager has not taken the keyboard; " : "")
                   + (x.keyboardGrabbed() ? "the keyboard grabbed away from the program; " : "")
                   + (trail ? trail->text() : std::string("no X events recorded"));
        };
        steps.atDone = [&] {
            QWidget *keyboard = keyboardAt();
            seen = Seen() + " / " + where().toStdString() + " / the X keyboard at "
                   + (keyboard == screen ? "the screen" : keyboard == keypad ? "the keypad" : keyboard ? "the main window" : "none");
            writes = ControlWrites(madeAt);
            logAtDone = sim.requestLog().size();
        };
        // A key the keypad took would have gone out with its next poll.
        steps.settled = [&] { return KeypadPolls(logAtDone) >= 2; };
        for (const Link link : {Link::Idle, Link::Poll}) {
            SCOPED_TRACE(RunName(link).toStdString());
            offs = keypadOffs = 0;
            if (!RunOnScreen(link, steps))
                continue;
            EXPECT_EQ(offs, 1) << "Diagnostics Off";
            EXPECT_EQ(keypadOffs, 0) << "the keypad's OFF";
            EXPECT_EQ(writes, "") << "the drive's control left with the keypad";
            if (link == Link::Idle)
                idleSeen = seen;
            else
                EXPECT_EQ(seen, idleSeen);
            SerialControlOn();
        }
        ExpectNoFailure();
    }
}

// Typing into the keypad's reference beside the running screen, a digit and a backspace in turn
// about ten keys a second, the first inside the wait of a poll's request: every key acts, the
// screen's rounds go on whole with keys taken between them, the keypad's polls between them
// read everything, and the drive's new value shows while the user types.
TEST_P(SequencesDuringStatusLoop, TypingIntoTheKeypadsReferenceCostsNeitherItsPollsNorTheScreensRounds)
{
    // The keypad has the reference: its field takes the keys.
    sim.setReg(1, FrequencySource, 5);
    TOperatorPanel *keypad = OperatorPanelWindow();
    const uint16_t dcBus = RegisterOf(Signal(deiDcBusVoltage));
    const uint16_t dcBusAtStart = uint16_t(sim.reg(1, dcBus));
    QLabel *shown = screen->label(QStringLiteral("U05"));
    ASSERT_NE(shown, nullptr);
    // The user types until the loop has made this many rounds through the typing; the drive's
    // value changes as the first of them begins, and its answers take a while meanwhile.
    constexpr int RoundsTyped = 4;
    constexpr int KeyGapMs = 100;
    const QString answerDelay = QStringLiteral("fault delay 20");
    enum class Phase { Focusing, WaitingForThePoll, Typing, Typed } phase = Phase::Focusing;
    qsizetype typingFrom = -1, typingTo = -1;
    bool answered = false;
    int keysMade = -1; // every key, once the user has stopped
    QString textBefore;
    std::optional<InputArrivals> digits, backspaces;
    const auto keysTaken = [&] { return digits ? digits->presses() + backspaces->presses() : 0; };
    // The first key at once, inside the poll's wait; the rest from the user's hand.
    std::optional<UserHand> hand;
    const std::function<void()> type = [&] {
        digits.emplace(Qt::Key_1);
        backspaces.emplace(Qt::Key_Backspace);
        x.key("1");
        hand.emplace(KeyGapMs, [](XInput &keys, int n) { keys.key(n % 2 == 0 ? "BackSpace" : "1"); });
    };

    // The rounds through the typing; the rounds ended when the screen first showed the new
    // value, and whether the user still typed then.
    StatusRoundsThroughInput through;
    qsizetype changedAt = -1;
    QString valueBefore;
    int roundsToShow = -1;
    bool typingWhenShown = false;
    const StatusRounds watchRounds(*screen, [&](bool current, int) {
        through.round(current, keysTaken());
        if (changedAt >= 0 && roundsToShow < 0 && shown->text() != valueBefore) {
            roundsToShow = RoundEnds(changedAt);
            typingWhenShown = phase == Phase::Typing;
        }
    });

    QTimer steering;
    steering.setInterval(2);
    std::function<void()> typeDuringThePoll;
    bool clickedIn = false;
    QObject::connect(&steering, &QTimer::timeout, [&] {
        switch (phase) {
        case Phase::Focusing:
            // The user clicks into the field with the keypad in front (and the X server showing
            // the field where the program draws it), again when it was not.
            if (!KeptApart() || !InFront(keypad, keypad->REFEXT)) {
                clickedIn = false;
            } else if (ShownAsDrawn(keypad->REF1) && !std::exchange(clickedIn, true)) {
                x.click(keypad->REF1);
            }
            if (keypad->REF1->hasFocus() && x.hasKeyboard(keypad)) {
                EXPECT_EQ(sim.command(answerDelay), QStringLiteral("OK"));
                phase = Phase::WaitingForThePoll;
                typeDuringThePoll();
            }
            break;
        case Phase::WaitingForThePoll:
            // Counted from the drive's next answer: a request after the poll's.
            if (answered && SimRequestCount(sim) > madeAt) {
                typingFrom = SimRequestCount(sim);
                through.start(keysTaken());
                valueBefore = shown->text();
                sim.setReg(1, dcBus, uint16_t(dcBusAtStart + 123));
                changedAt = SimRequestCount(sim);
                phase = Phase::Typing;
            }
            break;
        case Phase::Typing:
            // A loop the typing holds back is given up on after a patient wait: the counts tell.
            if ((through.afterInput() >= RoundsTyped && roundsToShow >= 0) || through.countingFor(LoadedMachineWaitMs)) {
                typingTo = SimRequestCount(sim);
                hand->stop();
                keysMade = 1 + hand->steps();
                // Ends after a backspace: the field as it was.
                if (keysMade % 2 == 1) {
                    x.key("BackSpace");
                    ++keysMade;
                }
                x.sync();
                phase = Phase::Typed;
            }
            break;
        case Phase::Typed:
            break;
        }
    });

    Steps steps;
    steps.prepare = [&] { screen->Keypad->trigger(); };
    steps.ready = [&] {
        return KeypadShown() && Keypad.view.cref && keypad->REF1->isEnabled() && KeypadPolls(sessionStart) >= 2
               && KeptApart() && InFront(keypad, keypad->REFEXT);
    };
    steps.target = [keypad] { return keypad; };
    steps.input = type;
    steps.afterAnswer = [&] {
        answered = true;
        EXPECT_EQ(sim.command(answerDelay), QStringLiteral("OK"));
    };
    steps.makeInput = [&](Link, const std::function<void()> &input) {
        typeDuringThePoll = [&, input] { during.emplace(sim, x, input, GetParam(), steps.afterAnswer); };
        textBefore = keypad->REF1->text();
        steering.start();
    };
    // Every key has reached the field, and the new value is on the screen.
    steps.done = [&] {
        return phase == Phase::Typed && keysTaken() == keysMade && ShowsItsState() && ShownAsDrawn(shown);
    };
    steps.progress = [&] {
        return through.text() + ", keys made " + std::to_string(hand ? 1 + hand->steps() : 0) + ", taken "
               + std::to_string(keysTaken());
    };
    StatusRoundsThroughInput atDone;
    int typingRounds = 0, typingPolls = 0;
    QString textAtDone;
    std::string seen;
    steps.atDone = [&] {
        steering.stop();
        atDone = through;
        typingRounds = RoundEnds(typingFrom, typingTo);
        typingPolls = CompleteKeypadPolls(typingFrom, typingTo);
        textAtDone = keypad->REF1->text();
        seen = Seen();
        SaveScreenshot(QStringLiteral("status-typing-beside-the-keypad-") + RunName(Link::Poll) + QStringLiteral(".png"));
        EXPECT_EQ(sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
    };

    const bool ran = RunOnScreen(Link::Poll, steps);
    hand.reset();
    steering.stop();
    sim.command(QStringLiteral("fault none"));
    sim.setReg(1, dcBus, dcBusAtStart);
    ASSERT_TRUE(ran);
    RecordProperty("rounds typing", typingRounds);
    RecordProperty("keypad polls typing", typingPolls);
    std::cout << "typing " << keysMade << " keys: " << atDone.text() << "; in the simulator's log " << typingRounds
              << " rounds and " << typingPolls << " whole keypad polls" << std::endl;
    EXPECT_EQ(textAtDone, textBefore) << "every key acted";
    EXPECT_GE(atDone.afterInput(), RoundsTyped) << "the screen's rounds through the typing: " << atDone.text();
    EXPECT_EQ(atDone.cut(), 0) << "rounds that did not read everything: " << atDone.text();
    // Beside the screen the keypad polls between two of its rounds.
    EXPECT_GE(typingPolls, typingRounds - 1) << "the keypad's whole polls between the screen's " << typingRounds
                                             << " rounds while the user typed";
    EXPECT_GE(roundsToShow, 0) << "the new value shown";
    EXPECT_LE(roundsToShow, 2) << "the new value shown by the round after the change at the latest";
    EXPECT_TRUE(typingWhenShown) << "shown while the user typed";
    EXPECT_EQ(seen, Running());
    ExpectNoFailure();
}

INSTANTIATE_TEST_SUITE_P(Drive, SequencesDuringStatusLoop, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
