#pragma once
// The network tree of a multi-drop line: the tree widget that the main window's network
// combo box and the "Network Tree" window show, and the node choice (SelectNetworkNode).
// The tree is always built from NetworkNodes; its line texts are in NetworkScan.h.

#include "NetworkScan.h"

#include <QDialog>
#include <QTreeWidget>

class QPushButton;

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

    // Shown as a window of the main window, over its middle.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
};

// The single instance, created on first use.
TNwT *NwT();

// Shows the tree in select mode and returns the chosen node, -1 when none. NodeSelectMode
// stays set; to show the tree only for viewing clear it and show NwT() yourself.
int SelectNetworkNode();
