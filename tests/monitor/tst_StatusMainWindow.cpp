// The main window's Diagnostics command and the network bar's ": Diagnostics" entries open
// the screen once it is installed.

#include "StatusFixture.h"

#include "Menu2.h"
#include "ModalHelper.h"
#include "ScreenServices.h"

#include <QAction>

namespace {

class StatusMainWindowTest : public StatusScreenTest {
protected:
    void SetUp() override
    {
        StatusScreenTest::SetUp();
        setup.reset(); // the main window makes the program's link
        previous = SetRealTimeScreenHooks({});
        InstallStatusScreen();
        ApplicationStarted = true;
        main = std::make_unique<TMainForm>();
        main->show();
    }
    void TearDown() override
    {
        main.reset();
        ApplicationStarted = false;
        SetRealTimeScreenHooks(previous);
        StatusScreenTest::TearDown();
    }
    // Closes the screen as soon as it shows and tells what it was shown with.
    void CloseScreenWhenShown()
    {
        WhenModal<TStatFault>([this](TStatFault *shown) {
            shownWith.append({shown->windowTitle(), DriveAddress, OpenedOffline});
            shown->CloseBClick();
        });
    }

    struct Shown {
        QString title;
        int address;
        bool offline;
        bool operator==(const Shown &) const = default;
    };
    QList<Shown> shownWith;
    TRealTimeScreenHooks previous;
    std::unique_ptr<TMainForm> main;
};

TEST_F(StatusMainWindowTest, DiagnosticsCommandOpensTheScreen)
{
    QAction *diagnostics = main->command("Diagnostics");
    ASSERT_NE(diagnostics, nullptr);
    EXPECT_TRUE(diagnostics->isEnabled());
    CloseScreenWhenShown();
    diagnostics->trigger();
    EXPECT_EQ(shownWith, (QList<Shown>{{"K730 Status : OFFLINE", 1, true}}));
    EXPECT_EQ(StatFault->parent(), main.get());
    EXPECT_FALSE(StatusActive);
}

TEST_F(StatusMainWindowTest, NetworkDiagnosticsEntryOpensTheScreenForItsNode)
{
    for (const char *entry : {"007: Diagnostics", "000: Diagnostics", "abc: Diagnostics", "009: Monitor Panel"})
        main->Network->addItem(entry);
    CloseScreenWhenShown();
    main->Network->setCurrentIndex(0);
    main->GoNetworkClick();
    EXPECT_EQ(shownWith, (QList<Shown>{{"K730 Status : OFFLINE", 7, true}}));

    // Entries without a node address, and screens not installed, open nothing.
    for (int index : {1, 2, 3}) {
        main->Network->setCurrentIndex(index);
        main->GoNetworkClick();
    }
    EXPECT_EQ(shownWith.size(), 1);
    EXPECT_EQ(DriveAddress, 7);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

} // namespace
