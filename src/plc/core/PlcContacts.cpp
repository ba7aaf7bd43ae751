/*
 * Holds the state of the contact type dialog and the input selection dialog apart from their
 * widgets. show reads the edited cell from the model and must come first, since it clears
 * PlcDialogConfirmed and sets the starting choice. select writes the results back to the model. In
 * TContactTypeChoice a change of logic or type rebuilds the number list, and m_counter follows
 * m_position + 1. Both classes read and write symbols straight in the model's PlcContactSymbols
 * table, so a symbol edit is kept even if the dialog is cancelled.
 */
#include "PlcContacts.h"

namespace Plc {

namespace {

// The table entry of contact `position` + 1 in a row of PlcContactSymbols, or nullptr.
QString *ContactSymbolEntry(TVarPlc &model, int row, int position)
{
    // Row -1 (no kind, or type None) or position -1 gives nullptr, so symbol() returns an empty
    // string and setSymbol does nothing.
    if (row < 0 || row >= SymbolRows || position < 0 || position >= SymbolEntries)
        return nullptr;
    return &model.PlcContactSymbols[size_t(row)][size_t(position + 1)];
}

} // namespace

// A count of 0 or less gives an empty list; 3 gives "1", "2", "3".
QStringList NumberItems(int count)
{
    QStringList items;
    for (int n = 1; n <= count; ++n)
        items << QString::number(n);
    return items;
}

// --- Contact type dialog -------------------------------------------------------------------

TContactTypeChoice::TContactTypeChoice(TVarPlc &model)
    : m_model(model)
{
}

QStringList TContactTypeChoice::typeCaptions()
{
    // Each caption's list index equals its type value: None is 0 and ContactElements[i] is i + 1.
    QStringList captions{QStringLiteral("None")};
    for (const ContactElement &kind : ContactElements)
        captions << QString::fromLatin1(kind.typeButton);
    return captions;
}

int TContactTypeChoice::symbolRow() const
{
    return m_type >= 1 && m_type <= int(ContactElements.size()) ? ContactElements[size_t(m_type - 1)].symbolRow : -1;
}

void TContactTypeChoice::rebuildNumbers()
{
    // The number carries over to the new type where that type has it, else it falls back to 1.
    const int previous = m_position < 0 ? 0 : m_position;
    // For None the list is the single "NA" entry and m_counter is left as it was.
    if (m_type == TypeNone) {
        m_numbers = {QStringLiteral("NA")};
        m_position = 0;
        return;
    }
    // m_type is 1..ContactElements.size() here, because setType and show only set values in that
    // range. Example: position 5 (number 6) moving to a type whose maxNumber is 4 gives position 0
    // and counter 1.
    m_numbers = NumberItems(ContactElements[size_t(m_type - 1)].maxNumber);
    m_position = previous + 1 <= m_numbers.size() ? previous : 0;
    m_counter = m_position + 1;
}

void TContactTypeChoice::fillNumbers()
{
    // Unlike rebuildNumbers, this leaves position and counter alone, because show sets them itself
    // from PlcEditNumber.
    m_numbers = NumberItems(ContactElements[size_t(m_type - 1)].maxNumber);
}

void TContactTypeChoice::show()
{
    m_model.PlcDialogConfirmed = false;
    m_model.PlcOutputKindStored = 0;
    m_logic = NormallyOpen;
    m_type = 1;
    rebuildNumbers();
    const int cellType = m_model.PlcEditCellType;
    // With no byte-sized code, the dialog keeps normally open, type 1 and whatever position
    // rebuildNumbers kept.
    if (cellType <= 0 || cellType > 0xFF)
        return;
    const uint8_t code = uint8_t(cellType);
    if (const ContactElement *kind = ContactElementOf(code)) {
        m_logic = IsClosedContact(code) ? NormallyClosed : NormallyOpen;
        // The pointer difference is the 0-based index in ContactElements; type numbers start at 1.
        m_type = int(kind - ContactElements.data()) + 1;
        fillNumbers();
        // A number the type does not offer selects nothing; Select then returns 0.
        const int position = m_model.PlcEditNumber - 1;
        m_position = position >= 0 && position < m_numbers.size() ? position : -1;
    } else if (code == Shape::Horizontal) {
        m_logic = Connection;
        m_type = TypeNone;
        rebuildNumbers();
    }
    // The counter shows PlcEditNumber as stored, even when the position was set to -1.
    m_counter = m_model.PlcEditNumber;
}

void TContactTypeChoice::setLogic(Logic logic)
{
    m_logic = logic;
    // Leaving Connection always lands on type 1, so setType's pairing of None with Connection
    // holds after every logic change.
    m_type = logic == Connection ? TypeNone : 1;
    rebuildNumbers();
}

void TContactTypeChoice::setType(int type)
{
    if (type < 0 || type > int(ContactElements.size()))
        return;
    if ((type == TypeNone) != (m_logic == Connection))
        return;
    m_type = type;
    rebuildNumbers();
}

void TContactTypeChoice::setPosition(int position)
{
    // Position -1 is accepted and sets the counter to 0.
    if (position < -1 || position >= m_numbers.size())
        return;
    m_position = position;
    m_counter = position + 1;
}

void TContactTypeChoice::up()
{
    // The counter stays within 1..number count. Example: with 8 numbers, up at counter 8 changes
    // nothing.
    if (m_type != TypeNone && m_counter < m_numbers.size()) {
        ++m_counter;
        m_position = m_counter - 1;
    }
}

void TContactTypeChoice::down()
{
    if (m_type != TypeNone && m_counter > 1) {
        --m_counter;
        m_position = m_counter - 1;
    }
}

QString TContactTypeChoice::symbol() const
{
    const QString *entry = ContactSymbolEntry(m_model, symbolRow(), m_position);
    return entry ? *entry : QString();
}

void TContactTypeChoice::setSymbol(const QString &text)
{
    if (QString *entry = ContactSymbolEntry(m_model, symbolRow(), m_position))
        *entry = CutSymbol(text);
}

uint8_t TContactTypeChoice::code() const
{
    if (m_logic == Connection || m_type == TypeNone)
        return Shape::Horizontal;
    const ContactElement &kind = ContactElements[size_t(m_type - 1)];
    return m_logic == NormallyClosed ? kind.codeClosed : kind.codeOpen;
}

void TContactTypeChoice::select()
{
    m_model.PlcContactCode = code();
    // For None the position is 0, so PlcEditNumber becomes 1.
    m_model.PlcEditNumber = m_position + 1;
    m_model.PlcDialogConfirmed = true;
}

void TContactTypeChoice::cancel()
{
    // PlcDialogConfirmed is not touched here; show already cleared it.
    m_model.PlcOutputKindStored = 0;
}

// --- Input selection dialog ----------------------------------------------------------------

TInputSelection::TInputSelection(TVarPlc &model)
    : m_model(model)
{
}

void TInputSelection::show()
{
    m_model.PlcDialogConfirmed = false;
    const uint8_t code = uint8_t(m_model.PlcStoreCode);
    m_kind = ContactElementOf(code);
    // A kind without selection text counts as unknown: empty type text, no numbers and position
    // -1.
    if (m_kind && !m_kind->selectionText)
        m_kind = nullptr;
    m_typeText = m_kind ? QString::fromLatin1(m_kind->selectionText) : QString();
    // The closed flag comes from the code's bit even when the kind is unknown.
    m_closed = (code & Contact::ClosedBit) != 0;
    m_numbers = NumberItems(m_kind ? m_kind->maxNumber : 0);
    m_position = m_numbers.isEmpty() ? -1 : 0;
}

int TInputSelection::symbolRow() const
{
    return m_kind ? m_kind->symbolRow : -1;
}

void TInputSelection::setPosition(int position)
{
    // Unlike the contact type dialog, -1 is refused, so a choice once made cannot be cleared.
    if (position >= 0 && position < m_numbers.size())
        m_position = position;
}

QString TInputSelection::symbol() const
{
    const QString *entry = ContactSymbolEntry(m_model, symbolRow(), m_position);
    return entry ? *entry : QString();
}

void TInputSelection::setSymbol(const QString &text)
{
    if (QString *entry = ContactSymbolEntry(m_model, symbolRow(), m_position))
        *entry = CutSymbol(text);
}

void TInputSelection::select()
{
    // With no numbers the position is -1, so PlcEditNumber becomes 0.
    m_model.PlcEditNumber = m_position + 1;
    m_model.PlcDialogConfirmed = true;
}

} // namespace Plc
