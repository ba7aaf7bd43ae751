#pragma once
// The network tree of a multi-drop line: the texts of its lines, the tree widget that the
// main window's network combo box and the "Network Tree" window show, and the node choice
// (SelectNetworkNode). The tree is always built from NetworkNodes.

#include <QDialog>
#include <QTreeWidget>

class QPushButton;

// Mode and result of the "Network Tree" window: in select mode it offers "Select node";
// SelectedNode is -1 when no node was picked.
extern bool NodeSelectMode;
extern int SelectedNode;

// "005" for node 5.
QString NodeAddressText(int address);
// "003 K730: 5HP / 3.7kW 200V": the drive line of a node.
QString NetworkDriveText(int address, const QString &modelText);
// "003: Software: 1.870".
QString NetworkSoftwareText(int address, int softwareVersion);
// "Node 003: Software: 1.870": the scan window's line of a found node.
QString NetworkScanLineText(int address, int softwareVersion);

// What a line of the tree stands for; the main window's "Go!" acts on the entries.
enum class TNetworkEntry { None, Drive, Parameters, MonitorPanel, TrendRecorder, Diagnostics, Software };
// The entry of a line text and its node address (the first three characters); None and
// address -1 for the root and unknown texts.
TNetworkEntry NetworkEntryOfText(const QString &text, int *address = nullptr);

// The tree: the root "K730 Network" with one branch per drive.
class TNetworkTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TNetworkTree(QWidget *parent = nullptr);

    // Empties the tree and adds the root.
    void ClearNetwork();
    // Adds a drive branch under the root: with entries the five lines of the main window
    // (Parameters, Monitor Panel, Trend Recorder, Diagnostics, Software), else only the
    // software line.
    QTreeWidgetItem *AddNode(int address, const QString &modelText, int softwareVersion, bool withEntries);
    // Rebuilds the tree from NetworkNodes.
    void FillFromNetworkNodes(bool withEntries);
    QTreeWidgetItem *Root() const;
    // Every line below the root, depth first, as shown.
    QStringList Lines() const;

private:
    void fitWidthToLines();
};

// The main window's network tree (the tree of its combo box `Network`), rebuilt by every
// network scan. The main window registers it; returns the previous one. Null: none.
TNetworkTree *SetMainNetworkTree(TNetworkTree *tree);
TNetworkTree *MainNetworkTree();

// The "Network Tree" window.
class TNwT : public QDialog {
    Q_OBJECT
public:
    explicit TNwT(QWidget *parent = nullptr);

    // A press on a line: in select mode the node of a drive or software line, else -1.
    void PickItem(QTreeWidgetItem *item);
    void SelectDriveClick();
    void CloseButtonClick();

    TNetworkTree *NETWORK = nullptr;
    QPushButton *SelectDrive = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Escape answers like "Select node"
};

// The single instance, created on first use.
TNwT *NwT();

// Shows the tree in select mode and returns the chosen node, -1 when none. NodeSelectMode
// stays set; to show the tree only for viewing clear it and show NwT() yourself.
int SelectNetworkNode();
