// The Alt keys of the real-time screens and their small windows as the user meets them, and
// of the main window that opens them: offline, online with one drive and online on a
// multi-drop line, on each page. No key is claimed by two controls, and each acts once on the
// control whose caption names it.

#include "AltKeys.h"
#include "MonitorDeskFixture.h"

#include "DlgOsc.h"
#include "MoniSet.h"
#include "NetworkScan.h"
#include "Monitor.h"
#include "OperatorPanel.h"
#include "OscSig.h"
#include "Oscil.h"
#include "Sampler.h"
#include "Scl.h"
#include "Sim.h"
#include "Status.h"
#include "TrendLoad.h"
#include "UserInfo2.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

class ScreenAltKeys : public MonitorDeskTest, public ::testing::WithParamInterface<AltKeys::LinkState> {
protected:
    void SetUp() override
    {
        MonitorDeskTest::SetUp();
        main->Timer2->stop(); // no heartbeat between the keys
        OptionKeypadWarning = false;
        // A scan the keys start looks at the two drives of the line and one place beyond.
        OptionMaxScanNode = 3;
        if (GetParam() == AltKeys::LinkState::Offline)
            return;
        const bool multiDrop = GetParam() == AltKeys::LinkState::MultiDrop;
        StartDrive(multiDrop ? AltKeys::MultiDropDrives : QStringList{}, multiDrop);
        GoOnline();
        if (multiDrop)
            Scanned({1, 2});
    }
    void TearDown() override
    {
        Unwind()();
        windows.clear();
        // A scan the keys ended, the node picker they opened: the next test starts without.
        ScanCancelled = NodeSelectMode = false;
        TrendOpenedOffline = false;
        MonitorDeskTest::TearDown();
    }

    // A screen shown as the main window shows it, opened in the link's state.
    template <typename Window>
    static Window *Opened(Window *window)
    {
        if (!window->isVisible())
            OpenedOffline = TrendOpenedOffline = !DriveOnline;
        return AltKeys::Shown(window);
    }
    static QWidget *OnPage(QTabWidget *pages, int page)
    {
        pages->setCurrentIndex(page);
        return pages->window();
    }
    // A small window of a screen, made once for the test.
    template <typename Window>
    std::function<QWidget *()> Small()
    {
        return [this] { return Opened(windows.made<Window>()); };
    }

    std::vector<AltKeys::WindowState> States()
    {
        const auto at = [this](const char *window) { return std::string(window) + ", " + AltKeys::Describe(GetParam()); };
        // The keys the trend recorder and the keypad once shared between two controls.
        using Keys = std::vector<std::pair<QKeySequence, QString>>;
        Keys trendKeys = {{AltKeys::Alt(Qt::Key_E), "Edit"}, {AltKeys::Alt(Qt::Key_O), "Control"}};
        if (GetParam() != AltKeys::LinkState::Offline)
            trendKeys.push_back({AltKeys::Alt(Qt::Key_V), "Save"});
        if (GetParam() == AltKeys::LinkState::MultiDrop)
            trendKeys.push_back({AltKeys::Alt(Qt::Key_S), "Scan Network"});
        Keys measuringKeys = trendKeys;
        measuringKeys.push_back({AltKeys::Alt(Qt::Key_C), "Cancel"});
        Keys exportKeys = trendKeys;
        exportKeys.push_back({AltKeys::Alt(Qt::Key_A), "Create E-Mail"});
        Keys keypadKeys = {{AltKeys::Alt(Qt::Key_X), "Exit"}, {AltKeys::Alt(Qt::Key_E), "Network"}};
        if (GetParam() == AltKeys::LinkState::MultiDrop)
            keypadKeys.insert(keypadKeys.end(), {{AltKeys::Alt(Qt::Key_N), "Scan Network"}, {AltKeys::Alt(Qt::Key_S), "Show Network"}});
        const auto trend = [] { return Opened(TrendRecorderWindow()); };
        return {
            {at("Monitor Panel, Monitor page"), [] { return OnPage(Opened(MonitorPanelWindow())->PageControl, 0); }},
            {at("Monitor Panel, Export / E-Mail page"),
             [] { return OnPage(Opened(MonitorPanelWindow())->PageControl, 1); }},
            {at("Status and Fault Diagnoses, Status page"),
             [] { return OnPage(Opened(StatusScreenWindow())->MonitorSelection, 0); }},
            {at("Status and Fault Diagnoses, Export / E-Mail page"),
             [] { return OnPage(Opened(StatusScreenWindow())->MonitorSelection, 3); }},
            {at("Keypad"), [] { return Opened(OperatorPanelWindow()); }, keypadKeys},
            {at("Trend recorder, Trender page"), [trend] { return OnPage(trend()->MainPageControl, 0); }, trendKeys},
            {at("Trend recorder, Trender page measuring"),
             [trend] {
                 TTrender *recorder = trend();
                 recorder->MainPageControl->setCurrentIndex(0);
                 if (recorder->PageControlSignal->currentWidget() != recorder->ctsMeasMode)
                     recorder->bibMeasModeClick();
                 return recorder;
             },
             measuringKeys},
            {at("Trend recorder, Setup page"), [trend] { return OnPage(trend()->MainPageControl, 1); }, trendKeys},
            {at("Trend recorder, Export / E-Mail page"), [trend] { return OnPage(trend()->MainPageControl, 2); },
             exportKeys},
            {at("Keypad demo"), [] { return Opened(SimFormWindow()); }},
            {at("Sample Rate"), Small<TSmp>()},
            {at("Trend File"), Small<TOscTransfer>()},
            {at("Trend loading"), Small<TLoadTrendWindow>()},
            {at("Signal Scaling"), Small<TScale>()},
            {at("Signal Colors"), Small<TSigColor>()},
            {at("Meter Selection"), Small<TSetMoni>()},
            {at("Report Info"), Small<TUserInformation2>()},
            // The ribbon's keys open the screens as the composition root registers them.
            {at("Main window"),
             [this]() -> QWidget * {
                 // The screens are modal windows: the main window takes keys once they are closed.
                 for (QWidget *window : QApplication::topLevelWidgets())
                     if (window != main.get() && window->isVisible())
                         window->close();
                 main->ShowWelcomeScreen();
                 return main.get();
             },
             {{AltKeys::Alt(Qt::Key_T), "Trend Recorder"},
              {AltKeys::Alt(Qt::Key_M), "Monitor Panel"},
              {AltKeys::Alt(Qt::Key_D), "Diagnostics"},
              {AltKeys::Alt(Qt::Key_K), "Keypad Control"},
              {AltKeys::Alt(Qt::Key_E), "Keypad Demo"}}},
        };
    }

    AltKeys::Windows windows;
};

TEST_P(ScreenAltKeys, EachAltKeyOfEveryScreenAndItsWindowsActsOnce)
{
    AltKeys::CheckAltKeys(States());
}

INSTANTIATE_TEST_SUITE_P(Lines, ScreenAltKeys, ::testing::ValuesIn(AltKeys::EveryLinkState),
                         [](const auto &info) { return AltKeys::TestName(info.param); });

} // namespace
