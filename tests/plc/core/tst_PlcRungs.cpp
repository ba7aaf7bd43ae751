// Inserting, deleting and clearing rungs: every rung moves with its cells, blocks keep their
// usage, and nothing that is not empty is lost without a question.

#include "PlcCoreFixture.h"

using namespace Plc;

namespace {

// Fixture that fills rungs with recognisable cells and reads them back after rungs move.
class PlcRungs : public PlcCoreTest {
protected:
    // Rung r holds input r (number r % 6 + 1) in cell 1, so every rung can be recognised.
    void numberRungs(int last)
    {
        for (int r = 1; r <= last; ++r)
            put(r, 1, 0x10, r % 6 + 1, QStringLiteral("rung %1").arg(r));
    }
    // Reads the symbol of cell 1, which numberRungs sets to "rung r", to tell where a rung ended
    // up.
    static QString tag(int rung) { return CellSymbol(VarPlc.cell(rung, 1)); }
};

} // namespace

TEST_F(PlcRungs, InsertingAtTheLastRungOrOutsideIsRefused)
{
    numberRungs(80);
    // Snapshot taken so the test can prove that a refused insert changes no cell.
    const PlcLadderCells before = VarPlc.PlcLadder;
    TPlcGrid grid;
    for (int rung : {80, 0, 81}) {
        // Cleared on each pass so that every rung number must produce exactly one message.
        messages.clear();
        grid.InsertRung(rung);
        EXPECT_EQ(messages.texts(), QStringList{rung == 80 ? QStringLiteral("Not possible to insert rung at this position!")
                                                           : QStringLiteral("Row selected out of range!")});
    }
    EXPECT_EQ(VarPlc.PlcLadder, before);
    EXPECT_FALSE(VarPlc.PlcModified);
}

TEST_F(PlcRungs, InsertingAtRung1DropsTheLastRungsTimerAfterAsking)
{
    numberRungs(79);
    // Rung 80 holds timer T3 in the output column. Inserting must drop it and free T3.
    put(80, 7, 0x20, 3);
    put(40, 7, 0xA0, 6, QStringLiteral("Level high"));
    // A setting byte is set so the test can check the whole cell moves, not only its code and
    // number.
    cell(40, 7)[5] = 0x42; // a setting of the compare block
    TPlcGrid grid;
    // The answer is queued before InsertRung, which asks its question while it runs.
    messages.answer(MessageButton::Yes);
    grid.InsertRung(1);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Inserting a new rung here will automatically remove the "
                                                           "contents of the last rung, continue?")});
    EXPECT_FALSE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Timer, 3)) << "T3 fell off the end and is free";
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(code(1, c), Empty) << c;
    // ASSERT stops at the first rung out of place instead of reporting all 79.
    for (int r = 2; r <= 80; ++r)
        ASSERT_EQ(tag(r), QStringLiteral("rung %1").arg(r - 1));
    EXPECT_EQ(code(41, 7), 0xA0);
    EXPECT_EQ(cell(41, 7).number(), 6);
    EXPECT_EQ(cell(41, 7)[5], 0x42);
    EXPECT_EQ(CellSymbol(cell(41, 7)), QStringLiteral("Level high"));
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Compare, 6)) << "a moved block stays used";
    // The picture moves with the block to rung 41, and rung 40 is left with none.
    EXPECT_EQ(grid.picture(41, 7), Picture::CompareInactive);
    EXPECT_EQ(grid.picture(40, 7), Picture::None);
    // After the insert the cursor sits on the new, empty rung 1, at column 1.
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.column(), 1);
    EXPECT_TRUE(VarPlc.PlcModified);
    EXPECT_FALSE(VarPlc.PlcLoading);
}

TEST_F(PlcRungs, InsertingAsksAlsoWhenTheLastRungHoldsOnlyContacts)
{
    // Rung 80 holds only a contact in column 3, and the question is still asked.
    put(80, 3, 0x90, 2);
    put(79, 7, 0x10, 1);
    TPlcGrid grid;
    messages.answer(MessageButton::No);
    grid.InsertRung(10);
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(code(80, 3), 0x90) << "No keeps everything";
    EXPECT_EQ(code(79, 7), 0x10);
    EXPECT_FALSE(VarPlc.PlcModified);

    // A last rung with nothing in it goes without a question.
    VarPlc = {};
    put(79, 7, 0x10, 1);
    messages.clear();
    grid.InsertRung(10);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(code(80, 7), 0x10);
}

TEST_F(PlcRungs, DeletingARungMovesTheRestUpAndEmptiesTheLast)
{
    numberRungs(80);
    put(6, 7, 0x60, 2);
    TPlcGrid grid;
    messages.answer(MessageButton::Yes);
    // Rung 5 is deleted. Rung 6 with counter C2 moves up to 5, and C2 stays used.
    grid.DeleteRung(5);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(tag(r), QStringLiteral("rung %1").arg(r));
    for (int r = 5; r <= 79; ++r)
        ASSERT_EQ(tag(r), QStringLiteral("rung %1").arg(r + 1));
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(code(80, c), Empty);
    EXPECT_EQ(code(5, 7), 0x60);
    EXPECT_TRUE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Counter, 2));
    // The cursor goes to the rung above the deleted one, here rung 4.
    EXPECT_EQ(grid.row(), 4);
    EXPECT_EQ(grid.column(), 1);

    grid.DeleteRung(1);
    // Deleting rung 1 leaves the cursor on rung 1, since no rung lies above it.
    EXPECT_EQ(grid.row(), 1);
}

// Each case gives the output to place on rung 7, the answer, and whether a question, the deletion
// and a freed C2 are expected.
struct DeleteCase {
    const char *what;
    uint8_t output;
    int number;
    MessageButton answer;
    bool asked;
    bool deleted;
    bool counterFree;
};

TEST_F(PlcRungs, DeletingARungAsksWhenItIsNotEmpty)
{
    const DeleteCase cases[] = {
        {"counter C2, Yes", 0x60, 2, MessageButton::Yes, true, true, true},
        {"counter C2, No", 0x60, 2, MessageButton::No, true, false, false},
        {"coil only", 0x10, 1, MessageButton::Yes, true, true, false},
        {"empty rung", Empty, 0, MessageButton::No, false, true, false},
    };
    for (const DeleteCase &c : cases) {
        VarPlc = {};
        messages.clear();
        if (c.output != Empty)
            put(7, 7, c.output, c.number);
        // The marker on rung 8 reaches rung 7 only if rung 7 was deleted, which is how the deleted
        // column is checked.
        put(8, 1, 0x10, 4);
        TPlcGrid grid;
        messages.answer(c.answer);
        grid.DeleteRung(7);
        EXPECT_EQ(!messages.texts().isEmpty(), c.asked) << c.what;
        EXPECT_EQ(cell(7, 1).number() == 4, c.deleted) << c.what;
        // When no counter is placed, C2 was never used, so it is expected to be free whatever the
        // answer.
        EXPECT_EQ(!BlockUsed(VarPlc.PlcBlockUsage, BlockKind::Counter, 2), c.counterFree || c.output != 0x60) << c.what;
    }
}

TEST_F(PlcRungs, ClearingARungFreesItsBlockAndMarksTheProgram)
{
    put(12, 1, 0x10, 1);
    // The three-argument put places a cell with code 1 in column 2.
    put(12, 2, 1);
    put(12, 7, 0x70, 3);
    TPlcGrid grid;
    EXPECT_FALSE(grid.rungIsEmpty(12));
    grid.ClearRung(12);
    EXPECT_TRUE(grid.rungIsEmpty(12));
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(grid.picture(12, c), Picture::None);
    // Clearing frees AddSubtract block 3, which the output cell used.
    EXPECT_FALSE(BlockUsed(VarPlc.PlcBlockUsage, BlockKind::AddSubtract, 3));
    EXPECT_TRUE(VarPlc.PlcModified);

    VarPlc.PlcModified = false;
    // Rung 13 was never filled.
    grid.ClearRung(13);
    EXPECT_FALSE(VarPlc.PlcModified) << "clearing an empty rung changes nothing";
    put(14, 2, 0); // code 0 on the input side carries nothing
    EXPECT_TRUE(grid.rungIsEmpty(14));
    put(14, 7, 0x00, 9); // code 0 in the output cell is a Q coil
    EXPECT_FALSE(grid.rungIsEmpty(14));
}
