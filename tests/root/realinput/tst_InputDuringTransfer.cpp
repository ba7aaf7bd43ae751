// A click on the main window while Read from Drive runs: the Data Transfer window asks
// "Abort Data Transfer?" in front of every window, itself (it stays on top) included; No lets
// the read go on to its end.

#include "DriveParameters.h"
#include "GaugeTr.h"
#include "LinkHold.h"
#include "MainWindowOnScreen.h"
#include "MessageBoxes.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"
#include "Transmit.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>

#include <optional>

namespace {

// Whether a widget has painted since this was made.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QWidget *widget) { widget->installEventFilter(this); }
    bool seen() const { return m_seen; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_seen = m_seen || event->type() == QEvent::Paint;
        return false;
    }

private:
    bool m_seen = false;
};

class InputDuringTransfer : public MainWindowOnScreen {
protected:
    void TearDown() override
    {
        SetMessageHandler(previousHandler);
        MainWindowOnScreen::TearDown();
    }

    // The question the program shows now, if it is the transfer's.
    static QMessageBox *AbortQuestion()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        return box && box->isVisible() && box->text() == "Abort Data Transfer?" ? box : nullptr;
    }

    // The real message boxes, on the screen.
    MessageHandler previousHandler = SetMessageHandler(&ShowMessageBox);
};

} // namespace

TEST_F(InputDuringTransfer, AClickOnTheMainWindowAsksInFrontOfTheTransferAndNoLetsTheReadEnd)
{
    TMainForm &main = OnlineOnScreen(ResponseEntryFor(DriveAnswer::Gated));
    ASSERT_TRUE(DriveOnline);
    OptionOverviewAfterRead = false;
    QToolButton *read = RibbonButtonOf(main, main.command("&Read from Drive"));
    ASSERT_NE(read, nullptr);
    const int accel = ParameterTitled(QStringLiteral("Acceleration Time 1"));
    ASSERT_GT(accel, 0);

    // What a whole read asks when nobody interrupts it.
    sim.clearRequestLog();
    x.click(read);
    // The read runs inside the click's handling: it has ended when the event loop is back.
    ASSERT_TRUE(WaitUntil([&] { return sim.requestLog().size() > 4 && !StatusWin()->isVisible() && TLinkHold::LinkIdle(); }));
    const QStringList wholeRead = sim.requestLog();
    ASSERT_GT(wholeRead.size(), 4);

    // Again, the drive answering late, and a click on the main window's title bar halfway: the
    // drive keeps its answers from the click on until the question is there, however long a
    // loaded window manager takes to hand the click on.
    sim.setReg(1, ParameterList[accel]->PRMADDR, 91);
    sim.clearRequestLog();
    ASSERT_EQ(sim.command("fault delay 60"), "OK");
    enum class Step { Reading, Clicked, Topmost, Asked, Answered } step = Step::Reading;
    std::optional<PaintSeen> painted;
    bool topmost = false;
    QTimer steps;
    steps.setInterval(5);
    QElapsedTimer running;
    running.start();
    QObject::connect(&steps, &QTimer::timeout, [&] {
        // A question still open when the test's wait gives up would hold the test inside it.
        if (running.hasExpired(LoadedMachineWaitMs) && step != Step::Answered) {
            if (QMessageBox *box = AbortQuestion())
                box->reject();
            sim.command("fault none");
            sim.command("release");
            return;
        }
        switch (step) {
        case Step::Reading:
            if (StatusWin()->isVisible() && sim.requestLog().size() >= 2) {
                const QRect frame = main.frameGeometry();
                const int titleHeight = main.geometry().top() - frame.top();
                EXPECT_EQ(sim.command("fault gate"), "OK");
                x.click(QPoint(frame.left() + frame.width() / 4, frame.top() + titleHeight / 2));
                step = Step::Clicked;
            }
            break;
        case Step::Clicked:
            // Asked, and shown over every window of the program, the Data Transfer window too.
            if (QMessageBox *box = AbortQuestion(); box && TopmostProgramWindow(x) == box) {
                topmost = true;
                EXPECT_EQ(sim.command("fault none"), "OK");
                EXPECT_EQ(sim.command("fault delay 60"), "OK");
                EXPECT_TRUE(sim.command("release").startsWith("OK"));
                // Painted once more from here on: it may have painted before it came on top.
                painted.emplace(box);
                box->update();
                step = Step::Topmost;
            }
            break;
        case Step::Topmost:
            if (QMessageBox *box = AbortQuestion(); box && painted->seen()) {
                if (!qEnvironmentVariableIsEmpty("K730_SCREENSHOTS"))
                    box->screen()->grabWindow(0).save(qEnvironmentVariable("K730_SCREENSHOTS") + "/abort-question.png");
                x.click(box->button(QMessageBox::No));
                step = Step::Asked;
            }
            break;
        case Step::Asked:
            if (!AbortQuestion())
                step = Step::Answered;
            break;
        case Step::Answered:
            break;
        }
    });
    steps.start();
    x.click(read);
    ASSERT_TRUE(WaitUntil([&] { return step == Step::Answered && !StatusWin()->isVisible() && TLinkHold::LinkIdle(); }))
        << "step " << int(step) << "; the question " << (AbortQuestion() ? "asked" : "not asked") << ", on top "
        << WindowName(TopmostProgramWindow(x)).toStdString() << ", active " << WindowName(QApplication::activeWindow()).toStdString()
        << "; requests " << sim.requestLog().size() << " of " << wholeRead.size();
    EXPECT_TRUE(topmost);
    EXPECT_FALSE(TransferAborted);
    EXPECT_EQ(sim.requestLog().join(" / ").toStdString(), wholeRead.join(" / ").toStdString())
        << "the read went on to its end, nothing asked twice";
    EXPECT_EQ(ParameterColumnValue(ParameterList, accel, ValueColumn, false), Currency::fromDouble(9.1));
    EXPECT_TRUE(DriveOnline);
}
