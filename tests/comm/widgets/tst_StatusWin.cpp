// The "Data Transfer" window: the bar in percent, Abort, and the question when the user
// leaves the window during a transfer (never for the program's own messages).
#include "GaugeTr.h"
#include "LinkView.h"
#include "Messages.h"

#include <QCloseEvent>
#include <QLabel>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class StatusWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with no abort pending and with the status window as the link's transfer
        // progress; the services that were there before are kept so TearDown can put them back.
        TransferAborted = false;
        TLinkServices services;
        services.transferProgress = StatusWin();
        previous = InstallLinkServices(services);
    }
    void TearDown() override
    {
        // Hides the shared window, restores the earlier services and clears the abort flag so that
        // no test inherits a visible window or a pending abort.
        HideStatusWindow();
        InstallLinkServices(previous);
        TransferAborted = false;
    }
    // Records the text of every message shown during a test and gives it the answer set with
    // answer().
    ScopedMessageAnswerer answers;
    TLinkServices previous;
};

TEST_F(StatusWindow, TheBarShowsPercentOfTheMaximum)
{
    TStatusWin window;
    // A value other than 0, so that "unchanged" can be told apart from a reset.
    window.ProgressBAR1->setValue(12);
    window.SetBar(3); // no maximum yet: unchanged
    EXPECT_EQ(window.ProgressBAR1->value(), 12);
    const struct {
        uint16_t max, bar;
        int percent;
    } cases[] = {{7, 3, 43}, {8, 1, 12}, {8, 3, 38}, {200, 1, 0}, {200, 3, 2}, {5, 5, 100}};
    for (const auto &c : cases) {
        window.SetStatusMinMax(c.max);
        window.SetBar(c.bar);
        EXPECT_EQ(window.ProgressBAR1->value(), c.percent) << c.bar << "/" << c.max;
    }
    window.SetInfo("Receiving data from the K730");
    EXPECT_EQ(window.Transfer_Label->text(), "Receiving data from the K730");
    EXPECT_EQ(window.windowTitle(), "Data Transfer");
    EXPECT_EQ(window.Cancel->text(), "&Abort");
}

TEST_F(StatusWindow, AbortSetsTheFlagAndTheWindowStays)
{
    ShowStatusWindow();
    // Abort only sets the flag. It neither asks nor hides the window.
    StatusWin()->Cancel->click();
    EXPECT_TRUE(TransferAborted);
    EXPECT_TRUE(StatusWin()->isVisible());
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(StatusWindow, LeavingTheWindowAsksWhetherToAbort)
{
    ShowStatusWindow();
    answers.answer(MessageButton::No);
    // The window losing focus. Answering No keeps both the transfer and the window, while Yes
    // aborts and hides it.
    StatusWin()->FormDeactivate();
    EXPECT_EQ(answers.texts(), QStringList{"Abort Data Transfer?"});
    EXPECT_FALSE(TransferAborted);
    EXPECT_TRUE(StatusWin()->isVisible());

    answers.answer(MessageButton::Yes);
    StatusWin()->FormDeactivate();
    EXPECT_TRUE(TransferAborted);
    EXPECT_FALSE(StatusWin()->isVisible());
}

TEST_F(StatusWindow, NoQuestionWhenHiddenOrForTheProgramsOwnMessages)
{
    ShowStatusWindow();
    {
        // While this object lives, the message is the program's own, so losing focus to it asks
        // nothing.
        ScopedProgramMessage message;
        StatusWin()->FormDeactivate();
    }
    HideStatusWindow();
    StatusWin()->FormDeactivate();
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_FALSE(TransferAborted);
}

TEST_F(StatusWindow, TheTransfersShowItThroughTheLink)
{
    // The bar starts again at 0, and with a maximum of 8, a bar of 3 gives the same 38% as in the
    // table above.
    StartTransferProgress(8, "Transferring data to the K730");
    EXPECT_TRUE(StatusWin()->isVisible());
    EXPECT_FALSE(StatusWindowClosedByProgram());
    EXPECT_EQ(StatusWin()->Transfer_Label->text(), "Transferring data to the K730");
    EXPECT_EQ(StatusWin()->ProgressBAR1->value(), 0);
    TransferProgress().SetBar(3);
    EXPECT_EQ(StatusWin()->ProgressBAR1->value(), 38);
    HideStatusWindow();
    EXPECT_FALSE(StatusWin()->isVisible());
    // Set by HideStatusWindow, which tells a close by the program apart from one by the user.
    EXPECT_TRUE(StatusWindowClosedByProgram());
}

TEST_F(StatusWindow, ClosingTheWindowAbortsTheTransfer)
{
    ShowStatusWindow();
    // A close by the user aborts without asking and only reports it.
    StatusWin()->close();
    EXPECT_TRUE(TransferAborted);
    EXPECT_EQ(answers.texts(), QStringList{"Data Transfer Aborted"});
}

} // namespace

namespace {

TEST_F(StatusWindow, ItComesUpOverTheMiddleOfTheMainWindow)
{
    // Wherever the main window is, and again after it moved.
    QMainWindow main;
    main.resize(1180, 780);
    for (const QPoint place : {QPoint(40, 30), QPoint(300, 200)}) {
        SCOPED_TRACE(place.x());
        main.move(place);
        main.show();
        ShowStatusWindow();
        const QRect outer = main.frameGeometry();
        const QRect inner = StatusWin()->frameGeometry();
        // An assertion, so that a window outside the main window is not also measured for
        // centring.
        ASSERT_TRUE(outer.contains(inner));
        // As far from the left edge as from the right, from the top as from the bottom.
        EXPECT_LE(std::abs((inner.left() - outer.left()) - (outer.right() - inner.right())), 1);
        EXPECT_LE(std::abs((inner.top() - outer.top()) - (outer.bottom() - inner.bottom())), 1);
        // Under xvfb-run with K730_SCREENSHOT_DIR set: the screen as the user sees it.
        if (const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR"); !folder.isEmpty()) {
            // Lets both windows paint before the screen is grabbed.
            QCoreApplication::processEvents();
            EXPECT_TRUE(main.screen()->grabWindow(0).save(
                QStringLiteral("%1/data-transfer-%2.png").arg(folder).arg(place.x())));
        }
        // Hidden again, so that the next place shows the window afresh over the moved main window.
        HideStatusWindow();
    }
}

} // namespace
