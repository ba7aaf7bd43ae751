/*
 * Looks up ladder elements by code in the contact, output and shape tables of PlcElements.h, and
 * derives from them the checks, symbol slots, message names, cell labels and pictures the editor
 * uses. Input-side columns look only at contacts and only the output cell looks at output
 * elements. LabelNumber turns a Q coil's stored number into its output number wherever a number is
 * shown or used as a symbol entry. Every function only reads the constant tables.
 */
#include "PlcElements.h"

#include "PlcSymbols.h"
#include "VarDriveTexts.h"

namespace Plc {

namespace {

// Columns from FirstCell up to but not including OutputCell; the output cell and columns outside
// the grid are not input side.
bool InputSide(int column)
{
    return column >= FirstCell && column < OutputCell;
}

// The number shown in a label and used as the symbol entry: a Q coil's output number.
int LabelNumber(int column, uint8_t code, int number)
{
    // Q coils store the output number plus the offset, so with the header's 8 a stored 9 becomes
    // output 1.
    return column == OutputCell && IsOutputCoilCode(code) ? number - Output::QCoilNumberOffset : number;
}

} // namespace

const ContactElement *ContactElementOf(uint8_t code)
{
    for (const ContactElement &element : ContactElements) {
        // A code matches the open or the closed form, so 0x09 and 0x0A both find the D entry.
        if (code == element.codeOpen || code == element.codeClosed)
            return &element;
    }
    return nullptr;
}

const OutputElement *OutputElementOf(uint8_t code)
{
    const auto kind = OutputKindOfCode(code);
    // The table is indexed by the kind's value, so OutputElements must stay in OutputKind's order.
    return kind ? &OutputElements[size_t(*kind)] : nullptr;
}

const OutputElement &OutputElementOf(OutputKind kind)
{
    return OutputElements[size_t(kind)];
}

const ShapeElement *ShapeElementOf(uint8_t code)
{
    for (const ShapeElement &shape : ShapeElements) {
        if (shape.code == code)
            return &shape;
    }
    return nullptr;
}

bool IsContactCode(uint8_t code)
{
    // Low nibble zero and one of bits 4-6 set: 0x90 passes, 0x80 (bit 7 alone) and 0x09 fail.
    return (code & 0x0F) == 0 && (code & 0x70) != 0;
}

bool IsDifferentialCode(uint8_t code)
{
    return code == Contact::DifferentialOpen || code == Contact::DifferentialClosed;
}

bool IsLineOrShapeCode(uint8_t code)
{
    return code == Shape::Horizontal || (code >= Shape::Cross && code <= Shape::TLeft);
}

bool IsClosedContact(uint8_t code)
{
    const ContactElement *element = ContactElementOf(code);
    return element && code == element->codeClosed;
}

bool IsAcceptedCell(int column, uint8_t code, int number)
{
    // Numbers outside a byte are refused for every code, empty cells included.
    if (number < 0 || number > 255)
        return false;
    if (code == Empty)
        return true;
    if (InputSide(column)) {
        if (code == Shape::None || IsLineOrShapeCode(code))
            return true;
        const ContactElement *contact = ContactElementOf(code);
        return contact ? number >= 1 && number <= contact->maxNumber : number == 0;
    }
    // Outside the output cell, or for a code with no output element, only number 0 is accepted.
    const OutputElement *output = column == OutputCell ? OutputElementOf(code) : nullptr;
    if (!output)
        return number == 0;
    // Q coils start after the offset: three accepted numbers with offset 8 give 9..11; other
    // outputs take 1..acceptedNumbers.
    const int first = IsOutputCoilCode(code) ? Output::QCoilNumberOffset + 1 : 1;
    return number >= first && number < first + output->acceptedNumbers;
}

std::optional<SymbolSlot> SymbolSlotOf(int column, uint8_t code, int number)
{
    if (InputSide(column)) {
        if (const ContactElement *contact = ContactElementOf(code))
            return SymbolSlot{false, contact->symbolRow, number};
    } else if (column == OutputCell) {
        if (const OutputElement *output = OutputElementOf(code))
            return SymbolSlot{true, output->symbolRow, LabelNumber(column, code, number)};
    }
    return std::nullopt;
}

QString ElementName(int column, uint8_t code, int number)
{
    const char *name = nullptr;
    QString letter;
    if (InputSide(column)) {
        if (const ContactElement *contact = ContactElementOf(code)) {
            name = contact->name;
            letter = QChar::fromLatin1(contact->letter);
        }
    } else if (column == OutputCell) {
        if (const OutputElement *output = OutputElementOf(code)) {
            name = output->name;
            letter = QLatin1String(output->letter);
        }
    }
    if (!name)
        return QStringLiteral("element code %1h, number %2").arg(ByteToHexText(code)).arg(number);
    // D's closed code 0x0A fails IsContactCode, so it gets no "normally closed" prefix.
    const QString closed = InputSide(column) && IsContactCode(code) && (code & Contact::ClosedBit)
                               ? QStringLiteral("normally closed ")
                               : QString();
    const int shown = LabelNumber(column, code, number);
    // A shown number below 1, such as a Q coil stored at 8 or less, is reported with the raw
    // stored number.
    if (shown < 1)
        return closed + QLatin1String(name) + QStringLiteral(" with number %1").arg(number);
    return closed + QLatin1String(name) + QLatin1Char(' ') + letter + QString::number(shown);
}

QString CoilModeSuffix(uint8_t code)
{
    static const char *const suffixes[] = {"(N)", "(S)", "(R)", "(P)"};
    // The two high bits pick the mode; code >> 6 is always 0..3, so the index stays in range.
    return QString::fromLatin1(suffixes[code >> 6]);
}

QString CellLabel(const PlcCell &cell, bool outputSide)
{
    const uint8_t code = cell.code();
    if (!outputSide) {
        const ContactElement *contact = ContactElementOf(code);
        return contact ? QChar::fromLatin1(contact->letter) + QString::number(cell.number()) : QString();
    }
    const OutputElement *output = OutputElementOf(code);
    if (!output)
        return {};
    const QString letter = QString::fromLatin1(output->letter);
    if (output->kind == OutputKind::OutputCoil) {
        // Q coils store 8 + the output number; a smaller number is shown as it stands.
        if (cell.number() < Output::QCoilNumberOffset + 1)
            return letter + QString::number(cell.number());
        return letter + QString::number(cell.number() - Output::QCoilNumberOffset) + CoilModeSuffix(code);
    }
    // Only coils carry a mode suffix; blocks show letter and number alone.
    if (output->kind == OutputKind::InternalCoil)
        return letter + QString::number(cell.number()) + CoilModeSuffix(code);
    return letter + QString::number(cell.number());
}

Picture InactivePicture(uint8_t code, bool outputSide)
{
    if (outputSide) {
        if (const OutputElement *output = OutputElementOf(code))
            return output->inactive;
    } else if (IsContactElement(code)) {
        return IsClosedContact(code) ? Picture::ContactClosed : Picture::ContactOpen;
    }
    // Codes that are no element of that side fall back to Shape for lines and shapes, otherwise
    // None.
    return IsLineOrShapeCode(code) ? Picture::Shape : Picture::None;
}

uint32_t RungTextColour(int rung)
{
    // Even rungs are red and odd rungs black, e.g. rung 2 red, rung 3 black.
    return rung % 2 == 0 ? ColourRed : ColourBlack;
}

} // namespace Plc
