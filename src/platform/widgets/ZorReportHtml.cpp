// The HTML writer: the report's lines as tables; every text entity-escaped.

#include "ZorReportWriters.h"

namespace {

QString RunHtml(const ZorTextRun &run)
{
    // Escapes first, then nests underline inside bold inside the colour span. Black is left out
    // because it is the page's default. For example, bold red "a<b" becomes <span
    // style="color:#ff0000"><b>a&lt;b</b></span>.
    QString html = HtmlEscape(run.text);
    if (run.underline)
        html = QStringLiteral("<u>") + html + QStringLiteral("</u>");
    if (run.bold)
        html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
    if (run.color.isValid() && run.color != QColor(Qt::black))
        html = QStringLiteral("<span style=\"color:%1\">%2</span>").arg(run.color.name(), html);
    return html;
}

QString CellHtml(const ZorFlowCell &cell)
{
    // A picture cell shows only the image, ignoring its runs. The image is embedded as a base64
    // PNG data URI at the cell's size, rounded to whole pixels.
    if (!cell.picture.isNull())
        return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" alt=\"\">")
            .arg(QString::fromLatin1(PngBytes(cell.picture).toBase64()))
            .arg(qRound(cell.width))
            .arg(qRound(cell.height));
    QString html;
    for (const ZorTextRun &run : cell.runs)
        html += RunHtml(run);
    return html;
}

QString LineHtml(const ZorFlowLine &line, const char *cellTag)
{
    // A line background from a shaded row colours the whole table row.
    QString html = line.background.isValid()
                       ? QStringLiteral("<tr style=\"background-color:%1\">").arg(line.background.name())
                       : QStringLiteral("<tr>");
    const QString tag = QLatin1String(cellTag);
    for (const ZorFlowCell &cell : line.cells) {
        // With a span of 2 and the tag td, this gives td colspan="2". The plain tag is kept for
        // the closing tag.
        QString open = cell.span > 1 ? QStringLiteral("%1 colspan=\"%2\"").arg(tag).arg(cell.span) : tag;
        // A colour square has no text, so its width is set as well; otherwise the cell would
        // collapse and the colour would not show.
        if (cell.fill.isValid())
            open += QStringLiteral(" style=\"background-color:%1; width:%2px\"").arg(cell.fill.name()).arg(qRound(cell.width));
        else if (cell.background.isValid())
            open += QStringLiteral(" style=\"background-color:%1\"").arg(cell.background.name());
        html += QStringLiteral("<%1>%2</%3>").arg(open, CellHtml(cell), tag);
    }
    return html + QStringLiteral("</tr>\n");
}

} // namespace

QString HtmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // A CR LF pair becomes one <br>, and a lone CR or LF also becomes one. For example, "a\r\nb"
    // gives "a<br>b".
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        case '\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("<br>");
            break;
        case '\n': out += QStringLiteral("<br>"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray WriteReportHtml(const ZorPreparedReport &report)
{
    // The report's name and font family are escaped too, since they go into the head's title and
    // style.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                       "<style>\nbody { font-family: %2, sans-serif; font-size: 10pt; }\n"
                       "table { border-collapse: collapse; margin-bottom: 1em; }\n"
                       "td, th { padding: 2px 6px; text-align: left; vertical-align: top; }\n"
                       "table.rows th { border-bottom: 1px solid black; }\n"
                       "</style>\n</head>\n<body>\n")
                       .arg(HtmlEscape(report.name), HtmlEscape(report.fontFamily));
    const QList<ZorFlowLine> lines = ReportFlowLines(report);
    // Consecutive lines of one kind of band share a table; page header and data rows form
    // the one table of rows, and a report without data rows is one table of its texts.
    auto group = [](const ZorFlowLine &line) {
        if (line.grid)
            return ZorBandKind::ReportTitle;
        return line.band == ZorBandKind::PageHeader || line.band == ZorBandKind::Data ? ZorBandKind::Data : line.band;
    };
    // Only the inner loop advances i. It always takes lines[i], whose group equals kind, so the
    // loop ends.
    for (int i = 0; i < lines.size();) {
        const ZorBandKind kind = group(lines[i]);
        html += kind == ZorBandKind::Data ? QStringLiteral("<table class=\"rows\">\n")
                                          : QStringLiteral("<table class=\"info\">\n");
        for (; i < lines.size() && group(lines[i]) == kind; ++i)
            html += LineHtml(lines[i], lines[i].band == ZorBandKind::PageHeader && !lines[i].grid ? "th" : "td");
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    // UTF-8, matching the meta charset in the head.
    return html.toUtf8();
}
