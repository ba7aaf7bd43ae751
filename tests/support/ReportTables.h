#pragma once
// The row exports of a report read back as tables, each with a reader of its own: the
// workbook's cells by their addresses with its merged ranges (the zip read by Python's
// zipfile), the HTML table of rows with its colspans, and the RTF rows by their cell
// boundaries. Every cell says the column it starts in and how many it spans.

#include "TestSupport.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>

struct ReportTableCell {
    int column = 0;
    int span = 1;
    QString text; // line breaks as "\n"
    QString shade; // the cell's background as "#rrggbb", empty for none
};
using ReportTableRow = QList<ReportTableCell>;

// Texts of a cell compared as a reader sees them: blanks and line breaks alike, a number
// cell equal to the same number written with its decimals.
inline bool SameCellText(const QString &cell, const QString &expected)
{
    const QString a = cell.simplified(), b = expected.simplified();
    bool numberA = false, numberB = false;
    const double x = a.toDouble(&numberA), y = b.toDouble(&numberB);
    return a == b || (numberA && numberB && x == y);
}

// One part of a zip container, empty when it cannot be read.
inline QByteArray ReadZipEntry(const QString &file, const QString &part)
{
    // unzip takes a part name as a pattern: its own characters are escaped.
    QString pattern = part;
    pattern.replace(QRegularExpression(QStringLiteral("([\\\\*?\\[\\]])")), QStringLiteral("\\\\\\1"));
    return RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, pattern});
}

// "C12": column 2 (from 0), row 12 (from 1).
inline void CellAddress(const QString &address, int &column, int &row)
{
    column = 0;
    int i = 0;
    for (; i < address.size() && address[i].isLetter(); ++i)
        column = column * 26 + (address[i].toLatin1() - 'A' + 1);
    column -= 1;
    row = address.mid(i).toInt();
}

// The first sheet of an .xlsx, one entry per sheet row that holds cells, in row order;
// a cell covered by a merged range (not its first) is left out. heights: each row's
// height in points, 0 for the default.
inline QList<ReportTableRow> WorkbookTable(const QString &file, QList<double> *heights = nullptr)
{
    QStringList strings;
    {
        QXmlStreamReader xml(ReadZipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                current += xml.readElementText();
            else if (xml.isEndElement() && xml.name() == QLatin1String("si"))
                strings.append(current);
        }
    }
    // The fill of each cell format: the formats' fill numbers, the fills' colours.
    QStringList fills;
    QList<int> formatFills;
    {
        QXmlStreamReader xml(ReadZipEntry(file, QStringLiteral("xl/styles.xml")));
        bool inFormats = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("fill"))
                fills.append(QString());
            else if (xml.isStartElement() && xml.name() == QLatin1String("fgColor") && !fills.isEmpty())
                fills.last() = QLatin1Char('#') + xml.attributes().value(QLatin1String("rgb")).toString().right(6).toLower();
            else if (xml.name() == QLatin1String("cellXfs"))
                inFormats = xml.isStartElement();
            else if (inFormats && xml.isStartElement() && xml.name() == QLatin1String("xf"))
                formatFills.append(xml.attributes().value(QLatin1String("fillId")).toInt());
        }
    }
    QMap<int, QMap<int, QString>> cells; // row, column, text
    QMap<int, QMap<int, QString>> shades;
    QMap<int, QList<std::pair<int, int>>> merges; // row, first and last column
    QMap<int, double> rowHeights;
    QXmlStreamReader xml(ReadZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = 0, column = 0;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            rowHeights[xml.attributes().value(QLatin1String("r")).toInt()] =
                xml.attributes().value(QLatin1String("ht")).toDouble();
        } else if (xml.name() == QLatin1String("c")) {
            CellAddress(xml.attributes().value(QLatin1String("r")).toString(), column, row);
            type = xml.attributes().value(QLatin1String("t")).toString();
            cells[row][column];
            shades[row][column] = fills.value(formatFills.value(xml.attributes().value(QLatin1String("s")).toInt()));
        } else if (xml.name() == QLatin1String("v")) {
            const QString value = xml.readElementText();
            cells[row][column] = type == QLatin1String("s") ? strings.value(value.toInt()) : value;
        } else if (xml.name() == QLatin1String("t")) { // an inline string
            cells[row][column] += xml.readElementText();
        } else if (xml.name() == QLatin1String("mergeCell")) {
            const QStringList range = xml.attributes().value(QLatin1String("ref")).toString().split(u':');
            int first = 0, last = 0, firstRow = 0, lastRow = 0;
            CellAddress(range.value(0), first, firstRow);
            CellAddress(range.value(1), last, lastRow);
            for (int r = firstRow; r <= lastRow; ++r)
                merges[r].append({first, last});
        }
    }
    QList<ReportTableRow> table;
    for (auto r = cells.cbegin(); r != cells.cend(); ++r) {
        ReportTableRow line;
        for (auto c = r.value().cbegin(); c != r.value().cend(); ++c) {
            ReportTableCell cell{c.key(), 1, c.value(), shades[r.key()][c.key()]};
            bool covered = false;
            for (const auto &[first, last] : merges.value(r.key())) {
                covered |= c.key() > first && c.key() <= last;
                if (c.key() == first)
                    cell.span = last - first + 1;
            }
            if (!covered)
                line.append(cell);
        }
        table.append(line);
        if (heights)
            heights->append(rowHeights.value(r.key()));
    }
    return table;
}

// The widths of the first sheet's columns, in the characters a reader shows of each.
inline QList<double> WorkbookColumnWidths(const QString &file)
{
    QList<double> widths;
    QXmlStreamReader xml(ReadZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("col"))
            continue;
        const int first = xml.attributes().value(QLatin1String("min")).toInt();
        const int last = xml.attributes().value(QLatin1String("max")).toInt();
        const double width = xml.attributes().value(QLatin1String("width")).toDouble();
        while (widths.size() < last)
            widths.append(widths.size() + 1 < first ? 8.43 : width); // 8.43: a reader's default
    }
    return widths;
}

// A reader shows no more of a text than its cell's width when the cell beside it holds one
// or the cell is merged: every cell of the first sheet is wide enough for its longest line,
// but the last of its row when it runs on over empty cells or stands at the sheet's edge.
inline void ExpectEveryWorkbookCellShowsWhole(const QString &file)
{
    const QList<ReportTableRow> sheet = WorkbookTable(file);
    const QList<double> widths = WorkbookColumnWidths(file);
    ASSERT_FALSE(sheet.isEmpty());
    for (const ReportTableRow &row : sheet) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            const ReportTableCell &cell = row[i];
            const bool runsOn = cell.span == 1 && !cell.text.contains(u'\n');
            if (i + 1 == row.size() && (runsOn || cell.column + cell.span >= widths.size()))
                continue;
            double chars = 0;
            for (int c = cell.column; c < cell.column + cell.span; ++c)
                chars += widths.value(c, 8.43);
            for (const QString &line : cell.text.split(u'\n'))
                EXPECT_LE(line.size(), chars) << line.toStdString();
        }
    }
}

inline QString HtmlCellText(QString html)
{
    html.replace(QRegularExpression(QStringLiteral("<br\\s*/?>")), QStringLiteral("\n"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// An HTML table by its class: "rows" holds the header and data rows, "info" the title
// block; columns counted by colspan.
inline QList<ReportTableRow> HtmlTable(const QString &file, const QString &tableClass = QStringLiteral("rows"))
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(in.readAll());
    const qsizetype start = html.indexOf(QStringLiteral("<table class=\"%1\">").arg(tableClass));
    const qsizetype end = html.indexOf(QLatin1String("</table>"), start);
    if (start < 0 || end < 0)
        return {};
    const QString rows = html.mid(start, end - start);
    static const QRegularExpression rowPattern(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellPattern(QStringLiteral("<(td|th)([^>]*)>(.*?)</\\1>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression spanPattern(QStringLiteral("colspan=\"(\\d+)\""));
    static const QRegularExpression shadePattern(QStringLiteral("background-color:(#[0-9a-f]{6})"));
    QList<ReportTableRow> table;
    for (const QRegularExpressionMatch &tr : rowPattern.globalMatch(rows)) {
        ReportTableRow line;
        int column = 0;
        const QString rowShade = shadePattern.match(tr.captured(0).section(QLatin1Char('>'), 0, 0)).captured(1);
        for (const QRegularExpressionMatch &td : cellPattern.globalMatch(tr.captured(1))) {
            const QRegularExpressionMatch span = spanPattern.match(td.captured(2));
            const QRegularExpressionMatch shade = shadePattern.match(td.captured(2));
            ReportTableCell cell{column, span.hasMatch() ? span.captured(1).toInt() : 1, HtmlCellText(td.captured(3)),
                                 shade.hasMatch() ? shade.captured(1) : rowShade};
            column += cell.span;
            line.append(cell);
        }
        table.append(line);
    }
    return table;
}

// The text of an RTF cell: control words dropped, \line a line break, \uN? its character.
inline QString RtfCellText(const QByteArray &rtf)
{
    QString text;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{' || c == '}')
            continue;
        if (c != '\\') {
            text += QLatin1Char(c);
            continue;
        }
        const char next = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
        if (next == '\\' || next == '{' || next == '}') {
            text += QLatin1Char(next);
            ++i;
            continue;
        }
        if (next == '~') {
            text += QChar(0xA0);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        const qsizetype digits = j;
        while (j < rtf.size() && (rtf[j] == '-' || std::isdigit(uchar(rtf[j]))))
            ++j;
        const int number = rtf.mid(digits, j - digits).toInt();
        if (j < rtf.size() && rtf[j] == ' ')
            ++j;
        if (word == "line")
            text += QLatin1Char('\n');
        else if (word == "tab")
            text += QLatin1Char('\t');
        else if (word == "u") {
            text += QChar(char16_t(number));
            if (j < rtf.size() && rtf[j] == '?')
                ++j;
        }
        i = j - 1;
    }
    return text;
}

// The RTF table rows; the columns are the cell boundaries of all rows, and each cell's columns
// those that lie within its own (a row need not reach the last column).
inline QList<ReportTableRow> RtfTable(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray rtf = in.readAll();
    struct RawRow {
        QList<int> rights;
        QList<QString> texts;
        QStringList shades;
    };
    QStringList colors{QString()}; // colour 0 is the automatic one
    static const QRegularExpression colorPattern(QStringLiteral("\\\\red(\\d+)\\\\green(\\d+)\\\\blue(\\d+);"));
    const qsizetype colorTable = rtf.indexOf("{\\colortbl");
    const QString colorTableText = QString::fromLatin1(rtf.mid(colorTable, rtf.indexOf('}', colorTable) - colorTable));
    for (const QRegularExpressionMatch &c : colorPattern.globalMatch(colorTableText))
        colors.append(QColor(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt()).name());
    QList<RawRow> raw;
    static const QRegularExpression rowPattern(QStringLiteral("\\\\trowd(.*?)\\\\row\\n"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression boundary(QStringLiteral("((?:\\\\clcbpat(\\d+))?)\\\\cellx(\\d+)"));
    static const QRegularExpression cellPattern(QStringLiteral("\\\\pard\\\\intbl (.*?)\\\\cell\\n"),
                                                QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch &row : rowPattern.globalMatch(QString::fromLatin1(rtf))) {
        RawRow line;
        for (const QRegularExpressionMatch &x : boundary.globalMatch(row.captured(1))) {
            line.rights.append(x.captured(3).toInt());
            line.shades.append(x.captured(2).isEmpty() ? QString() : colors.value(x.captured(2).toInt()));
        }
        for (const QRegularExpressionMatch &cell : cellPattern.globalMatch(row.captured(1)))
            line.texts.append(RtfCellText(cell.captured(1).toLatin1()));
        raw.append(line);
    }
    QList<int> columns;
    for (const RawRow &row : raw)
        for (const int right : row.rights)
            if (!columns.contains(right))
                columns.append(right);
    std::sort(columns.begin(), columns.end());
    QList<ReportTableRow> table;
    for (const RawRow &row : raw) {
        ReportTableRow line;
        int left = 0;
        for (qsizetype c = 0; c < row.rights.size() && c < row.texts.size(); ++c) {
            const int first = left == 0 ? 0 : int(columns.indexOf(left)) + 1;
            const int last = int(columns.indexOf(row.rights[c]));
            const bool placed = (left == 0 || first > 0) && last >= first;
            line.append({placed ? first : -1, placed ? last - first + 1 : 0, row.texts[c], row.shades.value(c)});
            left = row.rights[c];
        }
        table.append(line);
    }
    return table;
}
