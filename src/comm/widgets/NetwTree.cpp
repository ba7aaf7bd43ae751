/*
 * Builds and shows the network tree. TNetworkTree keeps a single top-level root with one branch
 * per drive, and after each change it sets its minimum width to fit its widest line.
 * FillFromNetworkNodes rebuilds the tree from the NetworkNodes records whose NODE_ID is nonzero;
 * the scan window calls AddNode one drive at a time instead. TNwT shows the tree in a modal
 * dialog. An event filter on the viewport passes every press, even one on empty space, to
 * PickItem, which sets the global SelectedNode while NodeSelectMode is on. SelectNetworkNode turns
 * select mode on, runs the single TNwT instance and returns SelectedNode.
 */
#include "NetwTree.h"

#include "MainWindowPlace.h"
#include "Messages.h"
#include "VarDrive.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace {

// Reports presses on the tree, also those that hit no line.
class PressFilter : public QObject {
public:
    // The tree is the parent, so the filter is deleted along with the tree.
    PressFilter(TNetworkTree *tree, std::function<void(QTreeWidgetItem *)> onPress)
        : QObject(tree), m_tree(tree), m_onPress(std::move(onPress))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_onPress(m_tree->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
        // Returning false lets the tree still handle the press, for example to select the line.
        return false;
    }

private:
    TNetworkTree *m_tree;
    std::function<void(QTreeWidgetItem *)> m_onPress;
};

} // namespace

// --- Tree ----------------------------------------------------------------------------------

TNetworkTree::TNetworkTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont arial = font();
    arial.setFamily(QStringLiteral("Arial"));
    setFont(arial);
    ClearNetwork();
}

void TNetworkTree::ClearNetwork()
{
    clear();
    // The root is top-level item 0, which Root() relies on. The constructor calls ClearNetwork, so
    // a tree is never without its root after construction.
    auto *root = new QTreeWidgetItem(this, QStringList{NetworkRootText()});
    root->setExpanded(true);
    fitWidthToLines();
}

QTreeWidgetItem *TNetworkTree::Root() const
{
    return topLevelItem(0);
}

QTreeWidgetItem *TNetworkTree::AddNode(int address, const QString &modelText, int softwareVersion, bool withEntries)
{
    // The drive goes under Root(), which ClearNetwork guarantees exists.
    auto *drive = new QTreeWidgetItem(Root(), QStringList{NetworkDriveText(address, modelText)});
    if (withEntries) {
        // One line per NetworkMainEntries entry, made from the address text and the entry's
        // suffix; the software line is always added last.
        for (const TNetworkEntryText &e : NetworkMainEntries)
            new QTreeWidgetItem(drive, QStringList{NodeAddressText(address) + QLatin1String(e.suffix)});
    }
    new QTreeWidgetItem(drive, QStringList{NetworkSoftwareText(address, softwareVersion)});
    fitWidthToLines();
    return drive;
}

void TNetworkTree::fitWidthToLines()
{
    // As wide as its longest line at its depth, so that a drop-down showing the tree (the
    // main window's network box) cuts no drive or entry text.
    int widest = 0;
    const std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        // Each line's indent counts its own level. For example, with an indentation of 19, a drive
        // line at depth 1 needs 38 pixels plus the width of its text, and the root needs 19 plus
        // its text.
        widest = std::max(widest, (depth + 1) * indentation() + fontMetrics().horizontalAdvance(item->text(0)));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    if (Root())
        walk(Root(), 0);
    // 16 pixels of room, plus the frame on both sides and a vertical scroll bar.
    setMinimumWidth(widest + 16 + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TNetworkTree::FillFromNetworkNodes(bool withEntries)
{
    ClearNetwork();
    // NetworkNodes is indexed by address from 1 to NetworkNodeCount inclusive; index 0 is not
    // read.
    for (int a = 1; a <= NetworkNodeCount; ++a) {
        const STAT_REC &node = NetworkNodes[size_t(a)];
        if (node.NODE_ID)
            AddNode(a, node.STR1, node.SREV, withEntries);
    }
    // The root is expanded so that the drive branches show without a click.
    Root()->setExpanded(true);
}

QStringList TNetworkTree::Lines() const
{
    QStringList lines;
    const std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        // Each child is listed before its own children, so a drive line comes directly before its
        // entry lines; the root itself is left out.
        for (int i = 0; i < item->childCount(); ++i) {
            lines << item->child(i)->text(0);
            walk(item->child(i));
        }
    };
    if (Root())
        walk(Root());
    return lines;
}

// --- "Network Tree" window -----------------------------------------------------------------

TNwT::TNwT(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NwT"));
    setWindowTitle(QStringLiteral("Network Tree"));
    setModal(true);
    resize(392, 454);

    NETWORK = new TNetworkTree(this);
    NETWORK->setObjectName(QStringLiteral("NETWORK"));
    SelectDrive = new QPushButton(QStringLiteral("&Select node"), this);
    SelectDrive->setObjectName(QStringLiteral("SelectDrive"));
    SelectDrive->setToolTip(QStringLiteral("Select drive on network"));
    SelectDrive->setDefault(true); // Enter; Escape closes as Close does
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setToolTip(QStringLiteral("Close network tree"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SelectDrive);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NETWORK, 1);
    layout->addLayout(buttons);

    // Mouse presses reach the viewport, not the QTreeWidget itself, so the filter is installed
    // there.
    NETWORK->viewport()->installEventFilter(
        new PressFilter(NETWORK, [this](QTreeWidgetItem *item) { PickItem(item); }));
    connect(SelectDrive, &QPushButton::clicked, this, &TNwT::SelectDriveClick);
    connect(CloseButton, &QPushButton::clicked, this, &TNwT::CloseButtonClick);
}

void TNwT::setVisible(bool visible)
{
    if (visible)
        AttachToMainWindow(this);
    QDialog::setVisible(visible);
}

void TNwT::showEvent(QShowEvent *event)
{
    // The instance is reused, so the button and the title are set on each showing;
    // SelectNetworkNode may have left the "Select Network Node" title.
    SelectDrive->setVisible(NodeSelectMode);
    if (!NodeSelectMode)
        setWindowTitle(QStringLiteral("Network Tree"));
    // Without entries, each drive shows only its software line.
    NETWORK->FillFromNetworkNodes(false);
    // Centred at the size the filled tree gives it.
    layout()->activate();
    CentreOnMainWindow(this);
    QDialog::showEvent(event);
}

void TNwT::PickItem(QTreeWidgetItem *item)
{
    // Every press resets the choice first. A press on the root, on an entry line or on empty space
    // therefore leaves no node chosen.
    SelectedNode = -1;
    if (!NodeSelectMode || !item)
        return;
    int address = -1;
    // NetworkEntryOfText reads both the kind of line and its address back from the line's text.
    const TNetworkEntry entry = NetworkEntryOfText(item->text(0), &address);
    if (entry == TNetworkEntry::Drive || entry == TNetworkEntry::Software)
        SelectedNode = address;
}

void TNwT::SelectDriveClick()
{
    // Addresses start at 1, and -1 means no choice, so any value of 0 or below asks for a pick
    // first.
    if (SelectedNode <= 0) {
        ShowMessageDialog(QStringLiteral("Please select Network node first!"), MessageKind::Information);
        return;
    }
    accept();
}

// As Escape and the window's close box: the node of the last press, if any, stays chosen.
void TNwT::CloseButtonClick()
{
    reject();
}

TNwT *NwT()
{
    // A QPointer with no parent window: if the window is deleted, the next call creates a new one.
    static QPointer<TNwT> instance;
    if (!instance)
        instance = new TNwT;
    return instance;
}

int SelectNetworkNode()
{
    // Reset before exec, so a close without any press returns -1.
    SelectedNode = -1;
    NodeSelectMode = true;
    TNwT *window = NwT();
    window->setWindowTitle(QStringLiteral("Select Network Node"));
    // The exec result is not used; the last press alone decides the return value.
    window->exec();
    return SelectedNode;
}
