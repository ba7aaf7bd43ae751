#pragma once
// The writers behind the report exports. The row writers (spreadsheet, HTML, RTF) see the
// prepared report as lines of cells: a data row is one line with one cell per field; the
// other bands are cut into lines of texts that stand side by side. The page header and the
// data rows form one table: each of their cells stands in the data column it is placed over
// and spans the columns it covers. A report without data rows is one table of its own: its
// columns are where its texts stand on the page, so that texts over one another share a
// column and texts side by side take columns in their order; decoration (frames, lines,
// the shaded strip under a heading) takes no cell.

#include "ZorReport.h"

#include <QByteArray>
#include <vector>

struct ZorFlowCell {
    QList<ZorTextRun> runs;
    double left = 0.0;  // report units from the band's left edge
    double width = 0.0; // report units
    int span = 1;       // columns of the data rows it covers (a heading over two fields)
    QImage picture;     // a picture (a chart) in place of text, shown at width x height
    double height = 0.0;
    QColor fill;        // a colour square (a signal's colour) in place of text
    QColor background;  // the text's own shading (a value marked on the page); invalid: none
    Qt::Alignment alignment = Qt::AlignLeft; // horizontal, as the text stands in its box
    bool wordWrap = false; // the text breaks its lines to the box's width
    QString plainText() const;
    // What the cell is shaded with: its colour square, its own shading, else its line's.
    QColor shade(const QColor &lineBackground) const;
};

struct ZorFlowLine {
    ZorBandKind band = ZorBandKind::Data;
    QList<ZorFlowCell> cells;
    QColor background; // invalid: none
    // The cells stand in the columns of the report's free texts (a report without data rows),
    // as the table's lines stand in its data columns.
    bool grid = false;
};

QList<ZorFlowLine> ReportFlowLines(const ZorPreparedReport &report);
// The column of a table (the left edges of its columns, in order) in which a text starting at
// `left`, or ending at `right`, stands: a text placed a little off its column's edge still
// belongs to it.
int ReportColumnStartingAt(const std::vector<double> &lefts, double left);
int ReportColumnEndingAt(const std::vector<double> &lefts, double right);
// The picture of a cell as PNG bytes.
QByteArray PngBytes(const QImage &image);

// Escapes a text so that it shows as written: HTML entities; RTF control characters and
// every non-ASCII character as \uN?. Line breaks become <br> and \line.
QString HtmlEscape(const QString &text);
QByteArray RtfEscape(const QString &text);

QByteArray WriteReportHtml(const ZorPreparedReport &report);
QByteArray WriteReportRtf(const ZorPreparedReport &report);
// Why the workbook library cannot be loaded, with where it was looked for; empty when it is
// loaded (loads it when no workbook was written yet).
QString XlsxWriterLoadError();
// Writes the workbook bytes; returns false and sets the error text when the library fails.
bool WriteReportXlsx(const ZorPreparedReport &report, QByteArray &bytes, QString *error);
// One page as an image of the given resolution, white paper.
QImage RenderReportImage(const ZorPreparedReport &report, int page, int dotsPerInch);
// Quantises to a 256-colour palette and encodes a GIF; false with the error text on failure.
bool EncodeGif(const QImage &image, QByteArray &bytes, QString *error);
