// The program's large windows on a small screen with a desktop panel: each opens with its frame
// (its title bar and its buttons) inside the work area, the first time as every later one; on
// the laptop's 1366x768 screen every control shows whole at the size the window opens with, on
// a 1024x768 panel PC every control can be reached (maximised, or a part scrolled), and no
// control lies over another at either size the window allows.

#include "WindowsOnScreenFixture.h"

#include "Monitor.h"
#include "Oscil.h"
#include "PLCForm.h"
#include "PrmOverview.h"
#include "Ribbon.h"

#include <QTabWidget>

namespace {

using K730_SCREEN_SUITE = WindowsOnScreenTest;

} // namespace

TEST_F(K730_SCREEN_SUITE, TheMainWindowOpensInsideTheWorkAreaAtTheStart)
{
    TMainForm &form = StartMainWindow();
    // Its pages but the parameters (below), and the pages behind FILE.
    ExpectFits(form, "at the start", [&](const char *when, bool reach) {
        form.ShowHelpScreen();
        ExpectControlsWhole(form, (std::string(when) + ", help page").c_str(), reach);
        form.ShowBackstage(true);
        TBackstageView &backstage = *form.BackstageView;
        for (int i = 0; i < backstage.count(); ++i) {
            // A tab without a page of its own is a command (Save saves).
            if (!backstage.isTabEnabled(i) || backstage.page(i)->findChildren<QWidget *>().isEmpty())
                continue;
            backstage.setActiveTab(i);
            const std::string page = std::string(when) + ", behind FILE: " + backstage.tabCaption(i).toStdString();
            ExpectControlsWhole(form, page.c_str(), reach);
        }
        backstage.setActiveTab(0);
        form.ShowBackstage(false);
        form.ShowWelcomeScreen();
    });
}

TEST_F(K730_SCREEN_SUITE, TheParametersPageShowsItsToolsWholeBesideTheComparison)
{
    TMainForm &form = StartMainWindow();
    form.ShowParametersScreen();
    // The comparison's columns, and the report's panel with its pages.
    form.overview()->Show_drive_setting_overview();
    form.overview()->ReportSelection->show();
    ExpectFits(form, "on the parameters page");
}

TEST_F(K730_SCREEN_SUITE, TheTrendRecorderOpensInsideTheWorkAreaWithItsSixSignalRows)
{
    ExpectScreenFits<TTrender>("Trend Recorder");
}

TEST_F(K730_SCREEN_SUITE, TheMonitorPanelOpensInsideTheWorkArea)
{
    ExpectScreenFits<TMoni>("Monitor Panel");
}

TEST_F(K730_SCREEN_SUITE, ThePlcEditorOpensInsideTheWorkAreaTheFirstTimeAsEveryLaterTime)
{
    StartMainWindow();
    QRect first;
    WithModal<TPLCForm1>("PLC Editor", [&](TPLCForm1 &editor) {
        ExpectFrameInside(editor, "at its first open");
        first = FrameOf(editor);
        ExpectControlsWhole(editor, "at its first open");
    });
    WithModal<TPLCForm1>("PLC Editor", [&](TPLCForm1 &editor) {
        EXPECT_EQ(FrameOf(editor), first) << "where it opened the first time";
        ExpectFits(editor, "opened again");
    });
}
