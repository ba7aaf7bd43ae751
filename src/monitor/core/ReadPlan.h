#pragma once
// Which monitor reads serve which meter or trend channel. In each cycle a node is read once,
// by its first active slot, with the register blocks of every slot on that node; the other
// slots on the node take their values from that read.

#include "VarDrive.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

struct ReadSlot {
    uint16_t BlockMask = 0; // bit i (1..9): monitor block i is read for the slots this one serves
    uint16_t NodeAddress = 0;
    bool Active = false;
    int SignalNumber = -1;
    int OwnerSlot = 0;      // 1-based slot whose read serves this one
    Currency Value;         // this slot's own value after its owner's read
};

// What a meter or channel asks for: its node (0 = none) and signal (-1 = none).
struct ReadRequest {
    uint16_t node = 0;
    int signal = -1;
};

// A slot reads when it has a node and a real signal (a valid number that is not the "NOT USED"
// placeholder).
bool IsReadableSignal(const TPrmList &signalList, int number);

// Slots 1..n for the requests: owner, active flag and the block masks from MonitorBlockRanges.
std::vector<ReadSlot> BuildReadPlan(const std::vector<ReadRequest> &requests, const TPrmList &signalList,
                                    const std::array<TMonitorBlockRange, 9> &blocks);

// Nodes already read in the current cycle; addresses from 256 on are never remembered.
class NodesRead {
public:
    void clear() { m_nodes.reset(); }
    bool contains(uint16_t node) const { return node < 256 && m_nodes.test(node); }
    void insert(uint16_t node)
    {
        if (node < 256)
            m_nodes.set(node);
    }

private:
    std::bitset<256> m_nodes;
};

// Slot n's part of a cycle: unless its node was read already, its owner's blocks are read
// (read gets the node and the owner's BlockMask) and every slot served by that owner keeps
// its value from the signal table, which holds it only until the next node is read. A later
// slot reads in place of an owner whose read failed. True for an inactive slot and a node
// already read; false when the read fails.
bool ReadSlotNode(std::vector<ReadSlot> &plan, NodesRead &nodesRead, int n, const TPrmList &signalList,
                  const std::function<bool(uint16_t node, uint16_t mask)> &read);

// "Node 005" for address 5 (the entries of the node lists).
QString NodeListText(int address);
// Address of a node-list entry ("Node 005" gives 5); 0 for anything else ("No Network", an
// empty text, a number outside 1..254).
uint16_t NodeAddressFromText(const QString &text);

// A poll's read (a screen's start-up reads): one the link refused unsent, to let the user's
// command go first, is made again after that command; false when it failed or stop was set.
bool ReadUnlessGivingWay(const std::function<bool()> &read, const volatile bool &stop);

// --- Signals named in files ------------------------------------------------------------

// The id a monitor or trend file writes for a signal: its SaveId, or that of signal 1
// ("NOT USED") for a number that is no signal or a signal without an id, so that every
// written line reads back.
QString FileSignalId(const TPrmList &signalList, int number);
// Signal number of an id in a monitor or trend file: a number of fewer than 3 characters is a
// legacy index and names its signal's id; then the signal whose SaveId equals the id (any
// case). -1 when none does.
int SignalNumberOfFileId(const TPrmList &signalList, QString id);
// A signals line "S1=id;S2=id;…": each part must be "S<n>=<id>" with n in 1..channelCount.
// Known ids set numbers[n - 1]; unknown ids leave it. False (numbers untouched) when a part
// is malformed.
bool ParseSignalIdLine(const QString &line, int channelCount, const TPrmList &signalList, int *numbers);
