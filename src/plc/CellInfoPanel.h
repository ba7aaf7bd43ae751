#pragma once
// The "Information" page's description of the selected cell: its letter, type, number and
// picture, its symbol and its settings (headings bold). The texts are the read-only cell
// descriptions of the core (DescribeCell), so showing a cell never changes it.

#include "PlcCellInfo.h"
#include "PlcGrid.h"

#include <QWidget>

#include <optional>

class QLCDNumber;
class QLabel;
class QTextEdit;

class TCellInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCellInfoPanel(QWidget *parent = nullptr);

    // Fills the panel for the cell at (rung, column) of the grid and returns what it showed;
    // nothing, and an empty panel, where the grid has no cell (the rails).
    std::optional<Plc::CellInformation> ShowCell(const Plc::TPlcGrid &grid, int rung, int column);

    void AddPanelHeading(const QString &text);
    void AddPanelLine(const QString &text);
    // The settings as plain text, a line each (headings too).
    QString settingsText() const;

    QLabel *SymbolBlock = nullptr;
    QLabel *CellInfoType = nullptr;
    QLCDNumber *ContactNumber = nullptr;
    QLabel *ImageCellInfo = nullptr;
    QLabel *EmptyLabel = nullptr;
    QLabel *CellInfoContactSymbol = nullptr;
    QTextEdit *Editor = nullptr;

private:
    void clear();
    void clearSettings();

    int m_lines = 0;
};
