// The report engine: layout over pages, and every export checked with a reader of its own.

#include "FileDialogListing.h"
#include "FileSizeLimit.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "SampleReport.h"
#include "SaveDialogQuestions.h"
#include "SaveFileDialog.h"
#include "ScopedWaitingMailProgram.h"
#include "TestSupport.h"
#include "ZorReportExport.h"
#include "ZorReportWriters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing or unreadable export fails
// the content check that follows instead of stopping the test.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own temporary folder and the sample report, already laid out into pages by
// SetUp; exportTo writes into that folder, and the tests read the prepared pages or the files.
class ZorReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path below lies inside this folder, so a folder that could not be made would turn
        // each later failure into a misleading one.
        ASSERT_TRUE(dir.isValid());
        // K730_KEEP_REPORTS=1 keeps the exported files to look at.
        if (qEnvironmentVariableIsSet("K730_KEEP_REPORTS")) {
            // With auto-removal off, QTemporaryDir leaves the folder behind when the fixture goes,
            // and its path is printed so it can be found.
            dir.setAutoRemove(false);
            std::printf("exports in %s\n", qPrintable(dir.path()));
        }
        // The sample is built first and then prepared; the layout tests read prepared, while the
        // exports that take a ZorReport run its preparation again.
        sample::BuildSampleReport(report);
        ASSERT_TRUE(report.prepare(prepared));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // The format's extension is added to the bare name, so exportTo(Pdf, "report") writes report
    // plus ReportExtension(Pdf) into the folder; the result comes back unchecked for the test to
    // assert on.
    ZorReportResult exportTo(ZorExportFormat format, const QString &name)
    {
        return ExportPreparedReport(prepared, format, path(name + ReportExtension(format)));
    }

    QTemporaryDir dir;
    // Named "Parameters"; BuildSampleReport adds its bands and rows in SetUp.
    ZorReport report{"Parameters"};
    ZorPreparedReport prepared;
};

// Each Data band placed on a page stands for one row, so the sum over all pages equals the number
// of rows laid out; the bool comparison adds 0 or 1.
int CountDataRows(const ZorPreparedReport &report)
{
    int rows = 0;
    for (const ZorPreparedPage &page : report.pages)
        for (const ZorPlacedBand &band : page.bands)
            rows += band.kind == ZorBandKind::Data;
    return rows;
}

// Returns the first object of that name in the band, or nullptr when there is none; most callers
// dereference it directly, so a missing name stops the test with a crash rather than a message.
const ZorReportObject *Find(const ZorPlacedBand &band, const QString &name)
{
    for (const ZorReportObject &o : band.objects)
        if (o.name == name)
            return &o;
    return nullptr;
}

} // namespace

TEST_F(ZorReportTest, RowsFlowOverPagesWithHeaderAndFooterOnEach)
{
    const int pages = int(prepared.pages.size());
    // A range rather than an exact count keeps the check independent of the sample's row heights
    // while still requiring the rows to spill over several pages.
    ASSERT_GE(pages, 3);
    ASSERT_LE(pages, 6);
    EXPECT_EQ(CountDataRows(prepared), sample::kRows);
    // The footer's bottom edge is expected 10 / 25.4 * 96, about 37.8 units, above the page's
    // bottom.
    const double bottom = prepared.pageSize.height() - 10 / 25.4 * 96;
    int expectedRow = 0;
    for (int p = 0; p < pages; ++p) {
        const auto &bands = prepared.pages[size_t(p)].bands;
        // Only the first page opens with the report title; every later page opens with the page
        // header instead.
        EXPECT_EQ(bands.front().kind, p == 0 ? ZorBandKind::ReportTitle : ZorBandKind::PageHeader);
        EXPECT_EQ(bands.back().kind, ZorBandKind::PageFooter);
        const ZorReportObject *number = Find(bands.back(), "PageNumber");
        ASSERT_TRUE(number);
        // The total is known only after the whole layout, so on page 2 of 4 the footer must read
        // "Page 2 of 4", not a number counted while laying out.
        EXPECT_EQ(number->text, QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
        EXPECT_TRUE(number->pageOnly);
        EXPECT_NEAR(bands.back().rect.bottom(), bottom, 0.01);
        for (const ZorPlacedBand &band : bands) {
            if (band.kind != ZorBandKind::Data)
                continue;
            // Rows are numbered on across the pages, so a row dropped or repeated at a page break
            // shows up as a gap or a repeat here.
            EXPECT_EQ(band.row, expectedRow++);
            // The small tolerance allows for rounding; any Data band reaching into the footer
            // fails.
            EXPECT_LE(band.rect.bottom(), bands.back().rect.top() + 0.01) << "row overlaps the footer";
        }
    }
}

TEST_F(ZorReportTest, CallbackFillsEveryRowAndDatesAreExpanded)
{
    const auto &title = prepared.pages[0].bands[0];
    EXPECT_EQ(Find(title, "ReportTitle")->text, "Parameter Settings Report (Program)");
    // Only the time of day is checked, so the test does not depend on how the date part is
    // written.
    EXPECT_TRUE(Find(title, "Date")->text.contains("09:30:05"));
    // Keeps the last band on the first page whose row is 3; if row 3 were not on that page, row3
    // stays null and the assertion below stops the test.
    const ZorPlacedBand *row3 = nullptr;
    for (const ZorPlacedBand &band : prepared.pages[0].bands)
        if (band.row == 3)
            row3 = &band;
    ASSERT_TRUE(row3);
    // The red mark is only drawn for modified rows, so the test first confirms that the sample
    // marks row 3 as modified.
    ASSERT_TRUE(sample::IsModified(3));
    const ZorReportObject *mark = Find(*row3, "PrmNumberField");
    EXPECT_EQ(mark->runs.first().text, "*");
    EXPECT_EQ(mark->runs.first().color, QColor(Qt::red));
    // The long title comes out shortened with "..." and keeps its unit in brackets.
    EXPECT_EQ(Find(*row3, "TitleField")->plainText(), "Deceleration time of the second ... [M]");
    EXPECT_EQ(Find(*row3, "Stripe")->fillColor, QColor(0xC0, 0xC0, 0xC0));
}

TEST(ZorReportLayout, StretchingTextGrowsItsBoxAndMovesWhatIsBelow)
{
    ZorReport report;
    // A band 100 high holding a 40-high box from y 10, a 20-high stretching memo at y 12 inside
    // it, a label at y 60 below them and a label at y 0 above.
    ZorReportBand &band = report.addBand(ZorBandKind::ReportTitle, 100);
    band.addShape("Box", {0, 10, 300, 40}, {}, true);
    ZorReportObject &memo = band.addText("Memo", {2, 12, 296, 20});
    memo.stretch = true;
    memo.wordWrap = true;
    band.addText("Below", {0, 60, 100, 20}, "below");
    band.addText("Beside", {0, 0, 100, 10}, "above");
    // The text is set only while printing, so the memo's height is found during prepare; the \r
    // characters split it into six lines.
    report.setBeforePrint([](ZorReportObject &o, const ZorPrintContext &) {
        if (o.name == "Memo")
            o.text = "one\rtwo\rthree\rfour\rfive\rsix";
    });
    ZorPreparedReport prepared;
    ASSERT_TRUE(report.prepare(prepared));
    const ZorPlacedBand &placed = prepared.pages[0].bands[0];
    // How far the memo grew past its designed 20 units; everything below it must move by the same
    // amount.
    const double grown = Find(placed, "Memo")->rect.height() - 20;
    ASSERT_GT(grown, 40); // six lines need far more than 20 units
    // Band, box and the label below all grow or move by the memo's growth: with a growth of 60 the
    // band becomes 160 high, the box 100, and Below starts at 120 from the band's top.
    EXPECT_NEAR(placed.rect.height(), 100 + grown, 0.01);
    EXPECT_NEAR(Find(placed, "Box")->rect.height(), 40 + grown, 0.01);
    EXPECT_NEAR(Find(placed, "Below")->rect.top() - placed.rect.top(), 60 + grown, 0.01);
    // An object above the memo keeps its place.
    EXPECT_NEAR(Find(placed, "Beside")->rect.top() - placed.rect.top(), 0, 0.01);
}

TEST(ZorReportLayout, ALayoutThatCannotFitIsRefused)
{
    ZorReport report;
    // A header and a footer of 600 each: the test expects prepare to refuse this layout and give a
    // reason, rather than produce pages.
    report.addBand(ZorBandKind::PageHeader, 600);
    report.addBand(ZorBandKind::PageFooter, 600);
    ZorPreparedReport prepared;
    QString error;
    EXPECT_FALSE(report.prepare(prepared, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ZorReportLayout, NoDataRowsStillGivesOnePage)
{
    ZorReport report;
    // Zero data rows: the title and footers must still give exactly one page.
    sample::BuildSampleReport(report, 0);
    ZorPreparedReport prepared;
    ASSERT_TRUE(report.prepare(prepared));
    EXPECT_EQ(prepared.pages.size(), 1u);
}

TEST(ZorReportLayout, SectionsStartOnNewPagesAndCountPagesAcross)
{
    // A list over several pages, then a cover-like section, then one with a row per page.
    ZorReport report("Book");
    sample::BuildSampleReport(report);
    ZorReport &middle = report.addSection();
    middle.addBand(ZorBandKind::ReportTitle, 40).addText("Heading", {0, 0, 300, 20}, "Second part");
    // Setting fields makes the [Page#] and [TotalPages#] placeholders expand; the middle section
    // has no before-print callback, so its text is the expansion alone.
    middle.addBand(ZorBandKind::PageFooter, 20).addText("Number", {0, 0, 300, 20}, "[Page#]/[TotalPages#]").fields = true;
    ZorReport &last = report.addSection();
    // A Data band 900 high with three rows leaves room for one row per page, so this section gives
    // exactly three pages.
    last.addBand(ZorBandKind::Data, 900).addText("Row", {0, 0, 300, 20});
    last.addBand(ZorBandKind::PageFooter, 20).addText("Number", {0, 0, 300, 20}, "[Page#]/[TotalPages#]").fields = true;
    last.setDataRowCount(3);
    last.setBeforePrint([](ZorReportObject &o, const ZorPrintContext &context) {
        if (o.name == "Row")
            o.text = QStringLiteral("row %1").arg(context.row);
        // context.page is appended after the placeholders are expanded; the expected texts show it
        // counts from zero across the whole book while [Page#] counts from one, so with 4 list
        // pages the first row page reads "6/9 on 5".
        if (o.name == "Number")
            o.text += QStringLiteral(" on %1").arg(context.page);
    });
    ASSERT_EQ(report.sections().size(), 2u);
    EXPECT_EQ(report.sections()[0].name(), QStringLiteral("Book"));

    ZorPreparedReport prepared;
    ASSERT_TRUE(report.prepare(prepared));
    ZorPreparedReport alone;
    // The same list prepared on its own gives the number of pages the first part takes, so the
    // expected total is that count plus one middle page plus three row pages.
    ZorReport first("Book");
    sample::BuildSampleReport(first);
    ASSERT_TRUE(first.prepare(alone));
    const int listPages = int(alone.pages.size());
    const int total = listPages + 1 + 3;
    ASSERT_EQ(int(prepared.pages.size()), total);

    // The middle section starts on a page of its own, right after the list's last page, with its
    // title band first.
    const ZorPlacedBand &heading = prepared.pages[size_t(listPages)].bands.front();
    EXPECT_EQ(heading.kind, ZorBandKind::ReportTitle);
    EXPECT_EQ(Find(heading, "Heading")->text, QStringLiteral("Second part"));
    EXPECT_EQ(Find(prepared.pages[size_t(listPages)].bands.back(), "Number")->text,
              QStringLiteral("%1/%2").arg(listPages + 1).arg(total));
    for (int row = 0; row < 3; ++row) {
        const ZorPreparedPage &page = prepared.pages[size_t(listPages + 1 + row)];
        EXPECT_EQ(Find(page.bands.front(), "Row")->text, QStringLiteral("row %1").arg(row));
        EXPECT_EQ(Find(page.bands.back(), "Number")->text,
                  QStringLiteral("%1/%2 on %3").arg(listPages + 2 + row).arg(total).arg(listPages + 1 + row));
    }
    // The first part's own page numbers count the sections' pages too.
    EXPECT_EQ(Find(prepared.pages[0].bands.back(), "PageNumber")->text, QStringLiteral("Page 1 of %1").arg(total));
}

// Each page's texts are read back with pdftotext, which ends every page with a form feed, so
// counting form feeds counts the PDF's pages.
TEST_F(ZorReportTest, PdfHoldsTheTextsOnEveryPage)
{
    const ZorReportResult result = exportTo(ZorExportFormat::Pdf, "report");
    ASSERT_TRUE(result) << result.error.toStdString();
    const QString text = QString::fromUtf8(RunTool("pdftotext", {"-layout", result.files.value(0), "-"}));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the PDF";
    EXPECT_EQ(text.count(QLatin1Char('\f')), int(prepared.pages.size()));
    // Texts with markup characters, the shortened long title and the footer must all survive as
    // plain text in the PDF.
    for (const QString &expected :
         {QString("Parameter Settings Report (Program)"), QString("Program (K730 Selected / Connected):"),
          QString("Pump <station> & \"3\""), QString("Commissioning of pump station 3"), QString("P1.01"),
          QString("P6.19"), sample::kMarkupText, sample::ShortTitle(sample::kLongTitle),
          QString("Page 1 of %1").arg(prepared.pages.size()), QString("KAPO K730 Desk Software")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
}

TEST_F(ZorReportTest, PageImagesLoadWithThePageSize)
{
    // The page size is in fractional units; the images are expected at the rounded whole-pixel
    // size.
    const QSize pageSize(qRound(prepared.pageSize.width()), qRound(prepared.pageSize.height()));
    for (ZorExportFormat format :
         {ZorExportFormat::Jpeg, ZorExportFormat::Bmp, ZorExportFormat::Tiff, ZorExportFormat::Gif}) {
        const ZorReportResult result = exportTo(format, "page");
        ASSERT_TRUE(result) << ReportExtension(format).toStdString() << ": " << result.error.toStdString();
        // Image formats write one file per page; the second page's file carries the _2 suffix.
        ASSERT_EQ(result.files.size(), int(prepared.pages.size()));
        EXPECT_EQ(result.files.value(1), path("page_2" + ReportExtension(format)));
        for (const QString &file : result.files) {
            const QImage image(file);
            ASSERT_FALSE(image.isNull()) << file.toStdString();
            EXPECT_EQ(image.size(), pageSize) << file.toStdString();
        }
        // Ink on the page: the first page is not blank paper.
        const QImage first(result.files.first());
        // Every second pixel in each direction, a quarter of the page, is tested; more than 500
        // dark samples show that text and lines were drawn, not an empty white page.
        int dark = 0;
        for (int y = 0; y < first.height(); y += 2)
            for (int x = 0; x < first.width(); x += 2)
                dark += qGray(first.pixel(x, y)) < 128;
        EXPECT_GT(dark, 500) << ReportExtension(format).toStdString();
    }
}

TEST_F(ZorReportTest, WorkbookHoldsOneRowPerReportRow)
{
    const ZorReportResult result = exportTo(ZorExportFormat::Xls, "book");
    ASSERT_TRUE(result) << result.error.toStdString();
    // The Xls format writes an .xlsx workbook, which is a zip container and so starts with "PK".
    EXPECT_TRUE(result.files.value(0).endsWith(".xlsx"));
    EXPECT_TRUE(ReadAll(result.files.value(0)).startsWith("PK")); // a zip container
    // unzip -p prints a single member to standard output, giving the shared strings and the first
    // sheet as XML text.
    const QString strings = QString::fromUtf8(RunTool("unzip", {"-p", result.files.value(0), "xl/sharedStrings.xml"}));
    const QString sheet = QString::fromUtf8(RunTool("unzip", {"-p", result.files.value(0), "xl/worksheets/sheet1.xml"}));
    ASSERT_FALSE(strings.isEmpty()) << "unzip could not read the workbook";
    // The data text with markup characters must appear with its XML entities, as a text, never as
    // tags.
    for (const char *expected : {"Parameter Settings Report (Program)", "P6.19", "Parameter title 119",
                                 "&lt;b&gt;&amp;\"' {x} \\ 40 °C", "Pump &lt;station&gt;"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(strings.contains("<b>&")) << "data text turned into markup";
    EXPECT_FALSE(strings.contains("Page 1 of")); // page numbers belong to printed pages
    // Title lines, the column header and the 120 data rows, each its own sheet row.
    EXPECT_GE(sheet.count("<row "), sample::kRows + 2);
}

TEST(ZorReportWorkbook, PlainNumbersAreNumberCellsAndTextsWithUnitsStayTexts)
{
    const struct {
        const char *text;
        const char *cell; // the sheet's cell element, or "" for a text cell
    } cases[] = {
        {"9504", "<v>9504</v>"},  {"-12", "<v>-12</v>"},     {"0.50", "<v>0.5</v>"},
        {"-3.25", "<v>-3.25</v>"}, {"10.0 Hz", ""},         {"07", ""},
        {"1e5", ""},              {"12:30", ""},            {"00-14", ""},
    };
    ZorReport report("Numbers");
    ZorReportBand &data = report.addBand(ZorBandKind::Data, 17);
    data.addText("Value", {0, 0, 200, 17});
    report.setDataRowCount(int(std::size(cases)));
    // Each data row's text is the case of that row, so row i of the sheet holds cases[i].
    report.setBeforePrint([&cases](ZorReportObject &o, const ZorPrintContext &context) {
        if (context.band == ZorBandKind::Data)
            o.text = QString::fromLatin1(cases[context.row].text);
    });
    ZorPreparedReport prepared;
    ASSERT_TRUE(report.prepare(prepared));
    QTemporaryDir dir;
    // On a failed export files is empty and value(0) gives an empty path, so unzip reads nothing
    // and the assertion below fails.
    const QString book = ExportPreparedReport(prepared, ZorExportFormat::Xls, dir.filePath("n.xlsx")).files.value(0);
    const QString sheet = QString::fromUtf8(RunTool("unzip", {"-p", book, "xl/worksheets/sheet1.xml"}));
    const QString strings = QString::fromUtf8(RunTool("unzip", {"-p", book, "xl/sharedStrings.xml"}));
    const QString styles = QString::fromUtf8(RunTool("unzip", {"-p", book, "xl/styles.xml"}));
    ASSERT_FALSE(sheet.isEmpty()) << "unzip could not read the workbook";
    for (const auto &c : cases) {
        const QString cell = QString::fromLatin1(c.cell);
        if (cell.isEmpty())
            EXPECT_TRUE(strings.contains(QString::fromLatin1(c.text))) << c.text;
        else
            EXPECT_TRUE(sheet.contains(cell)) << c.text;
    }
    // The decimals the report shows are kept as the cell's number format.
    EXPECT_TRUE(styles.contains("formatCode=\"0.00\"")) << styles.toStdString();
    EXPECT_FALSE(strings.contains("<t>9504</t>"));
}

TEST_F(ZorReportTest, HtmlEscapesEveryTextAndKeepsTheStyles)
{
    const ZorReportResult result = exportTo(ZorExportFormat::Html, "page");
    ASSERT_TRUE(result) << result.error.toStdString();
    const QString html = QString::fromUtf8(ReadAll(result.files.value(0)));
    // Every markup character of the data text is escaped, including the single quote as &#39;.
    EXPECT_TRUE(html.contains("&lt;b&gt;&amp;&quot;&#39; {x} \\ 40 °C"));
    EXPECT_TRUE(html.contains("Pump &lt;station&gt; &amp; &quot;3&quot;"));
    EXPECT_TRUE(html.contains("Line 2 {left} &amp; &lt;right&gt;"));
    EXPECT_FALSE(html.contains("<b>&")) << "data text turned into markup";
    EXPECT_FALSE(html.contains("<station>"));
    // The red asterisk keeps its colour and bold as real markup, while data text never becomes
    // markup.
    EXPECT_TRUE(html.contains("<span style=\"color:#ff0000\"><b>*</b></span>"));
    EXPECT_TRUE(html.contains("<th><b>Default<br>Setting</b></th>"));
    EXPECT_TRUE(html.contains("background-color:#c0c0c0"));
    // A group heading runs over the empty fields beside it.
    EXPECT_TRUE(html.contains("<td colspan=\"4\"><b><u>Group 2: Motor &amp; Drive &lt;2&gt;</u></b></td><td></td></tr>"));
    // Every opened table row is closed; at least one row per data row plus the header.
    EXPECT_EQ(html.count("<tr"), html.count("</tr>"));
    EXPECT_GE(html.count("<tr"), sample::kRows + 1);
}

TEST_F(ZorReportTest, RtfEscapesEveryTextAndStaysAscii)
{
    const ZorReportResult result = exportTo(ZorExportFormat::Rtf, "page");
    ASSERT_TRUE(result) << result.error.toStdString();
    const QByteArray rtf = ReadAll(result.files.value(0));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    for (char c : rtf)
        ASSERT_TRUE(uchar(c) < 0x80) << "non-ASCII byte in RTF";
    // Braces in data text are escaped with a backslash and a backslash is doubled, so text cannot
    // open or close an RTF group.
    EXPECT_TRUE(rtf.contains("<b>&\"' \\{x\\} \\\\ 40 \\u176?C"));
    EXPECT_TRUE(rtf.contains("Line 2 \\{left\\} & <right>"));
    EXPECT_FALSE(rtf.contains("{x}"));
    // A plain run follows its opening brace directly, with no space added in front of its text.
    EXPECT_TRUE(rtf.contains("{Parameter title 119}")); // no blank crept in before a plain run
    EXPECT_TRUE(rtf.contains("\\red255\\green0\\blue0"));
    // Braces balance: no text opened or closed a group.
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    // One \row for each data row plus one for the header row.
    EXPECT_EQ(rtf.count("\\row"), sample::kRows + 1);
}

TEST(ZorReportEscape, TextsNeverBecomeMarkup)
{
    // A \r\n pair becomes a single <br>, not two.
    EXPECT_EQ(HtmlEscape("a<b>&\"'c\r\nd"), "a&lt;b&gt;&amp;&quot;&#39;c<br>d");
    EXPECT_EQ(RtfEscape("{\\}\r\n°\xE2\x82\xAC"), "\\{\\\\\\}\\line \\u176?\\u8364?");
    // A character beyond 16 bits is written as its two UTF-16 units, each as a signed 16-bit
    // decimal: 0xD83D is 55357, and 55357 - 65536 gives -10179.
    EXPECT_EQ(RtfEscape(QString::fromUtf8("\xF0\x9F\x98\x80")), "\\u-10179?\\u-8704?");
}

TEST_F(ZorReportTest, EveryFormatReportsAnUnwritableFolder)
{
    // A folder that is a file cannot be created, whoever runs the tests.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (ZorExportFormat format : kAllExportFormats) {
        const ZorReportResult result = ExportPreparedReport(prepared, format, path("blocker/r" + ReportExtension(format)));
        EXPECT_FALSE(result.ok) << ReportExtension(format).toStdString();
        EXPECT_FALSE(result.error.isEmpty()) << ReportExtension(format).toStdString();
    }
}

// A prepared report with no pages cannot be exported; the old file at the target must keep its
// bytes, so the export may not touch the target before it has succeeded.
TEST_F(ZorReportTest, AFailedExportKeepsTheOldFile)
{
    QFile old(path("keep.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ZorPreparedReport empty;
    EXPECT_FALSE(ExportPreparedReport(empty, ZorExportFormat::Pdf, path("keep.pdf")));
    EXPECT_EQ(ReadAll(path("keep.pdf")), "old");
}

TEST_F(ZorReportTest, AnExportOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    for (ZorExportFormat format : {ZorExportFormat::Pdf, ZorExportFormat::Xls, ZorExportFormat::Rtf,
                                   ZorExportFormat::Html}) {
        const QString file = path("report" + ReportExtension(format));
        ASSERT_TRUE(exportTo(format, "report").ok);
        const qint64 fullSize = QFileInfo(file).size();
        // Also just short of the whole file, where only the last flush fails (not for the
        // workbook, whose size changes with the time it was written).
        QList<qint64> limits(std::begin(DiskFullLimits), std::end(DiskFullLimits));
        if (format != ZorExportFormat::Xls)
            limits << fullSize - 100;
        for (const qint64 limit : limits) {
            // A limit at or above the file's size would let the export succeed, and a negative one
            // comes from a file under 100 bytes; both are skipped.
            if (limit >= fullSize || limit < 0)
                continue;
            ASSERT_TRUE(WriteFileBytes(file, "the old export"));
            // The export runs under the file-size limit; its return value becomes the run's exit
            // code and output carries the error text back.
            const TLimitedRun run = RunWithFileSizeLimit(limit, [&](QByteArray &output) {
                const ZorReportResult result = ExportPreparedReport(prepared, format, file);
                output = result.error.toUtf8();
                return result.ok ? 0 : 1;
            });
            const auto where = testing::Message() << ReportExtension(format).toStdString() << ", limit " << limit;
            EXPECT_EQ(run.exitCode, 1) << where;
            EXPECT_FALSE(run.output.isEmpty()) << where; // the file's or the workbook writer's reason
            EXPECT_EQ(ReadFileBytes(file), "the old export") << where;
            // The folder holds only the report file afterwards, so no partly written file is left
            // beside it.
            EXPECT_EQ(FilesIn(dir.path()), QStringList{"report" + ReportExtension(format)}) << where;
        }
        // Removed so the next format's folder listing above again holds a single file.
        QFile::remove(file);
    }
}

namespace {

// Many alike rows: the sheet part is many times larger than the packed workbook.
void BuildLongReport(ZorReport &report)
{
    // 3000 rows whose texts repeat every ten rows ("Row 0" to "Row 9" and "Hz") pack very small,
    // so the sheet's XML is many times the size of the zip.
    ZorReportBand &data = report.addBand(ZorBandKind::Data, 17);
    data.addText("Value", {0, 0, 200, 17});
    data.addText("Unit", {200, 0, 100, 17});
    report.setDataRowCount(3000);
    report.setBeforePrint([](ZorReportObject &o, const ZorPrintContext &context) {
        if (context.band == ZorBandKind::Data)
            o.text = o.name == "Value" ? QStringLiteral("Row %1").arg(context.row % 10) : QStringLiteral("Hz");
    });
}

// The largest unpacked part of a workbook, as unzip lists it.
qint64 LargestPart(const QString &book)
{
    // unzip -l lists each member as size, date, time and name, four fields after simplified();
    // header and total lines either have another count or do not end in .xml.
    qint64 largest = 0;
    for (const QByteArray &line : RunTool("unzip", {"-l", book}).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 4 && fields[3].endsWith(".xml"))
            largest = qMax(largest, fields[0].toLongLong());
    }
    return largest;
}

// In a child process: a private mount of a tiny in-memory folder at folder (a user and mount
// namespace of its own, gone with the child). False where the system allows no such namespace.
bool MountTinyFolder(const QString &folder, const char *size)
{
    // The id maps are built before unshare, because after entering a new user namespace getuid no
    // longer gives the caller's own id until a map is written; each maps id 0 inside to the
    // caller's id.
    const QByteArray uidMap = "0 " + QByteArray::number(::getuid()) + " 1";
    const QByteArray gidMap = "0 " + QByteArray::number(::getgid()) + " 1";
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // Writes the text in one write call and closes the descriptor; true only when every byte was
    // written.
    const auto put = [](const char *file, const QByteArray &text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    // Writing "deny" to setgroups is required before a process without privilege may write its
    // gid_map.
    put("/proc/self/setgroups", "deny");
    if (!put("/proc/self/uid_map", uidMap) || !put("/proc/self/gid_map", gidMap))
        return false;
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    // size is a tmpfs size text such as "16k"; mode 0700 leaves the folder to its owner only.
    const QByteArray options = QByteArray("mode=0700,size=") + size;
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   options.constData()) == 0;
}

class ZorReportWorkbookParts : public testing::Test {
protected:
    // One export up front measures the packed workbook and its largest unpacked part, which the
    // tests then use to choose their limits.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(temporary));
        BuildLongReport(report);
        ZorPreparedReport prepared;
        ASSERT_TRUE(report.prepare(prepared));
        const ZorReportResult first = ExportPreparedReport(prepared, ZorExportFormat::Xls, file);
        ASSERT_TRUE(first) << first.error.toStdString();
        packed = QFileInfo(file).size();
        largest = LargestPart(file);
        // With the sheet part more than eight times the workbook, a limit can lie above the
        // workbook's size and still below the part's, as the first test needs.
        ASSERT_GT(largest, 8 * packed) << "the sheet part must be far larger than the workbook";
    }
    // Exports in a child with its files limited to limit bytes, its temporary folder the
    // private one (mounted first with mountSize); the exit code (77: no mount) and the
    // messages shown.
    TLimitedRun exportInChild(qint64 limit, const char *mountSize = nullptr)
    {
        return RunWithFileSizeLimit(limit, [&](QByteArray &output) {
            // The mount comes before TMPDIR is set, so the export's temporary files land in the
            // tiny folder; 77 tells the test the mount was not possible.
            if (mountSize && !MountTinyFolder(temporary, mountSize))
                return 77;
            // Qt's temporary path follows TMPDIR on Unix, so the temporary files go to a folder
            // the test can fill and inspect.
            qputenv("TMPDIR", QFile::encodeName(temporary));
            ScopedMessageAnswerer messages;
            ZorExportOptions options;
            options.askFileName = false;
            options.fileName = file;
            // No dialog is asked; the workbook is written to the fixture's file.
            const ZorReportResult result = ExportReport(report, ZorExportFormat::Xls, "report", nullptr, options);
            output = messages.texts().join('\n').toUtf8();
            return result.ok ? 0 : 1;
        });
    }
    // Checks the run failed, the message starts with the export error text on its own line and
    // names the workbook's reason, the old file is whole, no other file was left, and the
    // temporary folder is empty, hidden entries included.
    void expectOldFileAndReason(const TLimitedRun &run, const testing::Message &where)
    {
        EXPECT_EQ(run.exitCode, 1) << where;
        const QString shown = QString::fromUtf8(run.output);
        EXPECT_TRUE(shown.startsWith(QString(kReportExportErrorText) + "\n")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("The workbook could not be")) << shown.toStdString();
        EXPECT_EQ(ReadFileBytes(file), "the old export") << where;
        EXPECT_EQ(FilesIn(dir.path()), QStringList{"report.xlsx"}) << where;
        EXPECT_TRUE(QDir(temporary).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            << where;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath("report.xlsx");
    const QString temporary = dir.filePath("tmp");
    ZorReport report{"Long"};
    qint64 packed = 0;
    qint64 largest = 0;
};

} // namespace

TEST_F(ZorReportWorkbookParts, AFileSizeLimitThatCutsOnlyThePartsKeepsTheOldFile)
{
    // The workbook itself fits under the limit, its sheet part does not: the library packs the
    // cut part into a good zip and says nothing.
    for (const qint64 limit : {2 * packed, largest / 2, largest - 10}) {
        ASSERT_TRUE(WriteFileBytes(file, "the old export"));
        const TLimitedRun run = exportInChild(limit);
        expectOldFileAndReason(run, testing::Message() << "limit " << limit);
        // The message must name the part that the limit cut short.
        EXPECT_TRUE(run.output.contains("xl/worksheets/sheet1.xml was cut short")) << run.output.toStdString();
    }
    // And where it all fits, the export is done.
    const TLimitedRun whole = exportInChild(4 * largest);
    EXPECT_EQ(whole.exitCode, 0) << whole.output.toStdString();
    EXPECT_TRUE(ReadFileBytes(file).startsWith("PK"));
}

TEST_F(ZorReportWorkbookParts, AFullTemporaryFolderKeepsTheOldFileAndSaysWhy)
{
    for (const char *size : {"16k", "64k"}) {
        ASSERT_TRUE(WriteFileBytes(file, "the old export"));
        // No file-size limit: only the tiny temporary folder can make the export fail.
        const TLimitedRun run = exportInChild(std::numeric_limits<qint64>::max(), size);
        if (run.exitCode == 77)
            GTEST_SKIP() << "this system allows no private mount of a small folder";
        expectOldFileAndReason(run, testing::Message() << "temporary folder of " << size);
        // The message names the temporary folder in the platform's separators.
        EXPECT_TRUE(run.output.contains(QDir::toNativeSeparators(temporary).toUtf8())) << run.output.toStdString();
    }
}

TEST(ZorReportNames, DefaultNamesAndForcedExtensions)
{
    EXPECT_EQ(ReportBaseName(ZorReportKind::Parameters), "K730PROJECT Parameters");
    EXPECT_EQ(ReportBaseName(ZorReportKind::Monitor), "K730PROJECT Monitor");
    EXPECT_EQ(ReportBaseName(ZorReportKind::Status), "K730PROJECT Status");
    EXPECT_EQ(ReportBaseName(ZorReportKind::Trend), "K730PROJECT Trend");
    const struct {
        ZorExportFormat format;
        const char *in;
        const char *out;
    } cases[] = {
        {ZorExportFormat::Pdf, "/d/a", "/d/a.pdf"},          {ZorExportFormat::Pdf, "/d/a.PDF", "/d/a.PDF"},
        {ZorExportFormat::Xls, "/d/a.XLS", "/d/a.xlsx"}, {ZorExportFormat::Xls, "/d/a.xlsx", "/d/a.xlsx"},
        {ZorExportFormat::Rtf, "/d/a.pdf", "/d/a.pdf.rtf"},  {ZorExportFormat::Html, "/d/a.htm", "/d/a.htm"},
        {ZorExportFormat::Html, "/d/a", "/d/a.html"},        {ZorExportFormat::Jpeg, "/d/a.jpeg", "/d/a.jpeg"},
        {ZorExportFormat::Jpeg, "/d/a", "/d/a.jpg"},         {ZorExportFormat::Gif, "/d/a", "/d/a.gif"},
        {ZorExportFormat::Bmp, "/d/a", "/d/a.bmp"},          {ZorExportFormat::Tiff, "/d/a.tiff", "/d/a.tiff"},
        {ZorExportFormat::Tiff, "/d/a", "/d/a.tif"},         {ZorExportFormat::Pdf, "/d/.pdf", "/d/.pdf.pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithReportExtension(c.in, c.format), c.out) << c.in;
    // Page index 0 keeps the file name; index 2 adds _3, counting pages from one.
    EXPECT_EQ(ReportPageFileName("/d/K730PROJECT Parameters.jpg", 0), "/d/K730PROJECT Parameters.jpg");
    EXPECT_EQ(ReportPageFileName("/d/K730PROJECT Parameters.jpg", 2), "/d/K730PROJECT Parameters_3.jpg");
}

TEST_F(ZorReportTest, ExportAsksForTheFileAndForcesTheExtension)
{
    ScopedSaveFileAnswerer files;
    ScopedMessageAnswerer messages;
    // The save dialog is answered with a name without extension; the export adds .xlsx.
    files.answer(path("chosen"));
    ZorExportOptions options;
    options.folder = dir.path();
    const ZorReportResult result =
        ExportReport(report, ZorExportFormat::Xls, ReportBaseName(ZorReportKind::Parameters), nullptr, options);
    ASSERT_TRUE(result) << result.error.toStdString();
    ASSERT_EQ(files.requests().size(), 1);
    // The dialog suggests the base name with the format's extension in the options' folder.
    EXPECT_EQ(files.requests()[0].suggestedPath, path("K730PROJECT Parameters.xlsx"));
    EXPECT_EQ(files.requests()[0].filter, "Excel workbook (*.xlsx)");
    EXPECT_EQ(result.files, QStringList{path("chosen.xlsx")});
    EXPECT_TRUE(QFileInfo::exists(path("chosen.xlsx")));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ZorReportTest, CancelledDialogIsNeitherDoneNorAnError)
{
    // With no answer queued the save dialog counts as cancelled: the result is neither ok nor an
    // error, and no message is shown.
    ScopedSaveFileAnswerer files; // no answer: cancelled
    ScopedMessageAnswerer messages;
    const ZorReportResult result = ExportReport(report, ZorExportFormat::Pdf, "x", nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ZorReportTest, ExportWithoutDialogWritesTheNamedFileAndShowsFailures)
{
    ScopedSaveFileAnswerer files;
    ScopedMessageAnswerer messages;
    ZorExportOptions options;
    options.askFileName = false;
    options.folder = dir.path();
    // Without the dialog the file is the folder plus base name plus extension.
    ZorReportResult result = ExportReport(report, ZorExportFormat::Rtf, ReportBaseName(ZorReportKind::Status), nullptr, options);
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(result.files, QStringList{path("K730PROJECT Status.rtf")});
    EXPECT_TRUE(files.requests().isEmpty());

    // A folder that does not exist makes the export fail; one error message shows the export error
    // text on its own line followed by the result's error.
    options.folder = path("missing/deeper");
    result = ExportReport(report, ZorExportFormat::Pdf, "r", nullptr, options);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QString(kReportExportErrorText) + "\n"));
    EXPECT_TRUE(messages.texts()[0].contains(result.error));
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
}

namespace {

constexpr ZorExportFormat kImageFormats[] = {ZorExportFormat::Jpeg, ZorExportFormat::Gif, ZorExportFormat::Bmp,
                                             ZorExportFormat::Tiff};

// Texts and file lists as a failure shows them.
std::string Joined(const QStringList &texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

// The sample report with rows enough for pages pages (ten rows are less than a page).
void BuildPagedReport(ZorReport &report, int pages)
{
    // Starts from no rows and adds ten at a time until the report fills exactly pages pages;
    // ASSERT_LE stops it if ten rows jump past that count, and callers wrap it in
    // ASSERT_NO_FATAL_FAILURE since the assertion only leaves this function.
    sample::BuildSampleReport(report, 0);
    for (int rows = 10;; rows += 10) {
        report.setDataRowCount(rows);
        ZorPreparedReport prepared;
        ASSERT_TRUE(report.prepare(prepared));
        ASSERT_LE(int(prepared.pages.size()), pages);
        if (int(prepared.pages.size()) == pages)
            return;
    }
}

} // namespace

// A page image of every page: a two-page report typed over a page file of the user's asks
// once; No keeps the file as it was and writes nothing, Yes replaces it.
TEST_F(ZorReportTest, PageImagesAskOnceBeforeReplacingAPageFile)
{
    ZorReport twoPages{"Parameters"};
    ASSERT_NO_FATAL_FAILURE(BuildPagedReport(twoPages, 2));
    const QByteArray mine = "the user's own picture";
    for (const ZorExportFormat format : kImageFormats) {
        const QString extension = ReportExtension(format);
        SCOPED_TRACE(extension.toStdString());
        // One folder per format, named by the extension without its dot, such as "jpg".
        const QString folder = path(extension.mid(1));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString page2 = folder + "/name_2" + extension;
        ASSERT_TRUE(WriteFileBytes(page2, mine));
        // Answers the save dialog with folder/name and every question with answer; a question must
        // be a warning offering Yes and No with No as default.
        const auto exportAnswering = [&](MessageButton answer, std::string &questions) {
            ScopedSaveFileAnswerer files;
            ScopedMessageAnswerer messages;
            files.answer(folder + "/name");
            messages.answer(answer);
            const ZorReportResult result = ExportReport(twoPages, format, "x", nullptr);
            questions = Joined(messages.texts());
            if (!messages.requests().isEmpty()) {
                EXPECT_EQ(messages.requests()[0].kind, MessageKind::Warning);
                EXPECT_EQ(messages.requests()[0].buttons, MessageButton::Yes | MessageButton::No);
                EXPECT_EQ(DefaultButtonOf(messages.requests()[0]), MessageButton::No);
            }
            return result;
        };
        // Only the second page's file is already there, so the single-file question names it.
        const std::string asked = ("name_2" + extension + " already exists.\nDo you want to replace it?").toStdString();

        std::string questions;
        // No cancels: the folder still holds only the user's file, with its bytes unchanged.
        ZorReportResult result = exportAnswering(MessageButton::No, questions);
        EXPECT_EQ(questions, asked);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(Joined(FilesIn(folder)), ("name_2" + extension).toStdString());
        EXPECT_EQ(ReadFileBytes(page2), mine);

        // Yes writes both pages, and the user's file is now a readable image.
        result = exportAnswering(MessageButton::Yes, questions);
        EXPECT_EQ(questions, asked);
        ASSERT_TRUE(result) << result.error.toStdString();
        EXPECT_EQ(Joined(result.files), Joined({folder + "/name" + extension, page2}));
        EXPECT_FALSE(QImage(page2).isNull());
    }
}

// Without the dialog the first page's file is the caller's own; the pages after it are asked
// about all the same.
TEST_F(ZorReportTest, PageImagesWithoutTheDialogAskAboutTheFurtherPages)
{
    ZorReport threePages{"Parameters"};
    ASSERT_NO_FATAL_FAILURE(BuildPagedReport(threePages, 3));
    for (const char *name : {"named.bmp", "named_2.bmp", "named_3.bmp"})
        ASSERT_TRUE(WriteFileBytes(path(name), "before"));
    ScopedSaveFileAnswerer files;
    ScopedMessageAnswerer messages;
    messages.answer(MessageButton::No);
    ZorExportOptions options;
    options.askFileName = false;
    // The first page's file is the caller's own choice, so only named_2.bmp and named_3.bmp are
    // asked about.
    options.fileName = path("named.bmp");
    EXPECT_TRUE(ExportReport(threePages, ZorExportFormat::Bmp, "x", nullptr, options).cancelled);
    EXPECT_TRUE(files.requests().isEmpty());
    EXPECT_EQ(Joined(messages.texts()),
              "The following files already exist:\nnamed_2.bmp\nnamed_3.bmp\nDo you want to replace them?");
    for (const char *name : {"named.bmp", "named_2.bmp", "named_3.bmp"})
        EXPECT_EQ(ReadFileBytes(path(name)), "before") << name;
}

// As the user meets it in the program's own file dialog: one question about the files there
// already, whichever they are; No keeps them all and writes nothing.
TEST_F(ZorReportTest, PageImagesOverFilesThereAskOneQuestionInTheFileDialog)
{
    const struct {
        const char *name;
        int pages;
        QStringList existing;
        QString typed;
        QString question;
    } cases[] = {
        {"one page keeps the dialog's question", 1, {"one.jpg"}, "one",
         "one.jpg already exists.\nDo you want to replace it?"},
        {"later pages of the user's", 3, {"pr_2.jpg", "pr_3.jpg"}, "pr",
         "The following files already exist:\npr_2.jpg\npr_3.jpg\nDo you want to replace them?"},
        {"every page there", 8,
         {"all.jpg", "all_2.jpg", "all_3.jpg", "all_4.jpg", "all_5.jpg", "all_6.jpg", "all_7.jpg", "all_8.jpg"}, "all",
         "The following files already exist:\nall.jpg\nall_2.jpg\nall_3.jpg\nall_4.jpg\nall_5.jpg\nand 3 more\n"
         "Do you want to replace them?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZorReport paged{"Parameters"};
        ASSERT_NO_FATAL_FAILURE(BuildPagedReport(paged, c.pages));
        const QString folder = path(c.typed);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &name : c.existing)
            ASSERT_TRUE(WriteFileBytes(folder + '/' + name, name.toUtf8()));
        ZorReportResult result;
        // The export runs through the program's file dialog, opened in folder with c.typed
        // entered; the run counts the dialogs shown and gathers the questions asked.
        const SaveDialogRun run = RunSaveDialog(
            [&] { result = ExportReport(paged, ZorExportFormat::Jpeg, "x", nullptr); }, folder, c.typed);
        EXPECT_EQ(run.dialogs, 1);
        EXPECT_EQ(Joined(run.questions), c.question.toStdString());
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(Joined(FilesIn(folder)), Joined(c.existing));
        for (const QString &name : c.existing)
            EXPECT_EQ(ReadFileBytes(folder + '/' + name), name.toUtf8()) << name.toStdString();
    }
}

namespace {

// In a child process: the folder takes no new file, for root too (a read-only mount of it in
// a mount namespace gone with the child; without root the folder's own permission bits).
bool MakeFolderTakeNoFile(const QString &folder, QByteArray &output)
{
    // Without root the folder's permission bits are enough: owner read and execute, no write; root
    // ignores them, hence the read-only mount.
    if (::geteuid() != 0)
        return QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray name = QFile::encodeName(folder);
    // Each step runs only if the one before it succeeded: a new mount namespace, private mounts,
    // the folder bound onto itself, then that bind made read-only.
    const bool mounted = ::unshare(CLONE_NEWNS) == 0
                         && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                         && ::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0
                         && ::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!mounted)
        output = QByteArray("no read-only mount: ") + std::strerror(errno);
    return mounted;
}

} // namespace

// A page file that cannot be written stops the export before any page is written: one message
// names it, no question is asked, and every file of the user's stays as it was.
TEST_F(ZorReportTest, PageImagesOverAFileThatCannotBeWrittenWriteNothing)
{
    ZorReport threePages{"Parameters"};
    ASSERT_NO_FATAL_FAILURE(BuildPagedReport(threePages, 3));
    const QByteArray mine = "the user's own picture";
    const struct {
        const char *name;
        std::function<bool(const QString &folder)> prepare;  // in the test
        std::function<bool(const QString &folder, QByteArray &output)> inChild;
        QString unwritable;  // the page file the message names
        QString reason;
    } cases[] = {
        {"a page file that is a folder", [](const QString &folder) { return QDir(folder).mkdir("pr_3.jpg"); }, {},
         "pr_3.jpg", ": is a folder"},
        {"a write-protected page file",
         [](const QString &folder) {
             return QFile::setPermissions(folder + "/pr_2.jpg", QFile::ReadOwner | QFile::ReadGroup);
         },
         {}, "pr_2.jpg", ": the file is write-protected"},
        {"a folder that takes no file", {}, MakeFolderTakeNoFile, "pr.jpg", ": cannot create a file in its folder ("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder named after it, spaces turned into underscores.
        const QString folder = path(QString::fromLatin1(c.name).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Every case has the user's own second page file in place before the export.
        ASSERT_TRUE(WriteFileBytes(folder + "/pr_2.jpg", mine));
        if (c.prepare) {
            ASSERT_TRUE(c.prepare(folder));
        }
        const QStringList before = FilesIn(folder);
        const QStringList foldersBefore = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The first function prepares inside the child; the second runs the export there with
        // every question answered Yes, so a question asked would be seen as a second message
        // rather than stopping the export.
        const TLimitedRun run = RunInChildProcess(
            [&](QByteArray &output) { return !c.inChild || c.inChild(folder, output); },
            [&](QByteArray &output) {
                ScopedSaveFileAnswerer files;
                ScopedMessageAnswerer messages;
                files.answer(folder + "/pr");
                messages.answer(MessageButton::Yes); // any question asked gets the answer that replaces
                const ZorReportResult result = ExportReport(threePages, ZorExportFormat::Jpeg, "x", nullptr);
                output = messages.texts().join(" | ").toUtf8();
                if (!messages.requests().isEmpty() && messages.requests()[0].kind != MessageKind::Error)
                    output += " | (not an error message)";
                return result.ok ? 0 : 1;
            });
        // Restores the folder's permissions before anything else so the temporary folder can still
        // be removed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (run.exitCode == 125)
            GTEST_SKIP() << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 1);
        const QString shown = QString::fromUtf8(run.output);
        const QString named = QString(kReportExportErrorText) + "\n"
                              + QDir::toNativeSeparators(folder + '/' + c.unwritable) + c.reason;
        // Exactly one message, with no " | " from a second one: the export error text, then the
        // unwritable file's path in native separators and the reason.
        EXPECT_TRUE(shown.startsWith(named) && !shown.contains(" | ")) << shown.toStdString();
        EXPECT_EQ(Joined(FilesIn(folder)), Joined(before));
        EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), foldersBefore);
        EXPECT_EQ(ReadFileBytes(folder + "/pr_2.jpg"), mine);
    }
}

TEST_F(ZorReportTest, MailAttachmentLivesInAPrivateFolderUntilReleased)
{
    ZorReportAttachment first;
    ZorReportAttachment second;
    // Two attachments of the same report get folders of their own.
    ASSERT_TRUE(CreateReportAttachment(report, ReportBaseName(ZorReportKind::Parameters), first));
    ASSERT_TRUE(CreateReportAttachment(report, ReportBaseName(ZorReportKind::Parameters), second));
    const QFileInfo info(first.path());
    EXPECT_EQ(info.fileName(), "K730PROJECT Parameters.pdf");
    EXPECT_TRUE(info.exists());
    EXPECT_NE(info.absolutePath(), QFileInfo(second.path()).absolutePath());
    EXPECT_NE(QDir(info.absolutePath()), QDir::temp());
    // Group and others have no read permission on the folder.
    EXPECT_EQ(QFile::permissions(info.absolutePath()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_TRUE(ReadAll(first.path()).startsWith("%PDF"));
    const QString folder = info.absolutePath();
    // Releasing one attachment removes its folder and leaves the other's file in place.
    first.release();
    EXPECT_FALSE(first.isValid());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(second.path()));
}

// The attachment goes with its window (the program's end too): once its mail program has ended
// its folder goes with it; while the mail program runs the folder stays for it, and goes once the
// mail program has ended.
TEST_F(ZorReportTest, AMailAttachmentGoneWhileItsMailProgramRunsStaysUntilThatHasEnded)
{
    for (const bool mailProgramEnded : {true, false}) {
        SCOPED_TRACE(mailProgramEnded ? "gone after its mail program ended" : "gone while its mail program runs");
        ScopedWaitingMailProgram mailProgram;
        QString folder;
        {
            QPushButton button;
            QLabel status;
            ZorReportAttachment attachment;
            // The button, status label and text go with the mail command; MailReport is given the
            // ended callback to call when the mail program ends.
            const ZorReportResult started = RunMailCommand(
                attachment, {&button, &status, QStringLiteral("Opening email program...")}, [&](ZorMailEnded ended) {
                    return MailReport(report, ReportBaseName(ZorReportKind::Parameters), attachment, {}, std::move(ended));
                });
            ASSERT_TRUE(started) << started.error.toStdString();
            folder = QFileInfo(attachment.path()).absolutePath();
            ASSERT_TRUE(WaitUntil([&] { return mailProgram.started() == 1; }));
            // In the ended case the mail program is let go and the test waits until nothing is
            // mailing any more, before the attachment leaves its scope.
            if (mailProgramEnded) {
                mailProgram.release();
                ASSERT_TRUE(WaitUntil([&] { return !attachment.isMailing() && MailProgramsRunning() == 0; }));
            }
        }
        // After the scope the folder still exists only while the mail program runs.
        EXPECT_EQ(QFileInfo::exists(folder), !mailProgramEnded);
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("K730PROJECT Parameters.pdf"))),
                  !mailProgramEnded);
        // Letting the mail program end must then remove the folder that stayed for it.
        mailProgram.release();
        EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(folder); })) << "left after its mail program ended";
    }
}

TEST_F(ZorReportTest, PrintsOnAPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    // Printing to a PDF file lets pdftotext count the printed pages by their form feeds.
    ASSERT_TRUE(PrintPreparedReport(prepared, printer));
    const QString text = QString::fromUtf8(RunTool("pdftotext", {path("printed.pdf"), "-"}));
    EXPECT_EQ(text.count(QLatin1Char('\f')), int(prepared.pages.size()));
    EXPECT_TRUE(text.contains("Parameter Settings Report (Program)"));
}

TEST_F(ZorReportTest, PreviewShowsAndCloses)
{
    ScopedMessageAnswerer messages;
    // Closed once it shows, however long that takes.
    WhenModal<QWidget>([](QWidget *dialog) { dialog->close(); });
    EXPECT_TRUE(PreviewReport(report, nullptr));
    EXPECT_TRUE(messages.texts().isEmpty());
}

namespace {

// A one-page report with a chart picture and signal colour squares, as the trend report has.
void BuildChartReport(ZorReport &report)
{
    ZorReportBand &title = report.addBand(ZorBandKind::ReportTitle, 420);
    title.addText("ReportTitle", {0, 0, 400, 28}, "Trend Report", true);
    // The chart box is 700 by 256, while the picture set at print time is 750 by 275; the RTF
    // check below expects the picture's own size.
    title.addPicture("CHART01", {20, 40, 700, 256});
    for (int i = 0; i < 3; ++i) {
        const double y = 310 + 22 * i;
        title.addText(QStringLiteral("Label%1").arg(i + 1), {0, y, 30, 18}, QStringLiteral("%1:").arg(i + 1));
        title.addShape(QStringLiteral("SIG%1COLOR").arg(i + 1), {32, y + 3, 12, 12}, {});
        title.addText(QStringLiteral("SIGNAL%1").arg(i + 1), {50, y, 300, 18});
    }
    report.setBeforePrint([](ZorReportObject &o, const ZorPrintContext &) {
        static const QColor colors[] = {Qt::red, Qt::blue, QColor(0, 128, 0)};
        if (o.name == "CHART01") {
            QImage chart(750, 275, QImage::Format_RGB32);
            chart.fill(QColor(0, 0, 255));
            o.picture = chart;
        } else if (o.name.startsWith("SIG") && o.name.endsWith("COLOR")) {
            // The digit after "SIG" picks the colour: SIG2COLOR gives colours[1], blue.
            o.fillColor = colors[o.name.mid(3, 1).toInt() - 1];
        } else if (o.name.startsWith("SIGNAL")) {
            o.text = QStringLiteral("Output frequency <%1> & more").arg(o.name.right(1));
        }
    });
}

} // namespace

TEST(ZorReportPictures, PicturesAndColourSquaresReachEveryFormat)
{
    QTemporaryDir dir;
    ZorReport report("Trend");
    BuildChartReport(report);
    ZorPreparedReport prepared;
    ASSERT_TRUE(report.prepare(prepared));

    // The page: the chart's middle is the chart's colour.
    const ZorReportResult png = ExportPreparedReport(prepared, ZorExportFormat::Bmp, dir.filePath("t.bmp"));
    ASSERT_TRUE(png) << png.error.toStdString();
    const QImage page(png.files.value(0));
    const double margin = 10 / 25.4 * 96;
    // The chart spans 20 to 720 and 40 to 296 inside the margin, so (370, 168) lies inside it and
    // must be the chart's blue; (38, 319) lies in the first colour square, 32 to 44 by 313 to 325,
    // which is red.
    EXPECT_EQ(QColor(page.pixel(qRound(margin + 370), qRound(margin + 168))), QColor(0, 0, 255));
    EXPECT_EQ(QColor(page.pixel(qRound(margin + 38), qRound(margin + 319))), QColor(Qt::red));

    const QString html = QString::fromUtf8(ReadAll(ExportPreparedReport(prepared, ZorExportFormat::Html, dir.filePath("t.html")).files.value(0)));
    // The picture is kept in the HTML as an inline PNG data URI.
    EXPECT_TRUE(html.contains("<img src=\"data:image/png;base64,"));
    EXPECT_TRUE(html.contains("background-color:#0000ff"));
    EXPECT_TRUE(html.contains("Output frequency &lt;2&gt; &amp; more"));

    const QByteArray rtf = ReadAll(ExportPreparedReport(prepared, ZorExportFormat::Rtf, dir.filePath("t.rtf")).files.value(0));
    // The picture is written as a PNG at 750 by 275, with the green of the third colour square in
    // the colour table and \chcbpat shading for the squares.
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw750\\pich275"));
    EXPECT_TRUE(rtf.contains("\\red0\\green128\\blue0;"));
    EXPECT_TRUE(rtf.contains("\\chcbpat"));

    const QString book = ExportPreparedReport(prepared, ZorExportFormat::Xls, dir.filePath("t.xlsx")).files.value(0);
    const QString listing = QString::fromUtf8(RunTool("unzip", {"-l", book}));
    // The workbook carries the picture as a media part and the sheet draws it.
    EXPECT_TRUE(listing.contains("xl/media/image1.png")) << listing.toStdString();
    const QString sheet = QString::fromUtf8(RunTool("unzip", {"-p", book, "xl/worksheets/sheet1.xml"}));
    const QString strings = QString::fromUtf8(RunTool("unzip", {"-p", book, "xl/sharedStrings.xml"}));
    EXPECT_TRUE(strings.contains("Output frequency &lt;3&gt; &amp; more"));
    EXPECT_TRUE(sheet.contains("<drawing "));
}

TEST_F(ZorReportTest, TheExportDialogListsTheFilesOfTheFormat)
{
    // Files of several extensions in any letter case; only the HTML ones, ".htm" and ".HTML"
    // included, may be listed in the export dialog.
    for (const char *name : {"a.html", "b.htm", "c.pdf", "d.HTML", "e.txt"}) {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ScopedMessageAnswerer messages;
    ZorExportOptions options;
    options.folder = dir.path();
    const auto exportHtml = [&] { ExportReport(report, ZorExportFormat::Html, QStringLiteral("x"), nullptr, options); };
    ExpectFileDialogListings(dir.path(), {{"Export", exportHtml, {"a.html", "b.htm", "d.HTML"}}});
}
