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

// A band-wide fill (the shading of every second row) becomes the line's background.
QColor BackgroundOf(const ZorPlacedBand &band)
{
    for (const ZorReportObject &o : band.objects)
        if (o.visible && o.fillColor.isValid() && o.rect.width() >= 0.9 * band.rect.width())
            return o.fillColor;
    return {};
}

void AddDataLine(QList<ZorFlowLine> &lines, const ZorPlacedBand &band)
{
    std::vector<const ZorReportObject *> fields;
    for (const ZorReportObject &o : band.objects)
        if (Exported(o) && o.rect.width() < 0.9 * band.rect.width())
            fields.push_back(&o);
    std::stable_sort(fields.begin(), fields.end(), ByLeft);
    ZorFlowLine line;
    line.band = band.kind;
    line.background = BackgroundOf(band);
    // A text running over the empty fields to its right spans their columns.
    for (size_t i = 0; i < fields.size();) {
        ZorFlowCell cell = CellOf(*fields[i]);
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

ZorFlowCell FreeCellOf(const ZorReportObject &o)
{
    if (o.kind == ZorObjectKind::Text)
        return CellOf(o);
    ZorFlowCell cell;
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
            line.cells.append(FreeCellOf(*o));
        lines.append(line);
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

QList<ZorFlowLine> ReportFlowLines(const ZorPreparedReport &report)
{
    QList<ZorFlowLine> lines;
    for (const ZorPlacedBand *band : report.flow()) {
        if (band->kind == ZorBandKind::Data)
            AddDataLine(lines, *band);
        else
            AddFreeLines(lines, *band);
    }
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
