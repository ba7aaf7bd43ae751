// The Alt keys of the application's windows as the user meets them: the main window's pages,
// ribbon tabs and backstage, Program Properties, Project Information, the update dialog, the
// start-up wizard and the small dialogs, offline, online with one drive and online on a
// multi-drop line. No key is claimed by two controls, and each acts once on the control whose
// caption names it (the main window's own key table is tst_MainWindowKeys).

#include "AltKeys.h"
#include "MainFormFixture.h"

#include "Backup2.h"
#include "CtrlSelForm.h"
#include "Dlg.h"
#include "DriveParameters.h"
#include "InitF.h"
#include "InitF2.h"
#include "LoadScr.h"
#include "NetworkScan.h"
#include "Passw.h"
#include "PrmGrp2.h"
#include "PrmOverview.h"
#include "Ribbon.h"
#include "SeachIt.h"
#include "Setup.h"
#include "TerminalConnect.h"
#include "UserInfo.h"
#include "WinMsg.h"
#include "WinView2.h"
#include "WinView3.h"
#include "WinView4.h"
#include "Wizard.h"
#include "ZorAutoUpdate.h"

#include <QApplication>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace {

class WindowAltKeys : public MainFormSimTest, public ::testing::WithParamInterface<AltKeys::LinkState> {
protected:
    void SetUp() override
    {
        MainFormSimTest::SetUp();
        // A check for updates the keys start asks a loopback port where nothing answers.
        TReg store;
        store.setPath(QString::fromLatin1(SetupSettingsPath));
        store.WriteString(QString::fromLatin1(UpdateServerKey), "URL",
                          QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLoopbackPort()));
        // A scan the keys start looks at the two drives of the line and one place beyond.
        OptionMaxScanNode = 3;
        TMainForm &main = Show();
        InstallWholeShell();
        main.Timer2->stop(); // no heartbeat between the keys
        if (GetParam() == AltKeys::LinkState::Offline)
            return;
        const bool network = GetParam() == AltKeys::LinkState::MultiDrop;
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuOverTcp;
        if (network)
            options.nodes = AltKeys::MultiDropDrives;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        ChooseTcpLink(TcpFrames::RtuOverTcp, PatientResponseEntry, network);
        SerialSetup->Save_Baud();
        SerialSetup->open_communications();
        ASSERT_TRUE(DriveOnline);
        if (network) {
            for (int node : {1, 2})
                NetworkNodes[size_t(node)].NODE_ID = true;
            NetworkScanned = true;
        }
    }
    void TearDown() override
    {
        windows.clear();
        FreeAutoUpdate();
        // A scan the keys ended, the node picker they opened: the next test starts without.
        NetworkScanned = ScanCancelled = NodeSelectMode = false;
        NetworkNodes = {};
        ProjectInfoViewOnly = false;
        MainFormSimTest::TearDown();
    }

    template <typename Window>
    std::function<QWidget *()> Small()
    {
        return [this] { return AltKeys::Shown(windows.made<Window>()); };
    }

    // The main window on a page, the ribbon on a tab (the backstage closed).
    std::function<QWidget *()> MainPage(const std::function<void(TMainForm &)> &page, int tab)
    {
        return [this, page, tab]() -> QWidget * {
            form->ShowBackstage(false);
            page(*form);
            form->RibbonMenu->setCurrentIndex(tab);
            return form.get();
        };
    }
    std::function<QWidget *()> Backstage(const QString &tab)
    {
        return [this, tab]() -> QWidget * {
            form->ShowBackstage(true);
            form->BackstageView->setActiveTab(form->BackstageView->indexOfTab(tab));
            return form.get();
        };
    }
    std::function<QWidget *()> UpdatePage(int page)
    {
        return [this, page]() -> QWidget * {
            TUpdateAvailableDialog *update = InitAutoUpdate();
            update->InstallFolder = installFolder.path(); // Restart Now installs nothing of ours
            AltKeys::Shown(update)->cxUpdatePageControl->setCurrentIndex(page);
            return update;
        };
    }

    std::vector<AltKeys::WindowState> States()
    {
        const auto at = [this](const std::string &window) { return window + ", " + AltKeys::Describe(GetParam()); };
        std::vector<AltKeys::WindowState> states;

        // The main window: every page on the first ribbon tab, every tab on the first page.
        const std::pair<const char *, std::function<void(TMainForm &)>> pages[] = {
            {"Welcome page", [](TMainForm &main) { main.ShowWelcomeScreen(); }},
            {"Parameters page",
             [](TMainForm &main) {
                 main.ShowParametersScreen();
                 main.overview()->cxButton1Click();
             }},
            {"Parameters page with the Export panel",
             [](TMainForm &main) {
                 main.ShowParametersScreen();
                 main.overview()->btnExportClick();
             }},
            {"Parameters page with the E-Mail panel",
             [](TMainForm &main) {
                 main.ShowParametersScreen();
                 main.overview()->ReportSelection->setCurrentIndex(2);
                 main.overview()->ReportSelection->show();
             }},
            {"Help page", [](TMainForm &main) { main.ShowHelpScreen(); }},
        };
        for (const auto &[name, page] : pages)
            states.push_back({at(std::string("Main window, ") + name), MainPage(page, 0)});
        for (int tab = 1; tab < form->RibbonMenu->count(); ++tab)
            if (form->RibbonMenu->isTabVisible(tab))
                states.push_back({at("Main window, ribbon tab " + form->RibbonMenu->tabCaption(tab).toStdString()),
                                  MainPage(pages[0].second, tab)});
        for (const char *tab : {"Open", "Save As", "Help", "About"})
            states.push_back({at(std::string("Main window, backstage ") + tab), Backstage(QString::fromLatin1(tab))});

        // Program Properties, each page: Accept keeps Alt+A, the next page's button moved.
        auto *properties = windows.made<TPSetup>();
        for (int page = 0; page < properties->SetupTabs->count(); ++page) {
            if (!properties->SetupTabs->isTabVisible(page))
                continue;
            states.push_back({at("Program Properties, page " + properties->SetupTabs->tabText(page).toStdString()),
                              [properties, page]() -> QWidget * {
                                  AltKeys::Shown(properties)->SetupTabs->setCurrentIndex(page);
                                  return properties;
                              },
                              {{AltKeys::Alt(Qt::Key_A), "Accept"}, {AltKeys::Alt(Qt::Key_G), "Page"}, {AltKeys::Alt(Qt::Key_P), "Page"}}});
        }

        // The update dialog, each page: Cancel keeps Alt+C, Check Now moved.
        const char *updatePages[] = {"notification", "check",    "available", "what's new", "agreement",
                                     "files",        "download", "completed", "proxy"};
        for (int page = 0; page < TUpdateAvailableDialog::PageCount; ++page) {
            if (page == TUpdateAvailableDialog::PageAgreement) // never shown
                continue;
            std::vector<std::pair<QKeySequence, QString>> keys;
            if (page == TUpdateAvailableDialog::PageCheck)
                keys = {{AltKeys::Alt(Qt::Key_C), "Cancel"}, {AltKeys::Alt(Qt::Key_N), "Check Now"}};
            states.push_back({at(std::string("Automatic Update, ") + updatePages[page] + " page"), UpdatePage(page), keys});
        }

        // The start-up wizard, each step.
        auto *wizard = windows.made<TQuickSetup>();
        for (int step = 0; step < wizard->WizardPages->count(); ++step)
            states.push_back({at("Start-up Wizard, step " + std::to_string(step + 1)), [wizard, step]() -> QWidget * {
                                  AltKeys::Shown(wizard)->WizardPages->setCurrentIndex(step);
                                  return wizard;
                              }});
        // The drive setup examples, each shown page.
        auto *examples = windows.made<TTerminalConnections>();
        for (int tag = 0; tag < examples->Buttons.size(); ++tag)
            if (!examples->Buttons[tag]->isHidden())
                states.push_back({at("Drive Setup Examples, page " + examples->Buttons[tag]->text().toStdString()),
                                  [examples, tag]() -> QWidget * {
                                      AltKeys::Shown(examples)->ShowPage(tag);
                                      return examples;
                                  }});

        // The parameter edit dialog with a list and with a number.
        for (const char *parameter : {"00-02", "00-14"})
            states.push_back({at(std::string("Parameter edit, ") + parameter), [this, parameter]() -> QWidget * {
                                  auto *edit = windows.made<TGroupPrm2>();
                                  if (!edit->isVisible())
                                      edit->FillControls(ParameterNumbered(parameter), 0);
                                  return AltKeys::Shown(edit);
                              },
                              {}, [this] { windows.made<TGroupPrm2>()->close(); }});
        // Project Information for editing and, after a project was opened, for viewing.
        for (const bool viewOnly : {false, true})
            states.push_back({at(viewOnly ? "Project Information, view only" : "Project Information"),
                              [this, viewOnly]() -> QWidget * {
                                  auto *information = windows.made<TUserInformation>();
                                  if (!information->isVisible())
                                      ProjectInfoViewOnly = viewOnly;
                                  return AltKeys::Shown(information);
                              },
                              {}, [this] { windows.made<TUserInformation>()->close(); }});
        const std::pair<const char *, std::function<QWidget *()>> small[] = {
            {"Parameter Search", Small<TSearchIt>()},
            {"Password Dialog", Small<TPasswordDlg>()},
            {"Selection", Small<TCtrlMeth>()},
            {"System Clear / Factory Reset", Small<TInitMode>()},
            {"Set System Real Time Clock", Small<TInitMode2>()},
            {"Configuration", Small<TDlg1>()},
            {"Note", Small<TWinV2>()},
            {"Report note", Small<TShowMessageZr>()},
            {"Warning", Small<TWarning>()},
            {"Connected?", Small<TConnectedWindow>()},
            {"Backup Parameters", Small<TBackupView>()},
            {"Splash", Small<TLoading>()},
        };
        for (const auto &[name, show] : small)
            states.push_back({at(name), show});
        return states;
    }

    AltKeys::Windows windows;
    QTemporaryDir installFolder;
};

TEST_P(WindowAltKeys, EachAltKeyOfEveryWindowActsOnce)
{
    AltKeys::CheckAltKeys(States());
}

INSTANTIATE_TEST_SUITE_P(Lines, WindowAltKeys, ::testing::ValuesIn(AltKeys::EveryLinkState),
                         [](const auto &info) { return AltKeys::TestName(info.param); });

} // namespace
