#pragma once
// The main window on the real X server, online to the simulated drive, active and ready for the
// user's mouse and keyboard; its heartbeat ticks only when the test says so.

#include "MainFormFixture.h"
#include "RealInputDesk.h"
#include "RealInputDuringPoll.h"

class MainWindowOnScreen : public MainFormSimTest {
protected:
    void SetUp() override
    {
        MainFormSimTest::SetUp();
        ASSERT_TRUE(x.valid()) << "no XTest on " << qgetenv("DISPLAY").constData();
    }

    // responseEntry: the link's answer time-out in units of 10 ms (ResponseEntryFor).
    TMainForm &OnlineOnScreen(int responseEntry)
    {
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuOverTcp;
        EXPECT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        TMainForm &main = Show();
        InstallWholeShell();
        main.Timer2->stop();
        ChooseTcpLink(TcpFrames::RtuOverTcp, responseEntry);
        SerialSetup->Save_Baud();
        SerialSetup->open_communications();
        EXPECT_TRUE(DriveOnline);
        main.resize(1200, 900);
        EXPECT_TRUE(ShowForInput(main));
        return main;
    }

    XInput x;
};
