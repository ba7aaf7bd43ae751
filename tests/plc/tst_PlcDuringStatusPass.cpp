// The PLC editor's status pass waits for the drive with the event loop running: its drive
// commands clicked meanwhile run right after the answer on the wire, the rest of the pass giving
// way; what the user does during a pass acts as it does on an idle link; closing the editor or
// its dialog ends the pass on its way. The status lamp never says "OFF" because of another poll
// (the main window's heartbeat keeps quiet while the editor's passes serve its coil and
// function-block dialog, and a pass that finds the link in use shows nothing).

#include "PlcSimFixture.h"

#include "ActInsideWait.h"
#include "InputDuringPoll.h"
#include "LinkHold.h"
#include "ModalHelper.h"
#include "PLCEDIT2.h"
#include "PlcGridView.h"
#include "Ribbon.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

using namespace Plc;
namespace R = Plc::Registers;

namespace {

class PlcDuringStatusPass : public PlcSimEditorTest {
protected:
    void SetUp() override
    {
        PlcSimEditorTest::SetUp();
        // An answer kept back until the input must never look like a silent drive.
        link.CloseLink();
        ChooseLink(300);
        GoOnline();
        show();
        ASSERT_TRUE(stopStatusPasses()); // passes when the test says so
        program();
        runningPlc();
        sim.setReg(1, R::RunMode, R::RunModePlc);
    }
    void TearDown() override
    {
        PlcOutputDialogOpen = false;
        PlcSimEditorTest::TearDown();
    }

    void ClickRibbon(const char *caption)
    {
        QAction *command = editor->command(QString::fromLatin1(caption));
        ASSERT_NE(command, nullptr) << caption;
        const QList<QToolButton *> buttons = editor->Ribbon->buttonsOf(command);
        ASSERT_FALSE(buttons.isEmpty()) << caption;
        SystemInput::Click(buttons.first());
    }

public:
    // What the user met after some input: the requests it sent, the messages shown, the lamp
    // after the next pass, whether the coil and function-block dialog is still open.
    struct Outcome {
        QStringList requests;
        QStringList messages;
        QString lamp;
        bool dialogOpen = false;
        bool operator==(const Outcome &) const = default;
    };

protected:
    // The input, on the idle link or while the status pass's first read waits for its answer;
    // done: the input's work is over; met: what the input has met so far, for a failure to say.
    // With held, the simulator keeps the answers to the input's requests until held() is true:
    // the rest of the input is taken while the command its start clicked waits, however late a
    // starved test gets there.
    Outcome Seen(bool duringThePass, const std::function<void()> &input, const std::function<bool()> &done,
                 const std::function<QString()> &met, const std::function<bool()> &held)
    {
        answers.clear();
        sim.clearRequestLog();
        std::optional<ActInsideWait> release;
        const auto give = [&] {
            if (held) {
                EXPECT_EQ(sim.command("fault gate"), "OK");
                release.emplace(held, [this] {
                    EXPECT_EQ(sim.command("fault none"), "OK");
                    EXPECT_TRUE(sim.command("release").startsWith("OK"));
                });
            }
            input();
        };
        if (duringThePass) {
            const InputWhilePollWaits during(sim, give);
            pass();
            EXPECT_TRUE(during.delivered());
        } else {
            // The input's first answer comes late, as the pass's does: what comes next is
            // taken in while it waits.
            if (!held) {
                EXPECT_EQ(sim.command("fault delay 150"), "OK");
            }
            give();
            SystemInput::Flush();
        }
        EXPECT_TRUE(WaitUntil([&] {
            return !SystemInput::Pending() && editor->guard().state() == acsIdle && TLinkHold::LinkIdle() && done();
        })) << "asked: " << answers.texts().join('|').toStdString() << "; met: " << met().toStdString();
        if (release) {
            EXPECT_TRUE(release->acted()) << "the input's answers were kept to the end";
        }
        EXPECT_EQ(sim.command("fault none"), "OK");
        Outcome seen;
        const QList<LoggedRequest> requests = Requests();
        if (duringThePass && !requests.isEmpty()) {
            EXPECT_EQ(requests.first().first, R::RunControl) << "the pass's first read";
        }
        // The pass's own reads left out: the input's requests are compared.
        for (const LoggedRequest &r : requests) {
            if (!(r.function == 3 && (r.first == R::RunControl || r.first == R::StatusWords)))
                seen.requests << QStringLiteral("%1:%2:%3").arg(r.function).arg(r.first, 4, 16).arg(r.value);
        }
        seen.messages = answers.texts();
        seen.dialogOpen = PlcOutputDialogOpen;
        pass();
        seen.lamp = editor->PLCSTATUS->text();
        return seen;
    }

    // The lamp's text, as a failure prints it.
    std::string lamp() const { return editor->PLCSTATUS->text().toStdString(); }

    WireTrace wire{link.Modbus()};
};

void PrintTo(const PlcDuringStatusPass::Outcome &o, std::ostream *os)
{
    *os << "requests " << o.requests.join(' ').toStdString() << "; messages " << o.messages.join('|').toStdString()
        << "; lamp " << o.lamp.toStdString() << (o.dialogOpen ? "; dialog open" : "");
}

} // namespace

TEST_F(PlcDuringStatusPass, ADriveCommandClickedDuringThePassRunsOnceTheAnswerIsIn)
{
    uint16_t written = 0;
    const struct {
        const char *caption;
        std::function<void()> prepare;
        std::function<bool()> done;
    } cases[] = {
        {"Read PLC Logic",
         [&] {
             sim.setReg(1, R::LadderImage, 0x1200); // I3 in rung 1
             answers.answer(MessageButton::No);     // the edits are not saved first
         },
         [] { return VarPlc.cell(1, 1).number() == 3; }},
        {"PLC Stop", {}, [&] { return sim.reg(1, R::RunControl) == R::RunControlStop; }},
        {"PLC Start", {}, [&] { return sim.reg(1, R::RunControl) == R::RunControlRun; }},
        {"Write PLC Logic",
         [&] {
             PutPlcCell(1, 1, Contact::InputNO, 5);
             for (const R::TransferRequest &request : R::TransferRequests()) {
                 if (request.first == R::LadderImage)
                     written = EncodeDriveImage(VarPlc.PlcLadder, 0).image.requestWords(request).value(0);
             }
             ASSERT_NE(written, 0);
             sim.setReg(1, R::LadderImage, 0);
         },
         [&] { return sim.reg(1, R::LadderImage) == written && sim.reg(1, R::RunControl) == R::RunControlRun; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        if (c.prepare)
            c.prepare();
        answers.clear();
        sim.clearRequestLog();
        wire.clear();
        {
            const InputWhilePollWaits during(sim, [&] { ClickRibbon(c.caption); }, &wire);
            pass();
            ASSERT_TRUE(during.delivered());
        }
        ASSERT_TRUE(WaitUntil(
            [&] { return !SystemInput::Pending() && editor->guard().state() == acsIdle && TLinkHold::LinkIdle() && c.done(); }))
            << "asked: " << answers.texts().join('|').toStdString() << "; on the wire: " << wire.text().toStdString();
        const QList<LoggedRequest> requests = DistinctRequests();
        ASSERT_GE(requests.size(), 2);
        EXPECT_EQ(requests[0].first, R::RunControl) << "the pass's first read";
        EXPECT_NE(requests[1].first, R::StatusWords) << "the rest of the pass gave way";
        wire.expectInputWaitedForTheAnswer();
        for (const QString &text : answers.texts())
            EXPECT_NE(text, LinkBusyText());
        EXPECT_NE(lamp(), "OFF");
    }
}

// The status passes serve the open coil and function-block dialog while the main window's
// heartbeat ticks fast and every answer comes late: twenty passes, and the lamp never shows
// "OFF" while the drive answers; the heartbeat sends nothing meanwhile.
TEST_F(PlcDuringStatusPass, TheLampStaysOnWhileTheCoilDialogIsOpen)
{
    showMainWindow();
    editor->activateWindow();
    link.CloseLink();
    GoOnline();
    pass();
    ASSERT_EQ(lamp(), "RUN");
    main->Timer2->start(15);
    editor->drive().PLCStatusTimer->start(40);
    ASSERT_EQ(sim.command("fault delay 50"), "OK");

    int offSamples = 0, samples = 0, heartbeatPolls = 0, passes = 0;
    qsizetype logAtOpen = -1;
    QTimer sample;
    sample.setInterval(2);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        if (!PlcOutputDialogOpen || logAtOpen < 0)
            return;
        ++samples;
        if (editor->PLCSTATUS->text() == QStringLiteral("OFF"))
            ++offSamples;
        passes = reads(R::RunControl, logAtOpen);
        if (passes >= 20) {
            heartbeatPolls = reads(3329, logAtOpen);
            if (auto *dialog = qobject_cast<TPLCEDITFORM2 *>(QApplication::activeModalWidget()))
                dialog->CancelButton->click();
        }
    });
    sample.start();
    WhenModal<TPLCEDITFORM2>([&](TPLCEDITFORM2 *) { logAtOpen = sim.requestLog().size(); });
    editor->grid().setCurrent(1, OutputCell);
    editor->PLCGRIDDblClick(); // the Q1 coil's dialog, until twenty passes are seen
    sample.stop();

    ASSERT_GE(passes, 20);
    EXPECT_GT(samples, 0);
    EXPECT_EQ(offSamples, 0);
    EXPECT_EQ(heartbeatPolls, 0);
    EXPECT_FALSE(PlcOutputDialogOpen);
}

// A pass that comes while another poll's request is on the wire neither reads nor shows
// anything: the lamp keeps what the last pass read. The simulator keeps the other poll's
// answer until the pass has run, however late a starved test gets to it.
TEST_F(PlcDuringStatusPass, APassThatFindsTheLinkInUseShowsNothing)
{
    pass();
    ASSERT_EQ(lamp(), "RUN");
    sim.setReg(1, R::RunControl, R::RunControlStop);
    sim.clearRequestLog();
    ASSERT_EQ(sim.command("fault gate"), "OK");
    std::string lampInside;
    {
        const ActInsideWait inside([this] { return link.Busy(); }, [&] {
            pass();
            lampInside = lamp();
            EXPECT_EQ(sim.command("fault none"), "OK");
            EXPECT_TRUE(sim.command("release").startsWith("OK"));
        });
        const TLinkPoll poll; // another poll, the keypad's say
        uint16_t version = 0;
        EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr));
        ASSERT_TRUE(inside.acted()) << "the other poll's read ended before the pass came";
    }
    EXPECT_EQ(lampInside, "RUN");
    EXPECT_EQ(DistinctRequests().size(), 1) << "only the other poll's request";
    pass();
    EXPECT_EQ(lamp(), "STOP") << "the next pass reads again";
}

// A tick starts the pass and returns while the pass waits for the drive; a tick that comes
// meanwhile starts no second pass. The simulator keeps the pass's first answer until then.
TEST_F(PlcDuringStatusPass, ATickWhileThePassWaitsStartsNone)
{
    ASSERT_EQ(sim.command("fault gate"), "OK");
    sim.clearRequestLog();
    editor->drive().PLCStatusTimerTimer();
    EXPECT_TRUE(editor->drive().StatusPassRunning()) << "the tick returned before the pass's answers";
    ASSERT_TRUE(WaitUntil([&] { return link.BusyInBackgroundTask(); }));
    editor->drive().PLCStatusTimerTimer();
    ASSERT_EQ(sim.command("fault none"), "OK");
    ASSERT_TRUE(sim.command("release").startsWith("OK"));
    ASSERT_TRUE(WaitUntil([&] { return !editor->drive().StatusPassRunning(); }));
    EXPECT_EQ(reads(R::RunControl), 1) << "one pass";
    EXPECT_EQ(reads(R::StatusWords), 1);
    EXPECT_EQ(lamp(), "RUN");
}

// The editor, or its coil and function-block dialog, closed while the pass waits for the
// drive's answer: the pass ends with it, shows nothing and sends nothing more.
TEST_F(PlcDuringStatusPass, ClosingTheEditorOrItsDialogEndsThePassOnItsWay)
{
    using Field = TPLCEDITFORM2::LiveField;
    pass();
    ASSERT_EQ(lamp(), "RUN");
    sim.setReg(1, R::RunControl, R::RunControlStop);
    sim.setReg(1, R::CounterValue, 7);
    // Closes the window once the pass's read of reg has reached the drive: the simulator keeps
    // its answer until the window has gone, and lets it come late after that. The pass's reads
    // before it are answered one by one (the pass asks the next only once it has the answer).
    const auto closeWhileReading = [&](int reg, const std::function<void()> &close) {
        sim.clearRequestLog();
        ASSERT_EQ(sim.command("fault gate"), "OK");
        editor->drive().PLCStatusTimerTimer();
        qsizetype answered = 0;
        ASSERT_TRUE(WaitUntil([&] {
            const QList<LoggedRequest> asked = DistinctRequests();
            if (asked.isEmpty() || !link.BusyInBackgroundTask())
                return false;
            if (asked.last().first == reg)
                return true;
            if (answered < asked.size()) {
                answered = asked.size();
                EXPECT_TRUE(sim.command("release").startsWith("OK"));
            }
            return false;
        })) << "the pass's reads: " << DistinctRequests().size();
        close();
        EXPECT_FALSE(editor && editor->drive().StatusPassRunning()) << "the pass ended with the window";
        ASSERT_EQ(sim.command("fault none"), "OK");
        ASSERT_TRUE(sim.command("release").startsWith("OK"));
        const qsizetype sent = sim.requestLog().size();
        QApplication::processEvents();
        EXPECT_EQ(sim.requestLog().size(), sent) << "nothing sent after";
    };

    QString dialogField;
    const struct {
        const char *window;
        std::function<void()> run;
    } cases[] = {
        {"the coil and function-block dialog",
         [&] {
             editor->grid().setCurrent(2, OutputCell); // the counter
             WhenModal<TPLCEDITFORM2>([&](TPLCEDITFORM2 *dialog) {
                 dialog->setLiveValue(Field::Counter, QStringLiteral("shown before"));
                 closeWhileReading(R::CounterValue, [&] { dialog->CancelButton->click(); });
                 dialogField = dialog->liveValue(Field::Counter);
                 if (dialog->isVisible())
                     dialog->reject(); // the test failed: not left open
             });
             editor->PLCGRIDDblClick();
             EXPECT_EQ(dialogField.toStdString(), "shown before");
         }},
        {"the editor", [&] { closeWhileReading(R::RunControl, [&] { editor->reject(); }); }},
        {"the editor destroyed", [&] { closeWhileReading(R::RunControl, [&] { editor.reset(); }); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_TRUE(editor);
        show();
        c.run();
        EXPECT_FALSE(PlcOutputDialogOpen);
        if (editor) {
            EXPECT_EQ(lamp(), "RUN") << "the ended pass showed nothing";
        }
    }
}

// Where each Escape went: the class of the window whose widget took it.
class EscapeTakenBy : public QObject {
public:
    EscapeTakenBy() { qApp->installEventFilter(this); }
    ~EscapeTakenBy() override { qApp->removeEventFilter(this); }
    EscapeTakenBy(const EscapeTakenBy &) = delete;
    EscapeTakenBy &operator=(const EscapeTakenBy &) = delete;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && (windows.isEmpty() || windows.last() != widget->window()->metaObject()->className()))
            windows << QString::fromLatin1(widget->window()->metaObject()->className());
        return false;
    }
    QStringList windows;
};

// PLC Stop, and PLC Start clicked at once after it, while the pass's read waits for the drive:
// as on the idle link, Stop runs once and Start, clicked while Stop runs, is refused without a
// word (Stop's answers are kept until Start was taken); double-clicked, a coil's dialog opens,
// and Escape 0.6 s later, given to the dialog once it is open, closes it.
TEST_F(PlcDuringStatusPass, InputDuringThePassActsAsOnAnIdleLink)
{
    int stops = 0, starts = 0;
    QObject::connect(editor->command(QStringLiteral("PLC Stop")), &QAction::triggered, [&] { ++stops; });
    QObject::connect(editor->command(QStringLiteral("PLC Start")), &QAction::triggered, [&] { ++starts; });
    bool escapedTheDialog = false;
    std::optional<EscapeTakenBy> escapes;
    const auto button = [&](const char *caption) {
        return editor->Ribbon->buttonsOf(editor->command(QString::fromLatin1(caption))).value(0);
    };
    const QModelIndex coil = editor->PLCGRID->model()->index(0, OutputCell); // Q1
    const struct {
        const char *input;
        std::function<void()> give;
        std::function<bool()> done;
        std::function<QString()> met;
        std::function<bool()> held;
        std::function<void()> undo;
    } cases[] = {
        {"PLC Stop, then PLC Start",
         [&] {
             SystemInput::Click(button("PLC Stop"));
             SystemInput::Click(button("PLC Start"));
         },
         [&] { return stops == 1 && starts == 1 && sim.reg(1, R::RunControl) == R::RunControlStop; },
         [&] {
             return QStringLiteral("Stop clicked %1, Start clicked %2, run control %3")
                 .arg(stops)
                 .arg(starts)
                 .arg(sim.reg(1, R::RunControl));
         },
         [&] { return starts == 1; }, [&] { sim.setReg(1, R::RunControl, R::RunControlRun); }},
        {"a double-click on a coil, then Escape 0.6 s later",
         [&] {
             SystemInput::DoubleClick(editor->PLCGRID->viewport(), editor->PLCGRID->visualRect(coil).center());
             QTimer::singleShot(600, [&] {
                 WhenModal<TPLCEDITFORM2>([&](TPLCEDITFORM2 *dialog) {
                     escapedTheDialog = true;
                     SystemInput::KeyClick(dialog, Qt::Key_Escape);
                 });
             });
         },
         [&] { return escapedTheDialog && !PlcOutputDialogOpen; },
         [&] {
             const QWidget *modal = QApplication::activeModalWidget();
             return QStringLiteral("Escape %1, taken by %2; modal window now %3")
                 .arg(escapedTheDialog ? QStringLiteral("pressed") : QStringLiteral("not pressed"),
                      escapes->windows.isEmpty() ? QStringLiteral("none") : escapes->windows.join(u','),
                      modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("none"));
         },
         {}, {}},
    };
    Outcome idle;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        for (const bool duringThePass : {false, true}) {
            SCOPED_TRACE(duringThePass ? "during the pass" : "on the idle link");
            stops = starts = 0;
            escapedTheDialog = false;
            escapes.emplace();
            editor->activateWindow();
            QApplication::processEvents();
            PlcFormActive = true;
            const Outcome seen = Seen(duringThePass, c.give, c.done, c.met, c.held);
            if (escapedTheDialog) {
                EXPECT_EQ(escapes->windows, QStringList{QStringLiteral("TPLCEDITFORM2")}) << "the windows Escape went to";
            }
            if (!duringThePass)
                idle = seen;
            else
                EXPECT_EQ(seen, idle);
            if (c.undo)
                c.undo();
        }
    }
}
