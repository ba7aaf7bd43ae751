/*
 * Routes the main window's Keypad and Keypad Demo commands to the operator panel and the demo form
 * by storing lambdas in two hook sets; the real-time hooks are read, partly replaced and written
 * back.
 */
#include "MonitorInstall.h"

#include "KeypadSharing.h"
#include "OperatorPanel.h"
#include "Sim.h"

#include "Menu2.h"
#include "ScreenServices.h"

#include <QApplication>
#include <QTimer>

void InstallMonitorScreens()
{
    // Starting from the current hooks keeps every entry not assigned below as it was.
    TRealTimeScreenHooks screens = RealTimeScreenHooks();
    screens.closeKeypad = [] {
        if (TOperatorPanel *panel = OperatorPanelIfCreated(); panel && panel->isVisible())
            panel->close();
    };
    screens.showKeypadModal = [] {
        OperatorPanelWindow()->ShowModalFrom(MainForm);
    };
    screens.showKeypadDemoModal = [] { SimFormWindow()->exec(); };
    SetRealTimeScreenHooks(std::move(screens));

    TKeypadWindowHooks keypad;
    // The panel opens next to whatever modal window is active.
    keypad.showNonModal = [] { OperatorPanelWindow()->ShowBeside(QApplication::activeModalWidget()); };
    keypad.bringToFront = [] {
        if (TOperatorPanel *panel = OperatorPanelIfCreated()) {
            panel->raise();
            panel->activateWindow();
        }
    };
    keypad.stopPolling = [] {
        // Stops only the panel's timer; the window stays open.
        if (TOperatorPanel *panel = OperatorPanelIfCreated())
            panel->Timer1->stop();
    };
    keypad.close = [] {
        if (TOperatorPanel *panel = OperatorPanelIfCreated())
            panel->close();
    };
    SetKeypadWindowHooks(std::move(keypad));
}
