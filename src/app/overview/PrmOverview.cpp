/*
 * Builds the parameter overview page: a group tree on the left, and on the right a search and
 * command panel, a hidden report panel for export and e-mail, and a parameter table.
 * TParameterOverviewModel holds one row per parameter that OverviewParameters lists, filled by
 * FillOverviewRow and coloured for modified and drive-differing values. TParameterOverviewFilter
 * picks the visible rows by group, mode and search text. Update_Parameter_Table is the shared
 * refresh path: it rebuilds or refreshes the model, then sets the filter from the mode. The
 * handlers keep OverviewFilterMode and SelectedParameterIndex current, and edits go through
 * EditRow to the modal dialog.
 */
#include "PrmOverview.h"

#include "LinkHold.h"
#include "Memo.h"
#include "RecentDocuments.h"
#include "Messages.h"
#include "PrmGrp2.h"
#include "ZorUiHelper.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>

// The first page constructed registers itself here. The destructor clears the pointer only while
// it still points to that page.
TParameterOverview *ParameterOverview = nullptr;

namespace {

// Used both by the model's cells and by the legend boxes, so the legend matches the grid.
const QColor kModifiedBack(255, 0, 0);
const QColor kDriveBack(255, 255, 0);
const QColor kReadOnlyText(128, 128, 128);
// The tree items' role for their state: a 1-based group index, TreeRootIndex or TreeModifiedIndex.
constexpr int kStateRole = Qt::UserRole + 1;

// Calls handler after the watched widget got an event of the type: a click (a focus change
// alone, as when the page is shown, must not switch the view), a change of size.
class EventHandlerFilter : public QObject {
public:
    // The filter is parented to the watched object, so it goes away with it.
    EventHandlerFilter(QObject *parent, QEvent::Type type, std::function<void()> handler)
        : QObject(parent), m_type(type), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The handler runs before the widget sees the event. The base class result is returned, so
        // the event is never swallowed.
        if (event->type() == m_type)
            m_handler();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
};

// The width a header section needs to show its text whole.
int HeaderTextWidth(QHeaderView *header, int section)
{
    // The style's size for a header section carrying this caption, so the current font and padding
    // count.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.orientation = Qt::Horizontal;
    option.text = header->model()->headerData(section, Qt::Horizontal).toString();
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

QLabel *LegendBox(const QString &text, const QColor &back, const QColor &fore, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(56);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid #808080; padding: 1px 6px; }")
                             .arg(back.name(), fore.name()));
    return label;
}

} // namespace

// --- Model ------------------------------------------------------------------------------

TParameterOverviewModel::TParameterOverviewModel(QObject *parent) : QAbstractTableModel(parent) {}

int TParameterOverviewModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TParameterOverviewModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TParameterOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const captions[ColumnCount] = {"No.", "Address", "Parameter", "Program Setting", "Drive Setting",
                                                      "Info (Program)", "Info (Drive)", "Default", "Modified"};
    // Only horizontal captions are given. The vertical header has no text and is hidden anyway.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(captions[section]);
    return {};
}

QVariant TParameterOverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TOverviewRow &r = m_rows[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    // The tool tip gives the same text, so a cut-off cell can be read whole on hover.
    case Qt::ToolTipRole:
        switch (column) {
        case colNumber: return r.number;
        case colAddress: return r.address;
        case colTitle: return r.title;
        case colProgram: return r.programValue;
        case colDrive: return r.driveValue;
        case colInfo: return r.programInfo;
        case colDriveInfo: return r.driveInfo;
        case colDefault: return r.defaultValue;
        case colModified: return r.modifiedPrmDef ? QStringLiteral("1") : QStringLiteral("0");
        default: return {};
        }
    case Qt::BackgroundRole:
        // Colour rules are tried in order, and the grey read-only text applies only when none
        // matched. For example, a modified read-only program cell is white on the modified colour,
        // not grey.
        if (column == colProgram && r.modifiedPrmDef)
            return kModifiedBack;
        if (column == colDrive && r.driveDiffers())
            return kDriveBack;
        return {};
    case Qt::ForegroundRole:
        if (column == colProgram && r.modifiedPrmDef)
            return QColor(Qt::white);
        if (column == colDrive && r.driveDiffers())
            return QColor(Qt::black);
        if (r.readOnly() && (column == colNumber || column == colTitle || column == colProgram))
            return kReadOnlyText;
        return {};
    // The same parameter number for every column. Double-click and the focus handler read it.
    case ParameterRole: return r.prmNum;
    default: return {};
    }
}

// Resets the model to one row per listed parameter. Each row's Refresh_Prm is cleared, so
// refreshChanged does not refill it straight away.
void TParameterOverviewModel::rebuild(const TPrmList &list)
{
    beginResetModel();
    const QList<int> shown = OverviewParameters(list);
    m_rows.assign(size_t(shown.size()), TOverviewRow());
    for (int i = 0; i < shown.size(); ++i) {
        FillOverviewRow(list, shown[i], m_rows[size_t(i)]);
        list[shown[i]]->Refresh_Prm = false;
    }
    endResetModel();
}

// The listed parameters are compared with the rows position by position, and any difference in
// count or order falls back to a full rebuild. Example: listed [3, 7, 9] against rows [3, 9]
// rebuilds. Against rows [3, 7, 9] with 7 flagged, only row 1 is refilled.
void TParameterOverviewModel::refreshChanged(const TPrmList &list)
{
    const QList<int> shown = OverviewParameters(list);
    bool same = shown.size() == int(m_rows.size());
    for (int i = 0; same && i < shown.size(); ++i)
        same = m_rows[size_t(i)].prmNum == shown[i];
    if (!same) {
        rebuild(list);
        return;
    }
    for (int i = 0; i < int(m_rows.size()); ++i) {
        PRM_REC *rec = list[m_rows[size_t(i)].prmNum];
        if (!rec->Refresh_Prm)
            continue;
        rec->Refresh_Prm = false;
        FillOverviewRow(list, rec->Index, m_rows[size_t(i)]);
        // Signals the whole row, since every cell of it may have been refilled.
        emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
    }
}

// --- Filter -----------------------------------------------------------------------------

void TParameterOverviewFilter::setView(int groupIndex, uint8_t mode, const QString &searchText)
{
    m_group = groupIndex;
    m_mode = mode;
    m_search = searchText;
    // Runs filterAcceptsRow again for every source row.
    invalidateFilter();
}

bool TParameterOverviewFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The source is the page's own model, set in the constructor.
    auto *source = static_cast<const TParameterOverviewModel *>(sourceModel());
    return OverviewRowShown(source->row(sourceRow), m_group, m_mode, m_search);
}

// --- Page -------------------------------------------------------------------------------

TParameterOverview::TParameterOverview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ParameterOverview"));
    // Only the first page becomes the global one; the destructor hands the slot back.
    if (!ParameterOverview)
        ParameterOverview = this;
    m_model = new TParameterOverviewModel(this);
    m_filter = new TParameterOverviewFilter(this);
    m_filter->setSourceModel(m_model);
    // Filled by Initialize_parameter_tree and rebuilt there each time.
    m_tree = new QStandardItemModel(this);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *panel4 = new QWidget(splitter);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *treeLayout = new QVBoxLayout(panel4);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    ParameterGroupTree = new QTreeView(panel4);
    ParameterGroupTree->setObjectName(QStringLiteral("ParameterGroupTree"));
    ParameterGroupTree->setModel(m_tree);
    ParameterGroupTree->setHeaderHidden(true);
    ParameterGroupTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeLayout->addWidget(ParameterGroupTree);

    auto *panel2 = new QWidget(splitter);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto *right = new QVBoxLayout(panel2);
    right->setContentsMargins(0, 0, 0, 0);
    auto *modifiedPanel = new QWidget(panel2);
    modifiedPanel->setObjectName(QStringLiteral("ModifiedPanel"));
    buildToolPanel(modifiedPanel);
    right->addWidget(modifiedPanel);
    buildReportPanel();
    // The report panel sits between the tool panel and the grid and starts hidden.
    right->addWidget(ReportSelection);

    PRMGRID = new QTableView(panel2);
    PRMGRID->setObjectName(QStringLiteral("PRMGRID"));
    PRMGRID->setToolTip(QStringLiteral("Double click to edit parameter"));
    PRMGRID->setModel(m_filter);
    PRMGRID->setSelectionBehavior(QAbstractItemView::SelectRows);
    PRMGRID->setSelectionMode(QAbstractItemView::SingleSelection);
    PRMGRID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PRMGRID->setAlternatingRowColors(true);
    PRMGRID->setWordWrap(false);
    PRMGRID->verticalHeader()->hide();
    PRMGRID->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: the font's height plus 6 pixels.
    PRMGRID->verticalHeader()->setDefaultSectionSize(PRMGRID->fontMetrics().height() + 6);
    PRMGRID->horizontalHeader()->setHighlightSections(false);
    PRMGRID->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PRMGRID->horizontalHeader()->setStretchLastSection(true);
    // Address and Modified are never shown. The drive columns are hidden by the
    // Clear_drive_setting_overview call at the end.
    PRMGRID->setColumnHidden(TParameterOverviewModel::colAddress, true);
    PRMGRID->setColumnHidden(TParameterOverviewModel::colModified, true);
    fitColumnsToGrid();
    // Column widths are fitted now, and again on every resize of the grid's viewport.
    PRMGRID->viewport()->installEventFilter(
        new EventHandlerFilter(PRMGRID, QEvent::Resize, [this] { fitColumnsToGrid(); }));
    right->addWidget(PRMGRID, 1);

    splitter->addWidget(panel4);
    splitter->addWidget(panel2);
    // Extra width goes to the grid side.
    splitter->setStretchFactor(1, 1);
    // The tree keeps the room of its longest group name; the grid takes the rest.
    splitter->setChildrenCollapsible(false);
    m_splitter = splitter;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    connect(ParameterGroupTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TParameterOverview::ParameterGroupTreeChange);
    // A click also covers pressing the item that is already current, which gives no
    // currentChanged.
    connect(ParameterGroupTree, &QTreeView::clicked, this, &TParameterOverview::ParameterGroupTreeChange);
    connect(PRMGRID->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TParameterOverview::ParameterFocusedRecordChanged);
    connect(PRMGRID, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // Opens the edit for the row's parameter, whichever cell was double-clicked.
        EditRow(index.data(TParameterOverviewModel::ParameterRole).toInt());
    });
    // The page starts in program mode, with the drive columns and the report panel hidden.
    Clear_drive_setting_overview();
}

TParameterOverview::~TParameterOverview()
{
    if (ParameterOverview == this)
        ParameterOverview = nullptr;
}

void TParameterOverview::buildToolPanel(QWidget *panel)
{
    // The search, then the commands and the colour legend: one row where the page is wide
    // enough for them, else the commands and the legend on a row of their own.
    auto *search = new QWidget(panel);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(new QLabel(QStringLiteral("Search:"), search));
    SearchEdit = new QLineEdit(search);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setMinimumWidth(200);
    SearchEdit->setPlaceholderText(QStringLiteral("number, title, value or information"));
    searchRow->addWidget(SearchEdit, 1);
    btnSearchDelete = new QToolButton(search);
    btnSearchDelete->setObjectName(QStringLiteral("btnSearchDelete"));
    btnSearchDelete->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    btnSearchDelete->setToolTip(QStringLiteral("Clear search"));
    searchRow->addWidget(btnSearchDelete);

    auto *commands = new QWidget(panel);
    auto *commandRow = new QHBoxLayout(commands);
    commandRow->setContentsMargins(0, 0, 0, 0);
    print_report = new QPushButton(QStringLiteral("&Print"), commands);
    print_report->setToolTip(QStringLiteral("Print active parameter overview"));
    // "&Print" beside it has P: one key would name two buttons and click neither.
    Preview_report = new QPushButton(QStringLiteral("P&review"), commands);
    Preview_report->setToolTip(QStringLiteral("Preview active parameter overview"));
    Edit_Parameter = new QPushButton(QStringLiteral("&Edit"), commands);
    Edit_Parameter->setToolTip(QStringLiteral("Edit selected parameter"));
    commandRow->addWidget(print_report);
    commandRow->addWidget(Preview_report);
    commandRow->addWidget(Edit_Parameter);
    commandRow->addStretch();
    commandRow->addWidget(new QLabel(QStringLiteral("Setting Modified:"), commands));
    commandRow->addWidget(LegendBox(QStringLiteral("Default"), kModifiedBack, Qt::white, commands));
    commandRow->addWidget(LegendBox(QStringLiteral("Drive"), kDriveBack, Qt::black, commands));

    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(2, 2, 2, 2);
    auto *first = new QHBoxLayout;
    first->addWidget(search, 1);
    rows->addLayout(first);
    rows->addWidget(commands);
    // Space between the search and the commands when both share a row.
    const int gap = 12;
    const QMargins margins = rows->contentsMargins();
    // The panel never asks for more than its two rows need: on one row only where it has room.
    panel->setMinimumWidth(qMax(search->minimumSizeHint().width(), commands->minimumSizeHint().width())
                           + margins.left() + margins.right());
    // One row needs search minimum + gap + commands minimum + margins. Example: 300 + 12 + 500 + 4
    // = 816, so a panel 800 wide keeps two rows. When the layout already matches, it returns
    // early, so repeated resizes move nothing.
    const auto arrange = [=] {
        const int oneRow = search->minimumSizeHint().width() + gap + commands->minimumSizeHint().width()
            + margins.left() + margins.right();
        const bool together = panel->width() >= oneRow;
        if (together == (first->indexOf(commands) >= 0))
            return;
        // Going to one row, the commands follow a spacing item at the end of the first row. Going
        // back, that spacing, the last item, is removed.
        if (together) {
            rows->removeWidget(commands);
            first->setStretchFactor(search, 0);
            first->addSpacing(gap);
            first->addWidget(commands, 1);
        } else {
            first->removeWidget(commands);
            delete first->takeAt(first->count() - 1); // the gap
            first->setStretchFactor(search, 1);
            rows->addWidget(commands);
        }
    };
    arrange();
    // Arranged again on every resize of the panel.
    panel->installEventFilter(new EventHandlerFilter(panel, QEvent::Resize, arrange));

    InstallKeyPressHandler(SearchEdit, [](QChar &key) {
        // Typed '#' and '_' are dropped; SearchEditPropertiesChange strips pasted ones.
        if (key == QLatin1Char('#') || key == QLatin1Char('_'))
            key = QChar(0);
    });
    SearchEdit->installEventFilter(new EventHandlerFilter(SearchEdit, QEvent::MouseButtonPress, [this] {
        // Clicking the box switches to search mode with the text already in it.
        OverviewFilterMode = ofmSearch;
        Set_Filter_Overview(1, ofmSearch);
    }));
    connect(SearchEdit, &QLineEdit::textChanged, this, &TParameterOverview::SearchEditPropertiesChange);
    connect(SearchEdit, &QLineEdit::editingFinished, this, [this] {
        // Leaving the box refreshes the flagged rows and reapplies the current mode without a
        // rebuild.
        Update_Parameter_Table(selectedGroup(), 1, OverviewFilterMode, false);
    });
    // Clearing fires textChanged, which reapplies the search with empty text.
    connect(btnSearchDelete, &QToolButton::clicked, SearchEdit, &QLineEdit::clear);
    connect(print_report, &QPushButton::clicked, this, &TParameterOverview::print_reportClick);
    connect(Preview_report, &QPushButton::clicked, this, &TParameterOverview::Preview_reportClick);
    connect(Edit_Parameter, &QPushButton::clicked, this, &TParameterOverview::Edit_ParameterClick);
}

void TParameterOverview::buildReportPanel()
{
    // Tab indexes 0 (Overview), 1 (Export) and 2 (E-Mail) are relied on by ReportSelectionChange,
    // btnExportClick and btnEmailClick.
    ReportSelection = new QTabWidget(this);
    ReportSelection->setObjectName(QStringLiteral("ReportSelection"));
    // Each page: its line of explanation above its controls.
    auto page = [this](const QString &title, const QString &text) {
        auto *w = new QWidget;
        auto *column = new QVBoxLayout(w);
        column->setContentsMargins(6, 4, 6, 4);
        auto *label = new QLabel(text, w);
        label->setWordWrap(true);
        column->addWidget(label);
        auto *row = new QHBoxLayout;
        column->addLayout(row);
        ReportSelection->addTab(w, title);
        return row;
    };
    page(QStringLiteral("Overview"), QStringLiteral("Click Preview to review parameter print-out."))->addStretch();

    QHBoxLayout *exportRow = page(QStringLiteral("Export"), QStringLiteral("Select export format to export parameter overview."));
    // Each export button calls ExportClick with its format and default options.
    AddReportExportButtons(exportRow, ReportSelection, [this](ZorExportFormat format) { ExportClick(format); },
                           QStringLiteral("Export"));
    exportRow->addStretch();
    auto *closeExport = new QPushButton(QStringLiteral("Close"), ReportSelection);
    connect(closeExport, &QPushButton::clicked, this, &TParameterOverview::cxButton1Click);
    exportRow->addWidget(closeExport);

    QHBoxLayout *mailRow = page(QStringLiteral("E-Mail"),
                                QStringLiteral("Click on create e-mail to send parameter overview as a PDF attachment to recipient."));
    auto *mailForm = new QFormLayout;
    MailTo = new QLineEdit(ReportSelection);
    MailTo->setObjectName(QStringLiteral("MailTo"));
    MailSubject = new QLineEdit(ReportSelection);
    MailSubject->setObjectName(QStringLiteral("MailSubject"));
    MailMessage = new TMemo<QPlainTextEdit>(ReportSelection);
    MailMessage->setObjectName(QStringLiteral("MailMessage"));
    MailMessage->setTabChangesFocus(true);
    // Four text lines plus 10 pixels.
    MailMessage->setFixedHeight(MailMessage->fontMetrics().lineSpacing() * 4 + 10);
    mailForm->addRow(QStringLiteral("To:"), MailTo);
    mailForm->addRow(QStringLiteral("Subject:"), MailSubject);
    mailForm->addRow(QStringLiteral("Message:"), MailMessage);
    mailRow->addLayout(mailForm, 1);
    mailRow->addSpacing(12);
    auto *mailSide = new QVBoxLayout;
    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("Status:"), ReportSelection));
    MAILSTAT = new QLabel(QStringLiteral("-"), ReportSelection);
    MAILSTAT->setObjectName(QStringLiteral("MAILSTAT"));
    status->addWidget(MAILSTAT, 1);
    mailSide->addLayout(status);
    mailSide->addStretch();
    auto *mailButtons = new QHBoxLayout;
    // E is the "Edit" button's above, M the Monitor Panel's.
    CreateMail = new QPushButton(QStringLiteral("Create E-M&ail"), ReportSelection);
    connect(CreateMail, &QPushButton::clicked, this, &TParameterOverview::CreateMailClick);
    mailButtons->addWidget(CreateMail);
    auto *closeMail = new QPushButton(QStringLiteral("Close"), ReportSelection);
    connect(closeMail, &QPushButton::clicked, this, &TParameterOverview::cxButton1Click);
    mailButtons->addWidget(closeMail);
    mailSide->addLayout(mailButtons);
    mailRow->addLayout(mailSide);

    connect(ReportSelection, &QTabWidget::currentChanged, this, &TParameterOverview::ReportSelectionChange);
    // The height is set for the first tab at once. The panel stays hidden until export or e-mail
    // is chosen.
    ReportSelectionChange();
    ReportSelection->hide();
}

void TParameterOverview::ReportSelectionChange()
{
    // The e-mail page holds the message boxes; the others a line of buttons. Never less than
    // the page needs at the program's font.
    const bool mail = ReportSelection->currentIndex() == 2;
    const int content = ReportSelection->currentWidget() ? ReportSelection->currentWidget()->sizeHint().height() : 0;
    const int tabs = ReportSelection->tabBar()->sizeHint().height();
    // Example: content 90 plus tab bar 24 plus 6 gives 120. A larger panel constant for the tab's
    // kind wins over it.
    ReportSelection->setFixedHeight(std::max(mail ? ReportMailPanelHeight : ReportPanelHeight, content + tabs + 6));
}

// --- Refresh ----------------------------------------------------------------------------

void TParameterOverview::Update_Parameter_Table(int GroupIndex, int Enable, uint8_t Mode, bool Rebuild)
{
    // A non-positive Enable does nothing.
    if (Enable <= 0)
        return;
    if (Rebuild)
        m_model->rebuild(ParameterList);
    else
        m_model->refreshChanged(ParameterList);
    // Search and Modified keep the filter's present group, and only search mode reads the search
    // box. Any other mode takes GroupIndex with no search text.
    if (Mode == ofmSearch || Mode == ofmModified)
        Set_Filter_Overview(1, Mode);
    else
        m_filter->setView(GroupIndex, Mode, QString());
    // Recomputes SelectedParameterIndex from the grid's current row after the filter changed.
    ParameterFocusedRecordChanged();
}

void TParameterOverview::Set_Filter_Overview(int Active, uint8_t Mode)
{
    Q_UNUSED(Active)
    OverviewSearchText = SearchEdit->text();
    m_filter->setView(m_filter->groupIndex(), Mode, Mode == ofmSearch ? OverviewSearchText : QString());
    ParameterFocusedRecordChanged();
}

void TParameterOverview::Initialize_parameter_tree()
{
    // The flag makes ParameterGroupTreeChange ignore the signals fired while items are added and
    // the root is made current.
    m_treeFilling = true;
    m_tree->clear();
    auto *root = new QStandardItem(QStringLiteral("K730 Parameters"));
    root->setData(TreeRootIndex, kStateRole);
    QFont bold = root->font();
    bold.setBold(true);
    root->setFont(bold);
    m_tree->appendRow(root);
    const QStringList titles = OverviewGroupTitles(ParameterList);
    for (int i = 0; i < titles.size(); ++i) {
        auto *node = new QStandardItem(titles[i]);
        // Group items get 1-based indexes in the order OverviewGroupTitles gives.
        node->setData(i + 1, kStateRole);
        root->appendRow(node);
    }
    auto *modified = new QStandardItem(QStringLiteral("Modified"));
    modified->setData(TreeModifiedIndex, kStateRole);
    root->appendRow(modified);
    ParameterGroupTree->expand(root->index());
    ParameterGroupTree->setCurrentIndex(root->index());
    m_treeFilling = false;
    fitTreeToGroupNames();
}

void TParameterOverview::fitTreeToGroupNames()
{
    const int needed = TreeWidthForNames();
    QWidget *panel = ParameterGroupTree->parentWidget();
    panel->setMinimumWidth(needed);
    const QList<int> sizes = m_splitter->sizes();
    // The sizes change only when the tree side is narrower than it needs, and the difference comes
    // from the grid. Example: [150, 850] with 200 needed becomes [200, 800].
    if (sizes.size() == 2 && sizes[0] < needed)
        m_splitter->setSizes({needed, std::max(0, sizes[0] + sizes[1] - needed)});
}

int TParameterOverview::TreeWidthForNames() const
{
    // Widest item (its indentation included), the frame and room for a vertical scroll bar.
    const int column = static_cast<const QAbstractItemView *>(ParameterGroupTree)->sizeHintForColumn(0);
    // Example: widest item 160, frame 1 on each side, scroll bar 16, plus 4, gives 182.
    return column + 2 * ParameterGroupTree->frameWidth()
           + ParameterGroupTree->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

void TParameterOverview::setDriveColumnsVisible(bool visible)
{
    PRMGRID->setColumnHidden(TParameterOverviewModel::colDrive, !visible);
    PRMGRID->setColumnHidden(TParameterOverviewModel::colDriveInfo, !visible);
    fitColumnsToGrid();
}

void TParameterOverview::fitColumnsToGrid()
{
    // The usual widths where the grid has the room; in a narrower grid the title and the two
    // information columns give up the difference, never below their header's text.
    using M = TParameterOverviewModel;
    static const int usual[M::ColumnCount] = {70, 90, 330, 130, 130, 250, 250, 110, 60};
    const auto flexible = [](int c) { return c == M::colTitle || c == M::colInfo || c == M::colDriveInfo; };
    QHeaderView *header = PRMGRID->horizontalHeader();
    std::array<int, M::ColumnCount> widths{};
    std::array<int, M::ColumnCount> needed{};
    int fixedTotal = 0, flexibleTotal = 0, flexibleNeeded = 0;
    for (int c = 0; c < M::ColumnCount; ++c) {
        if (PRMGRID->isColumnHidden(c))
            continue;
        needed[size_t(c)] = HeaderTextWidth(header, c);
        widths[size_t(c)] = std::max(usual[c], needed[size_t(c)]);
        if (flexible(c)) {
            flexibleTotal += widths[size_t(c)];
            flexibleNeeded += needed[size_t(c)];
        } else {
            fixedTotal += widths[size_t(c)];
        }
    }
    // Example, in program mode with number, title, program setting, info and default shown: fixed
    // 70 + 130 + 110 = 310. In a 900-wide viewport, room is 590, which covers title 330 + info 250
    // = 580, so nothing shrinks. At 600 wide, room is 290, so the title gets 165 and info 125,
    // unless a header text needs more.
    const int room = std::max(PRMGRID->viewport()->width() - fixedTotal, flexibleNeeded);
    for (int c = 0; c < M::ColumnCount; ++c) {
        if (PRMGRID->isColumnHidden(c))
            continue;
        int width = widths[size_t(c)];
        if (flexible(c) && room < flexibleTotal)
            width = std::max(needed[size_t(c)], int(qint64(width) * room / flexibleTotal));
        header->resizeSection(c, width);
    }
}

void TParameterOverview::Clear_drive_setting_overview()
{
    // Back to program mode, with the drive columns and the report panel hidden.
    OverviewFilterMode = ofmProgram;
    setDriveColumnsVisible(false);
    ReportSelection->hide();
}

void TParameterOverview::Show_drive_setting_overview() { setDriveColumnsVisible(true); }

void TParameterOverview::RefreshAfterTableRebuild()
{
    // A full rebuild at the root in program mode. The tree is then refilled, and its root becomes
    // current without firing a group change.
    Update_Parameter_Table(TreeRootIndex, 1, ofmProgram, true);
    Clear_drive_setting_overview();
    Initialize_parameter_tree();
    // Set after the table refresh has recomputed it. Edit_ParameterClick then asks for a
    // selection.
    SelectedParameterIndex = 0;
}

void TParameterOverview::RefreshChangedRows() { Update_Parameter_Table(selectedGroup(), 1, OverviewFilterMode, false); }

int TParameterOverview::selectedGroup() const
{
    const QModelIndex current = ParameterGroupTree->currentIndex();
    // -1 when nothing is current, which ParameterGroupTreeChange ignores.
    return current.isValid() ? current.data(kStateRole).toInt() : -1;
}

void TParameterOverview::selectGroup(int stateIndex)
{
    const QStandardItem *root = m_tree->item(0);
    if (!root)
        return;
    if (stateIndex == TreeRootIndex) {
        ParameterGroupTree->setCurrentIndex(root->index());
        return;
    }
    // Only the root's direct children are searched. An index that matches none leaves the
    // selection as it was.
    for (int i = 0; i < root->rowCount(); ++i) {
        if (root->child(i)->data(kStateRole).toInt() == stateIndex) {
            ParameterGroupTree->setCurrentIndex(root->child(i)->index());
            return;
        }
    }
}

void TParameterOverview::ParameterGroupTreeChange()
{
    // Ignored while the tree fills and before the application has finished starting.
    if (m_treeFilling || !ApplicationStarted)
        return;
    const int state = selectedGroup();
    if (state < 0)
        return;
    Edit_Parameter->setEnabled(true);
    // The Modified item gives modified mode. Any other item, the root included, gives program
    // mode, which also leaves comparison mode.
    OverviewFilterMode = state == TreeModifiedIndex ? ofmModified : ofmProgram;
    Update_Parameter_Table(state, 1, OverviewFilterMode, false);
}

void TParameterOverview::ParameterFocusedRecordChanged()
{
    // -1 with no current row. Only positive parameter numbers are taken.
    SelectedParameterIndex = -1;
    const QModelIndex current = PRMGRID->currentIndex();
    if (!current.isValid())
        return;
    const int n = current.data(TParameterOverviewModel::ParameterRole).toInt();
    if (n > 0)
        SelectedParameterIndex = n;
}

void TParameterOverview::SearchEditPropertiesChange()
{
    const QString text = SearchEdit->text();
    const QString clean = CleanSearchText(text);
    // The cleaned setText comes back through textChanged and is filtered then, so returning here
    // avoids filtering twice.
    if (clean != text) {  // pasted wildcards go as typed ones do
        SearchEdit->setText(clean);
        return;
    }
    OverviewFilterMode = ofmSearch;
    Set_Filter_Overview(1, ofmSearch);
}

// --- Views ------------------------------------------------------------------------------

void TParameterOverview::ShowParameterScreen()
{
    emit parameterScreenRequested();
    // Only the tab resets to Overview; the panel stays shown or hidden as it was.
    ReportSelection->setCurrentIndex(0);
    ParameterGroupTree->setFocus();
}

void TParameterOverview::MemorySettings1Click()
{
    OverviewFilterMode = ofmProgram;
    Clear_drive_setting_overview();
    Update_Parameter_Table(selectedGroup(), 1, ofmProgram, false);
    selectGroup(TreeRootIndex);
    // Called directly because making an already current root current again emits no change.
    ParameterGroupTreeChange();
    ShowParameterScreen();
}

void TParameterOverview::ShowComparison(const TComparedDrive &drive)
{
    // Kept for the reports. The rebuild below refills every row.
    m_comparedDrive = drive;
    ShowParameterScreen();
    Show_drive_setting_overview();
    OverviewFilterMode = ofmComparison;
    Update_Parameter_Table(selectedGroup(), 1, ofmComparison, true);
}

void TParameterOverview::ModifiedParametersClick()
{
    // The Modified item is selected only once the tree has been filled.
    if (m_tree->rowCount() > 0)
        selectGroup(TreeModifiedIndex);
    OverviewFilterMode = ofmModified;
    Update_Parameter_Table(TreeModifiedIndex, 1, ofmModified, false);
    ShowParameterScreen();
}

void TParameterOverview::SearchFor(const QString &text)
{
    SearchEdit->setText(CleanSearchText(text));
    // Applied again here, which covers text equal to what was already there, where textChanged
    // does not fire.
    Set_Filter_Overview(1, ofmSearch);
    OverviewFilterMode = ofmSearch;
    ShowParameterScreen();
}

// --- Editing ----------------------------------------------------------------------------

void TParameterOverview::EditRow(int prmNum)
{
    // The checks run in order: valid number, access, not monitor-only, and then the link hold when
    // online.
    if (!IsValidParameterIndex(ParameterList, prmNum))
        return;
    if (!IsParameterAccessible(ParameterList, prmNum)) {
        ShowMessage(QStringLiteral("The selected parameter requires factory access."));
        return;
    }
    if (ParameterList[prmNum]->MONITOR_ONLY) {
        ShowMessageDialog(QStringLiteral("The selected parameter is read-only and cannot be modified."),
                          MessageKind::Information);
        return;
    }
    // Online the dialog writes to the drive. Opened while another request waits for its
    // answer (the heartbeat's poll) it would run inside that wait, where every request of it
    // is refused: it is refused itself, with the reason.
    if (DriveOnline && !TLinkHold::ForCommand())
        return;
    OpenParameterEditor(prmNum, window());
    // Picks up the rows the dialog flagged with Refresh_Prm, in the current mode.
    Update_Parameter_Table(selectedGroup(), 1, OverviewFilterMode, false);
}

void TParameterOverview::Edit_ParameterClick()
{
    // The index is -1 with no current row and 0 after a table rebuild.
    if (SelectedParameterIndex <= 0) {
        ShowMessage(QStringLiteral("Please select parameter from overview."));
        return;
    }
    EditRow(SelectedParameterIndex);
}

// --- Report -----------------------------------------------------------------------------

TParameterReportData TParameterOverview::reportData() const
{
    // The search text goes as it stands in the box, whatever the mode.
    return CurrentParameterReportData(OverviewFilterMode, SearchEdit->text(), m_comparedDrive);
}

ZorReportResult TParameterOverview::Preview_reportClick() { return PreviewParameterReport(reportData(), window()); }

ZorReportResult TParameterOverview::print_reportClick() { return PrintParameterReport(reportData(), window()); }

ZorReportResult TParameterOverview::ExportClick(ZorExportFormat format, const ZorExportOptions &options)
{
    ZorExportOptions where = options;
    // An empty folder falls back to the project's dialog folder.
    if (where.folder.isEmpty())
        where.folder = ProjectDialogFolder();
    return ExportParameterReport(reportData(), format, window(), where);
}

ZorReportResult TParameterOverview::CreateMailClick()
{
    const auto mail = [this](ZorMailEnded ended) {
        // Reads the fields when the command runs, with the recipient trimmed.
        return MailParameterReport(reportData(), m_attachment, MailTo->text().trimmed(), MailSubject->text(),
                                   MailMessage->toPlainText(), std::move(ended));
    };
    // RunMailCommand gets the button, the status label and the status text to show.
    return RunMailCommand(m_attachment, {CreateMail, MAILSTAT, QStringLiteral("Opening email program...")}, mail);
}

void TParameterOverview::btnExportClick()
{
    ShowParameterScreen();
    ReportSelection->setCurrentIndex(1);
    // Shows the panel on its Export tab.
    ReportSelection->show();
}

ZorReportResult TParameterOverview::btnEmailClick()
{
    ShowParameterScreen();
    ReportSelection->setCurrentIndex(2);
    ReportSelection->show();
    // Shows the E-Mail tab and starts the mail at once with the fields as they stand.
    return CreateMailClick();
}

// The Close buttons on both tabs hide the whole panel.
void TParameterOverview::cxButton1Click() { ReportSelection->hide(); }
