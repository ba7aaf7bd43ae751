// The main window's controls: ribbon, network bar, pages, backstage view and status bar.

#include "Menu2.h"
#include "BackstageFiles.h"
#include "LinkHold.h"
#include "MainCommands.h"
#include "MnemonicClicks.h"
#include "NetwTree.h"
#include "OnlineButton.h"
#include "PrmOverview.h"

#include "ProgramInfo.h"
#include "Ribbon.h"
#include "RibbonIcons.h"
#include "StatusPanels.h"
#include "VarDrive.h"
#include "WelcomePage.h"
#include "uLink.h"

#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString DriveFamily = QStringLiteral("K730");

// Builds a heading box for a page: a blue title at 1.8 times the label's default point size (a 9
// pt font becomes 16.2 pt) and, only when text is non-empty, a word-wrapped grey line under it.
// The 12-pixel bottom margin separates the heading from the page content, and the caller's parent
// owns the box.
QWidget *pageHeading(const QString &title, const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 12);
    auto *heading = new QLabel(title, box);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.8);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: #1a5fb4;"));
    layout->addWidget(heading);
    if (!text.isEmpty()) {
        auto *label = new QLabel(text, box);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: #4a525c;"));
        layout->addWidget(label);
    }
    return box;
}

// Builds a command-link button with a 32x32 icon. It is capped at 560 pixels wide so a page layout
// does not stretch it across a wide window.
QCommandLinkButton *linkButton(TK730Icon icon, const QString &title, const QString &description,
                               QWidget *parent)
{
    auto *button = new QCommandLinkButton(title, description, parent);
    button->setIcon(K730Icon(icon));
    button->setIconSize(QSize(32, 32));
    button->setMaximumWidth(560);
    return button;
}

} // namespace

// Replaces %p1%, %p2% ... (any letter case) in the template by the arguments and gives the
// result to the command's caption and hint, or to the hint alone.
void SetRibbonItemTemplate(QAction *item, const QString &templ, const QStringList &arguments, bool hintOnly)
{
    // Placeholders are numbered from 1, so arguments[0] fills %p1%. Each one replaces every
    // occurrence of its placeholder. A placeholder with no matching argument stays in the text as
    // it is. The closing % keeps %p1% from matching inside %p10%. For example, "Read all
    // parameters from the %p1%" with {DriveFamily} becomes "Read all parameters from the K730".
    QString text = templ;
    for (int i = 0; i < arguments.size(); ++i)
        text.replace(QString::asprintf("%%p%d%%", i + 1), arguments[i], Qt::CaseInsensitive);
    // The text goes through SetRibbonItemText, so an empty result leaves the command unchanged.
    SetRibbonItemText(item, text, hintOnly);
}

// Returns false, and touches nothing, when item is null or text is empty. Otherwise the tooltip is
// always replaced, and the caption is replaced only when hintOnly is false. Callers that set both
// the caption and a separate hint must therefore do the full call first and the hint-only call
// second, or the hint would be overwritten.
bool SetRibbonItemText(QAction *item, const QString &text, bool hintOnly)
{
    if (!item || text.isEmpty())
        return false;
    if (!hintOnly)
        item->setText(text);
    item->setToolTip(text);
    return true;
}

// Creates each ribbon command through NewRibbonCommand, turning the int icon back into a
// TK730Icon. Every command is kept in m_commands in the order it was made, and the action is
// returned so callers can place it in groups or chain it into pending().
QAction *TMainForm::addCommand(const QString &caption, int icon, const QString &hint,
                               std::function<void()> handler, const QKeySequence &shortcut)
{
    QAction *action = NewRibbonCommand(this, K730Icon(TK730Icon(icon)), caption, hint, std::move(handler), shortcut);
    m_commands.append(action);
    return action;
}

void TMainForm::BuildRibbon()
{
    // The ribbon is installed as the window's menu widget. Its application button opens the
    // backstage view, which ShowBackstage builds the first time it is shown.
    RibbonMenu = new TRibbon(this);
    RibbonMenu->setApplicationButtonText(QStringLiteral("FILE"));
    connect(RibbonMenu, &TRibbon::applicationButtonClicked, this, [this] { ShowBackstage(true); });
    setMenuWidget(RibbonMenu);

    using I = TK730Icon;
    // Stores the action with a predicate over TShellServices in m_pending, to be checked later
    // against the registered services. It returns the same action, so it can wrap an addCommand
    // call inline.
    auto pending = [this](QAction *action, std::function<bool(const TShellServices &)> available) {
        m_pending.append({action, std::move(available)});
        return action;
    };

    // Commands shared by several tabs.
    QAction *newProject = addCommand(QStringLiteral("&New"), int(I::New), QStringLiteral("New project"),
                                     [this] { m_driveCommands->NewClick(); });
    // Shared commands are single QAction objects placed in several groups. Enabling, disabling or
    // retitling one changes every button that shows it.
    QAction *open = addCommand(QStringLiteral("&Open"), int(I::Open), QStringLiteral("Open project"),
                               [this] { m_driveCommands->LoadDrivefile1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction *save = addCommand(QStringLiteral("&Save"), int(I::Save), QStringLiteral("Save project"),
                               [this] { m_driveCommands->SaveFileClick(); });
    QAction *saveAs = addCommand(QStringLiteral("Save As..."), int(I::SaveAs), QStringLiteral("Save project as"),
                                 [this] { m_driveCommands->SaveDriveFile1Click(); });
    QAction *projectInfo = addCommand(QStringLiteral("Project &Info"), int(I::ProjectInfo),
                                      QStringLiteral("Project information"), [this] { UserInformation1Click(); });
    OLN = addCommand(QStringLiteral("OFFLINE"), int(I::Offline), QStringLiteral("OFFLINE"),
                     holdingLink(&TMainForm::OLNClick));
    OLN->setCheckable(true);
    // The pressed state follows the link, never the click itself.
    connect(OLN, &QAction::triggered, this, [this] { OLN->setChecked(DriveOnline); });
    // Made with an empty hint, because both the caption and the hint come from the DriveFamily
    // templates below.
    QAction *model = pending(addCommand(QStringLiteral("Model"), int(I::DriveModel), {},
                                        holdingLink(&TMainForm::Drive_Selection_Click)),
                             [](const TShellServices &s) { return bool(s.driveSelection); });
    QAction *readDrive = addCommand(QStringLiteral("&Read from Drive"), int(I::ReadDrive), {},
                                    [this] { m_driveCommands->Readsettingsfromdrive1Click(); }, QKeySequence(Qt::Key_F5));
    QAction *writeDrive = addCommand(QStringLiteral("&Write to Drive"), int(I::WriteDrive), {},
                                     [this] { m_driveCommands->Writesettingstodrive1Click(); }, QKeySequence(Qt::Key_F6));
    // The full call comes first and the hint-only call second. With DriveFamily set to "K730", the
    // caption becomes "K730 Model" and the hint "Select K730 Model and Software Version". The
    // status bar finds this command by that caption, so changing DriveFamily or this template also
    // changes that lookup.
    SetRibbonItemTemplate(model, QStringLiteral("%p1% Model"), {DriveFamily}, false);
    SetRibbonItemTemplate(model, QStringLiteral("Select %p1% Model and Software Version"), {DriveFamily}, true);
    // Only the hint is set here, so these keep their "&Read from Drive" and "&Write to Drive"
    // captions and mnemonics.
    SetRibbonItemTemplate(readDrive, QStringLiteral("Read all parameters from the %p1%"), {DriveFamily}, true);
    SetRibbonItemTemplate(writeDrive, QStringLiteral("Write all parameters to the %p1%"), {DriveFamily}, true);

    // The three page commands are kept as members because addActiveView puts the same actions into
    // the Active View group of every tab.
    m_welcomeAction = addCommand(QStringLiteral("Welcome"), int(I::Welcome), QStringLiteral("Welcome page"),
                                 [this] { ShowWelcomeScreen(); });
    m_parametersAction = addCommand(QStringLiteral("Parameters"), int(I::ParameterPage),
                                    QStringLiteral("Parameters page"), [this] { ShowParametersScreen(); });
    // F1 belongs to "Help Contents"; two commands on one key would both stay silent.
    m_helpPageAction = addCommand(QStringLiteral("Help"), int(I::HelpPage), QStringLiteral("Help and documentation page"),
                                  [this] { ShowHelpScreen(); });
    auto addActiveView = [this](TRibbonTab *tab) {
        tab->addGroup(QStringLiteral("Active View"))
            ->addSmallButtons({m_welcomeAction, m_parametersAction, m_helpPageAction});
    };

    // HOME
    TRibbonTab *home = RibbonMenu->addTab(QStringLiteral("HOME"), QStringLiteral("H"));
    TRibbonGroup *project = home->addGroup(QStringLiteral("Project"));
    project->addLargeButton(newProject);
    project->addLargeButton(open);
    project->addSeparator();
    project->addSmallButtons({save, saveAs});
    project->addSeparator();
    project->addLargeButton(projectInfo);
    TRibbonGroup *online = home->addGroup(QStringLiteral("Online"));
    KeepOnlineButtonWidth(online->addLargeButton(OLN));
    online->addSeparator();
    online->addLargeButton(model);
    online->addSeparator();
    online->addLargeButton(readDrive);
    online->addLargeButton(writeDrive);
    addActiveView(home);

    // EDIT
    TRibbonTab *edit = RibbonMenu->addTab(QStringLiteral("EDIT"), QStringLiteral("E"));
    TRibbonGroup *parameters = edit->addGroup(QStringLiteral("Parameters"));
    // Same handler as the welcome page's "Parameter Overview" hot spot, but a separate QAction.
    parameters->addLargeButton(addCommand(QStringLiteral("Parameters"), int(I::Parameters),
                                          QStringLiteral("Parameter overview (program memory)"),
                                          [this] { MemorySettings1Click(); }));
    // Switches to the Parameters page first so the filter result is visible. overview() would
    // build the page on demand even without the switch.
    parameters->addLargeButton(addCommand(QStringLiteral("Modified Parameters"), int(I::ModifiedParameters),
                                          QStringLiteral("Parameters that differ from the defaults"), [this] {
                                              ShowParametersScreen();
                                              overview()->ModifiedParametersClick();
                                          }));
    parameters->addLargeButton(pending(addCommand(QStringLiteral("Basic Startup Wizard"), int(I::Wizard), {},
                                                  holdingLink(&TMainForm::QuickClick), QKeySequence(Qt::ALT | Qt::Key_Q)),
                                       [](const TShellServices &s) { return bool(s.quickSetup); }));
    parameters->addSeparator();
    // The same read and write actions as the HOME tab's large buttons, shown here as small ones.
    parameters->addSmallButtons({readDrive, writeDrive});
    parameters->addSeparator();
    // The captions given here are replaced entirely by the templates below, because hintOnly is
    // false there. The mnemonic in "Initiali&ze Drive" is lost, and the command ends up titled,
    // for example, "K730 system clear / factory reset (Online)".
    QAction *initialize = addCommand(QStringLiteral("Initiali&ze Drive"), int(I::FactoryReset), {},
                                     [this] { m_driveCommands->InitializeDriveClick(); });
    QAction *compare = addCommand(QStringLiteral("Compare"), int(I::Compare), {},
                                  [this] { m_driveCommands->Programsettingstodrive1Click(); },
                                  QKeySequence(Qt::ALT | Qt::Key_C));
    QAction *compareFile = addCommand(QStringLiteral("Compare file"), int(I::CompareFile), {},
                                      [this] { m_driveCommands->CompareFiletodrive1Click(); },
                                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    SetRibbonItemTemplate(initialize, QStringLiteral("%p1% system clear / factory reset (Online)"), {DriveFamily}, false);
    SetRibbonItemTemplate(compare, QStringLiteral("Compare to %p1%"), {DriveFamily}, false);
    SetRibbonItemTemplate(compareFile, QStringLiteral("Compare file to %p1%"), {DriveFamily}, false);
    parameters->addSmallButtons({initialize, compare, compareFile});
    parameters->addSeparator();
    parameters->addLargeButton(addCommand(QStringLiteral("Restore"), int(I::Restore),
                                          QStringLiteral("Restore program parameters to factory default values"),
                                          [this] { m_driveCommands->RestoreDefaultClick(); }));
    parameters->addSeparator();
    // E-mail and Export show the Parameters page before calling the overview's own button
    // handlers, so the action happens on a visible, already built overview.
    parameters->addSmallButtons({addCommand(QStringLiteral("E-&mail"), int(I::Mail), {},
                                            [this] {
                                                ShowParametersScreen();
                                                overview()->btnEmailClick();
                                            }),
                                 addCommand(QStringLiteral("&Export"), int(I::Export), {},
                                            [this] {
                                                ShowParametersScreen();
                                                overview()->btnExportClick();
                                            }),
                                 addCommand(QStringLiteral("Search"), int(I::Search), {},
                                            [this] { SearchClick(); }, QKeySequence(Qt::ALT | Qt::Key_F))});
    addActiveView(edit);

    // STARTUP AND DIAGNOSTICS
    TRibbonTab *startup = RibbonMenu->addTab(QStringLiteral("STARTUP AND DIAGNOSTICS"), QStringLiteral("S"));
    TRibbonGroup *startupGroup = startup->addGroup(QStringLiteral("Startup"));
    // The real-time screens: enabled once their subsystem registered them.
    auto screen = [this, pending](const QString &caption, int icon, TDeskScreen which, void (TMainForm::*command)(),
                                  const QKeySequence &shortcut) {
        return pending(addCommand(caption, icon, {}, [this, command] { (this->*command)(); }, shortcut),
                       [which](const TShellServices &s) { return bool(s.screens[size_t(which)].show); });
    };
    startupGroup->addLargeButton(screen(QStringLiteral("Trend Recorder"), int(I::Trend), TDeskScreen::TrendRecorder,
                                        &TMainForm::TrendRecorderClick, QKeySequence(Qt::ALT | Qt::Key_T)));
    startupGroup->addLargeButton(screen(QStringLiteral("Monitor Panel"), int(I::Monitor), TDeskScreen::MonitorPanel,
                                        &TMainForm::MonitorPanelClick, QKeySequence(Qt::ALT | Qt::Key_M)));
    // Diagnostics is refused, with the reason, while a request waits for its answer; its
    // screen holds the link itself while its loop runs.
    startupGroup->addLargeButton(screen(QStringLiteral("Diagnostics"), int(I::Diagnostics), TDeskScreen::Diagnostics,
                                        &TMainForm::DiagnosticsCommand, QKeySequence(Qt::ALT | Qt::Key_D)));
    startupGroup->addLargeButton(screen(QStringLiteral("Keypad Control"), int(I::Keypad), TDeskScreen::KeypadControl,
                                        &TMainForm::dlbStat_KeypClick, QKeySequence(Qt::ALT | Qt::Key_K)));
    startupGroup->addSeparator();
    startupGroup->addLargeButton(screen(QStringLiteral("Keypad Demo"), int(I::KeypadDemo), TDeskScreen::KeypadDemo,
                                        &TMainForm::btnSimClick, QKeySequence(Qt::ALT | Qt::Key_E)));
    // Made without a handler and hidden. It still takes its place in the Startup group and in
    // m_commands.
    QAction *autoTuning = addCommand(QStringLiteral("Drive Auto-tuning"), int(I::AutoTuning), {});
    autoTuning->setVisible(false);
    startupGroup->addLargeButton(autoTuning);
    addActiveView(startup);

    // Read before addTab, so it is the index the Preferences tab receives, which is then hidden.
    const int preferences = RibbonMenu->count();
    RibbonMenu->addTab(QStringLiteral("Preferences"));
    RibbonMenu->setTabVisible(preferences, false);

    // PLC
    TRibbonTab *plc = RibbonMenu->addTab(QStringLiteral("PLC"));
    TRibbonGroup *plcGroup = plc->addGroup(QStringLiteral("PLC"));
    // The PLC editor's commands: enabled once it registered.
    const auto plcEditor = [](const TShellServices &s) { return bool(s.plcEditor.showModal); };
    plcGroup->addLargeButton(pending(addCommand(QStringLiteral("Open PLC Project"), int(I::OpenPlc), {},
                                                [this] { m_driveCommands->dxBarLargeButton8Click(); }),
                                     plcEditor));
    plcGroup->addLargeButton(pending(addCommand(QStringLiteral("PLC Editor"), int(I::PlcEditor), {},
                                                [this] { btnPLCClick(); }),
                                     plcEditor));
    addActiveView(plc);

    // HELP
    TRibbonTab *help = RibbonMenu->addTab(QStringLiteral("HELP"));
    TRibbonGroup *helpMenu = help->addGroup(QStringLiteral("Help Menu"));
    // This is the only command given F1. The Help page command above deliberately has no shortcut.
    m_helpContentsAction = addCommand(QStringLiteral("Help Contents"), int(I::HelpContents), {},
                                      [this] { Contents1Click(); }, QKeySequence(Qt::Key_F1));
    helpMenu->addLargeButton(m_helpContentsAction);
    helpMenu->addLargeButton(addCommand(QStringLiteral("Drive Setup Examples"), int(I::Examples), {},
                                        [this] { Visualprogramming1Click(); }, QKeySequence(Qt::ALT | Qt::Key_U)));
    helpMenu->addSeparator();
    // Enabled once the update component is installed.
    m_checkForUpdatesAction = pending(addCommand(QStringLiteral("Check for updates"), int(I::Update), {},
                                                 [this] { CheckforUpdatesClick(); }),
                                      [](const TShellServices &s) { return s.updateNotifier != nullptr; });
    helpMenu->addLargeButton(m_checkForUpdatesAction);
    addActiveView(help);

    // Quick-access toolbar: the "Save" there stays disabled, as the Project group's is the
    // working one.
    QToolBar *quick = RibbonMenu->quickAccessToolBar();
    quick->addAction(open);
    // A separate QAction made outside addCommand, so it is in neither m_commands nor m_pending and
    // is not switched by the predicates.
    auto *quickSave = new QAction(K730Icon(I::Save), QStringLiteral("&Save"), this);
    quickSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    quickSave->setEnabled(false);
    quick->addAction(quickSave);
    quick->addAction(projectInfo);
}

void TMainForm::BuildNetworkBar()
{
    // The bar is fixed at the top, with text beside 16-pixel icons.
    NetworkBar = new QToolBar(QStringLiteral("Network"), this);
    NetworkBar->setMovable(false);
    NetworkBar->setIconSize(QSize(16, 16));
    NetworkBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // At least the bar's width of old, and as wide as its commands: none behind an arrow.
    NetworkBar->setMinimumWidth(400);
    // Both need the network scan, which fills the tree of the Network box.
    auto needsScan = [](const TShellServices &s) { return bool(s.scanNetwork); };
    // Kept as a member because ensureNetworkBox inserts the combo box in front of this action.
    m_goAction = addCommand(QStringLiteral("Go!"), int(TK730Icon::Go), {}, [this] { GoNetworkClick(); });
    QAction *scan = addCommand(QStringLiteral("Scan Network"), int(TK730Icon::ScanNetwork), {},
                               holdingLink(&TMainForm::ScanNetworkClick));
    // Go! and Scan Network share the needsScan predicate, so both depend on the same registration.
    m_pending.append({m_goAction, needsScan});
    m_pending.append({scan, needsScan});
    NetworkBar->addAction(m_goAction);
    NetworkBar->addSeparator();
    NetworkBar->addAction(scan);
    addToolBar(Qt::TopToolBarArea, NetworkBar);
    // Built hidden. Showing it later emits visibilityChanged, which creates the Network box.
    NetworkBar->setVisible(false);
    // The bar shows on a multi-drop line only: its Network box is made when it first shows.
    connect(NetworkBar, &QToolBar::visibilityChanged, this, [this](bool visible) {
        // ensureNetworkBox returns at once when the box exists, so repeated show and hide cycles
        // build it only once.
        if (visible)
            ensureNetworkBox();
    });
}

void TMainForm::ensureNetworkBox()
{
    // Network doubles as the "built" marker. Both accessors below and the bar's visibility handler
    // call this, so it must stay idempotent.
    if (Network)
        return;
    Network = new QComboBox(NetworkBar);
    Network->setEditable(true);
    Network->setMinimumWidth(220);
    // The box lists the scanned drives as a tree, rebuilt by every scan.
    NetworkTree = new TNetworkTree(Network);
    NetworkTree->setHeaderHidden(true);
    Network->setModel(NetworkTree->model());
    Network->setView(NetworkTree);
    NetworkTree->FillFromNetworkNodes(true);
    // The "K730 Network" edit text is set only when the window's first show has already happened.
    // A box built earlier keeps whatever FillFromNetworkNodes left in it.
    if (m_firstShowDone)
        Network->setEditText(QStringLiteral("K730 Network"));
    // Inserting before m_goAction gives the order box, Go!, separator, Scan Network.
    NetworkBar->insertWidget(m_goAction, Network);
}

QComboBox *TMainForm::networkBox()
{
    // Builds the box on demand even while the bar is hidden, so callers always get the created
    // widget.
    ensureNetworkBox();
    return Network;
}

TNetworkTree *TMainForm::networkTree()
{
    ensureNetworkBox();
    return NetworkTree;
}

void TMainForm::BuildPages()
{
    // m_centralStack switches between the page stack and the backstage view. MainPageControl holds
    // the welcome page at index 0, Parameters at 1 and Help at 2. ensurePage depends on that order
    // of addWidget calls.
    m_centralStack = new QStackedWidget(this);
    MainPageControl = new QStackedWidget(m_centralStack);
    m_centralStack->addWidget(MainPageControl);
    setCentralWidget(m_centralStack);

    using I = TK730Icon;
    // Welcome
    WelcomePage = new TWelcomePage(MainPageControl);
    // These lookups use captions of commands made in BuildRibbon, so BuildRibbon has to run before
    // BuildPages.
    WelcomePage->setHotSpot(0, command(QStringLiteral("&New")));
    WelcomePage->setHotSpot(1, command(QStringLiteral("&Open")));
    // Hot spots 2 and 4 get new commands that share the handlers of the EDIT tab's Parameters
    // command and the Help page command.
    WelcomePage->setHotSpot(2, addCommand(QStringLiteral("Parameter Overview"), int(I::Parameters), {},
                                          [this] { MemorySettings1Click(); }));
    WelcomePage->setHotSpot(3, command(QStringLiteral("PLC Editor")));
    WelcomePage->setHotSpot(4, addCommand(QStringLiteral("Help and Documentation"), int(I::HelpPage), {},
                                          [this] { ShowHelpScreen(); }));
    // The link shows the website address as its text and opens the same address.
    auto *url = new TLink(QString::fromLatin1(MakerWebSite));
    url->setURL(QString::fromLatin1(MakerWebSite));
    url->setToolTip(QStringLiteral("Click here to visit our website"));
    url->setFontColor(QColor(207, 224, 255)); // readable on the dark picture
    url->setHoverColor(Qt::white);
    WelcomePage->setLinkWidget(url);
    MainPageControl->addWidget(WelcomePage);
    // The window is never narrower than the welcome page's hot spots need.
    setMinimumWidth(qMax(minimumWidth(), WelcomePage->minimumSizeHint().width()));

    // Parameters, and Help and Documentation: filled when first opened.
    m_parametersPage = new QWidget(MainPageControl);
    m_parametersPage->setObjectName(QStringLiteral("ParametersPage"));
    MainPageControl->addWidget(m_parametersPage);
    m_helpPage = new QWidget(MainPageControl);
    MainPageControl->addWidget(m_helpPage);
    connect(MainPageControl, &QStackedWidget::currentChanged, this, &TMainForm::ensurePage);
}

void TMainForm::ensurePage(int index)
{
    // Index 1 builds the Parameters page unless Overview exists. Index 2 builds the Help page
    // unless it already has a layout, because BuildHelpPage's layout is the only sign it has run.
    // Index 0 needs nothing, so repeated calls cost only these checks.
    if (index == 1 && !Overview)
        BuildParametersPage();
    else if (index == 2 && !m_helpPage->layout())
        BuildHelpPage();
}

TParameterOverview *TMainForm::overview()
{
    // Builds the Parameters page without switching to it, so print and filter commands can use the
    // overview from any page.
    ensurePage(1);
    return Overview;
}

void TMainForm::RefreshParameterViews()
{
    // With a live overview the refresh happens at once. Otherwise the effect is recorded and
    // replayed by BuildParametersPage.
    if (Overview) {
        Overview->RefreshAfterTableRebuild();
        return;
    }
    // What the refresh leaves in the shared view state, as if the overview had been there.
    OverviewFilterMode = ofmProgram;
    SelectedParameterIndex = 0;
    m_overviewRebuildPending = true;
    m_overviewRowsPending = false;
}

void TMainForm::RefreshChangedParameterRows()
{
    // With no overview yet, the request is only flagged for BuildParametersPage.
    if (Overview)
        Overview->RefreshChangedRows();
    else
        m_overviewRowsPending = true;
}

void TMainForm::BuildParametersPage()
{
    // The overview grid and group tree fill this page.
    auto *parametersLayout = new QVBoxLayout(m_parametersPage);
    parametersLayout->setContentsMargins(24, 18, 24, 18);
    parametersLayout->addWidget(pageHeading(QStringLiteral("Parameters"), {}, m_parametersPage));
    // The overview is made and brought to where the refreshes since the start left it; the
    // view the program chose meanwhile stays.
    const uint8_t filterMode = OverviewFilterMode;
    Overview = new TParameterOverview(m_parametersPage);
    if (m_overviewRebuildPending)
        Overview->RefreshAfterTableRebuild();
    OverviewFilterMode = filterMode;
    if (m_overviewRowsPending)
        Overview->RefreshChangedRows();
    m_overviewRebuildPending = m_overviewRowsPending = false;
    parametersLayout->addWidget(Overview, 1);
    // Alt+E is the "Edit" button's where it is seen, the Keypad Demo's elsewhere.
    LendShortcutToMnemonic(command(QStringLiteral("Keypad Demo")), Overview->Edit_Parameter);
    // Requests from the overview to show the Parameters page go through the same path as the
    // ribbon's page command.
    connect(Overview, &TParameterOverview::parameterScreenRequested, this, [this] { ShowParametersScreen(); });
}

void TMainForm::BuildHelpPage()
{
    using I = TK730Icon;
    auto *helpLayout = new QVBoxLayout(m_helpPage);
    helpLayout->setContentsMargins(24, 18, 24, 18);
    helpLayout->setSpacing(6);
    helpLayout->addWidget(pageHeading(QStringLiteral("Help and Documentation"),
                                      QStringLiteral("Program help, the K730 manuals and program updates."),
                                      m_helpPage));
    // One entry per button. Its icon and document decide which handler the loop connects.
    struct HelpLink {
        TK730Icon icon;
        QString title, description, document;
    };
    const HelpLink links[] = {
        {I::HelpContents, QStringLiteral("Program Help"), QStringLiteral("How to use K730 Desk Software."), {}},
        {I::Document, QStringLiteral("K730 Drive Brochure"), QStringLiteral("Features and ratings of the K730 drive family."),
         QStringLiteral("K730BR.PDF")},
        {I::Document, QStringLiteral("K730 Startup and Installation Manual"),
         QStringLiteral("Mounting, wiring and first start of a K730 drive."), QStringLiteral("K730SI.PDF")},
        {I::Document, QStringLiteral("K730 Instruction Manual"),
         QStringLiteral("Every parameter and function of the K730 drive."), QStringLiteral("K730IM.PDF")},
        {I::Update, QStringLiteral("Check for Update"), QStringLiteral("Look for a newer version of this program."), {}},
    };
    for (const HelpLink &link : links) {
        QCommandLinkButton *button = linkButton(link.icon, link.title, link.description, m_helpPage);
        // The branch is chosen by icon first, then by document. "Program Help" has the
        // HelpContents icon and opens the help contents. The three PDF entries have non-empty
        // documents and open those files. "Check for Update" has neither, so it becomes an update
        // button.
        if (link.icon == I::HelpContents)
            connect(button, &QCommandLinkButton::clicked, this, [this] { Contents1Click(); });
        else if (!link.document.isEmpty())
            connect(button, &QCommandLinkButton::clicked, this, [this, file = link.document] { OpenProgramDocument(file); });
        else
            addUpdateButton(button);
        helpLayout->addWidget(button);
    }
    // The stretch keeps the buttons packed at the top of the page.
    helpLayout->addStretch(1);
}

// A "Check for Update" button of a page: the update check, once the update component is there.
void TMainForm::addUpdateButton(QAbstractButton *button)
{
    connect(button, &QAbstractButton::clicked, this, [this] { CheckforUpdatesClick(); });
    // The enabled state is read from ShellServices once, when the button is made. The button is
    // kept in m_updateButtons, together with the Help page's and the backstage's update buttons.
    button->setEnabled(ShellServices().updateNotifier != nullptr);
    m_updateButtons.append(button);
}

void TMainForm::BuildBackstageCommands()
{
    // Closes the backstage first so the print report runs over the main window. overview() builds
    // the Parameters page if needed. BuildBackstage adds this action as a button, so this function
    // must run before it.
    m_printAction = addCommand(QStringLiteral("Print"), int(TK730Icon::Print), {}, [this] {
        ShowBackstage(false);
        overview()->print_reportClick();
    });
    m_propertiesAction = addCommand(QStringLiteral("Properties"), int(TK730Icon::Properties),
                                    QStringLiteral("Program Properties"), [this] { Programsetup1Click(); });
}

void TMainForm::BuildBackstage()
{
    // Built only on the first ShowBackstage(true), as the second page of m_centralStack.
    BackstageView = new TBackstageView(m_centralStack);
    m_centralStack->addWidget(BackstageView);
    connect(BackstageView, &TBackstageView::closeRequested, this, [this] { ShowBackstage(false); });

    // Each backstage page gets a QVBoxLayout with a heading. The static_casts below rely on that
    // layout type.
    auto page = [this](const QString &title, const QString &text) {
        auto *widget = new QWidget(BackstageView);
        auto *layout = new QVBoxLayout(widget);
        layout->setContentsMargins(36, 28, 36, 28);
        layout->addWidget(pageHeading(title, text, widget));
        return widget;
    };
    const auto close = [this] { ShowBackstage(false); };
    // Captures by reference, which is safe here because it is called only within this function.
    // Each file page gets a copy of the close lambda, so choosing a file can close the backstage.
    auto filePage = [&](const QString &title, TBackstageFilePage::Mode mode) {
        QWidget *widget = page(title, {});
        auto *files = new TBackstageFilePage(mode, driveCommands(), close, widget);
        static_cast<QVBoxLayout *>(widget->layout())->addWidget(files, 1);
        BackstageView->addTab(title, widget);
        return files;
    };
    // The tabs are Open, Save, Save As, Help and About, in that order. Only Open and Save As keep
    // their file pages in members for BackstageViewTabChanged.
    BackstageOpenPage = filePage(QStringLiteral("Open"), TBackstageFilePage::Mode::Open);
    // "Save" saves at once; its page is never seen.
    BackstageView->addTab(QStringLiteral("Save"), new QWidget(BackstageView));
    BackstageSaveAsPage = filePage(QStringLiteral("Save As"), TBackstageFilePage::Mode::SaveAs);

    QWidget *help = page(QStringLiteral("Help"), {});
    auto *helpLayout = static_cast<QVBoxLayout *>(help->layout());
    QCommandLinkButton *programHelp = linkButton(TK730Icon::HelpContents, QStringLiteral("Program Help"),
                                                 QStringLiteral("How to use K730 Desk Software."), help);
    // Each help button closes the backstage before acting, so its result shows in the main window.
    connect(programHelp, &QCommandLinkButton::clicked, this, [this] {
        ShowBackstage(false);
        Contents1Click();
    });
    helpLayout->addWidget(programHelp);
    QCommandLinkButton *documentation = linkButton(TK730Icon::HelpPage, QStringLiteral("Documentation"),
                                                   QStringLiteral("Drive documentation and manuals."), help);
    connect(documentation, &QCommandLinkButton::clicked, this, [this] {
        ShowBackstage(false);
        ShowHelpScreen();
    });
    helpLayout->addWidget(documentation);
    QCommandLinkButton *update = linkButton(TK730Icon::Update, QStringLiteral("Check for Update"),
                                            QStringLiteral("Look for a newer version of this program."), help);
    addUpdateButton(update);
    helpLayout->addWidget(update);
    auto *web = new TLink(QStringLiteral("Visit us on the web"), help);
    web->setURL(QString::fromLatin1(MakerWebSite));
    web->setToolTip(QString::fromLatin1(MakerWebSite));
    web->setContentsMargins(12, 12, 0, 0);
    helpLayout->addWidget(web);
    helpLayout->addStretch(1);
    BackstageView->addTab(QStringLiteral("Help"), help);

    QWidget *about = page(QString::fromLatin1(ApplicationTitle), {});
    auto *aboutLayout = static_cast<QVBoxLayout *>(about->layout());
    // The version line is built from ProgramVersionText. Each line gets 2 pixels of padding above
    // and below.
    for (const QString &line : {QStringLiteral("Professional Edition"),
                                QStringLiteral("Version ") + QString::fromLatin1(ProgramVersionText),
                                QStringLiteral("Copyright \u00A9 KAPO. All rights reserved.")}) {
        auto *label = new QLabel(line, about);
        label->setContentsMargins(0, 2, 0, 2);
        aboutLayout->addWidget(label);
    }
    auto *urlLink = new TLink(QString::fromLatin1(MakerWebSite), about);
    urlLink->setURL(QString::fromLatin1(MakerWebSite));
    aboutLayout->addWidget(urlLink);
    aboutLayout->addStretch(1);
    BackstageView->addTab(QStringLiteral("About"), about);

    // The same New command as the ribbon's, shown as a backstage button beside Print and
    // Properties.
    BackstageView->addButton(command(QStringLiteral("&New")));
    BackstageView->addButton(m_printAction);
    BackstageView->addButton(m_propertiesAction);
    // Open is selected before activeTabChanged is connected, so this first selection does not
    // reach BackstageViewTabChanged.
    BackstageView->setActiveTab(BackstageView->indexOfTab(QStringLiteral("Open")));
    connect(BackstageView, &TBackstageView::activeTabChanged, this, &TMainForm::BackstageViewTabChanged);
}

void TMainForm::BackstageViewTabChanged(int index)
{
    // Tabs are matched by caption, so renaming a tab in BuildBackstage must be repeated here.
    const QString caption = BackstageView->tabCaption(index);
    if (caption == QStringLiteral("Save")) {
        // Choosing Save saves at once and closes the backstage. It then moves the active tab to
        // Save As, so the empty Save page is not what reopens, and a later Save choice is a new
        // tab change again.
        driveCommands().Saveproject(false);
        ShowBackstage(false);
        BackstageView->setActiveTab(BackstageView->indexOfTab(QStringLiteral("Save As")));
    } else if (caption == QStringLiteral("Open")) {
        // Each time Open or Save As is chosen, its file page goes back to its default location.
        BackstageOpenPage->SelectDefaultLocation();
    } else if (caption == QStringLiteral("Save As")) {
        BackstageSaveAsPage->SelectDefaultLocation();
    }
}

void TMainForm::ShowBackstage(bool show)
{
    // A hide request before the backstage exists only shows the page stack. The show branch below,
    // which uses the backstage pages, is never reached without them.
    if (show && !BackstageView)
        BuildBackstage();
    m_centralStack->setCurrentWidget(show ? static_cast<QWidget *>(BackstageView) : MainPageControl);
    // The ribbon is hidden while the backstage covers the window and comes back when it closes.
    RibbonMenu->setVisible(!show);
    if (show) {
        // The recent list may have changed since the galleries were filled (open, save).
        BackstageOpenPage->RefreshGalleries();
        BackstageSaveAsPage->RefreshGalleries();
        BackstageView->setFocus();
    }
}

bool TMainForm::isBackstageShown() const
{
    // False before the backstage is built, because the current widget is then the page stack while
    // BackstageView is null.
    return m_centralStack->currentWidget() == BackstageView;
}

void TMainForm::BuildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(true);
    bar->setStyleSheet(QStringLiteral(
        "QStatusBar { background: #e9ecf0; border-top: 1px solid #c8ccd2; }"
        "QStatusBar::item { border: none; }"));
    // Panels are separated by thin rules; the last one, the update notice, needs none.
    auto panel = [this, bar](const QString &hint, bool rule = true) {
        auto *p = new TStatusPanel(this);
        p->setToolTip(hint);
        bar->addWidget(p);
        if (rule) {
            auto *line = new QFrame(this);
            line->setFrameShape(QFrame::VLine);
            line->setStyleSheet(QStringLiteral("color: #c3c8cf;"));
            bar->addWidget(line);
        }
        return p;
    };
    // The panels are, in order: link status, model, software version, search icon, and the update
    // notice, which starts hidden.
    StatusPanel1 = panel(QStringLiteral("Serial communication status, click here to change"));
    // A click while the heartbeat's request waits for its answer would interleave with it.
    connect(StatusPanel1, &TStatusPanel::clicked, this, holdingLink(&TMainForm::OLNClick));
    StatusPanel1->setMinimumWidth(170);
    StatusPanel2 = panel(QString());
    StatusPanel2->setMinimumWidth(200);
    StatusPanel3 = panel(QStringLiteral("Software version selected, click here to change"));
    StatusPanel3->setMinimumWidth(150);
    Image2 = panel(QStringLiteral("Search for parameter(s)"));
    Image2->setPixmap(K730IconPixmap(TK730Icon::Search, 16));
    connect(Image2, &TStatusPanel::clicked, this, [this] { SearchClick(); });
    STATUSPANEL4 = panel(QStringLiteral("Click here to update software"), false);
    QFont bold = STATUSPANEL4->font();
    bold.setBold(true);
    STATUSPANEL4->setFont(bold);
    STATUSPANEL4->setStyleSheet(QStringLiteral("color: #b3261e;"));
    STATUSPANEL4->setVisible(false);
    connect(STATUSPANEL4, &TStatusPanel::clicked, this, [this] { CheckforUpdatesClick(); });
    connect(StatusPanel2, &TStatusPanel::clicked, this, [this] {
        // Looks up the Model command by the caption its template produced, "K730 Model". The click
        // does nothing when that command is missing or disabled.
        if (QAction *model = command(QStringLiteral("K730 Model")); model && model->isEnabled())
            model->trigger();
    });
    // A signal-to-signal connection: clicking the version panel re-emits the model panel's
    // clicked, so both open the same model selection.
    connect(StatusPanel3, &TStatusPanel::clicked, StatusPanel2, &TStatusPanel::clicked);

    // Three LED indicators sit on the right as permanent widgets, in the order alarm, heartbeat,
    // trip. All three start hidden.
    ilrAlrm = new TLedIndicator(QColor(240, 160, 20), this);
    ilrAlrm->setToolTip(QStringLiteral("Last Alarm"));
    HEARTBEAT = new TLedIndicator(QColor(40, 200, 70), this);
    HEARTBEAT->setToolTip(QStringLiteral("Serial Heartbeat"));
    ilrTrip = new TLedIndicator(QColor(220, 40, 30), this);
    ilrTrip->setToolTip(QStringLiteral("Last Trip"));
    for (TLedIndicator *led : {ilrAlrm, HEARTBEAT, ilrTrip}) {
        bar->addPermanentWidget(led);
        led->setVisible(false);
    }
}
