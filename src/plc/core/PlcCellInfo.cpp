/*
 * Builds the information panel and the raw data view for one ladder cell, reading the cell and
 * never changing it. DescribeCell picks a describer by column: the contact side decodes
 * interconnects, differential inputs and the contact kinds, and the output side maps the element
 * code to an output kind. For the output side, OutputSettingsLines loads the block's settings
 * through the PlcBlocks loaders and renders them as headings and lines with the Lines builder.
 * CellDataViewTexts formats the code, the number and data bytes 2-13 as hex and binary texts,
 * together with the cell's symbol.
 */
#include "PlcCellInfo.h"

#include "PlcBlocks.h"
#include "PlcSymbols.h"
#include "VarDriveTexts.h"

#include <algorithm>

namespace Plc {

namespace {

// Collects panel lines in call order, each flagged as heading or not; each call returns the
// builder so calls chain, and take moves the list out, so it belongs at the end of a chain.
class Lines {
public:
    Lines &heading(const QString &text)
    {
        m_lines.append({true, text});
        return *this;
    }
    Lines &line(const QString &text)
    {
        m_lines.append({false, text});
        return *this;
    }
    QList<PanelLine> take() { return std::move(m_lines); }

private:
    QList<PanelLine> m_lines;
};

QString TimerModeLine(const ValueSetting &value)
{
    return QStringLiteral("Timer Mode: ") + TimerPhaseText(value.timerOff);
}

// The line (and the timer-phase line) of a value whose source list starts with "Preset
// Value". A source without a selection counts as "Preset Value" for `presetWhenUnknown`
// (the pages that test "position 1 or more") and as an operand otherwise.
void AddValueLines(Lines &lines, const ValueSetting &value, const QString &constantText,
                   const QString &separator, bool presetWhenUnknown)
{
    // Unknown has no selection, so the caller decides: timer, counter and compare limits pass true
    // and show the constant text, while arithmetic values pass false and show the operand line.
    const bool asOperand = value.source == ValueSource::Unknown ? !presetWhenUnknown : value.isOperand();
    if (!asOperand) {
        lines.line(constantText);
        return;
    }
    // An operand shows source text, separator and number; a timer operand gets a second line with
    // its ON/OFF phase.
    lines.line(ValueSourceText(value.source) + separator + OperandNumberText(value));
    if (value.source == ValueSource::Timer)
        lines.line(TimerModeLine(value));
}

QString ContactLine(const ContactSetting &contact)
{
    return ContactEntryText(contact.entry) + QStringLiteral(" #") + ContactNumberText(contact);
}

// Mode 0 means none selected, so the heading is just "Mode: " with no number.
QString ModeText(int mode)
{
    return QStringLiteral("Mode: ") + (mode > 0 ? QString::number(mode) : QString());
}

QList<PanelLine> TimerLines(const PlcCell &cell)
{
    // Only the settings are used; a not-ok load gives default settings, and the load messages are
    // not shown here.
    const TimerSettings s = LoadTimer(cell).settings;
    Lines lines;
    lines.heading(ModeText(s.mode)).line(TimerModeDescription(s.mode));
    // An operand preset leaves its field at 0 in the time base's decimals.
    const auto constant = [](const ValueSetting &v, TimeBase base) {
        // An operand preset has no constant of its own, so 0 is formatted in the time base's
        // decimals instead of the stored constant.
        return TimerUnitsText(v.isOperand() ? 0 : v.constant, base) + QLatin1Char(' ') + TimeBaseUnitText(base);
    };
    lines.heading(QStringLiteral("On Timer"));
    AddValueLines(lines, s.onPreset, constant(s.onPreset, s.onBase), QStringLiteral(" #"), true);
    // Only mode 7 has an OFF time, and only modes 2, 4 and 6 have a reset contact, so the other
    // sections are skipped.
    if (TimerModeHasOffTime(s.mode)) {
        lines.heading(QStringLiteral("Off Timer"));
        // The OFF preset's operand line uses " #:" as its separator, unlike the ON preset's " #".
        AddValueLines(lines, s.offPreset, constant(s.offPreset, s.offBase), QStringLiteral(" #:"), true);
    }
    if (TimerModeHasResetContact(s.mode))
        lines.heading(QStringLiteral("Reset Input")).line(ContactLine(s.reset));
    return lines.take();
}

QList<PanelLine> CounterLines(const PlcCell &cell)
{
    const CounterSettings s = LoadCounter(cell).settings;
    Lines lines;
    lines.heading(ModeText(s.mode)).line(CounterModeDescription(s.mode));
    lines.heading(QStringLiteral("Counter Preset Value"));
    AddValueLines(lines, s.preset, CounterUnitsText(s.preset.isOperand() ? 0 : s.preset.constant),
                  QStringLiteral(" #"), true);
    // Direction and reset sections appear only when their contacts are used.
    if (s.direction.used())
        lines.heading(QStringLiteral("Direction Selection")).line(ContactLine(s.direction));
    if (s.reset.used())
        lines.heading(QStringLiteral("Reset Input")).line(ContactLine(s.reset));
    return lines.take();
}

QList<PanelLine> CompareLines(const PlcCell &cell)
{
    const CompareSettings s = LoadCompare(cell).settings;
    Lines lines;
    lines.heading(ModeText(s.mode)).line(CompareModeDescription(s.mode));
    lines.heading(QStringLiteral("Signal"))
        .line(ValueSourceText(s.compared.source) + QStringLiteral(" #") + OperandNumberText(s.compared));
    if (s.compared.source == ValueSource::Timer)
        lines.line(TimerModeLine(s.compared));
    // Without a valid mode the page leaves both limits enabled.
    const bool anyMode = s.mode == 0;
    const auto limit = [](const ValueSetting &v) { return CompareLimitText(v.isOperand() ? 0 : v.constant); };
    if (anyMode || CompareModeUsesUpper(s.mode)) {
        lines.heading(QStringLiteral("Upper Limit"));
        AddValueLines(lines, s.upper, limit(s.upper), QStringLiteral(" #"), true);
    }
    if (anyMode || CompareModeUsesLower(s.mode)) {
        lines.heading(QStringLiteral("Lower Limit"));
        AddValueLines(lines, s.lower, limit(s.lower), QStringLiteral(" #"), true);
    }
    return lines.take();
}

QList<PanelLine> OperationLines(const PlcCell &cell)
{
    const OperationSettings s = LoadOperation(cell).settings;
    Lines lines;
    lines.heading(QStringLiteral("Ramp Times"))
        .line(QStringLiteral("Acceleration: ") + RampText(s.accel) + QStringLiteral(" sec."))
        .line(QStringLiteral("Deceleration: ") + RampText(s.decel) + QStringLiteral(" sec."))
        .line(QString());
    const auto reference = [](FrequencySource source, uint16_t value) {
        // An Unknown source is shown as a frequency value, the same as Preset; AI1, AI2 and Keypad
        // show only their names.
        if (source == FrequencySource::Preset || source == FrequencySource::Unknown)
            return FrequencyText(value) + QStringLiteral(" Hz.");
        return FrequencySourceText(source);
    };
    lines.heading(QStringLiteral("Frequency Reference 1")).line(reference(s.ref1Source, s.ref1));
    lines.heading(QStringLiteral("Frequency Reference 2")).line(reference(s.ref2Source, s.ref2));
    if (s.direction.used())
        lines.heading(QStringLiteral("Direction Selection")).line(ContactLine(s.direction));
    if (s.frequencySelect.used())
        lines.heading(QStringLiteral("Frequency 1/2 Selection")).line(ContactLine(s.frequencySelect));
    return lines.take();
}

QList<PanelLine> ArithmeticLines(const PlcCell &cell, BlockKind kind)
{
    const ArithmeticSettings s =
        (kind == BlockKind::AddSubtract ? LoadAddSubtract(cell) : LoadMultiplyDivide(cell)).settings;
    Lines lines;
    // Error coil 0 means "Not Used (NOP)", so the section is left out entirely rather than shown
    // as unused.
    if (s.errorCoil > 0)
        lines.heading(QStringLiteral("Error Coil"))
            .line(ErrorCoilText(true) + QStringLiteral(" #") + QString::number(s.errorCoil));
    for (int v = 0; v < 3; ++v) {
        const ValueSetting &value = s.values[size_t(v)];
        lines.heading(QStringLiteral("Value %1").arg(v + 1));
        // Arithmetic values pass false, so a source without a selection is listed as an operand,
        // not as a constant.
        AddValueLines(lines, value, ArithmeticUnitsText(value.isOperand() ? 0 : value.constant),
                      QStringLiteral(" #"), false);
    }
    lines.heading(QStringLiteral("Result")).line(ArithmeticResultText(kind));
    return lines.take();
}

QList<PanelLine> CoilLines(const PlcCell &cell, bool outputCoil)
{
    // The mode sits in the code's two high bits; for example, code 0x50 (M coil 0x10 with Set
    // 0x40) masks to 0x40, Set.
    const CoilMode mode = CoilMode(cell.code() & CoilModeMask);
    Lines lines;
    lines.heading(QStringLiteral("Output Type")).line(CoilModeText(mode));
    if (outputCoil) {
        QString relay = QStringLiteral("NA");
        // A Q coil stores 8 plus the output, so 9 names relay 1 and 10 names relay 2; any other
        // stored number shows "NA".
        if (cell.number() == Output::QCoilNumberOffset + 1)
            relay = QStringLiteral("Output Relay R1A, R1B, R1C");
        else if (cell.number() == Output::QCoilNumberOffset + 2)
            relay = QStringLiteral("Output Relay R2A, R2B");
        lines.heading(QStringLiteral("Drive Output")).line(relay);
    }
    return lines.take();
}

// Only the contact side gets a settings heading; the output side leaves the settings as they were.
void DescribeNothing(CellInformation &info, bool contactSide)
{
    info.hasInformation = false;
    info.letter = QStringLiteral("-");
    info.typeCaption = QStringLiteral("-");
    info.number = 0;
    if (contactSide)
        info.settings = {{true, QStringLiteral("No Information Available")}};
}

// One row of the contact-side table: kind code (normally open), caption, heading, the
// status line's start with and without a number, the numbers that get one, letter and
// position of the input symbol list.
struct ContactInfoRow {
    uint8_t kind;
    const char *caption;
    const char *heading;
    const char *numbered;
    const char *unnumbered;
    int numbers;
    const char *letter;
    int symbolList;
};

// Looked up by the normally open code; inputs and output-coil contacts are handled before this
// table.
const ContactInfoRow ContactInfoRows[] = {
    {Contact::TimerNO, "Timer Contact", "Timer Status", "Internal contact reflects status of Timer #",
     "Internal contact reflects status of a Timer block", 8, "T", 3},
    {Contact::CounterNO, "Counter Contact", "Counter Status", "Internal contact reflects status of Counter #",
     "Internal contact reflects status of a Counter block", 8, "C", 4},
    {Contact::InternalNO, "Internal Coil Contact", "Internal Coil Status",
     "Internal contact reflects status of internal Coil #", "Internal contact reflects status of internal Coil",
     15, "M", 2},
    {Contact::OperationNO, "Operation Contact", "Operation Status",
     "Internal contact reflects status of the Operation block #",
     "Internal contact reflects status of a Operation block", 8, "F", 6},
    {Contact::CompareNO, "Cmp Analog Contact", "Compare Analog Status",
     "Internal contact reflects status of Compare Analog block #",
     "Internal contact reflects status of a Compare Analog block", 8, "G", 5},
};

void DescribeContactSide(const PlcCell &cell, CellInformation &info)
{
    const uint8_t code = cell.code();
    const int number = cell.number();
    // A contact has a zero low nibble and a nonzero kind in bits 4-6. For example, 0xA0 (timer NC)
    // passes and masks to 0x20, while 0x09, the shapes 1 and 20-31, and 255 all have low-nibble
    // bits set, and 0 has no kind bits.
    const bool contactKind = (code & 0x0F) == 0 && (code & 0x70) != 0;
    // Interconnects and unknown codes report number 0; differential inputs keep their stored
    // number.
    info.number = contactKind || code == Contact::DifferentialOpen || code == Contact::DifferentialClosed ? number : 0;
    const auto set = [&](const char *caption, const char *letter, int list) {
        info.typeCaption = QLatin1String(caption);
        info.letter = QLatin1String(letter);
        info.symbolPage = SymbolPage::Inputs;
        info.symbolListPosition = list;
    };

    if (code == Shape::Horizontal || (code >= Shape::Cross && code <= Shape::TLeft)) {
        info.typeCaption = QStringLiteral("Interconnect");
        info.settings = {{true, QStringLiteral("Interconnect")},
                         {false, QStringLiteral("Connection used to connect input and outputs functions.")}};
        return;
    }
    if (code == Contact::DifferentialOpen || code == Contact::DifferentialClosed) {
        set("Differential Input", "D", 0);
        // A differential input shows a heading and three lines, all of them empty.
        info.settings = {{true, QString()}, {false, QString()}, {false, QString()}, {false, QString()}};
        return;
    }
    if (!contactKind) {
        DescribeNothing(info, true);
        return;
    }
    // Masking off bit 7 lets NO and NC contacts of a kind share one branch.
    const uint8_t kind = code & 0x70;
    if (kind == Contact::InputNO) {
        set("Digital Input", "I", 0);
        info.settings = {{true, QStringLiteral("Multi-function Input")},
                         {false, QStringLiteral("Use SW3 for NPN/PNP")},
                         {false, QStringLiteral("NPN use COM")},
                         {false, QStringLiteral("PNP use +24V")}};
        return;
    }
    if (kind == Contact::OutputNO) {
        set("Output Coil Contact", "Q", 1);
        QString line = QStringLiteral("Internal contact reflects status of actual output relay");
        if (number == 1)
            line += QStringLiteral(" R1A, R1B, R1C");
        else if (number == 2)
            line += QStringLiteral(" R2A, R2B");
        info.settings = {{true, QStringLiteral("Output Relay Status")}, {false, line}};
        return;
    }
    for (const ContactInfoRow &row : ContactInfoRows) {
        if (row.kind != kind)
            continue;
        set(row.caption, row.letter, row.symbolList);
        // Only numbers inside the kind's range get the numbered text; for example, internal coil
        // 15 shows "...Coil #15", while 16 or 0 shows the unnumbered line.
        const QString line = number >= 1 && number <= row.numbers
                                 ? QLatin1String(row.numbered) + QString::number(number)
                                 : QString::fromLatin1(row.unnumbered);
        info.settings = {{true, QLatin1String(row.heading)}, {false, line}};
        return;
    }
}

void DescribeOutputSide(const PlcCell &cell, CellInformation &info)
{
    const auto kind = OutputKindOfCode(cell.code());
    if (!kind) {
        DescribeNothing(info, false);
        return;
    }
    // Both arrays are indexed by the OutputKind value, so their order has to follow that enum's
    // order.
    static const char *const captions[OutputKindCount] = {"Output Coil", "Internal Coil", "Timer", "Counter",
                                                         "Compare Analog", "Operation", "Add/Subtract",
                                                         "Multiply/Divide"};
    static const char *const letters[OutputKindCount] = {"Q", "M", "T", "C", "G", "F", "AS", "MD"};
    static const char *const modeSuffix[4] = {" (N)", " (S)", " (R)", " (P)"};
    info.typeCaption = QLatin1String(captions[int(*kind)]);
    if (*kind == OutputKind::OutputCoil || *kind == OutputKind::InternalCoil)
        info.typeCaption += QLatin1String(modeSuffix[(cell.code() & CoilModeMask) >> 6]);
    info.letter = QLatin1String(letters[int(*kind)]);
    info.symbolPage = SymbolPage::Outputs;
    // The output symbol list position is the kind's index in the dialog's page order.
    info.symbolListPosition = int(*kind);
    info.number = cell.number();
    if (*kind == OutputKind::OutputCoil)
        info.number = std::max(0, cell.number() - int(Output::QCoilNumberOffset));
    info.settings = OutputSettingsLines(cell);
}

} // namespace

// Returns an empty list for any code that is not an output-column element; otherwise it dispatches
// to the kind's renderer.
QList<PanelLine> OutputSettingsLines(const PlcCell &cell)
{
    const auto kind = OutputKindOfCode(cell.code());
    if (!kind)
        return {};
    switch (*kind) {
    case OutputKind::OutputCoil: return CoilLines(cell, true);
    case OutputKind::InternalCoil: return CoilLines(cell, false);
    case OutputKind::Timer: return TimerLines(cell);
    case OutputKind::Counter: return CounterLines(cell);
    case OutputKind::Compare: return CompareLines(cell);
    case OutputKind::Operation: return OperationLines(cell);
    case OutputKind::AddSubtract: return ArithmeticLines(cell, BlockKind::AddSubtract);
    case OutputKind::MultiplyDivide: return ArithmeticLines(cell, BlockKind::MultiplyDivide);
    }
    return {};
}

QString EmptyCellText()
{
    return QStringLiteral("<Empty Cell>");
}

std::optional<CellInformation> DescribeCell(const PlcLadderCells &ladder, int rung, int column)
{
    // Rungs are 1-80 and columns 1-7; column 0 is rejected here because it is never used.
    if (rung < 1 || rung > RungCount || column < FirstCell || column > OutputCell)
        return std::nullopt;
    // Rung r is stored at index r - 1; the column is used directly as the index.
    const PlcCell &cell = ladder[size_t(rung - 1)][size_t(column)];
    CellInformation info;
    if (column == OutputCell)
        DescribeOutputSide(cell, info);
    else
        DescribeContactSide(cell, info);
    info.symbol = CellSymbol(cell);
    return info;
}

bool NibbleToBinaryText(int value, QString &text)
{
    // An out-of-range value returns false and leaves the text as it was.
    if (value < 0 || value > 15)
        return false;
    text.clear();
    // Bits are written most significant first; for example, 10 gives "1010".
    for (int bit = 3; bit >= 0; --bit)
        text += (value >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return true;
}

std::optional<CellDataTexts> CellDataViewTexts(const PlcLadderCells &ladder, int rung, int column)
{
    // Unlike DescribeCell, column 0 is accepted, so the raw view can show every stored cell.
    if (rung < 1 || rung > RungCount || column < 0 || column >= CellsPerRung)
        return std::nullopt;
    const PlcCell &cell = ladder[size_t(rung - 1)][size_t(column)];
    const QString hex = QStringLiteral("Hex ");
    CellDataTexts texts;
    texts.row = QString::number(rung);
    texts.column = QString::number(column);
    texts.blockId = hex + ByteToHexText(cell.code());
    texts.number = hex + ByteToHexText(cell.number());
    // The twelve data bytes 2-13 each get a hex text and a binary text; for example, 0xA5 becomes
    // "B1010 0101".
    for (int i = 0; i < 12; ++i) {
        const uint8_t byte = cell[DataFirst + i];
        QString high, low;
        NibbleToBinaryText(byte >> 4, high);
        NibbleToBinaryText(byte & 0x0F, low);
        texts.dataHex[size_t(i)] = hex + ByteToHexText(byte);
        texts.dataBinary[size_t(i)] = QLatin1Char('B') + high + QLatin1Char(' ') + low;
    }
    texts.symbol = CellSymbol(cell);
    return texts;
}

} // namespace Plc
