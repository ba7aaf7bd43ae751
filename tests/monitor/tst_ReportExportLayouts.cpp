// The table exports of every report (workbook, HTML, RTF) read back cell by cell and held
// against the printed page: texts that stand over one another on the page share a column,
// texts side by side stand in one row in their order, each value beside its label. What is
// expected comes from where the report engine put each text on the page.

#include "TrendRecorderFixture.h"

#include "MonitorReport.h"
#include "PrmReport.h"
#include "ReportTables.h"
#include "StatusReport.h"

#include <QHash>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// A text as the page shows it; page and rect say where.
struct PageText {
    QString text;
    int page = 0;
    QRectF rect;
};

// A text of the export: its row and cell.
struct ExportedAt {
    qsizetype row = -1;
    ReportTableCell cell;
    bool found() const { return row >= 0; }
};

// The engine's own slack: a text placed this little off a column's edge still belongs to it.
constexpr double kSlack = 3.0;

// Both middles lie within the other's height: the two stand on one line of the page.
bool SideBySide(const PageText &a, const PageText &b)
{
    auto inside = [](const QRectF &r, double y) { return r.top() < y && y < r.bottom(); };
    return a.page == b.page && inside(a.rect, b.rect.center().y()) && inside(b.rect, a.rect.center().y());
}

// b stands below a, starting within a's width.
bool Under(const PageText &b, const PageText &a)
{
    const bool below = b.page > a.page || (b.page == a.page && b.rect.top() >= a.rect.bottom() - 0.5);
    return below && b.rect.left() >= a.rect.left() - kSlack && b.rect.left() < a.rect.right() - kSlack;
}

// The exported texts of the page: those of the bands the row writers take (title, the
// first page header, every row, the last footer), of the kinds given.
QList<PageText> PageTexts(const ZorPreparedReport &prepared, const QList<ZorBandKind> &kinds)
{
    const std::vector<const ZorPlacedBand *> flow = prepared.flow();
    QList<PageText> texts;
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        for (const ZorPlacedBand &band : prepared.pages[p].bands) {
            if (!kinds.contains(band.kind) || std::find(flow.cbegin(), flow.cend(), &band) == flow.cend())
                continue;
            for (const ZorReportObject &o : band.objects) {
                const QString text = o.plainText().simplified();
                if (o.kind == ZorObjectKind::Text && o.visible && !o.pageOnly && !text.isEmpty())
                    texts.append({text, int(p), o.rect});
            }
        }
    }
    return texts;
}

// Finds every page text in the export: a text the page holds once by its text, any other by
// the text left of it on its line, whose next filled cell it must be.
QList<ExportedAt> FindInExport(const QList<PageText> &texts, const QList<ReportTableRow> &table)
{
    QHash<QString, int> onPage;
    for (const PageText &t : texts)
        ++onPage[t.text];
    // The cells a text can match (SameCellText), looked up instead of compared one by one: a
    // table of thousands of rows is read against thousands of texts.
    struct CellPlace {
        qsizetype row, position;
        bool operator<(const CellPlace &other) const
        {
            return row != other.row ? row < other.row : position < other.position;
        }
    };
    QHash<QString, QList<CellPlace>> cellsByText;
    QHash<double, QList<CellPlace>> cellsByNumber;
    const auto numberOf = [](const QString &simplified, double &value) {
        bool number = false;
        value = simplified.toDouble(&number);
        value = value == 0 ? 0.0 : value; // -0 and 0 are one number
        return number && value == value;  // NaN equals nothing
    };
    for (qsizetype r = 0; r < table.size(); ++r) {
        for (qsizetype p = 0; p < table[r].size(); ++p) {
            const QString text = table[r][p].text.simplified();
            cellsByText[text].append({r, p});
            double value = 0;
            if (numberOf(text, value))
                cellsByNumber[value].append({r, p});
        }
    }
    QList<ExportedAt> at(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (onPage.value(texts[i].text) != 1)
            continue;
        const QString text = texts[i].text.simplified();
        QList<CellPlace> matches = cellsByText.value(text);
        double value = 0;
        if (numberOf(text, value))
            matches += cellsByNumber.value(value);
        std::sort(matches.begin(), matches.end());
        matches.erase(std::unique(matches.begin(), matches.end(),
                                  [](const CellPlace &a, const CellPlace &b) { return !(a < b) && !(b < a); }),
                      matches.end());
        for (const CellPlace &place : matches) {
            EXPECT_FALSE(at[i].found()) << "exported twice: " << texts[i].text.toStdString();
            at[i] = {place.row, table[place.row][place.position]};
        }
        EXPECT_TRUE(at[i].found()) << "not exported: " << texts[i].text.toStdString();
    }
    // The text just left of each one on its line of the page.
    QList<qsizetype> leftOf(texts.size(), -1);
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = 0; j < texts.size(); ++j)
            if (SideBySide(texts[i], texts[j]) && texts[j].rect.left() < texts[i].rect.left()
                && (leftOf[i] < 0 || texts[j].rect.left() > texts[leftOf[i]].rect.left()))
                leftOf[i] = j;
    for (bool more = true; more;) {
        more = false;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const qsizetype left = leftOf[i];
            if (at[i].found() || left < 0 || !at[left].found())
                continue;
            const ReportTableRow &row = table[at[left].row];
            for (const ReportTableCell &cell : row)
                if (cell.column > at[left].cell.column && !cell.text.simplified().isEmpty()) {
                    EXPECT_TRUE(SameCellText(cell.text, texts[i].text))
                        << "beside " << texts[left].text.toStdString() << ": " << cell.text.toStdString()
                        << " in place of " << texts[i].text.toStdString();
                    at[i] = {at[left].row, cell};
                    more = true;
                    break;
                }
        }
    }
    return at;
}

// The export laid out as its page: side by side in one row in their order, each the next
// filled cell after the text left of it; a text under another within the other's columns;
// columns in the order of the texts' left edges.
void ExpectTheExportFollowsThePage(const QList<PageText> &texts, const QList<ReportTableRow> &table)
{
    const QList<ExportedAt> at = FindInExport(texts, table);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!at[i].found()) {
            ADD_FAILURE() << "not found: " << texts[i].text.toStdString();
            continue;
        }
        for (qsizetype j = 0; j < texts.size(); ++j) {
            if (i == j || !at[j].found())
                continue;
            const PageText &a = texts[i], &b = texts[j];
            const ReportTableCell &ca = at[i].cell, &cb = at[j].cell;
            const auto pair = [&] { return a.text.toStdString() + " | " + b.text.toStdString(); };
            if (SideBySide(a, b) && a.rect.left() < b.rect.left()) {
                EXPECT_EQ(at[i].row, at[j].row) << "side by side: " << pair();
                EXPECT_LE(ca.column + ca.span, cb.column) << "side by side: " << pair();
            }
            if (Under(b, a)) {
                EXPECT_GE(cb.column, ca.column) << "under: " << pair();
                EXPECT_LT(cb.column, ca.column + ca.span) << "under: " << pair();
            }
            if (a.rect.left() + kSlack < b.rect.left()) {
                EXPECT_LE(ca.column, cb.column) << "left of: " << pair();
            }
        }
    }
}

// A screen's values as the demonstration shows them.
TMonitorReportData MonitorData()
{
    TMonitorReportData data;
    data.projectName = QStringLiteral("Pump station 4");
    data.userName = QStringLiteral("Commissioning team");
    data.infoLines = {QStringLiteral("Raw water pump, north wall"), QStringLiteral("Checked after the motor change")};
    data.signalTexts = {QStringLiteral("Output Frequency"), QStringLiteral("Output Current"),
                        QStringLiteral("Output Voltage"), QStringLiteral("DC Bus Voltage")};
    data.valueTexts = {MonitorValueText(45.2, 2, QStringLiteral(" Hz")), MonitorValueText(12.5, 1, QStringLiteral(" A")),
                       MonitorValueText(230.4, 1, QStringLiteral(" V")), MonitorValueText(540, 0, QStringLiteral(" V DC"))};
    data.onlineLabel = MonitorOnlineLabel(false, true);
    data.footer = QString::fromLatin1(kMonitorReportFooter);
    return data;
}

TStatusReportData StatusData()
{
    TStatusReportData data;
    for (const char *lit : {"READY", "RUN", "FWD", "S1", "S3", "R1A"})
        data.leds.insert(QString::fromLatin1(lit), true);
    const std::pair<const char *, const char *> texts[] = {
        {"U01", "50.00"}, {"EXT1", "Hz"},   {"U02", "49.80"},   {"EXT2", "Hz"},     {"U03", "12.5"},
        {"EXT3", "A"},    {"U04", "380"},   {"EXT4", "V"},      {"U05", "540"},     {"EXT5", "V DC"},
        {"FLTCODE", "No Fault"},            {"AI1_V", "7.5"},   {"AI1_PCT", "75.0"}, {"AI1_MA", "16.0"},
        {"AI2_V", "5.0"}, {"AI2_PCT", "50.0"}, {"AI2_MA", "10.0"},
    };
    for (const auto &[name, text] : texts)
        data.texts.insert(QString::fromLatin1(name), QString::fromLatin1(text));
    data.onlineText = QStringLiteral("DEMO MODE");
    data.projectName = QStringLiteral("Pump station 4");
    data.userName = QStringLiteral("Commissioning team");
    data.infoLines = {QStringLiteral("Raw water pump, north wall")};
    data.footer = QString::fromLatin1(kStatusReportFooter);
    return data;
}

class ReportExportLayoutTest : public TrendRecorderTest {
protected:
    void SetUp() override
    {
        TrendRecorderTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReportExportLayoutTest, EveryTableExportIsLaidOutAsItsPage)
{
    const TMonitorReportData monitor = MonitorData();
    const TStatusReportData status = StatusData();
    const TParameterReportData parameters = CurrentParameterReportData(ofmProgram, {});
    const auto firstParameter = std::find_if(parameters.rows.cbegin(), parameters.rows.cend(),
                                             [](const TParameterReportRow &row) { return !row.heading; });
    ASSERT_NE(firstParameter, parameters.rows.cend());
    const QString firstNumber = firstParameter->number;
    // The trend recorder's demonstration, read at the cursor.
    Open(true);
    trender->DemoModeClick();
    ASSERT_TRUE(WaitUntil([&] { return trender->OSC1->pointCount() >= 3; }));
    trender->StopBClick();
    trender->CursorModeOn1Click();
    const QList<ZorBandKind> everyBand{ZorBandKind::ReportTitle, ZorBandKind::PageHeader, ZorBandKind::Data,
                                       ZorBandKind::PageFooter};
    const struct {
        const char *name;
        std::function<void(ZorReport &)> build;
        QList<ZorBandKind> bands;    // those laid out as a table in every export
        QString htmlTable;           // the class of its HTML table
        QList<std::pair<QString, QString>> headings; // a heading and a text under it on the page
    } reports[] = {
        {"Monitor", [&](ZorReport &r) { BuildMonitorReport(r, monitor); }, everyBand, QStringLiteral("info"),
         {{"Monitor Signal", "Output Frequency"}, {"Signal Value", monitor.valueTexts[0]}}},
        {"Status", [&](ZorReport &r) { BuildStatusReport(r, status); }, everyBand, QStringLiteral("info"),
         {{"Status", "Ready"}, {"Signals", "Frequency Reference"}, {"Digital Inputs", "S1"},
          {"Digital Outputs", "R1A"}, {"Analog I/O", "Terminal AI2"}, {"Analog I/O", "10.0 mA"},
          {"Analog I/O", "7.5 V"}}},
        {"Trend", [&](ZorReport &r) { trender->BuildTrendReport(r); }, everyBand, QStringLiteral("info"),
         {{"Signals", "1:"}, {"Cursor", trender->SC[0]->text()}}},
        // Its title block stays lines of texts beside the table.
        {"Parameters", [&](ZorReport &r) { BuildParameterReport(r, parameters); },
         {ZorBandKind::PageHeader, ZorBandKind::Data}, QStringLiteral("rows"),
         {{"Parameter", firstNumber}}},
    };
    const struct {
        const char *name;
        ZorExportFormat format;
        std::function<QList<ReportTableRow>(const QString &file, const QString &htmlTable)> read;
    } formats[] = {
        {"XLSX", ZorExportFormat::Xls, [](const QString &file, const QString &) { return WorkbookTable(file); }},
        {"HTM", ZorExportFormat::Html, [](const QString &file, const QString &table) { return HtmlTable(file, table); }},
        {"RTF", ZorExportFormat::Rtf, [](const QString &file, const QString &) { return RtfTable(file); }},
    };
    for (const auto &report : reports) {
        SCOPED_TRACE(report.name);
        ZorReport built;
        report.build(built);
        ZorPreparedReport prepared;
        QString error;
        ASSERT_TRUE(built.prepare(prepared, &error)) << error.toStdString();
        const QList<PageText> texts = PageTexts(prepared, report.bands);
        ASSERT_GT(texts.size(), 10);
        for (const auto &[heading, data] : report.headings) {
            const auto find = [&](const QString &text) {
                return std::find_if(texts.cbegin(), texts.cend(), [&](const PageText &t) { return t.text == text.simplified(); });
            };
            ASSERT_NE(find(heading), texts.cend()) << heading.toStdString();
            ASSERT_NE(find(data), texts.cend()) << data.toStdString();
            EXPECT_TRUE(Under(*find(data), *find(heading))) << heading.toStdString() << " over " << data.toStdString();
        }
        for (const auto &format : formats) {
            SCOPED_TRACE(format.name);
            const QString file = dir.filePath(QStringLiteral("%1%2").arg(QString::fromLatin1(report.name), ReportExtension(format.format)));
            const ZorReportResult result = ExportPreparedReport(prepared, format.format, file);
            ASSERT_TRUE(result.ok) << result.error.toStdString();
            QList<ReportTableRow> table = format.read(result.files.value(0), report.htmlTable);
            // From the page's first text on: a workbook has the parameters' title block above.
            while (!table.isEmpty() && std::none_of(table.first().cbegin(), table.first().cend(), [&](const ReportTableCell &cell) {
                       return SameCellText(cell.text, texts.first().text);
                   }))
                table.removeFirst();
            ASSERT_FALSE(table.isEmpty());
            ExpectTheExportFollowsThePage(texts, table);
        }
    }
}
