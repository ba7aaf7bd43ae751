/*
 * Builds the report in three steps: the title band, the column header and data bands, and the
 * footer band. It then sets the row count and a fixed print time and installs one before-print
 * callback. For every object printed, the callback receives the object and a context. Objects in
 * the data band go to FillRow with the context's row. Other objects get their text by object name,
 * and names it doesn't know are left as they were.
 */
#pragma once
// A parameter-style sample report for the engine's tests: a title block with project and
// information box, a two-line column header, 120 rows over several pages (group headings,
// shaded every second row, modified rows with a red "*" and " [M]"), a footer with the
// page number. Its texts hold characters that are markup in HTML and RTF and a "°".

#include "ZorReport.h"

#include <QStringList>

namespace sample {

// The default row count for BuildSampleReport; tests can pass fewer rows.
constexpr int kRows = 120;
inline const QString kMarkupText = QStringLiteral("<b>&\"' {x} \\ 40 °C");
inline const QString kLongTitle = QStringLiteral("Deceleration time of the second motor <b>ramp</b> & {brake}");

// Rows 0, 20, 40, 60, 80 and 100 are headings, six of the 120 rows.
inline bool IsHeading(int row) { return row % 20 == 0; }
// Rows 3, 10, 17, 24 and so on are modified. Row 3 also has the long title.
inline bool IsModified(int row) { return row % 7 == 3; }
// Gives the group as row / 20 + 1 and the row within it as two digits, so row 43 gives "P3.03".
inline QString NumberOf(int row) { return QStringLiteral("P%1.%2").arg(row / 20 + 1).arg(row % 20, 2, 10, QLatin1Char('0')); }
inline QString TitleOf(int row) { return row == 3 ? kLongTitle : QStringLiteral("Parameter title %1").arg(row); }
// Always appends "...", even to titles of 32 characters or fewer: "Parameter title 10" becomes
// "Parameter title 10...".
inline QString ShortTitle(const QString &title) { return title.left(32) + QStringLiteral("..."); }

inline void AddTitleBand(ZorReport &report)
{
    // Rects are {left, top, width, height} inside the 200-high band, and 740 is the full width
    // used by every band.
    ZorReportBand &title = report.addBand(ZorBandKind::ReportTitle, 200);
    ZorReportObject &caption = title.addText("ReportTitle", {0, 0, 470, 28}, "Parameter Overview", true);
    caption.fontSize = 15;
    ZorReportObject &date = title.addText("Date", {470, 0, 270, 28}, "[<Date>] [<Time>]", true);
    date.fields = true;
    date.alignment = Qt::AlignRight | Qt::AlignVCenter;
    title.addLine("Line1", {0, 32}, {740, 32}, 1.5);
    title.addShape("ProgramBox", {0, 38, 740, 52}, {}, true);
    title.addText("Memo14", {4, 40, 360, 18}, "Program (K730 Selected / Connected):", true);
    title.addText("DRIVECOMPARELABEL", {380, 40, 200, 18}, "Compare to:", true);
    title.addText("SeriesLabel", {4, 58, 110, 15}, "Series:");
    title.addText("ModelNumber", {114, 58, 250, 15});
    title.addText("FirmwareLabel", {4, 73, 110, 15}, "Firmware Version:");
    title.addText("SoftwareVersion", {114, 73, 250, 15});
    title.addText("ProjectLabel", {0, 96, 60, 18}, "Project:", true);
    title.addText("ProjectName", {60, 96, 300, 18});
    title.addText("UserLabel", {380, 96, 50, 18}, "User:", true);
    title.addText("UserName", {430, 96, 300, 18});
    title.addLine("Line2", {0, 118}, {740, 118});
    title.addShape("InfoBox", {0, 124, 740, 70}, {}, true);
    title.addText("InfoHeading", {4, 126, 200, 16}, "Information", true);
    // UserInfo wraps and stretches because the callback gives it several lines.
    ZorReportObject &info = title.addText("UserInfo", {4, 142, 732, 48});
    info.wordWrap = true;
    info.stretch = true;
    info.alignment = Qt::AlignLeft | Qt::AlignTop;
}

inline void AddRowBands(ZorReport &report)
{
    struct Column {
        const char *name;
        const char *label;
        const char *field;
        double left;
        double width;
    };
    // Each column's header label and data field share left and width, so they line up. The lefts
    // chain as 0 + 74 = 74, 74 + 230 = 304, 304 + 84 = 388, 388 + 262 = 650, and 650 + 90 = 740.
    // The leading "\n" puts one-word labels on the second line, level with "Setting".
    static const Column columns[] = {
        {"ParameterLabel", "\nParameter", "PrmNumberField", 0, 74},
        {"TitleLabel", "\nTitle", "TitleField", 74, 230},
        {"ValueLabel", "\nValue", "ValueField", 304, 84},
        {"InfoLabel", "\nInformation", "InfoField", 388, 262},
        {"Value2Label", "Default\nSetting", "Value2Field", 650, 90},
    };
    ZorReportBand &header = report.addBand(ZorBandKind::PageHeader, 34);
    header.addShape("HeaderFrame", {0, 0, 740, 32}, {}, true);
    for (const Column &c : columns) {
        ZorReportObject &label = header.addText(c.name, {c.left, 1, c.width, 30}, c.label, true);
        label.alignment = Qt::AlignLeft | Qt::AlignBottom;
    }
    // The data band is 17 high, the same height as the Stripe and each field.
    ZorReportBand &data = report.addBand(ZorBandKind::Data, 17);
    data.addShape("Stripe", {0, 0, 740, 17}, {});
    for (const Column &c : columns)
        data.addText(c.field, {c.left, 0, c.width, 17});
}

inline void AddFooterBand(ZorReport &report)
{
    ZorReportBand &footer = report.addBand(ZorBandKind::PageFooter, 26);
    footer.addLine("FooterLine", {0, 4}, {740, 4});
    footer.addText("PrintFooter", {0, 6, 500, 18}, {}, true);
    ZorReportObject &page = footer.addText("PageNumber", {540, 6, 200, 18}, "Page [Page#] of [TotalPages#]", true);
    page.fields = true;
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

// Fills one data row as the parameter report does.
inline void FillRow(ZorReportObject &o, int row)
{
    // Odd rows get a grey stripe fill; even rows get an invalid QColor.
    const QColor red(0xFF, 0, 0);
    const QString name = o.name;
    if (name == "Stripe") {
        o.fillColor = row % 2 == 1 ? QColor(0xC0, 0xC0, 0xC0) : QColor();
        return;
    }
    // On heading rows only the number field is filled; every other object returns unchanged.
    if (IsHeading(row)) {
        if (name == "PrmNumberField") {
            o.runs = {{QStringLiteral("Group %1: Motor & Drive <%1>").arg(row / 20 + 1), true, true, {}}};
            // Widened from 74 to 400 so the heading text runs across the title column.
            o.rect.setWidth(400); // the heading runs over the title column
        }
        return;
    }
    const bool modified = IsModified(row);
    // Unmodified rows get a space instead of "*", so the number keeps its place. Row 3 prints a
    // red "*" followed by "P1.03".
    if (name == "PrmNumberField")
        o.runs = {{modified ? "*" : " ", true, false, modified ? red : QColor()}, {NumberOf(row), false, false, {}}};
    else if (name == "TitleField")
        o.runs = modified ? QList<ZorTextRun>{{ShortTitle(TitleOf(row)), false, false, {}}, {" [M]", true, false, red}}
                          : QList<ZorTextRun>{{TitleOf(row), false, false, {}}};
    else if (name == "ValueField")
        o.text = row == 2 ? QStringLiteral("40 °C") : QStringLiteral("%1.0 Hz").arg(row);
    else if (name == "InfoField")
        o.text = row == 2 ? kMarkupText : QStringLiteral("Option %1 of the list").arg(row % 5);
    else if (name == "Value2Field")
        o.text = QStringLiteral("%1.0 Hz").arg(row % 50);
}

// Both lines hold characters that are markup in HTML or RTF.
inline const QStringList kInfoLines = {"Commissioning of pump station 3", "Line 2 {left} & <right>"};

inline void BuildSampleReport(ZorReport &report, int rows = kRows)
{
    AddTitleBand(report);
    AddRowBands(report);
    AddFooterBand(report);
    report.setDataRowCount(rows);
    // A fixed print time, so date and time fields print the same on every run.
    report.setPrintTime(QDateTime(QDate(2026, 5, 17), QTime(9, 30, 5)));
    // Dispatches on the band first. Data rows never reach the name checks below.
    report.setBeforePrint([](ZorReportObject &o, const ZorPrintContext &context) {
        if (context.band == ZorBandKind::Data) {
            FillRow(o, context.row);
            return;
        }
        const QString name = o.name;
        if (name == "ReportTitle")
            o.text = "Parameter Settings Report (Program)";
        else if (name == "ModelNumber")
            o.text = "K730-4015 (15 kW, 400 V)";
        else if (name == "SoftwareVersion")
            o.text = "1870";
        else if (name == "ProjectName")
            o.text = "Pump <station> & \"3\"";
        else if (name == "UserName")
            o.text = "Service engineer °1";
        else if (name == "UserInfo")
            o.text = kInfoLines.join("\r") + "\r";
        else if (name == "PrintFooter")
            o.text = "KAPO K730 Desk Software";
    });
}

} // namespace sample
