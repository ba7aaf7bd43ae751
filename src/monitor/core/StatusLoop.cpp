#include "StatusLoop.h"

#include "KeypadSharing.h"
#include "LinkHold.h"
#include "ReadPlan.h"
#include "StatusDisplay.h"

#include <utility>

StatusScreenState StatusScreen;

namespace {

bool HoldsSignals(const TMonitorBlockRange &block)
{
    return block.First >= 1 && block.Last >= block.First;
}

void Call(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

} // namespace

uint16_t StatusBlockMask(const std::array<TMonitorBlockRange, 9> &blocks)
{
    uint16_t mask = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (HoldsSignals(blocks[i]))
            mask |= uint16_t(1u << (i + 1));
    }
    return mask;
}

uint16_t StatusRoundNode(bool multiDrop, const QString &selectedEntry, uint16_t driveAddress)
{
    return multiDrop ? NodeAddressFromText(selectedEntry) : driveAddress;
}

QStringList ScannedNodeEntries(const std::array<STAT_REC, NetworkNodeCount + 1> &nodes, uint16_t address,
                               int *indexOfAddress)
{
    QStringList entries;
    int index = 0;
    for (int node = 1; node <= NetworkNodeCount; ++node) {
        if (!nodes[size_t(node)].NODE_ID)
            continue;
        if (node == address)
            index = int(entries.size());
        entries.append(NodeListText(node));
    }
    if (indexOfAddress)
        *indexOfAddress = index;
    return entries;
}

bool ReadStatusRound(const StatusLoopHooks &hooks, bool *gaveWay)
{
    if (gaveWay)
        *gaveWay = false;
    StatusScreenState &s = StatusScreen;
    const QString entry = hooks.selectedNode ? hooks.selectedNode() : QString();
    s.RoundNode = StatusRoundNode(hooks.multiDrop && hooks.multiDrop(), entry, DriveAddress);
    if (s.RoundNode == 0) {
        // No drive to ask: keep the pace of a round rather than spin.
        hooks.wait(StatusRoundPause, &s.StopRequested);
        return true;
    }
    hooks.progress(2, 0);
    {
        // The round's reads are a poll; the pause after them is not.
        const TBackgroundWork poll;
        const auto failed = [&] {
            if (gaveWay)
                *gaveWay = poll.gaveWay();
            return false;
        };
        if (!hooks.readDependencies(s.RoundNode, &s.StopRequested))
            return failed();
        hooks.progress(2, 1);
        if (!hooks.readBlocks(s.RoundNode, StatusBlockMask(MonitorBlockRanges), &s.StopRequested))
            return failed();
    }
    hooks.progress(2, 2);
    hooks.wait(StatusRoundPause, &s.StopRequested);
    return true;
}

namespace {

// The loop's check: false once stopped, unless On came after the stop.
bool LoopGoesOn()
{
    StatusScreenState &s = StatusScreen;
    if (s.StopRequested && s.ResumeRequested) {
        s.StopRequested = false;
        s.ResumeRequested = false;
    }
    return !s.StopRequested;
}

} // namespace

void RunStatusLoop(const StatusLoopHooks &hooks)
{
    StatusScreenState &s = StatusScreen;
    s.LoopRunning = true;
    s.ResumeRequested = false;
    StartScreenLoop(StatusActive);
    hooks.progress(2, 0);
    while (LoopGoesOn()) {
        Call(hooks.processMessages);
        if (!LoopGoesOn())
            break;
        bool resumed = false;
        if (ScreenMayRead()) {
            if (!hooks.online()) {
                hooks.inform(QString::fromLatin1(StatusLinkLostText));
                StopStatusLoop();
            } else {
                bool gaveWay = false;
                const unsigned stops = s.StopCount;
                const bool read = ReadStatusRound(hooks, &gaveWay);
                // Stopped meanwhile (and maybe started again): the round read nothing to show.
                gaveWay = gaveWay || s.StopCount != stops;
                // The user's command the round gave way to goes on first; a keypad asked for
                // meanwhile opens at the end of this step, not after another round.
                if (gaveWay)
                    Call(hooks.processMessages);
                // Off and On during this step: On has given the open keypad the first turn.
                resumed = s.StopCount != stops && (s.ResumeRequested || !s.StopRequested);
                // A round that gave way to the user's command read nothing and failed nothing:
                // the screen keeps what it shows.
                if (!s.StopRequested && !gaveWay) {
                    // A link closed under the program is lost, not a slow drive: show the
                    // program offline so that the next step ends the loop.
                    if (!read && hooks.linkDropped && hooks.linkDropped())
                        Call(hooks.closeLink);
                    s.ValuesCurrent = read;
                    hooks.refresh(s.ValuesCurrent);
                }
            }
        }
        // It may have polled on that turn already: the screen reads next.
        if (!(resumed && KeypadActive))
            SynchronizeWithKeypad(s.KeypadRequest);
    }
    StatusActive = false;
    s.LoopRunning = false;
}

void StopStatusLoop()
{
    StatusScreen.StopRequested = true;
    StatusScreen.ResumeRequested = false;
    ++StatusScreen.StopCount;
    StatusActive = false;
}

bool ResumeStatusLoop()
{
    StatusScreenState &s = StatusScreen;
    if (!s.LoopRunning || s.AfterLoop)
        return false;
    // The stop flag stays set until the loop's next check: the round the stop met reads and
    // shows nothing more.
    s.ResumeRequested = true;
    StartScreenLoop(StatusActive);
    return true;
}

void RunWhenStatusLoopEnded(std::function<void()> action)
{
    if (!StatusScreen.LoopRunning) {
        if (action)
            action();
        return;
    }
    StopStatusLoop();
    StatusScreen.AfterLoop = std::move(action);
}

std::function<void()> TakeStatusAfterLoop()
{
    return std::exchange(StatusScreen.AfterLoop, {});
}
