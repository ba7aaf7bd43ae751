// Writes a picture of every screen of the program into a folder, for a person to look at
// (scripts/screenshots.sh runs it under xvfb-run). The program is composed as it starts,
// offline, with the settings store in a temporary folder and every question answered with
// its default button.
//   k730-screenshots FOLDER

#include "Backup2.h"
#include "CommErr.h"
#include "CtrlSelForm.h"
#include "DeskServices.h"
#include "Desk.h"
#include "Dlg.h"
#include "DriveLink.h"
#include "Default.h"
#include "DriveSize.h"
#include "GaugeTr.h"
#include "InitF.h"
#include "InitF2.h"
#include "MainCommands.h"
#include "Menu2.h"
#include "Messages.h"
#include "NetScan.h"
#include "NetwTree.h"
#include "Passw.h"
#include "PrmGrp2.h"
#include "PrmOverview.h"
#include "Ribbon.h"
#include "SeachIt.h"
#include "Serial.h"
#include "Setup.h"
#include "TerminalConnect.h"
#include "Transmit.h"
#include "UserInfo.h"
#include "VarDrive.h"
#include "WinMsg.h"
#include "WinView.h"
#include "WinView2.h"
#include "WinView3.h"
#include "WinView4.h"
#include "Wizard.h"
#include "ZorAutoUpdate.h"
#include "uReg.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Numbers its pictures in the order they are taken, so the file names sort in that order. It also
// remembers any save that failed, so main can exit with 1 while the remaining pictures are still
// taken.
class Camera {
public:
    explicit Camera(const QString &folder) : m_folder(folder) {}

    // Shows the window (not modally), lets it lay out and paints it into NN-name.png.
    void take(QWidget *window, const QString &name)
    {
        window->show();
        window->raise();
        // Several passes of the event loop let the events posted by show and by the layout they
        // trigger run before the grab.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The counter is padded to two digits, so the second picture, main-help, is saved as
        // 02-main-help.png; from 100 on the number just grows wider.
        const QString file = QDir(m_folder).filePath(QStringLiteral("%1-%2.png").arg(++m_count, 2, 10, QLatin1Char('0')).arg(name));
        // A failed save is reported and remembered but does not stop the run.
        if (!window->grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            m_failed = true;
        }
    }
    bool failed() const { return m_failed; }
    int count() const { return m_count; }

private:
    QString m_folder;
    int m_count = 0;
    bool m_failed = false;
};

// Every page of a tab widget, in turn.
void TakeTabs(Camera &camera, QWidget *window, QTabWidget *tabs, const QString &name)
{
    // Page numbers in the name start at 1, so a three-page widget named x gives x-1, x-2 and x-3;
    // take shows the window itself.
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        camera.take(window, QStringLiteral("%1-%2").arg(name).arg(i + 1));
    }
}

void MainWindow(Camera &camera, TMainForm &main)
{
    // A fixed size gives every main-window picture the same geometry.
    main.resize(1280, 800);
    camera.take(&main, QStringLiteral("main-welcome"));
    main.ShowHelpScreen();
    camera.take(&main, QStringLiteral("main-help"));
    // Each ribbon tab is pictured over the same screen, which ShowParametersScreen and
    // MemorySettings1Click set up again on every pass.
    for (const char *tab : {"HOME", "EDIT", "STARTUP AND DIAGNOSTICS", "PLC", "HELP"}) {
        main.RibbonMenu->setCurrentIndex(main.RibbonMenu->indexOfTab(QString::fromLatin1(tab)));
        main.ShowParametersScreen();
        main.Overview->MemorySettings1Click();
        camera.take(&main, QStringLiteral("main-%1").arg(QString::fromLatin1(tab).toLower().replace(' ', '-')));
    }
    // Made-up paths, one of them pinned, give the backstage's recent-document list entries to
    // show.
    for (const char *path : {"/home/plant/line 2/fan.K730Proj", "/home/plant/mixer.K730Proj",
                             "/home/plant/pumps/pump.K730Proj"})
        main.driveCommands().recentDocuments().Add(QString::fromLatin1(path));
    main.driveCommands().recentDocuments().SetPinned(1, true);
    main.ShowBackstage(true);
    camera.take(&main, QStringLiteral("backstage-open"));
    // Not "Save": choosing it saves.
    main.BackstageView->setActiveTab(main.BackstageView->indexOfTab(QStringLiteral("Save As")));
    camera.take(&main, QStringLiteral("backstage-save-as"));
    for (const char *tab : {"Help", "About"}) {
        main.BackstageView->setActiveTab(main.BackstageView->indexOfTab(QString::fromLatin1(tab)));
        camera.take(&main, QStringLiteral("backstage-%1").arg(QString::fromLatin1(tab).toLower()));
    }
    // Leaves the main window with its backstage closed for the functions that follow.
    main.ShowBackstage(false);
}

void LinkWindows(Camera &camera, TMainForm &main)
{
    // SerialSetup, ErrForm, StatusWin, NwT and WinV are shared windows; each is only hidden after
    // its picture, not destroyed.
    TSerialSetup *setup = SerialSetup;
    setup->Load_Baud();
    TakeTabs(camera, setup, setup->CommunicationPage, QStringLiteral("communication-setup"));
    setup->hide();

    TErrForm *error = ErrForm();
    error->ErrMes2->setText(QStringLiteral("Incorrect K730 address in response."));
    camera.take(error, QStringLiteral("error-detected"));
    error->hide();

    // A transfer is started and its bar set to 17 so the picture shows one under way;
    // HideStatusWindow closes it before the next window.
    StartTransferProgress(40, QStringLiteral("Receiving data from the K730"));
    TransferProgress().SetBar(17);
    camera.take(StatusWin(), QStringLiteral("data-transfer"));
    HideStatusWindow();

    // Nodes 3 and 12 are marked found, with SREV 1870 and STR1 from DriveModelRatingText(1205), so
    // the scan, tree and result windows have drives to list.
    for (int node : {3, 12}) {
        NetworkNodes[size_t(node)].NODE_ID = true;
        NetworkNodes[size_t(node)].SREV = 1870;
        NetworkNodes[size_t(node)].STR1 = DriveModelRatingText(1205);
    }
    TNetwScan scan(main.NetworkTree, &main);
    scan.show(); // clears the window and starts the scan's timer, which must not run here
    scan.Timer1->stop();
    // The widgets are filled by hand so the window looks like a scan of 16 addresses that has
    // reached 12 and found the two nodes set above.
    scan.LabelMaxNode->setText(QStringLiteral("16"));
    scan.lblFond_Valu->setText(QStringLiteral("2"));
    scan.NodeAddressDisplay->display(12);
    scan.ProgressBar1->setMaximum(16);
    scan.ProgressBar1->setValue(12);
    for (int node : {3, 12})
        scan.lstNode->addItem(NetworkScanLineText(node, 1870));
    camera.take(&scan, QStringLiteral("scan-network"));
    scan.hide();

    // NodeSelectMode is set before the tree is fetched and is left on afterwards.
    NodeSelectMode = true;
    TNwT *tree = NwT();
    tree->setWindowTitle(QStringLiteral("Select Network Node"));
    camera.take(tree, QStringLiteral("network-tree"));
    tree->hide();

    TWinV *results = WinV();
    results->FVLABEL->setText(SoftwareVersionText(1870));
    results->DTLABEL->setText(DriveModelRatingText(1205));
    camera.take(results, QStringLiteral("scan-results"));
    results->hide();
}

void Dialogs(Camera &camera, TMainForm &main)
{
    // Takes a window's picture and hides it, for windows that need no setup in between.
    const auto one = [&](QWidget *window, const QString &name) {
        camera.take(window, name);
        window->hide();
    };
    TCtrlMeth *selection = CtrlMeth();
    one(selection, QStringLiteral("selection"));

    TPSetup setup(&main);
    setup.show();
    TakeTabs(camera, &setup, setup.SetupTabs, QStringLiteral("program-properties"));
    setup.hide();

    TUserInformation info(&main);
    one(&info, QStringLiteral("project-information"));

    TSearchIt search(&main);
    one(&search, QStringLiteral("parameter-search"));

    TGroupPrm2 editor(&main);
    editor.FillControls(DependencyParameterMap[deiAccelerationTime1], 0);
    one(&editor, QStringLiteral("parameter-edit"));
    // A value of 1,000 and more typed and taken with Enter: its text is longer than what may
    // be typed, and shows whole.
    if (QLineEdit *field = editor.PrmEdits.value(0).EditBox) {
        // The window must be active and the field focused before the keys are sent; selectAll
        // makes the typed text replace the current value.
        editor.show();
        editor.activateWindow();
        QCoreApplication::processEvents();
        field->setFocus();
        field->selectAll();
        // Each character is sent straight to the field as a press and a release; '\r' becomes
        // Key_Return, the Enter that takes the value, and other characters use their Unicode code
        // as the key.
        for (const QChar c : QStringLiteral("1234.5\r")) {
            const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &release);
        }
        one(&editor, QStringLiteral("parameter-edit-thousands"));
    }

    TInitMode reset(&main);
    one(&reset, QStringLiteral("factory-reset"));
    TInitMode2 clock(&main);
    one(&clock, QStringLiteral("real-time-clock"));

    // Both globals are given values before the connected window is constructed, with "-" as the
    // hint.
    ConnectedQuestion = DriveConnectedQuestion();
    ConnectedHint = QStringLiteral("-");
    TConnectedWindow connected(&main);
    one(&connected, QStringLiteral("connected"));

    TWarning warning(&main);
    one(&warning, QStringLiteral("keypad-warning"));

    TBackupView backup(&main);
    one(&backup, QStringLiteral("backup-question"));

    TPasswordDlg password(&main);
    one(&password, QStringLiteral("password"));

    TDlg1 configuration(&main);
    one(&configuration, QStringLiteral("configuration"));
    TShowMessageZr note(&main);
    one(&note, QStringLiteral("note"));
    TWinV2 tool(&main);
    one(&tool, QStringLiteral("tool-window"));
}

void Wizards(Camera &camera, TMainForm &main)
{
    TQuickSetup wizard(&main);
    wizard.show();
    // Pages are switched directly on the stacked widget, not through the wizard's own buttons, and
    // numbered from 1.
    for (int page = 0; page < wizard.WizardPages->count(); ++page) {
        wizard.WizardPages->setCurrentIndex(page);
        camera.take(&wizard, QStringLiteral("wizard-%1").arg(page + 1));
    }
    wizard.hide();

    TTerminalConnections examples(&main);
    // Each example button is checked in turn, and its picture is numbered from 1.
    for (int tag = 0; tag < examples.Buttons.size(); ++tag) {
        examples.Buttons[tag]->setChecked(true);
        camera.take(&examples, QStringLiteral("drive-setup-example-%1").arg(tag + 1));
    }
    examples.hide();

    // The dialog from InitAutoUpdate is only hidden here; FreeAutoUpdate in main releases it after
    // Wizards returns.
    TUpdateAvailableDialog *update = InitAutoUpdate(&main);
    for (int page = 0; page < update->cxUpdatePageControl->count(); ++page) {
        update->cxUpdatePageControl->setCurrentIndex(page);
        camera.take(update, QStringLiteral("automatic-update-%1").arg(page + 1));
    }
    update->hide();
}

} // namespace

int main(int argc, char **argv)
{
    // The organization and application names are set before the settings store and any window are
    // made.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KAPO"));
    QApplication::setApplicationName(QStringLiteral("K730"));
    // Exits with 2 for wrong usage, with 1 when the folder cannot be made or a picture cannot be
    // saved, and with 0 otherwise.
    if (argc < 2) {
        std::fprintf(stderr, "usage: k730-screenshots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // store is declared before storeRoot, so it is destroyed after it and the temporary folder
    // exists for as long as the settings point at it.
    QTemporaryDir store;
    ScopedSettingsStoreRoot storeRoot(store.path());
    // Every question is answered with its default button, so no dialog waits for a person.
    SetMessageHandler([](const MessageRequest &request) { return DefaultButtonOf(request); });
    InitializeDriveModel();

    Camera camera(folder);
    {
        TDriveLink link;
        const TDeskInstallation installed(ComposeDesk());
        TMainForm main(link);
        LoadProgramOptions();
        OptionShowWelcome = true; // no start-up questions
        ApplicationStarted = true;
        MainWindow(camera, main);
        LinkWindows(camera, main);
        Dialogs(camera, main);
        Wizards(camera, main);
        // Pairs with InitAutoUpdate in Wizards, while the main form still exists.
        FreeAutoUpdate();
        ApplicationStarted = false;
    }
    // Runs only after every window in the inner scope has been destroyed.
    FreeDriveTables();
    std::printf("%d pictures in %s\n", camera.count(), qPrintable(folder));
    return camera.failed() ? 1 : 0;
}
