// The main window's commands of the real-time screens once a screen is installed: the ribbon
// command and the network bar's "Go!" open it, set up for offline use when the link is closed.

#include "MainFormFixture.h"
#include "ScreenServices.h"

#include <QAction>
#include <QComboBox>

namespace {

class ScreenCommandsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        TRealTimeScreenHooks hooks;
        hooks.showMonitorPanel = [this] { opened.append({OpenedOffline, DriveAddress}); };
        m_previous = SetRealTimeScreenHooks(hooks);
    }
    void TearDown() override
    {
        SetRealTimeScreenHooks(m_previous);
        DriveOnline = false;
        DriveAddress = 1;
        OpenedOffline = false;
        MainFormTest::TearDown();
    }
    struct Opening {
        bool offline;
        int address;
        friend bool operator==(const Opening &, const Opening &) = default;
    };
    QList<Opening> opened;

private:
    TRealTimeScreenHooks m_previous;
};

} // namespace

TEST_F(ScreenCommandsTest, TheMonitorPanelCommandOpensTheScreenForTheLinksState)
{
    TMainForm &main = Show();
    QAction *command = main.command(QStringLiteral("Monitor Panel"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    DriveOnline = true; // as after going online
    main.MonitorPanelClick();
    EXPECT_EQ(opened, (QList<Opening>{{true, 1}, {false, 1}}));
}

TEST_F(ScreenCommandsTest, GoOpensTheMonitorPanelOfTheChosenNode)
{
    TRealTimeScreenHooks none;
    SetRealTimeScreenHooks(none);
    TMainForm &withoutScreen = Show();
    EXPECT_FALSE(withoutScreen.command(QStringLiteral("Monitor Panel"))->isEnabled());

    TRealTimeScreenHooks hooks;
    hooks.showMonitorPanel = [this] { opened.append({OpenedOffline, DriveAddress}); };
    SetRealTimeScreenHooks(hooks);
    TMainFormServices services;
    services.scanNetwork = [] {};
    TMainForm &main = Show(services);
    for (const char *entry : {"012: Monitor Panel", "000: Monitor Panel", "007: Trend Recorder", "K730 Network"})
        main.Network->addItem(QString::fromLatin1(entry));
    for (int index = 0; index < main.Network->count(); ++index) {
        main.Network->setCurrentIndex(index);
        main.GoNetworkClick();
    }
    // Only the entry with a node address opens it, offline as the link is.
    EXPECT_EQ(opened, (QList<Opening>{{true, 12}}));
    EXPECT_EQ(DriveAddress, 12);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}
