// The spreadsheet writer (Excel .xlsx through libxlsxwriter): one sheet row per report line,
// one column per field of the data rows.

#include "ZorReportWriters.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <xlsxwriter.h>
#include <zlib.h> // the written workbook is unpacked and checked

namespace {

constexpr double kLinePoints = 15.0; // height of one line of text, the default row height

struct Style {
    bool bold = false;
    bool underline = false;
    QRgb color = 0;      // 0: automatic
    QRgb background = 0; // 0: none
    bool wrap = false;
    int decimals = -1;   // a number cell shown with this many decimals; -1: text
    uint8_t align = LXW_ALIGN_NONE; // horizontal; none: the reader's own (numbers to the right)
    bool operator<(const Style &o) const
    {
        return std::tie(bold, underline, color, background, wrap, decimals, align)
               < std::tie(o.bold, o.underline, o.color, o.background, o.wrap, o.decimals, o.align);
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
            && style.decimals < 0 && style.align == LXW_ALIGN_NONE)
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
        if (style.align != LXW_ALIGN_NONE)
            format_set_align(f, style.align);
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

// The report's horizontal alignment. A left-aligned text needs none, but a number does: a
// reader puts numbers to the right of their cells, away from where the report shows them.
uint8_t HorizontalAlignment(const ZorFlowCell &cell, bool number)
{
    if (cell.alignment & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (cell.alignment & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    return number ? LXW_ALIGN_LEFT : LXW_ALIGN_NONE;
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
    cellStyle.background = FillKey(cell.shade(background));
    cellStyle.wrap = cell.plainText().contains(QLatin1Char('\n'));
    cellStyle.align = HorizontalAlignment(cell, false);
    if (parts.isEmpty())
        return cellStyle.background ? worksheet_write_blank(sheet, row, col, formats.get(cellStyle))
                                    : LXW_NO_ERROR;
    if (parts.size() == 1) {
        Style style = parts.first().first;
        style.background = cellStyle.background;
        style.wrap = cellStyle.wrap;
        double value = 0;
        if (PlainNumber(parts.first().second, value, style.decimals)) {
            style.align = HorizontalAlignment(cell, true);
            return worksheet_write_number(sheet, row, col, value, formats.get(style));
        }
        style.decimals = -1;
        style.align = cellStyle.align;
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

// A text over several columns (a group heading, a header over two fields) is one merged
// cell over exactly those columns, shaded like the rest of its line.
lxw_error WriteMergedCell(lxw_worksheet *sheet, Formats &formats, int row, int col, const ZorFlowCell &cell,
                          const QColor &background)
{
    Style fill;
    fill.background = FillKey(cell.shade(background));
    const lxw_error merged = worksheet_merge_range(sheet, lxw_row_t(row), lxw_col_t(col), lxw_row_t(row),
                                                   lxw_col_t(col + cell.span - 1), "", formats.get(fill));
    // The library merges with a plain text only: the styled text goes into the first cell.
    return merged != LXW_NO_ERROR ? merged : WriteCell(sheet, formats, row, col, cell, background);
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

// The sheet's columns: those of the first data row whose fields stand one to a column, in
// report units and in the characters the sheet shows of each.
struct SheetColumns {
    std::vector<double> lefts;
    std::vector<double> chars;
};

bool OneFieldPerColumn(const ZorFlowLine &line)
{
    return line.band == ZorBandKind::Data
           && std::all_of(line.cells.cbegin(), line.cells.cend(), [](const ZorFlowCell &cell) { return cell.span == 1; });
}

qsizetype LongestTextLine(const ZorFlowCell &cell)
{
    qsizetype longest = 0;
    for (const QString &part : cell.plainText().split(QLatin1Char('\n')))
        longest = qMax(longest, part.size());
    return longest;
}

// The width a cell needs, in the sheet's character units (the width of a digit). Letters
// run wider than digits in the fonts readers put in place of the sheet's own, bold ones
// more: a column a little too wide is harmless, one too narrow cuts the text.
double CharsNeeded(const ZorFlowCell &cell)
{
    const bool bold = std::any_of(cell.runs.cbegin(), cell.runs.cend(), [](const ZorTextRun &run) { return run.bold; });
    return double(LongestTextLine(cell)) * (bold ? 1.3 : 1.1) + 1.0;
}

// Each column shows its widest text whole: the sheet's font is larger than the page's, so
// the page's widths alone cut a title or a parameter number. A report without data rows (a
// screen's values) has its lines in the columns of its texts and the same rule: a text over
// several columns gets their room, a text alone in one column of its line runs on over the
// empty cells beside it.
SheetColumns SheetColumnsOf(const QList<ZorFlowLine> &lines)
{
    constexpr double kMostChars = 80.0;
    constexpr double kReaderDefault = 8.43;
    SheetColumns columns;
    const bool table = std::any_of(lines.cbegin(), lines.cend(), OneFieldPerColumn);
    if (!table) {
        for (const bool spanning : {false, true}) {
            for (const ZorFlowLine &line : lines) {
                const auto items = std::count_if(line.cells.cbegin(), line.cells.cend(), [](const ZorFlowCell &cell) {
                    return !cell.runs.isEmpty() || !cell.picture.isNull() || cell.fill.isValid();
                });
                size_t column = 0;
                for (const ZorFlowCell &cell : line.cells) {
                    const size_t end = column + size_t(cell.span);
                    while (columns.chars.size() < end)
                        columns.chars.push_back(kReaderDefault);
                    const bool runsOn = cell.span == 1 && items == 1;
                    if ((cell.span > 1) == spanning && !runsOn && cell.picture.isNull()) {
                        double room = 0;
                        for (size_t c = column; c < end; ++c)
                            room += columns.chars[c];
                        const double needed = qMin(kMostChars, CharsNeeded(cell));
                        if (room < needed)
                            columns.chars[end - 1] = qMin(kMostChars, columns.chars[end - 1] + needed - room);
                    }
                    column = end;
                }
            }
        }
        return columns;
    }
    for (const ZorFlowLine &line : lines) {
        if (!OneFieldPerColumn(line))
            continue;
        for (const ZorFlowCell &cell : line.cells) {
            columns.lefts.push_back(cell.left);
            columns.chars.push_back(qMax(4.0, cell.width / 7.0));
        }
        break;
    }
    for (const ZorFlowLine &line : lines) {
        if (line.band != ZorBandKind::Data && line.band != ZorBandKind::PageHeader)
            continue;
        size_t column = 0;
        for (const ZorFlowCell &cell : line.cells) {
            if (cell.span == 1 && column < columns.chars.size())
                columns.chars[column] = qMax(columns.chars[column], qMin(kMostChars, CharsNeeded(cell)));
            column += size_t(cell.span);
        }
    }
    return columns;
}

// A line of free texts (the title block: a label, its value, the next label) laid over the
// sheet's columns by where each text stands on the page. Each text takes the columns up to
// the next one's; a text that would not show whole there (a label over the narrow number
// column) takes the text after it into its cell, so that "Series:" reads beside its value
// instead of being cut by it. The line's last text takes the columns up to the last.
// Lines with pictures or colour squares keep one cell per item.
QList<ZorFlowCell> PlaceFreeLine(const ZorFlowLine &line, const SheetColumns &columns)
{
    const int count = int(columns.lefts.size());
    const bool textsOnly = std::all_of(line.cells.cbegin(), line.cells.cend(), [](const ZorFlowCell &cell) {
        return cell.picture.isNull() && !cell.fill.isValid();
    });
    if (count == 0 || line.grid || line.band == ZorBandKind::Data || line.band == ZorBandKind::PageHeader || !textsOnly)
        return line.cells;
    QList<int> starts;
    int next = 0;
    for (const ZorFlowCell &cell : line.cells) {
        starts.append(qMin(count - 1, qMax(next, ReportColumnStartingAt(columns.lefts, cell.left))));
        next = starts.last() + 1;
    }
    QList<ZorFlowCell> placed;
    int column = 0;
    for (qsizetype i = 0; i < line.cells.size();) {
        ZorFlowCell cell = line.cells[i];
        const int start = qMax(column, starts[i]);
        qsizetype following = i + 1;
        auto end = [&] { return following < line.cells.size() ? qMax(start, starts[following] - 1) : count - 1; };
        auto fits = [&] {
            double chars = 0;
            for (int c = start; c <= end(); ++c)
                chars += columns.chars[size_t(c)];
            return CharsNeeded(cell) <= chars;
        };
        while (following < line.cells.size() && (starts[following] <= start || !fits())) {
            cell.runs.append(ZorTextRun{QStringLiteral(" "), false, false, {}});
            cell.runs += line.cells[following].runs;
            ++following;
        }
        // Empty columns before the text keep it in its place.
        for (; column < start; ++column)
            placed.append(ZorFlowCell{});
        cell.span = end() - start + 1;
        placed.append(cell);
        column = start + cell.span;
        i = following;
    }
    return placed;
}


// --- The finished workbook, read back ----------------------------------------------------
// The library writes each part to a temporary file first and zips what it finds there
// without noticing that a write failed (a full temporary folder, a file-size limit): a part
// cut short still makes a good zip. So every part is unpacked and checked before the
// workbook may replace a file.

quint32 Le16(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
}

quint32 Le32(const QByteArray &b, qsizetype at)
{
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

struct ZipPart {
    QString name;
    QByteArray bytes;
};

// The parts of a zip as its central directory lists them, each unpacked and checked
// against its size and CRC. False with the reason when the container or a part is damaged.
bool UnpackZip(const QByteArray &zip, QList<ZipPart> &parts, QString &reason)
{
    constexpr quint32 EndSignature = 0x06054b50, EntrySignature = 0x02014b50, LocalSignature = 0x04034b50;
    constexpr qsizetype EndSize = 22, EntrySize = 46, LocalSize = 30;
    qsizetype end = zip.size() - EndSize;
    const qsizetype lowest = qMax(qsizetype(0), end - 0xFFFF);
    while (end >= lowest && (end < 0 || Le32(zip, end) != EndSignature))
        --end;
    if (end < lowest) {
        reason = QStringLiteral("the file is not a complete zip container");
        return false;
    }
    const quint32 count = Le16(zip, end + 10);
    qsizetype at = qsizetype(Le32(zip, end + 16));
    for (quint32 i = 0; i < count; ++i) {
        if (at < 0 || at + EntrySize > end || Le32(zip, at) != EntrySignature) {
            reason = QStringLiteral("the zip directory is damaged");
            return false;
        }
        const quint32 method = Le16(zip, at + 10);
        const quint32 crc = Le32(zip, at + 16);
        const qsizetype packed = qsizetype(Le32(zip, at + 20));
        const qsizetype size = qsizetype(Le32(zip, at + 24));
        const qsizetype nameLength = Le16(zip, at + 28);
        const qsizetype skip = nameLength + Le16(zip, at + 30) + Le16(zip, at + 32);
        const qsizetype local = qsizetype(Le32(zip, at + 42));
        if (at + EntrySize + skip > end) {
            reason = QStringLiteral("the zip directory is damaged");
            return false;
        }
        ZipPart part{QString::fromUtf8(zip.mid(at + EntrySize, nameLength)), {}};
        at += EntrySize + skip;
        if (local + LocalSize > end || Le32(zip, local) != LocalSignature) {
            reason = QStringLiteral("part %1 is missing").arg(part.name);
            return false;
        }
        const qsizetype data = local + LocalSize + Le16(zip, local + 26) + Le16(zip, local + 28);
        if (data + packed > end || (method != 0 && method != Z_DEFLATED)) {
            reason = QStringLiteral("part %1 is damaged").arg(part.name);
            return false;
        }
        if (method == 0) {
            part.bytes = zip.mid(data, packed);
        } else {
            part.bytes.resize(size + 1); // one more to see a part that unpacks too long
            z_stream stream{};
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            stream.avail_in = uInt(packed);
            stream.next_out = reinterpret_cast<Bytef *>(part.bytes.data());
            stream.avail_out = uInt(part.bytes.size());
            const bool inflated = inflateInit2(&stream, -MAX_WBITS) == Z_OK
                                  && inflate(&stream, Z_FINISH) == Z_STREAM_END;
            part.bytes.resize(qsizetype(stream.total_out));
            inflateEnd(&stream);
            if (!inflated) {
                reason = QStringLiteral("part %1 is damaged").arg(part.name);
                return false;
            }
        }
        if (part.bytes.size() != size
            || crc32(0, reinterpret_cast<const Bytef *>(part.bytes.constData()), uInt(part.bytes.size())) != crc) {
            reason = QStringLiteral("part %1 is damaged").arg(part.name);
            return false;
        }
        parts.append(part);
    }
    return true;
}

// Every part the workbook needs is there and whole: the XML parts read to their end, the
// pictures are those handed to the library.
bool CheckWorkbookParts(const QByteArray &zip, const std::vector<QByteArray> &pictures, QString &reason)
{
    QList<ZipPart> parts;
    if (!UnpackZip(zip, parts, reason))
        return false;
    QStringList names;
    qsizetype media = 0;
    for (const ZipPart &part : parts) {
        names << part.name;
        if (part.name.endsWith(QLatin1String(".xml")) || part.name.endsWith(QLatin1String(".rels"))) {
            QXmlStreamReader xml(part.bytes);
            bool element = false;
            while (!xml.atEnd())
                element |= xml.readNext() == QXmlStreamReader::StartElement;
            if (xml.hasError() || !element) {
                reason = QStringLiteral("part %1 was cut short").arg(part.name);
                return false;
            }
        } else if (part.name.startsWith(QLatin1String("xl/media/"))) {
            ++media;
            if (std::find(pictures.cbegin(), pictures.cend(), part.bytes) == pictures.cend()) {
                reason = QStringLiteral("part %1 was cut short").arg(part.name);
                return false;
            }
        }
    }
    for (const char *needed : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                               "xl/styles.xml", "xl/worksheets/sheet1.xml"}) {
        if (!names.contains(QLatin1String(needed))) {
            reason = QStringLiteral("part %1 is missing").arg(QLatin1String(needed));
            return false;
        }
    }
    if (!pictures.empty() && media == 0) {
        reason = QStringLiteral("its pictures are missing");
        return false;
    }
    return true;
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
    if (!book) {
        const QString missingLibrary = XlsxWriterLoadError();
        return fail(missingLibrary.isEmpty() ? QStringLiteral("The workbook could not be created.") : missingLibrary);
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, SheetName(report.name).constData());
    Formats formats(book);
    lxw_error status = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;

    const QList<ZorFlowLine> lines = ReportFlowLines(report);
    const SheetColumns columns = SheetColumnsOf(lines);
    for (size_t c = 0; sheet && c < columns.chars.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), columns.chars[c], nullptr);
    int row = 0;
    std::vector<QByteArray> pictures; // the library reads them when the book is closed
    pictures.reserve(size_t(lines.size()));
    for (const ZorFlowLine &line : lines) {
        if (!sheet)
            break;
        // The row shows every line of its texts: a reader keeping the default height shows
        // only the first line of a two-line header.
        qsizetype textLines = 1;
        for (const ZorFlowCell &cell : line.cells)
            textLines = qMax(textLines, cell.plainText().count(QLatin1Char('\n')) + 1);
        if (textLines > 1)
            worksheet_set_row(sheet, lxw_row_t(row), kLinePoints * double(textLines), nullptr);
        int column = 0;
        int rowsBelow = 0;
        for (const ZorFlowCell &cell : PlaceFreeLine(line, columns)) {
            const lxw_error e = !cell.picture.isNull() ? InsertPicture(sheet, row, column, cell, pictures, rowsBelow)
                                : cell.span > 1       ? WriteMergedCell(sheet, formats, row, column, cell, line.background)
                                                      : WriteCell(sheet, formats, row, column, cell, line.background);
            if (e != LXW_NO_ERROR && status == LXW_NO_ERROR)
                status = e;
            column += cell.span;
        }
        row += 1 + rowsBelow;
    }
    const lxw_error closed = workbook_close(book);
    if (status != LXW_NO_ERROR)
        return fail(QStringLiteral("The workbook could not be written: %1").arg(QString::fromUtf8(lxw_strerror(status))));
    const QString folder = QDir::toNativeSeparators(QDir::tempPath());
    if (closed != LXW_NO_ERROR)
        return fail(QStringLiteral("The workbook could not be built in the temporary folder %1: %2")
                        .arg(folder, QString::fromUtf8(lxw_strerror(closed))));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The workbook could not be built in the temporary folder %1: %2")
                        .arg(folder, file.errorString()));
    const QByteArray written = file.readAll();
    QString reason;
    if (!CheckWorkbookParts(written, pictures, reason))
        return fail(QStringLiteral("The workbook could not be built whole in the temporary folder %1: %2.")
                        .arg(folder, reason));
    bytes = written;
    return true;
}
