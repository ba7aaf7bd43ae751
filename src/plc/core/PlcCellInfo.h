#pragma once
// What the editor shows about one ladder cell: the information panel beside the grid (what
// the element is, its number, symbol and settings) and the cell data view (the raw bytes).
// Read-only functions of the ladder: nothing here changes a cell or shows a message, and
// blocks are decoded through the block codecs, as the coil and function-block dialog would
// show them.

#include "PlcCell.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace Plc {

struct PanelLine {
    bool heading = false;   // bold
    QString text;
    friend bool operator==(const PanelLine &, const PanelLine &) = default;
};

// The symbol page whose list the panel switches to the element's kind.
enum class SymbolPage { Unchanged, Inputs, Outputs };

struct CellInformation {
    // False: "<Empty Cell>" is shown and the Help and Edit buttons are hidden.
    bool hasInformation = true;
    // Nothing: the letter shown before stays (connection lines).
    std::optional<QString> letter;
    QString typeCaption;
    int number = 0;
    QList<PanelLine> settings;   // replaces the settings text
    SymbolPage symbolPage = SymbolPage::Unchanged;
    int symbolListPosition = -1;
    QString symbol;
};

// Nothing for a position that holds no cell the panel describes (rung outside 1..80,
// grid column outside 1..7, such as the right rail's column 8).
std::optional<CellInformation> DescribeCell(const PlcLadderCells &ladder, int rung, int column);
// The settings lines of an output-column element (empty for anything else).
QList<PanelLine> OutputSettingsLines(const PlcCell &cell);
// "<Empty Cell>".
QString EmptyCellText();

// The cell data view: every text of the window for one cell.
struct CellDataTexts {
    QString row;
    QString column;
    QString blockId;                    // "Hex " + element code
    QString number;                     // "Hex " + number
    std::array<QString, 12> dataHex;    // "Hex " + data byte 1..12
    std::array<QString, 12> dataBinary; // "B0101 1010"
    QString symbol;
};

// Nothing outside rungs 1..80 and cells 0..7 (grid column 8 is the rail, not a cell).
std::optional<CellDataTexts> CellDataViewTexts(const PlcLadderCells &ladder, int rung, int column);
// "0000" to "1111" for 0 to 15 (most significant bit first); false, text unchanged, for
// any other value.
bool NibbleToBinaryText(int value, QString &text);

} // namespace Plc
