#include "MonitorInstall.h"

#include "KeypadSharing.h"
#include "MonitorScreens.h"
#include "OperatorPanel.h"
#include "Sim.h"

#include "Menu2.h"

#include <QApplication>
#include <QTimer>

void InstallMonitorScreens()
{
    TMonitorScreenHooks screens;
    screens.closeKeypad = [] {
        if (TOperatorPanel *panel = OperatorPanelIfCreated(); panel && panel->isVisible())
            panel->close();
    };
    screens.showKeypadModal = [] {
        OperatorPanelWindow()->ShowModalFrom(MainForm);
    };
    screens.showKeypadDemoModal = [] { SimFormWindow()->exec(); };
    SetMonitorScreenHooks(std::move(screens));

    TKeypadWindowHooks keypad;
    keypad.showNonModal = [] { OperatorPanelWindow()->ShowBeside(QApplication::activeModalWidget()); };
    keypad.bringToFront = [] {
        if (TOperatorPanel *panel = OperatorPanelIfCreated()) {
            panel->raise();
            panel->activateWindow();
        }
    };
    keypad.stopPolling = [] {
        if (TOperatorPanel *panel = OperatorPanelIfCreated())
            panel->Timer1->stop();
    };
    keypad.close = [] {
        if (TOperatorPanel *panel = OperatorPanelIfCreated())
            panel->close();
    };
    SetKeypadWindowHooks(std::move(keypad));
}
