/*
 * Converts between the editor's ladder cells and the drive's register image, and answers which
 * inputs and Q coils a ladder uses. EncodeDriveImage walks each rung and packs the contact bytes
 * of columns 1, 3 and 5 and the output byte of column 7 into the rung's ladder block. It also sets
 * link bits from the vertical shapes of columns 2, 4 and 6, and copies each function block's data
 * bytes into that block's register slot. DecodeDriveImage reverses this, rebuilding the link
 * columns from the link bits and from whether the neighbouring bytes are occupied. Both directions
 * collect ImageNote texts for cells they turn into empty ones. PlcDriveImage maps transfer
 * requests onto the ladder bytes and the area words.
 */
#include "PlcImage.h"

#include "PlcElements.h"
#include "VarDriveTexts.h"

#include <algorithm>

namespace Plc {

namespace R = Registers;

namespace {

// Contact column j sits at byte 4 * j + row of a ladder block. Example: rung 6 is block 1, row 1,
// so its column 3 (j = 1) is byte 5.
constexpr int ContactColumns[3] = {1, 3, 5};
// These columns are carried only as link bits; index j selects link byte LinkByte + j.
constexpr int LinkColumns[3] = {2, 4, 6};
constexpr int OutputByte = 12;   // bytes 12..15: column 7 of rows 0..3
constexpr int LinkByte = 16;     // bytes 16..18: links below columns 2, 4, 6
constexpr int FirstLinkBit = 4;  // bit 4 + row: a link from that row down

// Where a block kind's registers start and how many each numbered block takes; block n starts at
// first + registers * (n - 1).
struct AreaLayout {
    uint16_t first;
    int registers;
};

// The zero layout is reached only for a value outside the listed kinds.
AreaLayout AreaOf(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Timer: return {R::TimerArea, R::TimerRegisters};
    case BlockKind::Counter: return {R::CounterArea, R::CounterRegisters};
    case BlockKind::Compare: return {R::CompareArea, R::CompareRegisters};
    case BlockKind::Operation: return {R::OperationArea, R::OperationRegisters};
    case BlockKind::AddSubtract: return {R::AddSubtractArea, R::ArithmeticRegisters};
    case BlockKind::MultiplyDivide: return {R::MultiplyDivideArea, R::ArithmeticRegisters};
    }
    return {};
}

// The block of a cell when its number lies in its kind's range.
std::optional<BlockKind> BlockOfCell(const PlcCell &cell)
{
    // Numbers outside 1..BlockNumbers(kind) are rejected before they feed a register offset or a
    // usage index.
    const auto kind = BlockKindOfCode(cell.code());
    if (!kind || cell.number() < 1 || cell.number() > BlockNumbers(*kind))
        return std::nullopt;
    return kind;
}

// 0x00 is an empty contact byte and 0xFF an unprogrammed one, so neither gives a decoded
// connection an arm.
bool Occupied(uint8_t byte)
{
    return byte != 0x00 && byte != 0xFF;
}

bool Bit(uint8_t byte, int bit)
{
    return (byte >> bit) & 1;
}

// SetElement calls this, so a cell that changes element carries no data left over from its old
// element.
void ClearData(PlcCell &cell)
{
    for (int i = DataFirst; i <= DataLast; ++i)
        cell[i] = 0;
}

void SetElement(PlcCell &cell, uint8_t code, uint8_t number)
{
    cell[0] = code;
    cell[1] = number;
    ClearData(cell);
}

QString CellRef(int rung, int column)
{
    return QStringLiteral("Rung %1, column %2: ").arg(rung).arg(column);
}

// Used when ContactImageByte or OutputImageByte has no byte for the cell.
ImageNote SendNote(int rung, int column, const PlcCell &cell)
{
    return {rung, column,
            CellRef(rung, column) + ElementName(column, cell.code(), cell.number())
                + QStringLiteral(" cannot be sent to the drive; an empty cell was sent in its place.")};
}

// The image derives columns 2, 4 and 6 from the links and the neighbours' occupancy, so an
// element there would reach the drive as a connection.
ImageNote ConnectionColumnNote(int rung, int column, const PlcCell &cell)
{
    return {rung, column,
            CellRef(rung, column) + ElementName(column, cell.code(), cell.number())
                + QStringLiteral(" cannot be sent to the drive from this column; the drive gets only the "
                                 "connections of this column.")};
}

ImageNote ElementNote(int rung, int column, uint8_t code, int number)
{
    return {rung, column,
            CellRef(rung, column) + ElementName(column, code, number)
                + QStringLiteral(" from the drive cannot be shown or saved by the editor; the cell was left empty.")};
}

// Used for bytes whose code names neither a contact nor an output kind, and for contact bytes
// 0x02..0x07 and 0x0A..0x0F.
ImageNote ByteNote(int rung, int column, uint8_t byte)
{
    return {rung, column,
            CellRef(rung, column) + QStringLiteral("byte %1h from the drive names no element; the cell was left empty.")
                                        .arg(ByteToHexText(byte))};
}

// Compare limits sent in the drive's scaled form: a block comparing against the kind of
// value that register 0x0102 scales (cell byte 10 = 2, compared value 3; G1 also 4 and 5).
bool ComparesScaledValue(const PlcCell &cell)
{
    // Example: byte 10 = 2 with byte 3 = 3 scales for any compare block, while byte 3 = 4 scales
    // only for block 1.
    const uint8_t compared = cell[3];
    const bool valueMatches = compared == 3 || (cell.number() == 1 && (compared == 4 || compared == 5));
    return cell[10] == 2 && valueMatches;
}

void EncodeBlockArea(const PlcCell &cell, uint16_t compareScale, PlcDriveImage &image)
{
    // Cells that are not numbered blocks leave the area untouched, so those registers keep the
    // zero of the fresh image.
    const auto kind = BlockOfCell(cell);
    if (!kind)
        return;
    const AreaLayout area = AreaOf(*kind);
    // Example: for a kind of 3 registers, block 2 starts at area.first + 3, and data bytes
    // DataFirst and DataFirst + 1 form its first word, high byte first.
    const uint16_t first = uint16_t(area.first + area.registers * (cell.number() - 1));
    for (int k = 0; k < area.registers; ++k)
        image.area(uint16_t(first + k)) = uint16_t(cell[DataFirst + 2 * k] * 256 + cell[DataFirst + 2 * k + 1]);
    // Only compare blocks are scaled, and a scale of 0 sends the limits as they stand.
    if (*kind != BlockKind::Compare || compareScale == 0 || !ComparesScaledValue(cell))
        return;
    // An operand limit carries a selector, not a value: scaling it would name another operand.
    const uint8_t modeByte = cell[2];
    // Registers first + 1 and first + 2 hold the two limits; bit 0x10 of byte 2 marks the first as
    // an operand, and bit 0x08 marks the second.
    if (!(modeByte & 0x10))
        image.area(uint16_t(first + 1)) = ScaledCompareLimit(image.area(uint16_t(first + 1)), compareScale);
    if (!(modeByte & 0x08))
        image.area(uint16_t(first + 2)) = ScaledCompareLimit(image.area(uint16_t(first + 2)), compareScale);
}

// Column 1, 3 or 5 from its image byte; a note for what the editor cannot hold.
void DecodeContact(uint8_t byte, int rung, int column, PlcCell &cell, QList<ImageNote> &notes)
{
    // 0xFF: an unprogrammed byte; the cell stays as clearing left it.
    if (byte == 0xFF)
        return;
    // Horizontal, Cross, TUp and TDown all encode to 0x01, so which one the editor had is not
    // recovered; the cell becomes Horizontal.
    if (byte == 0x01) {
        SetElement(cell, Shape::Horizontal, 0);
        return;
    }
    // A differential contact always has number 1.
    if (byte == 0x08 || byte == 0x09) {
        SetElement(cell, byte == 0x08 ? Contact::DifferentialOpen : Contact::DifferentialClosed, 1);
        return;
    }
    // From here the cell starts as Shape::None, the contact column's blank value, and every
    // rejected byte leaves it that way.
    SetElement(cell, Shape::None, 0);
    if (byte == 0x00)
        return;
    if (byte < 0x10) {
        notes.append(ByteNote(rung, column, byte));
        return;
    }
    // The high nibble is the code and the low nibble is the number minus one: 0x23 gives code
    // 0x20, number 4.
    const uint8_t code = byte & 0xF0;
    const int number = (byte & 0x0F) + 1;
    // A contact code whose number this column refuses gets an element note; any other code names
    // nothing and gets a byte note.
    if (IsAcceptedCell(column, code, number))
        SetElement(cell, code, uint8_t(number));
    else if (IsContactCode(code))
        notes.append(ElementNote(rung, column, code, number));
    else
        notes.append(ByteNote(rung, column, byte));
}

// Column 7 from its image byte.
void DecodeOutput(uint8_t byte, int rung, PlcCell &cell, QList<ImageNote> &notes)
{
    // Same split as for contacts: 0x31 gives code 0x30, number 2.
    const uint8_t code = byte & 0xF0;
    const int number = (byte & 0x0F) + 1;
    const bool qCoil = IsOutputCoilCode(code);
    // Q3 is a file's element; the image has room for Q1 and Q2 only.
    const bool kept = qCoil ? number == Output::QCoilNumberOffset + 1 || number == Output::QCoilNumberOffset + 2
                            : IsAcceptedCell(OutputCell, code, number);
    if (kept) {
        SetElement(cell, code, uint8_t(number));
        return;
    }
    // Rejected output bytes leave Empty, the output column's blank value, not Shape::None as in
    // the contact columns.
    SetElement(cell, Empty, 0);
    // 0x00 and 0xFF are blank output bytes and need no note.
    if (byte == 0x00 || byte == 0xFF)
        return;
    if (OutputKindOfCode(code))
        notes.append(ElementNote(rung, OutputCell, code, number));
    else
        notes.append(ByteNote(rung, OutputCell, byte));
}

// Block data and usage of a decoded output cell.
void DecodeBlockArea(const PlcDriveImage &image, PlcCell &cell, uint8_t outputByte, BlockUsage &usage)
{
    // Coils keep their raw image byte in the first data byte instead of block data.
    if (IsOutputCoilCode(cell.code()) || IsInternalCoilCode(cell.code())) {
        cell[DataFirst] = outputByte;
        return;
    }
    const auto kind = BlockOfCell(cell);
    if (!kind)
        return;
    const AreaLayout area = AreaOf(*kind);
    const uint16_t first = uint16_t(area.first + area.registers * (cell.number() - 1));
    // Each area word is split back into two data bytes, high byte first, the inverse of the copy
    // in EncodeBlockArea.
    for (int k = 0; k < area.registers; ++k) {
        const uint16_t word = image.area(uint16_t(first + k));
        cell[DataFirst + 2 * k] = uint8_t(word >> 8);
        cell[DataFirst + 2 * k + 1] = uint8_t(word & 0xFF);
    }
    // Every timer's byte 12 receives the whole low byte of the shared mask. TimerOffOperandWord
    // takes back only the timer's own bit, so the other bits do not travel on the next write.
    if (*kind == BlockKind::Timer)
        cell[12] = uint8_t(image.area(R::TimerOffOperandMask) & 0xFF);
    // Marks this block number as in use for UpdateBlockAvailability, which DecodeDriveImage calls
    // at its end.
    usage[size_t(*kind)][cell.number()] = true;
}

// A high nibble of 0x1 or 0x9 names an input, and the low nibble is its index from 0: input 3
// matches 0x12 and 0x92.
bool RefersToInput(uint8_t selector, int input)
{
    const int kind = selector >> 4;
    return (kind == 0x1 || kind == 0x9) && (selector & 0x0F) == input - 1;
}

} // namespace

// --- The image ----------------------------------------------------------------------------

std::array<uint16_t, R::LadderBlockRegisters> PlcDriveImage::ladderWords(int block) const
{
    // Bytes 2j and 2j + 1 form word j with the lower index high: bytes 0x12 and 0x34 give 0x1234.
    std::array<uint16_t, R::LadderBlockRegisters> words{};
    const LadderBlock &bytes = ladder[size_t(block)];
    for (int j = 0; j < R::LadderBlockRegisters; ++j)
        words[size_t(j)] = uint16_t(bytes[size_t(2 * j)] * 256 + bytes[size_t(2 * j + 1)]);
    return words;
}

void PlcDriveImage::setLadderWords(int block, const std::array<uint16_t, R::LadderBlockRegisters> &words)
{
    // Inverse of ladderWords, splitting each word high byte first.
    LadderBlock &bytes = ladder[size_t(block)];
    for (int j = 0; j < R::LadderBlockRegisters; ++j) {
        bytes[size_t(2 * j)] = uint8_t(words[size_t(j)] >> 8);
        bytes[size_t(2 * j + 1)] = uint8_t(words[size_t(j)] & 0xFF);
    }
}

QList<uint16_t> PlcDriveImage::requestWords(const R::TransferRequest &request) const
{
    QList<uint16_t> words;
    // Each register is resolved on its own, so one request may span ladder and area registers.
    for (int j = 0; j < request.count; ++j) {
        const uint16_t reg = uint16_t(request.first + j);
        if (R::IsLadderRegister(reg)) {
            // The offset from LadderImage picks block offset / LadderBlockRegisters, and within it
            // word offset % LadderBlockRegisters, which is bytes 2 * word and 2 * word + 1.
            const int offset = reg - R::LadderImage;
            const LadderBlock &bytes = ladder[size_t(offset / R::LadderBlockRegisters)];
            const int at = 2 * (offset % R::LadderBlockRegisters);
            words.append(uint16_t(bytes[size_t(at)] * 256 + bytes[size_t(at + 1)]));
        } else if (R::IsBlockAreaRegister(reg)) {
            words.append(area(reg));
        } else {
            // Registers in neither range read as 0.
            words.append(0);
        }
    }
    return words;
}

void PlcDriveImage::setRequestWords(const R::TransferRequest &request, const QList<uint16_t> &words)
{
    // Words beyond the request are ignored, a short list stores only what it holds, and registers
    // outside both ranges are skipped.
    const int count = std::min<int>(request.count, int(words.size()));
    for (int j = 0; j < count; ++j) {
        const uint16_t reg = uint16_t(request.first + j);
        const uint16_t word = words[j];
        if (R::IsLadderRegister(reg)) {
            const int offset = reg - R::LadderImage;
            LadderBlock &bytes = ladder[size_t(offset / R::LadderBlockRegisters)];
            const int at = 2 * (offset % R::LadderBlockRegisters);
            bytes[size_t(at)] = uint8_t(word >> 8);
            bytes[size_t(at + 1)] = uint8_t(word & 0xFF);
        } else if (R::IsBlockAreaRegister(reg)) {
            area(reg) = word;
        }
    }
}

// --- Cell bytes ---------------------------------------------------------------------------

uint8_t ConnectionShape(bool up, bool right, bool down, bool left)
{
    // The index adds up = 1, right = 2, down = 4 and left = 8. Up and down give 5, Vertical;
    // right, down and left give 14, TDown. A single arm or none gives Shape::None.
    static constexpr uint8_t shapes[16] = {
        Shape::None,    Shape::None,  Shape::None,      Shape::RightUp,   // -, U, R, UR
        Shape::None,    Shape::Vertical, Shape::RightDown, Shape::TRight, // D, UD, RD, URD
        Shape::None,    Shape::LeftUp, Shape::Horizontal, Shape::TUp,     // L, UL, RL, URL
        Shape::LeftDown, Shape::TLeft, Shape::TDown,     Shape::Cross,    // DL, UDL, RDL, URDL
    };
    return shapes[(up ? 1 : 0) + (right ? 2 : 0) + (down ? 4 : 0) + (left ? 8 : 0)];
}

bool HasVerticalLink(uint8_t upper, uint8_t lower)
{
    // Both codes come from the same link column: the upper cell needs a downward arm and the lower
    // one an upward arm.
    static constexpr uint8_t downArms[] = {20, 22, 23, 25, 28, 29, 30, 31};
    static constexpr uint8_t upArms[] = {20, 21, 24, 26, 27, 29, 30, 31};
    return std::find(std::begin(downArms), std::end(downArms), upper) != std::end(downArms)
           && std::find(std::begin(upArms), std::end(upArms), lower) != std::end(upArms);
}

std::optional<uint8_t> ContactImageByte(const PlcCell &cell)
{
    const uint8_t code = cell.code();
    if (code == Empty || code == Shape::None)
        return 0x00;
    // These shapes all carry a line through the column, the only shape information a contact byte
    // can hold.
    if (code == Shape::Horizontal || code == Shape::Cross || code == Shape::TUp || code == Shape::TDown)
        return 0x01;
    if (code == Contact::DifferentialOpen)
        return 0x08;
    if (code == Contact::DifferentialClosed)
        return 0x09;
    // Only a contact whose number its kind offers: any other byte would be read by the
    // drive as a different contact.
    if (IsContactCode(code) && IsAcceptedCell(FirstCell, code, cell.number()))
        return uint8_t(code + cell.number() - 1);
    // Reached by other connection shapes, by numbers the kind does not offer and by codes that are
    // not contacts; the encoder then sends 0 with a warning. For a contact that is accepted, code
    // 0x20 with number 3 gives byte 0x22, which DecodeContact splits back.
    return std::nullopt;
}

std::optional<uint8_t> OutputImageByte(const PlcCell &cell)
{
    const uint8_t code = cell.code();
    const int number = cell.number();
    if (code == Empty)
        return 0x00;
    // Q coils are checked against the two numbers the image holds, not against IsAcceptedCell.
    if (IsOutputCoilCode(code)) {
        if (number == Output::QCoilNumberOffset + 1 || number == Output::QCoilNumberOffset + 2)
            return uint8_t(code + number - 1);
        return std::nullopt;
    }
    if (OutputKindOfCode(code) && IsAcceptedCell(OutputCell, code, number))
        return uint8_t(code + number - 1);
    return std::nullopt;
}

uint16_t TimerOffOperandWord(const PlcLadderCells &ladder)
{
    uint16_t word = 0;
    for (const PlcRung &rung : ladder) {
        const PlcCell &cell = rung[OutputCell];
        // Only timers 1..8 fit the eight bits of the mask; other numbers are skipped.
        if (cell.code() != Output::Timer || cell.number() < 1 || cell.number() > 8)
            continue;
        // Example: timer 3 owns bit 0x04, so byte 12 = 0x05 adds 0x04, and its 0x01 is dropped.
        const uint8_t bit = uint8_t(1u << (cell.number() - 1));
        word |= cell[12] & bit;
    }
    return word;
}

uint16_t ScaledCompareLimit(uint16_t word, uint16_t compareScale)
{
    // A scale of 0 would divide by zero, so the word passes unchanged.
    if (compareScale == 0)
        return word;
    // Example: word 3 with scale 2000 gives 1.5, rounded to 2, while word 1 gives 0.5, rounded to
    // 0. Word 100 with scale 1 gives 100000, clamped to 65535.
    const int64_t scaled = DivRound(int64_t(word) * 1000, compareScale, RoundingMode::HalfEven);
    return uint16_t(std::clamp<int64_t>(scaled, 0, 0xFFFF));
}

// --- Encoding and decoding ----------------------------------------------------------------

EncodedImage EncodeDriveImage(const PlcLadderCells &ladder, uint16_t compareScale)
{
    // out.image starts zeroed, so link bits can be OR-ed in and registers of absent blocks stay 0.
    EncodedImage out;
    PlcDriveImage &image = out.image;
    for (int r = 1; r <= RungCount; ++r) {
        const PlcRung &rung = ladder[size_t(r - 1)];
        // With four rows per block, as the byte layout above assumes, rung 6 lands in block 1, row
        // 1.
        PlcDriveImage::LadderBlock &bytes = image.ladder[size_t((r - 1) / R::RungsPerLadderBlock)];
        const int row = (r - 1) % R::RungsPerLadderBlock;

        const PlcCell &output = rung[OutputCell];
        const auto outputByte = OutputImageByte(output);
        if (!outputByte)
            out.warnings.append(SendNote(r, OutputCell, output));
        // An output that cannot be sent goes out as 0, with the warning above.
        bytes[size_t(OutputByte + row)] = outputByte.value_or(0);
        EncodeBlockArea(output, compareScale, image);

        for (int j = 0; j < 3; ++j) {
            const PlcCell &cell = rung[size_t(ContactColumns[j])];
            const auto byte = ContactImageByte(cell);
            if (!byte)
                out.warnings.append(SendNote(r, ContactColumns[j], cell));
            bytes[size_t(4 * j + row)] = byte.value_or(0);
        }
        // Link columns are not written as bytes; an element placed there only raises a warning.
        for (const int c : LinkColumns) {
            const uint8_t code = rung[size_t(c)].code();
            if (code != Empty && code != Shape::None && !IsLineOrShapeCode(code))
                out.warnings.append(ConnectionColumnNote(r, c, rung[size_t(c)]));
        }

        // The last rung has no rung below to link to.
        if (r == RungCount)
            continue;
        const PlcRung &below = ladder[size_t(r)];
        for (int j = 0; j < 3; ++j) {
            const int c = LinkColumns[j];
            // The bit sits on the upper rung's row. Row 3 links to row 0 of the next block, and
            // DecodeDriveImage reads it back from the previous block.
            if (HasVerticalLink(rung[size_t(c)].code(), below[size_t(c)].code()))
                bytes[size_t(LinkByte + j)] |= uint8_t(1u << (FirstLinkBit + row));
        }
    }
    // The shared timer register is filled from every timer cell once all rungs are done.
    image.area(R::TimerOffOperandMask) = TimerOffOperandWord(ladder);
    return out;
}

DecodedImage DecodeDriveImage(const PlcDriveImage &image, PlcLadderCells &ladder)
{
    DecodedImage out;
    // Only codes and numbers are cleared; data bytes stay until a decoder sets an element.
    for (PlcRung &rung : ladder) {
        for (int c = FirstCell; c <= OutputCell; ++c) {
            rung[size_t(c)][0] = 0;
            rung[size_t(c)][1] = 0;
        }
    }
    for (int r = 1; r <= RungCount; ++r) {
        PlcRung &rung = ladder[size_t(r - 1)];
        const int block = (r - 1) / R::RungsPerLadderBlock;
        const int row = (r - 1) % R::RungsPerLadderBlock;
        const PlcDriveImage::LadderBlock &b = image.ladder[size_t(block)];

        for (int j = 0; j < 3; ++j)
            DecodeContact(b[size_t(4 * j + row)], r, ContactColumns[j], rung[size_t(ContactColumns[j])], out.notes);

        for (int j = 0; j < 3; ++j) {
            const uint8_t links = b[size_t(LinkByte + j)];
            bool up = false;
            // Rung 1 has no rung above it, so its up arm stays false.
            if (row > 0)
                up = Bit(links, FirstLinkBit + row - 1);
            else if (block > 0)
                up = Bit(image.ladder[size_t(block - 1)][size_t(LinkByte + j)], FirstLinkBit + 3);
            // The arms come from the raw bytes: contact byte 0x20 on the left, 0x01 on the right
            // and no link bits give Horizontal.
            const bool left = Occupied(b[size_t(4 * j + row)]);
            const bool right = Occupied(b[size_t(4 * (j + 1) + row)]);   // j = 2: the output byte
            const bool down = Bit(links, FirstLinkBit + row);
            SetElement(rung[size_t(LinkColumns[j])], ConnectionShape(up, right, down, left), 0);
        }

        DecodeOutput(b[size_t(OutputByte + row)], r, rung[OutputCell], out.notes);
    }
    // Block data is read in a second pass, once every output cell has its code and number.
    for (int r = 1; r <= RungCount; ++r) {
        const uint8_t outputByte =
            image.ladder[size_t((r - 1) / R::RungsPerLadderBlock)][size_t(OutputByte + (r - 1) % R::RungsPerLadderBlock)];
        DecodeBlockArea(image, ladder[size_t(r - 1)][OutputCell], outputByte, out.usage);
    }
    UpdateBlockAvailability(out.usage);
    return out;
}

// --- What the I/O programming looks for ---------------------------------------------------

bool InputContactUsed(const PlcLadderCells &ladder, uint8_t code, int number)
{
    for (const PlcRung &rung : ladder) {
        // Every column before the output column is searched.
        for (int c = FirstCell; c < OutputCell; ++c) {
            if (rung[size_t(c)].code() == code && rung[size_t(c)].number() == number)
                return true;
        }
    }
    return false;
}

bool InputUsedByBlock(const PlcLadderCells &ladder, uint8_t blockCode, int input)
{
    for (const PlcRung &rung : ladder) {
        const PlcCell &cell = rung[OutputCell];
        if (cell.code() != blockCode)
            continue;
        if (blockCode == Output::Timer) {
            // A timer names an input in byte 3 only when the low nibble of byte 2 is 2, 4 or 6;
            // other blocks carry two selectors, in bytes 4 and 5.
            const int low = cell[2] & 0x0F;
            if ((low == 2 || low == 4 || low == 6) && RefersToInput(cell[3], input))
                return true;
        } else if (RefersToInput(cell[4], input) || RefersToInput(cell[5], input)) {
            return true;
        }
    }
    return false;
}

bool InputUsed(const PlcLadderCells &ladder, int input)
{
    // Both contact polarities and three block kinds are checked; compare and arithmetic blocks are
    // not.
    return InputContactUsed(ladder, Contact::InputNO, input) || InputContactUsed(ladder, Contact::InputNC, input)
           || InputUsedByBlock(ladder, Output::Timer, input) || InputUsedByBlock(ladder, Output::Counter, input)
           || InputUsedByBlock(ladder, Output::Operation, input);
}

bool OutputCoilUsed(const PlcLadderCells &ladder, int number)
{
    for (const PlcRung &rung : ladder) {
        const PlcCell &cell = rung[OutputCell];
        // Any Q coil code counts, whatever its mode, as long as the number matches.
        if (IsOutputCoilCode(cell.code()) && cell.number() == number)
            return true;
    }
    return false;
}

} // namespace Plc
