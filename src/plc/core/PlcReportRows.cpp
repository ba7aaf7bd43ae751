/*
 * Builds the function list of the program report: for each output kind and number, the first rung
 * whose output cell holds that element becomes one row with a name, a description and the cell's
 * symbol. Each description loads the cell through the block codecs and writes its settings the way
 * the block page shows them: operands as "source #number", constants in the field's units,
 * contacts as "entry #number". Lines within a description are split by carriage returns.
 */
#include "PlcReportRows.h"

#include "PlcBlocks.h"

#include <initializer_list>

namespace Plc {

namespace {

const QChar Return(u'\r');

// A value as the block page shows it: the operand's source and number, or the constant's
// field. An operand of a kind no list entry names leaves the page's source at "Preset
// Value" with the field at 0, as a freshly shown page would.
QString ValueText(const ValueSetting &value, const QString &constantText)
{
    // An Unknown source falls to the constant text, which ConstantOf makes 0 for any operand.
    if (value.isOperand() && value.source != ValueSource::Unknown)
        return ValueSourceText(value.source) + QStringLiteral(" #") + OperandNumberText(value);
    return constantText;
}

uint16_t ConstantOf(const ValueSetting &value)
{
    return value.isOperand() ? 0 : value.constant;
}

QString ContactText(const ContactSetting &contact)
{
    return ContactEntryText(contact.entry) + QStringLiteral(" #") + ContactNumberText(contact);
}

QString CoilText(const PlcCell &cell, const QString &normal)
{
    // Only the mode bits of the code decide the text; Normal uses the caller's wording.
    switch (CoilMode(cell.code() & CoilModeMask)) {
    case CoilMode::Set: return QStringLiteral("Set Operation");
    case CoilMode::Reset: return QStringLiteral("Reset Operation");
    case CoilMode::Pulse: return QStringLiteral("Pulse Operation");
    case CoilMode::Normal: break;
    }
    return normal;
}

QString TimerPresetText(const ValueSetting &value, TimeBase base)
{
    return ValueText(value, TimerUnitsText(ConstantOf(value), base) + QLatin1Char(' ') + TimeBaseUnitText(base));
}

QString CompareLimitValueText(const ValueSetting &value)
{
    return ValueText(value, CompareLimitText(ConstantOf(value)));
}

QString FrequencyReferenceText(FrequencySource source, uint16_t value)
{
    // An Unknown source is shown as a preset frequency.
    if (source == FrequencySource::Preset || source == FrequencySource::Unknown)
        return FrequencyText(value) + QStringLiteral(" Hz.");
    return FrequencySourceText(source);
}

QString ArithmeticText(const ArithmeticSettings &s)
{
    QString text;
    // The three values are joined by ", "; the error coil is added only when its number is above
    // 0.
    for (int v = 0; v < 3; ++v) {
        const ValueSetting &value = s.values[size_t(v)];
        if (v > 0)
            text += QStringLiteral(", ");
        text += QStringLiteral("Value %1: ").arg(v + 1) + ValueText(value, ArithmeticUnitsText(ConstantOf(value)));
    }
    if (s.errorCoil > 0)
        text += QStringLiteral(", Error Coil: ") + ErrorCoilText(true) + QStringLiteral(" #") +
                QString::number(s.errorCoil);
    return text;
}

// One row kind of the report: how many numbers it has, the output codes that count as it, its name
// format, the offset between stored and shown number, and its describer.
struct FunctionKind {
    int count;
    std::initializer_list<uint8_t> codes;
    const char *format;
    int numberOffset;   // Q coils store 8 + the output number
    QString (*describe)(const PlcCell &);
};

// Table order is report order; the coil kinds list four codes each, so a coil matches whatever
// code its mode adds.
const FunctionKind FunctionKinds[] = {
    {2, {0x00, 0x40, 0x80, 0xC0}, "Q%1 Coil", Output::QCoilNumberOffset, DescribeQCoil},
    {15, {0x10, 0x50, 0x90, 0xD0}, "M%1 I-Coil", 0, DescribeMCoil},
    {8, {Output::Timer}, "T%1 Timer", 0, DescribeTimerBlock},
    {8, {Output::Counter}, "C%1 Counter", 0, DescribeCounterBlock},
    {8, {Output::Compare}, "G%1 CMP A.", 0, DescribeCompareBlock},
    {8, {Output::Operation}, "F%1 Operation", 0, DescribeOperationBlock},
    {4, {Output::AddSubtract}, "AS%1 Add/Subtract", 0, DescribeAddSubtractBlock},
    {4, {Output::MultiplyDivide}, "MD%1 Mult/Divide", 0, DescribeMultDivBlock},
};

bool HasCode(const FunctionKind &kind, uint8_t code)
{
    for (const uint8_t c : kind.codes) {
        if (c == code)
            return true;
    }
    return false;
}

} // namespace

QString DescribeQCoil(const PlcCell &cell)
{
    return CoilText(cell, QStringLiteral("Normal Operation"));
}

QString DescribeMCoil(const PlcCell &cell)
{
    return CoilText(cell, QStringLiteral("Internal Coil"));
}

QString DescribeTimerBlock(const PlcCell &cell)
{
    const TimerSettings s = LoadTimer(cell).settings;
    QString text = TimerModeDescription(s.mode) + QStringLiteral(", On: ") + TimerPresetText(s.onPreset, s.onBase);
    if (TimerModeHasOffTime(s.mode))
        text += QStringLiteral(", Off: ") + TimerPresetText(s.offPreset, s.offBase);
    if (s.reset.used())
        text += QStringLiteral(", Reset: ") + ContactText(s.reset);
    return text;
}

QString DescribeCounterBlock(const PlcCell &cell)
{
    static const char *const modes[CounterModes] = {
        "Clears when max. count is reached and is not stored on power down.",
        "Stops when max. count is reached and is not stored on power down.",
        "Clears when max. count is reached and is stored on power down.",
        "Stops when max. count is reached and is stored on power down."};
    const CounterSettings s = LoadCounter(cell).settings;
    QString text;
    // A mode outside 1..CounterModes adds no mode line; the preset line still follows.
    if (s.mode >= 1 && s.mode <= CounterModes)
        text = QLatin1String(modes[s.mode - 1]) + Return;
    text += QStringLiteral("Preset: ") + ValueText(s.preset, CounterUnitsText(ConstantOf(s.preset)));
    text += QStringLiteral(", Dir: ") + ContactText(s.direction);
    text += QStringLiteral(", Reset: ") + ContactText(s.reset);
    return text;
}

QString DescribeCompareBlock(const PlcCell &cell)
{
    const CompareSettings s = LoadCompare(cell).settings;
    QString text = CompareModeDescription(s.mode) + Return;
    text += ValueSourceText(s.compared.source) + QStringLiteral(" #") + OperandNumberText(s.compared);
    // Without a valid mode the page leaves both limits enabled.
    if (s.mode == 0 || CompareModeUsesUpper(s.mode))
        text += QStringLiteral(", U-Limit: ") + CompareLimitValueText(s.upper);
    if (s.mode == 0 || CompareModeUsesLower(s.mode))
        text += QStringLiteral(", L-Limit: ") + CompareLimitValueText(s.lower);
    return text;
}

QString DescribeOperationBlock(const PlcCell &cell)
{
    const OperationSettings s = LoadOperation(cell).settings;
    QString text = QStringLiteral("Acc: ") + RampText(s.accel) + QStringLiteral(" sec., Decel: ") + RampText(s.decel) +
                   QStringLiteral(" sec., ");
    text += QStringLiteral("FREQ 1: ") + FrequencyReferenceText(s.ref1Source, s.ref1) + Return;
    text += QStringLiteral("FREQ 2: ") + FrequencyReferenceText(s.ref2Source, s.ref2);
    if (s.direction.used())
        text += QStringLiteral(", Dir: ") + ContactText(s.direction);
    if (s.frequencySelect.used())
        text += QStringLiteral(", F-Sel: ") + ContactText(s.frequencySelect);
    return text;
}

QString DescribeAddSubtractBlock(const PlcCell &cell)
{
    return ArithmeticText(LoadAddSubtract(cell).settings);
}

QString DescribeMultDivBlock(const PlcCell &cell)
{
    return ArithmeticText(LoadMultiplyDivide(cell).settings);
}

QList<PlcReportRow> BuildFunctionList(const PlcLadderCells &ladder)
{
    QList<PlcReportRow> rows;
    for (const FunctionKind &kind : FunctionKinds) {
        // Rungs are searched inside each number, so a number used on several rungs gives one row
        // from the lowest rung, and an unused number gives none.
        for (int n = 1; n <= kind.count; ++n) {
            for (const PlcRung &rung : ladder) {
                const PlcCell &cell = rung[OutputCell];
                // The stored number is compared with n + offset, so Q1 matches a cell number of
                // QCoilNumberOffset + 1.
                if (!HasCode(kind, cell.code()) || cell.number() != n + kind.numberOffset)
                    continue;
                rows.append({QString::fromLatin1(kind.format).arg(n), kind.describe(cell), CellSymbol(cell)});
                break;
            }
        }
    }
    return rows;
}

} // namespace Plc
