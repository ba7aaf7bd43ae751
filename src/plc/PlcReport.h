#pragma once
// The PLC report: the function list (every coil and function block of the output column with
// its settings), the contact symbols with the drive project's information, and the ladder in
// pages of ten rungs, drawn in memory by the grid's own cell drawing. The editor previews (and
// from there prints) it and exports it as PDF; every failure is shown and returned.

#include "PlcGrid.h"
#include "PlcReportRows.h"
#include "ZorReportExport.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct TPlcReportData {
    QList<Plc::PlcReportRow> rows;
    Plc::SymbolTable contactSymbols;
    QString projectName, userName;       // the PLC project's own
    QStringList informationLines;        // the drive project's information
    QString footer;
    std::array<QImage, Plc::PlcLadderPageCount> ladderPages;
};

// Ladder pages are drawn at this many pixels per grid pixel, so that print stays sharp.
inline constexpr int PlcLadderPageScale = 2;
// The grid's rungs of ladder page `page` (1-8): 9 columns of 60 and 10 rungs of 90 grid pixels,
// the left rail with the rung numbers, the seven cells and the right rail.
QImage BuildLadderPageImage(const Plc::TPlcGrid &grid, int page, int scale = PlcLadderPageScale);

// Everything the report prints about the program the grid holds, as it is now.
TPlcReportData CurrentPlcReportData(const Plc::TPlcGrid &grid);

// The template, filled from data (the data must outlive the report).
void BuildPlcReport(ZorReport &report, const TPlcReportData &data);

ZorReportResult PreviewPlcReport(const TPlcReportData &data, QWidget *parent);
ZorReportResult ExportPlcReportPdf(const TPlcReportData &data, QWidget *parent, const ZorExportOptions &options = {});

extern const char *const kPlcReportFooter;
// The name the PDF export proposes.
inline constexpr char PlcReportBaseName[] = "K730PROJECT PLC";
