/*
 * Keeps the output-and-block dialog state: a page, a list position per output kind mirrored into
 * the model's PlcLastNumber, blink flags, and the Select path. show() begins a showing,
 * takeLastNumbers follows the cell load, and select or cancel ends it; PlcOutputKindStored is 0
 * until a Select stores, then kind + 1. Block usage, symbols and last numbers live in the model
 * reached through the grid, and every change of page or position calls refresh so the availability
 * lamps follow PlcBlockUsage.
 */
#include "PlcOutputChoice.h"

#include "PlcContacts.h"
#include "VarDrive.h"

#include <algorithm>

namespace Plc {

// Kinds before Operation keep their own index; Operation and each kind after it move up by one.
int LastNumberIndex(OutputKind kind)
{
    // The entry after G is spare: F and the arithmetic blocks sit one further on.
    return int(kind) < int(OutputKind::Operation) ? int(kind) : int(kind) + 1;
}

TOutputBlockChoice::TOutputBlockChoice(TPlcGrid &grid)
    : m_grid(grid)
{
}

const PlcCell &TOutputBlockChoice::editedCell() const
{
    return m_grid.model().cell(m_grid.row(), OutputCell);
}

std::optional<OutputKind> TOutputBlockChoice::show()
{
    TVarPlc &plc = model();
    plc.PlcOutputKindStored = 0;
    for (int k = 0; k < OutputKindCount; ++k) {
        const OutputKind kind = OutputKind(k);
        int &last = plc.PlcLastNumber[size_t(LastNumberIndex(kind))];
        // A stale last number is forced into 1..count and written back, e.g. 0 becomes 1 and 12
        // for counters becomes 8.
        last = std::clamp(last, 1, OutputNumbers(kind));
        m_positions[size_t(k)] = last - 1;
    }
    // Runs after the last numbers, so each block kind with a free number ends at its lowest free
    // one, which setPosition also stores as the last number.
    preselectFreeBlocks();

    const int cellType = plc.PlcEditCellType;
    // A type outside 0..Empty-1 means a new element: no page loads the cell.
    if (cellType < 0 || cellType >= Empty)
        return std::nullopt;
    const auto kind = OutputKindOfCode(uint8_t(cellType));
    if (kind == OutputKind::InternalCoil)
        m_grid.model().cell(m_grid.row(), OutputCell)[2] = 0;
    return kind;
}

void TOutputBlockChoice::takeLastNumbers()
{
    // A kind with no selection (position -1) stores last number 0.
    for (int k = 0; k < OutputKindCount; ++k)
        model().PlcLastNumber[size_t(LastNumberIndex(OutputKind(k)))] = m_positions[size_t(k)] + 1;
}

void TOutputBlockChoice::preselectFreeBlocks()
{
    TVarPlc &plc = model();
    for (int b = 0; b < BlockKindCount; ++b) {
        const BlockKind block = BlockKind(b);
        for (int n = 1; n <= BlockNumbers(block); ++n) {
            // If every number is in use the kind keeps the position show() gave it.
            if (!BlockUsed(plc.PlcBlockUsage, block, n)) {
                setPosition(OutputKindOf(block), n - 1);
                break;
            }
        }
    }
    refresh();
}

void TOutputBlockChoice::refresh()
{
    UpdateBlockAvailability(model().PlcBlockUsage);
}

void TOutputBlockChoice::setPage(OutputKind kind)
{
    m_page = kind;
    refresh();
}

void TOutputBlockChoice::setPosition(OutputKind kind, int position)
{
    // An out-of-range position clears the selection but leaves the kind's last number as it was.
    if (position < 0 || position >= OutputNumbers(kind)) {
        m_positions[size_t(kind)] = -1;
    } else {
        m_positions[size_t(kind)] = position;
        model().PlcLastNumber[size_t(LastNumberIndex(kind))] = position + 1;
    }
    refresh();
}

void TOutputBlockChoice::up(OutputKind kind)
{
    int &last = model().PlcLastNumber[size_t(LastNumberIndex(kind))];
    // Steps from the stored last number, not the current position, so after a cleared selection
    // the list resumes from the last chosen number.
    if (last < OutputNumbers(kind))
        ++last;
    setPosition(kind, last - 1);
}

void TOutputBlockChoice::down(OutputKind kind)
{
    int &last = model().PlcLastNumber[size_t(LastNumberIndex(kind))];
    if (last > 1)
        --last;
    setPosition(kind, last - 1);
}

bool TOutputBlockChoice::lampLit(OutputKind kind, int number) const
{
    const auto block = BlockKindOf(kind);
    // Kinds with no block kind (the coils) and numbers outside the block's count never light.
    if (!block || number < 1 || number > BlockNumbers(*block))
        return false;
    return !BlockUsed(model().PlcBlockUsage, *block, number);
}

void TOutputBlockChoice::blink()
{
    for (int b = 0; b < BlockKindCount; ++b) {
        const bool someFree = model().PlcBlockUsage[size_t(b)][0];
        // Element 0 of a kind's usage row is read as "some number free"; the lamp then stays off,
        // otherwise it toggles each tick.
        m_allUsedOn[size_t(b)] = someFree ? false : !m_allUsedOn[size_t(b)];
    }
}

QString TOutputBlockChoice::symbol(OutputKind kind) const
{
    const int n = number(kind);
    if (n < 1 || n > SymbolEntries)
        return {};
    // The symbol row is indexed by the number itself, 1..SymbolEntries.
    return model().PlcOutputSymbols[size_t(OutputElementOf(kind).symbolRow)][size_t(n)];
}

void TOutputBlockChoice::setSymbol(OutputKind kind, const QString &text)
{
    const int n = number(kind);
    if (n >= 1 && n <= SymbolEntries)
        model().PlcOutputSymbols[size_t(OutputElementOf(kind).symbolRow)][size_t(n)] = CutSymbol(text);
}

SelectResult TOutputBlockChoice::select(const std::function<bool(PlcCell &)> &store)
{
    TVarPlc &plc = model();
    const OutputKind kind = m_page;
    const int n = number(kind);
    // PlcEditNumber is set even when the Select is then refused.
    plc.PlcEditNumber = n;
    if (n < 1) {
        // An output coil without a number cannot be transferred; the other kinds wait for
        // the user to choose one.
        if (kind == OutputKind::OutputCoil)
            return {SelectOutcome::Refused, CoilTransferErrorText()};
        return {};
    }
    PlcCell &cell = plc.cell(m_grid.row(), OutputCell);
    const PlcCell before = cell;
    const auto block = BlockKindOf(kind);
    if (block && BlockNumberRefused(plc.PlcBlockUsage[size_t(*block)], *block, n, before))
        return {SelectOutcome::Refused, BlockInUseText(*block)};
    PlcCell stored = before;
    // store only changed the copy, so a false return leaves cell and usage untouched and gives the
    // default Incomplete result.
    if (!store(stored))
        return {};

    // Releasing the old element before marking the new one keeps a re-selected same number marked;
    // the other order would leave it free.
    MarkBlock(plc.PlcBlockUsage, before.code(), before.number(), false);
    if (block)
        MarkBlock(plc.PlcBlockUsage, stored.code(), n, true);
    cell = stored;
    m_grid.PropagateSymbol(stored.code(), stored.number(), symbol(kind), OutputCell);
    plc.PlcOutputKindStored = int(kind) + 1;
    refresh();
    return {SelectOutcome::Stored, {}};
}

void TOutputBlockChoice::cancel()
{
    model().PlcOutputKindStored = 0;
}

QStringList NumberListItems(int count)
{
    QStringList items = NumberItems(count);
    if (items.isEmpty())
        items << QStringLiteral("-");
    return items;
}

int KeptListPosition(int remembered, int itemCount)
{
    // E.g. remembered 5 in a 4-item list gives 3; an empty list gives -1.
    return remembered >= 0 && remembered < itemCount ? remembered : itemCount - 1;
}

bool KeyAccepted(KeyFilter filter, QChar key)
{
    if ((key >= u'0' && key <= u'9') || key == u'\b')
        return true;
    // The separator passes only for decimal fields; digits and backspace pass for both.
    return filter == KeyFilter::Decimal && key == LocalDecimalSeparator;
}

} // namespace Plc
