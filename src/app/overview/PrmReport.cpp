/*
 * Turns the parameter overview into a printable report and runs its commands. ParameterReportRows
 * walks the parameter list once and applies the grid's own row rules for the view. It puts a group
 * heading before the first parameter of each group and stops at a row limit.
 * CurrentParameterReportData adds the title block texts taken from the program's state.
 * BuildParameterReport lays out the title, header, data and footer bands with empty objects, then
 * installs a before-print callback that fills each object by its name, data rows by row index.
 * Each command builds a fresh report from the data and hands it to the engine's preview, print,
 * export or mail call.
 */
#include "PrmReport.h"

#include "Default.h"
#include "VarDriveTexts.h"

#include <QColor>

// Printed in the footer band's PrintFooter object; CurrentParameterReportData copies it into each
// report's data.
const char *const kParameterReportFooter = "KAPO K730 Desk Software - Parameter Report";

namespace {

// Letter less 10 mm margins, report units; the comparison prints across the page.
constexpr double kPortraitWidth = 740;
// Each view's column widths add up exactly to its page width: 48+290+96+180+96+180+90 = 980 for
// the comparison, and 740 for the other layouts.
constexpr double kLandscapeWidth = 980;
// Height of the data band, of its stripe and of each data field, so one parameter or heading takes
// one 17-unit line.
constexpr double kRowHeight = 17;
const QColor kMarkRed(0xFF, 0x00, 0x00);
const QColor kStripe(0xC0, 0xC0, 0xC0);      // silver
// Fill of the drive value cell when the row's driveDiffers flag is set.
const QColor kDriveDiffers(0xFF, 0xFF, 0x80); // the grid's yellow, lighter for paper

// One data column of the report: its header label, its field and where it stands.
struct Column {
    // Names the column's header text object in the page header band.
    const char *label;      // header object
    // A caption of a single "\n" means the column has no label of its own: the label before it is
    // widened over it.
    const char *caption;    // two lines
    // Names the data text object that FillDataObject matches to pick what of the row it shows.
    const char *field;      // data object
    double width;
};

// The columns of a view, left to right; they fill the page width.
QList<Column> ColumnsOf(uint8_t mode)
{
    // The modified and search views drop the default and drive columns. Every mode other than
    // these three gets the program layout with the default column.
    switch (mode) {
    case ofmComparison:
        return {{"ParameterLabel", "\nParameter", "PrmNumberField", 48},
                {"TitleLabel", "\n", "TitleField", 290},
                {"ValueLabel", "Program\nSetting", "ValueField", 96},
                {"InfoLabel", "Program\nInformation", "InfoField", 180},
                {"Info2ValueLabel", "K730\nSetting", "DriveValueField", 96},
                {"Info2Label", "K730\nSetting Info", "Info2Field", 180},
                {"Value2Label", "Default\nSetting", "Value2Field", 90}};
    case ofmModified:
    case ofmSearch:
        return {{"ParameterLabel", "\nParameter", "PrmNumberField", 44},
                {"TitleLabel", "\n", "TitleField", 300},
                {"ValueLabel", "\nValue", "ValueField", 116},
                {"InfoLabel", "\nInformation", "InfoField", 280}};
    default:
        return {{"ParameterLabel", "\nParameter", "PrmNumberField", 44},
                {"TitleLabel", "\n", "TitleField", 262},
                {"ValueLabel", "\nValue", "ValueField", 96},
                {"InfoLabel", "\nInformation", "InfoField", 242},
                {"Value2Label", "Default\nSetting", "Value2Field", 96}};
    }
}

// Only the comparison view is printed wide.
double PageWidthOf(uint8_t mode) { return mode == ofmComparison ? kLandscapeWidth : kPortraitWidth; }

void AddTitleBand(ZorReport &report, bool comparison, double pageWidth)
{
    // The comparison's "Compare to:" block and the user field start at the middle: 370 units in
    // portrait, 490 in landscape.
    const double half = pageWidth / 2;
    // The band's 206 units cover the lowest object, the information box, which ends at 128 + 70 =
    // 198.
    ZorReportBand &title = report.addBand(ZorBandKind::ReportTitle, 206);
    ZorReportObject &caption = title.addText("ReportTitle", {0, 0, 480, 28}, "Parameter Overview", true);
    caption.fontSize = 15;
    // Right-aligned in the last 260 units of the width, so it ends at the right edge in both
    // orientations.
    ZorReportObject &date = title.addText("Date", {pageWidth - 260, 0, 260, 28}, "[<Date>] [<Time>]", true);
    date.fields = true;
    date.alignment = Qt::AlignRight | Qt::AlignVCenter;
    title.addLine("Line1", {0, 32}, {pageWidth, 32}, 1.5);
    title.addShape("ProgramBox", {0, 38, pageWidth, 56}, {}, true);
    title.addText("Memo14", {6, 40, 360, 18}, "Program (K730 Selected / Connected):", true);
    title.addText("SeriesLabel", {6, 58, 110, 16}, "Series:");
    title.addText("ModelNumber", {116, 58, 250, 16});
    title.addText("FirmwareLabel", {6, 74, 110, 16}, "Firmware Version:");
    title.addText("SoftwareVersion", {116, 74, 250, 16});
    if (comparison) {
        title.addText("DRIVECOMPARELABEL", {half, 40, 200, 18}, "Compare to:", true);
        title.addText("SeriesLabel2", {half, 58, 110, 16}, "Series:");
        // Width half - 114 ends the text 4 units short of the page edge: in landscape 490 + 110 +
        // 376 = 976 of 980.
        title.addText("ModelNumber2", {half + 110, 58, half - 114, 16});
        title.addText("FirmwareLabel2", {half, 74, 110, 16}, "Firmware Version:");
        title.addText("SoftwareVersion2", {half + 110, 74, half - 114, 16});
    }
    title.addText("ProjectLabel", {0, 100, 60, 18}, "Project:", true);
    title.addText("ProjectName", {60, 100, 310, 18});
    title.addText("UserLabel", {half, 100, 50, 18}, "User:", true);
    title.addText("UserName", {half + 50, 100, half - 54, 18});
    title.addLine("Line2", {0, 122}, {pageWidth, 122});
    title.addShape("InfoBox", {0, 128, pageWidth, 70}, {}, true);
    title.addText("InfoHeading", {6, 130, 200, 16}, "Information", true);
    // Set to wrap and stretch for the project information lines that the callback joins into it.
    ZorReportObject &info = title.addText("UserInfo", {6, 146, pageWidth - 12, 48});
    info.wordWrap = true;
    info.stretch = true;
    info.alignment = Qt::AlignLeft | Qt::AlignTop;
}

void AddRowBands(ZorReport &report, const QList<Column> &columns, double width)
{
    // Each band is filled before the next is added: adding a band may move the others.
    ZorReportBand &header = report.addBand(ZorBandKind::PageHeader, 36);
    header.addShape("HeaderFrame", {0, 0, width, 32}, {}, true);
    // left is advanced before the skip test, so a skipped column still moves the next label along,
    // and each label starts at left - c.width.
    double left = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        left += c.width;
        if (qstrcmp(c.caption, "\n") == 0)
            continue;  // the label before runs over this column
        double labelWidth = c.width;
        // Widens the label over each following no-caption column. In the program view the
        // Parameter label spans 44 + 262 = 306 units, less 4 for the 2-unit insets.
        for (int j = i + 1; j < columns.size() && qstrcmp(columns[j].caption, "\n") == 0; ++j)
            labelWidth += columns[j].width;
        ZorReportObject &label = header.addText(c.label, {left - c.width + 2, 1, labelWidth - 4, 30}, c.caption, true);
        label.alignment = Qt::AlignLeft | Qt::AlignBottom;
    }
    ZorReportBand &data = report.addBand(ZorBandKind::Data, kRowHeight);
    // One shape across the whole row; FillDataObject gives it the stripe colour on every second
    // row.
    data.addShape("Stripe", {0, 0, width, kRowHeight}, {});
    left = 0;
    for (const Column &c : columns) {
        // Each field sits 2 units inside its column on both sides.
        ZorReportObject &field = data.addText(c.field, {left + 2, 0, c.width - 4, kRowHeight});
        field.fontSize = 8;
        left += c.width;
    }
}

// Wraps text as a single run with no emphasis and no colour.
QList<ZorTextRun> Plain(const QString &text) { return {{text, false, false, {}}}; }

void FillDataObject(ZorReportObject &o, const TParameterReportRow &row, int line, double pageWidth)
{
    // The engine calls this for every object of the data band, and the object's name decides what
    // of the row it gets.
    const QString name = o.name;
    if (name == QLatin1String("Stripe")) {
        // Every second line shaded, counted from the first line as 1.
        o.fillColor = (line + 1) % 2 == 0 ? kStripe : QColor();
        return;
    }
    // A heading row shows its group title alone: the number field is widened to the page width
    // less 4, and every other field is hidden.
    if (row.heading) {
        if (name == QLatin1String("PrmNumberField")) {
            o.runs = {{row.title, true, true, {}}};
            o.rect.setWidth(pageWidth - 4); // the heading runs over the row
        } else {
            o.visible = false;
        }
        return;
    }
    if (name == QLatin1String("PrmNumberField")) {
        // A modified row starts with a red "*"; an unmodified one gets a space in its place before
        // the number.
        o.runs = row.modified ? QList<ZorTextRun>{{QStringLiteral("*"), true, false, kMarkRed}, {row.number, false, false, {}}}
                              : Plain(QStringLiteral(" ") + row.number);
    } else if (name == QLatin1String("TitleField")) {
        // The red " [M]" follows a title cut by ShortenedReportTitle.
        o.runs = row.modified ? QList<ZorTextRun>{{ShortenedReportTitle(row.title), false, false, {}},
                                                  {QStringLiteral(" [M]"), true, false, kMarkRed}}
                              : Plain(row.title);
    } else if (name == QLatin1String("ValueField")) {
        o.text = row.value;
    } else if (name == QLatin1String("InfoField")) {
        o.text = row.info;
    } else if (name == QLatin1String("Value2Field")) {
        o.text = row.defaultValue;
    } else if (name == QLatin1String("DriveValueField")) {
        o.text = row.driveValue;
        // Shaded only when the program and drive texts differ, as in the grid.
        if (row.driveDiffers)
            o.fillColor = kDriveDiffers;
    } else if (name == QLatin1String("Info2Field")) {
        o.text = row.driveInfo;
    }
}

QString ModelTextOfCode(int code)
{
    // A null list entry for the code gives an empty text.
    const INVERTER_REC *rec = DriveModelList[DriveModelIndexFromCode(code, 0)];
    return rec ? rec->InvStr : QString();
}

// The selected model: the list is counted from 1, the selection from 0.
QString ModelText()
{
    if (const INVERTER_REC *rec = DriveModelList[DriveModelIndex + 1])
        return rec->InvStr;
    return ModelTextOfCode(DriveModelCode);
}

QString SoftwareTextAt(int index)
{
    // Out-of-range indexes and empty list entries give an empty text, so the title block shows a
    // blank.
    if (index >= 0 && index < MaxFlashCount && FlashList[size_t(index)])
        return FlashList[size_t(index)]->FlashVersionDisplay;
    return {};
}

QString SoftwareTextOfVersion(int version)
{
    int index = -1;
    // Checks every loaded entry and keeps the last one whose FlashNum matches. A negative version
    // skips the loop, leaving index -1 and so an empty text.
    for (int i = 0; version >= 0 && i < FlashCount; ++i) {
        if (FlashList[size_t(i)] && FlashList[size_t(i)]->FlashNum == version)
            index = i;
    }
    return SoftwareTextAt(index);
}

} // namespace

QString ParameterReportTitle(uint8_t mode)
{
    // The comparison, modified and search views have their own titles; any other mode, the program
    // view included, gets the program report title.
    switch (mode) {
    case ofmComparison: return QStringLiteral("Parameters Comparison");
    case ofmModified: return QStringLiteral("Modified Parameters");
    case ofmSearch: return QStringLiteral("Parameter Settings - Search (Program)");
    default: return QStringLiteral("Parameter Settings Report (Program)");
    }
}

// left(32) keeps a shorter title whole; "..." is appended in every case.
QString ShortenedReportTitle(const QString &title) { return title.left(32) + QStringLiteral("..."); }

QList<TParameterReportRow> ParameterReportRows(const TPrmList &list, uint8_t mode, const QString &searchText,
                                               int limit, bool *truncated)
{
    // One pass in list order, so rows come out in the grid's order and each heading sits directly
    // above its first parameter.
    QList<TParameterReportRow> rows;
    bool cut = false;
    int previousGroup = -1;
    // Parameter numbers run from 1 to count.
    for (int n = 1; n <= list.count() && !cut; ++n) {
        const PRM_REC *rec = list[n];
        // Parameters the grid does not show (other software, factory access) stay out of
        // every view: they are not the selected drive's settings.
        if (rec->MONITOR_ONLY || !IsParameterVisible(list, n, ValueColumn, 2))
            continue;
        // The grid's row, so that the report's views list what the grid's views show.
        TOverviewRow grid;
        FillOverviewRow(list, n, grid);
        // Asked with the root group, so the search rule alone decides and matches from every group
        // stay in.
        if (mode == ofmSearch && !OverviewRowShown(grid, TreeRootIndex, ofmSearch, searchText))
            continue;
        // The modified view keeps rows whose program setting differs from the default; the drive
        // setting plays no part.
        if (mode == ofmModified && !grid.modifiedPrmDef)
            continue;
        // A parameter goes in only together with the heading it needs.
        const bool needsHeading = rec->intTreeMainIndex != previousGroup;
        // The room check counts the heading too. With limit 10 and 9 rows kept, a parameter
        // needing a heading (9 + 2 = 11) ends the list, so no heading is left without its
        // parameter. Once cut, no later parameter goes in, even one that would fit.
        if (rows.size() + (needsHeading ? 2 : 1) > limit) {
            cut = true;
            break;
        }
        if (needsHeading) {
            previousGroup = rec->intTreeMainIndex;
            TParameterReportRow heading;
            heading.heading = true;
            // The heading text comes from the parameter's Menu and Menu_Sub fields through
            // ParameterGroupTitle.
            heading.title = ParameterGroupTitle(QString(rec->Menu) + rec->Menu_Sub);
            rows.append(heading);
        }
        TParameterReportRow row;
        // Not marked in the modified view, where every row is modified.
        row.modified = grid.modifiedPrmDef && mode != ofmModified;
        row.number = grid.number;
        row.title = grid.title;
        row.value = grid.programValue;
        row.defaultValue = grid.defaultValue;
        row.info = grid.programInfo;
        row.driveValue = grid.driveValue;
        row.driveInfo = grid.driveInfo;
        // Computed on the texts here, so the print callback only reads the flag.
        row.driveDiffers = grid.driveDiffers();
        rows.append(row);
    }
    // truncated is optional; a null pointer skips the report of the cut.
    if (truncated)
        *truncated = cut;
    return rows;
}

TParameterReportData CurrentParameterReportData(uint8_t mode, const QString &searchText, const TComparedDrive &drive)
{
    TParameterReportData data;
    data.mode = mode;
    // Rows are capped at MaxParameterReportRows, and data.truncated records whether the view had
    // more.
    data.rows = ParameterReportRows(ParameterList, mode, searchText, MaxParameterReportRows, &data.truncated);
    data.modelText = ModelText();
    data.softwareText = SoftwareTextAt(FlashIndex);
    if (mode == ofmComparison) {
        // Only the comparison fills the drive texts. A negative model code leaves the model empty,
        // and SoftwareTextOfVersion gives an empty text for a negative version.
        data.driveModelText = drive.modelCode >= 0 ? ModelTextOfCode(drive.modelCode) : QString();
        data.driveSoftwareText = SoftwareTextOfVersion(drive.softwareVersion);
    }
    data.projectName = CurrentProjectName;
    data.userName = CurrentUserName;
    data.infoLines = ProjectInformationLines();
    data.footer = QString::fromLatin1(kParameterReportFooter);
    return data;
}

void BuildParameterReport(ZorReport &report, const TParameterReportData &data)
{
    const bool comparison = data.mode == ofmComparison;
    const double width = PageWidthOf(data.mode);
    // Only the comparison sets a page size, Letter landscape at 279.4 x 215.9 mm; other views keep
    // the report's default page.
    if (comparison)
        report.setPageSize(QPageSize(QSizeF(279.4, 215.9), QPageSize::Millimeter, QStringLiteral("Letter landscape"),
                                     QPageSize::ExactMatch));
    // Bands are added as title, page header and data, then the page number footer whose text
    // object is named PrintFooter.
    AddTitleBand(report, comparison, width);
    AddRowBands(report, ColumnsOf(data.mode), width);
    AddPageNumberFooter(report, width, QStringLiteral("PrintFooter"));
    // The engine prints the data band once per row, headings included.
    report.setDataRowCount(int(data.rows.size()));
    // Captures data by reference and width by value; width lets a heading field span the page.
    report.setBeforePrint([&data, width](ZorReportObject &o, const ZorPrintContext &context) {
        if (context.band == ZorBandKind::Data) {
            // A row index outside the rows leaves the band's objects as built.
            if (context.row >= 0 && context.row < data.rows.size())
                FillDataObject(o, data.rows[context.row], context.row, width);
            return;
        }
        // Outside the data band, objects are matched by name to the title block texts and the
        // footer; any other object is left as built.
        const QString name = o.name;
        if (name == QLatin1String("ReportTitle"))
            o.text = ParameterReportTitle(data.mode);
        else if (name == QLatin1String("ModelNumber"))
            o.text = data.modelText;
        else if (name == QLatin1String("SoftwareVersion"))
            o.text = data.softwareText;
        else if (name == QLatin1String("ModelNumber2"))
            o.text = data.driveModelText;
        else if (name == QLatin1String("SoftwareVersion2"))
            o.text = data.driveSoftwareText;
        else if (name == QLatin1String("ProjectName"))
            o.text = data.projectName;
        else if (name == QLatin1String("UserName"))
            o.text = data.userName;
        else if (name == QLatin1String("UserInfo"))
            o.text = data.infoLines.isEmpty() ? QString() : data.infoLines.join(QLatin1Char('\r'));
        else if (name == QLatin1String("PrintFooter"))
            o.text = data.footer;
    });
}

namespace {
// Each command builds a new report from the data, so one data set can be previewed, printed and
// exported in turn.
ZorReport ParameterReport(const TParameterReportData &data)
{
    ZorReport report(QStringLiteral("Parameters"));
    BuildParameterReport(report, data);
    return report;
}
} // namespace

ZorReportResult PreviewParameterReport(const TParameterReportData &data, QWidget *parent)
{
    return PreviewReport(ParameterReport(data), parent);
}

ZorReportResult PrintParameterReport(const TParameterReportData &data, QWidget *parent)
{
    return PrintReport(ParameterReport(data), parent);
}

ZorReportResult ExportParameterReport(const TParameterReportData &data, ZorExportFormat format, QWidget *parent,
                                      const ZorExportOptions &options)
{
    // The file's base name comes from ReportBaseName for the parameters kind.
    return ExportReport(ParameterReport(data), format, ReportBaseName(ZorReportKind::Parameters), parent, options);
}

ZorReportResult MailParameterReport(const TParameterReportData &data, ZorReportAttachment &attachment,
                                    const QString &recipient, const QString &subject, const QString &message,
                                    ZorMailEnded ended)
{
    // The recipient, subject and message go on as one braced group, and ended is moved on to
    // MailReport.
    return MailReport(ParameterReport(data), ReportBaseName(ZorReportKind::Parameters), attachment,
                      {recipient, subject, message}, std::move(ended));
}
