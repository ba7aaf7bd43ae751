// The "Error Detected" window: its answers, and the link asking it once the windows are
// registered (the drive's wording, Ignore only where a request allows it).
#include "CommErr.h"
#include "CommWindowsFixture.h"
#include "WinView.h"

#include <QLabel>

namespace {

// Adds nothing to CommWindowTest, whose SetUp registers the windows with the link and builds the
// Communication Setup on it.
class ErrorDetected : public CommWindowTest {};

TEST_F(ErrorDetected, TheDialogsIgnoreAnswersWhenIgnoringIsAllowed)
{
    TErrForm *form = ErrForm();
    // The click is queued with zero delay so that it runs only once Ask has shown the form and its
    // event loop turns.
    QTimer::singleShot(0, form, [form] { form->Ignore->click(); });
    form->Ask("K730 busy.", true);
    EXPECT_TRUE(ErrorIgnore);
    EXPECT_FALSE(ErrorRetry);
    EXPECT_EQ(form->windowTitle(), "Error Detected");
    EXPECT_EQ(form->ErrMes2->text(), "K730 busy.");
}

TEST_F(ErrorDetected, TheLinkAsksTheWindowInTheDrivesWords)
{
    StartDrive(Transport::Tcp, {}, PatientResponseEntry);
    GoOnline();
    Command("fault exception 4");
    QString shown;
    bool ignoreEnabled = true;
    int asked = 0;
    // The first question is answered with Retry and the second with Abort; returning asked < 2
    // stops the polling after the second, so the simulator logs exactly two requests.
    AnswerModals<TErrForm>(timerOwner.get(), [&](TErrForm *form) {
        shown = form->ErrMes2->text();
        ignoreEnabled = form->Ignore->isEnabled();
        (++asked == 1 ? form->RetryB : form->AbortB)->click();
        return asked < 2;
    });
    uint16_t value = 0;
    EXPECT_FALSE(setup->ReadHoldingRegister(1, 3329, value, {}, nullptr));
    EXPECT_EQ(shown, "K730 failure.");
    EXPECT_FALSE(ignoreEnabled);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(sim.requestLog().size(), 2);
}

TEST_F(ErrorDetected, TheWindowsRegisterWithTheLink)
{
    TLinkServices services;
    RegisterCommWindows(services);
    EXPECT_TRUE(services.askError);
    // The transfer progress entry must be the shared status window itself, compared by pointer.
    EXPECT_EQ(services.transferProgress, static_cast<TTransferProgress *>(StatusWin()));
    EXPECT_TRUE(services.showScanResults);
    // The main window's and the PLC editor's entries are theirs to register.
    EXPECT_FALSE(services.setMainOnlineButton);
    EXPECT_FALSE(services.setPlcOnlineButton);
}

TEST_F(ErrorDetected, TheCommunicationSetupForwardsTheRequestNamesToTheLink)
{
    StartDrive(Transport::Tcp, {}, PatientResponseEntry);
    GoOnline();
    uint16_t version = 0;
    EXPECT_TRUE(setup->ReadHoldingRegister(1, 3329, version, {}, nullptr));
    EXPECT_EQ(version, 1870);
    // Starting at 77, unlike PlcStop, shows that PLC_STATUS wrote the state.
    uint16_t state = 77;
    setup->PLC_STATUS(1, state);
    EXPECT_EQ(state, PlcStop);
    EXPECT_EQ(&setup->Link(), &link);
    EXPECT_EQ(&setup->Modbus(), &link.Modbus());
    // The register read and the status query make two distinct requests.
    EXPECT_EQ(DistinctRequests().size(), 2);
}

} // namespace
