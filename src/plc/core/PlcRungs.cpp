// Rung insertion, deletion and clearing of the ladder grid.

#include "PlcGrid.h"

#include "Messages.h"

namespace Plc {

namespace {

// A cell counts as content only when it is not empty and either sits in the output column or has a
// shape other than Shape::None. A non-empty contact cell with no shape is not content, so a rung
// holding only such cells is treated as empty and is dropped without a question.
bool CarriesSomething(const PlcCell &cell, int column)
{
    if (cell.isEmpty())
        return false;
    return column == OutputCell || cell.code() != Shape::None;
}

bool Confirm(const QString &question)
{
    // Only Yes confirms; closing the dialog or pressing No both count as a refusal.
    return ShowMessageDialog(question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No) ==
           MessageButton::Yes;
}

// Sets PlcLoading for a bulk change of the grid, so that selection handlers and symbol panels
// stay idle until it ends.
class LoadingScope {
public:
    // The destructor clears the flag on every way out of the enclosing function, early returns
    // included.
    explicit LoadingScope(TVarPlc &model)
        : m_model(model)
    {
        m_model.PlcLoading = true;
    }
    ~LoadingScope() { m_model.PlcLoading = false; }

private:
    TVarPlc &m_model;
};

} // namespace

bool TPlcGrid::rungIsEmpty(int rung) const
{
    // A rung outside the ladder reads as empty.
    if (!IsRung(rung))
        return true;
    for (int c = FirstCell; c <= OutputCell; ++c) {
        if (CarriesSomething(m_model.cell(rung, c), c))
            return false;
    }
    return true;
}

void TPlcGrid::moveRung(int from, int to)
{
    for (int c = FirstCell; c <= OutputCell; ++c) {
        // setCurrent comes before PaintCell in each step, since PaintCell is handed no rung or
        // column.
        setCurrent(to, c);
        PlcCell &cell = m_model.cell(to, c);
        cell = m_model.cell(from, c);
        PaintCell(cell.code(), cell.number(), c == OutputCell);
        // The moved output cell's block is marked used again at its new rung. The source rung is
        // left as it was; the caller overwrites or empties it.
        if (c == OutputCell)
            markBlock(m_model.cell(to, c), true);
    }
}

void TPlcGrid::InsertRung(int rung)
{
    if (!IsRung(rung)) {
        ShowMessage(QStringLiteral("Row selected out of range!"));
        return;
    }
    // Nothing lies below the last rung to push down, so inserting there is refused.
    if (rung == RungCount) {
        ShowMessage(QStringLiteral("Not possible to insert rung at this position!"));
        return;
    }
    // Whatever the last rung holds falls off the end: ask before losing it.
    if (!rungIsEmpty(RungCount) &&
        !Confirm(QStringLiteral("Inserting a new rung here will automatically remove the contents of the last rung, "
                                "continue?")))
        return;
    LoadingScope loading(m_model);
    // The rung is copied before the shifts so the loop below empties exactly the cells that held
    // something. The shifts write only rungs below `rung`, so this rung keeps its old content
    // until then.
    const PlcRung kept = m_model.PlcLadder[size_t(rung - 1)];
    // The last rung's block is freed first, because its contents are overwritten by the shift and
    // moveRung only marks blocks that arrive.
    markBlock(m_model.cell(RungCount, OutputCell), false);
    // Inserting at rung 3 moves rung RungCount-1 to RungCount, and so on down to rung 3 into rung
    // 4.
    for (int k = RungCount; k > rung; --k)
        moveRung(k - 1, k);
    for (int c = FirstCell; c <= OutputCell; ++c) {
        if (!kept[size_t(c)].isEmpty())
            emptyCell(rung, c);
    }
    setCurrent(rung, FirstCell);
}

void TPlcGrid::DeleteRung(int rung)
{
    // Unlike InsertRung, a rung out of range is ignored without a message.
    if (!IsRung(rung))
        return;
    if (!rungIsEmpty(rung) && !Confirm(QStringLiteral("Delete entire rung, continue?")))
        return;
    LoadingScope loading(m_model);
    // The deleted rung's block is freed; every shifted rung's block is marked used again by
    // moveRung.
    markBlock(m_model.cell(rung, OutputCell), false);
    for (int k = rung; k < RungCount; ++k)
        moveRung(k + 1, k);
    for (int c = FirstCell; c <= OutputCell; ++c) {
        // After the shift the last rung still holds a copy of its old content, now also in the
        // rung above, so it is emptied here.
        if (!m_model.cell(RungCount, c).isEmpty())
            emptyCell(RungCount, c);
    }
    // Deleting only the last rung moves nothing; the program changed all the same.
    m_model.PlcModified = true;
    // The cursor goes to the rung above, or stays on rung 1 when rung 1 was deleted.
    setCurrent(rung > 1 ? rung - 1 : 1, FirstCell);
}

void TPlcGrid::ClearRung(int rung)
{
    if (!IsRung(rung))
        return;
    // Clearing asks no question and sets no loading flag; the program is marked modified only if
    // some cell actually held something.
    for (int c = FirstCell; c <= OutputCell; ++c) {
        PlcCell &cell = m_model.cell(rung, c);
        if (cell.isEmpty())
            continue;
        if (c == OutputCell)
            markBlock(cell, false);
        emptyCell(rung, c);
        m_model.PlcModified = true;
    }
}

} // namespace Plc
