/*
 * Plans the monitor's node reads for each cycle and maps signals to and from the ids in monitor
 * and trend files. BuildReadPlan gives each request a slot whose owner is the first active slot on
 * the same node, and gathers the blocks of every slot it serves into the owner's mask.
 * ReadSlotNode reads each node once per cycle through the caller's read function and copies the
 * values into every slot served by that read. The NodesRead it uses is only ever added to here.
 */
#include "ReadPlan.h"

#include "BackgroundTask.h"
#include "LinkHold.h"
#include "ZorShared.h"

#include <QRegularExpression>

#include <vector>

bool ReadUnlessGivingWay(const std::function<bool()> &read, const volatile bool &stop)
{
    // Each turn opens a fresh poll before the read. A failed read is tried again only when that
    // poll gave way, stop is unset, and a current background task exists that is not abandoned.
    for (;;) {
        const TBackgroundWork poll;
        if (read())
            return true;
        const TBackgroundTask *task = TBackgroundTask::Current();
        if (!poll.gaveWay() || stop || !task || task->Abandoned())
            return false;
        // The user's command has the link: look again a little later, not on every turn.
        WaitMilliseconds(5, &stop);
    }
}

bool IsReadableSignal(const TPrmList &signalList, int number)
{
    return IsValidSignalIndex(signalList, number) && !IsPlainSignal(signalList, number);
}

std::vector<ReadSlot> BuildReadPlan(const std::vector<ReadRequest> &requests, const TPrmList &signalList,
                                    const std::array<TMonitorBlockRange, 9> &blocks)
{
    std::vector<ReadSlot> plan(requests.size());
    for (size_t n = 0; n < plan.size(); ++n) {
        ReadSlot &slot = plan[n];
        slot.NodeAddress = requests[n].node;
        slot.SignalNumber = requests[n].signal;
        // A slot with node 0 or an unreadable signal stays inactive and owns itself, so its mask
        // is built but no read uses it.
        slot.Active = slot.NodeAddress != 0 && IsReadableSignal(signalList, slot.SignalNumber);
        slot.OwnerSlot = int(n) + 1;
        if (slot.Active) {
            // The search reaches slot n itself, so it always ends at the first active slot on the
            // node. Example: requests (node 5, signal 10), (7, 20), (5, 30) give owners 1, 2, 1.
            for (size_t k = 0; k <= n; ++k) {
                if (plan[k].Active && plan[k].NodeAddress == slot.NodeAddress) {
                    slot.OwnerSlot = int(k) + 1;
                    break;
                }
            }
        }
        // Only this slot's own mask is reset, so an earlier owner keeps the bits its other slots
        // added. Block index i (0..8) sets bit i + 1, and bit 0 stays unused.
        slot.BlockMask = 0;
        ReadSlot &owner = plan[size_t(slot.OwnerSlot - 1)];
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].First <= slot.SignalNumber && slot.SignalNumber <= blocks[i].Last)
                owner.BlockMask |= uint16_t(1u << (i + 1));
        }
    }
    return plan;
}

bool ReadSlotNode(std::vector<ReadSlot> &plan, NodesRead &nodesRead, int n, const TPrmList &signalList,
                  const std::function<bool(uint16_t node, uint16_t mask)> &read)
{
    if (n < 1 || n > int(plan.size()))
        return true;
    const ReadSlot &slot = plan[size_t(n - 1)];
    if (!slot.Active || nodesRead.contains(slot.NodeAddress))
        return true;
    const int owner = slot.OwnerSlot;
    const uint16_t node = slot.NodeAddress;
    // The owner's mask is used even when slot n is not the owner, so one read covers every slot on
    // the node. A failed read leaves the node out of nodesRead, so a later slot on that node tries
    // again.
    if (!read || !read(node, plan[size_t(owner - 1)].BlockMask))
        return false;
    nodesRead.insert(node);
    for (ReadSlot &served : plan) {
        if (served.Active && served.OwnerSlot == owner)
            served.Value = SignalValue(signalList, served.SignalNumber, false);
    }
    return true;
}

QString NodeListText(int address)
{
    return QStringLiteral("Node %1").arg(address, 3, 10, QLatin1Char('0'));
}

uint16_t NodeAddressFromText(const QString &text)
{
    // Exactly three digits are required, so "Node 5" gives 0. Blanks around the text are trimmed
    // first.
    static const QRegularExpression node(QStringLiteral("^Node (\\d{3})$"));
    const QRegularExpressionMatch match = node.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    const int address = match.captured(1).toInt();
    return address >= 1 && address <= NetworkNodeCount ? uint16_t(address) : 0;
}

QString FileSignalId(const TPrmList &signalList, int number)
{
    const PRM_REC *rec = IsValidSignalIndex(signalList, number) ? signalList[number] : nullptr;
    if (rec && !rec->SaveId.isEmpty())
        return rec->SaveId;
    return signalList[1] ? signalList[1]->SaveId : QString();
}

int SignalNumberOfFileId(const TPrmList &signalList, QString id)
{
    // Only an id shorter than 3 characters that parses as a number is tried as a legacy index.
    // Otherwise, or when no signal matches, the id is searched as given.
    if (id.size() < 3) {
        bool isNumber = false;
        const int legacy = id.toInt(&isNumber);
        for (int n = 1; isNumber && n <= signalList.count(); ++n) {
            if (signalList[n] && signalList[n]->LegacyIndex == legacy && !signalList[n]->SaveId.isEmpty()) {
                id = signalList[n]->SaveId;
                break;
            }
        }
    }
    for (int n = 1; n <= signalList.count(); ++n) {
        if (signalList[n] && !signalList[n]->SaveId.isEmpty() && signalList[n]->SaveId.compare(id, Qt::CaseInsensitive) == 0)
            return n;
    }
    return -1;
}

bool ParseSignalIdLine(const QString &line, int channelCount, const TPrmList &signalList, int *numbers)
{
    QString text = line;
    TZorStringArray parts;
    SplitText(QStringLiteral(";"), text, parts, zstAddRest | zstSkipEmpty | zstTrim);
    // Changes go to a copy, so a malformed part leaves numbers as it was. A channel named twice
    // keeps its last known id.
    std::vector<int> found(numbers, numbers + channelCount);
    for (QString part : parts) {
        TZorStringArray pair;
        SplitText(QStringLiteral("="), part, pair, zstAddRest | zstSkipEmpty | zstTrim);
        if (pair.size() != 2 || !pair[0].startsWith(QLatin1Char('S'), Qt::CaseInsensitive))
            return false;
        QString channelText = pair[0];
        channelText.remove(QLatin1Char('S'), Qt::CaseInsensitive);
        bool isNumber = false;
        const int channel = channelText.toInt(&isNumber);
        if (!isNumber || channel < 1 || channel > channelCount)
            return false;
        const int number = SignalNumberOfFileId(signalList, pair[1]);
        if (number > 0)
            found[size_t(channel - 1)] = number;
    }
    std::copy(found.begin(), found.end(), numbers);
    return true;
}
