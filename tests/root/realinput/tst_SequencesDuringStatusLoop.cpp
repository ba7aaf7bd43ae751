// The Status and Fault Diagnoses screen running its loop, alone or with the keypad beside it:
// input of more than one step, whose later steps meet what the earlier ones opened, closed or
// stopped. Each sequence is made once with the link idle (in the loop's pause after a round,
// or between the keypad's polls) and then while a poll's request waits for the drive; the
// screen must show the same both times.

#include "RealInputScreens.h"

#include "CommErr.h"
#include "StatusDisplay.h"
#include "WinView3.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPrintPreviewDialog>
#include <QTabBar>

#include <optional>
#include <utility>

namespace {

enum class Link { Idle, Poll };

// Counts the key presses of one key that reach the program, and which of them the X server
// repeated.
class KeyPresses : public QObject {
public:
    explicit KeyPresses(int key) : m_key(key) { QCoreApplication::instance()->installEventFilter(this); }
    int presses() const { return m_presses; }
    int repeats() const { return m_repeats; }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Counted once, where the window system hands the key to the window.
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow *>(watched)
            && static_cast<QKeyEvent *>(event)->key() == m_key) {
            ++m_presses;
            m_repeats += static_cast<QKeyEvent *>(event)->isAutoRepeat() ? 1 : 0;
        }
        return false;
    }

private:
    int m_key;
    int m_presses = 0;
    int m_repeats = 0;
};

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
    }

    // What the user does, and when it has acted.
    struct Steps {
        bool loop = true;                  // Diagnostics On first
        std::function<void()> prepare;     // once the loop reads (or the screen is shown)
        std::function<bool()> ready;       // what prepare opened is there
        std::function<QWidget *()> target; // brought to the front for the input; null: nothing
        std::function<void()> input;       // its later steps may come by a timer
        std::function<bool()> inputIn;     // idle: the program has the input, the pause ends
        // Instead of the loop's pause (idle) or the next poll request: makes input itself.
        std::function<void(Link, const std::function<void()> &input)> makeInput;
        std::function<bool()> done;        // what the input does, on the screen
        std::function<void()> atDone;
        std::function<bool()> settled;     // after atDone: nothing more is to come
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
        currentLink = link;
        finishing = false;
        sessionStart = sim.requestLog().size();
        const ScreenCommands status = Diagnostics();
        const std::function<void()> made = [this, input = steps.input] {
            inputMade = true;
            madeAt = SimRequestCount(sim);
            sinceInput.start();
            input();
        };
        Session session;
        session.then("the screen", status.shown, [&] {
            EXPECT_TRUE(ShowForInput(*screen));
            if (steps.loop)
                status.start();
        });
        session.then("its loop", [&] { return !steps.loop || (status.running() && ScreenReads(sessionStart) >= 2); },
                     [&] {
                         if (steps.prepare)
                             steps.prepare();
                     });
        session.then("ready", [&] { return !steps.ready || steps.ready(); }, [&] {
            if (QWidget *target = steps.target ? steps.target() : screen) {
                EXPECT_TRUE(ShowForInput(*target));
            }
            if (steps.makeInput) {
                steps.makeInput(link, made);
            } else if (link == Link::Idle) {
                pauseOver = steps.inputIn ? steps.inputIn : steps.done;
                inThePause = made;
            } else {
                during.emplace(sim, x, made, GetParam());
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
        bool finished = session.run([&] { main->command(QString::fromLatin1(status.command))->trigger(); }, Unwind());
        // The screen closed by the input: what the rest of it does comes after.
        if (finished && steps.closesTheScreen) {
            finished = WaitUntil(carriedOut);
            if (finished)
                atDone();
        }
        EXPECT_TRUE(finished) << "waiting for " << session.waitingFor().toStdString() << "; asked: "
                              << answers.texts().join('|').toStdString() << "; requests since: "
                              << SimRequestCount(sim) - before << ", the last: "
                              << sim.requestLog().mid(std::max(before, SimRequestCount(sim) - 8)).join(" / ").toStdString();
        inThePause = {};
        return finished;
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
    // `from` on, in order.
    std::string ControlWrites(qsizetype from) const
    {
        QStringList writes;
        const QList<MonitorRequest> all = Requests();
        for (qsizetype i = std::max<qsizetype>(from, 0); i < all.size(); ++i) {
            const MonitorRequest &r = all[i];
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
    // The screen and the keypad side by side: moved apart while one covers the other; true
    // once neither does.
    bool KeptApart() const
    {
        TOperatorPanel *keypad = OperatorPanelWindow();
        if (!keypad->frameGeometry().intersects(screen->frameGeometry()))
            return true;
        screen->move(0, 0);
        keypad->move(screen->frameGeometry().right() + 1, 0);
        return false;
    }

    static constexpr int RunSource = 2;
    static constexpr int FrequencySource = 5;

    TStatFault *screen = nullptr;
    Link currentLink = Link::Idle;
    bool finishing = false; // the session stops the loop and closes the screen now
    qsizetype sessionStart = 0; // the simulator's log when the screen was opened
    // The idle run's input, made in the loop's next pause, which lasts until pauseOver().
    std::function<void()> inThePause;
    std::function<bool()> pauseOver;
    bool inputMade = false;
    int madeAt = -1; // requests the simulator had received when the input was made
    QElapsedTimer sinceInput;
};

} // namespace

TEST_P(SequencesDuringStatusLoop, DiagnosticsOffWithThePointerMovedOffAtOnceStopsTheLoop)
{
    int offClicks = 0;
    QObject::connect(screen->StopB1, &QPushButton::clicked, [&] { offClicks += finishing ? 0 : 1; });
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

    for (const Link link : {Link::Idle, Link::Poll}) {
        SCOPED_TRACE(RunName(link).toStdString());
        offClicks = 0;
        if (!RunOnScreen(link, steps))
            continue;
        EXPECT_EQ(offClicks, 1);
        EXPECT_EQ(seen, Stopped());
        EXPECT_EQ(ScreenReads(AfterThePoll()), 0) << "no round after the click";
    }
    ExpectNoFailure();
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
    QObject::connect(screen->StopB, &QAction::triggered, [&] { offs += finishing ? 0 : 1; });
    QObject::connect(screen->StopB1, &QPushButton::clicked, [&] { offs += finishing ? 0 : 1; });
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
        return !screen->isVisible() && QApplication::activeWindow() == main.get() && TopmostProgramWindow(x) == main.get();
    };
    closeThenAltK.atDone = [&] { seen.append(StatusActive ? QStringLiteral("loop running") : QStringLiteral("loop stopped")); };

    const struct {
        const char *name;
        bool keypadWarning;
        const Steps &steps;
        std::string idle;
    } cases[] = {
        {"Print preview, then F7: F7 does not reach the screen behind the preview", false, previewThenF7,
         "preview, loop running / " + Running()},
        {"Close, then Alt+K: no keypad without its warning, nothing behind", true, closeThenAltK, "loop stopped"},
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

TEST_P(SequencesDuringStatusLoop, AKeyHeldDownCostsTheLoopNoRoundsAndTheScreenShowsTheDrive)
{
    // A letter does nothing on the screen: the X server repeats it for as long as it is down.
    const uint16_t dcBus = RegisterOf(Signal(deiDcBusVoltage));
    const uint16_t dcBusAtStart = uint16_t(sim.reg(1, dcBus));
    const uint16_t dcBusChanged = uint16_t(dcBusAtStart + 123);
    QLabel *shown = screen->label(QStringLiteral("U05"));
    ASSERT_NE(shown, nullptr);
    std::optional<KeyPresses> presses;
    bool changed = false;
    QString textBefore;
    // The drive's value changes once the key repeats.
    QTimer drive;
    drive.setInterval(2);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        if (inputMade && !changed && presses && presses->repeats() >= 1) {
            textBefore = shown->text();
            sim.setReg(1, dcBus, dcBusChanged);
            changed = true;
        }
    });
    drive.start();
    // The user holds the key at least this long (the X server's repeats start after 660 ms).
    constexpr int HeldMs = 3000;
    int readsWhileDown = 0, repeatsWhileDown = 0;
    QString valueWhileDown;
    std::string seen;
    std::optional<XInput::Pressed> held;

    Steps steps;
    steps.input = [&] {
        presses.emplace(Qt::Key_A);
        held.emplace(x, "a");
    };
    steps.inputIn = [&] { return presses && presses->presses() >= 1; };
    // Rounds go on under the repeats, and the new value is on the screen while the key is down.
    steps.done = [&] {
        return sinceInput.hasExpired(HeldMs) && presses->repeats() >= 3 && ScreenReads(madeAt) >= 4 && changed
               && shown->text() != textBefore && TopmostProgramWindow(x) == screen && ShowsItsState()
               && ShownAsDrawn(shown);
    };
    steps.atDone = [&] {
        readsWhileDown = ScreenReads(madeAt);
        repeatsWhileDown = presses->repeats();
        valueWhileDown = shown->text();
        seen = Seen();
        held.reset();
        x.sync();
    };

    QString idleValue;
    for (const Link link : {Link::Idle, Link::Poll}) {
        SCOPED_TRACE(RunName(link).toStdString());
        sim.setReg(1, dcBus, dcBusAtStart);
        changed = false;
        presses.reset();
        const bool ran = RunOnScreen(link, steps);
        held.reset(); // up before the next run, also when this one never got to atDone
        if (!ran)
            continue;
        EXPECT_GE(repeatsWhileDown, 3) << "the X server repeated the key";
        EXPECT_GE(readsWhileDown, 4);
        EXPECT_EQ(seen, Running());
        if (link == Link::Idle)
            idleValue = valueWhileDown;
        else
            EXPECT_EQ(valueWhileDown.toStdString(), idleValue.toStdString());
    }
    sim.setReg(1, dcBus, dcBusAtStart);
    ExpectNoFailure();
}

TEST_P(SequencesDuringStatusLoop, DiagnosticsOffThenOnBesideTheKeypadRunsTheLoopAgain)
{
    int offClicks = 0, ons = 0;
    qsizetype onAt = -1; // the log when On acted
    QObject::connect(screen->StopB1, &QPushButton::clicked, [&] { offClicks += finishing ? 0 : 1; });
    // On acts as it disables itself (its click's signal comes only once a loop it starts has
    // ended; the window manager can hand over the release long after the press).
    const EnabledChanges onActs(screen->StartB1, [&](bool enabled) {
        if (enabled || !inputMade || offClicks == 0)
            return;
        ++ons;
        onAt = sim.requestLog().size();
    });
    // The user's pause between Off and On.
    constexpr int GapMs = 300;
    std::string seen;
    int pollsBeforeTheFirstRound = -1;
    const auto firstRoundAfter = [this](qsizetype from) {
        const QList<MonitorRequest> all = Requests();
        for (qsizetype i = std::max<qsizetype>(from, 0); i < all.size(); ++i) {
            if (all[i].function == 3 && all[i].count >= 2 && all[i].first >= 9472)
                return i;
        }
        return qsizetype(-1);
    };

    Steps steps;
    steps.prepare = [&] { screen->Keypad->trigger(); };
    steps.ready = [&] { return KeypadShown() && KeypadPolls(sessionStart) >= 2 && KeptApart(); };
    steps.input = [&] {
        x.click(screen->StopB1);
        QTimer::singleShot(GapMs, screen, [&] {
            x.click(screen->StartB1);
            x.sync();
        });
    };
    steps.inputIn = [&] { return offClicks > 0; };
    steps.done = [&] {
        return ons == 1 && firstRoundAfter(onAt) >= 0 && ScreenReads(onAt) >= 2 && KeypadShown()
               && ShowsItsState();
    };
    steps.atDone = [&] {
        seen = Seen();
        pollsBeforeTheFirstRound = KeypadPolls(onAt) - KeypadPolls(firstRoundAfter(onAt));
    };

    for (const Link link : {Link::Idle, Link::Poll}) {
        SCOPED_TRACE(RunName(link).toStdString());
        offClicks = ons = 0;
        onAt = -1;
        if (!RunOnScreen(link, steps))
            continue;
        EXPECT_EQ(offClicks, 1);
        EXPECT_EQ(seen, Running());
        EXPECT_EQ(pollsBeforeTheFirstRound, 1) << "the loop's first round follows one keypad poll";
    }
    ExpectNoFailure();
}

TEST_P(SequencesDuringStatusLoop, AKeypadKeyMadeBeforeTheErrorQuestionActsAsOnAnIdleLink)
{
    SerialControlOn();
    TOperatorPanel *keypad = OperatorPanelWindow();
    int offs = 0, keypadOffs = 0;
    QObject::connect(screen->StopB, &QAction::triggered, [&] { offs += finishing ? 0 : 1; });
    QObject::connect(screen->StopB1, &QPushButton::clicked, [&] { offs += finishing ? 0 : 1; });
    QObject::connect(keypad->Off1, &QAction::triggered, [&] { ++keypadOffs; });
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

INSTANTIATE_TEST_SUITE_P(Drive, SequencesDuringStatusLoop, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
