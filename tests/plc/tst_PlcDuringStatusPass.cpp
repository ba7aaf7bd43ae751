// The PLC editor's drive commands clicked while its status pass waits for the drive's answer
// run right after that answer, the rest of the pass giving way; the status lamp never says
// "OFF" because of another poll (the main window's heartbeat keeps quiet while the editor's
// passes serve its coil and function-block dialog, and a pass that finds the link in use shows
// nothing).

#include "PlcSimFixture.h"

#include "ActInsideWait.h"
#include "InputDuringPoll.h"
#include "LinkHold.h"
#include "ModalHelper.h"
#include "PLCEDIT2.h"
#include "Ribbon.h"

#include <QLabel>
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
        // An answer held back 150 ms must never look like a silent drive.
        link.CloseLink();
        ChooseLink(300);
        GoOnline();
        show();
        editor->drive().PLCStatusTimer->stop(); // passes when the test says so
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

    WireTrace wire{link.Modbus()};
};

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
            [&] { return !UserInputWaiting() && editor->guard().state() == acsIdle && TLinkHold::LinkIdle() && c.done(); }))
            << "asked: " << answers.texts().join('|').toStdString() << "; on the wire: " << wire.text().toStdString();
        const QList<LoggedRequest> requests = DistinctRequests();
        ASSERT_GE(requests.size(), 2);
        EXPECT_EQ(requests[0].first, R::RunControl) << "the pass's first read";
        EXPECT_NE(requests[1].first, R::StatusWords) << "the rest of the pass gave way";
        wire.expectInputWaitedForTheAnswer();
        for (const QString &text : answers.texts())
            EXPECT_NE(text, LinkBusyText());
        EXPECT_NE(editor->PLCSTATUS->text(), QStringLiteral("OFF"));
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
    ASSERT_EQ(editor->PLCSTATUS->text(), QStringLiteral("RUN"));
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
// anything: the lamp keeps what the last pass read.
TEST_F(PlcDuringStatusPass, APassThatFindsTheLinkInUseShowsNothing)
{
    pass();
    ASSERT_EQ(editor->PLCSTATUS->text(), QStringLiteral("RUN"));
    sim.setReg(1, R::RunControl, R::RunControlStop);
    sim.clearRequestLog();
    ASSERT_EQ(sim.command("fault delay 100"), "OK");
    QString lampInside;
    {
        const ActInsideWait inside([this] { return link.Busy(); }, [&] {
            pass();
            lampInside = editor->PLCSTATUS->text();
        });
        const TLinkPoll poll; // another poll, the keypad's say
        uint16_t version = 0;
        EXPECT_TRUE(link.ReadHoldingRegister(1, 3329, version, {zmoAutoIgnoreError}, nullptr));
        ASSERT_TRUE(inside.acted());
    }
    EXPECT_EQ(lampInside, QStringLiteral("RUN"));
    EXPECT_EQ(DistinctRequests().size(), 1) << "only the other poll's request";
    ASSERT_EQ(sim.command("fault none"), "OK");
    pass();
    EXPECT_EQ(editor->PLCSTATUS->text(), QStringLiteral("STOP")) << "the next pass reads again";
}
