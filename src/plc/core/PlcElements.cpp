#include "PlcElements.h"

namespace Plc {

const ContactKind *ContactKindOf(uint8_t code)
{
    for (const ContactKind &kind : ContactKinds) {
        if (code == kind.codeOpen || code == kind.codeClosed)
            return &kind;
    }
    return nullptr;
}

const OutputKind *OutputKindOf(uint8_t code)
{
    for (const OutputKind &kind : OutputKinds) {
        if (kind.coil ? (code & 0x3F) == kind.code : code == kind.code)
            return &kind;
    }
    return nullptr;
}

const ShapeKind *ShapeOf(uint8_t code)
{
    for (const ShapeKind &shape : ShapeKinds) {
        if (shape.code == code)
            return &shape;
    }
    return nullptr;
}

const ContactKind &ContactKindByLetter(char letter)
{
    for (const ContactKind &kind : ContactKinds) {
        if (kind.letter == letter)
            return kind;
    }
    return ContactKinds[0];
}

int UsageKindOf(uint8_t code)
{
    const OutputKind *kind = OutputKindOf(code);
    return kind ? kind->usage : NoUsage;
}

QString CoilModeSuffix(uint8_t code)
{
    static const char *const suffixes[] = {"(N)", "(S)", "(R)", "(P)"};
    return QString::fromLatin1(suffixes[code >> 6]);
}

QString CellLabel(const PlcCell &cell, bool outputSide)
{
    const uint8_t code = cell.code();
    if (!outputSide) {
        const ContactKind *kind = ContactKindOf(code);
        return kind ? QChar::fromLatin1(kind->letter) + QString::number(cell.number()) : QString();
    }
    const OutputKind *kind = OutputKindOf(code);
    if (!kind)
        return {};
    const QString letter = QString::fromLatin1(kind->letter);
    if (kind->live == LiveKind::Q) {
        // Q coils store 8 + the output number; a smaller number is shown as it stands.
        if (cell.number() < Output::QCoilNumberOffset + 1)
            return letter + QString::number(cell.number());
        return letter + QString::number(cell.number() - Output::QCoilNumberOffset) + CoilModeSuffix(code);
    }
    if (kind->coil)
        return letter + QString::number(cell.number()) + CoilModeSuffix(code);
    return letter + QString::number(cell.number());
}

Picture InactivePicture(uint8_t code, bool outputSide)
{
    if (outputSide) {
        if (const OutputKind *kind = OutputKindOf(code))
            return kind->inactive;
    } else if (IsContactCode(code)) {
        return IsClosedContact(code) ? Picture::ContactClosed : Picture::ContactOpen;
    }
    return IsShapeCode(code) ? Picture::Shape : Picture::None;
}

uint32_t RungTextColour(int rung)
{
    return rung % 2 == 0 ? ColourRed : ColourBlack;
}

} // namespace Plc
