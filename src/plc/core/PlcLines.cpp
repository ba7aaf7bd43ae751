/*
 * Works out what a line command (Right, Left, Up or Down) puts into a ladder cell and how its
 * neighbours change. ComputeLine reads the four neighbour codes, turns those counted as present
 * into a presence mask, and turns their codes into condition flags. It then takes the result of
 * the first rule in the command's table whose presence equals the mask, whose all flags are set
 * and whose none flags are clear. Last, it runs the present neighbours through the arm tables so
 * they gain an arm toward the new piece, reporting Empty for each neighbour left as it is.
 */
#include "PlcLines.h"

#include <algorithm>
#include <initializer_list>

namespace Plc {

namespace {

// A linear search, since each set holds only a few codes.
bool In(uint8_t code, std::initializer_list<uint8_t> set)
{
    return std::find(set.begin(), set.end(), code) != set.end();
}

// Presence pattern written as "ARBL": a letter for a present neighbour, '-' for an absent one.
constexpr uint8_t P(const char (&pattern)[5])
{
    // P("A-B-") gives HasAbove | HasBelow; any character other than the expected letter means that
    // neighbour is absent.
    return uint8_t((pattern[0] == 'A' ? HasAbove : 0) | (pattern[1] == 'R' ? HasRight : 0) |
                   (pattern[2] == 'B' ? HasBelow : 0) | (pattern[3] == 'L' ? HasLeft : 0));
}

// A rule of presence, required flags, forbidden flags and result; the forbidden set defaults to
// empty.
constexpr LineRule R(uint8_t presence, uint32_t all, int result, uint32_t none = 0)
{
    return {presence, all, none, result};
}

// clang-format off
constexpr LineRule ConnectionRight[] = {
    R(P("----"), 0, 1),
    R(P("A---"), UA, 26), R(P("A---"), 0, 1),
    R(P("-R--"), 0, 1),
    R(P("AR--"), UA, 26), R(P("AR--"), 0, 1),
    R(P("--B-"), DA, 25), R(P("--B-"), 0, 1),
    R(P("A-B-"), DA | UA, 30), R(P("A-B-"), DA, 25), R(P("A-B-"), UA, 26), R(P("A-B-"), 0, 1),
    R(P("-RB-"), DA, 25), R(P("-RB-"), 0, 1),
    R(P("ARB-"), UA | DA | RV, 20), R(P("ARB-"), UA | DA, 30), R(P("ARB-"), UA, 21), R(P("ARB-"), DA, 22),
    R(P("ARB-"), 0, 1),
    R(P("---L"), 0, 1),
    R(P("A--L"), UA | LV, 24), R(P("A--L"), UA, 21), R(P("A--L"), 0, 1),
    R(P("-R-L"), 0, 1),
    R(P("AR-L"), UA, 21), R(P("AR-L"), 0, 1),
    R(P("--BL"), DA | LV, 23), R(P("--BL"), DA, 22), R(P("--BL"), 0, 1),
    R(P("A-BL"), UA | DA | LV, 31), R(P("A-BL"), UA | DA, 20), R(P("A-BL"), UA, 24), R(P("A-BL"), DA, 23),
    R(P("A-BL"), 0, 1),
    R(P("-RBL"), DA, 22), R(P("-RBL"), 0, 1),
    R(P("ARBL"), UA | DA, 20), R(P("ARBL"), UA, 21), R(P("ARBL"), DA, 22), R(P("ARBL"), 0, 1),
};

// As in every table here, the rules for one presence run from specific to a flagless fallback, so
// order decides. For above and left ("A--L"), UA gives 24 and anything else gives 1.
constexpr LineRule ConnectionLeft[] = {
    R(P("----"), 0, 1),
    R(P("A---"), UA, 24), R(P("A---"), 0, 1),
    R(P("-R--"), 0, 1),
    R(P("AR--"), UA | RV, 26), R(P("AR--"), UA, 21), R(P("AR--"), 0, 1),
    R(P("--B-"), DA, 23), R(P("--B-"), 0, 1),
    R(P("A-B-"), UA, 31), R(P("A-B-"), DA, 23), R(P("A-B-"), 0, 1),
    R(P("-RB-"), DA, 22), R(P("-RB-"), 0, 1),
    R(P("ARB-"), UA | DA, 20), R(P("ARB-"), UA, 21), R(P("ARB-"), DA, 22), R(P("ARB-"), 0, 1),
    R(P("---L"), 0, 1),
    R(P("A--L"), UA, 24), R(P("A--L"), 0, 1),
    R(P("-R-L"), 0, 1),
    R(P("AR-L"), UA, 21), R(P("AR-L"), 0, 1),
    R(P("--BL"), DA, 23), R(P("--BL"), 0, 1),
    R(P("A-BL"), UA | DA, 31), R(P("A-BL"), UA, 24), R(P("A-BL"), DA, 23), R(P("A-BL"), 0, 1),
    R(P("-RBL"), DA, 22), R(P("-RBL"), 0, 1),
    R(P("ARBL"), UA | DA, 20), R(P("ARBL"), UA, 21), R(P("ARBL"), DA, 22), R(P("ARBL"), 0, 1),
};

// Example: a left neighbour alone that joins right gives 24, except on rung 1, where the earlier
// JL | Rung1 rule gives NoChange.
constexpr LineRule LineUp[] = {
    R(P("----"), 0, 29),
    R(P("A---"), UTakesDown, 29), R(P("A---"), 0, NoChangeMoveUp),
    R(P("-R--"), JR, 26), R(P("-R--"), 0, 29),
    R(P("AR--"), JR, 26), R(P("AR--"), 0, 29),
    R(P("--B-"), Rung1 | DBlocksUp, NoChange), R(P("--B-"), 0, 29),
    R(P("A-B-"), 0, 29),
    R(P("-RB-"), JR, 30), R(P("-RB-"), 0, 29),
    R(P("ARB-"), JR, 30), R(P("ARB-"), 0, 29),
    R(P("---L"), JL | Rung1, NoChange), R(P("---L"), JL, 24), R(P("---L"), 0, 29),
    R(P("A--L"), JL, 24), R(P("A--L"), 0, 29),
    R(P("-R-L"), JL | JR, 21), R(P("-R-L"), JL, 20), R(P("-R-L"), 0, 30),
    R(P("AR-L"), JL, 21), R(P("AR-L"), JR, 30, R21 | R22), R(P("AR-L"), 0, 29),
    R(P("--BL"), JL, 31), R(P("--BL"), 0, 29),
    R(P("A-BL"), JL | UJoinsDown, 31), R(P("A-BL"), 0, 29),
    R(P("-RBL"), CL | JR | Rung1, 22), R(P("-RBL"), CL | JR, 20), R(P("-RBL"), CL, 23),
    R(P("-RBL"), LL | Rung1, 22), R(P("-RBL"), LL, 20), R(P("-RBL"), JR, 26), R(P("-RBL"), 0, 29),
    R(P("ARBL"), JR, 20), R(P("ARBL"), 0, 31),
};

// Example: a right neighbour 25 alone matches the first "-R--" rule and gives 25. A right
// neighbour 24 joins right but is barred from the second rule by R24, so it falls to 29.
constexpr LineRule LineDown[] = {
    R(P("----"), 0, 29),
    R(P("A---"), 0, 29),
    R(P("-R--"), R25, 25), R(P("-R--"), JR, 25, R24), R(P("-R--"), 0, 29),
    R(P("AR--"), R21, 26), R(P("AR--"), JR, 30), R(P("AR--"), 0, 29),
    R(P("--B-"), Rung1 | DCorner, NoChange), R(P("--B-"), Rung1, NoChangeMoveDown), R(P("--B-"), 0, 29),
    R(P("A-B-"), 0, 29),
    R(P("-RB-"), JR, 25), R(P("-RB-"), 0, 29),
    R(P("ARB-"), JR, 30, R21 | R24), R(P("ARB-"), Dx, 29), R(P("ARB-"), 0, 25),
    R(P("---L"), JL, 23), R(P("---L"), 0, 29),
    R(P("A--L"), JLW | UD, 31), R(P("A--L"), JLW, 23), R(P("A--L"), 0, 29),
    R(P("-R-L"), JL | JR, 22), R(P("-R-L"), JL, 20), R(P("-R-L"), 0, 30),
    R(P("AR-L"), JL | UReachesDown2 | JR, 20), R(P("AR-L"), JL | UReachesDown2 | R29, 20), R(P("AR-L"), JL, 22),
    R(P("AR-L"), JR, 25), R(P("AR-L"), R29, 25), R(P("AR-L"), 0, 29),
    R(P("--BL"), JL, 23), R(P("--BL"), 0, 29),
    R(P("A-BL"), JL, 31), R(P("A-BL"), 0, 29),
    R(P("-RBL"), JR | JLW, 22), R(P("-RBL"), JR, 26), R(P("-RBL"), CL, 23), R(P("-RBL"), LL, 22),
    R(P("-RBL"), 0, 29),
    R(P("ARBL"), UD | JR | JLW, 20), R(P("ARBL"), UD | JR, 30), R(P("ARBL"), UD | Dx | JLW, 31),
    R(P("ARBL"), UD, 29), R(P("ARBL"), JR | JLW, 22), R(P("ARBL"), JR | Dx, 25), R(P("ARBL"), JR, 26),
    R(P("ARBL"), Dx | JLW, 23), R(P("ARBL"), Dx, 22), R(P("ARBL"), 0, 29),
};
// clang-format on

bool Present(uint8_t code, std::initializer_list<uint8_t> absent)
{
    // The absent set differs by command in ComputeLine.
    return !In(code, absent);
}

} // namespace

// The first entry whose from equals the code gives its to; a code with no entry comes back
// unchanged, which ComputeLine reads as no change.
uint8_t AddArm(const ArmTable &table, uint8_t code)
{
    for (const ArmAddition &addition : table) {
        if (addition.from == code)
            return addition.to;
    }
    return code;
}

std::span<const LineRule> LineRules(LineCommand command)
{
    switch (command) {
    case LineCommand::Right:
        return ConnectionRight;
    case LineCommand::Left:
        return ConnectionLeft;
    case LineCommand::Up:
        return LineUp;
    case LineCommand::Down:
        return LineDown;
    }
    // For a value outside the four commands, no rule exists, so the outcome keeps its default
    // result.
    return {};
}

// Fixed code sets that ComputeLine turns into the UA, DA, UD, JR, JL, JLW, CL and LL flags.
bool InReachesDown(uint8_t code) { return In(code, {20, 22, 23, 25, 29, 30, 31}); }
bool InReachesUp(uint8_t code) { return In(code, {20, 21, 24, 26, 29, 30, 31}); }
bool InJoinsRight(uint8_t code)
{
    return In(code, {0, 1, 16, 20, 21, 22, 23, 24, 31, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208});
}
bool InJoinsLeft(uint8_t code)
{
    return In(code, {1, 9, 10, 16, 20, 25, 26, 30, 32, 48, 64, 80, 96, 112, 144, 160, 176, 192, 208, 224, 240});
}
bool InJoinsLeftWide(uint8_t code) { return InJoinsLeft(code) || code == 21 || code == 22; }
bool InContactLike(uint8_t code)
{
    return In(code, {1, 9, 10, 16, 32, 48, 64, 80, 96, 112, 144, 160, 176, 192, 208, 224, 240});
}
bool InLineLike(uint8_t code) { return In(code, {20, 21, 22, 25, 26, 30}); }

Neighbours NeighboursOf(const PlcLadderCells &ladder, int rung, int column)
{
    // Positions off the grid read as Empty, so rung 1 has nothing above and the outermost columns
    // lack a side neighbour.
    auto at = [&ladder](int r, int c) -> uint8_t {
        if (r < 1 || r > RungCount || c < FirstCell || c > OutputCell)
            return Empty;
        return ladder[size_t(r - 1)][size_t(c)].code();
    };
    // The order is above, right, below, left, matching the Neighbours fields.
    return {at(rung - 1, column), at(rung, column + 1), at(rung + 1, column), at(rung, column - 1)};
}

bool LineCommandColumn(LineCommand command, int column)
{
    // Horizontal lines act on columns 1..6; vertical ones act only on the link columns 2, 4 and 6.
    if (command == LineCommand::Right || command == LineCommand::Left)
        return column >= 1 && column <= 6;
    return column == 2 || column == 4 || column == 6;
}

LineOutcome ComputeLine(LineCommand command, const PlcLadderCells &ladder, int rung, int column)
{
    LineOutcome outcome;
    // A bad rung or column returns the outcome as default-constructed.
    if (rung < 1 || rung > RungCount || !LineCommandColumn(command, column))
        return outcome;
    const Neighbours n = NeighboursOf(ladder, rung, column);
    const bool horizontal = command == LineCommand::Right || command == LineCommand::Left;

    bool above = false, below = false, right = false, left = false;
    if (horizontal) {
        // Codes 0 and Empty count as no neighbour.
        above = Present(n.above, {0, Empty});
        below = Present(n.below, {0, Empty});
        right = Present(n.right, {0, Empty});
        left = Present(n.left, {0, Empty});
    } else {
        // For Up, a cell below holding 1, 22, 23 or 25 is not counted. For Down, a cell above
        // holding 1, 21, 24 or 26 is not counted.
        above = command == LineCommand::Up ? Present(n.above, {0, Empty}) : Present(n.above, {0, 1, 21, 24, 26, Empty});
        below = command == LineCommand::Up ? Present(n.below, {0, 1, 22, 23, 25, Empty}) : Present(n.below, {0, Empty});
        // The output cell beside column 6 counts whatever it holds (a Q coil has code 0).
        right = column == 6 ? n.right != Empty : Present(n.right, {0, Empty});
        left = Present(n.left, {0, Empty});
    }
    outcome.presence = uint8_t((above ? HasAbove : 0) | (right ? HasRight : 0) | (below ? HasBelow : 0) |
                               (left ? HasLeft : 0));

    uint32_t c = 0;
    auto flag = [&c](bool on, LineCondition condition) {
        if (on)
            c |= condition;
    };
    // Each flag is one bit of the word that rules test with all and none. UA and DA also need the
    // neighbour present; the others look at the code alone.
    flag(above && InReachesDown(n.above), UA);
    flag(below && InReachesUp(n.below), DA);
    flag(In(n.right, {25, 26, 29, 30}), RV);
    flag(In(n.left, {23, 24, 29, 31}), LV);
    flag(InJoinsRight(n.right), JR);
    flag(InJoinsLeft(n.left), JL);
    flag(InJoinsLeftWide(n.left), JLW);
    flag(InContactLike(n.left), CL);
    flag(InLineLike(n.left), LL);
    flag(rung == 1, Rung1);
    flag(InReachesDown(n.above), UD);
    flag(In(n.below, {1, 22, 23, 25}), Dx);
    flag(In(n.above, {1, 21, 24, 26}), UTakesDown);
    flag(In(n.above, {1, 21, 23, 24, 25, 26, 29}), UJoinsDown);
    flag(In(n.above, {20, 22, 23, 25}), UReachesDown2);
    flag(In(n.below, {20, 24, 29, 30, 31}), DBlocksUp);
    flag(In(n.below, {23, 25}), DCorner);
    flag(n.right == 21, R21);
    flag(n.right == 22, R22);
    flag(n.right == 24, R24);
    flag(n.right == 25, R25);
    flag(n.right == 29, R29);
    outcome.conditions = c;

    // Example: Right with presence "A-B-" and both UA and DA set stops at the first "A-B-" rule
    // and gives 30.
    for (const LineRule &rule : LineRules(command)) {
        if (rule.presence == outcome.presence && (c & rule.all) == rule.all && (c & rule.none) == 0) {
            outcome.result = rule.result;
            break;
        }
    }

    // Neighbours gain the arm that reaches the new piece (judged on their codes before the change).
    auto change = [](bool present, const ArmTable &table, uint8_t code) -> uint8_t {
        // An absent neighbour, or one the arm table leaves unchanged, is reported as Empty,
        // meaning untouched.
        if (!present)
            return Empty;
        const uint8_t to = AddArm(table, code);
        return to == code ? Empty : to;
    };
    switch (command) {
    // Horizontal lines add an arm only to the side neighbours.
    case LineCommand::Right:
    case LineCommand::Left:
        outcome.changed.right = change(right, GainLeftArm, n.right);
        outcome.changed.left = change(left, GainRightArm, n.left);
        break;
    // Up changes only the cell above, and Down only the cell below.
    case LineCommand::Up:
        outcome.changed.above = change(above, GainDownArm, n.above);
        break;
    case LineCommand::Down:
        // Alone below, only a corner turns into a T: a plain line or T below stays as it is.
        if (outcome.presence == HasBelow)
            outcome.changed.below = change(below && In(n.below, {23, 25}), GainUpArm, n.below);
        else
            outcome.changed.below = change(below, GainUpArm, n.below);
        break;
    }
    return outcome;
}

} // namespace Plc
