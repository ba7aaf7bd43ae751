#pragma once
// The ladder grid without its widget: the cursor, the picture each cell shows, and every
// editing operation of the grid, its keys, menus and dialogs. The window only paints what
// this holds and forwards input; the dialogs are reached through TPlcDialogs, so tests drive
// the whole editing path headless.
//
// Grid row r is rung r (1-80); grid column c (1-7) is cell c of the rung; columns 0 and 8
// are the rails and hold no cell. Column 0 carries the rung labels and is never the cursor's;
// the right rail, column 8, may be.

#include "PlcGuard.h"
#include "PlcLines.h"
#include "VarPlc.h"

#include <QString>
#include <array>
#include <functional>

namespace Plc {

inline constexpr int GridColumnCount = 9;
inline constexpr int RightRailColumn = 8;

// The dialogs and menus the grid opens. An unset entry acts as a cancelled dialog.
struct TPlcDialogs {
    // Contact type dialog: reads PlcEditCellType/PlcEditNumber, sets PlcContactCode,
    // PlcEditNumber and PlcDialogConfirmed; edits PlcContactSymbols directly.
    std::function<void()> contactType;
    // Input selection dialog: reads PlcStoreCode, sets PlcEditNumber and PlcDialogConfirmed.
    std::function<void()> inputSelection;
    // Coil and function-block dialog on page `page` (-1: the page of the cell it loads). Reads
    // PlcEditCellType (255: a new element); on Select it stores the element into the current
    // output cell, marks its block used, propagates its symbol and sets PlcOutputKindStored.
    std::function<void(int page)> outputBlock;
    // The connection menu, popped up at the mouse pointer.
    std::function<void()> connectionMenu;
};

// Which tool buttons a selected column allows.
struct TPlcTools {
    bool horizontal = false;      // Horizontal_Line_right / _left
    bool vertical = false;        // Vertical_Line_up / _down
    bool contacts = false;        // Contact_NO / Contact_NC
    bool functions = false;       // the function buttons (FunctionPanel hidden)
    bool outputBlockShown = false; // Output_block in place of Horizontal_Line_right
};
TPlcTools ToolsForColumn(int column);

// What a double-click (or Enter) opens in a column.
enum class DoubleClickTarget { ContactDialog, OutputDialog, ConnectionMenu };
DoubleClickTarget DoubleClickTargetOf(int column);

// Keys the grid handles itself.
enum class GridKey { Delete, Enter, Insert, Up, Down, Left, Right, Other };

class TPlcGrid {
public:
    explicit TPlcGrid(TVarPlc &model = VarPlc);

    TVarPlc &model() { return m_model; }
    const TVarPlc &model() const { return m_model; }

    // --- Cursor ------------------------------------------------------------------------
    int row() const { return m_row; }
    int column() const { return m_column; }
    // Row clamped to 1-80, column to 1-8.
    void setCurrent(int row, int column);
    // The cell under the cursor, or nullptr on the right rail.
    PlcCell *currentCell();
    bool autoAdvanceHorizontal = true;
    bool autoAdvanceVertical = true;
    // Called where an auto-advance with its option off shows the current cell afresh.
    std::function<void()> showCellInformation;

    void AutoAdvanceRight();
    void AutoAdvanceLeft();
    void AutoAdvanceDown();
    void AutoAdvanceUp();

    // --- Drawing -----------------------------------------------------------------------
    // The picture a cell shows (Picture::None on the rails).
    Picture picture(int rung, int column) const;
    // Stores the code into the current cell and draws it (pictures, modified flag, cursor).
    void PaintCell(uint8_t code, int number, bool outputSide);
    // Texts are derived from the model when painted; rebuilding them marks the program changed.
    void RetextCells(int column);
    // Writes the symbol into every cell of the column's side that holds the element.
    void PropagateSymbol(uint8_t code, int number, const QString &symbol, int column);
    // Shapes left and right of the current cell gain the arm that reaches it.
    void JoinNeighbourConnections();
    // Every picture afresh from the model (after the ladder was replaced as a whole).
    void RedrawAll();

    // --- Live display ------------------------------------------------------------------
    // Redraws the pictures from the live states; true when something was drawn.
    bool PaintLiveStates(bool online);
    void RequestLiveRepaint();
    // The picture of a cell for a live state (the rules of the live display).
    static Picture LivePicture(uint8_t code, bool outputSide, bool on, bool online);
    // The live state of a cell's element (off when it has none).
    bool liveState(const PlcCell &cell, bool outputSide) const;

    // --- Rungs -------------------------------------------------------------------------
    // A rung whose cells 1-7 carry nothing.
    bool rungIsEmpty(int rung) const;
    // Both ask before a rung that is not empty is lost.
    void InsertRung(int rung);
    void DeleteRung(int rung);
    void ClearRung(int rung);

    // --- Editing -----------------------------------------------------------------------
    TPlcDialogs dialogs;
    void DoubleClick();
    // Deletes the selected cell, or the rung when the cell is empty and the rung has no output.
    void DeleteCell();
    // Returns true when the key was consumed.
    bool KeyDown(GridKey key, bool shift);
    // A contact menu item: the input selection dialog for `code`, then the contact is placed.
    void InsertContact(uint8_t code);
    // A function button: the coil and function-block dialog for a new block on `page`.
    void FunctionButton(int page);
    // Writes PlcStoreCode, PlcEditNumber and the data bytes into a contact cell (1-6).
    void StoreContactCell(int rung, int column);
    // The page the next output dialog opens on (-1 after it was handed over).
    int pendingOutputPage() const { return m_outputPage; }

    // --- Connection lines --------------------------------------------------------------
    void DrawLine(LineCommand command);
    void DrawConnectionRight() { DrawLine(LineCommand::Right); }
    void DrawConnectionLeft() { DrawLine(LineCommand::Left); }
    void DrawLineUp() { DrawLine(LineCommand::Up); }
    void DrawLineDown() { DrawLine(LineCommand::Down); }

private:
    void editContactCell();
    void editOutputCell(bool newBlock);
    void placeContact(uint8_t code);
    void setPicture(int rung, int column, Picture picture);
    void repaintNeighbour(int rung, int column, uint8_t code);
    void emptyCell(int rung, int column);
    void moveRung(int from, int to);
    void markBlock(const PlcCell &cell, bool used);
    const QString &contactSymbol(uint8_t code, int number) const;

    TVarPlc &m_model;
    int m_row = 1;
    int m_column = 1;
    int m_outputPage = -1;
    std::array<std::array<Picture, CellsPerRung>, RungCount> m_pictures{};
};

} // namespace Plc
