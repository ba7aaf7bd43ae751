#pragma once
// The coil and function-block dialog without its widgets: the page shown, the number chosen
// for each output kind, the availability lamps and the blinking all-used lamps, the symbol of
// the chosen number, and the Select path with its usage check. A page's own settings go
// through the block codecs (PlcBlocks.h); the dialog mirrors this state in its controls.
//
// The edited cell is always the output cell of the grid's current rung.

#include "PlcGrid.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace Plc {

// Where an output kind keeps its last number in PlcLastNumber (Q, M, T, C, G, a spare
// entry, F, AS, MD).
int LastNumberIndex(OutputKind kind);

enum class SelectOutcome {
    Stored,      // the cell holds the element; usage and symbols follow it
    Refused,     // nothing changed; `message` says why
    Incomplete,  // nothing changed: a choice the cell needs has no selection
};
struct SelectResult {
    SelectOutcome outcome = SelectOutcome::Incomplete;
    QString message;
};

class TOutputBlockChoice {
public:
    explicit TOutputBlockChoice(TPlcGrid &grid);

    TVarPlc &model() { return m_grid.model(); }
    const TVarPlc &model() const { return m_grid.model(); }

    // A new showing: no result yet, each list at its kind's last number, each block kind at
    // its lowest free number. Returns the kind whose page loads the edited cell (nothing for
    // a new element). Loading an internal coil clears its cell byte 2, as the dialog always
    // has.
    std::optional<OutputKind> show();
    // After the edited cell was loaded: every kind's last number follows its list.
    void takeLastNumbers();

    OutputKind page() const { return m_page; }
    void setPage(OutputKind kind);

    // List position of the kind's number (-1: none selected); the number is position + 1.
    int position(OutputKind kind) const { return m_positions[size_t(kind)]; }
    int number(OutputKind kind) const { return position(kind) + 1; }
    // A position the list does not hold selects nothing. A selection becomes the last number.
    void setPosition(OutputKind kind, int position);
    // The up and down buttons: one step while below the kind's count or above 1.
    void up(OutputKind kind);
    void down(OutputKind kind);

    // Availability lamp of a number: lit while the number is free (coils never light).
    bool lampLit(OutputKind kind, int number) const;
    // The all-used lamp of a block kind (blinks while every number is in use).
    bool allUsedLampOn(BlockKind kind) const { return m_allUsedOn[size_t(kind)]; }
    // One tick of the blink timer.
    void blink();

    // The symbol table entry of the kind's chosen number (empty without one).
    QString symbol(OutputKind kind) const;
    // Written into the table at once, cut to 25 characters; nothing without a number.
    void setSymbol(OutputKind kind, const QString &text);

    int rung() const { return m_grid.row(); }
    const PlcCell &editedCell() const;

    // Select on the current page. `store` writes the page into the cell it is given and
    // returns false when the page cannot be stored; it runs on a copy, so that nothing
    // changes unless everything passed. Then the cell's old block is released, the new one
    // marked, the cell written, the symbol propagated and PlcOutputKindStored set.
    SelectResult select(const std::function<bool(PlcCell &)> &store);
    void cancel();

private:
    void preselectFreeBlocks();
    void refresh();

    TPlcGrid &m_grid;
    OutputKind m_page = OutputKind::OutputCoil;
    std::array<int, OutputKindCount> m_positions{};
    std::array<bool, BlockKindCount> m_allUsedOn{};
};

// A number list of a block page: "1" to count, or the single entry "-" without numbers.
QStringList NumberListItems(int count);
// The position a rebuilt list keeps: the remembered one where it still exists, else the last.
int KeptListPosition(int remembered, int itemCount);

// The key filters of the value fields: digits and backspace, and for decimal fields the
// locale's decimal separator.
enum class KeyFilter { Digits, Decimal };
bool KeyAccepted(KeyFilter filter, QChar key);

} // namespace Plc
