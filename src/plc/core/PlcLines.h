#pragma once
// Connection lines: which shape a drawn connection takes from its four neighbours, and which
// arm a neighbouring shape gains so that it reaches the new piece. The rules are decision
// tables (rows of conditions and results) read by one small interpreter, so that the tables
// can be checked and tested as data.

#include "PlcCell.h"

#include <array>
#include <cstdint>
#include <span>

namespace Plc {

enum class LineCommand { Right, Left, Up, Down };

// A shape gains an arm: old code -> new code; any other code stays.
struct ArmAddition {
    uint8_t from, to;
};
using ArmTable = std::array<ArmAddition, 4>;
inline constexpr ArmTable GainRightArm = {{{23, 22}, {24, 21}, {29, 30}, {31, 20}}};
inline constexpr ArmTable GainLeftArm = {{{25, 22}, {26, 21}, {29, 31}, {30, 20}}};
inline constexpr ArmTable GainDownArm = {{{1, 22}, {21, 20}, {24, 31}, {26, 30}}};
inline constexpr ArmTable GainUpArm = {{{1, 21}, {22, 20}, {23, 31}, {25, 30}}};
uint8_t AddArm(const ArmTable &table, uint8_t code);

// Which neighbours are present: bits of a rule's presence pattern.
enum Presence : uint8_t { HasAbove = 1, HasRight = 2, HasBelow = 4, HasLeft = 8 };

// Conditions a rule may require (all of `all`, none of `none`), computed from the neighbours.
enum LineCondition : uint32_t {
    UA = 1u << 0,          // above reaches down (horizontal commands: only when present)
    DA = 1u << 1,          // below reaches up (horizontal commands: only when present)
    RV = 1u << 2,          // right is 25, 26, 29 or 30
    LV = 1u << 3,          // left is 23, 24, 29 or 31
    JR = 1u << 4,          // right joins (vertical commands)
    JL = 1u << 5,          // left joins
    JLW = 1u << 6,         // left joins, T pieces 21 and 22 included
    CL = 1u << 7,          // left is contact-like
    LL = 1u << 8,          // left is line-like
    Rung1 = 1u << 9,       // the first rung
    UD = 1u << 10,         // above reaches down, present or not
    Dx = 1u << 11,         // below is 1, 22, 23 or 25
    UTakesDown = 1u << 12, // above is 1, 21, 24 or 26
    UJoinsDown = 1u << 13, // above is 1, 21, 23, 24, 25, 26 or 29
    UReachesDown2 = 1u << 14, // above is 20, 22, 23 or 25
    DBlocksUp = 1u << 15,  // below is 20, 24, 29, 30 or 31
    DCorner = 1u << 16,    // below is 23 or 25
    R21 = 1u << 17,
    R22 = 1u << 18,
    R24 = 1u << 19,
    R25 = 1u << 20,
    R29 = 1u << 21,
};

// Results besides a shape code.
inline constexpr int NoChange = -1;
inline constexpr int NoChangeMoveUp = -2;   // nothing stored, the selection moves up a rung
inline constexpr int NoChangeMoveDown = -3; // nothing stored, the selection moves down a rung

struct LineRule {
    uint8_t presence;
    uint32_t all;
    uint32_t none;
    int result;
};

// The rules of one command; within one presence pattern the first rule whose conditions hold
// gives the result, and every pattern ends with a rule without conditions.
std::span<const LineRule> LineRules(LineCommand command);

// Code sets of the rules.
bool InReachesDown(uint8_t code);
bool InReachesUp(uint8_t code);
bool InJoinsRight(uint8_t code);
bool InJoinsLeft(uint8_t code);
bool InJoinsLeftWide(uint8_t code);
bool InContactLike(uint8_t code);
bool InLineLike(uint8_t code);

// Neighbour codes of a cell; Empty where there is no cell (beyond the ladder or the rails).
struct Neighbours {
    uint8_t above = Empty, right = Empty, below = Empty, left = Empty;
};
Neighbours NeighboursOf(const PlcLadderCells &ladder, int rung, int column);

// What a command does to the cell at (rung, column) and its neighbours.
struct LineOutcome {
    int result = NoChange;       // shape code, NoChange, NoChangeMoveUp or NoChangeMoveDown
    Neighbours changed;          // new neighbour codes; Empty where the neighbour stays
    uint8_t presence = 0;
    uint32_t conditions = 0;
};
// The columns a command acts in: 1-6 horizontally, 2, 4 and 6 vertically.
bool LineCommandColumn(LineCommand command, int column);
// Pure: reads the ladder, changes nothing. Outside the command's columns: NoChange.
LineOutcome ComputeLine(LineCommand command, const PlcLadderCells &ladder, int rung, int column);

} // namespace Plc
