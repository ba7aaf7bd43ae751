#include "PlcElements.h"

#include "PlcBlocks.h"
#include "PlcSymbols.h"
#include "VarDriveTexts.h"

namespace Plc {

namespace {

struct ElementRow {
    uint8_t code;   // contacts: the normally open code
    const char *letter;
    int numbers;
    int symbolRow;
    const char *name;
};

const ElementRow ContactRows[] = {
    {Contact::InputNO, "I", 6, ContactRowI, "input contact"},
    {Contact::OutputNO, "Q", 3, ContactRowQ, "output contact"},
    {Contact::InternalNO, "M", 15, ContactRowM, "internal coil contact"},
    {Contact::TimerNO, "T", 8, ContactRowT, "timer contact"},
    {Contact::CounterNO, "C", 8, ContactRowC, "counter contact"},
    {Contact::CompareNO, "G", 8, ContactRowG, "compare contact"},
    {Contact::OperationNO, "F", 8, ContactRowF, "operation contact"},
};

// In output-kind order (coils by their normal-mode code).
const ElementRow OutputRows[] = {
    {Output::CoilQ, "Q", 3, OutputRowQ, "output coil"},
    {Output::CoilM, "M", 15, OutputRowM, "internal coil"},
    {Output::Timer, "T", 8, OutputRowT, "timer block"},
    {Output::Counter, "C", 8, OutputRowC, "counter block"},
    {Output::Compare, "G", 8, OutputRowG, "compare block"},
    {Output::Operation, "F", 8, OutputRowF, "operation block"},
    {Output::AddSubtract, "AS", 4, OutputRowAS, "add/subtract block"},
    {Output::MultiplyDivide, "MD", 4, OutputRowMD, "multiply/divide block"},
};

const ElementRow DifferentialRow = {Contact::DifferentialOpen, "D", 1, ContactRowD, "differential input"};

bool InputSide(int column)
{
    return column >= FirstCell && column < OutputCell;
}

const ElementRow *RowOf(int column, uint8_t code)
{
    if (InputSide(column)) {
        if (IsDifferentialCode(code))
            return &DifferentialRow;
        if (!IsContactCode(code))
            return nullptr;
        for (const ElementRow &row : ContactRows) {
            if (row.code == (code & ~Contact::ClosedBit))
                return &row;
        }
        return nullptr;
    }
    if (column != OutputCell)
        return nullptr;
    const auto kind = OutputKindOfCode(code);
    return kind ? &OutputRows[int(*kind)] : nullptr;
}

// The number shown in a label: a Q coil's output number.
int LabelNumber(int column, uint8_t code, int number)
{
    return column == OutputCell && IsOutputCoilCode(code) ? number - Output::QCoilNumberOffset : number;
}

} // namespace

bool IsContactCode(uint8_t code)
{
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

bool IsAcceptedCell(int column, uint8_t code, int number)
{
    if (number < 0 || number > 255)
        return false;
    if (code == Empty)
        return true;
    if (InputSide(column) && (code == Shape::None || IsLineOrShapeCode(code)))
        return true;
    const ElementRow *row = RowOf(column, code);
    if (!row)
        return number == 0;
    const int first = column == OutputCell && IsOutputCoilCode(code) ? Output::QCoilNumberOffset + 1 : 1;
    return number >= first && number < first + row->numbers;
}

std::optional<SymbolSlot> SymbolSlotOf(int column, uint8_t code, int number)
{
    const ElementRow *row = RowOf(column, code);
    if (!row)
        return std::nullopt;
    return SymbolSlot{column == OutputCell, row->symbolRow, LabelNumber(column, code, number)};
}

QString ElementName(int column, uint8_t code, int number)
{
    const ElementRow *row = RowOf(column, code);
    if (!row)
        return QStringLiteral("element code %1h, number %2").arg(ByteToHexText(code)).arg(number);
    const QString closed = InputSide(column) && IsContactCode(code) && (code & Contact::ClosedBit)
                               ? QStringLiteral("normally closed ")
                               : QString();
    const int shown = LabelNumber(column, code, number);
    if (shown < 1)
        return closed + QLatin1String(row->name) + QStringLiteral(" with number %1").arg(number);
    return closed + QLatin1String(row->name) + QLatin1Char(' ') + QLatin1String(row->letter) + QString::number(shown);
}

} // namespace Plc
