// The spreadsheet writer (Excel .xlsx through libxlsxwriter): one sheet row per report line,
// one column per field of the data rows.

#include "ZorReportWriters.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <xlsxwriter.h>

namespace {

struct Style {
    bool bold = false;
    bool underline = false;
    QRgb color = 0;      // 0: automatic
    QRgb background = 0; // 0: none
    bool wrap = false;
    int decimals = -1;   // a number cell shown with this many decimals; -1: text
    bool operator<(const Style &o) const
    {
        return std::tie(bold, underline, color, background, wrap, decimals)
               < std::tie(o.bold, o.underline, o.color, o.background, o.wrap, o.decimals);
    }
    bool sameFont(const Style &o) const { return bold == o.bold && underline == o.underline && color == o.color; }
};

QRgb ColorKey(const QColor &c)
{
    return c.isValid() && c != QColor(Qt::black) ? (c.rgb() & 0xFFFFFFu) | 0xFF000000u : 0;
}

// Fills keep black as a colour of its own.
QRgb FillKey(const QColor &c) { return c.isValid() ? (c.rgb() & 0xFFFFFFu) | 0xFF000000u : 0; }

Style StyleOf(const ZorTextRun &run)
{
    return {run.bold, run.underline, ColorKey(run.color), 0, false};
}

class Formats {
public:
    explicit Formats(lxw_workbook *book) : m_book(book) {}
    // NULL for the default look, as the library wants for plain fragments.
    lxw_format *get(const Style &style)
    {
        if (!style.bold && !style.underline && !style.color && !style.background && !style.wrap
            && style.decimals < 0)
            return nullptr;
        auto it = m_formats.constFind(style);
        if (it != m_formats.constEnd())
            return *it;
        lxw_format *f = workbook_add_format(m_book);
        if (style.bold)
            format_set_bold(f);
        if (style.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (style.color)
            format_set_font_color(f, style.color & 0xFFFFFFu);
        if (style.background) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, style.background & 0xFFFFFFu);
        }
        if (style.wrap)
            format_set_text_wrap(f);
        if (style.decimals >= 0) {
            const QByteArray pattern = style.decimals == 0
                                           ? QByteArray("0")
                                           : QByteArray("0.") + QByteArray(style.decimals, '0');
            format_set_num_format(f, pattern.constData());
        }
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        m_formats.insert(style, f);
        return f;
    }

private:
    lxw_workbook *m_book;
    QMap<Style, lxw_format *> m_formats;
};

// Sheet names: at most 31 characters, none of []:*?/\.
QByteArray SheetName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            out += c;
    out = out.trimmed().left(31);
    return (out.isEmpty() ? QStringLiteral("Report") : out).toUtf8();
}

// A text that is a plain number as the report writes one ("12", "-0.50"): a spreadsheet
// computes with it. Texts with units or leading zeros ("07", "10.0 Hz") stay texts.
bool PlainNumber(const QString &text, double &value, int &decimals)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.([0-9]{1,10}))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    decimals = int(match.capturedLength(3));
    return ok;
}

lxw_error WriteCell(lxw_worksheet *sheet, Formats &formats, int row, int col, const ZorFlowCell &cell,
                    const QColor &background)
{
    // Neighbouring runs of one look are one fragment: the library refuses two in a row.
    QList<std::pair<Style, QString>> parts;
    for (const ZorTextRun &run : cell.runs) {
        const Style style = StyleOf(run);
        if (!parts.isEmpty() && parts.last().first.sameFont(style))
            parts.last().second += run.text;
        else
            parts.append({style, run.text});
    }
    Style cellStyle;
    cellStyle.background = FillKey(cell.fill.isValid() ? cell.fill : background);
    cellStyle.wrap = cell.plainText().contains(QLatin1Char('\n'));
    if (parts.isEmpty())
        return cellStyle.background ? worksheet_write_blank(sheet, row, col, formats.get(cellStyle))
                                    : LXW_NO_ERROR;
    if (parts.size() == 1) {
        Style style = parts.first().first;
        style.background = cellStyle.background;
        style.wrap = cellStyle.wrap;
        double value = 0;
        if (PlainNumber(parts.first().second, value, style.decimals))
            return worksheet_write_number(sheet, row, col, value, formats.get(style));
        style.decimals = -1;
        return worksheet_write_string(sheet, row, col, parts.first().second.toUtf8().constData(),
                                      formats.get(style));
    }
    std::vector<QByteArray> texts;
    std::vector<lxw_rich_string_tuple> tuples;
    texts.reserve(size_t(parts.size()));
    tuples.reserve(size_t(parts.size()));
    for (const auto &[style, text] : parts) {
        texts.push_back(text.toUtf8());
        tuples.push_back({formats.get(style), texts.back().data()});
    }
    std::vector<lxw_rich_string_tuple *> list;
    for (lxw_rich_string_tuple &t : tuples)
        list.push_back(&t);
    list.push_back(nullptr);
    return worksheet_write_rich_string(sheet, row, col, list.data(), formats.get(cellStyle));
}

// A picture floats over the cells from its corner; the next line starts below it.
lxw_error InsertPicture(lxw_worksheet *sheet, int row, int col, const ZorFlowCell &cell,
                        std::vector<QByteArray> &pictures, int &rowsBelow)
{
    constexpr double kRowPixels = 20.0; // default row height
    pictures.push_back(PngBytes(cell.picture));
    lxw_image_options options{};
    options.x_scale = cell.width / cell.picture.width();
    options.y_scale = cell.height / cell.picture.height();
    rowsBelow = qMax(rowsBelow, int(std::ceil(cell.height / kRowPixels)));
    return worksheet_insert_image_buffer_opt(sheet, lxw_row_t(row), lxw_col_t(col),
                                             reinterpret_cast<const unsigned char *>(pictures.back().constData()),
                                             size_t(pictures.back().size()), &options);
}

} // namespace

bool WriteReportXlsx(const ZorPreparedReport &report, QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("No temporary folder for the workbook: %1").arg(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QByteArray tmp = dir.path().toLocal8Bit();
    lxw_workbook_options options{};
    options.tmpdir = tmp.data();
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return fail(QStringLiteral("The workbook could not be created."));
    lxw_worksheet *sheet = workbook_add_worksheet(book, SheetName(report.name).constData());
    Formats formats(book);
    lxw_error status = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;

    const QList<ZorFlowLine> lines = ReportFlowLines(report);
    bool widthsSet = false;
    int row = 0;
    std::vector<QByteArray> pictures; // the library reads them when the book is closed
    pictures.reserve(size_t(lines.size()));
    for (const ZorFlowLine &line : lines) {
        if (!sheet)
            break;
        const bool plainRow = std::all_of(line.cells.cbegin(), line.cells.cend(),
                                          [](const ZorFlowCell &cell) { return cell.span == 1; });
        if (!widthsSet && line.band == ZorBandKind::Data && plainRow) {
            for (int c = 0; c < line.cells.size(); ++c)
                worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                     qMax(4.0, line.cells[c].width / 7.0), nullptr);
            widthsSet = true;
        }
        int column = 0;
        int rowsBelow = 0;
        for (const ZorFlowCell &cell : line.cells) {
            const lxw_error e = cell.picture.isNull()
                                    ? WriteCell(sheet, formats, row, column, cell, line.background)
                                    : InsertPicture(sheet, row, column, cell, pictures, rowsBelow);
            if (e != LXW_NO_ERROR && status == LXW_NO_ERROR)
                status = e;
            column += cell.span;
        }
        row += 1 + rowsBelow;
    }
    const lxw_error closed = workbook_close(book);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR)
        return fail(QStringLiteral("The workbook could not be written: %1").arg(QString::fromUtf8(lxw_strerror(status))));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    bytes = file.readAll();
    return true;
}
