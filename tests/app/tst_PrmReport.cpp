// The parameter report of a known project: rows of the four views, the row limit, every
// export format read back by an independent reader, the mail hand-over and its failures.

#include "Default.h"
#include "OutlookMail.h"
#include "OverviewFixture.h"
#include "PrmOverview.h"
#include "PrmReport.h"
#include "ReportTables.h"
#include "SaveFileDialog.h"

#include "TestSupport.h"
#include "WaitingMailProgram.h"

#include <QDialog>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The PDF's text with the typographic ligatures written out.
QString Unligated(QString text)
{
    // Replaces the ligature characters U+FB01 and U+FB02 with "fi" and "fl", so titles can be
    // found in pdftotext output.
    return text.replace(QChar(0xFB01), QLatin1String("fi")).replace(QChar(0xFB02), QLatin1String("fl"));
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so the checks then fail on its content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixture with a known project in which exactly two parameters are modified and the drive copy
// matches the program.
class PrmReportTest : public OverviewTest {
protected:
    void SetUp() override
    {
        OverviewTest::SetUp();
        // The name and info lines hold <, >, &, quotes and braces, so each format's escaping shows
        // in its output.
        CurrentProjectName = QStringLiteral("Pump <3> & \"B\"");
        CurrentUserName = QStringLiteral("Service engineer");
        ProjectInfoLines[0].LINE = QStringLiteral("Commissioning {A} & <B>");
        ProjectInfoLines[1].LINE = QStringLiteral("Second line");
        // The parameter with the longest title, so that the modified mark cuts it.
        longTitle = FindParameter([](int n, const PRM_REC &rec) {
            // The long-title parameter must be a plain edit box with no disabled value and a
            // maximum above its default, so setting it to the maximum marks it modified.
            return !rec.MONITOR_ONLY && rec.Title.size() > 32 && IsEditBoxParameter(ParameterList, n)
                   && rec.EDIT_TYPE == 0 && !HasDisabledValue(ParameterList, n)
                   && ParameterMaximum(ParameterList, n, ValueColumn) > ParameterValue(ParameterList, n, DefaultColumn, false);
        });
        plain = PlainNumberParameter();
        ASSERT_GT(longTitle, 0);
        ASSERT_NE(longTitle, plain);
        // Leaves exactly longTitle and plain modified. Copying to the transfer column means no
        // drive value differs until a test sets one.
        SetProgram(longTitle, Maximum(longTitle));
        SetProgram(plain, Default(plain) + Currency::fromInt(1));
        CopyProgramToTransferColumn();
    }
    void TearDown() override
    {
        // Clears the globals set in SetUp so later tests see an empty project.
        CurrentProjectName.clear();
        CurrentUserName.clear();
        for (INFO_REC &line : ProjectInfoLines)
            line.LINE.clear();
        OverviewTest::TearDown();
    }
    static Currency Maximum(int n) { return ParameterMaximum(ParameterList, n, ValueColumn); }
    QString Export(ZorExportFormat format, const TParameterReportData &data)
    {
        ZorExportOptions options;
        // A fixed file name in the temporary folder skips the save dialog.
        options.askFileName = false;
        options.fileName = dir.filePath(ReportBaseName(ZorReportKind::Parameters));
        const ZorReportResult result = ExportParameterReport(data, format, nullptr, options);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        // value(0) gives an empty path when the export produced no file.
        return result.files.value(0);
    }
    QString PdfText(uint8_t mode, const QString &search = {})
    {
        const QString file = Export(ZorExportFormat::Pdf, CurrentParameterReportData(mode, search));
        // "-layout" keeps a row's columns on one text line, and "-" sends the text to standard
        // output.
        return Unligated(QString::fromUtf8(RunTool("pdftotext", {"-layout", file, "-"})));
    }

    QTemporaryDir dir;
    int longTitle = 0;
    int plain = 0;
};

// Keeps only parameter rows and drops the group heading rows.
QList<TParameterReportRow> Parameters(const QList<TParameterReportRow> &rows)
{
    QList<TParameterReportRow> out;
    for (const TParameterReportRow &row : rows) {
        if (!row.heading)
            out.append(row);
    }
    return out;
}

} // namespace

TEST_F(PrmReportTest, ProgramViewListsEveryEditableParameterUnderItsGroupHeading)
{
    const QList<TParameterReportRow> rows = ParameterReportRows(ParameterList, ofmProgram, {});
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows[0].heading);
    // The program view lists every overview parameter that is not MONITOR_ONLY.
    int expected = 0;
    for (int n : OverviewParameters(ParameterList))
        expected += ParameterList[n]->MONITOR_ONLY ? 0 : 1;
    const QList<TParameterReportRow> parameters = Parameters(rows);
    EXPECT_EQ(parameters.size(), expected);
    QSet<int> groups;
    for (int n : OverviewParameters(ParameterList)) {
        if (!ParameterList[n]->MONITOR_ONLY)
            groups.insert(ParameterList[n]->intTreeMainIndex);
    }
    // There is one heading per group that holds at least one listed parameter.
    EXPECT_EQ(rows.size() - parameters.size(), groups.size());
    QStringList marked;
    for (const TParameterReportRow &row : parameters) {
        if (row.modified)
            marked.append(row.number);
    }
    // Only the two parameters changed in SetUp carry the mark, listed in table order, so the lower
    // index comes first.
    EXPECT_EQ(marked, (QStringList{ParameterList[std::min(plain, longTitle)]->PARAMETER_ID,
                                   ParameterList[std::max(plain, longTitle)]->PARAMETER_ID}));
}

TEST_F(PrmReportTest, ModifiedAndSearchViewsListTheGridsRows)
{
    const QList<TParameterReportRow> modified = ParameterReportRows(ParameterList, ofmModified, {});
    const QList<TParameterReportRow> modifiedRows = Parameters(modified);
    ASSERT_EQ(modifiedRows.size(), 2);
    // Two parameter rows plus one heading for each of their two groups gives 4.
    EXPECT_EQ(modified.size(), 4);  // the two parameters stand in different groups
    for (const TParameterReportRow &row : modifiedRows)
        EXPECT_FALSE(row.modified);  // no marks in the modified view

    // The search view lists the rows the grid's search shows, read-only ones left out.
    for (const QString &search : {QStringLiteral("time"), QStringLiteral("HZ"), QString()}) {
        // The grid side uses the same row predicate at the root node in search mode, with
        // read-only rows left out. The empty search is included.
        QStringList grid;
        for (int n : OverviewParameters(ParameterList)) {
            TOverviewRow row;
            FillOverviewRow(ParameterList, n, row);
            if (!row.readOnly() && OverviewRowShown(row, TreeRootIndex, ofmSearch, search))
                grid.append(row.number);
        }
        QStringList report;
        for (const TParameterReportRow &row : Parameters(ParameterReportRows(ParameterList, ofmSearch, search)))
            report.append(row.number);
        EXPECT_EQ(report, grid) << search.toStdString();
        EXPECT_FALSE(report.isEmpty());
    }
}

TEST_F(PrmReportTest, RowsNeverPassTheLimit)
{
    // Three copies of the table give more rows than the report holds.
    TPrmList doubled;
    // Three copies of the table. Each copied record takes its new position as Index, read from
    // count() after the append.
    for (int copy = 0; copy < 3; ++copy) {
        for (int n = 1; n <= ParameterList.count(); ++n) {
            PRM_REC &rec = doubled.append();
            rec = *ParameterList[n];
            rec.Index = doubled.count();
        }
    }
    bool truncated = false;
    // The report stops at 699 or 700 rows, sets the flag and never ends on a heading with nothing
    // under it.
    const QList<TParameterReportRow> rows = ParameterReportRows(doubled, ofmProgram, {}, MaxParameterReportRows, &truncated);
    EXPECT_TRUE(truncated);
    EXPECT_LE(rows.size(), 700);
    EXPECT_GE(rows.size(), 699);
    EXPECT_FALSE(rows.last().heading);
    bool fits = true;
    // The flag starts true so the check shows the call itself writes it: the single table fits
    // within MaxParameterReportRows.
    ParameterReportRows(ParameterList, ofmProgram, {}, MaxParameterReportRows, &fits);
    EXPECT_FALSE(fits);
}

TEST_F(PrmReportTest, EachViewHasItsTitle)
{
    const struct {
        uint8_t mode;
        const char *title;
    } cases[] = {
        {ofmProgram, "Parameter Settings Report (Program)"},
        {ofmComparison, "Parameters Comparison"},
        {ofmModified, "Modified Parameters"},
        {ofmSearch, "Parameter Settings - Search (Program)"},
    };
    // For each view the PDF carries its title. "Compare to:" appears only in the comparison view,
    // and "[M]" appears everywhere except the modified view.
    for (const auto &c : cases) {
        EXPECT_EQ(ParameterReportTitle(c.mode), c.title);
        const QString text = PdfText(c.mode);
        ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the PDF";
        EXPECT_TRUE(text.contains(c.title)) << c.title;
        EXPECT_EQ(text.contains("Compare to:"), c.mode == ofmComparison) << c.title;
        EXPECT_EQ(text.contains("[M]"), c.mode != ofmModified) << c.title;
        // The default column belongs to the program and comparison views only.
        EXPECT_EQ(text.contains("Default"), c.mode == ofmProgram || c.mode == ofmComparison) << c.title;
    }
}

TEST_F(PrmReportTest, TheTitleBlockNamesTheSelectedModelAndTheComparedDrive)
{
    // A selection further down the model list than the first entry.
    const int selected = DriveModelIndexFromCode(405, 0);
    // The selection must be past the first model entry. The report's model text has to be the
    // entry found for code 405, DriveModelList[selected].
    ASSERT_GT(selected, 1);
    DriveModelIndex = selected - 1;
    DriveModelCode = 405;
    const TParameterReportData program = CurrentParameterReportData(ofmProgram, {});
    EXPECT_EQ(program.modelText, DriveModelList[selected]->InvStr);
    EXPECT_TRUE(program.driveModelText.isEmpty());

    // Compared with a drive of another model and software: the right side names the drive.
    const TParameterReportData compared = CurrentParameterReportData(ofmComparison, {}, {201, 1860});
    EXPECT_EQ(compared.modelText, DriveModelList[selected]->InvStr);
    EXPECT_EQ(compared.driveModelText, DriveModelList[DriveModelIndexFromCode(201, 0)]->InvStr);
    ASSERT_FALSE(compared.driveSoftwareText.isEmpty());
    EXPECT_NE(compared.driveSoftwareText, compared.softwareText);
    // Nothing known of the drive: the right side stays empty.
    const TParameterReportData unknown = CurrentParameterReportData(ofmComparison, {});
    // Without a compared drive, both drive texts stay empty.
    EXPECT_TRUE(unknown.driveModelText.isEmpty());
    EXPECT_TRUE(unknown.driveSoftwareText.isEmpty());
}

TEST_F(PrmReportTest, ComparisonPrintsBothSides)
{
    // The drive holds another value of the plain parameter.
    const Currency driveValue = Default(plain) + Currency::fromInt(2);
    SetParameterValue(ParameterList, plain, TransferColumn, false, driveValue);
    // Comparing with the project's own model and software puts each of those texts twice in the
    // PDF, once per side.
    const TComparedDrive drive{DriveModelCode, SelectedSoftwareVersion};
    const TParameterReportData data = CurrentParameterReportData(ofmComparison, {}, drive);
    ASSERT_FALSE(data.modelText.isEmpty());
    EXPECT_EQ(data.driveModelText, data.modelText);
    const QString text = Unligated(QString::fromUtf8(RunTool("pdftotext", {"-layout", Export(ZorExportFormat::Pdf, data), "-"})));
    EXPECT_EQ(text.count(data.modelText), 2);
    EXPECT_EQ(text.count(data.softwareText), 2);
    // The first PDF line holding the plain parameter's identifier, or an empty string if there is
    // none.
    const QString line = [&] {
        for (const QString &l : text.split('\n')) {
            if (l.contains(ParameterList[plain]->PARAMETER_ID))
                return l;
        }
        return QString();
    }();
    for (const TParameterReportRow &row : Parameters(data.rows)) {
        if (row.number == ParameterList[plain]->PARAMETER_ID) {
            // The row is flagged as different, and its program and drive values stand on that one
            // line.
            EXPECT_TRUE(row.driveDiffers);
            EXPECT_TRUE(line.contains(row.value)) << line.toStdString();
            EXPECT_TRUE(line.contains(row.driveValue)) << line.toStdString();
        }
    }
}

TEST_F(PrmReportTest, EveryFormatHoldsTheReport)
{
    const TParameterReportData data = CurrentParameterReportData(ofmProgram, {});
    // This is how a modified long title is printed before its " [M]" mark.
    const QString shortTitle = ShortenedReportTitle(ParameterList[longTitle]->Title);
    // Every format is written under the default base name "K730PROJECT Parameters".
    for (ZorExportFormat format : kAllExportFormats) {
        const QString file = Export(format, data);
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(QFileInfo(file).completeBaseName().startsWith("K730PROJECT Parameters"));
        switch (format) {
        case ZorExportFormat::Pdf: {
            const QString text = Unligated(QString::fromUtf8(RunTool("pdftotext", {"-layout", file, "-"})));
            ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the PDF";
            EXPECT_TRUE(text.contains("Parameter Settings Report (Program)"));
            EXPECT_TRUE(text.contains(data.modelText));
            // A modified row prints its number with a leading "*".
            EXPECT_TRUE(text.contains("*" + ParameterList[longTitle]->PARAMETER_ID));
            EXPECT_TRUE(text.contains(shortTitle + " [M]"));
            EXPECT_TRUE(text.contains(ParameterList[plain]->PARAMETER_ID));
            for (const TParameterReportRow &row : Parameters(data.rows)) {
                // The first unmarked row is printed with its number but without the star.
                if (!row.modified) {  // the first row without a mark
                    EXPECT_TRUE(text.contains(row.number));
                    EXPECT_FALSE(text.contains("*" + row.number));
                    break;
                }
            }
            EXPECT_TRUE(text.contains(CurrentProjectName));
            EXPECT_TRUE(text.contains("Commissioning {A} & <B>"));
            break;
        }
        case ZorExportFormat::Xls: {
            // "unzip -p" prints the workbook's shared strings. They are XML-escaped, so the title
            // is compared in escaped form.
            const QString strings = QString::fromUtf8(RunTool("unzip", {"-p", file, "xl/sharedStrings.xml"}));
            ASSERT_FALSE(strings.isEmpty()) << "unzip could not read the workbook";
            EXPECT_TRUE(strings.contains(shortTitle.toHtmlEscaped()));
            EXPECT_TRUE(strings.contains("Pump &lt;3&gt; &amp;"));
            break;
        }
        case ZorExportFormat::Html: {
            const QString html = QString::fromUtf8(ReadAll(file));
            // The HTML escapes <, > and &, so the raw "<B>" from the info line must not appear.
            EXPECT_TRUE(html.contains("Pump &lt;3&gt; &amp;"));
            EXPECT_TRUE(html.contains("Commissioning {A} &amp; &lt;B&gt;"));
            EXPECT_FALSE(html.contains("<B>"));
            EXPECT_TRUE(html.contains(ParameterList[longTitle]->PARAMETER_ID));
            break;
        }
        case ZorExportFormat::Rtf: {
            const QByteArray rtf = ReadAll(file);
            EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
            // The RTF escapes braces with a backslash and leaves & and < as they are.
            EXPECT_TRUE(rtf.contains("Commissioning \\{A\\} & <B>"));
            EXPECT_TRUE(rtf.contains(ParameterList[plain]->PARAMETER_ID.toLatin1()));
            break;
        }
        // The remaining formats are images, and each page comes out taller than it is wide.
        default: {
            const QImage page(file);
            EXPECT_FALSE(page.isNull()) << file.toStdString();
            EXPECT_GT(page.height(), page.width());
            break;
        }
        }
    }
}

namespace {

// Finds the cell that starts at the column. Returns null when no cell starts there, for example an
// empty spreadsheet cell or a column covered by a span.
const ReportTableCell *CellAt(const ReportTableRow &row, int column)
{
    for (const ReportTableCell &cell : row) {
        if (cell.column == column)
            return &cell;
    }
    return nullptr;
}

// The table exports, each with the reader that gives it back as rows of cells.
struct TableFormat {
    const char *name;
    ZorExportFormat format;
    std::function<QList<ReportTableRow>(const QString &)> read;
};

// RtfTable is passed as it is, while the other two readers are wrapped in lambdas.
QList<TableFormat> TableFormats()
{
    return {
        {"XLSX", ZorExportFormat::Xls, [](const QString &file) { return WorkbookTable(file); }},
        {"HTM", ZorExportFormat::Html, [](const QString &file) { return HtmlTable(file); }},
        {"RTF", ZorExportFormat::Rtf, RtfTable},
    };
}

// Returns the first row with any cell matching the text. The pointer stays valid only as long as
// the table it points into.
const ReportTableRow *RowHolding(const QList<ReportTableRow> &table, const QString &text)
{
    for (const ReportTableRow &row : table) {
        for (const ReportTableCell &cell : row) {
            if (SameCellText(cell.text, text))
                return &row;
        }
    }
    return nullptr;
}

// A header of a view and the texts a parameter's row shows under it, column by column.
struct HeaderOver {
    const char *header;
    std::function<QStringList(const TParameterReportRow &)> data;
};

// A modified row shows "*" plus its number and its shortened title followed by " [M]". Other rows
// show both fields unchanged.
QStringList NumberAndTitle(const TParameterReportRow &row)
{
    return {(row.modified ? QStringLiteral("*") : QString()) + row.number,
            row.modified ? ShortenedReportTitle(row.title) + QStringLiteral(" [M]") : row.title};
}

} // namespace

TEST_F(PrmReportTest, TableExportsHoldTheGroupHeadingsAndEachHeaderOverItsData)
{
    // Gives the plain parameter a drive value that differs from its program value, so the
    // comparison view has a difference to show.
    SetParameterValue(ParameterList, plain, TransferColumn, false, Default(plain) + Currency::fromInt(2));
    const auto value = [](const TParameterReportRow &r) { return QStringList{r.value}; };
    const auto info = [](const TParameterReportRow &r) { return QStringList{r.info}; };
    const auto defaultValue = [](const TParameterReportRow &r) { return QStringList{r.defaultValue}; };
    // For each view, the header texts and the row fields expected in the columns beneath each of
    // them.
    const struct {
        const char *name;
        uint8_t mode;
        QList<HeaderOver> headers;
    } views[] = {
        {"program view",
         ofmProgram,
         {{"Parameter", NumberAndTitle}, {"Value", value}, {"Information", info}, {"Default Setting", defaultValue}}},
        {"comparison view",
         ofmComparison,
         {{"Parameter", NumberAndTitle},
          {"Program Setting", value},
          {"Program Information", info},
          {"K730 Setting", [](const TParameterReportRow &r) { return QStringList{r.driveValue}; }},
          {"K730 Setting Info", [](const TParameterReportRow &r) { return QStringList{r.driveInfo}; }},
          {"Default Setting", defaultValue}}},
    };
    for (const auto &view : views) {
        SCOPED_TRACE(view.name);
        const TParameterReportData data =
            CurrentParameterReportData(view.mode, {}, {DriveModelCode, SelectedSoftwareVersion});
        QStringList headings;
        TParameterReportRow sample;
        // Collects the headings in report order and the plain parameter's row.
        for (const TParameterReportRow &row : data.rows) {
            if (row.heading)
                headings.append(row.title);
            else if (row.number == ParameterList[plain]->PARAMETER_ID)
                sample = row;
        }
        ASSERT_GT(headings.size(), 1);
        // The sample must be modified, because its table row is found by its "*" number.
        ASSERT_TRUE(sample.modified);
        // The PDF shows the headings as rows of their own, in this order.
        const QStringList pdfLines = PdfText(view.mode).split(u'\n');
        qsizetype at = 0;
        // at is never reset, so each heading is searched from where the previous one matched. A
        // heading out of order runs past the end and fails.
        for (const QString &heading : headings) {
            while (at < pdfLines.size() && pdfLines[at].trimmed() != heading)
                ++at;
            EXPECT_LT(at, pdfLines.size()) << heading.toStdString();
        }

        for (const TableFormat &format : TableFormats()) {
            SCOPED_TRACE(format.name);
            const QString file = Export(format.format, data);
            const QList<ReportTableRow> table = format.read(file);
            ASSERT_FALSE(table.isEmpty());
            // The header row is found by its "Parameter" cell and the data row by the sample's
            // starred number.
            const ReportTableRow *header = RowHolding(table, QStringLiteral("Parameter"));
            const ReportTableRow *parameter = RowHolding(table, QStringLiteral("*") + sample.number);
            ASSERT_NE(header, nullptr);
            ASSERT_NE(parameter, nullptr);
            EXPECT_EQ(header->size(), view.headers.size());
            // The table's width is the last header cell's column plus its span: a last header at
            // column 5 with span 1 gives 6 columns.
            const int columns = header->last().column + header->last().span;
            // Each heading is a row of its own among the data rows: one cell across every
            // column (a spreadsheet gives the title block's texts room the same way).
            QStringList tableHeadings;
            // Steps back from the end past rows of fewer than two cells, so lines after the data
            // cannot be taken for headings.
            qsizetype lastData = table.size() - 1;
            while (lastData > 0 && table[lastData].size() < 2)
                --lastData;
            // From the header row, found by pointer difference, to the last data row, a heading is
            // one cell at column 0 spanning the full width.
            for (qsizetype r = header - table.constData(); r <= lastData; ++r) {
                const ReportTableRow &row = table[r];
                if (row.size() == 1 && row[0].column == 0 && row[0].span == columns)
                    tableHeadings.append(row[0].text);
            }
            EXPECT_EQ(tableHeadings.join(u'|').toStdString(), headings.join(u'|').toStdString());
            if (format.format == ZorExportFormat::Xls) {
                // Both lines of the two-line headers show: the row is two lines high.
                QList<double> heights;
                WorkbookTable(file, &heights);
                // In the workbook the header row must be at least 30 high, enough for both lines
                // of a two-line header.
                EXPECT_GE(heights.value(header - table.constData()), 30.0);
            }

            // Each header stands over exactly the columns of its data (a spreadsheet leaves
            // an empty cell out).
            for (const HeaderOver &over : view.headers) {
                SCOPED_TRACE(over.header);
                // Finds the header by text. Its span must equal the number of fields under it, and
                // each column's cell must match, where a missing cell counts as empty text and a
                // present cell spans one column.
                const auto label = std::find_if(header->cbegin(), header->cend(), [&](const ReportTableCell &cell) {
                    return SameCellText(cell.text, QString::fromLatin1(over.header));
                });
                ASSERT_NE(label, header->cend());
                const QStringList expected = over.data(sample);
                EXPECT_EQ(label->span, expected.size());
                for (int k = 0; k < expected.size(); ++k) {
                    const ReportTableCell *cell = CellAt(*parameter, label->column + k);
                    const QString text = cell ? cell->text : QString();
                    EXPECT_TRUE(!cell || cell->span == 1);
                    EXPECT_TRUE(SameCellText(text, expected[k]))
                        << "column " << label->column + k << ": " << text.toStdString() << " | "
                        << expected[k].toStdString();
                }
            }
        }
    }
}

TEST_F(PrmReportTest, ExportAsksWithTheDefaultNameAndForcesTheExtension)
{
    // The save dialog is answered with "chosen.txt". The export appends ".pdf" anyway and suggests
    // "K730PROJECT Parameters.pdf".
    ScopedSaveFileAnswerer files;
    files.answer(dir.filePath("chosen.txt"));
    TParameterOverview page;
    page.RefreshAfterTableRebuild();
    ZorExportOptions options;
    options.folder = dir.path();
    const ZorReportResult result = page.ExportClick(ZorExportFormat::Pdf, options);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(files.requests().size(), 1);
    EXPECT_EQ(QFileInfo(files.requests()[0].suggestedPath).fileName(), "K730PROJECT Parameters.pdf");
    EXPECT_EQ(result.files, QStringList{dir.filePath("chosen.txt.pdf")});
}

TEST_F(PrmReportTest, ExportStartsInTheProjectsFolderElseTheLastOneElseHome)
{
    TParameterOverview page;
    page.RefreshAfterTableRebuild();
    // Each call's save dialog is cancelled by the answerer. The lambda returns the folder of the
    // suggested path.
    const auto suggestedFolder = [&page] {
        ScopedSaveFileAnswerer save; // cancelled
        page.ExportClick(ZorExportFormat::Pdf);
        return QFileInfo(save.requests().value(0).suggestedPath).absolutePath();
    };
    // Order of precedence: with no remembered folder and no project, home; a remembered folder
    // next; the project file's folder above both.
    RememberDialogFolder({});
    CurrentFileName.clear();
    EXPECT_EQ(suggestedFolder(), QDir::homePath());
    RememberDialogFolder(dir.filePath("last.pdf"));
    EXPECT_EQ(suggestedFolder(), dir.path());
    QDir(dir.path()).mkdir("project");
    CurrentFileName = dir.filePath("project/pump.K730Proj");
    EXPECT_EQ(suggestedFolder(), dir.filePath("project"));
    // Restores the globals changed above.
    CurrentFileName.clear();
    RememberDialogFolder({});
}

TEST_F(PrmReportTest, FailuresReachTheUser)
{
    ZorExportOptions options;
    options.askFileName = false;
    // The folder does not exist, so the write fails and the user gets exactly one Error message.
    options.fileName = dir.filePath("missing/folder/report.pdf");
    const ZorReportResult result = ExportParameterReport(CurrentParameterReportData(ofmProgram, {}), ZorExportFormat::Pdf,
                                                         nullptr, options);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("An error occurred during export of the report !"));
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
}

TEST_F(PrmReportTest, MailHandsThePdfToTheMailProgram)
{
    // The fake program leaves its arguments in args.txt in the same folder. SetMailProgram returns
    // the previous program, which is put back at the end.
    const QString script = WriteFakeMailProgram(dir.path());
    ASSERT_FALSE(script.isEmpty());
    const QString argsFile = dir.filePath("args.txt");
    const QString previous = SetMailProgram(script);
    TParameterOverview page;
    page.RefreshAfterTableRebuild();
    const ZorReportResult sent = page.btnEmailClick();
    EXPECT_TRUE(sent.ok);
    // The sight is taken once and checked after each hand-over.
    const auto mailShows = MailCommandSightOf(page.CreateMail, page.MAILSTAT);
    EXPECT_TRUE(MailHandOverEnded(mailShows));
    QString args = QString::fromUtf8(ReadAll(argsFile));
    const QString attachment = sent.files.value(0);
    EXPECT_EQ(QFileInfo(attachment).fileName(), "K730PROJECT Parameters.pdf");
    EXPECT_TRUE(args.contains(attachment)) << args.toStdString();
    EXPECT_TRUE(ReadAll(attachment).startsWith("%PDF"));
    EXPECT_TRUE(messages.texts().isEmpty());
    // With an empty subject, no --subject argument is passed.
    EXPECT_FALSE(args.contains("--subject"));

    // What the user typed on the e-mail page goes into the mail.
    page.MailTo->setText(" service@plant.example ");
    page.MailSubject->setText("Pump 3 settings");
    page.MailMessage->setPlainText("As discussed.");
    EXPECT_TRUE(page.CreateMailClick().ok);
    EXPECT_TRUE(MailHandOverEnded(mailShows));
    args = QString::fromUtf8(ReadAll(argsFile));
    EXPECT_TRUE(args.contains("--subject\nPump 3 settings\n")) << args.toStdString();
    EXPECT_TRUE(args.contains("--body\nAs discussed.\n")) << args.toStdString();
    EXPECT_TRUE(args.contains("mailto:service@plant.example")) << args.toStdString();

    // A missing mail program fails the hand-over with one message.
    SetMailProgram(dir.filePath("no-such-mailer"));
    EXPECT_FALSE(page.CreateMailClick().ok);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join("|").toStdString();
    EXPECT_EQ(messages.texts()[0], "E-Mail function [MAPI] is not available.");
    SetMailProgram(previous);
}

TEST_F(PrmReportTest, PreviewShowsTheReportOfTheCurrentView)
{
    TParameterOverview page;
    page.RefreshAfterTableRebuild();
    // The preview follows the Modified view. Its dialog is closed in the callback, and the report
    // data keeps that view's mode and its two rows.
    page.ModifiedParametersClick();
    QString shownTitle;
    WhenModal<QDialog>([&](QDialog *preview) {
        shownTitle = preview->windowTitle();
        preview->close();
    });
    EXPECT_TRUE(page.Preview_reportClick().ok);
    EXPECT_FALSE(shownTitle.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(page.reportData().mode, ofmModified);
    EXPECT_EQ(Parameters(page.reportData().rows).size(), 2);
}

// Every cell of the workbook shows its text whole, and the title block reads as the HTML's,
// label beside value.
TEST_F(PrmReportTest, TheWorkbookShowsEveryTextWhole)
{
    // For both views, the workbook's first rows must read like the HTML's "info" table, non-empty
    // cell texts joined by spaces.
    for (const uint8_t mode : {ofmProgram, ofmComparison}) {
        SCOPED_TRACE(mode == ofmProgram ? "program view" : "comparison view");
        const TParameterReportData data = CurrentParameterReportData(mode, {}, {DriveModelCode, SelectedSoftwareVersion});
        const QString workbook = Export(ZorExportFormat::Xls, data);
        const QList<ReportTableRow> sheet = WorkbookTable(workbook);
        ExpectEveryWorkbookCellShowsWhole(workbook);

        const QString html = Export(ZorExportFormat::Html, data);
        QStringList expected;
        for (const ReportTableRow &row : HtmlTable(html, QStringLiteral("info"))) {
            QStringList texts;
            for (const ReportTableCell &cell : row)
                texts << cell.text;
            expected << texts.join(u' ');
        }
        ASSERT_GT(expected.size(), 3);
        QStringList titleBlock;
        for (qsizetype r = 0; r < expected.size(); ++r) {
            QStringList texts;
            // value(r) gives an empty row when the sheet is shorter, so a missing line compares as
            // an empty string.
            for (const ReportTableCell &cell : sheet.value(r))
                if (!cell.text.isEmpty())
                    texts << cell.text;
            titleBlock << texts.join(u' ');
        }
        // The two exports were made a moment apart.
        static const QRegularExpression clock(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
        // Clock times are masked because the two exports differ only by when they were made.
        EXPECT_EQ(titleBlock.join(u'|').replace(clock, QStringLiteral("hh:mm:ss")).toStdString(),
                  expected.join(u'|').replace(clock, QStringLiteral("hh:mm:ss")).toStdString());
    }
}

// The comparison view marks a drive value that differs from the program's on the page; each
// table export shades the same cells, and only those.
TEST_F(PrmReportTest, TheDriveValuesThatDifferAreShadedInEveryTableExport)
{
    // Makes the plain parameter's drive value differ, so the comparison view has at least one
    // shaded cell.
    SetParameterValue(ParameterList, plain, TransferColumn, false, Default(plain) + Currency::fromInt(2));
    const TParameterReportData data = CurrentParameterReportData(ofmComparison, {}, {DriveModelCode, SelectedSoftwareVersion});
    QStringList differing;
    for (const TParameterReportRow &row : data.rows)
        if (row.driveDiffers)
            differing << row.driveValue;
    ASSERT_FALSE(differing.isEmpty());
    // #ffff80 is the shade used for differing drive values.
    const QString marked = QColor(0xFF, 0xFF, 0x80).name();
    for (const TableFormat &format : TableFormats()) {
        SCOPED_TRACE(format.name);
        QStringList shaded;
        for (const ReportTableRow &row : format.read(Export(format.format, data)))
            for (const ReportTableCell &cell : row)
                if (cell.shade == marked)
                    shaded << cell.text;
        // Each table export shades exactly the differing drive values, in row order, and nothing
        // else.
        EXPECT_EQ(shaded.join(u'|').toStdString(), differing.join(u'|').toStdString());
    }
}
