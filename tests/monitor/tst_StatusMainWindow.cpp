// The main window's Diagnostics command and the network bar's ": Diagnostics" entries open
// the screen once it is installed.

#include "StatusFixture.h"

#include "CommWindows.h"
#include "DeskServices.h"
#include "MainServices.h"
#include "Menu2.h"
#include "ModalHelper.h"
#include "MonitorDesk.h"

#include <QAction>

namespace {

class StatusMainWindowTest : public StatusScreenTest {
protected:
    void SetUp() override
    {
        StatusScreenTest::SetUp();
        setup.reset(); // the main window makes the program's link
        installed.emplace(MonitorDeskServices());
        ApplicationStarted = true;
        main = std::make_unique<TMainForm>(link);
        main->show();
    }
    void TearDown() override
    {
        main.reset();
        ApplicationStarted = false;
        installed.reset();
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
    std::optional<TDeskInstallation> installed;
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
    for (const char *entry : {"007: Diagnostics", "000: Diagnostics", "abc: Diagnostics"})
        main->networkBox()->addItem(entry);
    // The entries sit below the tree's root line.
    const auto choose = [this](const char *entry) { main->networkBox()->setCurrentIndex(main->networkBox()->findText(entry)); };
    CloseScreenWhenShown();
    choose("007: Diagnostics");
    main->GoNetworkClick();
    EXPECT_EQ(shownWith, (QList<Shown>{{"K730 Status : OFFLINE", 7, true}}));

    // Entries without a node address open nothing.
    for (const char *entry : {"000: Diagnostics", "abc: Diagnostics"}) {
        choose(entry);
        main->GoNetworkClick();
    }
    EXPECT_EQ(shownWith.size(), 1);
    EXPECT_EQ(DriveAddress, 7);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

} // namespace
