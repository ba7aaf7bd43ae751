#pragma once
// Tests of the Monitor Panel (and the screens beside it) opened from the main window: the main
// window with the screens as the composition root registers them, on the fixture's link (the
// main window makes the Communication Setup).

#include "MonitorDesk.h"
#include "MonitorFixture.h"
#include "KeypadSharing.h"
#include "Menu2.h"
#include "StatusLoop.h"
#include "TrendData.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>

class MonitorDeskTest : public MonitorTest {
protected:
    // A user's session from the main window: several steps, each of which may wait as long as
    // any condition on a loaded machine. A session that hangs still ends.
    static constexpr int SessionLimitMs = 4 * LoadedMachineWaitMs;

    void SetUp() override
    {
        MonitorTest::SetUp();
        m_setup.reset();
        installed.emplace(MonitorDeskServices());
        ApplicationStarted = true;
        main = std::make_unique<TMainForm>(m_link);
        main->show();
    }
    void TearDown() override
    {
        main.reset(); // the screens go with it
        ApplicationStarted = false;
        installed.reset();
        MonitorTest::TearDown();
    }

    // What a session that did not come to its end leaves: every loop stopped, the keypad and
    // the modal screen closed.
    static std::function<void()> Unwind()
    {
        return [] {
            HideKeypad();
            MonitorActive = StatusActive = TrendActive = false;
            Monitor.MonitorStopRequested = true;
            StopStatusLoop();
            Trend.StopRequested = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        };
    }

    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TMainForm> main;
};
