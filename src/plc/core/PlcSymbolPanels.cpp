/*
 * Maps the eight list items of the contact and output symbol panels onto the ContactElements and
 * OutputElements tables, where item k gives a symbol table row and a number of edits.
 * SymbolPanelTexts fills the edits from entries 1..count of that row. StoreSymbolEdit writes a
 * typed text into the table at once, and PropagateSymbolEdit, called when the edit is left,
 * carries it into the grid's cells. The remaining functions turn block usage into six display
 * values and supply the side panel's captions, messages, page index check and the help topic of a
 * cell.
 */
#include "PlcSymbolPanels.h"

namespace Plc {

// Items follow the element tables' order, so list index k is the same `item` the other functions
// use to index ContactElements or OutputElements.
QStringList SymbolPanelItems(SymbolSide side)
{
    QStringList items;
    if (side == SymbolSide::Contact) {
        for (const ContactElement &kind : ContactElements)
            items << QString::fromLatin1(kind.panelItem);
    } else {
        for (const OutputElement &kind : OutputElements)
            items << QString::fromLatin1(kind.panelItem);
    }
    return items;
}

int SymbolPanelEditCount(SymbolSide side, int item)
{
    // The range check guards the table index, so a list with no selection (-1) gives 0 edits
    // instead of reading outside the table.
    if (item < 0 || item >= SymbolPanelItemCount)
        return 0;
    return side == SymbolSide::Contact ? ContactElements[size_t(item)].panelEdits : OutputElements[size_t(item)].panelEdits;
}

int SymbolPanelRow(SymbolSide side, int item)
{
    // Callers treat -1 as "no row" and do nothing.
    if (item < 0 || item >= SymbolPanelItemCount)
        return -1;
    return side == SymbolSide::Contact ? ContactElements[size_t(item)].symbolRow : OutputElements[size_t(item)].symbolRow;
}

namespace {

SymbolTable &TableOf(TVarPlc &model, SymbolSide side)
{
    // Writable counterpart of the table choice SymbolPanelTexts makes for a const model.
    return side == SymbolSide::Contact ? model.PlcContactSymbols : model.PlcOutputSymbols;
}

} // namespace

QStringList SymbolPanelTexts(const TVarPlc &model, SymbolSide side, int item)
{
    QStringList texts;
    const int row = SymbolPanelRow(side, item);
    // An item outside 0-7 gives an empty list.
    if (row < 0)
        return texts;
    const SymbolTable &table = side == SymbolSide::Contact ? model.PlcContactSymbols : model.PlcOutputSymbols;
    // Entry 0 of a row is never shown: an item with 6 edits yields entries 1 to 6, in that order.
    for (int k = 1; k <= SymbolPanelEditCount(side, item); ++k)
        texts << table[size_t(row)][size_t(k)];
    return texts;
}

void StoreSymbolEdit(TVarPlc &model, SymbolSide side, int item, int tag, const QString &text)
{
    const int row = SymbolPanelRow(side, item);
    // `tag` is the 1-based edit number, the same index as the table entry; a tag outside
    // 1..SymbolEntries or an item with no row leaves the table as it is.
    if (row < 0 || tag < 1 || tag > SymbolEntries)
        return;
    TableOf(model, side)[size_t(row)][size_t(tag)] = CutSymbol(text);
}

void PropagateSymbolEdit(TPlcGrid &grid, SymbolSide side, int item, int tag, const QString &text)
{
    if (item < 0 || item >= SymbolPanelItemCount || tag < 1 || tag > SymbolEntries)
        return;
    // A contact's open and closed forms carry separate codes but share one symbol entry, so both
    // are updated, searching from FirstCell.
    if (side == SymbolSide::Contact) {
        const ContactElement &kind = ContactElements[size_t(item)];
        grid.PropagateSymbol(kind.codeOpen, tag, text, FirstCell);
        grid.PropagateSymbol(kind.codeClosed, tag, text, FirstCell);
        return;
    }
    const OutputElement &kind = OutputElements[size_t(item)];
    // A coil symbol reaches the coil in every mode.
    const int number = kind.live == LiveKind::Q ? tag + Output::QCoilNumberOffset : tag;
    grid.PropagateSymbol(kind.code, number, text, OutputCell);
}

std::array<UsageDisplay, BlockKindCount> UsageDisplays(const BlockUsage &usage, bool available)
{
    // Captions are indexed by BlockKind value 0-5, so their order must follow the kinds T, C, G,
    // F, AS, MD.
    static const char *const captions[BlockKindCount] = {"Timers:",     "Counters:",      "Compare Analog:",
                                                         "Operations:", "Add / Subtract:", "Multiply / Divide:"};
    std::array<UsageDisplay, BlockKindCount> displays;
    for (int k = 0; k < BlockKindCount; ++k) {
        const int total = BlockNumbers(BlockKind(k));
        const int free = total - UsedBlockCount(usage, BlockKind(k));
        UsageDisplay &display = displays[size_t(k)];
        display.caption = QString::fromLatin1(captions[k]);
        // In available mode the value is the free count; otherwise it is the used count, total -
        // free. For a kind of 8 numbers with 3 used: 5 available or 3 used; with all 8 used,
        // available mode shows 0 in red.
        display.value = available ? free : total - free;
        display.colour = available && free == 0 ? ColourRed : ColourLime;
    }
    return displays;
}

QString UsageHeading(bool available)
{
    return available ? QStringLiteral("Available Functions") : QStringLiteral("Used Functions");
}

QStringList SidePageCaptions()
{
    return {QStringLiteral("Information"), QStringLiteral("Symbols (Inputs)"), QStringLiteral("Symbols (Outputs)"),
            QStringLiteral("Availability/Usage"), QStringLiteral("Options")};
}

QString PageAlreadyShownMessage(int page)
{
    switch (page) {
    case PageInputSymbols:
        return QStringLiteral("The input contact symbol overview is currently visible on the right hand side of this "
                              "window.");
    case PageOutputSymbols:
        return QStringLiteral("The output function symbol overview is currently visible on the right hand side of "
                              "this window.");
    case PageUsage:
        return QStringLiteral("The function block availability overview is currently visible on the right hand side "
                              "of this window.");
    case PageInformation:
        return QStringLiteral("The information overview is currently visible on the right hand side of this window.");
    // The options page, and any index outside the enum, has no message.
    default:
        return {};
    }
}

int ValidSidePage(int page)
{
    // Any index outside 0..SidePageCount-1 falls back to the information page.
    return page >= 0 && page < SidePageCount ? page : 0;
}

QString CellHelpTopic(const TVarPlc &model, int rung, int column)
{
    // Every contact column shares one topic; only the output column depends on the cell.
    if (column != OutputCell)
        return QStringLiteral("PLCFunctions");
    if (!IsRung(rung))
        return {};
    // The topic comes from the output element matching the cell's code; a code with no element,
    // such as an empty cell, gives an empty topic.
    const OutputElement *kind = OutputElementOf(model.cell(rung, column).code());
    return kind ? QString::fromLatin1(kind->helpTopic) : QString();
}

} // namespace Plc
