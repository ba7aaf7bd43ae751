// The editor window's controls: ribbon, tool column, tool panel, side panel and menus.

#include "PLCForm.h"

#include "CellInfoPanel.h"
#include "OnlineButton.h"
#include "PlcGridView.h"
#include "PlcPictures.h"
#include "PlcSymbolEdit.h"
#include "Ribbon.h"
#include "ZorUiHelper.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Plc;

namespace {

// The room of a recent file's name on the ribbon; a longer name is shortened to its start, its
// end and what tells it from the other recent files (its item's hint names the whole path).
// Four such names and the rest of the ribbon fit the editor's first width.
constexpr int RecentFileCaptionChars = 18;

// A tool button's picture: a ladder picture, or a line with an arrow for the connection tools.
QIcon ToolIcon(Picture picture, uint8_t shape = 0)
{
    // The picture is drawn on a full grid cell, PlcCellWidth by PlcCellHeight, so DrawPlcPicture
    // lays it out exactly as in a ladder cell. The transparent fill leaves everything outside the
    // drawn shape showing the button's own background.
    QPixmap pixmap(PlcCellWidth, PlcCellHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawPlcPicture(painter, pixmap.rect(), picture, shape);
    // Painting is ended before the pixmap is copied, so the copy holds the finished drawing.
    painter.end();
    // Only a band of the cell becomes the icon: the full cell width, 60 rows high, starting 15
    // rows down (rows 15 to 74). ToolButton then scales it into its 30 by 30 icon size.
    return QIcon(pixmap.copy(0, 15, PlcCellWidth, 60));
}

// A 32 by 32 arrow: a round-capped shaft and a filled triangular head. Each shaft stops about four
// pixels before the tip, so its round cap stays hidden under the head. For example, the right
// arrow's shaft runs from x 4 to 24, and its head has its tip at x 28 and its base at x 20.
QIcon ArrowIcon(Qt::ArrowType arrow)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(40, 40, 40));
    QPolygonF head;
    switch (arrow) {
    case Qt::RightArrow:
        p.drawLine(4, 16, 24, 16);
        head << QPointF(28, 16) << QPointF(20, 10) << QPointF(20, 22);
        break;
    case Qt::LeftArrow:
        p.drawLine(8, 16, 28, 16);
        head << QPointF(4, 16) << QPointF(12, 10) << QPointF(12, 22);
        break;
    case Qt::UpArrow:
        p.drawLine(16, 8, 16, 28);
        head << QPointF(16, 4) << QPointF(10, 12) << QPointF(22, 12);
        break;
    // Qt::DownArrow, and any other arrow type passed in, draws a downward arrow.
    default:
        p.drawLine(16, 4, 16, 24);
        head << QPointF(16, 28) << QPointF(10, 20) << QPointF(22, 20);
        break;
    }
    p.drawPolygon(head);
    return QIcon(pixmap);
}

// Insert rung: a new rung between two others; delete: a red cross.
QIcon RungIcon(bool insert)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The insert picture: two dark rails at y 6 and y 26 with a green rung at y 16 between them. A
    // green plus is centred at x 26, made of a vertical stroke from y 10 to 22 and the horizontal
    // stroke from x 20 to 31.
    if (insert) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawLine(2, 6, 22, 6);
        p.drawLine(2, 26, 22, 26);
        p.setPen(QPen(QColor(0, 140, 40), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(4, 16, 20, 16);
        p.drawLine(26, 10, 26, 22);
        p.drawLine(20, 16, 31, 16);
    } else {
        p.setPen(QPen(QColor(200, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(7, 7, 25, 25);
        p.drawLine(25, 7, 7, 25);
    }
    return QIcon(pixmap);
}

// A tool button has two looks. Without a caption it shows its icon only and has one fixed size, 46
// by 42. With a caption the text sits under the icon and 46 by 56 is only its minimum. A null icon
// leaves the button's style and icon size at Qt's defaults.
QToolButton *ToolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint,
                        const QIcon &icon = {})
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    // Auto-raise is off, so the button frame is drawn all the time and not only under the mouse.
    button->setAutoRaise(false);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setIconSize(QSize(30, 30));
        button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    }
    // The tool column's buttons share one size; the panel's captioned ones take what they need.
    if (text.isEmpty())
        button->setFixedSize(46, 42);
    else
        button->setMinimumSize(46, 56);
    return button;
}

} // namespace

// Every ribbon command should be made through this method: recording it in m_commands is the only
// way command() can find it later. An action created directly with NewRibbonCommand is not found
// by caption.
QAction *TPLCForm1::addCommand(const QString &caption, const QString &hint, std::function<void()> handler,
                               const QKeySequence &shortcut, const QIcon &icon)
{
    QAction *action = NewRibbonCommand(this, icon, caption, hint, std::move(handler), shortcut);
    m_commands.append(action);
    return action;
}

// A linear search for an exact match on the action's text, mnemonic and spacing included: "&Close"
// and "Open... " (with its trailing space) must be asked for as written. The first match wins, and
// a caption that no command has gives nullptr.
QAction *TPLCForm1::command(const QString &caption) const
{
    for (QAction *action : m_commands) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// buildMenus reads OLN and looks up several of these commands by caption, so this method has to
// run before it.
void TPLCForm1::buildRibbon()
{
    // The ribbon is the only place of most of the editor's commands: their captions' mnemonics
    // are their Alt keys.
    Ribbon = new TRibbon(this, TRibbonMnemonics::Shown);
    Ribbon->setApplicationButtonText(QStringLiteral("PLC"));
    Ribbon->applicationButton()->hide(); // the editor has no backstage view
    TRibbonTab *tab = Ribbon->addTab(QStringLiteral("PLC EDITOR"));

    TRibbonGroup *file = tab->addGroup(QStringLiteral("File"));
    file->addLargeButton(addCommand(QStringLiteral("New"), QStringLiteral("New PLC logic"), [this] { NewClick(); },
                                    QKeySequence(Qt::CTRL | Qt::Key_N)));
    file->addLargeButton(addCommand(QStringLiteral("Open... "), QStringLiteral("Open a PLC file"),
                                    [this] { OpenPLCFileClick(); }, QKeySequence(Qt::Key_F3)));
    file->addSmallButtons({addCommand(QStringLiteral("Save"), QStringLiteral("Save the PLC logic"), [this] { SaveClick(); },
                                      QKeySequence(Qt::Key_F2)),
                           addCommand(QStringLiteral("Save as..."), QStringLiteral("Save the PLC logic as"),
                                      [this] { SaveAsClick(); }),
                           addCommand(QStringLiteral("Open PLC Backup"), QStringLiteral("Open a PLC backup file"),
                                      [this] { OpenBackupPLCClick(); })});
    // The recent-file commands are numbered from 1 for HISClick: i = 0 gives "Reopen file 1",
    // which calls HISClick(1). Each starts hidden and without a hint. The loop index is captured
    // by value, so each lambda keeps its own number.
    for (int i = 0; i < RecentFileCount; ++i) {
        HIS[size_t(i)] = addCommand(QStringLiteral("Reopen file %1").arg(i + 1), {}, [this, i] { HISClick(i + 1); });
        HIS[size_t(i)]->setVisible(false);
    }
    // The recent files take room of their own whether they show or not: the commands after
    // them stay where the user last found them.
    file->addFixedSmallButtons({HIS[0], HIS[1]}, RecentFileCaptionChars);
    file->addFixedSmallButtons({HIS[2], HIS[3]}, RecentFileCaptionChars);

    TRibbonGroup *connection = tab->addGroup(QStringLiteral("Connection"));
    // The online command starts in its offline state: caption "OFFLINE", the offline icon and a
    // hint to go online. Ctrl+O is bound to it, not to opening a file, which uses F3.
    OLN = addCommand(QStringLiteral("OFFLINE"), QStringLiteral("Press here to go Online!"), [this] { OLNClick(); },
                     QKeySequence(Qt::CTRL | Qt::Key_O), OnlineButtonIcon(OnlineButtonState(false)));
    // One width for "ONLINE" and "OFFLINE": a click aimed at the next command never hits it.
    KeepOnlineButtonWidth(connection->addLargeButton(OLN));
    // Read and Write get an empty handler here, so triggering them runs only whatever is connected
    // to them elsewhere. The menu bar reaches them through command() by these exact captions.
    connection->addLargeButton(addCommand(QStringLiteral("Read PLC Logic"), QStringLiteral("Read PLC Configuration"),
                                          {}, QKeySequence(Qt::CTRL | Qt::Key_R)));
    connection->addLargeButton(addCommand(QStringLiteral("Write PLC Logic"),
                                          QStringLiteral("Write PLC configuration to the drive"), {},
                                          QKeySequence(Qt::CTRL | Qt::Key_W)));
    // "Serial setup" sits on no bar; its shortcut works all the same.
    addCommand(QStringLiteral("Serial setup"), {}, [this] { dxBarButton5Click(); }, QKeySequence(Qt::CTRL | Qt::Key_S));

    TRibbonGroup *plc = tab->addGroup(QStringLiteral("PLC"));
    // Start, Stop and Clear likewise have no handler or hint here. Their captions are the keys
    // buildMenus looks up.
    plc->addSmallButtons({addCommand(QStringLiteral("PLC Start"), {}), addCommand(QStringLiteral("PLC Stop"), {}),
                          addCommand(QStringLiteral("Clear PLC Logic"), {})});

    TRibbonGroup *report = tab->addGroup(QStringLiteral("Report"));
    // The large button and the "Preview/Print" small button run the same PrintLogicClick.
    report->addLargeButton(addCommand(QStringLiteral("Print PLC Report"), QStringLiteral("Preview and print the PLC report"),
                                      [this] { PrintLogicClick(); }));
    report->addSmallButtons({addCommand(QStringLiteral("Preview/Print"), QStringLiteral("Preview the PLC report"),
                                        [this] { PrintLogicClick(); }),
                             addCommand(QStringLiteral("PDF Format"), QStringLiteral("Export the PLC report as a PDF file"),
                                        [this] { PDFFormatClick(); })});
    report->addSeparator();
    // The ampersand makes P this command's Alt key on the ribbon. It is also part of the text that
    // command() compares.
    report->addLargeButton(addCommand(QStringLiteral("&Project information"),
                                      QStringLiteral("PLC project name, user name and information"),
                                      [this] { ProjectInformationClick(); }));

    TRibbonGroup *help = tab->addGroup(QStringLiteral("Help"));
    help->addLargeButton(addCommand(QStringLiteral("Help Contents"), {}, [this] { HelpClick(); },
                                    QKeySequence(Qt::Key_F1)));
    // Alt+X closes the dialog. buildMenus finds this command as "&Close" for its Exit item.
    help->addLargeButton(addCommand(QStringLiteral("&Close"), QStringLiteral("Close PLC Screen"), [this] { close(); },
                                    QKeySequence(Qt::ALT | Qt::Key_X)));
}

// Three group boxes stacked top to bottom: the two contact tools, a 2 by 2 grid of connection
// tools, and a 3 by 3 grid of function buttons, followed by a stretch so spare height collects
// below them.
QWidget *TPLCForm1::buildToolColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("ToolColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *inputs = new QGroupBox(QStringLiteral(" Inputs "), column);
    auto *inputLayout = new QHBoxLayout(inputs);
    Contact_NO = ToolButton(inputs, QStringLiteral("Contact_NO"), {},
                            QStringLiteral("Add input contact (normally open)"), ToolIcon(Picture::ContactOpen));
    Contact_NC = ToolButton(inputs, QStringLiteral("Contact_NC"), {},
                            QStringLiteral("Add input contact (normally closed)"), ToolIcon(Picture::ContactClosed));
    inputLayout->addWidget(Contact_NO);
    inputLayout->addWidget(Contact_NC);
    layout->addWidget(inputs);

    auto *connections = new QGroupBox(QStringLiteral(" Connections "), column);
    auto *connectionLayout = new QGridLayout(connections);
    Horizontal_Line_right = ToolButton(connections, QStringLiteral("Horizontal_Line_right"), {},
                                       QStringLiteral("Interconnect horizontal"), ArrowIcon(Qt::RightArrow));
    Output_block = ToolButton(connections, QStringLiteral("Output_block"), {}, QStringLiteral("Add output function"),
                              ToolIcon(Picture::RelayInactive));
    Horizontal_Line_left = ToolButton(connections, QStringLiteral("Horizontal_Line_left"), {},
                                      QStringLiteral("Interconnect horizontal"), ArrowIcon(Qt::LeftArrow));
    Vertical_Line_up = ToolButton(connections, QStringLiteral("Vertical_Line_up"), {},
                                  QStringLiteral("Interconnect vertical"), ArrowIcon(Qt::UpArrow));
    Vertical_Line_down = ToolButton(connections, QStringLiteral("Vertical_Line_down"), {},
                                    QStringLiteral("Interconnect vertical"), ArrowIcon(Qt::DownArrow));
    // Output_block lies on the spot of Horizontal_Line_right; one of the two is shown.
    auto *rightSpot = new QWidget(connections);
    // Horizontal_Line_right already has its fixed 46 by 42 from ToolButton, so the shared spot is
    // exactly one tool button's size and the grid cell does not change when the visible button
    // changes.
    rightSpot->setFixedSize(Horizontal_Line_right->size());
    auto *stack = new QStackedLayout(rightSpot);
    // StackAll keeps both buttons visible, one on top of the other; the current one is merely
    // raised. Showing only one therefore relies on hiding the other.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(Horizontal_Line_right);
    stack->addWidget(Output_block);
    // Left and right on the top row, up and down below, so each arrow's direction matches its
    // place.
    connectionLayout->addWidget(Horizontal_Line_left, 0, 0);
    connectionLayout->addWidget(rightSpot, 0, 1);
    connectionLayout->addWidget(Vertical_Line_up, 1, 0);
    connectionLayout->addWidget(Vertical_Line_down, 1, 1);
    layout->addWidget(connections);

    auto *functions = new QGroupBox(QStringLiteral(" Functions "), column);
    functions->setObjectName(QStringLiteral("FunctionBox"));
    auto *functionStack = new QStackedLayout(functions);
    // The function buttons and the "no functions" note share one place in the same StackAll way.
    functionStack->setStackingMode(QStackedLayout::StackAll);
    auto *buttons = new QWidget(functions);
    auto *grid = new QGridLayout(buttons);
    grid->setContentsMargins(4, 16, 4, 4);
    // One row per function button: object name, caption, hint, dialog page and icon. H and F both
    // open page 5 with the same picture, so nine buttons reach the eight pages 0 to 7.
    const struct {
        const char *name, *text, *hint;
        int page;
        Picture picture;
    } kinds[] = {
        {"Q_FUNCTION", "Q", "Output relay", 0, Picture::RelayInactive},
        {"M_Function", "M", "Monitor/Aux/Flag function", 1, Picture::FlagInactive},
        {"T_Function", "T", "Timer function", 2, Picture::TimerInactive},
        {"C_Function", "C", "Counter function", 3, Picture::CounterInactive},
        {"G_Function", "G", "Compare analog signal function", 4, Picture::CompareInactive},
        {"H_Function", "H", "Compare digital signal function", 5, Picture::OperationInactive},
        {"F_Function", "F", "Operation function", 5, Picture::OperationInactive},
        {"AS_Function", "AS", "Add/subtract function", 6, Picture::AddSubtractInactive},
        {"MD_Function", "MD", "Multiply/Divide function", 7, Picture::MultDivInactive},
    };
    int index = 0;
    for (const auto &kind : kinds) {
        QToolButton *button = ToolButton(buttons, QString::fromLatin1(kind.name), QString::fromLatin1(kind.text),
                                         QString::fromLatin1(kind.hint), ToolIcon(kind.picture));
        // The function buttons override ToolButton's minimum size with one fixed size, so all nine
        // match.
        button->setFixedSize(50, 58);
        // The page is copied into a local int so the lambda captures a plain number by value.
        const int page = kind.page;
        connect(button, &QToolButton::clicked, this, [this, page] { FunctionButtonClick(page); });
        // FunctionButtons keeps the table order, Q first and MD last.
        FunctionButtons << button;
        // Three a row: the editor's least height fits a screen 768 pixels high.
        grid->addWidget(button, index / 3, index % 3);
        ++index;
    }
    FunctionPanel = new QLabel(QStringLiteral("No functions available for the currently active cell."), functions);
    FunctionPanel->setObjectName(QStringLiteral("FunctionPanel"));
    FunctionPanel->setWordWrap(true);
    FunctionPanel->setAlignment(Qt::AlignCenter);
    // The filled background makes the note cover the buttons completely when it lies over them,
    // instead of letting them show through.
    FunctionPanel->setAutoFillBackground(true);
    FunctionPanel->setMargin(8);
    functionStack->addWidget(buttons);
    functionStack->addWidget(FunctionPanel);
    layout->addWidget(functions);
    layout->addStretch();

    connect(Contact_NO, &QToolButton::clicked, this, &TPLCForm1::Contact_NOClick);
    connect(Contact_NC, &QToolButton::clicked, this, &TPLCForm1::Contact_NCClick);
    connect(Horizontal_Line_right, &QToolButton::clicked, this, &TPLCForm1::Horizontal_Line_rightClick);
    connect(Horizontal_Line_left, &QToolButton::clicked, this, &TPLCForm1::Horizontal_Line_leftClick);
    // The crossed wiring of the vertical tools: the "up" button draws up through the handler
    // named for down, and the other way round.
    connect(Vertical_Line_up, &QToolButton::clicked, this, &TPLCForm1::Vertical_Line_downClick);
    connect(Vertical_Line_down, &QToolButton::clicked, this, &TPLCForm1::Vertical_Line_upClick);
    // The output tool opens page 0, the same page as the Q button.
    connect(Output_block, &QToolButton::clicked, this, [this] { FunctionButtonClick(0); });
    return column;
}

// A single row of six captioned buttons, a stretch, then the drive status label pinned at the
// right end.
QWidget *TPLCForm1::buildToolPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    InputSymbolButton = ToolButton(panel, QStringLiteral("InputSymbolButton"), QStringLiteral("Symbols"),
                                   QStringLiteral("Input contact symbol names"), ToolIcon(Picture::ContactOpen));
    OutputSymbolButton = ToolButton(panel, QStringLiteral("OutputSymbolButton"), QStringLiteral("Symbols"),
                                    QStringLiteral("Output contact symbol names"), ToolIcon(Picture::RelayInactive));
    UsageButton = ToolButton(panel, QStringLiteral("UsageButton"), QStringLiteral("Availability"),
                             QStringLiteral("Function block usage overview"), ToolIcon(Picture::TimerInactive));
    CellInfoButton = ToolButton(panel, QStringLiteral("CellInfoButton"), QStringLiteral("Cell Info"),
                                QStringLiteral("Information on function"), ToolIcon(Picture::OperationInactive));
    SpeedButton2 = ToolButton(panel, QStringLiteral("SpeedButton2"), QStringLiteral("Insert rung"),
                              QStringLiteral("Insert rung at current position"), RungIcon(true));
    DeleteButton = ToolButton(panel, QStringLiteral("DeleteButton"), QStringLiteral("Delete"),
                              QStringLiteral("Delete item / rung"), RungIcon(false));
    for (QToolButton *button :
         {InputSymbolButton, OutputSymbolButton, UsageButton, CellInfoButton, SpeedButton2, DeleteButton})
        layout->addWidget(button);
    layout->addStretch();
    // The status label starts as "OFF" on a yellow background. Its fixed 70 by 34 keeps the
    // buttons from moving when its text changes.
    PLCSTATUS = new QLabel(QStringLiteral("OFF"), panel);
    PLCSTATUS->setObjectName(QStringLiteral("PLCSTATUS"));
    PLCSTATUS->setToolTip(QStringLiteral("Drive PLC status"));
    PLCSTATUS->setAlignment(Qt::AlignCenter);
    PLCSTATUS->setFixedSize(70, 34);
    PLCSTATUS->setStyleSheet(QStringLiteral("background: #FFFF00; color: black; border: 1px solid #666; "
                                            "font-weight: bold;"));
    layout->addWidget(PLCSTATUS);

    // Each of the four page buttons opens a side-panel page through PageButtonClick, using the
    // same page constants that pick the tab captions in buildSidePanel.
    connect(InputSymbolButton, &QToolButton::clicked, this, [this] { PageButtonClick(PageInputSymbols); });
    connect(OutputSymbolButton, &QToolButton::clicked, this, [this] { PageButtonClick(PageOutputSymbols); });
    connect(UsageButton, &QToolButton::clicked, this, [this] { PageButtonClick(PageUsage); });
    connect(CellInfoButton, &QToolButton::clicked, this, [this] { PageButtonClick(PageInformation); });
    connect(SpeedButton2, &QToolButton::clicked, this, &TPLCForm1::SpeedButton2Click);
    connect(DeleteButton, &QToolButton::clicked, this, &TPLCForm1::DeleteButtonClick);
    return panel;
}

// Builds one symbol page: a combo box of symbol kinds above SymbolEntries rows of caption and
// edit. The side picks which pair of arrays receives the widgets, C_Label and C_LabelL for
// contacts, O_Label and O_LabelL for outputs.
QWidget *TPLCForm1::buildSymbolPage(SymbolSide side)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *selection = new QComboBox(page);
    selection->addItems(SymbolPanelItems(side));
    // A list only: typed characters are dropped, so a key never switches the kind shown.
    DropTypedCharacters(selection);
    layout->addWidget(selection);
    auto *form = new QGridLayout;
    const bool contacts = side == SymbolSide::Contact;
    auto &edits = contacts ? C_Label : O_Label;
    auto &captions = contacts ? C_LabelL : O_LabelL;
    // k runs from 1 for the captions and object names, while the arrays are indexed from 0. For
    // example, k = 1 goes to index 0 with the caption "1:".
    for (int k = 1; k <= SymbolEntries; ++k) {
        auto *caption = new QLabel(QStringLiteral("%1:").arg(k), page);
        auto *edit = new QLineEdit(page);
        // The number is zero-padded to two digits: k = 7 gives "C_Label07" on the contact side,
        // and k = 12 gives "O_Label12" on the output side.
        edit->setObjectName(QStringLiteral("%1_Label%2").arg(contacts ? u'C' : u'O').arg(k, 2, 10, QChar(u'0')));
        LimitToFileSymbols(edit);
        caption->setBuddy(edit);
        form->addWidget(caption, k - 1, 0);
        form->addWidget(edit, k - 1, 1);
        edits[size_t(k - 1)] = edit;
        captions[size_t(k - 1)] = caption;
        // textEdited fires for user typing only, not for setText, so filling the panel from the
        // model never writes back into it. Each keystroke is stored under the kind selected at
        // that moment, and nothing is stored while the model's PlcLoading is set.
        connect(edit, &QLineEdit::textEdited, this, [this, side, selection, k](const QString &text) {
            if (!m_grid.model().PlcLoading)
                StoreSymbolEdit(m_grid.model(), side, selection->currentIndex(), k, text);
        });
        // When editing finishes (Return or loss of focus), the entry is carried into the grid's
        // cells. refreshGrid then redraws cells and usage; this step too is skipped while loading.
        connect(edit, &QLineEdit::editingFinished, this, [this, side, selection, edit, k] {
            if (m_grid.model().PlcLoading)
                return;
            PropagateSymbolEdit(m_grid, side, selection->currentIndex(), k, edit->text());
            refreshGrid();
        });
    }
    layout->addLayout(form);
    layout->addStretch();
    // The selection signal is connected only after addItems. The initial change to index 0 during
    // construction therefore never calls the SelectionChange handlers.
    if (contacts) {
        Contact_Input_Symbol_Selection = selection;
        selection->setObjectName(QStringLiteral("Contact_Input_Symbol_Selection"));
        connect(selection, &QComboBox::currentIndexChanged, this, &TPLCForm1::Contact_Input_Symbol_SelectionChange);
    } else {
        Contact_Output_Symbol_Selection = selection;
        selection->setObjectName(QStringLiteral("Contact_Output_Symbol_Selection"));
        connect(selection, &QComboBox::currentIndexChanged, this, &TPLCForm1::Contact_Output_Symbol_SelectionChange);
    }
    return page;
}

// Five tabs in a fixed order: information, input symbols, output symbols, usage and options. Each
// caption is taken from SidePageCaptions by its page constant.
QWidget *TPLCForm1::buildSidePanel()
{
    PLC_OPTIONS = new QTabWidget(this);
    PLC_OPTIONS->setObjectName(QStringLiteral("PLC_OPTIONS"));
    const QStringList captions = SidePageCaptions();

    // Information: the cell under the cursor, its live values, Edit and Help.
    auto *info = new QWidget(PLC_OPTIONS);
    auto *infoLayout = new QVBoxLayout(info);
    CellInfoPanel = new TCellInfoPanel(info);
    infoLayout->addWidget(CellInfoPanel, 1);
    auto *live = new QGroupBox(info);
    auto *liveLayout = new QGridLayout(live);
    R1_Label = new QLabel(live);
    REALTIME_LABEL1 = new QLabel(live);
    R2_Label = new QLabel(live);
    REALTIME_LABEL2 = new QLabel(live);
    // Rows 0 and 3 take the spare height: row 0 only while one line is shown, centring it.
    liveLayout->addWidget(R1_Label, 1, 0);
    liveLayout->addWidget(REALTIME_LABEL1, 1, 1);
    liveLayout->addWidget(R2_Label, 2, 0);
    liveLayout->addWidget(REALTIME_LABEL2, 2, 1);
    // Only row 3 stretches at this point, so both value lines start packed at the top of the box.
    liveLayout->setRowStretch(3, 1);
    // The value column takes the spare width, and the captions keep only what they need.
    liveLayout->setColumnStretch(1, 1);
    live->setMinimumHeight(56);
    LiveValueBox = live;
    infoLayout->addWidget(live);
    auto *infoButtons = new QHBoxLayout;
    PLCEDIT = new QPushButton(QStringLiteral("&Edit"), info);
    PLCEDIT->setToolTip(QStringLiteral("Edit function"));
    CellHelp = new QPushButton(QStringLiteral("&Help"), info);
    CellHelp->setToolTip(QStringLiteral("Get information on active function."));
    infoButtons->addWidget(PLCEDIT);
    infoButtons->addWidget(CellHelp);
    infoButtons->addStretch();
    infoLayout->addLayout(infoButtons);
    PLC_OPTIONS->addTab(info, captions.at(PageInformation));
    // Edit runs the same handler as a double click on the grid.
    connect(PLCEDIT, &QPushButton::clicked, this, &TPLCForm1::PLCGRIDDblClick);
    connect(CellHelp, &QPushButton::clicked, this, &TPLCForm1::CellHelpClick);

    PLC_OPTIONS->addTab(buildSymbolPage(SymbolSide::Contact), captions.at(PageInputSymbols));
    PLC_OPTIONS->addTab(buildSymbolPage(SymbolSide::Output), captions.at(PageOutputSymbols));

    // Availability/Usage: one number display per block kind.
    auto *usage = new QWidget(PLC_OPTIONS);
    auto *usageLayout = new QVBoxLayout(usage);
    // The heading and the initial captions are both built with true. ShowFunctionUsage rebuilds
    // them when one of the radio buttons is clicked.
    UsedLabel = new QLabel(UsageHeading(true), usage);
    UsedLabel->setObjectName(QStringLiteral("UsedLabel"));
    QFont heading = UsedLabel->font();
    heading.setBold(true);
    UsedLabel->setFont(heading);
    usageLayout->addWidget(UsedLabel);
    auto *displays = new QGridLayout;
    // Only the captions are taken from this first UsageDisplays result; the numbers are left for
    // later display.
    const auto initial = UsageDisplays(m_grid.model().PlcBlockUsage, true);
    for (int k = 0; k < BlockKindCount; ++k) {
        auto *caption = new QLabel(initial[size_t(k)].caption, usage);
        // Each display has room for one digit. QLCDNumber emits overflow() for a value with more
        // digits than it has, rather than growing.
        auto *display = new QLCDNumber(1, usage);
        display->setObjectName(QStringLiteral("UsageDisplay%1").arg(k));
        display->setSegmentStyle(QLCDNumber::Flat);
        display->setFrameShape(QFrame::Box);
        // The filled background lets a palette colour fill the whole display area.
        display->setAutoFillBackground(true);
        display->setFixedSize(48, 36);
        displays->addWidget(caption, k, 0);
        displays->addWidget(display, k, 1);
        UsageCounts[size_t(k)] = display;
    }
    usageLayout->addLayout(displays);
    FuncAvailable = new QRadioButton(QStringLiteral("Available"), usage);
    FuncAvailable->setToolTip(QStringLiteral("Check for available function overview"));
    // The two radio buttons share a parent, so Qt keeps exactly one of them checked, starting with
    // Available.
    FuncAvailable->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Used"), usage);
    RadioButton2->setToolTip(QStringLiteral("Check for used function overview"));
    usageLayout->addWidget(FuncAvailable);
    usageLayout->addWidget(RadioButton2);
    usageLayout->addStretch();
    PLC_OPTIONS->addTab(usage, captions.at(PageUsage));
    // Both buttons use clicked, not toggled, so only user clicks refresh the page; setChecked from
    // code does not.
    connect(FuncAvailable, &QRadioButton::clicked, this, &TPLCForm1::ShowFunctionUsage);
    connect(RadioButton2, &QRadioButton::clicked, this, &TPLCForm1::ShowFunctionUsage);

    // Options.
    auto *options = new QWidget(PLC_OPTIONS);
    auto *optionsLayout = new QVBoxLayout(options);
    AutoAdvanceHorizontal = new QCheckBox(QStringLiteral("Auto advance horizontal"), options);
    AutoAdvanceVertical = new QCheckBox(QStringLiteral("Auto advance vertical"), options);
    Live_IO_Status = new QCheckBox(QStringLiteral("I/O Status"), options);
    Live_Signal_Update = new QCheckBox(QStringLiteral("Function Block Signals"), options);
    // All four options start checked. This happens before the toggled connections below exist, so
    // these initial checks do not reach m_grid's auto-advance flags, which keep the grid's own
    // values until a box is toggled.
    for (QCheckBox *box : {AutoAdvanceHorizontal, AutoAdvanceVertical, Live_IO_Status, Live_Signal_Update}) {
        box->setChecked(true);
        optionsLayout->addWidget(box);
    }
    optionsLayout->addStretch();
    SpeedButton1 = new QToolButton(options);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFixedSize(10, 10);
    // The small cell-data button starts disabled, so its click cannot fire until it is enabled.
    SpeedButton1->setEnabled(false);
    optionsLayout->addWidget(SpeedButton1, 0, Qt::AlignRight);
    PLC_OPTIONS->addTab(options, captions.at(PageOptions));
    connect(AutoAdvanceHorizontal, &QCheckBox::toggled, this, [this](bool on) { m_grid.autoAdvanceHorizontal = on; });
    connect(AutoAdvanceVertical, &QCheckBox::toggled, this, [this](bool on) { m_grid.autoAdvanceVertical = on; });
    // An unset cellDataView hook makes the click do nothing.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (cellDataView)
            cellDataView();
    });
    // The panel takes the room the grid leaves; where that is less than its tabs need (a
    // small screen), its tab bar scrolls. A tab's caption is never shortened.
    PLC_OPTIONS->setElideMode(Qt::ElideNone);
    PLC_OPTIONS->setUsesScrollButtons(true);
    return PLC_OPTIONS;
}

// Builds the cell popup menu, the connection menu, the two contact-kind menus and the menu bar.
// The menu bar needs the ribbon's commands to exist already.
void TPLCForm1::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("Delete cell"), this, &TPLCForm1::DeleteButtonClick);
    PopupMenu1->addAction(QStringLiteral("Delete row/rung"), this, &TPLCForm1::D3Click);
    PopupMenu1->addAction(QStringLiteral("Insert row/rung"), this, &TPLCForm1::Insertrowbelow1Click);

    ConnectionMenu = new QMenu(this);
    ConnectionMenu->setObjectName(QStringLiteral("ConnectionMenu"));
    ConnectionMenu->addAction(QStringLiteral("Draw connection right"), this, &TPLCForm1::Horizontal_Line_rightClick);
    ConnectionMenu->addAction(QStringLiteral("Draw connection left"), this, &TPLCForm1::Horizontal_Line_leftClick);
    // The menu keeps the same crossed wiring as the vertical tools: "Draw line up" runs
    // Vertical_Line_downClick.
    ConnectionMenu->addAction(QStringLiteral("Draw line up"), this, &TPLCForm1::Vertical_Line_downClick);
    ConnectionMenu->addAction(QStringLiteral("Draw line down"), this, &TPLCForm1::Vertical_Line_upClick);

    InputOptions_NO = new QMenu(this);
    InputOptions_NO->setObjectName(QStringLiteral("InputOptions_NO"));
    InputOptions_NC = new QMenu(this);
    InputOptions_NC->setObjectName(QStringLiteral("InputOptions_NC"));
    // Both contact menus get an item for each contact kind that has a menu caption. The
    // normally-open menu inserts that kind's open code and the normally-closed menu its closed
    // code, each copied into a byte the lambda captures by value.
    for (const ContactElement &kind : ContactElements) {
        if (!kind.menuCaption)
            continue; // the differential input only through the contact type dialog
        const QString caption = QString::fromLatin1(kind.menuCaption);
        const uint8_t open = kind.codeOpen, closed = kind.codeClosed;
        InputOptions_NO->addAction(caption, this, [this, open] { InsertContact(open); });
        InputOptions_NC->addAction(caption, this, [this, closed] { InsertContact(closed); });
    }

    // The menu bar above the ribbon. Its items run the ribbon's commands and show their keys,
    // which stay the window's (the ribbon's) alone: a key an item held too would be claimed
    // twice, and do nothing, while the menu bar has the keyboard (after Escape closed a menu).
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // layout() has to return the dialog's existing layout here, so the main layout must be set
    // before this runs.
    layout()->setMenuBar(MenuBar);
    // The text after the tab character appears in the menu's shortcut column, for example "Go
    // Online/Offline" followed by "Ctrl+O". The item itself gets no shortcut.
    const auto item = [](QMenu *menu, const QString &caption, QAction *target) {
        const QString key = target->shortcut().toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(key.isEmpty() ? caption : caption + u'\t' + key);
        // Choosing an item triggers the ribbon command. Whatever that command runs, or nothing for
        // a command without a handler, is what the item does.
        connect(action, &QAction::triggered, target, &QAction::trigger);
        return action;
    };
    QMenu *k730 = MenuBar->addMenu(QStringLiteral("&K730"));
    k730->setObjectName(QStringLiteral("K730Menu"));
    item(k730, QStringLiteral("Go Online/Offline"), OLN);
    item(k730, QStringLiteral("Read PLC Logic from Drive"), command(QStringLiteral("Read PLC Logic")));
    item(k730, QStringLiteral("Write all PLC Logic to Drive"), command(QStringLiteral("Write PLC Logic")));
    k730->addSeparator();
    // These three captions serve both as the menu text and as the key command() looks up, so they
    // must stay equal to the ribbon's captions.
    for (const char *caption : {"PLC Start", "PLC Stop", "Clear PLC Logic"})
        item(k730, QString::fromLatin1(caption), command(QString::fromLatin1(caption)));
    k730->addSeparator();
    QMenu *report = k730->addMenu(QStringLiteral("Export PLC Report"));
    report->setObjectName(QStringLiteral("ExportPlcReport"));
    item(report, QStringLiteral("PDF Format"), command(QStringLiteral("PDF Format")));
    k730->addSeparator();
    // Exit runs the Close command, looked up by its caption with the ampersand.
    item(k730, QStringLiteral("Exit"), command(QStringLiteral("&Close")));
}
