/*
 * Runs the network scan and builds and parses the tree's line texts. ScanNetworkNodes wipes
 * NetworkNodes, then probes the addresses one by one through ProbeNetworkNode. For each answering
 * node it copies ProbedSoftwareVersion and ProbedModelText into that node's slot. The texts made
 * by NetworkDriveText and NetworkSoftwareText are the ones NetworkEntryOfText reads back, by their
 * markers and the three-digit address at the start.
 */
#include "NetworkScan.h"

#include "LinkView.h"
#include "Transmit.h"
#include "VarDrive.h"

#include <algorithm>

bool ScanCancelled = false;
bool NodeSelectMode = false;
int SelectedNode = -1;

const TNetworkEntryText NetworkMainEntries[4] = {
    {TNetworkEntry::Parameters, ": Parameters"},
    {TNetworkEntry::MonitorPanel, ": Monitor Panel"},
    {TNetworkEntry::TrendRecorder, ": Trend Recorder"},
    {TNetworkEntry::Diagnostics, ": Diagnostics"},
};

namespace {
const QString SoftwareInfix = QStringLiteral(": Software: ");
}

int ScanNodeLimit()
{
    return std::clamp(OptionMaxScanNode, 1, NetworkNodeCount);
}

int ScanNetworkNodes(int limit, const TNetworkScanEvents &events)
{
    LogActivity(QStringLiteral("Network scan activated"));
    // Every slot starts empty, so a drive that has gone since the last scan no longer shows.
    for (STAT_REC &node : NetworkNodes)
        node = STAT_REC{};
    int found = 0;
    // The second bound keeps a larger limit from indexing past the table; the loop starts at 1, so
    // address 0 is never probed.
    for (int a = 1; a <= std::min(limit, NetworkNodeCount); ++a) {
        if (events.pumpEvents)
            events.pumpEvents();
        // The flag is checked before each probe and also passed into it, so Cancel takes effect
        // both between probes and inside one.
        if (ScanCancelled)
            break;
        if (events.probing)
            events.probing(a);
        // ProbeNetworkNode gives -1 when either read fails, so such addresses keep their empty
        // slot.
        if (ProbeNetworkNode(uint8_t(a), &ScanCancelled) <= 0)
            continue;
        STAT_REC &node = NetworkNodes[size_t(a)];
        node.NODE_ID = true;
        node.SREV = ProbedSoftwareVersion;
        node.STR1 = ProbedModelText;
        ++found;
        if (events.found)
            events.found(a);
    }
    // The table was cleared above: it now holds exactly the drives found.
    NetworkScanned = found > 0;
    if (!ScanCancelled)
        LogActivity(QStringLiteral("Network scan succesful"));
    return found;
}

QString NodeAddressText(int address)
{
    // Pads to three digits with zeros, e.g. 5 gives "005", which is what NetworkEntryOfText reads
    // back from the first three characters.
    return QStringLiteral("%1").arg(address, 3, 10, QLatin1Char('0'));
}

QString NetworkDriveText(int address, const QString &modelText)
{
    return NodeAddressText(address) + QStringLiteral(" K730: ") + modelText;
}

QString NetworkSoftwareText(int address, int softwareVersion)
{
    return NodeAddressText(address) + SoftwareInfix + SoftwareVersionText(softwareVersion);
}

QString NetworkScanLineText(int address, int softwareVersion)
{
    return QStringLiteral("Node ") + NetworkSoftwareText(address, softwareVersion);
}

QString NetworkRootText()
{
    return QStringLiteral("K730 Network");
}

TNetworkEntry NetworkEntryOfText(const QString &text, int *address)
{
    TNetworkEntry entry = TNetworkEntry::None;
    // A case-insensitive substring match where the first suffix found wins; the drive and software
    // markers are tried only when no suffix matched.
    for (const TNetworkEntryText &e : NetworkMainEntries) {
        if (text.contains(QLatin1String(e.suffix), Qt::CaseInsensitive)) {
            entry = e.entry;
            break;
        }
    }
    if (entry == TNetworkEntry::None) {
        if (text.contains(QStringLiteral(" K730"), Qt::CaseInsensitive))
            entry = TNetworkEntry::Drive;
        else if (text.contains(SoftwareInfix, Qt::CaseInsensitive))
            entry = TNetworkEntry::Software;
    }
    bool ok = false;
    // The address must parse from the first three characters: "012: Diagnostics" gives Diagnostics
    // and 12, while "Node 003: Software: 1.870" fails on "Nod" and gives None with -1.
    const int node = text.left(3).toInt(&ok);
    if (entry == TNetworkEntry::None || !ok) {
        entry = TNetworkEntry::None;
    }
    if (address)
        *address = entry == TNetworkEntry::None ? -1 : node;
    return entry;
}
