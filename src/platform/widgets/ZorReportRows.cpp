// The prepared report as lines of cells, for the row writers.

#include "ZorReportWriters.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>

namespace {

bool Exported(const ZorReportObject &o)
{
    return o.visible && !o.pageOnly && o.kind == ZorObjectKind::Text;
}

// Line breaks become "\n"; breaks that only place a text on a page (a two-line column
// heading with an empty first line, a closing break) are dropped.
ZorFlowCell CellOf(const ZorReportObject &o)
{
    ZorFlowCell cell;
    cell.width = o.rect.width();
    cell.alignment = o.alignment & Qt::AlignHorizontal_Mask;
    cell.background = o.fillColor;
    cell.wordWrap = o.wordWrap;
    for (ZorTextRun run : o.effectiveRuns()) {
        run.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        run.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (cell.runs.isEmpty())
            while (run.text.startsWith(QLatin1Char('\n')))
                run.text.remove(0, 1);
        if (!run.text.isEmpty())
            cell.runs.append(run);
    }
    while (!cell.runs.isEmpty() && cell.runs.last().text.endsWith(QLatin1Char('\n'))) {
        cell.runs.last().text.chop(1);
        if (cell.runs.last().text.isEmpty())
            cell.runs.removeLast();
    }
    return cell;
}

bool ByLeft(const ZorReportObject *a, const ZorReportObject *b) { return a->rect.left() < b->rect.left(); }

// A band-wide object without text (the shading of every second row) is the line's
// background; a band-wide text (a group heading) is a cell like any other.
bool IsRowFill(const ZorReportObject &o, const ZorPlacedBand &band)
{
    return o.visible && o.rect.width() >= 0.9 * band.rect.width()
           && (o.kind != ZorObjectKind::Text || o.plainText().isEmpty());
}

QColor BackgroundOf(const ZorPlacedBand &band)
{
    for (const ZorReportObject &o : band.objects)
        if (IsRowFill(o, band) && o.fillColor.isValid())
            return o.fillColor;
    return {};
}

void AddDataLine(QList<ZorFlowLine> &lines, const ZorPlacedBand &band)
{
    std::vector<const ZorReportObject *> fields;
    for (const ZorReportObject &o : band.objects)
        if (Exported(o) && !IsRowFill(o, band))
            fields.push_back(&o);
    std::stable_sort(fields.begin(), fields.end(), ByLeft);
    ZorFlowLine line;
    line.band = band.kind;
    line.background = BackgroundOf(band);
    // A text running over the empty fields to its right spans their columns.
    for (size_t i = 0; i < fields.size();) {
        ZorFlowCell cell = CellOf(*fields[i]);
        cell.left = fields[i]->rect.left() - band.rect.left();
        const double right = fields[i]->rect.right();
        size_t next = i + 1;
        while (next < fields.size() && fields[next]->rect.left() < right - 0.5
               && fields[next]->plainText().isEmpty()) {
            cell.width = fields[next]->rect.right() - fields[i]->rect.left();
            ++cell.span;
            ++next;
        }
        line.cells.append(cell);
        i = next;
    }
    lines.append(line);
}

// Outside the data rows the row writers also take pictures and colour squares; frames,
// lines and band-wide fills only dress the printed page.
bool ExportedFree(const ZorReportObject &o, const ZorPlacedBand &band)
{
    if (!o.visible || o.pageOnly)
        return false;
    switch (o.kind) {
    case ZorObjectKind::Text: return !o.plainText().trimmed().isEmpty();
    case ZorObjectKind::Picture: return !o.picture.isNull();
    case ZorObjectKind::Shape: return o.fillColor.isValid() && o.rect.width() < 0.5 * band.rect.width();
    case ZorObjectKind::Line: break;
    }
    return false;
}

ZorFlowCell FreeCellOf(const ZorReportObject &o, const ZorPlacedBand &band)
{
    ZorFlowCell cell;
    if (o.kind == ZorObjectKind::Text)
        cell = CellOf(o);
    cell.left = o.rect.left() - band.rect.left();
    if (o.kind == ZorObjectKind::Text)
        return cell;
    cell.width = o.rect.width();
    cell.height = o.rect.height();
    if (o.kind == ZorObjectKind::Picture)
        cell.picture = o.picture;
    else
        cell.fill = o.fillColor;
    return cell;
}

// Items whose middles lie within the height of a line's first item stand on that line.
void AddFreeLines(QList<ZorFlowLine> &lines, const ZorPlacedBand &band)
{
    std::vector<const ZorReportObject *> texts;
    for (const ZorReportObject &o : band.objects)
        if (ExportedFree(o, band))
            texts.push_back(&o);
    std::stable_sort(texts.begin(), texts.end(), [](const ZorReportObject *a, const ZorReportObject *b) {
        return a->rect.top() < b->rect.top();
    });
    size_t i = 0;
    while (i < texts.size()) {
        const QRectF first = texts[i]->rect;
        std::vector<const ZorReportObject *> row;
        while (i < texts.size() && texts[i]->rect.center().y() <= first.bottom())
            row.push_back(texts[i++]);
        std::stable_sort(row.begin(), row.end(), ByLeft);
        ZorFlowLine line;
        line.band = band.kind;
        for (const ZorReportObject *o : row)
            line.cells.append(FreeCellOf(*o, band));
        lines.append(line);
    }
}

// The columns of a table: the left edges of the fullest data line's cells and each
// column's width up to the next one.
struct TableColumns {
    std::vector<double> lefts;
    std::vector<double> widths;
};

TableColumns ColumnsOfTable(const QList<ZorFlowLine> &lines, qsizetype first, qsizetype end)
{
    const ZorFlowLine *fullest = nullptr;
    for (qsizetype i = first; i < end; ++i)
        if (lines[i].band == ZorBandKind::Data && (!fullest || lines[i].cells.size() > fullest->cells.size()))
            fullest = &lines[i];
    TableColumns columns;
    if (!fullest)
        return columns;
    for (const ZorFlowCell &cell : fullest->cells) {
        if (!columns.lefts.empty() && cell.left <= columns.lefts.back())
            continue;
        columns.lefts.push_back(cell.left);
        columns.widths.push_back(cell.width);
    }
    for (size_t c = 0; c + 1 < columns.lefts.size(); ++c)
        columns.widths[c] = columns.lefts[c + 1] - columns.lefts[c];
    return columns;
}

// Puts each cell of a table line under the data columns it stands over: a text that covers
// two columns (a heading over the number and the title) spans exactly those two, a column
// the line leaves out gets an empty cell, and every cell takes the columns' width, so that
// a header stands over its own data in every row writer.
void AlignToColumns(ZorFlowLine &line, const TableColumns &columns)
{
    const int count = int(columns.lefts.size());
    auto widthOf = [&](int from, int to) {
        double width = 0;
        for (int c = from; c <= to; ++c)
            width += columns.widths[size_t(c)];
        return width;
    };
    QList<ZorFlowCell> cells;
    int next = 0;
    for (ZorFlowCell cell : line.cells) {
        const int start = qMax(next, ReportColumnStartingAt(columns.lefts, cell.left));
        if (start >= count) {
            // Beyond the last column: joined to the cell before, so that nothing is lost.
            cells.last().runs.append(ZorTextRun{QStringLiteral(" "), false, false, {}});
            cells.last().runs += cell.runs;
            continue;
        }
        const int last = qMax(start, ReportColumnEndingAt(columns.lefts, cell.left + cell.width));
        for (; next < start; ++next) {
            ZorFlowCell gap;
            gap.left = columns.lefts[size_t(next)];
            gap.width = columns.widths[size_t(next)];
            cells.append(gap);
        }
        cell.left = columns.lefts[size_t(start)];
        cell.width = widthOf(start, last);
        cell.span = last - start + 1;
        cells.append(cell);
        next = last + 1;
    }
    line.cells = cells;
}

// Page header and data rows form one table; its lines follow the data rows' columns.
void AlignTables(QList<ZorFlowLine> &lines)
{
    auto inTable = [](const ZorFlowLine &line) {
        return line.band == ZorBandKind::PageHeader || line.band == ZorBandKind::Data;
    };
    for (qsizetype first = 0; first < lines.size();) {
        if (!inTable(lines[first])) {
            ++first;
            continue;
        }
        qsizetype end = first;
        while (end < lines.size() && inTable(lines[end]))
            ++end;
        const TableColumns columns = ColumnsOfTable(lines, first, end);
        if (!columns.lefts.empty())
            for (qsizetype i = first; i < end; ++i)
                AlignToColumns(lines[i], columns);
        first = end;
    }
}

} // namespace

QString ZorFlowCell::plainText() const
{
    QString out;
    for (const ZorTextRun &run : runs)
        out += run.text;
    return out;
}

QColor ZorFlowCell::shade(const QColor &lineBackground) const
{
    return fill.isValid() ? fill : background.isValid() ? background : lineBackground;
}

namespace {

constexpr double kColumnSlack = 3.0;

int ReportColumnAt(const std::vector<double> &lefts, double x)
{
    int column = 0;
    while (size_t(column + 1) < lefts.size() && lefts[size_t(column + 1)] <= x)
        ++column;
    return column;
}

} // namespace

int ReportColumnStartingAt(const std::vector<double> &lefts, double left)
{
    return ReportColumnAt(lefts, left + kColumnSlack);
}

int ReportColumnEndingAt(const std::vector<double> &lefts, double right)
{
    return ReportColumnAt(lefts, right - kColumnSlack);
}

QList<ZorFlowLine> ReportFlowLines(const ZorPreparedReport &report)
{
    QList<ZorFlowLine> lines;
    for (const ZorPlacedBand *band : report.flow()) {
        if (band->kind == ZorBandKind::Data)
            AddDataLine(lines, *band);
        else
            AddFreeLines(lines, *band);
    }
    AlignTables(lines);
    return lines;
}

QByteArray PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage RenderReportImage(const ZorPreparedReport &report, int page, int dotsPerInch)
{
    const double scale = dotsPerInch / kReportUnitsPerInch;
    QImage image(qRound(report.pageSize.width() * scale), qRound(report.pageSize.height() * scale),
                 QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderReportPage(report, page, painter);
    painter.end();
    return image;
}
