// The RTF writer: page header and data rows as a table, the other lines as paragraphs; a
// report without data rows is one table of its texts. Plain
// ASCII output: control characters escaped, everything else as \uN?.

#include "ZorReportWriters.h"

#include <QHash>

namespace {

constexpr int kTwipsPerUnit = 15; // 1440 twips per inch / 96 units per inch

// The colour table: index 0 is the automatic colour.
class RtfColors {
public:
    // Text in black takes the automatic colour; a fill always gets its own entry.
    int index(const QColor &color, bool fill = false)
    {
        if (!color.isValid() || (!fill && color == QColor(Qt::black)))
            return 0;
        const QRgb key = color.rgb();
        auto it = m_index.constFind(key);
        if (it != m_index.constEnd())
            return *it;
        m_colors.append(color);
        return *m_index.insert(key, int(m_colors.size()));
    }
    QByteArray table() const
    {
        QByteArray out = "{\\colortbl ;";
        for (const QColor &c : m_colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green())
                   + "\\blue" + QByteArray::number(c.blue()) + ";";
        return out + "}\n";
    }

private:
    QList<QColor> m_colors;
    QHash<QRgb, int> m_index;
};

QByteArray CellRtf(const ZorFlowCell &cell, RtfColors &colors)
{
    if (!cell.picture.isNull())
        return "{\\pict\\pngblip\\picw" + QByteArray::number(cell.picture.width()) + "\\pich"
               + QByteArray::number(cell.picture.height()) + "\\picwgoal"
               + QByteArray::number(qRound(cell.width * kTwipsPerUnit)) + "\\pichgoal"
               + QByteArray::number(qRound(cell.height * kTwipsPerUnit)) + "\n"
               + PngBytes(cell.picture).toHex() + "}";
    if (cell.fill.isValid())
        return "{\\chcbpat" + QByteArray::number(colors.index(cell.fill, true)) + " \\~\\~\\~\\~}";
    QByteArray out;
    for (const ZorTextRun &run : cell.runs) {
        QByteArray controls;
        if (run.bold)
            controls += "\\b";
        if (run.underline)
            controls += "\\ul";
        if (const int color = colors.index(run.color))
            controls += "\\cf" + QByteArray::number(color);
        // The blank ends the last control word; without one it would be text.
        out += "{" + (controls.isEmpty() ? controls : controls + " ") + RtfEscape(run.text) + "}";
    }
    return out;
}

QByteArray RowRtf(const ZorFlowLine &line, RtfColors &colors)
{
    QByteArray out = "\\trowd\\trgaph60";
    // Edges from the widths summed before rounding, so that a cell over two columns ends
    // where the second column ends in every other row.
    double right = 0;
    int edge = 0;
    for (const ZorFlowCell &cell : line.cells) {
        if (const QColor shade = cell.shade(line.background); shade.isValid())
            out += "\\clcbpat" + QByteArray::number(colors.index(shade, true));
        right += cell.width;
        edge = qMax(edge + 1, qRound(right * kTwipsPerUnit));
        out += "\\cellx" + QByteArray::number(edge);
    }
    out += "\n";
    for (const ZorFlowCell &cell : line.cells)
        out += "\\pard\\intbl " + CellRtf(cell, colors) + "\\cell\n";
    return out + "\\row\n";
}

} // namespace

QByteArray RtfEscape(const QString &text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += "\\line ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c < 0x20) {
            // Other control characters have no place in a report text.
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // Signed 16-bit as RTF wants; surrogate halves go one by one.
            out += "\\u" + QByteArray::number(int(int16_t(c))) + "?";
        }
    }
    return out;
}

QByteArray WriteReportRtf(const ZorPreparedReport &report)
{
    RtfColors colors;
    QByteArray body;
    for (const ZorFlowLine &line : ReportFlowLines(report)) {
        if (line.grid || line.band == ZorBandKind::Data || line.band == ZorBandKind::PageHeader) {
            body += RowRtf(line, colors);
            continue;
        }
        body += "\\pard\\plain\\f0\\fs20 ";
        for (int c = 0; c < line.cells.size(); ++c) {
            if (c > 0)
                body += "\\tab ";
            body += CellRtf(line.cells[c], colors);
        }
        body += "\\par\n";
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss "
                     + RtfEscape(report.fontFamily) + ";}}\n";
    out += colors.table();
    out += "{\\info{\\title " + RtfEscape(report.name) + "}}\n";
    out += "\\paperw" + QByteArray::number(qRound(report.pageSize.width() * kTwipsPerUnit)) + "\\paperh"
           + QByteArray::number(qRound(report.pageSize.height() * kTwipsPerUnit))
           + "\\margl567\\margr567\\margt567\\margb567\\f0\\fs18\n";
    return out + body + "}\n";
}
