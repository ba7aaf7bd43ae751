// Live I/O display: which picture each element cell shows for the states the drive reported.

#include "PlcCoreFixture.h"

using namespace Plc;

namespace {

// Tests how the grid picks each cell's picture from the live states the drive reported. The
// fixture fills a ladder with contacts, coils, blocks and a line, then draws it once. Each test
// sets VarPlc's live contact and coil states, calls PaintLiveStates and reads back the pictures.
// It also reads the shown-state copies that painting records and that RequestLiveRepaint inverts.
class PlcLive : public PlcCoreTest {
protected:
    void SetUp() override
    {
        PlcCoreTest::SetUp();
        put(1, 1, 0x10, 1);  // I1 open
        put(1, 3, 0x90, 1);  // I1 closed
        put(2, 5, 0x10, 1);  // I1 open, a later rung
        put(2, 1, 0x90, 2);  // I2 closed
        put(3, 1, 0x09, 1);  // D1 open
        put(3, 3, 0x0A, 1);  // D1 closed
        put(4, 1, 0x70, 2);  // Q contact 2
        put(4, 3, 0x70, 3);  // Q contact 3: no such output
        put(4, 7, 0x80, 10); // Q coil of output 2
        put(5, 7, 0x00, 3);  // Q coil with a number below 9
        put(6, 7, 0x50, 4);  // M4 coil
        put(7, 7, 0x20, 1);  // T1 block
        put(8, 7, 0xB0, 2);  // MD2 block
        put(9, 2, 1);        // a line
        // Draws the ordinary pictures once, so the live paints in the tests start from a drawn
        // ladder.
        grid.RedrawAll();
    }
    // Built with the fixture before SetUp fills the cells; the RedrawAll in SetUp brings it up to
    // date.
    TPlcGrid grid;
};

} // namespace

// One row: whether the drive is online, the five states fed in, and the picture expected at each
// fixture cell.
struct LiveCase {
    const char *situation;
    bool online;
    bool input1, input2, output2, m4, t1;
    Picture i1Open, i1Closed, i2Closed, dOpen, dClosed, q2Contact, q3Contact, q2Coil, m4Coil, t1Block;
};

TEST_F(PlcLive, PicturesFollowTheStates)
{
    using P = Picture;
    // Online, an open contact turns active while its state is on, and a closed contact shows
    // closed-active while its state is off. Offline, the same shapes appear without the active
    // variants, and coils and blocks stay inactive whatever their states.
    const LiveCase cases[] = {
        {"online, all on", true, true, true, true, true, true, P::ContactOpenActive, P::ContactOpen, P::ContactOpen,
         P::ContactOpenActive, P::ContactOpen, P::ContactOpenActive, P::ContactOpen, P::RelayActive, P::FlagActive,
         P::TimerActive},
        {"online, all off", true, false, false, false, false, false, P::ContactOpen, P::ContactClosedActive,
         P::ContactClosedActive, P::ContactOpen, P::ContactClosedActive, P::ContactOpen, P::ContactOpen,
         P::RelayInactive, P::FlagInactive, P::TimerInactive},
        {"offline, states left on", false, true, true, true, true, true, P::ContactOpen, P::ContactOpen,
         P::ContactOpen, P::ContactOpen, P::ContactOpen, P::ContactOpen, P::ContactOpen, P::RelayInactive,
         P::FlagInactive, P::TimerInactive},
        {"offline, states off", false, false, false, false, false, false, P::ContactOpen, P::ContactClosed,
         P::ContactClosed, P::ContactOpen, P::ContactClosed, P::ContactOpen, P::ContactOpen, P::RelayInactive,
         P::FlagInactive, P::TimerInactive},
    };
    for (const LiveCase &c : cases) {
        VarPlc.PlcLiveState.set(LiveKind::I, 1, c.input1);
        VarPlc.PlcLiveState.set(LiveKind::I, 2, c.input2);
        VarPlc.PlcLiveState.set(LiveKind::Q, 2, c.output2);
        VarPlc.PlcLiveState.set(LiveKind::Q, 3, true); // ignored: Q has two outputs
        VarPlc.PlcLiveCoilState.set(LiveKind::Q, 2, c.output2);
        VarPlc.PlcLiveCoilState.set(LiveKind::Q, 1, true); // would light a coil numbered 9
        VarPlc.PlcLiveCoilState.set(LiveKind::M, 4, c.m4);
        VarPlc.PlcLiveCoilState.set(LiveKind::T, 1, c.t1);
        // Returns true because the fixture ladder holds elements to draw.
        EXPECT_TRUE(grid.PaintLiveStates(c.online)) << c.situation;
        EXPECT_EQ(grid.picture(1, 1), c.i1Open) << c.situation;
        EXPECT_EQ(grid.picture(2, 5), c.i1Open) << c.situation;
        EXPECT_EQ(grid.picture(1, 3), c.i1Closed) << c.situation;
        EXPECT_EQ(grid.picture(2, 1), c.i2Closed) << c.situation;
        // D1 has no state of its own here; it is expected to follow input 1.
        EXPECT_EQ(grid.picture(3, 1), c.dOpen) << c.situation << ": D1 follows input 1";
        EXPECT_EQ(grid.picture(3, 3), c.dClosed) << c.situation;
        EXPECT_EQ(grid.picture(4, 1), c.q2Contact) << c.situation;
        EXPECT_EQ(grid.picture(4, 3), c.q3Contact) << c.situation;
        EXPECT_EQ(grid.picture(4, 7), c.q2Coil) << c.situation << ": coil number 10 is output 2";
        EXPECT_EQ(grid.picture(5, 7), Picture::RelayInactive) << c.situation << ": coil number 3 has no state";
        EXPECT_EQ(grid.picture(6, 7), c.m4Coil) << c.situation;
        EXPECT_EQ(grid.picture(7, 7), c.t1Block) << c.situation;
        EXPECT_EQ(grid.picture(9, 2), Picture::Shape) << c.situation;
        // After painting, the shown states record what was drawn for input 1 and output 2.
        EXPECT_EQ(VarPlc.PlcShownContactState.value(LiveKind::I, 1), c.input1) << c.situation;
        EXPECT_EQ(VarPlc.PlcShownCoilState.value(LiveKind::Q, 2), c.output2) << c.situation;
    }
}

// The MD block is repainted only when its live coil state differs from the shown one. A block
// redrawn inactive by an edit therefore stays inactive until the shown state is made to differ.
TEST_F(PlcLive, AMultiplyDivideBlockIsRedrawnOnlyWhenItsStateChanged)
{
    VarPlc.PlcLiveCoilState.set(LiveKind::MD, 2, true);
    grid.PaintLiveStates(true);
    EXPECT_EQ(grid.picture(8, 7), Picture::MultDivActive);

    // An edit redraws the block inactive; the unchanged state leaves that picture.
    grid.setCurrent(8, 7);
    // Repaints the current cell with its ordinary inactive picture while the shown coil state
    // still matches the live one.
    grid.PaintCell(0xB0, 2, true);
    EXPECT_EQ(grid.picture(8, 7), Picture::MultDivInactive);
    grid.PaintLiveStates(true);
    EXPECT_EQ(grid.picture(8, 7), Picture::MultDivInactive);

    // What the status timer does after a repaint request: the shown states become the inverse.
    grid.RequestLiveRepaint();
    EXPECT_TRUE(VarPlc.PlcLiveRepaintPending);
    // Inverting the shown coil states against the live ones makes every coil differ, so the next
    // paint redraws the block active.
    VarPlc.PlcShownCoilState.invertFrom(VarPlc.PlcLiveCoilState);
    grid.PaintLiveStates(true);
    EXPECT_EQ(grid.picture(8, 7), Picture::MultDivActive);
}

TEST_F(PlcLive, ARepaintRequestInvertsTheShownInputsAndOutputs)
{
    VarPlc.PlcLiveState.set(LiveKind::I, 3, true);
    VarPlc.PlcLiveState.set(LiveKind::M, 3, true);
    VarPlc.PlcShownContactState.set(LiveKind::M, 3, true);
    grid.RequestLiveRepaint();
    EXPECT_FALSE(VarPlc.PlcShownContactState.value(LiveKind::I, 3));
    EXPECT_TRUE(VarPlc.PlcShownContactState.value(LiveKind::I, 4));
    EXPECT_TRUE(VarPlc.PlcShownContactState.value(LiveKind::Q, 1));
    EXPECT_TRUE(VarPlc.PlcShownContactState.value(LiveKind::M, 3)) << "other kinds are left alone";
}

// Uses no fixture ladder: with only a shape code in one cell there is no element, so
// PaintLiveStates reports nothing drawn. VarPlc is cleared before and after because this plain
// test shares the global model.
TEST(PlcLiveEmpty, ALadderWithoutElementsDrawsNothing)
{
    VarPlc = {};
    VarPlc.cell(3, 2)[0] = 29;
    TPlcGrid grid;
    EXPECT_FALSE(grid.PaintLiveStates(true));
    VarPlc = {};
}
