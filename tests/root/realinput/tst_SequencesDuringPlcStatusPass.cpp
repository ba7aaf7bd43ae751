// The PLC editor online: more than one thing the user does while its status pass waits for the
// drive's answer. Two drive commands clicked one after the other, or a click and a move away,
// give what the same input gives on an idle link: the first command runs once; a command
// clicked while another one runs is refused without a word, as the editor refuses it then.

#include "PlcEditorOnScreen.h"

#include "PLCEDIT2.h"
#include "PlcGridView.h"
#include "Ribbon.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <optional>

namespace R = Plc::Registers;

namespace {

// From its making, the answers of the drive wait at the simulator's gate until `until` holds;
// the status pass's own read (a silent drive's second try of it) is let go at once, so only
// what the user's input started waits. Then the drive answers as usual.
class CommandGate {
public:
    CommandGate(DriveSim &sim, Transport transport, std::function<bool()> until)
        : m_sim(sim), m_transport(transport), m_until(std::move(until))
    {
        EXPECT_EQ(sim.command(QStringLiteral("fault gate")), QStringLiteral("OK"));
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
        m_timer.start();
    }
    ~CommandGate() { open(); }
    CommandGate(const CommandGate &) = delete;
    CommandGate &operator=(const CommandGate &) = delete;

private:
    void check()
    {
        if (m_until())
            return open();
        const QStringList log = m_sim.requestLog();
        const LoggedRequest last = log.isEmpty() ? LoggedRequest{} : ParseLogged(log.last(), m_transport);
        if (last.function == 3 && last.first == R::RunControl)
            m_sim.command(QStringLiteral("release"));
    }
    void open()
    {
        if (!m_timer.isActive())
            return;
        m_timer.stop();
        EXPECT_EQ(m_sim.command(QStringLiteral("fault none")), QStringLiteral("OK"));
        m_sim.command(QStringLiteral("release"));
    }

    DriveSim &m_sim;
    Transport m_transport;
    std::function<bool()> m_until;
    QTimer m_timer;
};

class SequencesDuringPlcStatusPass : public PlcEditorOnScreen {
protected:
    // What the user met: the requests sent, the messages shown, the lamp after the next pass,
    // and the window the X server shows on top.
    struct Outcome {
        std::string requests;
        QStringList messages;
        QString lamp;
        QWidget *topmost = nullptr;
    };

    QToolButton *Button(const char *caption)
    {
        return RibbonButtonOf(*editor->Ribbon, editor->command(QString::fromLatin1(caption)));
    }

    // A point inside the status lamp, clear of its text and border: its colour as the editor
    // paints it, and as the X server shows it.
    QColor LampPainted() const
    {
        return editor->PLCSTATUS->grab().toImage().pixelColor(LampPoint());
    }
    QColor LampOnScreen() const
    {
        const QPoint at = editor->PLCSTATUS->mapToGlobal(LampPoint());
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }
    QPoint LampPoint() const { return {6, editor->PLCSTATUS->height() / 2}; }

    // Once the input's work is done: the editor's next pass shows the drive's state, on the
    // screen too.
    Outcome Seen(const QStringList &requests)
    {
        Outcome seen;
        seen.requests = WithoutTransactionIds(requests);
        seen.messages = answers.texts();
        pass();
        EXPECT_TRUE(WaitUntil([&] { return LampOnScreen() == LampPainted(); })) << "the screen shows the lamp";
        seen.lamp = editor->PLCSTATUS->text() + ' ' + LampOnScreen().name();
        // The X server shows the editor on top once it has taken every window away that opened.
        EXPECT_TRUE(WaitUntil(
            [&] { return OtherVisibleWindows({editor.get()}).isEmpty() && TopmostProgramWindow(x) == editor.get(); }));
        seen.topmost = TopmostProgramWindow(x);
        return seen;
    }

    // The input on the idle link; gated: the first answer of what it starts waits at the gate
    // until `until` holds.
    Outcome OnTheIdleLink(const std::function<void()> &input, const std::function<bool()> &done,
                          const std::function<bool()> &until = {})
    {
        answers.clear();
        sim.clearRequestLog();
        EXPECT_TRUE(ShowForInput(x, *editor));
        {
            std::optional<CommandGate> gate;
            if (until)
                gate.emplace(sim, transport, until);
            input();
            x.sync();
            EXPECT_TRUE(WaitUntil([&] { return Idle() && done(); }, InputDoneWithinMs))
                << "requests: " << sim.requestLog().join(" / ").toStdString();
        }
        return Seen(sim.requestLog());
    }

    // The same input while the status pass waits for the drive's answer.
    Outcome DuringThePass(const std::function<void()> &input, const std::function<bool()> &done,
                          const std::function<bool()> &until = {})
    {
        answers.clear();
        sim.clearRequestLog();
        const int logStart = SimRequestCount(sim);
        EXPECT_TRUE(ShowForInput(x, *editor));
        std::optional<CommandGate> gate;
        QStringList fromThePoll;
        {
            const RealInputDuringPoll during(sim, x, input, GetParam(), [&] {
                if (until)
                    gate.emplace(sim, transport, until);
            });
            pass(); // run to its end: the input comes while it waits
            EXPECT_TRUE(during.delivered());
            EXPECT_TRUE(during.taken()) << "the input waited for the pass's answer" << during.untaken();
            EXPECT_TRUE(WaitUntil([&] { return Idle() && done(); }, InputDoneWithinMs))
                << "asked: " << answers.texts().join('|').toStdString()
                << "; requests: " << sim.requestLog().join(" / ").toStdString();
            fromThePoll = FromThePollOn(sim, during, GetParam(), logStart);
        }
        gate.reset();
        EXPECT_FALSE(fromThePoll.isEmpty());
        if (!fromThePoll.isEmpty()) {
            const LoggedRequest poll = ParseLogged(fromThePoll.first(), transport);
            EXPECT_TRUE(poll.function == 3 && poll.first == R::RunControl) << "the pass's first read";
        }
        return Seen(fromThePoll.mid(1));
    }

    static void ExpectTheSame(const Outcome &during, const Outcome &idle)
    {
        EXPECT_EQ(during.requests, idle.requests)
            << "the pass's request, then what the idle link sent, nothing between";
        EXPECT_EQ(during.messages, idle.messages);
        EXPECT_EQ(during.lamp, idle.lamp);
        EXPECT_EQ(during.topmost, idle.topmost);
    }

    // An input of more than one step waits for a window to be ready for the next, and may be
    // made again once when nothing of it reached the program: each wait as patient as any.
    static constexpr int InputDoneWithinMs = 2 * LoadedMachineWaitMs;

    bool Stopped() { return sim.reg(1, R::RunControl) == R::RunControlStop; }
    void RunAgain() { sim.setReg(1, R::RunControl, R::RunControlRun); }
};

} // namespace

// Stop, and Start clicked right after it: the two clicks are held together; Stop's first answer
// waits until Start has been clicked, so Start comes while Stop runs, on the idle link as
// during the pass.
TEST_P(SequencesDuringPlcStatusPass, StartClickedWhileStopRunsIsRefusedAsOnAnIdleLink)
{
    QToolButton *stop = Button("PLC Stop");
    QToolButton *start = Button("PLC Start");
    ASSERT_TRUE(stop && start);
    int stops = 0, starts = 0;
    QObject::connect(stop->defaultAction(), &QAction::triggered, [&] { ++stops; });
    QObject::connect(start->defaultAction(), &QAction::triggered, [&] { ++starts; });
    const auto clicks = [&] {
        x.click(stop);
        x.click(start);
    };
    const auto done = [&] { return Stopped() && stops == 1 && starts == 1; };
    const auto startClicked = [&] { return starts > 0; };

    const Outcome idle = OnTheIdleLink(clicks, done, startClicked);
    ASSERT_EQ(stops, 1);
    ASSERT_EQ(starts, 1);
    ASSERT_FALSE(idle.requests.empty());
    EXPECT_EQ(idle.lamp, QStringLiteral("STOP #ff0000")) << "Start did not run: the lamp red";
    EXPECT_TRUE(idle.messages.isEmpty()) << "the editor refuses without a word: "
                                         << idle.messages.join('|').toStdString();
    EXPECT_EQ(idle.topmost, editor.get());
    RunAgain();

    stops = starts = 0;
    const Outcome during = DuringThePass(clicks, done, startClicked);
    SaveScreenshot(GetParam() == DriveAnswer::Gated ? QStringLiteral("plc-stop-then-start-answering.png")
                                                : QStringLiteral("plc-stop-then-start-silent.png"));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(starts, 1);
    ExpectTheSame(during, idle);
    RunAgain();
}

// Stop clicked, and the pointer moved off the button before the pass's answer came: Stop runs
// once, as it does on the idle link.
TEST_P(SequencesDuringPlcStatusPass, AClickThenAMoveAwayRunsTheCommandOnce)
{
    QToolButton *stop = Button("PLC Stop");
    ASSERT_NE(stop, nullptr);
    int stops = 0;
    QObject::connect(stop->defaultAction(), &QAction::triggered, [&] { ++stops; });
    const QWidget *ladder = editor->PLCGRID->viewport();
    // The points are worked out once the editor's layout has followed the window manager's
    // placing and sizing of it: the X server shows the editor at the ladder's centre (Qt's frame
    // of the window can stay stale when a loaded window manager frames it late).
    const auto ladderCentre = [ladder] { return ladder->mapToGlobal(ladder->rect().center()); };
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindowAt(x, ladderCentre()) == editor.get(); })) << [&] {
        const auto text = [](QRect r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        const QPoint centre = ladderCentre();
        const QPoint inEditor = ladder->mapTo(editor.get(), QPoint());
        const QWidget *at = ProgramWindowAt(x, centre);
        return "the ladder's centre " + std::to_string(centre.x()) + "," + std::to_string(centre.y())
               + " not on the editor: its frame " + text(editor->frameGeometry()) + ", inside " + text(editor->geometry())
               + ", the ladder at " + std::to_string(inEditor.x()) + "," + std::to_string(inEditor.y())
               + " in it, the X server shows there " + (at ? at->metaObject()->className() : "none of the program's windows");
    }();
    // The frame Qt has, or at least the window inside it where that frame is stale.
    const QRect editorFrame = editor->frameGeometry().united(editor->geometry());
    const QRect screen = editor->screen()->geometry();
    const struct {
        const char *name;
        QPoint to;
        bool onTheEditor;
    } cases[] = {
        {"onto the ladder", ladderCentre(), true},
        {"off the editor",
         QPoint(editorFrame.right() < screen.right() - 10 ? screen.right() - 5 : screen.left() + 5,
                editorFrame.bottom() < screen.bottom() - 10 ? screen.bottom() - 5 : screen.top() + 5),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ProgramWindowAt(x, c.to) == editor.get(), c.onTheEditor);
        const auto input = [&] {
            x.click(stop);
            x.moveTo(c.to);
        };
        const auto done = [&] { return Stopped() && stops == 1; };

        stops = 0;
        const Outcome idle = OnTheIdleLink(input, done);
        ASSERT_EQ(stops, 1);
        ASSERT_FALSE(idle.requests.empty());
        EXPECT_EQ(idle.lamp, QStringLiteral("STOP #ff0000"));
        RunAgain();

        stops = 0;
        const Outcome during = DuringThePass(input, done);
        EXPECT_EQ(stops, 1);
        ExpectTheSame(during, idle);
        RunAgain();
    }
}

// A coil double-clicked, and 0.6 s later Escape pressed or the dialog's Cancel clicked: the
// coil's dialog opens once, takes the closing input and closes, as on the idle link.
TEST_P(SequencesDuringPlcStatusPass, ADoubleClickOnACoilThenEscapeOrCancelClosesItsDialog)
{
    QWidget *ladder = editor->PLCGRID->viewport();
    const QPoint coil = editor->PLCGRID->visualRect(editor->PLCGRID->model()->index(0, Plc::OutputCell)).center();
    const DoubleClickTimeOfABusyMachine doubleClickTime;
    // The coil and function-block dialog's openings (it is made at its first).
    struct DialogOpenings : QObject {
        int count = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<TPLCEDITFORM2 *>(watched))
                ++count;
            return false;
        }
    } openings;
    qApp->installEventFilter(&openings);
    const auto cancelAt = [] { return PLCEDITFORM2->CancelButton->mapToGlobal(PLCEDITFORM2->CancelButton->rect().center()); };
    // The closing input comes 0.6 s after the double-click, once the user sees the dialog ready
    // for it: on a loaded machine the dialog may take longer to reach the screen, or to be given
    // the keyboard, and the input waits for it as the user would. A click on Cancel is aimed
    // where the user sees it.
    const struct {
        const char *name;
        std::function<bool()> ready;
        std::function<void()> close;
        std::function<QPoint()> aimedAt;
    } cases[] = {
        {"Escape", [&] { return ShowForKeys(x, *PLCEDITFORM2); }, [&] { x.key("Escape"); },
         [] { return PLCEDITFORM2->mapToGlobal(PLCEDITFORM2->rect().center()); }},
        {"a click on Cancel",
         [&] {
             return ShowForInputAt(x, *PLCEDITFORM2, cancelAt())
                    && WaitUntil([] { return ShownAsDrawn(PLCEDITFORM2->CancelButton); });
         },
         [&] { x.click(PLCEDITFORM2->CancelButton); }, cancelAt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dialogTitle = QStringLiteral("Add/Edit Contact or Coil");
        int closings = 0;
        bool readyForIt = false;
        std::optional<InputTakers> takers;
        qsizetype takenBefore = 0; // presses taken before the closing input
        InputMadeAgain closingAgain;
        // A dialog that the closing input missed (made again once meanwhile) is closed all the
        // same, so that the test ends and says what it saw.
        constexpr int MissedAfterMs = LoadedMachineWaitMs * 3 / 4;
        bool missed = false;
        std::string whenMissed;
        QTimer missedWatch;
        missedWatch.setSingleShot(true);
        missedWatch.setInterval(MissedAfterMs);
        QObject::connect(&missedWatch, &QTimer::timeout, [&] {
            if (PLCEDITFORM2 && PLCEDITFORM2->isVisible()) {
                missed = true;
                whenMissed = "the dialog still open " + std::to_string(MissedAfterMs / 1000) + " s after the closing input; "
                             + InputStanding(x, c.aimedAt()).text() + "; " + takers->text();
                PLCEDITFORM2->reject();
            }
        });
        QTimer closing;
        closing.setInterval(10);
        QObject::connect(&closing, &QTimer::timeout, [&] {
            if (closings > 0) {
                // Nothing of it reached the program, whose dialog was open to it: once more.
                if (PLCEDITFORM2 && PLCEDITFORM2->isVisible())
                    closingAgain(x, takers->took.size() > takenBefore, c.aimedAt(), c.close, PLCEDITFORM2);
                return;
            }
            if (!(PLCEDITFORM2 && PLCEDITFORM2->isVisible()))
                return;
            ++closings;
            readyForIt = c.ready();
            takenBefore = takers->took.size();
            c.close();
            x.sync();
            closingAgain.made();
            missedWatch.start();
        });
        const auto input = [&] {
            x.doubleClick(ladder, coil);
            QTimer::singleShot(600, &closing, qOverload<>(&QTimer::start));
        };
        const auto done = [&] { return openings.count == 1 && closings == 1 && !PlcOutputDialogOpen; };
        // What the closing input met: taken by the dialog, which alone closed.
        const auto expectTheDialogClosedOnIt = [&] {
            EXPECT_TRUE(readyForIt) << "the dialog was not ready for the closing input: " << takers->text();
            EXPECT_FALSE(missed) << whenMissed;
            EXPECT_EQ(takers->took.mid(takenBefore).join(QStringLiteral(", ")).toStdString(), dialogTitle.toStdString())
                << "what took the closing input; " << takers->text();
            EXPECT_EQ(takers->closed.join(QStringLiteral(", ")).toStdString(), dialogTitle.toStdString())
                << "what closed; " << takers->text();
        };
        const auto run = [&](bool duringThePass) {
            SCOPED_TRACE(duringThePass ? "during the pass" : "idle");
            openings.count = closings = 0;
            readyForIt = missed = false;
            closingAgain = InputMadeAgain();
            takers.emplace();
            const Outcome outcome = duringThePass ? DuringThePass(input, done) : OnTheIdleLink(input, done);
            missedWatch.stop();
            closing.stop();
            EXPECT_EQ(openings.count, 1) << takers->text();
            expectTheDialogClosedOnIt();
            return outcome;
        };

        const Outcome idle = run(false);
        EXPECT_EQ(idle.topmost, editor.get());
        const Outcome during = run(true);
        // The pass reads on after its first answer: only what the user sees is compared.
        EXPECT_EQ(during.messages, idle.messages);
        EXPECT_EQ(during.lamp, idle.lamp);
        EXPECT_EQ(during.topmost, idle.topmost);
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, SequencesDuringPlcStatusPass,
                         ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent), DriveAnswerCaseName);
