// Connection lines: the decision tables checked as data, then every row of the four commands
// played on a ladder with its neighbours.

#include "PlcCoreFixture.h"
#include "PlcElements.h"

#include <set>

using namespace Plc;

namespace {

// Checks the connection-line editor in two ways: the tables behind it are verified as data, and
// every LineCases row is replayed on a freshly cleared ladder. For each row the test places the
// listed neighbours around the target cell, puts the grid's cursor there and runs DrawLine. It
// then checks the stored code, the four neighbours and where the cursor ended. The table tests
// check three things: each command's rules form one block per presence pattern that ends in an
// unconditional rule; arm additions add exactly one arm; and the reach and join code sets agree
// with the shapes' arms. X marks a neighbour slot that is neither placed nor checked.
constexpr uint8_t X = Empty; // no neighbour

// One scenario: a command run at a rung and column, with four neighbour codes placed around the
// target, plus the expected outcome. The test treats any result below zero as one of the NoChange
// values, for which nothing is stored.
struct LineCase {
    const char *name;
    LineCommand command;
    // Stored cells use rungs 1..RungCount and columns 1..7. Rows at rung 1, rung 80 or column 8
    // (the right rail) exercise the missing-neighbour and NoChange paths.
    int rung, column;
    uint8_t above, right, below, left;
    int result;           // stored shape, or NoChange / NoChangeMoveUp / NoChangeMoveDown
    // Each space-separated entry is one of the letters A, R, B or L (above, right, below, left)
    // followed by the decimal code that neighbour must hold afterwards; for example "R22 L22"
    // expects both the right and the left cell to read 22.
    const char *changes;  // neighbours changed: "A22", "R31 L22" ...
};

// Short aliases keep each table row on one line.
constexpr auto Right = LineCommand::Right;
constexpr auto Left = LineCommand::Left;
constexpr auto Up = LineCommand::Up;
constexpr auto Down = LineCommand::Down;

// clang-format off
const LineCase LineCases[] = {
    // Connection right / left
    {"right, nothing around", Right, 10, 3, X, X, X, X, 1, ""},
    {"right, vertical piece on the right", Right, 10, 3, X, 29, X, X, 1, "R31"},
    {"right, corner left and right", Right, 10, 3, X, 25, X, 23, 1, "R22 L22"},
    {"right, piece above does not reach down", Right, 10, 3, 1, X, X, X, 1, ""},
    {"right, corner above reaches down", Right, 10, 3, 23, X, X, X, 26, ""},
    {"right, below reaches up", Right, 10, 3, X, X, 21, X, 25, ""},
    {"right, vertical above and below", Right, 10, 3, 29, X, 29, X, 30, ""},
    {"right, vertical above and below, contact left", Right, 10, 3, 29, X, 29, 0x10, 20, ""},
    {"right, above/below/left, left reaches up and down", Right, 10, 3, 29, X, 29, 31, 31, "L20"},
    {"right, above and left corner", Right, 10, 3, 29, X, X, 24, 24, "L21"},
    {"right, above and plain left", Right, 10, 3, 29, X, X, 1, 21, ""},
    {"right, below and left corner", Right, 10, 3, X, X, 29, 23, 23, "L22"},
    {"right, below and plain left", Right, 10, 3, X, X, 29, 1, 22, ""},
    {"right, above, right vertical, below", Right, 10, 3, 29, 29, 29, X, 20, "R31"},
    {"right, above, plain right, below", Right, 10, 3, 29, 1, 29, X, 30, ""},
    {"right, above and right", Right, 10, 3, 29, 1, X, X, 26, ""},
    {"right, right and below", Right, 10, 3, X, 1, 29, X, 25, ""},
    {"right, above, right, left", Right, 10, 3, 29, 1, X, 1, 21, ""},
    {"right, right, below, left", Right, 10, 3, X, 1, 29, 1, 22, ""},
    {"right, all four", Right, 10, 3, 29, 1, 29, 1, 20, ""},
    {"right, all four, only above reaches", Right, 10, 3, 29, 1, 1, 1, 21, ""},
    {"right, all four, none reaches", Right, 10, 3, 1, 1, 1, 1, 1, ""},
    {"right in rung 80 has no row below", Right, 80, 3, 29, X, X, X, 26, ""},
    {"right in rung 79 sees rung 80", Right, 79, 3, X, X, 29, X, 25, ""},
    {"right in rung 1 has no row above", Right, 1, 3, X, X, 29, X, 25, ""},
    {"right in column 6: a Q coil (code 0) is no neighbour", Right, 10, 6, X, 0x00, X, X, 1, ""},
    {"right in column 6 beside a timer", Right, 10, 6, 29, 0x20, X, X, 26, ""},
    {"left, piece above reaches down", Left, 10, 3, 22, X, X, X, 24, ""},
    {"left, above reaches, right vertical", Left, 10, 3, 29, 29, X, X, 26, "R31"},
    {"left, above reaches, plain right", Left, 10, 3, 29, 1, X, X, 21, ""},
    {"left, below reaches up", Left, 10, 3, X, X, 24, X, 23, ""},
    {"left, above and below", Left, 10, 3, 29, X, 29, X, 31, ""},
    {"left, below only reaches of the two", Left, 10, 3, 1, X, 29, X, 23, ""},
    {"left, right and below", Left, 10, 3, X, 1, 29, X, 22, ""},
    {"left, above, right, below", Left, 10, 3, 29, 1, 29, X, 20, ""},
    {"left, above and left", Left, 10, 3, 29, X, X, 1, 24, ""},
    {"left, below and left", Left, 10, 3, X, X, 29, 1, 23, ""},
    {"left, above, below, left", Left, 10, 3, 29, X, 29, 1, 31, ""},
    {"left, right, below, left", Left, 10, 3, X, 1, 29, 1, 22, ""},
    {"left, all four", Left, 10, 3, 29, 1, 29, 1, 20, ""},
    {"left in column 1 ignores the rail", Left, 10, 1, X, 25, X, X, 1, "R22"},
    {"right on the right rail", Right, 10, 8, 29, X, 29, X, NoChange, ""},
    {"left in the output column", Left, 10, 7, 29, X, 29, 1, NoChange, ""},

    // Draw line up
    {"up, nothing around", Up, 6, 2, X, X, X, X, 29, ""},
    {"up, a line above gains a down arm", Up, 6, 2, 1, X, X, X, 29, "A22"},
    {"up, T above gains a down arm", Up, 6, 2, 21, X, X, X, 29, "A20"},
    {"up, vertical above: the selection moves up", Up, 6, 2, 29, X, X, X, NoChangeMoveUp, ""},
    {"up, a plain line below does not count", Up, 6, 2, X, X, 1, X, 29, ""},
    {"up, below", Up, 6, 2, X, X, 29, X, 29, ""},
    {"up in rung 1 above a vertical", Up, 1, 2, X, X, 29, X, NoChange, ""},
    {"up in rung 1 above a T up", Up, 1, 2, X, X, 21, X, 29, ""},
    {"up, joining contact on the right", Up, 6, 2, X, 0x10, X, X, 26, ""},
    {"up, closed compare contact on the right does not join", Up, 6, 2, X, 0xE0, X, X, 29, ""},
    {"up in column 6 beside a Q coil of code 0", Up, 6, 6, X, 0x00, X, X, 26, ""},
    {"up, above and right", Up, 6, 2, 29, 0x10, X, X, 26, ""},
    {"up, right and below", Up, 6, 2, X, 0x10, 29, X, 30, ""},
    {"up, above, right, below", Up, 6, 2, 29, 0x10, 29, X, 30, ""},
    {"up, above, right, below, right does not join", Up, 6, 2, 29, 0xE0, 29, X, 29, ""},
    {"up, contact on the left", Up, 6, 2, X, X, X, 0x10, 24, ""},
    {"up in rung 1, contact on the left", Up, 1, 2, X, X, X, 0x10, NoChange, ""},
    {"up, left does not join", Up, 6, 2, X, X, X, 27, 29, ""},
    {"up, above and left", Up, 6, 2, 29, X, X, 0x10, 24, ""},
    {"up, right and left both join", Up, 6, 2, X, 0x10, X, 0x10, 21, ""},
    {"up, left joins, right does not", Up, 6, 2, X, 0xE0, X, 0xE0, 20, ""},
    {"up, right joins, left does not", Up, 6, 2, X, 0x10, X, 27, 30, ""},
    {"up, above, right, left joins", Up, 6, 2, 21, 0x10, X, 0x10, 21, "A20"},
    {"up, above, right T, left does not join", Up, 6, 2, 1, 22, X, 27, 29, "A22"},
    {"up, above, right contact, left does not join", Up, 6, 2, 1, 0x10, X, 27, 30, "A22"},
    {"up, below and left", Up, 6, 2, X, X, 29, 0x10, 31, ""},
    {"up, above corner, below, left", Up, 6, 2, 23, X, 29, 0x10, 31, ""},
    {"up, above cross, below, left", Up, 6, 2, 20, X, 29, 0x10, 29, ""},
    {"up, right, below, contact left", Up, 6, 2, X, 0x10, 29, 0x10, 20, ""},
    {"up in rung 1, right, below, contact left", Up, 1, 2, X, 0x10, 21, 0x10, 22, ""},
    {"up, right does not join, below, contact left", Up, 6, 2, X, 0xE0, 29, 0x10, 23, ""},
    {"up, right, below, line left", Up, 6, 2, X, 0xE0, 29, 20, 20, ""},
    {"up in rung 1, right, below, line left", Up, 1, 2, X, 0xE0, 21, 20, 22, ""},
    {"up, right, below, other left", Up, 6, 2, X, 0x10, 29, 27, 26, ""},
    {"up, right, below, other left, right does not join", Up, 6, 2, X, 0xE0, 29, 27, 29, ""},
    {"up, all four", Up, 6, 2, 29, 0x10, 29, 0x10, 20, ""},
    {"up, all four, right does not join", Up, 6, 2, 29, 0xE0, 29, 0x10, 31, ""},
    {"up in column 3", Up, 6, 3, X, X, X, X, NoChange, ""},
    {"up on the right rail", Up, 6, 8, X, X, X, X, NoChange, ""},

    // Draw line down
    {"down, nothing around", Down, 6, 2, X, X, X, X, 29, ""},
    {"down, only a line below: it stays a line", Down, 6, 2, X, X, 1, X, 29, ""},
    {"down, only a corner below gains an up arm", Down, 6, 2, X, X, 25, X, 29, "B30"},
    {"down in rung 1 above a corner", Down, 1, 2, X, X, 23, X, NoChange, "B31"},
    {"down in rung 1 above a vertical: the selection moves down", Down, 1, 2, X, X, 29, X, NoChangeMoveDown, ""},
    {"down in rung 1 above a line", Down, 1, 2, X, X, 1, X, NoChangeMoveDown, ""},
    {"down, vertical above", Down, 6, 2, 29, X, X, X, 29, ""},
    {"down, a line above does not count", Down, 6, 2, 1, X, X, X, 29, ""},
    {"down, joining right", Down, 6, 2, X, 0x10, X, X, 25, ""},
    {"down, right corner 24 does not join", Down, 6, 2, X, 24, X, X, 29, ""},
    {"down, right corner 25", Down, 6, 2, X, 25, X, X, 25, ""},
    {"down, above and right T up", Down, 6, 2, 29, 21, X, X, 26, ""},
    {"down, above and right contact", Down, 6, 2, 29, 0x10, X, X, 30, ""},
    {"down, above and right not joining", Down, 6, 2, 29, 0xE0, X, X, 29, ""},
    {"down, right and below", Down, 6, 2, X, 0x10, 29, X, 25, ""},
    {"down, above, right contact, below", Down, 6, 2, 29, 0x10, 29, X, 30, ""},
    {"down, above, right T, line below", Down, 6, 2, 29, 21, 1, X, 29, "B21"},
    {"down, above, right T, vertical below", Down, 6, 2, 29, 21, 29, X, 25, ""},
    {"down, joining left", Down, 6, 2, X, X, X, 0x10, 23, ""},
    {"down, above reaching down, left T", Down, 6, 2, 29, X, X, 21, 31, ""},
    {"down, above not reaching down, left contact", Down, 6, 2, 27, X, X, 0x10, 23, ""},
    {"down, above, left does not join", Down, 6, 2, 29, X, X, 27, 29, ""},
    {"down, right and left join", Down, 6, 2, X, 0x10, X, 0x10, 22, ""},
    {"down, left joins, right does not", Down, 6, 2, X, 0xE0, X, 0x10, 20, ""},
    {"down, right joins, left does not", Down, 6, 2, X, 0x10, X, 27, 30, ""},
    {"down, T above, right, left", Down, 6, 2, 22, 0x10, X, 0x10, 20, ""},
    {"down, T above, vertical right, left", Down, 6, 2, 22, 29, X, 0x10, 20, ""},
    {"down, vertical above, right, left", Down, 6, 2, 29, 0x10, X, 0x10, 22, ""},
    {"down, above, vertical right, left does not join", Down, 6, 2, 29, 29, X, 27, 25, ""},
    {"down, above, right not joining, left does not join", Down, 6, 2, 29, 0xE0, X, 27, 29, ""},
    {"down, below and left", Down, 6, 2, X, X, 29, 0x10, 23, ""},
    {"down, above, below and left", Down, 6, 2, 29, X, 29, 0x10, 31, ""},
    {"down, right, below, left T", Down, 6, 2, X, 0x10, 29, 21, 22, ""},
    {"down, right, below, other left", Down, 6, 2, X, 0x10, 29, 27, 26, ""},
    {"down, right not joining, below, contact left", Down, 6, 2, X, 0xE0, 29, 0x10, 23, ""},
    {"down, right not joining, below, line left", Down, 6, 2, X, 0xE0, 29, 20, 22, ""},
    {"down, right not joining, below, other left", Down, 6, 2, X, 0xE0, 29, 27, 29, ""},
    {"down, all four, above reaches down", Down, 6, 2, 29, 0x10, 29, 0x10, 20, ""},
    {"down, all four, left does not join", Down, 6, 2, 29, 0x10, 29, 27, 30, ""},
    {"down, all four, right not joining, line below", Down, 6, 2, 29, 0xE0, 1, 0x10, 31, "B21"},
    {"down, all four, right not joining, vertical below", Down, 6, 2, 29, 0xE0, 29, 0x10, 29, ""},
    {"down, all four, above not reaching, left joins", Down, 6, 2, 27, 0x10, 29, 0x10, 22, ""},
    {"down, all four, above not reaching, corner below", Down, 6, 2, 27, 0x10, 23, 27, 25, "B31"},
    {"down, all four, above not reaching, vertical below", Down, 6, 2, 27, 0x10, 29, 27, 26, ""},
    {"down, all four, nothing joins but a line below and left", Down, 6, 2, 27, 0xE0, 1, 0x10, 23, "B21"},
    {"down, all four, nothing joins but a line below", Down, 6, 2, 27, 0xE0, 1, 27, 22, "B21"},
    {"down, all four, nothing joins", Down, 6, 2, 27, 0xE0, 29, 27, 29, ""},
    {"down on the right rail", Down, 6, 8, X, X, X, X, NoChange, ""},
};
// clang-format on

class PlcLines : public PlcCoreTest {};

} // namespace

// Replays every LineCases row and checks, in order, the target cell, the four neighbours and the
// final cursor position.
TEST_F(PlcLines, EveryCase)
{
    for (const LineCase &c : LineCases) {
        // Resetting the whole model for each row keeps one case's cells and modified flag from
        // leaking into the next.
        VarPlc = {};
        const int r = c.rung, col = c.column;
        // Only cells inside the ladder and in columns 1..7 are written, so a case at rung 1, at
        // rung 80 or beside the rail simply lacks that neighbour. Contacts and outputs get number
        // 1 and every other code gets number 0.
        auto place = [&](int rung, int column, uint8_t value) {
            if (value != X && rung >= 1 && rung <= RungCount && column >= 1 && column <= 7)
                put(rung, column, value, IsContactElement(value) || IsOutputElement(value) ? 1 : 0);
        };
        // The order above, right, below, left matches the expected[] and at[] arrays and the
        // letters "ARBL" used below.
        place(r - 1, col, c.above);
        place(r, col + 1, c.right);
        place(r + 1, col, c.below);
        place(r, col - 1, c.left);
        // The grid is built after the cells are placed, and the cursor is set before DrawLine,
        // which works on the current cell.
        TPlcGrid grid;
        grid.setCurrent(r, col);
        grid.DrawLine(c.command);

        // A stored shape must leave the cell's number at 0 and mark the program modified.
        if (c.result >= 0) {
            EXPECT_EQ(code(r, col), c.result) << c.name;
            EXPECT_EQ(cell(r, col).number(), 0) << c.name;
            EXPECT_TRUE(VarPlc.PlcModified) << c.name;
        } else if (col >= 1 && col <= 7) {
            EXPECT_EQ(code(r, col), Empty) << c.name << ": nothing stored";
        }
        // Neighbours: changed as listed, the others as they were.
        uint8_t expected[4] = {c.above, c.right, c.below, c.left};
        const QStringList changes = QString::fromLatin1(c.changes).split(u' ', Qt::SkipEmptyParts);
        for (const QString &change : changes) {
            // The first letter picks the slot by its position in "ARBL" and the rest is the
            // decimal code, so "L22" sets expected[3] to 22.
            const int index = QStringLiteral("ARBL").indexOf(change.at(0));
            expected[index] = uint8_t(change.mid(1).toInt());
        }
        const int at[4][2] = {{r - 1, col}, {r, col + 1}, {r + 1, col}, {r, col - 1}};
        for (int i = 0; i < 4; ++i) {
            const auto [nr, nc] = at[i];
            // Neighbours that fall off the ladder or were never placed (X) are skipped.
            if (nr < 1 || nr > RungCount || nc < 1 || nc > 7 || expected[i] == X)
                continue;
            EXPECT_EQ(code(nr, nc), expected[i]) << c.name << ": neighbour " << "ARBL"[i];
        }
        // The cursor advances in the command's direction after a stored shape.
        int row = r, column = col;
        // After a stored shape, Right wraps from column 7 to column 1 on the same rung, Left wraps
        // from column 1 to column 7 of the rung above, Up stops at rung 1 and Down stops at rung
        // 80. For example, Left at rung 10, column 1 ends at rung 9, column 7.
        if (c.result >= 0) {
            switch (c.command) {
            case LineCommand::Right:
                column = col < 7 ? col + 1 : 1;
                break;
            case LineCommand::Left:
                column = col > 1 ? col - 1 : 7;
                row = col > 1 ? r : r - 1;
                break;
            case LineCommand::Up:
                row = r > 1 ? r - 1 : 1;
                break;
            case LineCommand::Down:
                row = r < 80 ? r + 1 : 80;
                break;
            }
        } else if (c.result == NoChangeMoveUp) {
            row = r - 1;
        } else if (c.result == NoChangeMoveDown) {
            row = r + 1;
        }
        EXPECT_EQ(grid.row(), row) << c.name;
        EXPECT_EQ(grid.column(), column) << c.name;
    }
}

// Walks each command's rule list in order, grouping consecutive rules by presence value. A new
// group may start only after a rule whose all and none are both zero, a presence value may not
// reappear once its group has closed, and sixteen distinct values must appear.
TEST_F(PlcLines, EveryPresencePatternOfEveryCommandEndsWithAnUnconditionalRule)
{
    for (LineCommand command : {Right, Left, Up, Down}) {
        std::set<uint8_t> closed;
        uint8_t current = 0xFF;
        // Starts true so that opening the first group passes the check.
        bool lastUnconditional = true;
        for (const LineRule &rule : LineRules(command)) {
            if (rule.presence != current) {
                EXPECT_TRUE(lastUnconditional) << int(command) << " pattern " << int(current);
                EXPECT_EQ(closed.count(rule.presence), 0u) << "one block of rules per pattern";
                closed.insert(rule.presence);
                current = rule.presence;
            }
            // A rule with no all or none condition matches every neighbourhood of its pattern, so
            // it has to be the one that closes the block.
            lastUnconditional = rule.all == 0 && rule.none == 0;
        }
        // The final block must close the same way, since no later pattern change triggers the
        // check for it.
        EXPECT_TRUE(lastUnconditional);
        EXPECT_EQ(closed.size(), 16u) << "all sixteen presence patterns of command " << int(command);
    }
}

// For each arm table, every from code must be a shape lacking that table's arm, and its to code
// must have exactly from's arms plus that one.
TEST_F(PlcLines, ArmAdditionsGiveTheShapeWithTheArmAdded)
{
    struct Table {
        const ArmTable &table;
        uint8_t arm;
    };
    // Each table is paired with the arm it is expected to add.
    const Table tables[] = {{GainRightArm, ArmRight}, {GainLeftArm, ArmLeft}, {GainDownArm, ArmDown}, {GainUpArm, ArmUp}};
    for (const Table &t : tables) {
        for (const ArmAddition &addition : t.table) {
            const ShapeElement *from = ShapeElementOf(addition.from);
            const ShapeElement *to = ShapeElementOf(addition.to);
            ASSERT_TRUE(from && to);
            EXPECT_EQ(from->arms & t.arm, 0) << int(addition.from) << " lacks the arm";
            EXPECT_EQ(from->arms | t.arm, to->arms) << int(addition.from) << " -> " << int(addition.to);
        }
        // AddArm returns a contact code such as 0x10 unchanged, whichever table is used.
        EXPECT_EQ(AddArm(t.table, 0x10), 0x10) << "a contact never changes";
    }
}

// Over all 256 codes, a code without a shape element reaches neither up nor down. Shape::LineUp
// never reaches down and Shape::LineDown never reaches up, even though each has that arm.
TEST_F(PlcLines, CodeSetsAgreeWithTheShapesArms)
{
    for (int code = 0; code < 256; ++code) {
        const ShapeElement *shape = ShapeElementOf(uint8_t(code));
        const bool down = shape && (shape->arms & ArmDown) && code != Shape::LineUp;
        const bool up = shape && (shape->arms & ArmUp) && code != Shape::LineDown;
        EXPECT_EQ(InReachesDown(uint8_t(code)), down) << code;
        EXPECT_EQ(InReachesUp(uint8_t(code)), up) << code;
        // The wide left join holds exactly for contact-like and line-like codes.
        EXPECT_EQ(InJoinsLeftWide(uint8_t(code)), InContactLike(uint8_t(code)) || InLineLike(uint8_t(code))) << code;
    }
}
