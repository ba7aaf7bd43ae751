#pragma once
// The side panels beside the grid without their widgets: the two symbol panels (which table
// row an item shows, how many edits, where a typed symbol goes and which cells it reaches),
// the usage display of the numbered blocks, the page buttons and the cell help topic.

#include "PlcGrid.h"

#include <QString>
#include <QStringList>
#include <array>

namespace Plc {

enum class SymbolSide { Contact, Output };

inline constexpr int SymbolPanelItemCount = 8;
// The list items of a panel, in order.
QStringList SymbolPanelItems(SymbolSide side);
// Edits shown for an item (0 for an item outside 0-7) and the table row it edits (-1: none).
int SymbolPanelEditCount(SymbolSide side, int item);
int SymbolPanelRow(SymbolSide side, int item);
// The texts of the shown edits, entry 1 first.
QStringList SymbolPanelTexts(const TVarPlc &model, SymbolSide side, int item);
// A symbol typed into edit `tag` (1-15): into the table entry at once, cut to 25 characters.
void StoreSymbolEdit(TVarPlc &model, SymbolSide side, int item, int tag, const QString &text);
// The edit was left: the symbol goes into every cell that holds the element.
void PropagateSymbolEdit(TPlcGrid &grid, SymbolSide side, int item, int tag, const QString &text);

// Usage display: one number per block kind, T C G F AS MD.
struct UsageDisplay {
    QString caption;   // "Timers:" ...
    int value = 0;
    uint32_t colour = ColourLime;
};
std::array<UsageDisplay, BlockKindCount> UsageDisplays(const BlockUsage &usage, bool available);
QString UsageHeading(bool available);

// Pages of the side panel and the tool buttons that switch to them.
enum SidePage { PageInformation = 0, PageInputSymbols = 1, PageOutputSymbols = 2, PageUsage = 3, PageOptions = 4 };
inline constexpr int SidePageCount = 5;
QStringList SidePageCaptions();
// The message a page button shows when its page is already shown.
QString PageAlreadyShownMessage(int page);
// A stored page index that names no page becomes 0.
int ValidSidePage(int page);

// The help topic of the information page's Help button; empty: no help.
QString CellHelpTopic(const TVarPlc &model, int rung, int column);

} // namespace Plc
