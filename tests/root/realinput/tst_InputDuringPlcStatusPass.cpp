// The PLC editor online: a click on one of its drive commands while its status pass waits for
// the drive's answer is carried out once, right after that answer (or time-out), the rest of
// the pass giving way.

#include "PlcEditorOnScreen.h"

#include "PLCEDIT2.h"
#include "Ribbon.h"

#include <QLabel>

namespace R = Plc::Registers;

namespace {

class InputDuringPlcStatusPass : public PlcEditorOnScreen {};

} // namespace

TEST_P(InputDuringPlcStatusPass, ADriveCommandClickedDuringThePassRunsOnceRightAfterItsAnswer)
{
    const struct {
        const char *caption;
        std::function<bool()> done;
        std::function<void()> undo; // the drive as before the command
    } cases[] = {
        {"PLC Stop", [&] { return sim.reg(1, R::RunControl) == R::RunControlStop; },
         [&] { sim.setReg(1, R::RunControl, R::RunControlRun); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        QAction *command = editor->command(QString::fromLatin1(c.caption));
        ASSERT_NE(command, nullptr);
        int runs = 0;
        const QMetaObject::Connection counting = QObject::connect(command, &QAction::triggered, [&] { ++runs; });
        QToolButton *button = RibbonButtonOf(*editor->Ribbon, command);
        ASSERT_NE(button, nullptr);

        // What the command sends when the link is idle.
        sim.clearRequestLog();
        x.click(button);
        x.sync();
        ASSERT_TRUE(WaitUntil([&] { return Idle() && c.done(); }));
        const QStringList idle = sim.requestLog();
        ASSERT_FALSE(idle.isEmpty());
        ASSERT_EQ(runs, 1);
        c.undo();

        // The lamp shows the drive's state: a pass that gives way to the command leaves it so.
        pass();
        ASSERT_EQ(editor->PLCSTATUS->text(), QStringLiteral("RUN"));

        runs = 0;
        answers.clear();
        sim.clearRequestLog();
        const int logStart = SimRequestCount(sim);
        ASSERT_TRUE(ShowForInput(x, *editor));
        QStringList fromThePoll;
        {
            const RealInputDuringPoll during(sim, x, [&] { x.click(button); }, GetParam());
            pass(); // run to its end: the input comes while it waits
            ASSERT_TRUE(during.delivered());
            EXPECT_TRUE(during.taken()) << "the input waited for the pass's answer" << during.untaken();
            ASSERT_TRUE(WaitUntil([&] { return Idle() && c.done(); }))
                << "asked: " << answers.texts().join('|').toStdString() << "; requests: "
                << sim.requestLog().join(" / ").toStdString();
            fromThePoll = FromThePollOn(sim, during, GetParam(), logStart);
        }
        ASSERT_FALSE(fromThePoll.isEmpty());
        EXPECT_EQ(ParseLogged(fromThePoll.first(), transport).first, R::RunControl) << "the pass's first read";
        EXPECT_EQ(WithoutTransactionIds(fromThePoll.mid(1)), WithoutTransactionIds(idle))
            << "the pass's request, then the command once, and nothing between";
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(OtherVisibleWindows({editor.get()}).isEmpty());
        for (const QString &text : answers.texts()) {
            EXPECT_NE(text, LinkBusyText());
            EXPECT_FALSE(text.contains("Communication") || text.contains("Unable")) << text.toStdString();
        }
        EXPECT_NE(editor->PLCSTATUS->text(), QStringLiteral("OFF"));
        QObject::disconnect(counting);
        c.undo();
    }
}

INSTANTIATE_TEST_SUITE_P(Drive, InputDuringPlcStatusPass, ::testing::Values(DriveAnswer::Gated, DriveAnswer::Silent),
                         DriveAnswerCaseName);
