/*
 * The ladder editor window, built around the grid object m_grid over VarPlc: a ribbon, a tool
 * column, a tool panel, the grid view and a side panel. Grid signals and tool clicks call m_grid's
 * editing commands, and nearly every one is followed by refreshGrid, which reloads the view,
 * cursor, tools, cell information and block usage. File work goes through TPlcFileCommands and
 * link work through TPlcDriveCommands, both wired with callbacks set in the constructor. The
 * sub-dialogs are created lazily as children and kept in globals, which the destructor clears only
 * when it owns them. Options are read from the SETUP section in FormShow and written back in
 * FormClose.
 */
#include "PLCForm.h"

#include "CellData.h"
#include "CellInfoPanel.h"
#include "DriveLink.h"
#include "LinkHold.h"
#include "Menu2.h"
#include "Messages.h"
#include "OnlineButton.h"
#include "PLCEDIT.h"
#include "PLCEDIT2.h"
#include "PLCEDIT3.h"
#include "PlcCellInfo.h"
#include "PlcDriveCommands.h"
#include "PlcFileCommands.h"
#include "PlcGridView.h"
#include "PlcPictures.h"
#include "PlcReport.h"
#include "PlcServices.h"
#include "Ribbon.h"
#include "Serial.h"
#include "Transmit.h"
#include "Userinfo_PLC.h"
#include "VarDrive.h"
#include "WindowOnScreen.h"
#include "uReg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Plc;

// The shared editor pointer; the destructor clears it only when it still points at this window.
TPLCForm1 *PLCForm1 = nullptr;

namespace {

// FormShow reads and FormClose writes the same keys here (AH, AV, LIVEIO, LIVESIGNAL,
// MENU_SELECT), so both places must keep the same names.
const QString SetupSection = QStringLiteral("SETUP");

// The editor's own questions after going online name the drive, not the main window's model.
const QString ConnectedQuestionText = QStringLiteral(
    "Is your drive connected to this computer?\n\n"
    "Make sure the following has been done:\n\n"
    "* Serial Cable connected to the drive\n"
    "* Main power supply connected and turned ON (L1,L2,N or L1,L2,L3)\n"
    "* Serial parameters group 13 setup correctly");
// OLNClick passes this text, after ConnectedQuestionText, to AskOnlineQuestions.
const QString NetworkScanQuestionText = QStringLiteral(
    "Network has not been scanned!, would you like to scan the Drive Network now?\r"
    "NOTE: It is not possible to use this feature when the Drive Network has not been scanned.");

} // namespace

TPLCForm1::TPLCForm1(QWidget *parent)
    : QDialog(parent), m_grid(VarPlc)
{
    setObjectName(QStringLiteral("PLCForm1"));
    setWindowTitle(QStringLiteral("K730 PLC Editor"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // REGIST must exist before m_files, which keeps a reference to it.
    REGIST = new TReg(this);
    REGIST->setPath(QString::fromLatin1(PlcSettingsPath));
    m_files = std::make_unique<TPlcFileCommands>(m_grid, *REGIST);
    m_files->dialogParent = this;
    // The result is true unless the user cancelled the information dialog.
    m_files->projectInformation = [this] {
        TUserInformation_PLC *dialog = projectInformationDialog();
        dialog->exec();
        return !dialog->PlcInfoCancelled();
    };
    m_files->projectSections = [this] { return projectInformationDialog()->sections(); };
    m_files->programReplaced = [this] { refreshGrid(); };
    // m_drive is created near the end of this constructor, so a call made before then shows no
    // panel.
    m_files->loadingPanel = [this](bool shown) {
        if (m_drive)
            m_drive->ShowFileLoadPanel(shown);
    };
    m_files->showRecentItems = [this](const std::array<QString, RecentFileCount> &files) {
        // The ribbon shows what tells each file from the others, within its room there; the
        // whole path is its hint.
        const auto texts = RecentPlcItemTexts(files);
        // The first recent-file button measures whether a caption fits; when there is none, every
        // caption counts as fitting.
        const QToolButton *button = Ribbon->buttonsOf(HIS[0]).value(0);
        const QStringList captions =
            DistinctShortenedCaptions(QStringList(texts.begin(), texts.end()), [button](const QString &caption) {
                return !button || RibbonCaptionFits(button, caption);
            });
        // An empty slot is hidden and titled "Reopen file N" with N = i + 1, so slot 0 reads
        // "Reopen file 1".
        for (size_t i = 0; i < files.size(); ++i) {
            QAction *action = HIS[i];
            const bool shown = !files[i].isEmpty();
            action->setText(shown ? files[i] : QStringLiteral("Reopen file %1").arg(i + 1));
            QString caption = captions[qsizetype(i)];
            // The ampersands are doubled so Qt does not take one in a file name as a mnemonic;
            // "A&B.plc" shows as written.
            action->setIconText(shown ? caption.replace(u'&', QStringLiteral("&&")) : action->text());
            action->setToolTip(shown ? files[i] : QString());
            action->setVisible(shown);
        }
    };
    // FormShow uses this to open a file handed over by the main window.
    plcFileOpener = [this](const QString &fileName) { return m_files->OpenPlcFileByName(fileName); };

    // Ribbon must be built here, because the layout adds it on the next lines.
    buildRibbon();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Ribbon);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(body, 1);
    body->addWidget(buildToolColumn());
    // The tool panel spans the grid and the side panel, so that its buttons never crowd.
    auto *centre = new QVBoxLayout;
    centre->addWidget(buildToolPanel());
    auto *panes = new QHBoxLayout;
    PLCGRID = new TPlcGridView(m_grid, this);
    panes->addWidget(PLCGRID);
    panes->addWidget(buildSidePanel(), 1);
    centre->addLayout(panes, 1);
    body->addLayout(centre, 1);
    buildMenus();
    // Its size on a screen large enough; opening, it keeps within a smaller one.
    resize(1300, 860);

    // Arrow keys without Shift leave handled false, so the grid view moves the cursor itself. With
    // Shift, and for every other key, m_grid.KeyDown decides whether the key was handled, and the
    // grid is refreshed.
    connect(PLCGRID, &TPlcGridView::gridKey, this, [this](GridKey key, bool shift, bool &handled) {
        if (key == GridKey::Delete) {
            // The grid's own key handling follows: Delete is not consumed.
            DeleteButtonClick();
            handled = true;
            return;
        }
        if (key == GridKey::Right || key == GridKey::Left || key == GridKey::Up || key == GridKey::Down) {
            if (!shift)
                return;
        }
        handled = m_grid.KeyDown(key, shift);
        refreshGrid();
    });
    connect(PLCGRID, &TPlcGridView::cellDoubleClicked, this, &TPLCForm1::PLCGRIDDblClick);
    connect(PLCGRID, &TPlcGridView::cellSelected, this, [this] {
        PLCGRIDClick();
        showCellInformation();
    });
    connect(PLCGRID, &TPlcGridView::contextMenuAt, this, [this] { popup(PopupMenu1); });

    m_grid.showCellInformation = [this] { showCellInformation(); };
    // Each dialog is created on first use with this window as its parent, which lets the
    // destructor clear its global. After exec, regainActivation restores the editor's active
    // state.
    m_grid.dialogs.contactType = [this] {
        if (!PLCEDITFORM)
            PLCEDITFORM = new TPLCEDITFORM(this);
        PLCEDITFORM->exec();
        regainActivation();
    };
    m_grid.dialogs.inputSelection = [this] {
        if (!PLCFORM3)
            PLCFORM3 = new TPLCFORM3(this);
        PLCFORM3->exec();
        regainActivation();
    };
    m_grid.dialogs.connectionMenu = [this] { popup(ConnectionMenu); };
    // These widgets need the output-block dialog. They are collected before setOutputBlockDialog,
    // which enables them or disables them.
    m_outputOnly = {Output_block};
    for (QToolButton *button : FunctionButtons)
        m_outputOnly << button;
    // The lambda runs only later, when m_drive exists; the closing connection is made once, when
    // the dialog is created.
    setOutputBlockDialog([this](int page) {
        if (!PLCEDITFORM2) {
            PLCEDITFORM2 = new TPLCEDITFORM2(m_grid, this);
            connect(PLCEDITFORM2, &TPLCEDITFORM2::closing, m_drive, &TPlcDriveCommands::EndStatusPass);
        }
        PLCEDITFORM2->Execute(page);
        regainActivation();
    });
    cellDataView = [this] {
        if (!CellView)
            CellView = new TCellView(m_grid, this);
        CellView->ShowView();
    };
    SpeedButton1->setEnabled(true);

    // The table is indexed by TAsyncClickMethod, so ReissueAsyncClick can run a parked click
    // again.
    m_driveCommands[acmOlnClick] = [this] { OLNClick(); };
    m_driveCommands[acmSerialSetupClick] = [this] { dxBarButton5Click(); };
    m_drive = new TPlcDriveCommands(*this);

    // Creation: the first cell selected, the tools set for it, the link state shown.
    m_grid.setCurrent(1, 1);
    PLCGRID->showCursor();
    PLCGRIDClick();
    setOnlineButton(OnlineButtonState(DriveOnline));
}

TPLCForm1::~TPLCForm1()
{
    // A status pass on its way ends first, while the window is whole; it shows nothing.
    m_drive->EndStatusPass();
    // Hidden while still whole: hiding moves the focus, and a symbol edit that loses it runs
    // its handler on this window, which QDialog's own destructor would run on a half-destroyed one.
    hide();
    // The drive commands watch the status lamp; their filter must not see the lamp's last
    // events while this window is half destroyed.
    PLCSTATUS->removeEventFilter(m_drive);
    // The timer is stopped so that no status pass starts while the window is destroyed.
    m_drive->PLCStatusTimer->stop();
    if (PLCForm1 == this)
        PLCForm1 = nullptr;
    // QObject deletes the children after this body. Each global is cleared only when this window
    // owns its dialog, so a dialog with another parent stays reachable.
    if (PLCEDITFORM && PLCEDITFORM->parent() == this)
        PLCEDITFORM = nullptr;
    if (PLCFORM3 && PLCFORM3->parent() == this)
        PLCFORM3 = nullptr;
    if (PLCEDITFORM2 && PLCEDITFORM2->parent() == this)
        PLCEDITFORM2 = nullptr;
    if (CellView && CellView->parent() == this)
        CellView = nullptr;
    if (UserInformation_PLC && UserInformation_PLC->parent() == this)
        UserInformation_PLC = nullptr;
}

// --- Hooks ---------------------------------------------------------------------------------

void TPLCForm1::setOutputBlockDialog(std::function<void(int page)> dialog)
{
    m_grid.dialogs.outputBlock = std::move(dialog);
    // The note goes on a second tooltip line. section() keeps only the first line, so repeated
    // calls never stack the note, and enabling restores the plain text.
    const bool available = hasOutputBlockDialog();
    for (QWidget *widget : m_outputOnly) {
        widget->setEnabled(available);
        if (!available)
            widget->setToolTip(widget->toolTip().section(u'\n', 0, 0) +
                               QStringLiteral("\n(the coil and function-block dialog is not part of this version)"));
        else
            widget->setToolTip(widget->toolTip().section(u'\n', 0, 0));
    }
}

bool TPLCForm1::hasOutputBlockDialog() const
{
    // True when a handler is set; an empty std::function disables the output-only widgets.
    return bool(m_grid.dialogs.outputBlock);
}

void TPLCForm1::setDriveCommand(TAsyncClickMethod method, std::function<void()> handler)
{
    // acmNone and values past AsyncClickMethodLast are ignored, so the index stays inside the
    // table.
    if (method > acmNone && method <= AsyncClickMethodLast)
        m_driveCommands[size_t(method)] = std::move(handler);
}

void TPLCForm1::ReissueAsyncClick(TAsyncClickMethod method)
{
    // An empty slot is skipped silently.
    if (method > acmNone && method <= AsyncClickMethodLast && m_driveCommands[size_t(method)])
        m_driveCommands[size_t(method)]();
}

// --- Window --------------------------------------------------------------------------------

void TPLCForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring from
    // minimized. Only a show made by the program reloads the settings and the pending file.
    if (!event->spontaneous())
        FormShow();
}

void TPLCForm1::FormShow()
{
    TVarPlc &model = m_grid.model();
    // PlcLoading is cleared before the refreshes below, because PLCGRIDClick, showCellInformation
    // and refreshSymbolPanel return early while it is set.
    PlcFormActive = true;
    ShowFunctionUsage();
    model.PlcLoading = false;
    for (QLabel *label : {R1_Label, REALTIME_LABEL1, R2_Label, REALTIME_LABEL2})
        label->clear();
    PLCGRID->setRailWidths(PlcRailWidth);

    // A missing key reads as true for each of the four options.
    AutoAdvanceHorizontal->setChecked(REGIST->ReadBoolean(SetupSection, QStringLiteral("AH"), true));
    AutoAdvanceVertical->setChecked(REGIST->ReadBoolean(SetupSection, QStringLiteral("AV"), true));
    Live_IO_Status->setChecked(REGIST->ReadBoolean(SetupSection, QStringLiteral("LIVEIO"), true));
    Live_Signal_Update->setChecked(REGIST->ReadBoolean(SetupSection, QStringLiteral("LIVESIGNAL"), true));
    PLC_OPTIONS->setCurrentIndex(ValidSidePage(REGIST->ReadInteger(SetupSection, QStringLiteral("MENU_SELECT"), 0)));
    m_files->ReadRecentPlcFiles();
    Contact_Input_Symbol_SelectionChange();
    Contact_Output_Symbol_SelectionChange();
    refreshGrid();
    showCellInformation();

    // A file handed over by the main window; one that no longer exists stays where it is.
    PlcOpenPending = !PlcFileToOpen.isEmpty() && QFileInfo::exists(PlcFileToOpen);
    if (PlcOpenPending) {
        const QString file = PlcFileToOpen;
        if (plcFileOpener) {
            plcFileOpener(file);
            refreshGrid();
        } else {
            ShowMessageDialog(QStringLiteral("Opening PLC files is not part of this version of the program; \"%1\" "
                                             "was not opened.")
                                  .arg(QFileInfo(file).fileName()),
                              MessageKind::Information, MessageButton::Ok);
        }
        if (MainForm)
            MainForm->UpdateStatusBar();
        // Flag and name are cleared after both branches, so a handed-over file is offered on one
        // showing only.
        PlcOpenPending = false;
        PlcFileToOpen.clear();
    }
    // Each showing ends on the information page, whatever MENU_SELECT set above.
    PLC_OPTIONS->setCurrentIndex(PageInformation);
    PLCGRID->setFocus();
}

void TPLCForm1::setVisible(bool visible)
{
    // Only on the change from hidden to shown, so later setVisible(true) calls do not refit a
    // window the user has resized.
    if (visible && !isVisible()) {
        // Its least size with the ribbon's style sheet applied.
        ensurePolished();
        FitWindowToScreen(this);
    }
    QDialog::setVisible(visible);
}

void TPLCForm1::done(int result)
{
    // Settings are written and the pass ended only when the window is shown, so done() on a hidden
    // editor does nothing extra.
    if (isVisible())
        FormClose();
    QDialog::done(result);
}

void TPLCForm1::FormClose()
{
    REGIST->WriteBoolean(SetupSection, QStringLiteral("AH"), AutoAdvanceHorizontal->isChecked());
    REGIST->WriteBoolean(SetupSection, QStringLiteral("AV"), AutoAdvanceVertical->isChecked());
    REGIST->WriteBoolean(SetupSection, QStringLiteral("LIVEIO"), Live_IO_Status->isChecked());
    REGIST->WriteBoolean(SetupSection, QStringLiteral("LIVESIGNAL"), Live_Signal_Update->isChecked());
    REGIST->WriteInteger(SetupSection, QStringLiteral("MENU_SELECT"), PLC_OPTIONS->currentIndex());
    // A command parked for the status timer must not run when the editor is next shown.
    m_guard.DropParked();
    // Ending the pass here also covers a status pass left running when the window closes.
    m_drive->EndStatusPass();
}

void TPLCForm1::keyPressEvent(QKeyEvent *event)
{
    // Escape is swallowed so QDialog does not reject, and close, the editor.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPLCForm1::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The flag is true only while the editor is both visible and the active window.
    if (event->type() == QEvent::ActivationChange)
        PlcFormActive = isVisible() && isActiveWindow();
}

void TPLCForm1::regainActivation()
{
    // A window manager hands the activation back when a dialog closes; without one nothing
    // does, and the status passes would wait for a click on the editor.
    const QWidget *active = QApplication::activeWindow();
    const bool none = !active || !active->isVisible(); // the closed dialog may still count
    if (isVisible() && none)
        activateWindow();
    // With no active window, the flag is set anyway, since activateWindow was just requested and
    // its effect may arrive later.
    PlcFormActive = isVisible() && (isActiveWindow() || none);
}

void TPLCForm1::hideEvent(QHideEvent *event)
{
    PlcFormActive = false;
    QDialog::hideEvent(event);
}

void TPLCForm1::ShowFunctionUsage()
{
    // The check chooses both the counts UsageDisplays gives and the heading text.
    const bool available = FuncAvailable->isChecked();
    const auto displays = UsageDisplays(m_grid.model().PlcBlockUsage, available);
    for (int k = 0; k < BlockKindCount; ++k) {
        QLCDNumber *display = UsageCounts[size_t(k)];
        display->display(displays[size_t(k)].value);
        QPalette palette = display->palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, PlcColour(displays[size_t(k)].colour));
        palette.setColor(QPalette::Light, PlcColour(displays[size_t(k)].colour));
        // Light and Dark are set as well, for segment styles that shade with them.
        palette.setColor(QPalette::Dark, PlcColour(displays[size_t(k)].colour).darker());
        display->setPalette(palette);
    }
    UsedLabel->setText(UsageHeading(available));
    Contact_Input_Symbol_SelectionChange();
    Contact_Output_Symbol_SelectionChange();
}

void TPLCForm1::setOnlineButton(const TOnlineButtonState &state)
{
    if (OLN)
        ShowOnlineButtonState(OLN, state);
}

void TPLCForm1::PlaceLiveValues()
{
    // With R1 showing "12.5" and R2 empty, the second row hides and row 0 stretches so the single
    // value fills the box; with both empty, both rows stay.
    const bool oneLine = !R1_Label->text().isEmpty() && R2_Label->text().isEmpty();
    R2_Label->setVisible(!oneLine);
    REALTIME_LABEL2->setVisible(!oneLine);
    if (auto *grid = qobject_cast<QGridLayout *>(LiveValueBox->layout()))
        grid->setRowStretch(0, oneLine ? 1 : 0);
}

void TPLCForm1::ShowLiveValuesCurrent(bool current)
{
    REALTIME_LABEL1->setEnabled(current);
    REALTIME_LABEL2->setEnabled(current);
}

void TPLCForm1::refreshGrid()
{
    // The model is refreshed first, so the cursor, tools and cell information read the updated
    // cells.
    PLCGRID->gridModel()->refresh();
    PLCGRID->showCursor();
    PLCGRIDClick();
    showCellInformation();
    ShowFunctionUsage();
}

void TPLCForm1::showCellInformation()
{
    if (m_grid.model().PlcLoading)
        return;
    const auto info = CellInfoPanel->ShowCell(m_grid, m_grid.row(), m_grid.column());
    // A null result, or a cell without information, hides the edit and help buttons; null also
    // stops before the symbol pages.
    const bool editable = info && info->hasInformation;
    PLCEDIT->setVisible(editable);
    CellHelp->setVisible(editable);
    if (!info)
        return;
    // The symbol pages show the table of the selected element's kind.
    if (info->symbolPage == SymbolPage::Inputs) {
        // The handler is called directly, which refreshes the panel even when the index did not
        // change and setCurrentIndex emits nothing.
        Contact_Input_Symbol_Selection->setCurrentIndex(info->symbolListPosition);
        Contact_Input_Symbol_SelectionChange();
    } else if (info->symbolPage == SymbolPage::Outputs) {
        Contact_Output_Symbol_Selection->setCurrentIndex(info->symbolListPosition);
        Contact_Output_Symbol_SelectionChange();
    }
}

void TPLCForm1::popup(QMenu *menu)
{
    // A set popupMenu hook replaces the plain menu at the cursor.
    if (popupMenu)
        popupMenu(menu);
    else
        menu->exec(QCursor::pos());
}

// --- Grid ----------------------------------------------------------------------------------

void TPLCForm1::PLCGRIDClick()
{
    if (m_grid.model().PlcLoading)
        return;
    // The tools depend only on the current column, not on the cell's content.
    const TPlcTools tools = ToolsForColumn(m_grid.column());
    Horizontal_Line_right->setEnabled(tools.horizontal);
    Horizontal_Line_left->setEnabled(tools.horizontal);
    // The right-line button and the output block share a place; only one is visible at a time.
    Horizontal_Line_right->setVisible(!tools.outputBlockShown);
    Output_block->setVisible(tools.outputBlockShown);
    Vertical_Line_up->setEnabled(tools.vertical);
    Vertical_Line_down->setEnabled(tools.vertical);
    Contact_NO->setEnabled(tools.contacts);
    Contact_NC->setEnabled(tools.contacts);
    // The function panel is shown when functions are not allowed there, and raised above the
    // widgets that share its place.
    FunctionPanel->setVisible(!tools.functions);
    if (!tools.functions)
        FunctionPanel->raise();
}

void TPLCForm1::PLCGRIDDblClick()
{
    m_grid.DoubleClick();
    refreshGrid();
}

void TPLCForm1::DeleteButtonClick()
{
    m_grid.DeleteCell();
    refreshGrid();
}

void TPLCForm1::D3Click()
{
    // The current row's rung is deleted and the grid is refreshed.
    m_grid.DeleteRung(m_grid.row());
    refreshGrid();
}

void TPLCForm1::Insertrowbelow1Click()
{
    m_grid.InsertRung(m_grid.row());
    refreshGrid();
}

void TPLCForm1::SpeedButton2Click()
{
    // As Insertrowbelow1Click, with a live repaint also requested.
    m_grid.InsertRung(m_grid.row());
    m_grid.RequestLiveRepaint();
    refreshGrid();
}

void TPLCForm1::Contact_NOClick()
{
    // An empty cell offers the normally open options. With no current cell, or a filled one, the
    // click acts as a double-click.
    const PlcCell *cell = m_grid.currentCell();
    if (cell && cell->isEmpty())
        popup(InputOptions_NO);
    else
        PLCGRIDDblClick();
}

void TPLCForm1::Contact_NCClick()
{
    const PlcCell *cell = m_grid.currentCell();
    if (cell && cell->isEmpty())
        popup(InputOptions_NC);
    else
        PLCGRIDDblClick();
}

void TPLCForm1::InsertContact(uint8_t code)
{
    m_grid.InsertContact(code);
    refreshGrid();
}

void TPLCForm1::FunctionButtonClick(int page)
{
    m_grid.FunctionButton(page);
    refreshGrid();
}

void TPLCForm1::Horizontal_Line_rightClick()
{
    m_grid.DrawConnectionRight();
    refreshGrid();
}

void TPLCForm1::Horizontal_Line_leftClick()
{
    m_grid.DrawConnectionLeft();
    refreshGrid();
}

void TPLCForm1::Vertical_Line_downClick()
{
    m_grid.DrawLineUp();
    refreshGrid();
}

void TPLCForm1::Vertical_Line_upClick()
{
    m_grid.DrawLineDown();
    refreshGrid();
}

// --- Side panel ----------------------------------------------------------------------------

void TPLCForm1::refreshSymbolPanel(SymbolSide side)
{
    if (m_grid.model().PlcLoading)
        return;
    const bool contacts = side == SymbolSide::Contact;
    QComboBox *selection = contacts ? Contact_Input_Symbol_Selection : Contact_Output_Symbol_Selection;
    auto &edits = contacts ? C_Label : O_Label;
    auto &captions = contacts ? C_LabelL : O_LabelL;
    if (!selection)
        return;
    const QStringList texts = SymbolPanelTexts(m_grid.model(), side, selection->currentIndex());
    // Each of the SymbolEntries rows is shown only when texts has an entry for it: with three
    // texts, rows 0 to 2 show and the rest hide.
    for (int k = 0; k < SymbolEntries; ++k) {
        const bool shown = k < texts.size();
        edits[size_t(k)]->setVisible(shown);
        captions[size_t(k)]->setVisible(shown);
        // An edit the user is typing in keeps its text (and its cursor).
        if (shown && !edits[size_t(k)]->hasFocus() && edits[size_t(k)]->text() != texts.at(k))
            edits[size_t(k)]->setText(texts.at(k));
    }
}

void TPLCForm1::Contact_Input_Symbol_SelectionChange()
{
    refreshSymbolPanel(SymbolSide::Contact);
}

void TPLCForm1::Contact_Output_Symbol_SelectionChange()
{
    refreshSymbolPanel(SymbolSide::Output);
}

void TPLCForm1::PageButtonClick(int page)
{
    // Clicking the button of the page already shown only shows a message.
    if (PLC_OPTIONS->currentIndex() == page)
        ShowMessage(PageAlreadyShownMessage(page));
    else
        PLC_OPTIONS->setCurrentIndex(page);
}

void TPLCForm1::CellHelpClick()
{
    const QString topic = CellHelpTopic(m_grid.model(), m_grid.row(), m_grid.column());
    // An empty topic, or no main window, shows no help.
    if (!topic.isEmpty() && MainForm)
        MainForm->GetHelp(topic);
}

void TPLCForm1::HelpClick()
{
    if (MainForm)
        MainForm->GetHelp(QStringLiteral("PLC"));
}

// --- Files, project information and report ------------------------------------------------

TUserInformation_PLC *TPLCForm1::projectInformationDialog()
{
    // Created once, bound to the model, and reused by the file hooks and the menu command.
    if (!UserInformation_PLC)
        UserInformation_PLC = new TUserInformation_PLC(m_grid.model(), this);
    return UserInformation_PLC;
}

void TPLCForm1::NewClick()
{
    m_files->NewClick();
    refreshGrid();
}

void TPLCForm1::OpenPLCFileClick()
{
    // No refresh follows here, unlike NewClick; the file commands have the programReplaced hook
    // for that.
    m_files->OpenPLCFileClick();
}

void TPLCForm1::OpenBackupPLCClick()
{
    m_files->OpenBackupPLCClick();
}

void TPLCForm1::SaveClick()
{
    m_files->SaveClick();
}

void TPLCForm1::SaveAsClick()
{
    m_files->SaveAsClick();
}

void TPLCForm1::HISClick(int item)
{
    m_files->HISClick(item);
    // Only the cell information is refreshed after reopening a recent file.
    showCellInformation();
}

void TPLCForm1::ProjectInformationClick()
{
    projectInformationDialog()->exec();
}

void TPLCForm1::PrintLogicClick()
{
    // The report is built from the grid as it stands now, saved or not.
    PreviewPlcReport(CurrentPlcReportData(m_grid), this);
}

void TPLCForm1::PDFFormatClick()
{
    ExportPlcReportPdf(CurrentPlcReportData(m_grid), this);
}

// --- Link ----------------------------------------------------------------------------------

void TPLCForm1::OLNClick()
{
    // A click the guard does not admit returns at once, before the link hold is taken.
    const TAsyncClickGuard::Admission admission = m_guard.BeginAsyncClick(acmOlnClick);
    if (!admission)
        return;
    // The questions scan and may read the drive while the editor is not active: the main
    // window's heartbeat keeps off the link meanwhile.
    const TLinkHold hold;
    // Online: the link is closed and the network bar hidden. Offline: the serial setup runs first.
    if (DriveOnline) {
        if (DriveLink())
            DriveLink()->CloseLink();
        if (MainForm && MainForm->NetworkBar)
            MainForm->NetworkBar->setVisible(false);
    } else if (MainForm) {
        MainForm->SerialSetup1Click();
        // The editor's drive scans show no "Scan Results" when they succeed.
        const TQuietDriveScan quiet;
        // The questions are asked only when the setup left the drive online and the drive type is
        // not scanned automatically. A "no" returns without updating the status bar or repainting.
        if (DriveOnline && !OptionAutoScanDriveType
            && !MainForm->AskOnlineQuestions(1, [this] { m_drive->BackupDrivePlc(); },
                                             {ConnectedQuestionText, NetworkScanQuestionText}))
            return;
    }
    if (MainForm)
        MainForm->UpdateStatusBar();
    // A live repaint is requested after either change, so the grid shows the new link state.
    m_grid.RequestLiveRepaint();
}

void TPLCForm1::dxBarButton5Click()
{
    // The communication setup may close the link: not while another command uses it.
    const TAsyncClickGuard::Admission admission = m_guard.BeginAsyncClick(acmSerialSetupClick);
    // Without admission, or without a main window, the setup does not open.
    if (admission && MainForm)
        MainForm->SerialSetup1Click();
}
