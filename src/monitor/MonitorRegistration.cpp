/*
 * Connects the real-time screens to the application shell. Each screen's show command goes into
 * its slot of services.shell.screens, and the keypad window's hooks are registered for shared use.
 * The monitor, diagnostics, trend and demo screens open modally through exec.
 */
#include "MonitorRegistration.h"

#include "DeskServices.h"
#include "KeypadSharing.h"
#include "Monitor.h"
#include "OperatorPanel.h"
#include "Oscil.h"
#include "Sim.h"
#include "Status.h"

#include "Menu2.h"

#include <QApplication>
#include <QTimer>

void RegisterKeypadWindow()
{
    TKeypadWindowHooks keypad;
    keypad.showNonModal = [] { OperatorPanelWindow()->ShowBeside(QApplication::activeModalWidget()); };
    // The bring-to-front, stop-polling and close hooks act only on a keypad window that already
    // exists; showNonModal is the only hook that creates one.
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

void RegisterMonitorScreens(TDeskServices &services)
{
    auto &screens = services.shell.screens;
    screens[size_t(TDeskScreen::MonitorPanel)].show = [] { MonitorPanelWindow()->exec(); };
    screens[size_t(TDeskScreen::Diagnostics)].show = [] { StatusScreenWindow()->exec(); };
    screens[size_t(TDeskScreen::TrendRecorder)].show = [] { TrendRecorderWindow()->exec(); };
    screens[size_t(TDeskScreen::KeypadControl)].show = [] {
        // Closed first, so that its close steps reset the shared flags.
        if (TOperatorPanel *panel = OperatorPanelIfCreated(); panel && panel->isVisible())
            panel->close();
        // ShowModalFrom first makes MainForm the window's parent, then runs it modally.
        OperatorPanelWindow()->ShowModalFrom(MainForm);
    };
    screens[size_t(TDeskScreen::KeypadDemo)].show = [] { SimFormWindow()->exec(); };
    RegisterKeypadWindow();
}
