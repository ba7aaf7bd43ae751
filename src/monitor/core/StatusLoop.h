#pragma once
// The loop of the Status and Fault Diagnoses screen without widgets: its state, the node a
// round reads, the register blocks of a round, one read round and the loop that alternates
// rounds with the keypad's polls. The window supplies the drive reads and what a round shows
// through StatusLoopHooks; tests supply their own.

#include "VarDrive.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

// The screen's globals. StatusScreen = StatusScreenState() gives the start values.
struct StatusScreenState {
    // Ends the loop; also the cancel flag of every read and wait of the screen.
    bool StopRequested = false;
    // The "Keypad" menu asked for the keypad while the loop ran.
    bool KeypadRequest = false;
    // The loop is on the stack (it may still be unwinding after the stop flag was set).
    bool LoopRunning = false;
    // "Diagnostics On" after a stop the loop has not reached yet: the round in flight still
    // ends as stopped, and the loop goes on at its next check instead of ending.
    bool ResumeRequested = false;
    // Stops so far: a round that a stop met shows nothing, also when the loop goes on.
    unsigned StopCount = 0;
    // The last round read everything; false from a failed round until one succeeds.
    bool ValuesCurrent = true;
    uint16_t RoundNode = 0;
    int NodeIndex = 0;
    // What the stop was for (a network scan, the network tree): runs once the loop is gone.
    std::function<void()> AfterLoop;
};
extern StatusScreenState StatusScreen;

// Pause after a round that read everything.
inline constexpr int StatusRoundPause = 250;

// Blocks 1..9 that hold signals: a block without any (blocks 7 to 9 of the compiled-in
// table) is nothing to read.
uint16_t StatusBlockMask(const std::array<TMonitorBlockRange, 9> &blocks);

// Node of a round: on a multi-drop line the selected node entry ("Node 005"), else the drive
// address. 0: nothing to poll ("No Network", no entry).
uint16_t StatusRoundNode(bool multiDrop, const QString &selectedEntry, uint16_t driveAddress);

// Node entries of a scanned line ("Node 003" for every node found) and the index of the
// entry of address (0 when it has none).
QStringList ScannedNodeEntries(const std::array<STAT_REC, NetworkNodeCount + 1> &nodes, uint16_t address,
                               int *indexOfAddress = nullptr);

// What the loop asks of the window and of the link. Reads and waits end early when the
// cancel flag they get is set.
struct StatusLoopHooks {
    std::function<void()> processMessages;
    std::function<bool()> online;
    std::function<bool()> multiDrop;
    std::function<QString()> selectedNode;
    std::function<bool(uint16_t node, const volatile bool *cancel)> readDependencies;
    std::function<bool(uint16_t node, uint16_t mask, const volatile bool *cancel)> readBlocks;
    std::function<void(int milliseconds, const volatile bool *cancel)> wait;
    // After a failed round: the link was closed under the program and cannot be reopened.
    std::function<bool()> linkDropped;
    // Shows the program offline (the link is closed).
    std::function<void()> closeLink;
    std::function<void(int maximum, int position)> progress;
    // Shows what the lists hold now; current says whether the last round read it.
    std::function<void(bool current)> refresh;
    std::function<void(const QString &text)> inform;
};

// One read round for the node of the selected entry; true when everything was read (also
// when there is nothing to poll). Paces itself: a round that read everything waits
// StatusRoundPause, ended early by the stop flag. A round whose read was refused unsent (it
// gave way to the user's command, see LinkHold.h) sets *gaveWay.
bool ReadStatusRound(const StatusLoopHooks &hooks, bool *gaveWay = nullptr);

// The loop of "Diagnostics On" after its checks: rounds on the screen's turn, keypad polls on
// the keypad's, until the stop flag is set. A link gone offline ends it with
// StatusLinkLostText. Returns with StatusActive cleared; a pending AfterLoop is left for the
// caller.
void RunStatusLoop(const StatusLoopHooks &hooks);

// Sets the stop flag and clears StatusActive: the loop ends at its next check.
void StopStatusLoop();
// "Diagnostics On" while a stopped loop is still running: that loop goes on once the round
// the stop met has ended (its next round after the next keypad poll when the keypad is open)
// instead of a second one starting beside it. False when no loop is there to go on.
bool ResumeStatusLoop();
// Runs action now when no loop is on the stack; else stops the loop and keeps action for
// when it has returned.
void RunWhenStatusLoopEnded(std::function<void()> action);
// Takes the action kept by RunWhenStatusLoopEnded (empty when none).
std::function<void()> TakeStatusAfterLoop();
