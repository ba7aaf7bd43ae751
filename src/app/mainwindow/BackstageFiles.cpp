/*
 * Builds one backstage page. Clicks in the location list switch a QStackedWidget between the
 * recent-projects pane and the computer pane. Both galleries are filled from
 * m_commands.recentDocuments(), and a row number in a gallery is used as the index into the
 * matching recent group. The context menu stores its row in RecentFileIndexSelected until one of
 * its actions runs. Any command that reports success, and every opened recent project, ends with
 * m_closeBackstage.
 */
#include "BackstageFiles.h"

#include "MainCommands.h"
#include "RibbonIcons.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These captions are both the item texts and the keys that showPane, SelectLocation and the click
// handler compare exactly, so each caption must stay the same in every place that uses it.
const QString RecentProjects = QStringLiteral("Recent Projects");
const QString Computer = QStringLiteral("Computer");
const QString Backup = QStringLiteral("Backup");

QLabel *paneHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    // The heading is 1.4 times the list font's point size, for example 9 pt becomes 12.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #1a5fb4;"));
    return label;
}

QListWidget *gallery(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setIconSize(QSize(32, 32));
    list->setSpacing(2);
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget::item:hover { background: #dbe8f7; }"));
    return list;
}

// Caption on top, the path below; a pinned item is shown bold with a pin mark.
void FillGallery(QListWidget *list, const TRecentGroup &group, TK730Icon icon)
{
    // Clearing first lets RefreshGalleries run again without duplicating rows. Rows are added in
    // group order, so row n is item n of the group, which the click handlers rely on.
    list->clear();
    for (const TRecentItem &recent : group) {
        auto *item = new QListWidgetItem(K730Icon(icon), recent.caption() + u'\n' + recent.description(), list);
        item->setToolTip(recent.path);
        item->setData(Qt::UserRole, recent.path);
        if (recent.pinned) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            // Replaces the text set at construction, so a pinned item shows the mark between its
            // caption and its description.
            item->setText(recent.caption() + QStringLiteral("  (pinned)\n") + recent.description());
        }
    }
}

} // namespace

TBackstageFilePage::TBackstageFilePage(Mode mode, TMainCommands &commands, std::function<void()> closeBackstage,
                                       QWidget *parent)
    : QWidget(parent), m_mode(mode), m_commands(commands), m_closeBackstage(std::move(closeBackstage))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    bvgcLocations = new QListWidget(this);
    bvgcLocations->setIconSize(QSize(32, 32));
    bvgcLocations->setSpacing(3);
    bvgcLocations->setFixedWidth(220);
    bvgcLocations->setFrameShape(QFrame::NoFrame);
    bvgcLocations->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                                "QListWidget::item:selected { background: #c5daf2; color: black; }"));
    // Item order is Recent Projects, Computer, Backup in Open mode. Save As has the Computer item
    // alone.
    if (mode == Mode::Open)
        new QListWidgetItem(K730Icon(TK730Icon::Document), RecentProjects, bvgcLocations);
    new QListWidgetItem(K730Icon(TK730Icon::Open), Computer, bvgcLocations);
    if (mode == Mode::Open)
        new QListWidgetItem(K730Icon(TK730Icon::Restore), Backup, bvgcLocations);
    connect(bvgcLocations, &QListWidget::itemClicked, this, &TBackstageFilePage::bvgcLocationsItemClick);
    layout->addWidget(bvgcLocations);

    m_panes = new QStackedWidget(this);
    layout->addWidget(m_panes, 1);

    m_recentPane = new QWidget(m_panes);
    auto *recentLayout = new QVBoxLayout(m_recentPane);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    recentLayout->addWidget(paneHeading(RecentProjects, m_recentPane));
    bvgcRecentDocuments = gallery(m_recentPane);
    // Without CustomContextMenu the customContextMenuRequested signal would not be emitted.
    bvgcRecentDocuments->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bvgcRecentDocuments, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { bvgcRecentDocumentsItemClick(bvgcRecentDocuments->row(item)); });
    connect(bvgcRecentDocuments, &QListWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QListWidgetItem *item = bvgcRecentDocuments->itemAt(pos);
        // itemAt and the popup position both use viewport coordinates, so the point is mapped from
        // the viewport. A right-click on empty space shows no menu.
        if (item)
            recentDocumentsMenu(bvgcRecentDocuments->row(item))->popup(bvgcRecentDocuments->viewport()->mapToGlobal(pos));
    });
    recentLayout->addWidget(bvgcRecentDocuments, 1);
    // The stack holds only these two panes; Backup has none.
    m_panes->addWidget(m_recentPane);

    m_computerPane = new QWidget(m_panes);
    auto *computerLayout = new QVBoxLayout(m_computerPane);
    computerLayout->setContentsMargins(0, 0, 0, 0);
    computerLayout->addWidget(paneHeading(Computer, m_computerPane));
    // The Browse icon depends on the mode, since the same button runs either open or save.
    btnBrowsePath = new QPushButton(K730Icon(mode == Mode::Open ? TK730Icon::Open : TK730Icon::SaveAs),
                                    QStringLiteral("Browse"), m_computerPane);
    btnBrowsePath->setIconSize(QSize(32, 32));
    btnBrowsePath->setMinimumHeight(48);
    btnBrowsePath->setMaximumWidth(200);
    connect(btnBrowsePath, &QPushButton::clicked, this, &TBackstageFilePage::btnBrowsePathClick);
    computerLayout->addWidget(btnBrowsePath);
    computerLayout->addSpacing(12);
    computerLayout->addWidget(new QLabel(QStringLiteral("Recent Folders"), m_computerPane));
    bvgcRecentPaths = gallery(m_computerPane);
    connect(bvgcRecentPaths, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { bvgcRecentPathsItemClick(bvgcRecentPaths->row(item)); });
    computerLayout->addWidget(bvgcRecentPaths, 1);
    m_panes->addWidget(m_computerPane);

    // The galleries are filled before a location is chosen, so the first pane shown already has
    // its items.
    RefreshGalleries();
    // At construction no location is current, so selectedLocation() is empty. Open therefore
    // starts on Recent Projects, and Save As on Computer.
    SelectDefaultLocation();
}

void TBackstageFilePage::RefreshGalleries()
{
    FillGallery(bvgcRecentDocuments, m_commands.recentDocuments().recentDocuments(), TK730Icon::Document);
    FillGallery(bvgcRecentPaths, m_commands.recentDocuments().recentPaths(), TK730Icon::Open);
}

void TBackstageFilePage::SelectDefaultLocation()
{
    // For example, on Open with Computer already current the page stays on Computer. Save As
    // always lands on Computer, the only location it has.
    if (m_mode == Mode::Open && selectedLocation() != Computer)
        SelectLocation(RecentProjects);
    else
        SelectLocation(Computer);
}

void TBackstageFilePage::SelectLocation(const QString &caption)
{
    const QList<QListWidgetItem *> found = bvgcLocations->findItems(caption, Qt::MatchExactly);
    // A caption with no item, such as Recent Projects on Save As, leaves both the selection and
    // the pane unchanged.
    if (found.isEmpty())
        return;
    bvgcLocations->setCurrentItem(found.first());
    showPane(caption);
}

QString TBackstageFilePage::selectedLocation() const
{
    const QListWidgetItem *item = bvgcLocations->currentItem();
    return item ? item->text() : QString();
}

void TBackstageFilePage::showPane(const QString &location)
{
    // Any other text, Backup included, leaves the current pane in place.
    if (location == RecentProjects)
        m_panes->setCurrentWidget(m_recentPane);
    else if (location == Computer)
        m_panes->setCurrentWidget(m_computerPane);
}

void TBackstageFilePage::bvgcLocationsItemClick(QListWidgetItem *item)
{
    if (!item)
        return;
    if (item->text() != Backup) {
        showPane(item->text());
        return;
    }
    // "Backup" is a command, not a place: the list goes back to the pane that was shown.
    const QString shown = m_panes->currentWidget() == m_recentPane ? RecentProjects : Computer;
    // Restoring the selection first keeps the list and the pane in step even when the backup
    // command fails or is cancelled.
    SelectLocation(shown);
    // The backstage closes only when the backup command reports success.
    if (m_commands.LoadBackupfile1Click())
        m_closeBackstage();
}

void TBackstageFilePage::bvgcRecentDocumentsItemClick(int index)
{
    const TRecentGroup &documents = m_commands.recentDocuments().recentDocuments();
    // An index outside the group, such as -1, does nothing.
    if (index < 0 || index >= documents.size())
        return;
    const QString path = documents[index].path;
    m_commands.OpenFile(path);
    // The backstage closes after OpenFile returns, whatever the result.
    m_closeBackstage();
}

QMenu *TBackstageFilePage::recentDocumentsMenu(int index)
{
    // The menu's actions take no argument, so they read the row from here when they run.
    RecentFileIndexSelected = index;
    // The menu is built once and reused. The pin action is added last, and actions().last()
    // depends on that order.
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(QStringLiteral("Remove project from list"), this,
                          &TBackstageFilePage::btnDocumentDeleteFromListClick);
        m_menu->addAction(QStringLiteral("Pin project to list"), this, &TBackstageFilePage::TogglePinned)
            ->setCheckable(true);
    }
    const TRecentGroup &documents = m_commands.recentDocuments().recentDocuments();
    // The check mark shows the current pinned state; an index outside the group leaves it
    // unchecked.
    m_menu->actions().last()->setChecked(index >= 0 && index < documents.size() && documents[index].pinned);
    return m_menu;
}

void TBackstageFilePage::btnDocumentDeleteFromListClick()
{
    m_commands.recentDocuments().RemoveDocument(RecentFileIndexSelected);
    // Reset, and the galleries refilled, so rows match the changed group again.
    RecentFileIndexSelected = -1;
    RefreshGalleries();
}

void TBackstageFilePage::TogglePinned()
{
    const TRecentGroup &documents = m_commands.recentDocuments().recentDocuments();
    // The new state is the inverse of the stored one, not the menu's check mark, so the toggle is
    // right even if the two differ.
    if (RecentFileIndexSelected >= 0 && RecentFileIndexSelected < documents.size())
        m_commands.recentDocuments().SetPinned(RecentFileIndexSelected, !documents[RecentFileIndexSelected].pinned);
    RecentFileIndexSelected = -1;
    RefreshGalleries();
}

bool TBackstageFilePage::runFileCommand(const QString &folder)
{
    // The previous folder is restored afterwards, so starting in a recent folder only affects this
    // one command.
    const QString before = m_commands.dialogFolder();
    m_commands.setDialogFolder(folder);
    // Save As runs Saveproject(true); Open runs OpenProject. The page closes only when the command
    // returns true.
    const bool done = m_mode == Mode::SaveAs ? m_commands.Saveproject(true) : m_commands.OpenProject();
    m_commands.setDialogFolder(before);
    return done;
}

void TBackstageFilePage::bvgcRecentPathsItemClick(int index)
{
    const TRecentGroup &paths = m_commands.recentDocuments().recentPaths();
    // Out-of-range rows are ignored, as in the recent-projects gallery.
    if (index < 0 || index >= paths.size())
        return;
    if (runFileCommand(paths[index].path))
        m_closeBackstage();
}

void TBackstageFilePage::btnBrowsePathClick()
{
    // Browse passes the current dialog folder, so the command starts where it last did.
    if (runFileCommand(m_commands.dialogFolder()))
        m_closeBackstage();
}
