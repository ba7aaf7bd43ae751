/*
 * Builds the PLC report as ZorReport sections and fills them from a TPlcReportData snapshot.
 * CurrentPlcReportData gathers the function list rows, contact symbols, names, information lines,
 * footer and ladder page images; BuildLadderPageImage paints those images with the grid's own cell
 * drawing. BuildPlcReport makes the function list the main report, with one data row per function,
 * then adds a symbol section and one section per ladder page. Each section gets the same
 * before-print callback, in which FillObject matches objects by band and name to the data. The
 * callback holds data by reference, so the data must outlive the printing.
 */
#include "PlcReport.h"

#include "PlcPictures.h"
#include "VarDrive.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

using namespace Plc;

// CurrentPlcReportData copies this text into the data, and FillObject puts it into the object
// named Footer.
const char *const kPlcReportFooter = "KAPO K730 Desk Software - PLC Report";

namespace {

// Letter less 10 mm margins, report units.
constexpr double PageWidth = 740;
constexpr double RowHeight = 18;
constexpr double FunctionWidth = 140, SettingsWidth = 440;
// The three symbol columns split the page width equally, about 246.7 units each.
constexpr double SymbolColumnWidth = PageWidth / 3;
constexpr double SymbolLineHeight = 15;
// The body of a page between the top margin and the footer.
constexpr double LadderBandHeight = 950;
// The fill for odd data rows, counted from zero, so every second row is shaded.
const QColor Stripe(0xEE, 0xEE, 0xEE);

// The picture object's name for ladder page n, such as Ladder3. FillObject finds the page image by
// this name.
QString LadderPictureName(int page)
{
    return QStringLiteral("Ladder%1").arg(page);
}

void AddFooter(ZorReport &report)
{
    AddPageNumberFooter(report, PageWidth, QStringLiteral("Footer"));
}

// Page 1: title, project and user, and the function list under its header.
void AddFunctionList(ZorReport &report)
{
    ZorReportBand &title = report.addBand(ZorBandKind::ReportTitle, 76);
    ZorReportObject &caption = title.addText("ReportTitle", {0, 0, 400, 28}, "PLC Report", true);
    caption.fontSize = 15;
    ZorReportObject &date = title.addText("Date", {PageWidth - 260, 0, 260, 28}, "[<Date>] [<Time>]", true);
    date.fields = true;
    date.alignment = Qt::AlignRight | Qt::AlignVCenter;
    title.addLine("TitleLine", {0, 32}, {PageWidth, 32}, 1.5);
    title.addText("ProjectLabel", {0, 40, 70, 18}, "Project:", true);
    title.addText("ProjectName", {70, 40, 300, 18});
    title.addText("UsernameLabel", {380, 40, 80, 18}, "Username:", true);
    title.addText("Username", {460, 40, PageWidth - 460, 18});
    title.addLine("ProjectLine", {0, 66}, {PageWidth, 66});

    // The header's column edges use the same FunctionWidth and SettingsWidth as the data fields,
    // each title inset 2 units.
    ZorReportBand &header = report.addBand(ZorBandKind::PageHeader, 26);
    header.addShape("HeaderFrame", {0, 2, PageWidth, 22}, QColor(0xD8, 0xD8, 0xD8), true);
    header.addText("FunctionHeader", {2, 3, FunctionWidth - 4, 20}, "Function", true);
    header.addText("SettingsHeader", {FunctionWidth + 2, 3, SettingsWidth - 4, 20}, "Settings", true);
    header.addText("SymbolHeader", {FunctionWidth + SettingsWidth + 2, 3, PageWidth - FunctionWidth - SettingsWidth - 4, 20},
                   "Symbol", true);

    ZorReportBand &data = report.addBand(ZorBandKind::Data, RowHeight);
    // The stripe is made with no colour; FillObject sets its colour row by row.
    data.addShape("Stripe", {0, 0, PageWidth, RowHeight}, {});
    const struct {
        const char *name;
        double left, width;
    } fields[] = {{"Function", 0, FunctionWidth},
                  {"Settings", FunctionWidth, SettingsWidth},
                  {"Symbol", FunctionWidth + SettingsWidth, PageWidth - FunctionWidth - SettingsWidth}};
    // Each field is inset 2 units on each side of its column. Its name is the one FillObject
    // matches, ignoring case.
    for (const auto &f : fields) {
        ZorReportObject &field = data.addText(f.name, {f.left + 2, 0, f.width - 4, RowHeight});
        field.fontSize = 8;
        field.alignment = Qt::AlignLeft | Qt::AlignTop;
        field.wordWrap = true;
        field.stretch = true;
    }
    AddFooter(report);
}

// Page 2: the contact symbols in three columns of groups, then the project information.
void AddSymbolPage(ZorReport &report)
{
    ZorReportBand &page = report.addBand(ZorBandKind::ReportTitle, 560);
    ZorReportObject &caption = page.addText("SymbolTitle", {0, 0, PageWidth, 26}, "Contact Symbols", true);
    caption.fontSize = 13;
    // Groups by column, in the order of PlcReportSymbolGroups.
    const int columns[PlcReportSymbolGroups.size()] = {0, 0, 0, 1, 1, 2, 2, 2};
    // The next free y in each column, starting below the 26-unit caption.
    std::array<double, 3> tops = {34, 34, 34};
    for (size_t g = 0; g < PlcReportSymbolGroups.size(); ++g) {
        const PlcReportSymbolGroup &group = PlcReportSymbolGroups[g];
        const double left = columns[g] * SymbolColumnWidth;
        const double width = SymbolColumnWidth - 8;
        double &y = tops[size_t(columns[g])];
        // A frame holds a 22-unit caption strip, one 15-unit line per symbol and 4 units spare. A
        // group of 8 symbols is 22 + 120 + 4 = 146 units high.
        const double height = 22 + group.count * SymbolLineHeight + 4;
        page.addShape(QStringLiteral("%1Frame").arg(QLatin1String(group.prefix)), {left, y, width, height}, {}, true);
        page.addText(QStringLiteral("%1Caption").arg(QLatin1String(group.prefix)), {left + 4, y + 2, width - 8, 18},
                     QString::fromLatin1(group.caption), true);
        for (int n = 1; n <= group.count; ++n) {
            const double line = y + 22 + (n - 1) * SymbolLineHeight;
            // The label is named prefixLabelN and the memo prefixN. FillObject finds the memo by
            // prefixN and replaces its "-" with the symbol.
            ZorReportObject &label = page.addText(QStringLiteral("%1Label%2").arg(QLatin1String(group.prefix)).arg(n),
                                                  {left + 6, line, 34, SymbolLineHeight},
                                                  QStringLiteral("%1%2:").arg(QLatin1Char(group.letter)).arg(n));
            label.fontSize = 8;
            ZorReportObject &memo = page.addText(QStringLiteral("%1%2").arg(QLatin1String(group.prefix)).arg(n),
                                                 {left + 40, line, width - 46, SymbolLineHeight}, QStringLiteral("-"));
            memo.fontSize = 8;
        }
        // An 8-unit gap separates the groups in one column.
        y += height + 8;
    }
    // The project information starts 8 units below the longest column.
    const double top = *std::max_element(tops.begin(), tops.end()) + 8;
    page.addText("InformationCaption", {0, top, PageWidth, 20}, "Project Information", true);
    page.addShape("InformationFrame", {0, top + 22, PageWidth, 44}, {}, true);
    ZorReportObject &information = page.addText("ProjectInformation", {4, top + 24, PageWidth - 8, 40});
    information.wordWrap = true;
    information.stretch = true;
    information.alignment = Qt::AlignLeft | Qt::AlignTop;
    // The band's height is set again to end 4 units below the information frame, replacing the 560
    // it was made with.
    page.height = top + 22 + 44 + 4;
    AddFooter(report);
}

// Pages 3 to 10: the ladder, ten rungs a page.
void AddLadderPage(ZorReport &report, int ladderPage)
{
    ZorReportBand &band = report.addBand(ZorBandKind::ReportTitle, LadderBandHeight);
    // The caption covers RungsPerLadderPage rungs, starting from the page's first rung.
    const int first = FirstRungOfLadderPage(ladderPage);
    ZorReportObject &caption =
        band.addText(QStringLiteral("LadderTitle%1").arg(ladderPage), {0, 0, PageWidth, 22},
                     QStringLiteral("Ladder: Rungs %1 - %2").arg(first).arg(first + RungsPerLadderPage - 1), true);
    caption.fontSize = 11;
    // The picture fills the band below the caption: 26 + 920 ends 4 units above the band's 950.
    band.addPicture(LadderPictureName(ladderPage), {0, 26, PageWidth, LadderBandHeight - 30});
    AddFooter(report);
}

// Every line is followed by a carriage return, the last one included. An empty list gives an empty
// text.
QString JoinedInformation(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\r');
    return text;
}

void FillObject(ZorReportObject &o, const ZorPrintContext &context, const TPlcReportData &data)
{
    const QString &name = o.name;
    // Data band objects are filled for the row being printed. A row index outside data.rows leaves
    // the object as it was laid out.
    if (context.band == ZorBandKind::Data) {
        if (context.row < 0 || context.row >= data.rows.size())
            return;
        const PlcReportRow &row = data.rows[context.row];
        // Odd rows take the Stripe colour; even rows get a default, invalid QColor.
        if (name == QLatin1String("Stripe"))
            o.fillColor = context.row % 2 == 1 ? Stripe : QColor();
        else if (name.compare(QLatin1String("Function"), Qt::CaseInsensitive) == 0)
            o.text = row.function;
        else if (name.compare(QLatin1String("Settings"), Qt::CaseInsensitive) == 0)
            o.text = row.settings;
        else if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            o.text = row.symbol;
        return;
    }
    // Other bands: names are compared ignoring case, and the first match ends the search.
    const std::pair<const char *, QString> texts[] = {{"ProjectName", data.projectName},
                                                      {"Username", data.userName},
                                                      {"Footer", data.footer},
                                                      {"ProjectInformation", JoinedInformation(data.informationLines)}};
    for (const auto &[object, text] : texts) {
        if (name.compare(QLatin1String(object), Qt::CaseInsensitive) == 0) {
            o.text = text;
            return;
        }
    }
    for (const PlcReportSymbolGroup &group : PlcReportSymbolGroups) {
        for (int n = 1; n <= group.count; ++n) {
            if (name.compare(QLatin1String(group.prefix) + QString::number(n), Qt::CaseInsensitive) == 0) {
                // Symbols are indexed by the group's row and by n counting from 1, so index 0 of
                // each row is never read here.
                o.text = data.contactSymbols[size_t(group.row)][size_t(n)];
                return;
            }
        }
    }
    // Only picture objects take a page image, so a text object with a LadderN name is left alone.
    for (int page = 1; page <= PlcLadderPageCount; ++page) {
        if (o.kind == ZorObjectKind::Picture && name.compare(LadderPictureName(page), Qt::CaseInsensitive) == 0) {
            o.picture = data.ladderPages[size_t(page - 1)];
            return;
        }
    }
}

// A new report for one preview or export. The data is only referenced, through the fill callback,
// for the length of the call.
ZorReport PlcReport(const TPlcReportData &data)
{
    ZorReport report(QStringLiteral("PLC Report"));
    BuildPlcReport(report, data);
    return report;
}

} // namespace

QImage BuildLadderPageImage(const TPlcGrid &grid, int page, int scale)
{
    constexpr int Columns = GridColumnCount;
    // The image is grid pixels times scale. With the header's 9 columns and 10 rungs at scale 2,
    // it is 9 x 60 x 2 = 1080 by 10 x 90 x 2 = 1800 pixels.
    QImage image(Columns * PlcCellWidth * scale, RungsPerLadderPage * PlcCellHeight * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A page outside 1 to PlcLadderPageCount gives a blank white image rather than none.
    if (page < 1 || page > PlcLadderPageCount)
        return image;
    QPainter painter(&image);
    // Scaling the painter lets the drawing functions work in grid pixels while the image has scale
    // times as many.
    painter.scale(scale, scale);
    // The application's default font is the base for labels and symbols, whatever font the grid
    // widget uses.
    const QFont base;
    const TVarPlc &model = grid.model();
    const int first = FirstRungOfLadderPage(page);
    for (int k = 0; k < RungsPerLadderPage; ++k) {
        const int rung = first + k;
        // Each rung is one 90-pixel row: row k of the page shows rung first + k.
        const int y = PlcCellHeight * k;
        DrawPlcRungRail(painter, QRect(0, y, PlcCellWidth, PlcCellHeight), rung, base);
        // A cell's x is its column number times the cell width, with the rung rail in the cell at
        // x 0.
        for (int c = FirstCell; c <= OutputCell; ++c)
            DrawPlcCell(painter, QRect(PlcCellWidth * c, y, PlcCellWidth, PlcCellHeight), grid.picture(rung, c),
                        model.cell(rung, c), rung, c, base);
        DrawPlcRightRail(painter, QRect(PlcCellWidth * RightRailColumn, y, PlcCellWidth, PlcCellHeight));
    }
    return image;
}

TPlcReportData CurrentPlcReportData(const TPlcGrid &grid)
{
    const TVarPlc &model = grid.model();
    TPlcReportData data;
    // Every field is copied from the model now, so the report shows the program as it was when
    // this was called.
    data.rows = BuildFunctionList(model.PlcLadder);
    data.contactSymbols = model.PlcContactSymbols;
    data.projectName = model.PlcProjectName;
    data.userName = model.PlcUserName;
    data.informationLines = ProjectInformationLines();
    data.footer = QString::fromLatin1(kPlcReportFooter);
    for (int page = 1; page <= PlcLadderPageCount; ++page)
        data.ladderPages[size_t(page - 1)] = BuildLadderPageImage(grid, page);
    return data;
}

void BuildPlcReport(ZorReport &report, const TPlcReportData &data)
{
    // One callback serves every section, and it captures data by reference.
    const auto fill = [&data](ZorReportObject &o, const ZorPrintContext &context) { FillObject(o, context, data); };
    AddFunctionList(report);
    // The function list prints one data row for each row of data.rows.
    report.setDataRowCount(int(data.rows.size()));
    report.setBeforePrint(fill);
    ZorReport &symbols = report.addSection();
    AddSymbolPage(symbols);
    symbols.setBeforePrint(fill);
    for (int page = 1; page <= PlcLadderPageCount; ++page) {
        ZorReport &ladder = report.addSection();
        AddLadderPage(ladder, page);
        ladder.setBeforePrint(fill);
    }
}

ZorReportResult PreviewPlcReport(const TPlcReportData &data, QWidget *parent)
{
    return PreviewReport(PlcReport(data), parent);
}

ZorReportResult ExportPlcReportPdf(const TPlcReportData &data, QWidget *parent, const ZorExportOptions &options)
{
    return ExportReport(PlcReport(data), ZorExportFormat::Pdf, QString::fromLatin1(PlcReportBaseName), parent, options);
}
