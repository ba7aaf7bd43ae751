// The main window's Monitor Panel command and the network bar's ": Monitor Panel" entries open
// the screen as the composition root registers it, in its offline mode when the link is closed.

#include "MonitorFixture.h"

#include "CommWindows.h"
#include "DeskServices.h"
#include "MainServices.h"
#include "Menu2.h"
#include "ModalHelper.h"
#include "MonitorDeskFixture.h"

#include <QAction>

#include <optional>

namespace {

class MonitorMainWindowTest : public MonitorDeskTest {
protected:
    // Closes the screen as soon as it shows and tells what it was shown with.
    void CloseScreenWhenShown()
    {
        WhenModal<TMoni>([this](TMoni *shown) {
            shownWith.append({shown->windowTitle(), DriveAddress, OpenedOffline, shown->DemoMode->isEnabled()});
            shown->ExitButtonClick();
        });
    }

    struct Shown {
        QString title;
        int address;
        bool offline;
        bool demoMenu;
        bool operator==(const Shown &) const = default;
    };
    QList<Shown> shownWith;
};

} // namespace

TEST_F(MonitorMainWindowTest, TheMonitorPanelCommandOpensTheScreenOffline)
{
    QAction *command = main->command(QStringLiteral("Monitor Panel"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    CloseScreenWhenShown();
    command->trigger();
    EXPECT_EQ(shownWith, (QList<Shown>{{"K730 Monitor Panel : OFFLINE", 1, true, true}}));
    EXPECT_EQ(Moni->parent(), main.get());
    EXPECT_FALSE(MonitorActive);
}

TEST_F(MonitorMainWindowTest, TheNetworkEntryOpensTheScreenForItsNode)
{
    for (const char *entry : {"012: Monitor Panel", "000: Monitor Panel", "abc: Monitor Panel"})
        main->networkBox()->addItem(QString::fromLatin1(entry));
    const auto choose = [this](const char *entry) {
        main->networkBox()->setCurrentIndex(main->networkBox()->findText(QString::fromLatin1(entry)));
    };
    CloseScreenWhenShown();
    choose("012: Monitor Panel");
    main->GoNetworkClick();
    EXPECT_EQ(shownWith, (QList<Shown>{{"K730 Monitor Panel : OFFLINE", 12, true, true}}));

    // Entries without a node address open nothing.
    for (const char *entry : {"000: Monitor Panel", "abc: Monitor Panel"}) {
        choose(entry);
        main->GoNetworkClick();
    }
    EXPECT_EQ(shownWith.size(), 1);
    EXPECT_EQ(DriveAddress, 12);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}
