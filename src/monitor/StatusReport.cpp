/*
 * Builds the one-page status report as shapes, texts and lines at fixed places in report units,
 * and fills its text objects just before printing from a TStatusReportData. BuildStatusReport lays
 * out the title band and the page-number footer, then installs a before-print hook that passes
 * each text object's name to StatusReportFieldText: lamp fields become "On" or "Off", value fields
 * take a label text with its unit, and a few names take the header texts. Preview, print, export
 * and mail each build a fresh report through StatusReport and pass it to the shared report
 * functions; the hook holds a reference to the data, not a copy.
 */
#include "StatusReport.h"

#include <QColor>

const char *const kStatusReportFooter = "KAPO K730 Desk Software - Status Report";

namespace {

// Letter less 10 mm margins, report units.
constexpr double kPageWidth = 740;
// Height of one caption and value row; sections are sized by it, e.g. Status is 24 + 6 * 19 + 6 =
// 144 high from 138, so it ends at 282, above Faults at 290.
constexpr double kRow = 19;
const QColor kHeadingFill(0xDC, 0xE6, 0xF0);

// A field that shows a lamp as "On" / "Off".
struct LedField {
    // Report object name, matched ignoring case; led is the key into data.leds, and a missing key
    // reads false, so the field shows "Off".
    const char *memo;
    const char *led;
};
const LedField kLedFields[] = {
    {"DriveStatusReady", "READY"},
    {"DriveStatusFault", "FAULT"},
    {"DriveStatusStop", "STOP"},
    {"DriveStatusRun", "RUN"},
    {"DriveStatusForward", "FWD"},
    {"DriveStatusReverse", "REV"},
    {"DriveStatusWarning", "WARNING"},
    {"DriveStatusZeroSpeed", "ZEROSPEED"},
    {"DriveStatusFreqAgree", "FREQAGREE"},
    {"DriveStatusSetFreqAgree", "SETFREQAGREE"},
    {"DriveStatusFreqDetection1", "FREQDET1"},
    {"DriveStatusFreqDetection2", "FREQDET2"},
    {"DriveStatusUnderVoltage", "UV"},
    {"DriveStatusPulsestop", "BB"},
    {"DriveStatusFreqRefComm", "FREQNCOMM"},
    {"DriveStatusSeqComm", "SEQNCOMM"},
    {"DriveStatusOverTorque", "OT"},
    {"DigitalInput1", "S1"},
    {"DigitalInput2", "S2"},
    {"DigitalInput3", "S3"},
    {"DigitalInput4", "S4"},
    {"DigitalInput5", "S5"},
    {"DigitalInput6", "S6"},
    {"DigitalOutputR1A", "R1A"},
    {"DigitalOutputR1B", "R1B"},
    {"DigitalOutputR2A", "R2A"},
    {"DigitalOutputR3A", "R3A"},
};

// A field that shows a value text with its unit: the screen's unit label, or a fixed unit.
struct ValueField {
    const char *memo;
    const char *label;
    const char *unitLabel; // nullptr: the fixed unit
    const char *unit;      // nullptr: none
};
// E.g. DriveSignal1 shows the text of U01, a space and the text of EXT1; with AI1_V "2.5" the
// field reads "2.5 V"; ActiveFault has no unit.
const ValueField kValueFields[] = {
    {"DriveSignal1", "U01", "EXT1", nullptr},
    {"DriveSignal2", "U02", "EXT2", nullptr},
    {"DriveSignal3", "U03", "EXT3", nullptr},
    {"DriveSignal4", "U04", "EXT4", nullptr},
    {"DriveSignal5", "U05", "EXT5", nullptr},
    {"ActiveFault", "FLTCODE", nullptr, nullptr},
    {"AnalogInput1_Voltage", "AI1_V", nullptr, "V"},
    {"AnalogInput1_Percentage", "AI1_PCT", nullptr, "%"},
    {"AnalogInput1_mA", "AI1_MA", nullptr, "mA"},
    {"AnalogInput2_Voltage", "AI2_V", nullptr, "V"},
    {"AnalogInput2_Percentage", "AI2_PCT", nullptr, "%"},
    {"AnalogInput2_mA", "AI2_MA", nullptr, "mA"},
};

// A framed section: the box, its heading on a shaded strip.
double AddSection(ZorReportBand &band, const QString &shape, const QString &heading, const QString &headingText,
                  const QRectF &box)
{
    // The frame, then a 20-high shaded strip over its top with the heading inset 6 on each side;
    // rows start 24 below the top, 4 under the strip.
    band.addShape(shape, box, {}, true);
    band.addShape(shape + QStringLiteral("Heading"), {box.left(), box.top(), box.width(), 20}, kHeadingFill, true);
    band.addText(heading, {box.left() + 6, box.top() + 1, box.width() - 12, 18}, headingText, true);
    return box.top() + 24;
}

// Caption and value on one row of a section.
void AddRow(ZorReportBand &band, const QString &captionName, const QString &caption, const QString &field,
            double left, double top, double captionWidth, double fieldWidth)
{
    // Only the value is bold; the caption keeps its template text when the report is filled.
    band.addText(captionName, {left, top, captionWidth, kRow}, caption);
    ZorReportObject &value = band.addText(field, {left + captionWidth, top, fieldWidth, kRow});
    value.bold = true;
}

void AddTitleBand(ZorReport &report)
{
    // Every object of the layout goes on this one band, at fixed coordinates.
    ZorReportBand &b = report.addBand(ZorBandKind::ReportTitle, 600);
    ZorReportObject &title = b.addText("ReportTitle", {0, 0, 420, 28}, "Status Report", true);
    title.fontSize = 15;
    ZorReportObject &date = b.addText("Memo6", {kPageWidth - 260, 0, 260, 28}, "[<Date>] [<Time>]", true);
    date.fields = true;
    date.alignment = Qt::AlignRight | Qt::AlignVCenter;
    b.addLine("Line1", {0, 32}, {kPageWidth, 32}, 1.5);

    b.addText("Memo4", {0, 38, 60, 18}, "Project", true);
    b.addText("ProjectName", {60, 38, 300, 18});
    b.addText("Memo14", {370, 38, 44, 18}, "User", true);
    b.addText("UserName", {414, 38, 196, 18});
    // "OFFLINE" is replaced at print time by data.onlineText.
    ZorReportObject &online = b.addText("ONLINE_Label", {610, 38, kPageWidth - 610, 18}, "OFFLINE", true);
    online.alignment = Qt::AlignRight | Qt::AlignVCenter;
    b.addLine("Line3", {0, 60}, {kPageWidth, 60});

    b.addShape("Shape1", {0, 66, kPageWidth, 62}, {}, true);
    b.addText("Memo2", {6, 68, 200, 16}, "Information", true);
    // Takes all info lines, joined into one wrapped text, and may grow beyond its 40 height.
    ZorReportObject &info = b.addText("UserInfo", {6, 84, kPageWidth - 12, 40});
    info.wordWrap = true;
    info.stretch = true;
    info.alignment = Qt::AlignLeft | Qt::AlignTop;

    // Status and signals side by side.
    const double half = (kPageWidth - 12) / 2;
    // half = (740 - 12) / 2 = 364: Status spans 0 to 364 and Signals 376 to 740, 12 apart.
    double y = AddSection(b, "Shape2", "Memo13", "Status", {0, 138, half, 24 + 6 * kRow + 6});
    const std::pair<const char *, const char *> status[] = {
        {"Memo9", "Ready"}, {"Memo12", "Fault"}, {"Memo21", "Stop"},
        {"Memo39", "Run"},  {"Memo23", "Forward"}, {"Memo24", "Reverse"},
    };
    // Must stay in the same order as status: row i pairs caption status[i] with field
    // statusFields[i].
    const char *const statusFields[] = {"DriveStatusReady",   "DriveStatusFault",   "DriveStatusStop",
                                        "DriveStatusRun",     "DriveStatusForward", "DriveStatusReverse"};
    for (int i = 0; i < 6; ++i)
        AddRow(b, status[i].first, status[i].second, statusFields[i], 10, y + i * kRow, 150, half - 170);

    y = AddSection(b, "Shape3", "Memo25", "Signals", {half + 12, 138, half, 24 + 6 * kRow + 6});
    const std::pair<const char *, const char *> mainSignals[] = {
        {"Memo5", "Frequency Reference"}, {"Memo8", "Output Frequency"}, {"Memo18", "Output Current"},
        {"Memo20", "Output Voltage"},     {"Memo29", "DC Bus Voltage"},
    };
    // 364 + 22 + 150 = 536, where the Signals values start; the analog values reuse it so both
    // form one column.
    const double signalValueLeft = half + 22 + 150;
    // Fields DriveSignal1 to DriveSignal5, one per caption in order.
    for (int i = 0; i < 5; ++i)
        AddRow(b, mainSignals[i].first, mainSignals[i].second, QStringLiteral("DriveSignal%1").arg(i + 1), half + 22,
               y + i * kRow, 150, half - 170);

    y = AddSection(b, "Shape4", "Memo22", "Faults", {0, 290, kPageWidth, 24 + kRow + 6});
    AddRow(b, "Memo1", "Active Fault", "ActiveFault", 10, y, 150, kPageWidth - 170);

    // Inputs and outputs in three columns.
    const double third = (kPageWidth - 24) / 3;
    // Faults ends at 290 + 24 + 19 + 6 = 339; the inputs and outputs start 10 below.
    const double ioTop = 349;
    // 24 + 8 * 19 + 6 = 182, room for the eight rows of the analog column: two terminals of four
    // rows each.
    const double ioHeight = 24 + 8 * kRow + 6;
    // third = (740 - 24) / 3 ≈ 238.67, giving columns at 0, ≈ 250.67 and ≈ 501.33 with 12 between
    // them.
    y = AddSection(b, "Shape5", "Memo3", "Digital Inputs", {0, ioTop, third, ioHeight});
    const char *const inputs[] = {"Memo11", "Memo15", "Memo30", "Memo33", "Memo34", "Memo40"};
    for (int i = 0; i < 6; ++i)
        AddRow(b, inputs[i], QStringLiteral("S%1").arg(i + 1), QStringLiteral("DigitalInput%1").arg(i + 1), 10,
               y + i * kRow, 60, third - 80);

    y = AddSection(b, "Shape6", "Memo7", "Digital Outputs", {third + 12, ioTop, third, ioHeight});
    const std::pair<const char *, const char *> outputs[] = {{"Memo17", "R1A"}, {"Memo19", "R1B"}, {"Memo36", "R2A"}};
    for (int i = 0; i < 3; ++i)
        AddRow(b, outputs[i].first, outputs[i].second, QStringLiteral("DigitalOutput") + outputs[i].second,
               third + 22, y + i * kRow, 60, third - 80);

    const double left = 2 * (third + 12);
    y = AddSection(b, "Shape7", "Memo31", "Analog I/O", {left, ioTop, third, ioHeight});
    struct Analog {
        const char *heading;
        const char *text;
        const char *voltage, *percent, *current;
    };
    // "AnalogInput1_MA" still finds "AnalogInput1_mA" in kValueFields because names are compared
    // ignoring case.
    const Analog analog[] = {
        {"Memo35", "Terminal AI1", "AnalogInput1_Voltage", "AnalogInput1_Percentage", "AnalogInput1_MA"},
        {"Memo38", "Terminal AI2", "AnalogInput2_Voltage", "AnalogInput2_Percentage", "AnalogInput2_mA"},
    };
    // Each terminal takes a heading row and three value rows with no captions; the units come from
    // kValueFields. The heading of AI1 sits at y, its values at y + 19 to y + 57, and the heading
    // of AI2 at y + 76.
    for (const Analog &a : analog) {
        b.addText(a.heading, {left + 10, y, third - 20, kRow}, a.text, true);
        int row = 1;
        for (const char *field : {a.voltage, a.percent, a.current}) {
            // In line with the signals' values above: one column of values, none cut by a
            // signal's caption.
            ZorReportObject &value = b.addText(field, {signalValueLeft, y + row * kRow, left + third - 10 - signalValueLeft, kRow});
            value.bold = true;
            ++row;
        }
        y += 4 * kRow;
    }
}

ZorReport StatusReport(const TStatusReportData &data)
{
    // The report's hook refers to data; each caller below uses the report within one expression,
    // while its data is still alive.
    ZorReport report(QStringLiteral("Monitor Report"));
    BuildStatusReport(report, data);
    return report;
}

} // namespace

bool StatusReportFieldText(const TStatusReportData &data, const QString &name, QString &text)
{
    // Lamp fields are checked first, then value fields, then the fixed header names.
    for (const LedField &f : kLedFields) {
        if (name.compare(QLatin1String(f.memo), Qt::CaseInsensitive) == 0) {
            text = data.leds.value(QString::fromLatin1(f.led)) ? QStringLiteral("On") : QStringLiteral("Off");
            return true;
        }
    }
    for (const ValueField &f : kValueFields) {
        if (name.compare(QLatin1String(f.memo), Qt::CaseInsensitive) != 0)
            continue;
        // An absent label gives an empty text; the unit is appended with its space only when it is
        // not empty.
        text = data.texts.value(QString::fromLatin1(f.label));
        const QString unit = f.unitLabel ? data.texts.value(QString::fromLatin1(f.unitLabel))
                                         : QString::fromLatin1(f.unit ? f.unit : "");
        if (!unit.isEmpty())
            text += QLatin1Char(' ') + unit;
        return true;
    }
    if (name == QLatin1String("ONLINE_Label"))
        text = data.onlineText;
    else if (name == QLatin1String("ProjectName"))
        text = data.projectName;
    else if (name == QLatin1String("UserName"))
        text = data.userName;
    else if (name == QLatin1String("UserInfo"))
        text = data.infoLines.join(QLatin1Char('\r'));
    else if (name == QLatin1String("PrintFooter"))
        text = data.footer;
    else
        return false;
    return true;
}

void BuildStatusReport(ZorReport &report, const TStatusReportData &data)
{
    AddTitleBand(report);
    // The footer object named PrintFooter gets data.footer through the same hook.
    AddPageNumberFooter(report, kPageWidth, QStringLiteral("PrintFooter"));
    // Runs for each object before it prints; only text objects whose names are filled fields have
    // their text replaced.
    report.setBeforePrint([&data](ZorReportObject &o, const ZorPrintContext &) {
        if (o.kind != ZorObjectKind::Text)
            return;
        QString text;
        if (StatusReportFieldText(data, o.name, text))
            o.text = text;
    });
}

ZorReportResult PreviewStatusReport(const TStatusReportData &data, QWidget *parent)
{
    return PreviewReport(StatusReport(data), parent);
}

ZorReportResult PrintStatusReport(const TStatusReportData &data, QWidget *parent)
{
    return PrintReport(StatusReport(data), parent);
}

ZorReportResult ExportStatusReport(const TStatusReportData &data, ZorExportFormat format, QWidget *parent,
                                   const ZorExportOptions &options)
{
    // The file's base name comes from the Status kind, shared with the mail attachment below.
    return ExportReport(StatusReport(data), format, ReportBaseName(ZorReportKind::Status), parent, options);
}

ZorReportResult MailStatusReport(const TStatusReportData &data, ZorReportAttachment &attachment, ZorMailEnded ended)
{
    return MailReport(StatusReport(data), ReportBaseName(ZorReportKind::Status), attachment, {}, std::move(ended));
}
