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

// A text over several columns (a group heading, a header over two fields) is one merged
// cell over exactly those columns, shaded like the rest of its line.
lxw_error WriteMergedCell(lxw_worksheet *sheet, Formats &formats, int row, int col, const ZorFlowCell &cell,
                          const QColor &background)
{
    Style fill;
    fill.background = FillKey(cell.fill.isValid() ? cell.fill : background);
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
        // The row shows every line of its texts: a reader keeping the default height shows
        // only the first line of a two-line header.
        qsizetype textLines = 1;
        for (const ZorFlowCell &cell : line.cells)
            textLines = qMax(textLines, cell.plainText().count(QLatin1Char('\n')) + 1);
        if (textLines > 1)
            worksheet_set_row(sheet, lxw_row_t(row), kLinePoints * double(textLines), nullptr);
        int column = 0;
        int rowsBelow = 0;
        for (const ZorFlowCell &cell : line.cells) {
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
