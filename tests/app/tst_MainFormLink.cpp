// The heartbeat and the link commands against the drive simulator (RTU frames over TCP, so
// that the log shows the frames as they go over a serial line).

#include "ActInsideWait.h"
#include "DriveParameters.h"
#include "DriveSim.h"
#include "MainFormFixture.h"
#include "HeartbeatTick.h"
#include "ModalHelper.h"
#include "PlcServices.h"
#include "PrmOverview.h"
#include "SaveFileDialog.h"
#include "Ribbon.h"
#include "Serial.h"
#include "StatusPanels.h"
#include "Backup2.h"
#include "WinView4.h"
#include "Win1252.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QMouseEvent>
#include <QToolButton>

#include <optional>

namespace {

const QString VersionReadOfNode1 = "01 03 0D 01 00 01 D7 66";

class MainFormLinkTest : public MainFormSimTest {
protected:
    // Starts the simulator and the main window, chooses the link in the Communication Setup
    // and stores it, as a user who accepted the window would have.
    TMainForm &StartWithDrive(const QStringList &nodes = {}, bool network = false)
    {
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuOverTcp;
        options.nodes = nodes;
        EXPECT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        TMainForm &main = Show();
        // The heartbeat ticks when the test says so: on a loaded machine its own timer would
        // poll in the middle of a test.
        EXPECT_TRUE(StopHeartbeat(main));
        // Long enough that a simulator answering late on a loaded machine causes no retry (and
        // so no repeated frame in the request log); tests that wait out a time-out shorten it.
        ChooseTcpLink(TcpFrames::RtuOverTcp, AnswerTimeoutEntry, network);
        SerialSetup->Save_Baud(); // as a user who accepted the window would have
        return main;
    }
    // The simulator on a pty pair, the serial link at its baud rate chosen in the Communication
    // Setup with the longest answer time-out it takes.
    TMainForm &StartWithSerialDrive()
    {
        DriveSimOptions options;
        options.transport = DriveSimOptions::Transport::RtuSerial;
        EXPECT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        TMainForm &main = Show();
        EXPECT_TRUE(StopHeartbeat(main));
        SerialSetup->CommunicationPage->setCurrentWidget(SerialSetup->ctsModb);
        SerialSetup->ComPort->setCurrentText(sim.serialPort());
        SerialSetup->BaudR->setCurrentText(QString::number(options.baud));
        SerialSetup->Transmit_Delay->setText("0");
        SerialSetup->Response->setText("2000"); // 20 s
        SerialSetup->Rs232L->setChecked(true);
        return main;
    }
    void GoOnline()
    {
        SerialSetup->open_communications();
        ASSERT_TRUE(DriveOnline);
        sim.clearRequestLog();
    }

    static constexpr int AnswerTimeoutEntry = 3000; // 30 s
};

TEST_F(MainFormLinkTest, HeartbeatReadsTheSoftwareVersionOnceWhenOnlineAndIdle)
{
    TMainForm &main = StartWithDrive();
    GoOnline();
    EXPECT_EQ(main.Timer2->interval(), 2500);
    EXPECT_EQ(main.StatusPanel1->text(), " ONLINE, SINGLE");
    EXPECT_EQ(main.OLN->text(), "&ONLINE");
    ASSERT_TRUE(HeartbeatTick(main));
    EXPECT_EQ(sim.requestLog(), QStringList{VersionReadOfNode1});
    EXPECT_TRUE(main.HEARTBEAT->isVisible());
    EXPECT_TRUE(main.HEARTBEAT->isOn());
    EXPECT_EQ(BusyCount, 0);
    ASSERT_TRUE(HeartbeatTick(main));
    EXPECT_FALSE(main.HEARTBEAT->isOn()); // blinks
    EXPECT_EQ(sim.requestLog().size(), 2);
    EXPECT_TRUE(DriveOnline);
}

TEST_F(MainFormLinkTest, HeartbeatTimerPollsFromTheEventLoop)
{
    TMainForm &main = StartWithDrive();
    GoOnline();
    main.setHeartbeatInterval(10);
    main.Timer2->start();
    ASSERT_TRUE(WaitUntil([this] { return !sim.requestLog().isEmpty(); })) << "the timer polled nothing";
    EXPECT_TRUE(StopHeartbeat(main));
    EXPECT_EQ(sim.requestLog().first(), VersionReadOfNode1);
}

TEST_F(MainFormLinkTest, HeartbeatKeepsOffTheLinkWhileBusyOrWhileAScreenUsesIt)
{
    TMainForm &main = StartWithDrive();
    GoOnline();
    struct Case {
        const char *name;
        bool *flag;
    };
    const Case cases[] = {{"Monitor Panel", &MonitorActive}, {"trend recorder", &TrendActive},
                          {"Keypad", &KeypadActive},         {"Status screen", &StatusActive},
                          {"PLC editor", &PlcFormActive},    {"PLC editor's coil dialog", &PlcOutputDialogOpen},
                          {"busy", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.flag)
            *c.flag = true;
        else
            ++BusyCount;
        ASSERT_TRUE(HeartbeatTick(main));
        EXPECT_TRUE(sim.requestLog().isEmpty());
        EXPECT_FALSE(main.HEARTBEAT->isVisible());
        if (c.flag)
            *c.flag = false;
        else
            --BusyCount;
    }
}

TEST_F(MainFormLinkTest, HeartbeatWhileOfflineSendsNothing)
{
    TMainForm &main = StartWithDrive();
    ASSERT_TRUE(HeartbeatTick(main));
    EXPECT_TRUE(sim.requestLog().isEmpty());
    EXPECT_EQ(main.StatusPanel1->text(), " OFFLINE, SINGLE");
}

TEST_F(MainFormLinkTest, FailedPollOnADroppedLinkGoesOffline)
{
    TMainForm &main = StartWithDrive();
    GoOnline();
    sim.stop(); // the drive is gone: the request cannot be sent and the link reports itself closed
    ASSERT_TRUE(HeartbeatTick(main));
    EXPECT_FALSE(DriveOnline);
    EXPECT_EQ(main.OLN->text(), "&OFFLINE");
    EXPECT_FALSE(main.OLN->isChecked());
    EXPECT_EQ(main.StatusPanel1->text(), " OFFLINE, SINGLE");
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_EQ(BusyCount, 0);
}

// The serial adapter pulled out (the pty pair ended) while the heartbeat's poll waits for the
// answer, or between two polls: the port closes itself and the tick's failed poll takes the
// program offline, without a message; nothing is written on the closed port afterwards.
TEST_F(MainFormLinkTest, SerialAdapterPulledOutGoesOfflineWithinOneTick)
{
    for (const bool duringThePoll : {true, false}) {
        SCOPED_TRACE(duringThePoll ? "during the poll" : "between two polls");
        TMainForm &main = StartWithSerialDrive();
        GoOnline();
        ASSERT_TRUE(HeartbeatTick(main));
        ASSERT_EQ(sim.requestLog(), QStringList{VersionReadOfNode1});
        std::optional<ActInsideWait> endLine;
        if (duringThePoll) {
            ASSERT_EQ(sim.command("fault silent"), "OK"); // only the hang-up ends the wait
            endLine.emplace([this] { return link.BusyInBackgroundTask() && sim.requestLog().size() == 2; },
                            [this] { EXPECT_TRUE(sim.endSerialLine()); });
        } else {
            ASSERT_TRUE(sim.endSerialLine());
        }
        ASSERT_TRUE(HeartbeatTick(main));
        if (endLine) {
            EXPECT_TRUE(endLine->acted());
        }
        EXPECT_FALSE(DriveOnline);
        EXPECT_EQ(main.OLN->text(), "&OFFLINE");
        EXPECT_FALSE(main.OLN->isChecked());
        EXPECT_EQ(main.StatusPanel1->text(), " OFFLINE, SINGLE");
        EXPECT_FALSE(main.HEARTBEAT->isVisible());
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
        EXPECT_EQ(BusyCount, 0);
        EXPECT_FALSE(link.IsOpen());

        const qint64 writes = SerialPortWriteAttempts();
        ASSERT_TRUE(HeartbeatTick(main));
        EXPECT_EQ(SerialPortWriteAttempts(), writes);
        EXPECT_EQ(main.StatusPanel1->text(), " OFFLINE, SINGLE");
        sim.stop();
    }
}

TEST_F(MainFormLinkTest, PollOnALinkThatIsStillUpStaysOnline)
{
    TMainForm &main = StartWithDrive();
    SerialSetup->Response_Delay_Ip->setText("30"); // the poll waits out the time-out
    GoOnline();
    for (const char *fault : {"fault silent", "close"}) { // no answer; connection dropped by the peer
        SCOPED_TRACE(fault);
        ASSERT_TRUE(sim.command(fault).startsWith("OK"));
        ASSERT_TRUE(HeartbeatTick(main));
        EXPECT_TRUE(DriveOnline);
        EXPECT_EQ(main.OLN->text(), "&ONLINE");
        EXPECT_EQ(BusyCount, 0);
        ASSERT_TRUE(sim.command("fault none").startsWith("OK"));
    }
}

TEST_F(MainFormLinkTest, MultiDropHeartbeatPollsEveryScannedNodeInOrder)
{
    TMainForm &main = StartWithDrive({"3:1205:1870", "17:1205:1870"}, true);
    GoOnline();
    EXPECT_EQ(main.StatusPanel1->text(), " ONLINE, NETWORK");
    NetworkNodes[17].NODE_ID = true;
    NetworkNodes[3].NODE_ID = true;
    sim.clearRequestLog();
    ASSERT_TRUE(HeartbeatTick(main));
    const QStringList log = sim.requestLog();
    ASSERT_EQ(log.size(), 2) << log.join(" / ").toStdString();
    EXPECT_TRUE(log[0].startsWith("03 03 0D 01 00 01")) << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith("11 03 0D 01 00 01")) << log[1].toStdString();
}

TEST_F(MainFormLinkTest, ToggleWhileOnlineClosesTheLinkWithoutQuestions)
{
    int questions = 0;
    TMainForm &main = StartWithDrive();
    TShellServices services;
    services.connectedQuestion = [&](const QString &, const QString &) { return ++questions, 0; };
    Install(services);
    GoOnline();
    main.OLN->trigger();
    EXPECT_FALSE(DriveOnline);
    EXPECT_FALSE(main.OLN->isChecked());
    EXPECT_EQ(main.OLN->text(), "&OFFLINE");
    EXPECT_EQ(main.OLN->toolTip(), "Click here to go Online!");
    EXPECT_FALSE(main.NetworkBar->isVisible());
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(MainFormLinkTest, ToggleWhileOfflineOpensTheCommunicationSetupThenAsksTheConnectionQuestion)
{
    struct Case {
        const char *name;
        int answer;
        bool selectionAccepted;
        int selections;
    };
    const Case cases[] = {
        {"closed without a choice", 0, true, 0},
        {"no: the selection", 1, true, 1},
        {"yes without a drive scan: the selection", 2, false, 1},
    };
    TMainForm &main = StartWithDrive();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int questions = 0, selections = 0;
        TShellServices services;
        services.connectedQuestion = [&](const QString &, const QString &) { return ++questions, c.answer; };
        services.driveSelection = [&] { return ++selections, c.selectionAccepted; };
        Install(services);
        WhenModal<TSerialSetup>([](TSerialSetup *setup) { setup->OkBtnClick(); });
        main.OLNClick();
        EXPECT_TRUE(DriveOnline);
        EXPECT_TRUE(main.OLN->isChecked());
        EXPECT_EQ(main.OLN->text(), "&ONLINE");
        EXPECT_EQ(main.OLN->toolTip(), "Click here to go Offline!");
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(selections, c.selections);
        EXPECT_EQ(BusyCount, 0);
        main.OLNClick(); // offline again
        ASSERT_FALSE(DriveOnline);
    }
}

TEST_F(MainFormLinkTest, ToggleWithAutomaticScanAsksNoConnectionQuestion)
{
    OptionAutoScanDriveType = true;
    int questions = 0, scans = 0;
    TMainForm &main = StartWithDrive();
    TShellServices services;
    services.connectedQuestion = [&](const QString &, const QString &) { return ++questions, 2; };
    services.scanDriveAndAdopt = [&] { return ++scans, true; };
    Install(services);
    WhenModal<TSerialSetup>([](TSerialSetup *setup) { setup->OkBtnClick(); });
    main.OLNClick();
    EXPECT_TRUE(DriveOnline);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(scans, 1); // by the Communication Setup command
    OptionAutoScanDriveType = false;
}

TEST_F(MainFormLinkTest, GoReadsOnlyOnlineAndOnlyFromAValidNodeAddress)
{
    TMainForm &main = StartWithDrive({"12:1205:1870"}, true);
    int scans = 0;
    TShellServices services;
    services.scanNetwork = [] {};
    services.scanDriveAndAdopt = [&] { return ++scans, true; };
    Install(services);
    for (const char *entry : {"012: Parameters", "000: Parameters", "255: Parameters", "abc: Parameters"})
        main.networkBox()->addItem(entry);

    // The entries sit below the tree's root line.
    const auto choose = [&main](const char *entry) { main.networkBox()->setCurrentIndex(main.networkBox()->findText(entry)); };
    choose("012: Parameters");
    main.GoNetworkClick(); // offline: refused with the message
    EXPECT_EQ(answers.texts(),
              QStringList{"You are currently offline, please go online to read all parameters from the K730."});
    EXPECT_EQ(scans, 0);

    GoOnline();
    DriveAddress = 1;
    for (const char *entry : {"000: Parameters", "255: Parameters", "abc: Parameters"}) {
        choose(entry);
        main.GoNetworkClick();
        EXPECT_EQ(DriveAddress, 1) << main.networkBox()->currentText().toStdString();
    }
    EXPECT_EQ(scans, 0);
    EXPECT_TRUE(sim.requestLog().isEmpty());

    // A comparison shown before: "Go!" ends on the program view of the Parameters page.
    main.overview()->ShowComparison();
    main.ShowWelcomeScreen();
    choose("012: Parameters");
    main.GoNetworkClick();
    EXPECT_EQ(DriveAddress, 12);
    EXPECT_EQ(scans, 1);
    EXPECT_FALSE(sim.requestLog().isEmpty()); // the parameters were read from node 12
    EXPECT_TRUE(sim.requestLog().first().startsWith("0C 03"));
    EXPECT_EQ(BusyCount, 0);
    EXPECT_EQ(main.MainPageControl->currentIndex(), 1);
    EXPECT_EQ(OverviewFilterMode, ofmProgram);
    EXPECT_TRUE(main.overview()->PRMGRID->isColumnHidden(TParameterOverviewModel::colDrive));
}

// The trend recorder's command waits for the screen; it opens it set up for offline use when
// the link is closed, and "Go!" opens it for the node of the entry.
TEST_F(MainFormLinkTest, TrendRecorderFromTheRibbonAndFromGo)
{
    TMainForm &main = StartWithDrive({"12:1205:1870"}, true);
    QAction *command = main.command(QStringLiteral("Trend Recorder"));
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->isEnabled());

    QList<bool> shownOffline;
    QList<int> addresses;
    TShellServices shell;
    shell.scanNetwork = [] {};
    shell.screens[size_t(TDeskScreen::TrendRecorder)].show = [&] {
        shownOffline << TrendOpenedOffline;
        addresses << DriveAddress;
    };
    Install(shell);
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(shownOffline, QList<bool>{true});

    GoOnline();
    DriveAddress = 1;
    main.networkBox()->addItem(QStringLiteral("012: Trend Recorder"));
    main.networkBox()->setCurrentIndex(main.networkBox()->count() - 1);
    main.GoNetworkClick();
    EXPECT_EQ(shownOffline, (QList<bool>{true, false}));
    EXPECT_EQ(addresses.last(), 12);
}

TEST(NetworkEntries, AddressIsTheFirstThreeCharacters)
{
    EXPECT_EQ(TMainForm::NetworkEntryAddress("012: Parameters"), 12);
    EXPECT_EQ(TMainForm::NetworkEntryAddress("254: Diagnostics"), 254);
    EXPECT_EQ(TMainForm::NetworkEntryAddress("000: Parameters"), -1);
    EXPECT_EQ(TMainForm::NetworkEntryAddress("999: Parameters"), -1);
    EXPECT_EQ(TMainForm::NetworkEntryAddress("K730 Network"), -1);
    EXPECT_EQ(TMainForm::NetworkEntryAddress(""), -1);
}

} // namespace

// Every command that uses the link, started while the heartbeat's request is on the wire, runs
// as on an idle link: its first request waits for the poll's answer, and nothing says "busy".
TEST_F(MainFormLinkTest, LinkCommandsStartedDuringTheHeartbeatsPollRunAsOnAnIdleLink)
{
    TMainForm &main = StartWithDrive();
    // The whole shell, with the screens and the PLC editor of the subsystems above it noting
    // that they were shown.
    QStringList screensShown;
    {
        TDeskServices services;
        RegisterCommWindows(services.link);
        RegisterShell(services);
        for (const auto screen : {TDeskScreen::MonitorPanel, TDeskScreen::Diagnostics, TDeskScreen::TrendRecorder,
                                  TDeskScreen::KeypadControl})
            services.shell.screens[size_t(screen)].show = [&screensShown, screen] {
                screensShown << QString::number(int(screen));
            };
        services.shell.plcEditor.showModal = [&screensShown] { screensShown << QStringLiteral("PLC editor"); };
        installed.reset();
        installed.emplace(services);
        main.refreshCommandStates();
    }
    QTemporaryDir plcFolder;
    const QString plcFile = plcFolder.filePath(QStringLiteral("line.K730PLC"));
    QFile(plcFile).open(QIODevice::WriteOnly);
    ScopedOpenFileAnswerer openDialogs;
    // The fixture's time-out outlasts the delay below, so the poll waits the answer out.
    GoOnline();
    main.ShowParametersScreen();
    const int parameter = ParameterTitled(QStringLiteral("Acceleration Time 1"));
    ASSERT_GT(parameter, 0);
    const auto ribbon = [&main](const char *caption) {
        return std::function<void()>([&main, caption] {
            QAction *action = main.command(QString::fromLatin1(caption));
            ASSERT_NE(action, nullptr) << caption;
            ASSERT_TRUE(action->isEnabled()) << caption;
            action->trigger();
        });
    };
    const struct {
        const char *name;
        std::function<void()> start;
    } cases[] = {
        {"parameter edit (double click)", [&] { main.overview()->EditRow(parameter); }},
        {"parameter edit (Edit button)",
         [&] {
             SelectedParameterIndex = parameter;
             main.overview()->Edit_Parameter->click();
         }},
        {"online button", [&] { main.OLN->trigger(); }},
        {"link status panel", [&] { main.StatusPanel1->clicked(); }},
        {"model status panel", [&] { main.StatusPanel2->clicked(); }},
        {"model", ribbon("K730 Model")},
        {"read all", ribbon("&Read from Drive")},
        {"write all", ribbon("&Write to Drive")},
        {"compare", ribbon("Compare to K730")},
        {"compare file", ribbon("Compare file to K730")},
        {"initialize", ribbon("K730 system clear / factory reset (Online)")},
        {"restore defaults", ribbon("Restore")},
        {"startup wizard", ribbon("Basic Startup Wizard")},
        {"scan network", ribbon("Scan Network")},
        {"monitor panel", ribbon("Monitor Panel")},
        {"trend recorder", ribbon("Trend Recorder")},
        {"diagnostics", ribbon("Diagnostics")},
        {"keypad control", ribbon("Keypad Control")},
        {"PLC editor", ribbon("PLC Editor")},
        {"open PLC project",
         [&] {
             openDialogs.answer(plcFile);
             ribbon("Open PLC Project")();
         }},
        {"open a PLC file",
         [&] {
             openDialogs.answer(plcFile);
             ribbon("&Open")();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!DriveOnline)
            GoOnline();
        answers.clear();
        sim.clearRequestLog();
        // The poll's answer is kept back until the command has started; the command's own
        // requests are answered at once. Windows the command opens are noted and closed.
        ASSERT_EQ(sim.command("fault gate"), "OK");
        bool started = false;
        bool done = false;
        QStringList windows;
        {
            const ActInsideWait during([] { return DriveLink()->BusyInBackgroundTask(); }, [&] {
                started = true;
                ASSERT_EQ(sim.command("fault none"), "OK");
                c.start();
                done = true;
            });
            // A timer of its own: the one above does not fire again while the command runs.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (started && DriveLink()->BusyInBackgroundTask())
                    sim.command("release");
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    windows << modal->windowTitle();
                    modal->close();
                }
            });
            closer.start(1);
            main.Timer2Timer();
            ASSERT_TRUE(WaitUntil([&] { return done && !main.HeartbeatPassRunning(); }))
                << (started ? "the command did not end" : "the command never started while the poll waited")
                << "; windows: " << windows.join('|').toStdString()
                << "; asked: " << answers.texts().join('|').toStdString();
        }
        // Never refused for the poll, and the poll's request went out first and was answered.
        EXPECT_FALSE(answers.texts().contains(LinkBusyText()))
            << answers.texts().join('|').toStdString() << "; windows: " << windows.join('|').toStdString();
        EXPECT_EQ(sim.requestLog().value(0), VersionReadOfNode1) << sim.requestLog().join('|').toStdString();
        EXPECT_EQ(BusyCount, 0);
    }
    if (!DriveOnline)
        GoOnline();
    screensShown.clear();
    // Once the poll has returned the same edit opens.
    ASSERT_EQ(sim.command("fault none"), "OK");
    bool opened = false;
    WhenModal<QDialog>([&](QDialog *dialog) {
        opened = dialog->objectName() == QStringLiteral("GroupPrm2");
        dialog->reject();
    });
    main.overview()->EditRow(parameter);
    EXPECT_TRUE(opened);
}

// --- A project and a drive of another type ------------------------------------------------

namespace {

// A project of another drive type than the simulator's K730-2P5 with software 1870.
const QStringList PumpProject = {"[DRIVE TYPE]", "", "K730-401", "", "[FLASH NO.]", "", "1740", "",
                                 "[PARAMETERS K730]", "", "00-14=12.5;"};
const QString PumpCaption = QStringLiteral("K730 Desk Software: pump.K730Proj");

Currency ProgramSetting(const QString &id)
{
    return ParameterColumnValue(ParameterList, ParameterNumbered(id), ValueColumn, false);
}

class AnotherDriveTypeTest : public MainFormLinkTest {
protected:
    void SetUp() override
    {
        MainFormLinkTest::SetUp();
        // The project information is not wanted before saving; a bad line ends the read.
        answers.answerWith([](const MessageRequest &request) {
            if (request.text.startsWith(QStringLiteral("Would you like to change or view the project information")))
                return MessageButton::No;
            if (request.text.startsWith(QStringLiteral("Error in line")))
                return MessageButton::Cancel;
            return DefaultButtonOf(request);
        });
    }
    void TearDown() override
    {
        CurrentFileName.clear();
        ProjectModified = false;
        MainFormLinkTest::TearDown();
    }

    QString ProjectPath(const QString &name) const { return m_dir.filePath(name); }
    static void WriteProject(const QString &path, const QStringList &lines)
    {
        ASSERT_TRUE(WriteFileBytes(path, ToWin1252(lines.join("\r\n") + "\r\n")));
    }
    // Opens a project through the ribbon's "&Open".
    void Open(TMainForm &main, const QString &path)
    {
        ScopedOpenFileAnswerer open;
        open.answer(path);
        main.command(QStringLiteral("&Open"))->trigger();
    }
    // Writes pump.K730Proj (K730-401, 1740, 00-14 at 12.5) and opens it.
    QString OpenPump(TMainForm &main)
    {
        const QString pump = ProjectPath(QStringLiteral("pump.K730Proj"));
        WriteProject(pump, PumpProject);
        Open(main, pump);
        EXPECT_EQ(main.windowTitle(), PumpCaption);
        EXPECT_EQ(DriveModelCode, 401);
        EXPECT_EQ(SelectedSoftwareVersion, 1740);
        EXPECT_EQ(ProgramSetting("00-14"), Currency::fromDouble(12.5));
        return pump;
    }
    // Clicks the ribbon's "&Save" button as a user would.
    static void PressSave(TMainForm &main)
    {
        const QList<QToolButton *> buttons = main.RibbonMenu->buttonsOf(main.command(QStringLiteral("&Save")));
        ASSERT_FALSE(buttons.isEmpty());
        for (int tab = 0; tab < main.RibbonMenu->count() && !buttons.first()->isVisible(); ++tab)
            main.RibbonMenu->setCurrentIndex(tab);
        QToolButton *button = buttons.first();
        ASSERT_TRUE(button->isVisible());
        const QPointF at = QRectF(button->rect()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
    }
};

} // namespace

TEST_F(AnotherDriveTypeTest, SaveAfterAdoptingADriveOfAnotherTypeAsksForANameAndLeavesTheProject)
{
    TMainForm &main = StartWithDrive();
    InstallWholeShell();
    const struct {
        const char *name;
        std::function<void()> adopt;
    } cases[] = {
        {"going online, the connection question answered Yes",
         [&] {
             WhenModal<TSerialSetup>([](TSerialSetup *setup) { setup->OkBtnClick(); });
             WhenModal<TConnectedWindow>([](TConnectedWindow *question) { question->YesButton->click(); });
             WhenModal<TBackupView>([](TBackupView *backup) { backup->ESCCANCEL->click(); });
             main.OLN->trigger();
         }},
        {"Read from Drive",
         [&] {
             GoOnline();
             main.command(QStringLiteral("&Read from Drive"))->trigger();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pump = OpenPump(main);
        const QByteArray before = ReadFileBytes(pump);
        ASSERT_TRUE(before.startsWith("[DRIVE TYPE]"));
        c.adopt();
        ASSERT_TRUE(DriveOnline);
        ASSERT_EQ(DriveModelCode, 1205);
        ASSERT_EQ(SelectedSoftwareVersion, 1870);
        EXPECT_EQ(main.windowTitle(), QStringLiteral("K730 Desk Software"));
        {
            ScopedSaveFileAnswerer save; // the dialog is cancelled
            PressSave(main);
            ASSERT_EQ(save.requests().size(), 1);
            EXPECT_EQ(save.requests()[0].caption, QStringLiteral("Save K730 File"));
        }
        EXPECT_EQ(ReadFileBytes(pump), before);
        main.OLN->trigger(); // offline again
        ASSERT_FALSE(DriveOnline);
    }
}

TEST_F(AnotherDriveTypeTest, AProjectOfAnotherModelKeepsItsNameEvenWhenAnotherFailsToOpen)
{
    TMainForm &main = Show();
    InstallWholeShell();
    ASSERT_EQ(DriveModelCode, 1205);
    const QString pump = OpenPump(main);
    EXPECT_EQ(CurrentFileName, pump);

    // A file of a third model rebuilds the tables before its bad line ends the read.
    const QString broken = ProjectPath(QStringLiteral("broken.K730Proj"));
    WriteProject(broken, {"[DRIVE TYPE]", "K730-201", "[FLASH NO.]", "1870", "[PARAMETERS K730]", "00-14 12"});
    Open(main, broken);
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Error in line: 6.")));
    EXPECT_EQ(DriveModelCode, 401);
    EXPECT_EQ(main.windowTitle(), PumpCaption);
    EXPECT_EQ(CurrentFileName, pump);

    // Save writes the open project, without a dialog.
    SetParameterValue(ParameterList, ParameterNumbered("00-14"), ValueColumn, true, Currency::fromDouble(13.5));
    ScopedSaveFileAnswerer save;
    PressSave(main);
    EXPECT_TRUE(save.requests().isEmpty());
    EXPECT_FALSE(ProjectModified);
    EXPECT_TRUE(FromWin1252(ReadFileBytes(pump)).contains(QStringLiteral("\r\n00-14=13.5;")));
    EXPECT_TRUE(FromWin1252(ReadFileBytes(pump)).contains(QStringLiteral("\r\nK730-401\r\n")));
}
