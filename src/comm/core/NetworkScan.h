#pragma once
// The network scan of a multi-drop line without its window: the scan limit, the probe of
// every address up to it into NetworkNodes, and the texts and entries of the network tree's
// lines. The "Scan Network..." and "Network Tree" windows show them.

#include <QString>
#include <functional>

// Cancel flag of the running scan, passed to its probe requests.
extern bool ScanCancelled;
// Mode and result of the "Network Tree" window: in select mode it offers "Select node";
// SelectedNode is -1 when no node was picked.
extern bool NodeSelectMode;
extern int SelectedNode;

// The highest address a scan probes: OptionMaxScanNode held to 1..254, so that the scan
// never probes the broadcast address 0 nor runs past the node table.
int ScanNodeLimit();

// What a scan tells its window as it goes.
struct TNetworkScanEvents {
    std::function<void()> pumpEvents;           // before each address: keeps Cancel live
    std::function<void(int address)> probing;
    std::function<void(int address)> found;     // the node's slot is filled
};
// Clears the node table, then probes the addresses 1..limit (model, then software version)
// until ScanCancelled is set, recording every drive that answers. NetworkScanned tells
// whether the table holds a drive. Logs "Network scan activated" and, when it was not
// cancelled, "Network scan succesful". Returns the number of drives found.
int ScanNetworkNodes(int limit, const TNetworkScanEvents &events);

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
// The entry lines under a drive line of the main window's tree, in order (NNN + suffix).
struct TNetworkEntryText {
    TNetworkEntry entry;
    const char *suffix;
};
extern const TNetworkEntryText NetworkMainEntries[4];
// The root line of every network tree.
QString NetworkRootText();
