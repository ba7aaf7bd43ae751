/*
 * Keeps the ladder editor's cursor and one picture per cell in step with the TVarPlc model. Every
 * edit writes bytes into a model cell, marks the program modified and then redraws through
 * PaintCell, which acts on the cell under the cursor and may move the cursor on. Helpers that edit
 * some other cell (repaintNeighbour) therefore move the cursor there and back. Dialogs are reached
 * through the dialogs callbacks and answer through model fields, so edits save the symbols before
 * a dialog and restore them when it is not confirmed. Edits end with RequestLiveRepaint so live
 * states are drawn again.
 */
#include "PlcGrid.h"

#include <algorithm>

namespace Plc {

// Columns 1-6 get the horizontal line tools, and any other column, the output column and the right
// rail included, shows the output block button instead. Even columns 2, 4 and 6 carry vertical
// lines and odd columns 1, 3 and 5 carry contacts, so column 4 gets horizontal and vertical tools
// but no contacts.
TPlcTools ToolsForColumn(int column)
{
    TPlcTools tools;
    tools.horizontal = column >= 1 && column <= 6;
    tools.outputBlockShown = !tools.horizontal;
    tools.vertical = column == 2 || column == 4 || column == 6;
    tools.contacts = column == 1 || column == 3 || column == 5;
    tools.functions = column == OutputCell;
    return tools;
}

// Odd columns 1, 3 and 5 open the contact dialog, the output column opens the output dialog, and
// every other column, the even ones and the right rail, gets the connection menu.
DoubleClickTarget DoubleClickTargetOf(int column)
{
    if (column == 1 || column == 3 || column == 5)
        return DoubleClickTarget::ContactDialog;
    if (column == OutputCell)
        return DoubleClickTarget::OutputDialog;
    return DoubleClickTarget::ConnectionMenu;
}

TPlcGrid::TPlcGrid(TVarPlc &model)
    : m_model(model)
{
    // Pictures start from the model's current cells, so a grid built over a loaded ladder shows it
    // at once.
    RedrawAll();
}

// --- Cursor --------------------------------------------------------------------------------

void TPlcGrid::setCurrent(int row, int column)
{
    // Clamping keeps every cursor move in range: setCurrent(0, 99) lands on rung 1 at the right
    // rail, and a rung past RungCount lands on the last rung.
    m_row = std::clamp(row, 1, RungCount);
    m_column = std::clamp(column, FirstCell, RightRailColumn);
}

PlcCell *TPlcGrid::currentCell()
{
    // The right rail holds no cell, so callers must handle nullptr there.
    return IsCellIndex(m_column) ? &m_model.cell(m_row, m_column) : nullptr;
}

void TPlcGrid::AutoAdvanceRight()
{
    // With auto-advance off the cursor stays put and only the cell information is refreshed, if a
    // callback is set.
    if (!autoAdvanceHorizontal) {
        if (showCellInformation)
            showCellInformation();
        return;
    }
    // Past the output cell the cursor wraps to the first cell of the next rung, and on the last
    // rung it stays. From the right rail it also wraps, since that column is not below OutputCell.
    if (m_column < OutputCell)
        ++m_column;
    else if (m_row < RungCount)
        setCurrent(m_row + 1, FirstCell);
}

void TPlcGrid::AutoAdvanceLeft()
{
    if (!autoAdvanceHorizontal) {
        if (showCellInformation)
            showCellInformation();
        return;
    }
    // Mirrors AutoAdvanceRight: from the first cell it wraps to the output cell of the rung above,
    // and on rung 1 it stays.
    if (m_column > FirstCell)
        --m_column;
    else if (m_row > 1)
        setCurrent(m_row - 1, OutputCell);
}

void TPlcGrid::AutoAdvanceDown()
{
    // Vertical moves never wrap; they stop at rung 1 and at RungCount.
    if (autoAdvanceVertical && m_row < RungCount)
        ++m_row;
}

void TPlcGrid::AutoAdvanceUp()
{
    if (autoAdvanceVertical && m_row > 1)
        --m_row;
}

// --- Drawing -------------------------------------------------------------------------------

Picture TPlcGrid::picture(int rung, int column) const
{
    if (!IsRung(rung) || !IsCellIndex(column))
        return Picture::None;
    // Rungs are 1-based, so rung 1 is array row 0, while the grid column indexes the row directly.
    return m_pictures[size_t(rung - 1)][size_t(column)];
}

void TPlcGrid::setPicture(int rung, int column, Picture picture)
{
    // Writes outside the rungs or onto a rail are ignored without notice.
    if (IsRung(rung) && IsCellIndex(column))
        m_pictures[size_t(rung - 1)][size_t(column)] = picture;
}

void TPlcGrid::PaintCell(uint8_t code, int number, bool outputSide)
{
    Q_UNUSED(number); // the label is read from the cell itself
    PlcCell *cell = currentCell();
    if (!cell)
        return;
    // The code is stored and the modified flag set before a picture is chosen, so even a code with
    // no picture ends up in the model.
    m_model.PlcModified = true;
    (*cell)[0] = code;
    const int rung = m_row, column = m_column;
    // The side decides which element set is accepted: a contact code in the output column, or an
    // output code on the contact side, falls through to the shape test and then to no picture.
    // Only placed elements advance the cursor; shapes leave it where it is.
    if (!outputSide && IsContactElement(code)) {
        setPicture(rung, column, InactivePicture(code, false));
        AutoAdvanceRight();
    } else if (outputSide && IsOutputElement(code)) {
        setPicture(rung, column, InactivePicture(code, true));
        AutoAdvanceRight();
    } else if (IsLineOrShapeCode(code)) {
        // A shape carries no element number, so byte 1 is cleared with it.
        setPicture(rung, column, Picture::Shape);
        (*cell)[1] = 0;
    } else {
        setPicture(rung, column, Picture::None);
    }
}

void TPlcGrid::RetextCells(int column)
{
    Q_UNUSED(column);
    m_model.PlcModified = true;
}

void TPlcGrid::PropagateSymbol(uint8_t code, int number, const QString &symbol, int column)
{
    m_model.PlcModified = true;
    // Only the output column or an input cell selects a side; any other column leaves the cells
    // untouched, although the program is already marked modified.
    const bool outputSide = column == OutputCell;
    if (!outputSide && !IsInputCell(column))
        return;
    const OutputElement *givenOutput = OutputElementOf(code);
    for (int r = 1; r <= RungCount; ++r) {
        for (int c = FirstCell; c <= OutputCell; ++c) {
            // Cells of the other side are skipped, so a contact and a coil with the same number
            // keep separate symbols.
            if (outputSide != (c == OutputCell))
                continue;
            PlcCell &cell = m_model.cell(r, c);
            if (cell.number() != number)
                continue;
            // Same code and number is a match; for output or internal coils any code that maps to
            // the same OutputElement matches too, so all modes of one coil share the symbol.
            bool match = cell.code() == code;
            if (!match && outputSide && givenOutput &&
                (givenOutput->kind == OutputKind::OutputCoil || givenOutput->kind == OutputKind::InternalCoil))
                match = OutputElementOf(cell.code()) == givenOutput; // a coil in any mode
            if (match)
                SetCellSymbol(cell, symbol);
        }
    }
}

void TPlcGrid::repaintNeighbour(int rung, int column, uint8_t code)
{
    // PaintCell works on the cursor's cell and may advance it, so the cursor is moved onto the
    // neighbour and restored afterwards. The neighbour is always painted as a contact-side cell.
    const int row = m_row, col = m_column;
    setCurrent(rung, column);
    PaintCell(code, 0, false);
    setCurrent(row, col);
}

void TPlcGrid::JoinNeighbourConnections()
{
    const int c = m_column;
    // A left neighbour exists from column 2 up to the output cell; it gains a right arm.
    if (c >= 2 && c <= OutputCell) {
        const uint8_t left = m_model.cell(m_row, c - 1).code();
        // Only a code that AddArm actually changed is repainted, so joining an already joined
        // shape does nothing.
        if (const uint8_t joined = AddArm(GainRightArm, left); joined != left)
            repaintNeighbour(m_row, c - 1, joined);
    }
    // A right neighbour is sought only up to column 5, so the cell reached is at most column 6 and
    // never the output cell; it gains a left arm.
    if (c >= FirstCell && c <= 5) {
        const uint8_t right = m_model.cell(m_row, c + 1).code();
        if (const uint8_t joined = AddArm(GainLeftArm, right); joined != right)
            repaintNeighbour(m_row, c + 1, joined);
    }
}

void TPlcGrid::RedrawAll()
{
    // Each cell gets its inactive picture; live states are drawn later by PaintLiveStates.
    for (int r = 1; r <= RungCount; ++r) {
        for (int c = FirstCell; c <= OutputCell; ++c)
            setPicture(r, c, InactivePicture(m_model.cell(r, c).code(), c == OutputCell));
    }
}

// --- Live display --------------------------------------------------------------------------

bool TPlcGrid::liveState(const PlcCell &cell, bool outputSide) const
{
    if (!outputSide) {
        const ContactElement *kind = ContactElementOf(cell.code());
        // A code with no contact element counts as off.
        return kind && m_model.PlcLiveState.value(kind->live, cell.number());
    }
    const OutputElement *kind = OutputElementOf(cell.code());
    if (!kind)
        return false;
    // Q coils are looked up with Output::QCoilNumberOffset taken off the cell number; other kinds
    // use the number as it is.
    const int number = kind->live == LiveKind::Q ? cell.number() - Output::QCoilNumberOffset : cell.number();
    return m_model.PlcLiveCoilState.value(kind->live, number);
}

Picture TPlcGrid::LivePicture(uint8_t code, bool outputSide, bool on, bool online)
{
    if (outputSide) {
        const OutputElement *kind = OutputElementOf(code);
        if (!kind)
            return InactivePicture(code, true);
        // A coil is drawn active only when it is on and the link is online.
        return on && online ? kind->active : kind->inactive;
    }
    if (!IsContactElement(code))
        return InactivePicture(code, false);
    // A picture shows conduction: a closed contact whose element is on is drawn open.
    if (IsClosedContact(code)) {
        // So a closed contact whose element is on is drawn open even offline, while one whose
        // element is off is drawn closed, active only when online.
        if (on)
            return Picture::ContactOpen;
        return online ? Picture::ContactClosedActive : Picture::ContactClosed;
    }
    return on && online ? Picture::ContactOpenActive : Picture::ContactOpen;
}

bool TPlcGrid::PaintLiveStates(bool online)
{
    bool drawn = false;
    // Each redraw feeds the cell's live state and the online flag through LivePicture.
    auto draw = [&](int r, int c, bool outputSide) {
        const PlcCell &cell = m_model.cell(r, c);
        setPicture(r, c, LivePicture(cell.code(), outputSide, liveState(cell, outputSide), online));
    };
    for (int r = 1; r <= RungCount; ++r) {
        for (int c = FirstCell; c <= OutputCell; ++c) {
            const PlcCell &cell = m_model.cell(r, c);
            if (c < OutputCell) {
                const ContactElement *kind = ContactElementOf(cell.code());
                if (!kind)
                    continue;
                draw(r, c, false);
                // Every contact of the same element kind from this rung on is redrawn too, so all
                // cells sharing that kind are repainted when the first of them is met.
                for (int rr = r; rr <= RungCount; ++rr) {
                    for (int cc = FirstCell; cc < OutputCell; ++cc) {
                        if (ContactElementOf(m_model.cell(rr, cc).code()) == kind)
                            draw(rr, cc, false);
                    }
                }
                // The shown state is recorded under the element's live kind and number for
                // comparison with later live states.
                m_model.PlcShownContactState.set(kind->live, cell.number(), liveState(cell, false));
                drawn = true;
            } else {
                const OutputElement *kind = OutputElementOf(cell.code());
                if (!kind)
                    continue;
                const int number =
                    kind->live == LiveKind::Q ? cell.number() - Output::QCoilNumberOffset : cell.number();
                const bool on = liveState(cell, true);
                // Multiply/divide blocks are redrawn only when their state changed.
                if (kind->live == LiveKind::MD && on == m_model.PlcShownCoilState.value(LiveKind::MD, number))
                    continue;
                // Output cells of this and later rungs that hold the same output element are
                // redrawn together.
                for (int rr = r; rr <= RungCount; ++rr) {
                    if (OutputElementOf(m_model.cell(rr, OutputCell).code()) == kind)
                        draw(rr, OutputCell, true);
                }
                // Recording the state is what lets the multiply/divide check above skip an
                // unchanged block on the next pass.
                m_model.PlcShownCoilState.set(kind->live, number, on);
                drawn = true;
            }
        }
    }
    // False means no cell held a contact or output element, or only unchanged multiply/divide
    // blocks were met.
    return drawn;
}

void TPlcGrid::RequestLiveRepaint()
{
    m_model.PlcShownContactState.invertFrom(m_model.PlcLiveState, LiveKind::I);
    m_model.PlcShownContactState.invertFrom(m_model.PlcLiveState, LiveKind::Q);
    m_model.PlcLiveRepaintPending = true;
}

// --- Editing -------------------------------------------------------------------------------

const QString &TPlcGrid::contactSymbol(uint8_t code, int number) const
{
    static const QString none;
    const ContactElement *kind = ContactElementOf(code);
    // An unknown code or a number outside 1 to SymbolEntries gets a reference to the static empty
    // string.
    if (!kind || number < 1 || number > SymbolEntries)
        return none;
    return m_model.PlcContactSymbols[size_t(kind->symbolRow)][size_t(number)];
}

void TPlcGrid::StoreContactCell(int rung, int column)
{
    if (!IsRung(rung) || !IsInputCell(column))
        return;
    PlcCell &cell = m_model.cell(rung, column);
    // All data bytes are cleared first, so nothing of the cell's previous element is left.
    for (int i = DataFirst; i <= DataLast; ++i)
        cell[i] = 0;
    cell[0] = uint8_t(m_model.PlcStoreCode);
    cell[1] = uint8_t(m_model.PlcEditNumber);
    // Byte 2 is code plus number minus 1, wrapping in uint8_t: code 10 with number 3 stores 12.
    cell[2] = uint8_t(cell[0] + cell[1] - 1);
    m_model.PlcModified = true;
}

void TPlcGrid::placeContact(uint8_t code)
{
    // Order matters: neighbours are joined while the cursor is on this cell, the cell is stored
    // from PlcStoreCode and PlcEditNumber, its symbol is spread to every contact with that number,
    // and PaintCell comes last because it may move the cursor on.
    JoinNeighbourConnections();
    StoreContactCell(m_row, m_column);
    const int number = m_model.PlcEditNumber;
    if (IsContactElement(code))
        PropagateSymbol(code, m_model.cell(m_row, m_column).number(), contactSymbol(code, number), m_column);
    PaintCell(code, number, false);
}

void TPlcGrid::editContactCell()
{
    m_model.PlcDialogMode = DialogContactSide;
    const PlcCell &cell = m_model.cell(m_row, m_column);
    // An empty cell is handed to the dialog as type 0 and number 0.
    m_model.PlcEditCellType = cell.isEmpty() ? 0 : cell.code();
    m_model.PlcEditNumber = cell.isEmpty() ? 0 : cell.number();
    // The contact dialog edits PlcContactSymbols directly, so they are saved first and restored on
    // cancel; clearing PlcDialogConfirmed makes an unset dialog count as cancelled.
    m_model.SaveContactSymbols();
    m_model.PlcDialogConfirmed = false;
    if (dialogs.contactType)
        dialogs.contactType();
    if (!m_model.PlcDialogConfirmed) {
        m_model.RestoreContactSymbols();
        return;
    }
    m_model.PlcStoreCode = m_model.PlcContactCode;
    placeContact(uint8_t(m_model.PlcContactCode));
}

void TPlcGrid::editOutputCell(bool newBlock)
{
    // The status timer's re-entry flag is left alone: a poll may still be under way lower in
    // the call stack, and a request the dialog makes meanwhile is refused by the link as busy.
    m_model.PlcDialogMode = DialogOutputSide;
    const PlcCell &cell = m_model.cell(m_row, OutputCell);
    m_model.PlcEditCellType = !cell.isEmpty() && !newBlock ? cell.code() : Empty;
    // Only a new block opens on the function button's page, and loading an existing cell passes
    // -1; m_outputPage is cleared either way so a page is used once.
    const int page = newBlock ? m_outputPage : -1;
    m_outputPage = -1;
    m_model.SaveOutputSymbols();
    // Only the dialog's Select sets PlcOutputKindStored, so clearing it first makes a cancelled or
    // unset dialog read as 0.
    m_model.PlcOutputKindStored = 0;
    if (dialogs.outputBlock)
        dialogs.outputBlock(page);
    const int stored = m_model.PlcOutputKindStored;
    // Any value outside 1 to the number of OutputElements counts as a cancel and undoes symbol
    // changes.
    if (stored < 1 || stored > int(OutputElements.size())) {
        m_model.RestoreOutputSymbols();
        return;
    }
    // The dialog has already stored the element, so here only the left neighbour gains its right
    // arm and the output cell is painted.
    const uint8_t left = m_model.cell(m_row, OutputCell - 1).code();
    if (const uint8_t joined = AddArm(GainRightArm, left); joined != left)
        repaintNeighbour(m_row, OutputCell - 1, joined);
    const PlcCell &stored7 = m_model.cell(m_row, OutputCell);
    // PaintCell acts on the cursor's cell, so the cursor is set onto the output cell before it is
    // painted with its own stored code.
    setCurrent(m_row, OutputCell);
    PaintCell(stored7.code(), stored7.number(), true);
}

void TPlcGrid::DoubleClick()
{
    // A function button's mark is used by this double-click or not at all, so that it cannot
    // turn a later double-click in the output column into a new, empty block.
    const bool newBlock = m_model.PlcEditCellType == NewBlockMark;
    if (newBlock)
        m_model.PlcEditCellType = 0;
    switch (DoubleClickTargetOf(m_column)) {
    case DoubleClickTarget::ContactDialog:
        // A double-click outside the output column drops any pending function-button page.
        m_outputPage = -1;
        editContactCell();
        break;
    case DoubleClickTarget::OutputDialog:
        editOutputCell(newBlock);
        break;
    case DoubleClickTarget::ConnectionMenu:
        m_outputPage = -1;
        if (dialogs.connectionMenu)
            dialogs.connectionMenu();
        break;
    }
    // Whatever the target did, live states are drawn afresh.
    RequestLiveRepaint();
}

void TPlcGrid::FunctionButton(int page)
{
    // DoubleClick reads the mark and page; outside the output column the mark is consumed and the
    // page cleared without the output dialog opening.
    m_model.PlcDialogMode = DialogOutputSide;
    m_model.PlcEditCellType = NewBlockMark;
    m_outputPage = page;
    DoubleClick();
}

void TPlcGrid::InsertContact(uint8_t code)
{
    // Contacts go only into cells 1-6; elsewhere only the live repaint runs.
    if (IsInputCell(m_column)) {
        // PlcStoreCode is set before the dialog because the input selection dialog reads it and
        // StoreContactCell writes it into the cell afterwards.
        m_model.PlcStoreCode = code;
        m_model.PlcDialogMode = DialogContactSide;
        // A cancelled dialog leaves the symbols as they were.
        m_model.SaveContactSymbols();
        m_model.PlcDialogConfirmed = false;
        if (dialogs.inputSelection)
            dialogs.inputSelection();
        if (m_model.PlcDialogConfirmed)
            placeContact(code);
        else
            m_model.RestoreContactSymbols();
    }
    RequestLiveRepaint();
}

void TPlcGrid::markBlock(const PlcCell &cell, bool used)
{
    MarkBlock(m_model.PlcBlockUsage, cell.code(), cell.number(), used);
}

void TPlcGrid::emptyCell(int rung, int column)
{
    PlcCell &cell = m_model.cell(rung, column);
    cell[0] = Empty;
    cell[1] = 0;
    setPicture(rung, column, Picture::None);
}

void TPlcGrid::DeleteCell()
{
    PlcCell *cell = currentCell();
    if (!cell)
        return;
    const uint8_t output = m_model.cell(m_row, OutputCell).code();
    // When the rung has no output and the selected cell is empty or holds code 0, the whole rung
    // is deleted instead.
    if (!IsOutputElement(output) && (cell->isEmpty() || cell->code() == 0)) {
        DeleteRung(m_row);
        RequestLiveRepaint();
        return;
    }
    // An output block is marked unused while its code and number are still in the cell, before it
    // is emptied.
    if (m_column == OutputCell)
        markBlock(*cell, false);
    // Deleting an empty cell does not mark the program modified.
    if (!cell->isEmpty())
        m_model.PlcModified = true;
    emptyCell(m_row, m_column);
    AutoAdvanceRight();
    RequestLiveRepaint();
}

bool TPlcGrid::KeyDown(GridKey key, bool shift)
{
    // Vertical lines can be drawn only in the even columns, matching ToolsForColumn.
    const bool vertical = m_column == 2 || m_column == 4 || m_column == 6;
    switch (key) {
    case GridKey::Delete:
        DeleteCell();
        // Delete acts but reports the key as not consumed.
        return false;
    case GridKey::Enter:
        DoubleClick();
        return true;
    case GridKey::Insert:
        InsertRung(m_row);
        return true;
    case GridKey::Down:
        // Unshifted arrows, and shifted Up or Down outside a vertical column, are left unconsumed.
        if (!shift || !vertical)
            return false;
        DrawLineDown();
        return true;
    case GridKey::Up:
        if (!shift || !vertical)
            return false;
        DrawLineUp();
        return true;
    case GridKey::Right:
    case GridKey::Left:
        if (!shift)
            return false;
        // In the output column Shift+Left or Shift+Right opens the function-block dialog on page 0
        // for a new block.
        if (m_column == OutputCell)
            FunctionButton(0);
        else if (key == GridKey::Right)
            DrawConnectionRight();
        else
            DrawConnectionLeft();
        return true;
    case GridKey::Other:
        break;
    }
    return false;
}

// --- Connection lines ----------------------------------------------------------------------

void TPlcGrid::DrawLine(LineCommand command)
{
    // Commands not allowed in this column do nothing but the live repaint.
    if (LineCommandColumn(command, m_column)) {
        // ComputeLine reports each neighbour code that changed (Empty for no change) and either a
        // new code for this cell or a move-only result.
        const LineOutcome outcome = ComputeLine(command, m_model.PlcLadder, m_row, m_column);
        const int r = m_row, c = m_column;
        // Neighbours are repainted first; repaintNeighbour restores the cursor to r, c each time.
        if (outcome.changed.above != Empty)
            repaintNeighbour(r - 1, c, outcome.changed.above);
        if (outcome.changed.below != Empty)
            repaintNeighbour(r + 1, c, outcome.changed.below);
        if (outcome.changed.right != Empty)
            repaintNeighbour(r, c + 1, outcome.changed.right);
        if (outcome.changed.left != Empty)
            repaintNeighbour(r, c - 1, outcome.changed.left);
        // A move-only result shifts the cursor up or down without writing a cell; any other
        // negative result changes nothing here.
        if (outcome.result == NoChangeMoveUp)
            setCurrent(r - 1, c);
        else if (outcome.result == NoChangeMoveDown)
            setCurrent(r + 1, c);
        else if (outcome.result >= 0) {
            m_model.cell(r, c)[0] = uint8_t(outcome.result);
            PaintCell(uint8_t(outcome.result), 0, false);
            // After a new code, the cursor auto-advances in the line's direction.
            switch (command) {
            case LineCommand::Right:
                AutoAdvanceRight();
                break;
            case LineCommand::Left:
                AutoAdvanceLeft();
                break;
            case LineCommand::Up:
                AutoAdvanceUp();
                break;
            case LineCommand::Down:
                AutoAdvanceDown();
                break;
            }
        }
    }
    RequestLiveRepaint();
}

} // namespace Plc
