// The PLC report: the function list, the contact symbols with the drive project's information,
// the ladder pages drawn as the grid draws its cells, the PDF export read back with pdftotext
// and pdftoppm, and the editor's report commands.

#include "PlcEditorFixture.h"

#include "ModalHelper.h"
#include "PlcBlocks.h"
#include "PlcPictures.h"
#include "PlcReport.h"
#include "SaveFileDialog.h"
#include "TestSupport.h"
#include "VarDrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QStyleOptionViewItem>

#include <cstdio>

using namespace Plc;

namespace {

// Fixture for the PLC report tests: it builds a small ladder program in the editor and gives
// helpers to find report objects and count ink pixels, while keeping the shared ProjectInfoLines
// untouched between tests.
class PlcReportTest : public PlcEditorTest {
protected:
    void SetUp() override
    {
        PlcEditorTest::SetUp();
        // ProjectInfoLines is global state, so a copy is taken before every line is cleared; only
        // the lines that Program() sets then reach the report, and TearDown() puts the saved copy
        // back.
        m_info = ProjectInfoLines;
        for (INFO_REC &line : ProjectInfoLines)
            line.LINE.clear();
        // K730_KEEP_REPORTS=1 keeps the exported report and its page images to look at.
        if (qEnvironmentVariableIsSet("K730_KEEP_REPORTS")) {
            // Without this the temporary directory and the PDF and PNG files written into it are
            // deleted when the test ends.
            m_dir.setAutoRemove(false);
            std::printf("report in %s\n", qPrintable(m_dir.path()));
        }
    }
    void TearDown() override
    {
        ProjectInfoLines = m_info;
        PlcEditorTest::TearDown();
    }
    // Every output file lives in the per-test temporary directory, so tests never write beside
    // each other.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A program of a few rungs, its symbols and the project texts; the grid drawn from it.
    TPlcGrid &Program()
    {
        // Each put() places one element in a rung and column of the grid; StoreTimer() attaches
        // settings to cell (1, 7) before that cell gets its element and symbol.
        put(1, 1, 0x10, 1, QStringLiteral("Start"));
        put(1, 2, Shape::Horizontal);
        put(1, 3, 0xA0, 3, QStringLiteral("Delay done"));
        TimerSettings timer;
        timer.number = 3;
        timer.mode = 2;
        timer.onBase = TimeBase::Seconds;
        timer.onPreset = ValueSetting::preset(30);
        timer.reset = {1, 2};
        EXPECT_TRUE(StoreTimer(timer, cell(1, 7)));
        put(1, 7, 0x20, 3, QStringLiteral("Delay"));
        put(2, 1, 0x40, 4);
        put(2, 7, 0x40, 9, QStringLiteral("Lamp"));
        put(12, 7, 0x20, 3);
        put(71, 1, 0x90, 3, QStringLiteral("Seventy-one"));
        put(71, 7, 0x10, 7);
        put(80, 1, 0x10, 2, QStringLiteral("Last input"));
        put(80, 7, 0xD0, 15, QStringLiteral("Flag"));
        // Contact symbols are filled apart from the grid cells, so the contacts page is checked
        // against data the ladder does not show.
        VarPlc.PlcContactSymbols[ContactRowI][1] = QStringLiteral("Start");
        VarPlc.PlcContactSymbols[ContactRowI][2] = QStringLiteral("Last input");
        VarPlc.PlcContactSymbols[ContactRowT][3] = QStringLiteral("Delay done");
        VarPlc.PlcContactSymbols[ContactRowD][1] = QStringLiteral("Edge");
        VarPlc.PlcContactSymbols[ContactRowM][15] = QStringLiteral("Last flag");
        VarPlc.PlcProjectName = QStringLiteral("Plant 7");
        VarPlc.PlcUserName = QStringLiteral("A. Engineer");
        ProjectInfoLines[0].LINE = QStringLiteral("Drive information line");
        ProjectInfoLines[2].LINE = QStringLiteral("after an empty one");
        Show();
        editor->grid().RedrawAll();
        return editor->grid();
    }

    // A row of -1 searches every band, otherwise only bands of that row; the first object with a
    // matching name in band order is returned.
    static const ZorReportObject *Find(const ZorPreparedPage &page, const QString &name, int row = -1)
    {
        for (const ZorPlacedBand &band : page.bands) {
            if (row >= 0 && band.row != row)
                continue;
            for (const ZorReportObject &o : band.objects)
                if (o.name == name)
                    return &o;
        }
        return nullptr;
    }
    static QString TextOf(const ZorPreparedPage &page, const QString &name, int row = -1)
    {
        const ZorReportObject *o = Find(page, name, row);
        return o ? o->text : QStringLiteral("<none>");
    }
    // Pixels in the rectangle that are clearly red, or dark (black ink).
    static int Count(const QImage &image, const QRect &rect, bool red)
    {
        // The rectangle is inclusive, because QRect::right() and bottom() are the last pixels
        // inside it; a 60 by 90 rect visits 5400 pixels.
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Pure red (255, 0, 0) counts only as red and black (0, 0, 0) only as dark; grey
                // anti-aliasing around 128 counts as neither.
                if (red ? c.red() > 150 && c.green() < 110 && c.blue() < 110
                        : c.red() < 110 && c.green() < 110 && c.blue() < 110)
                    ++count;
            }
        }
        return count;
    }

private:
    std::array<INFO_REC, ProjectInfoLineCount> m_info;
};

TEST_F(PlcReportTest, EveryPageIsFilledFromTheProgram)
{
    // The data is collected from the grid, laid out by BuildPlcReport() and prepared into pages:
    // the function list first, the contacts second, then one page per ladder page.
    const TPlcReportData data = CurrentPlcReportData(Program());
    ZorReport report;
    BuildPlcReport(report, data);
    ZorPreparedReport prepared;
    ASSERT_TRUE(report.prepare(prepared));
    ASSERT_EQ(prepared.pages.size(), size_t(2 + PlcLadderPageCount));

    const ZorPreparedPage &list = prepared.pages[0];
    EXPECT_EQ(TextOf(list, "ReportTitle"), QStringLiteral("PLC Report"));
    EXPECT_EQ(TextOf(list, "ProjectName"), QStringLiteral("Plant 7"));
    EXPECT_EQ(TextOf(list, "Username"), QStringLiteral("A. Engineer"));
    // The rows are expected in this order, independent of where the elements sit in the grid; the
    // second row has no symbol, so its Symbol text is empty.
    const QStringList functions = {"Q1 Coil", "M7 I-Coil", "M15 I-Coil", "T3 Timer"};
    const QStringList settings = {"Set Operation", "Internal Coil", "Pulse Operation",
                                  "On-delay timer mode 2, On: 30 sec., Reset: I, Input NO #2"};
    const QStringList symbols = {"Lamp", "", "Flag", "Delay"};
    ASSERT_EQ(data.rows.size(), functions.size());
    for (int r = 0; r < functions.size(); ++r) {
        EXPECT_EQ(TextOf(list, "Function", r), functions[r]);
        EXPECT_EQ(TextOf(list, "Settings", r), settings[r]);
        EXPECT_EQ(TextOf(list, "Symbol", r), symbols[r]);
    }

    const ZorPreparedPage &contacts = prepared.pages[1];
    EXPECT_EQ(TextOf(contacts, "S1"), QStringLiteral("Start"));
    EXPECT_EQ(TextOf(contacts, "S2"), QStringLiteral("Last input"));
    EXPECT_EQ(TextOf(contacts, "S3"), QString()) << "an empty entry prints nothing";
    EXPECT_EQ(TextOf(contacts, "T3"), QStringLiteral("Delay done"));
    EXPECT_EQ(TextOf(contacts, "M15"), QStringLiteral("Last flag"));
    EXPECT_EQ(TextOf(contacts, "D1"), QStringLiteral("Edge"));
    EXPECT_EQ(TextOf(contacts, "Q2"), QString());
    EXPECT_EQ(TextOf(contacts, "ProjectInformation"), QStringLiteral("Drive information line\r\rafter an empty one\r"));
    EXPECT_EQ(TextOf(contacts, "SLabel1"), QStringLiteral("I1:"));

    for (int page = 1; page <= PlcLadderPageCount; ++page) {
        // Ladder page n is prepared page 1 + n, after the function list and contacts pages.
        const ZorPreparedPage &ladder = prepared.pages[size_t(1 + page)];
        const ZorReportObject *picture = Find(ladder, QStringLiteral("Ladder%1").arg(page));
        ASSERT_NE(picture, nullptr) << page;
        // With scale factor PlcLadderPageScale, each ladder picture is 540 by 900 times that
        // scale.
        EXPECT_EQ(picture->picture.size(), QSize(540 * PlcLadderPageScale, 900 * PlcLadderPageScale));
        // Ladder page 1 is report page 3; the total is written as 10, so this assumes two fixed
        // pages plus PlcLadderPageCount ladder pages make ten.
        EXPECT_EQ(TextOf(ladder, "PageNumber"), QStringLiteral("%1/10").arg(page + 2));
        EXPECT_EQ(TextOf(ladder, "Footer"), QString::fromLatin1(kPlcReportFooter));
    }
    // Page index 9 is ladder page 8, and its title covers rungs 71 to 80, ten rungs per page.
    EXPECT_EQ(TextOf(prepared.pages[9], QStringLiteral("LadderTitle8")), QStringLiteral("Ladder: Rungs 71 - 80"));
}

TEST_F(PlcReportTest, AnEmptyProgram)
{
    Show();
    const TPlcReportData data = CurrentPlcReportData(editor->grid());
    EXPECT_TRUE(data.rows.isEmpty());
    ZorReport report;
    BuildPlcReport(report, data);
    ZorPreparedReport prepared;
    ASSERT_TRUE(report.prepare(prepared));
    EXPECT_EQ(prepared.pages.size(), size_t(2 + PlcLadderPageCount));
    // With no symbols set, the contact slot still exists and prints empty rather than missing.
    EXPECT_EQ(TextOf(prepared.pages[1], "S1"), QString());
    // Empty rungs still show their rails and numbers, and nothing else.
    const QImage page = BuildLadderPageImage(editor->grid(), 1, 1);
    // The left 60 pixels hold the rail and rung number, the right 60 the other rail; between them,
    // from 62 to 471, an empty page has no dark pixel at all.
    EXPECT_GT(Count(page, QRect(0, 0, 60, 90), false), 100) << "rail and rung number";
    EXPECT_GT(Count(page, QRect(480, 0, 60, 90), false), 100) << "right rail";
    EXPECT_EQ(Count(page, QRect(62, 0, 410, 900), false), 0);
}

TEST_F(PlcReportTest, LadderPagesShowTheCellsAsTheGridPaintsThem)
{
    TPlcGrid &grid = Program();
    const QImage page = BuildLadderPageImage(grid, 1, 1);
    ASSERT_EQ(page.size(), QSize(540, 900));
    // The grid's own delegate, painting an unselected cell.
    QAbstractItemView &view = *editor->PLCGRID;
    // These cells carry a contact, a contact with a symbol, the timer cell and a coil, so several
    // kinds of cell are compared.
    for (const auto &[rung, column] : {std::pair{1, 1}, std::pair{1, 3}, std::pair{1, 7}, std::pair{2, 7}}) {
        SCOPED_TRACE(QStringLiteral("rung %1 column %2").arg(rung).arg(column).toStdString());
        // The reference cell starts white in RGB32, and the page crop is converted to the same
        // format so the images compare pixel for pixel.
        QImage painted(PlcCellWidth, PlcCellHeight, QImage::Format_RGB32);
        painted.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = painted.rect();
        option.font = QFont();
        option.state = QStyle::State_Enabled;
        QPainter painter(&painted);
        view.itemDelegate()->paint(&painter, option, view.model()->index(rung - 1, column));
        painter.end();
        // Model row rung - 1 and model column column map to the page at those multiples of the
        // cell size, so the page keeps the grid's layout including its first column.
        const QImage crop = page.copy(PlcCellWidth * column, PlcCellHeight * (rung - 1), PlcCellWidth, PlcCellHeight);
        EXPECT_EQ(crop.convertToFormat(QImage::Format_RGB32), painted);
    }

    // Rung 80 is the last rung of page 8 and red; rung 71 its first and black.
    const QImage last = BuildLadderPageImage(grid, 8, 1);
    // Rung 80 is the tenth row of page 8, nine rows of 90 pixels below rung 71 at the top.
    const QRect label71(60, 0, 60, 20), label80(60, 810, 60, 20);
    EXPECT_GT(Count(last, label80, true), 10);
    EXPECT_GT(Count(last, label71, false), 10);
    EXPECT_EQ(Count(last, label71, true), 0);
    // The rung numbers beside the rail, in the rung's colour.
    EXPECT_GT(Count(last, QRect(0, 810 + 35, 30, 20), true), 5);
    EXPECT_EQ(Count(last, QRect(0, 35, 30, 20), true), 0);
}

TEST_F(PlcReportTest, PdfExportHoldsTheRowsAndShowsTheLadder)
{
    const TPlcReportData data = CurrentPlcReportData(Program());
    ZorExportOptions options;
    options.askFileName = false;
    options.fileName = path("plc.pdf");
    // askFileName is false, so the export writes straight to options.fileName without a dialog; an
    // empty answers list shows that no message was raised either.
    const ZorReportResult result = ExportPlcReportPdf(data, nullptr, options);
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_TRUE(answers.texts().isEmpty());

    // "-" sends the extracted text to standard output, and -layout keeps the words of one line
    // together.
    QString text = QString::fromUtf8(RunTool("pdftotext", {"-layout", path("plc.pdf"), "-"}));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the PDF";
    // The font's ligatures come back as single characters.
    text.replace(QChar(0xFB00), QStringLiteral("ff")).replace(QChar(0xFB01), QStringLiteral("fi"));
    text.replace(QChar(0xFB02), QStringLiteral("fl"));
    // pdftotext ends every page with a form feed, so ten of them mean ten pages.
    EXPECT_EQ(text.count(u'\f'), 10);
    for (const char *expected :
         {"PLC Report", "Plant 7", "A. Engineer", "Function", "Settings", "Symbol", "Q1 Coil", "Set Operation", "Lamp",
          "M15 I-Coil", "Pulse Operation", "T3 Timer", "On-delay timer mode 2, On: 30 sec., Reset: I, Input NO #2",
          "Digital Inputs", "Differential Contacts", "Last input", "Edge", "Project Information",
          "Drive information line", "Ladder: Rungs 1 - 10", "Ladder: Rungs 71 - 80", "10/10", kPlcReportFooter})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // The ladder pages as images: rails and elements in black, the even rungs' texts in red.
    for (const int pdfPage : {3, 10}) {
        SCOPED_TRACE(pdfPage);
        const QString prefix = path(QStringLiteral("page%1").arg(pdfPage));
        // Page 3 is the first ladder page and page 10 the last; -f and -l pick that one page, and
        // -singlefile writes it as prefix.png without a page suffix.
        RunTool("pdftoppm", {"-r", "100", "-f", QString::number(pdfPage), "-l", QString::number(pdfPage), "-png",
                             "-singlefile", path("plc.pdf"), prefix});
        const QImage image(prefix + ".png");
        ASSERT_FALSE(image.isNull()) << "pdftoppm could not render the page";
        // The body starts one twentieth down the page and spans nine tenths of its height.
        const QRect body(0, image.height() / 20, image.width(), image.height() * 9 / 10);
        EXPECT_GT(Count(image, body, false), 2000) << "the ladder is drawn";
        EXPECT_GT(Count(image, body, true), 20) << "red rung texts";
    }
}

TEST_F(PlcReportTest, TheEditorsReportCommands)
{
    Program();
    // The answerer replies to the save dialog with a set path and records what the editor
    // suggested.
    ScopedSaveFileAnswerer saves;
    saves.answer(path("from editor.pdf"));
    editor->command(QStringLiteral("PDF Format"))->trigger();
    ASSERT_EQ(saves.requests().size(), 1);
    // The suggested name is only checked; the file is written to the answered path, and a size
    // over 1000 bytes shows it was really written.
    EXPECT_EQ(QFileInfo(saves.requests()[0].suggestedPath).fileName(), QStringLiteral("K730PROJECT PLC.pdf"));
    EXPECT_TRUE(QFile(path("from editor.pdf")).size() > 1000);
    EXPECT_TRUE(answers.texts().isEmpty());

    // A failure is shown, never swallowed.
    saves.answer(path("missing/folder/report.pdf"));
    // The answered folder does not exist, so writing fails, and the error must come back as one
    // error message that starts with kReportExportErrorText.
    editor->command(QStringLiteral("PDF Format"))->trigger();
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].startsWith(QString::fromLatin1(kReportExportErrorText)));
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Error);

    // Print and Preview/Print open the preview, from which the report prints.
    for (const char *caption : {"Print PLC Report", "Preview/Print"}) {
        bool previewed = false;
        // The handler runs once the preview dialog is open modally; closing it lets trigger()
        // return.
        WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
            previewed = true;
            const QSize room = dialog->screen()->availableGeometry().size();
            EXPECT_LE(dialog->width(), room.width());
            EXPECT_LE(dialog->height(), room.height()) << "the preview fits on the screen";
            dialog->close();
        });
        editor->command(QString::fromLatin1(caption))->trigger();
        EXPECT_TRUE(previewed) << caption;
    }
    // Neither preview added a message; the only one is still the export error from before.
    EXPECT_EQ(answers.texts().size(), 1);
}

} // namespace
