/*
 * Reads and writes PLC ladder files as Windows-1252 text with CR LF line ends. PlcFileBytes builds
 * the whole file in memory: the header, one block per rung with a PlcCellLine for each column from
 * FirstCell to OutputCell, then the optional project sections. WritePlcFile passes those bytes to
 * WriteFileAtomically. ReadPlcFile and ReadPlcFileBytes both run ReadPlcDevice, which walks the
 * lines and switches section whenever HeaderSection recognises a blank-trimmed line. Under a rung
 * header it parses cell lines with SplitCellLine and ParseCellLine into a copy of the caller's
 * ladder. IsValidInfoText reuses the same header test, so a dialog text can never be read back as
 * a header.
 */
#include "FILEPLC.h"

#include "AtomicFileWriter.h"

#include "PlcElements.h"
#include "VarDrive.h"
#include "Win1252.h"
#include "ZorShared.h"

#include <QBuffer>
#include <QFile>

#include <charconv>

namespace Plc {

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");
const QByteArray FileInfoHeader = QByteArrayLiteral("[FILE INFO]");
const QByteArray RungStartHeader = QByteArrayLiteral("[RUNG START]");
const QByteArray RungEndHeader = QByteArrayLiteral("[RUNG END]");
const QByteArray ProjectNameHeader = QByteArrayLiteral("[PROJECT NAME]");
const QByteArray UserNameHeader = QByteArrayLiteral("[USER NAME]");
const QByteArray InfoHeader = QByteArrayLiteral("[INFO]");
const QByteArray FileTypeLine = QByteArrayLiteral("FILE TYPE  : KAPO K730 PLC FILE1.1.0.0");
const QByteArray DateLinePrefix = QByteArrayLiteral("DATE       : ");

const QString FileErrorText = QStringLiteral("FILE ERROR!");
const QString DataNotValidText = QStringLiteral("Cell data not valid!");
const QString RangeExceededText = QStringLiteral("Cell data range exceeded!");
const QString NotEnoughDataText = QStringLiteral("Not enough cell data!");
const QString TooManyRungsText = QStringLiteral("Maximum number of rungs exceeded!");
const QString ColumnRangeText = QStringLiteral("Rung column out of range!");
const QString CodeRangeText = QStringLiteral("Cell ID out of range!");
const QString NumberRangeText = QStringLiteral("Cell input number of range!");

// Sixteen fields per cell line: column, code and number, the twelve data bytes, and the symbol
// last.
constexpr int CellFields = 16;
constexpr int SymbolField = CellFields - 1;
// Each field view keeps at most this many characters, but the digit check still covers the whole
// field.
constexpr int FieldLength = 50;
// Beyond any byte value; longer digit runs stay here instead of overflowing.
constexpr int SaturatedValue = 1'000'000;

// Uses LocalShortDateFormat when one is set, and otherwise the locale's own short format.
QByteArray HeaderDate(const QDate &date)
{
    const QString text = LocalShortDateFormat.isEmpty() ? LocalFormatSettings.toString(date, QLocale::ShortFormat)
                                                        : LocalFormatSettings.toString(date, LocalShortDateFormat);
    return ToWin1252(text);
}

// The reader compares headers on a copy without leading and trailing blanks (tabs stay).
QByteArray TrimBlanks(const QByteArray &line)
{
    // Only spaces are stripped. "  [INFO] " matches a header, while a line starting with a tab
    // does not.
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line[first] == ' ')
        ++first;
    while (last > first && line[last - 1] == ' ')
        --last;
    return line.mid(first, last - first);
}

// None is the state after "[FILE INFO]" or "[RUNG END]". In this state, lines up to the next
// header are ignored, including the file type and date lines.
enum class Section { None, Rung, ProjectName, UserName, Info };

// Matches whole lines exactly and is case-sensitive. nullopt means the line is content of the
// current section.
std::optional<Section> HeaderSection(const QByteArray &trimmed)
{
    if (trimmed == RungStartHeader)
        return Section::Rung;
    if (trimmed == RungEndHeader || trimmed == FileInfoHeader)
        return Section::None;
    if (trimmed == ProjectNameHeader)
        return Section::ProjectName;
    if (trimmed == UserNameHeader)
        return Section::UserName;
    if (trimmed == InfoHeader)
        return Section::Info;
    return std::nullopt;
}

// Expects digits only, which SplitCellLine checks for every field before the symbol. An empty
// field gives 0. The minimum is applied at every step, so "99999999" stops at SaturatedValue with
// no int overflow, and the range checks then report it like 256.
int FieldValue(QByteArrayView field)
{
    int value = 0;
    for (const char ch : field)
        value = std::min(value * 10 + (ch - '0'), SaturatedValue);
    return value;
}

// Splits a cell line into its sixteen fields; an error text for the first violation in
// reading order. A ";" before the sixteenth field is as short as a line without one.
// The fields are views of the line, each of its first FieldLength characters.
QString SplitCellLine(const QByteArray &line, std::array<QByteArrayView, CellFields> &fields)
{
    // field and start are captured by reference, so end() always closes the field currently being
    // read.
    int field = 0;
    qsizetype start = 0;
    const auto end = [&](qsizetype at) {
        fields[size_t(field)] = QByteArrayView(line).sliced(start, qMin(at - start, qsizetype(FieldLength)));
    };
    for (qsizetype at = 0; at < line.size(); ++at) {
        const char ch = line[at];
        if (ch == ',') {
            // With fifteen commas there are sixteen fields. A sixteenth comma pushes field to
            // CellFields and fails as out of range.
            end(at);
            if (++field >= CellFields)
                return RangeExceededText;
            start = at + 1;
            continue;
        }
        // Anything after ";" is ignored. A ";" in field 10, for example, returns
        // NotEnoughDataText.
        if (ch == ';') {
            end(at);
            return field == SymbolField ? QString() : NotEnoughDataText;
        }
        // The symbol field may hold any character except "," and ";". Earlier fields reject even a
        // space or a minus sign, so "1,-2,..." fails as not valid before any range check.
        if (field < SymbolField && (ch < '0' || ch > '9'))
            return DataNotValidText;
    }
    // A line with sixteen fields but no ";" is still accepted.
    end(line.size());
    return field == SymbolField ? QString() : NotEnoughDataText;
}

struct CellLine {
    int column = 0;
    PlcCell cell;
};

// Returns the first error in the order column, code, number, then each data field. An empty string
// means out holds the parsed cell.
QString ParseCellLine(const QByteArray &line, CellLine &out)
{
    std::array<QByteArrayView, CellFields> fields;
    const QString split = SplitCellLine(line, fields);
    if (!split.isEmpty())
        return split;
    const int column = FieldValue(fields[0]);
    const int code = FieldValue(fields[1]);
    const int number = FieldValue(fields[2]);
    // Column is checked before code, so a line with both out of range reports the column.
    if (column < FirstCell || column > OutputCell)
        return ColumnRangeText;
    if (code > 255)
        return CodeRangeText;
    if (number > 255 || !IsAcceptedCell(column, uint8_t(code), number))
        return NumberRangeText;
    out.column = column;
    out.cell[0] = uint8_t(code);
    out.cell[1] = uint8_t(number);
    for (int i = 0; i < 12; ++i) {
        const int value = FieldValue(fields[size_t(3 + i)]);
        if (value > 255)
            return RangeExceededText;
        out.cell[DataFirst + i] = uint8_t(value);
    }
    // The symbol is cut to SymbolMax bytes before it is stored in the cell.
    SetCellSymbolBytes(out.cell, fields[SymbolField].first(qMin(fields[SymbolField].size(), qsizetype(SymbolMax))).toByteArray());
    return {};
}

// Copies a cell's symbol into the contact or output table at the slot derived from column, code
// and number. Cells with no slot, or an entry outside 1..SymbolEntries, add nothing. A later cell
// with the same slot overwrites an earlier one.
void CopySymbol(const CellLine &line, SymbolTables &symbols)
{
    const auto slot = SymbolSlotOf(line.column, line.cell.code(), line.cell.number());
    if (!slot || slot->entry < 1 || slot->entry > SymbolEntries)
        return;
    SymbolTable &table = slot->output ? symbols.output : symbols.contact;
    table[size_t(slot->row)][size_t(slot->entry)] = CellSymbol(line.cell);
}

PlcFileRead ReadPlcDevice(QIODevice &device, const PlcLadderCells &current)
{
    // Starts from a copy of current, so rungs and columns the file skips keep their cells.
    PlcFileRead result;
    result.ladder = current;
    Section section = Section::None;
    int rung = 0;
    int infoLines = 0;
    int lineNumber = 0;
    // Returns a copy of result as it stands, with the error set. Only content errors carry a line
    // number, counted from 1 over every line including headers.
    const auto fail = [&](PlcFileError error, const QString &text) {
        result.error = error;
        result.errorText = text;
        result.errorLine = error == PlcFileError::Content ? lineNumber : 0;
        return result;
    };

    while (!device.atEnd()) {
        QByteArray line = ReadDeviceLine(device);
        // Before the end every line holds at least its line end: nothing read is a read error.
        if (line.isEmpty())
            return fail(PlcFileError::File, FileErrorText);
        ++lineNumber;
        // Strips LF and then CR, so both CR LF and bare LF line ends are accepted.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = TrimBlanks(line);

        // Headers are tested before section content. This is why a project name reading "[INFO]"
        // would start a new section, and why IsValidInfoText refuses it.
        if (const auto header = HeaderSection(trimmed)) {
            section = *header;
            // The first RungCount rung blocks are accepted. One more fails before any of its cells
            // is read.
            if (section == Section::Rung && ++rung > RungCount)
                return fail(PlcFileError::Content, TooManyRungsText);
            continue;
        }
        switch (section) {
        case Section::Rung: {
            // Blank lines inside a rung are skipped. The cell is parsed from the trimmed line, so
            // spaces around it are allowed.
            if (trimmed.isEmpty())
                break;
            CellLine cellLine;
            const QString error = ParseCellLine(trimmed, cellLine);
            if (!error.isEmpty())
                return fail(PlcFileError::Content, error);
            CopySymbol(cellLine, result.symbols);
            // Cell lines before the first "[RUNG START]" never get here, because the section is
            // still None.
            result.ladder[size_t(rung - 1)][size_t(cellLine.column)] = cellLine.cell;
            break;
        }
        case Section::ProjectName:
            // Blank lines do not clear the name, and the last non-blank line in the section wins.
            // The untrimmed line is decoded, so leading spaces are kept, and the result is cut to
            // 60 characters.
            if (!trimmed.isEmpty())
                result.info.projectName = FromWin1252(line).left(ProjectNameLength);
            break;
        case Section::UserName:
            if (!trimmed.isEmpty())
                result.info.userName = FromWin1252(line).left(UserNameLength);
            break;
        case Section::Info:
            // Blank lines count as information lines here. Lines past the twentieth are dropped. A
            // second "[INFO]" continues where the first stopped, because infoLines is never reset.
            if (infoLines < InfoLineCount)
                result.info.infoLines[size_t(infoLines++)] = FromWin1252(line).left(InfoLineLength);
            break;
        case Section::None: break;
        }
    }
    return result;
}

} // namespace

// --- Writing ------------------------------------------------------------------------------

QByteArray PlcCellLine(int column, const PlcCell &cell)
{
    const bool noElement = column < OutputCell && cell.code() == Shape::None;
    // Built in place: a file holds 560 of these lines.
    QByteArray line;
    line.reserve(96);
    // Twelve characters hold any int with its sign. Every numeric field is followed by a comma, so
    // an empty symbol ends the line with ",;" and the reader still counts sixteen fields.
    const auto field = [&line](int value) {
        char text[12];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        line.append(text, end - text).append(',');
    };
    field(column);
    field(cell.code());
    // Only contact columns drop the number. The output column always writes its own.
    field(noElement ? 0 : cell.number());
    for (int i = DataFirst; i <= DataLast; ++i)
        field(cell[i]);
    return line.append(CellSymbolBytes(cell)).append(';');
}

QByteArray PlcFileBytes(const PlcLadderCells &ladder, const PlcProjectSections *sections, const QDate &date)
{
    QByteArray bytes;
    bytes.reserve(RungCount * (OutputCell + 2) * 64);
    const auto line = [&bytes](const QByteArray &text) { bytes.append(text).append(CrLf); };
    line(FileInfoHeader);
    line({});
    line(FileTypeLine);
    line(DateLinePrefix + HeaderDate(date));
    line({});
    // Every rung is written, empty ones included, so reading the file back replaces every rung of
    // the ladder.
    for (const PlcRung &rung : ladder) {
        line(RungStartHeader);
        for (int c = FirstCell; c <= OutputCell; ++c)
            line(PlcCellLine(c, rung[size_t(c)]));
        line(RungEndHeader);
    }
    // With no sections nothing follows the last rung, and a reader leaves the project information
    // empty.
    if (sections) {
        line({});
        line(ProjectNameHeader);
        line(ToWin1252(sections->projectName));
        line(UserNameHeader);
        line(ToWin1252(sections->userName));
        line({});
        line(InfoHeader);
        // The memo's text as a whole: an empty memo still ends with one line end.
        line(ToWin1252(sections->infoLines.join(QStringLiteral("\r\n"))));
    }
    return bytes;
}

bool WritePlcFile(const QString &fileName, const PlcLadderCells &ladder, const PlcProjectSections *sections,
                  QString *errorText, const QDate &date)
{
    QString reason;
    // The bytes are built completely before any file is touched.
    const bool saved = WriteFileAtomically(fileName, PlcFileBytes(ladder, sections, date), &reason);
    if (errorText)
        *errorText = saved ? QString() : FileErrorMessage(FileErrorText, reason);
    return saved;
}

// --- Reading ------------------------------------------------------------------------------

PlcFileRead ReadPlcFile(const QString &fileName, const PlcLadderCells &current)
{
    QFile file(fileName);
    // An empty name fails without trying to open. The result still carries the caller's ladder,
    // and errorLine stays 0.
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        PlcFileRead result;
        result.ladder = current;
        result.error = PlcFileError::File;
        result.errorText = FileErrorText;
        return result;
    }
    return ReadPlcDevice(file, current);
}

PlcFileRead ReadPlcFileBytes(const QByteArray &bytes, const PlcLadderCells &current)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadPlcDevice(buffer, current);
}

// --- What the edits refuse ----------------------------------------------------------------

QString RefusedSymbolCharacters(QStringView symbol)
{
    return LineTextRefusedCharacters(symbol, u",;");
}

bool IsValidInfoText(const QString &line)
{
    // A line break would split the text over two file lines. Only the first would be read back as
    // this entry.
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
        return false;
    // Compares the trimmed Windows-1252 form, so "  [INFO]  " is refused. "[info]" is accepted
    // because header matching is case-sensitive.
    return !HeaderSection(TrimBlanks(ToWin1252(line)));
}

} // namespace Plc
