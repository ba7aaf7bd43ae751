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

// A coloured shape with a text on it (a heading's shaded strip) is that text's shading,
// not an item of its own.
bool ShadesAText(const ZorReportObject &shape, const ZorPlacedBand &band)
{
    return shape.kind == ZorObjectKind::Shape
           && std::any_of(band.objects.cbegin(), band.objects.cend(), [&](const ZorReportObject &o) {
                  return o.kind == ZorObjectKind::Text && ExportedFree(o, band) && shape.rect.contains(o.rect.center());
              });
}

// The shading of the topmost coloured shape a text stands on; invalid when none.
QColor ShadeUnder(const ZorReportObject &text, const ZorPlacedBand &band)
{
    QColor shade;
    for (const ZorReportObject &o : band.objects)
        if (o.visible && o.kind == ZorObjectKind::Shape && o.fillColor.isValid() && o.rect.contains(text.rect.center()))
            shade = o.fillColor;
    return shade;
}

bool Overlap(double left1, double right1, double left2, double right2)
{
    return left1 < right2 - 0.5 && left2 < right1 - 0.5;
}

// Items whose middles lie within the height of a line's first item stand on that line,
// unless they stand under one of its items (a second line of the title block's right side):
// those start the next line.
void AddFreeLines(QList<ZorFlowLine> &lines, const ZorPlacedBand &band)
{
    std::vector<const ZorReportObject *> pending;
    for (const ZorReportObject &o : band.objects)
        if (ExportedFree(o, band) && !ShadesAText(o, band))
            pending.push_back(&o);
    std::stable_sort(pending.begin(), pending.end(), [](const ZorReportObject *a, const ZorReportObject *b) {
        return a->rect.top() < b->rect.top();
    });
    while (!pending.empty()) {
        const QRectF first = pending.front()->rect;
        std::vector<const ZorReportObject *> row, later;
        for (const ZorReportObject *o : pending) {
            const bool under = std::any_of(row.cbegin(), row.cend(), [&](const ZorReportObject *r) {
                return Overlap(r->rect.left(), r->rect.right(), o->rect.left(), o->rect.right());
            });
            (o->rect.center().y() <= first.bottom() && !under ? row : later).push_back(o);
        }
        pending = later;
        std::stable_sort(row.begin(), row.end(), ByLeft);
        ZorFlowLine line;
        line.band = band.kind;
        for (const ZorReportObject *o : row) {
            ZorFlowCell cell = FreeCellOf(*o, band);
            if (o->kind == ZorObjectKind::Text && !cell.background.isValid())
                cell.background = ShadeUnder(*o, band);
            line.cells.append(cell);
        }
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

// Puts each cell of a line under the columns it stands over: a text that covers two columns
// (a heading over the number and the title) spans exactly those two, up to the column of the
// text after it; a column the line leaves out gets an empty cell, and every cell takes the
// columns' width, so that a header stands over its own data in every row writer.
void AlignToColumns(ZorFlowLine &line, const TableColumns &columns)
{
    const int count = int(columns.lefts.size());
    auto widthOf = [&](int from, int to) {
        double width = 0;
        for (int c = from; c <= to; ++c)
            width += columns.widths[size_t(c)];
        return width;
    };
    QList<ZorFlowCell> placed;
    QList<int> starts;
    for (const ZorFlowCell &cell : line.cells) {
        const int start = qMax(starts.isEmpty() ? 0 : starts.last() + 1, ReportColumnStartingAt(columns.lefts, cell.left));
        if (start >= count) {
            // Beyond the last column: joined to the cell before, so that nothing is lost.
            placed.last().runs.append(ZorTextRun{QStringLiteral(" "), false, false, {}});
            placed.last().runs += cell.runs;
            continue;
        }
        placed.append(cell);
        starts.append(start);
    }
    QList<ZorFlowCell> cells;
    int next = 0;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        ZorFlowCell cell = placed[i];
        const int start = starts[i];
        const int limit = i + 1 < starts.size() ? starts[i + 1] - 1 : count - 1;
        const int last = qBound(start, ReportColumnEndingAt(columns.lefts, cell.left + cell.width), limit);
        for (; next < start; ++next) {
            ZorFlowCell gap;
            gap.left = columns.lefts[size_t(next)];
            gap.width = columns.widths[size_t(next)];
            cells.append(gap);
        }
        const double width = widthOf(start, last);
        if (!cell.picture.isNull() && cell.width > 0)
            cell.height *= width / cell.width; // the picture keeps its proportions
        cell.left = columns.lefts[size_t(start)];
        cell.width = width;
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

// Texts whose left edges lie closer than this stand over one another: a heading and the
// rows indented a little under it share a column.
constexpr double kFreeColumnGap = 12.0;

// The columns of a report's free texts: their left edges, each closer than kFreeColumnGap to
// the one before gathered into one column, each column up to the next, the last up to the
// right-most edge.
TableColumns ColumnsOfFreeLines(const QList<ZorFlowLine> &lines)
{
    std::vector<double> lefts;
    double right = 0;
    for (const ZorFlowLine &line : lines) {
        for (const ZorFlowCell &cell : line.cells) {
            lefts.push_back(cell.left);
            right = qMax(right, cell.left + cell.width);
        }
    }
    std::sort(lefts.begin(), lefts.end());
    TableColumns columns;
    for (size_t i = 0; i < lefts.size(); ++i)
        if (i == 0 || lefts[i] - lefts[i - 1] > kFreeColumnGap)
            columns.lefts.push_back(lefts[i]);
    for (size_t c = 0; c < columns.lefts.size(); ++c)
        columns.widths.push_back(c + 1 < columns.lefts.size() ? columns.lefts[c + 1] - columns.lefts[c]
                                                              : qMax(right - columns.lefts[c], 1.0));
    return columns;
}

// A report without data rows has no table to follow: its lines follow the columns of its
// own texts, as they stand on the page.
void AlignFreeLines(QList<ZorFlowLine> &lines)
{
    if (std::any_of(lines.cbegin(), lines.cend(), [](const ZorFlowLine &line) { return line.band == ZorBandKind::Data; }))
        return;
    const TableColumns columns = ColumnsOfFreeLines(lines);
    for (ZorFlowLine &line : lines) {
        AlignToColumns(line, columns);
        line.grid = true;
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
    AlignFreeLines(lines);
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
