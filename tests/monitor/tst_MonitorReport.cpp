// The monitor report: what its PDF says of the screen, the node column, the link label, the
// mail with its private attachment, and failures that are shown.

#include "DesktopUrl.h"
#include "MonitorFixture.h"
#include "OutlookMail.h"
#include "ReportTables.h"
#include "SaveFileDialog.h"
#include "TestSupport.h"
#include "VarDriveTexts.h"
#include "WaitingMailProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Fixture for the report tests. It adds a temporary folder for the report, script and argument
// files, and switches the number format to the US English locale. Texts such as "45.20" and
// "1,234.5" depend on that format.
class MonitorReportTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // Every test writes files into this folder, so a folder that could not be made stops the
        // test here rather than failing later at an export.
        ASSERT_TRUE(m_files.isValid());
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // Restores the default number format before the base teardown, so later tests do not
        // inherit the US English separators set in SetUp.
        InitNumberFormat();
        MonitorTest::TearDown();
    }
    // Exports the screen's report as PDF through its button and returns the PDF's text.
    QString ExportedText()
    {
        // The answerer supplies the path the save dialog would ask for, so it must be set before
        // ExportClick opens that dialog.
        ScopedSaveFileAnswerer save;
        save.answer(m_files.filePath(QStringLiteral("report.pdf")));
        const ZorReportResult result = moni->ExportClick(ZorExportFormat::Pdf);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        // QList::value returns an empty string when no file was written, so a failed export gives
        // an empty text instead of an out-of-range access.
        return PdfText(result.files.value(0));
    }
    static QString PdfText(const QString &file)
    {
        // The -layout option keeps a table row on one text line, so a row's label, signal name,
        // value and unit can be matched by one pattern. The "-" argument sends the text to
        // standard output.
        QString text = QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}));
        // Turns the fi and fl ligature characters (U+FB01, U+FB02) back into two plain letters, so
        // searches for words containing them still match the extracted text.
        return text.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    }
    static bool Holds(const QString &text, const QString &pattern)
    {
        // The pattern is a regular expression, so callers escape dots, as in "45\\.20", and use
        // \\s+ for the spacing that layout mode puts between columns.
        return text.contains(QRegularExpression(pattern));
    }

    QTemporaryDir m_files;
};

} // namespace

TEST_F(MonitorReportTest, ThePdfHoldsTheSignalsTheirValuesWithUnitsAndTheLinkState)
{
    StartDrive();
    GoOnline();
    sim.setReg(1, 9508, 4520); // 45.20 Hz
    sim.setReg(1, 9509, 2304); // 230.4 V
    CurrentProjectName = QStringLiteral("Pump station 4");
    CurrentUserName = QStringLiteral("Commissioning team");
    ProjectInfoLines[0].LINE = QStringLiteral("Raw water pump, north wall");
    ProjectInfoLines[1].LINE = QStringLiteral("Checked after the motor change");
    TMoni &moni = Show();
    // Slot 2 is never chosen, so the report must print it as "NOT USED" between the two chosen
    // signals.
    ChooseSignal(1, Signal(deiDemoMode1));
    ChooseSignal(3, Signal(deiOutputVoltage));
    QString text;
    // The callback returns false until both meters show the register values. The export only runs
    // once live readings are on screen and not the values from before the first poll.
    EXPECT_TRUE(RunMonitor([&] {
        if (moni.meter(1).V->value() != 45.2 || moni.meter(3).V->value() != 230.4)
            return false;
        text = ExportedText(); // while the meters show live values
        return true;
    }));
    // Without readable text every later check would fail with no hint, so an empty result stops
    // the test with the reason.
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the PDF";
    EXPECT_TRUE(text.contains(QStringLiteral("Monitor Report")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pump station 4")));
    EXPECT_TRUE(text.contains(QStringLiteral("Commissioning team")));
    EXPECT_TRUE(text.contains(QStringLiteral("Raw water pump, north wall")));
    EXPECT_TRUE(text.contains(QStringLiteral("Checked after the motor change")));
    EXPECT_TRUE(Holds(text, QStringLiteral("Signal 1:\\s+Output Frequency\\s+45\\.20\\s+Hz"))) << text.toStdString();
    // The trailing \\b stops "V" from matching the start of a longer word after the value.
    EXPECT_TRUE(Holds(text, QStringLiteral("Signal 3:\\s+Output Voltage\\s+230\\.4\\s+V\\b"))) << text.toStdString();
    EXPECT_TRUE(Holds(text, QStringLiteral("Signal 2:\\s+NOT USED")));
    EXPECT_TRUE(Holds(text, QStringLiteral("\\bONLINE\\b")));
    EXPECT_FALSE(text.contains(QStringLiteral("Network Node"))) << "a single drive has no node column";
    EXPECT_TRUE(Holds(text, QStringLiteral("1/1")));
    // answers collects the message boxes the screen raised; a good export must raise none.
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(MonitorReportTest, TheFieldsOfTheReport)
{
    // The unit text already starts with a space and the function adds another, so 45.2 with 2
    // decimals becomes "45.20" + " " + " Hz". With 1 decimal, 1234.5 gets the US thousands comma.
    // An empty unit still leaves the single trailing space.
    EXPECT_EQ(MonitorValueText(45.2, 2, QStringLiteral(" Hz")), QStringLiteral("45.20  Hz"));
    EXPECT_EQ(MonitorValueText(1234.5, 1, QStringLiteral(" V")), QStringLiteral("1,234.5  V"));
    EXPECT_EQ(MonitorValueText(0, 0, QString()), QStringLiteral("0 "));
    // Online wins over demo. "DEMO MODE" appears only when the screen is offline with demo on, and
    // "OFFLINE" only when both flags are off.
    const struct {
        bool online, demo;
        const char *label;
    } labels[] = {{false, true, "DEMO MODE"}, {true, true, "ONLINE"}, {true, false, "ONLINE"}, {false, false, "OFFLINE"}};
    for (const auto &c : labels)
        EXPECT_EQ(MonitorOnlineLabel(c.online, c.demo), QString::fromLatin1(c.label));
    ProjectInfoLines[2].LINE = QStringLiteral("third");
    // The information block keeps empty lines before the last line that has text. With only the
    // third line set, the list is two empty strings followed by "third". Once that line is cleared
    // too, the list is empty.
    EXPECT_EQ(Show().ReportData().infoLines, (QStringList{QString(), QString(), "third"}));
    ProjectInfoLines[2].LINE.clear();
    EXPECT_TRUE(Show().ReportData().infoLines.isEmpty()) << "an empty information block";
}

TEST_F(MonitorReportTest, OnANetworkTheNodesArePrinted)
{
    // Nodes 4 and 9 are scanned and the drive address is 9. Meter 1 keeps node 9 while meter 2 is
    // moved to node 4. The report prints each node with three digits, as "Node 009".
    ChooseMultiDrop();
    Scanned({4, 9});
    DriveAddress = 9;
    TMoni &moni = Show();
    ChooseNode(2, 4);
    // Demo mode is only offered when the screen was opened offline. The second click switches it
    // off again once the PDF has been exported with the "DEMO MODE" label.
    OpenedOffline = true;
    moni.DemoModeClick();
    const QString text = ExportedText();
    moni.DemoModeClick();
    EXPECT_TRUE(text.contains(QStringLiteral("Network Node")));
    EXPECT_TRUE(Holds(text, QStringLiteral("Signal 1:.*Node 009")));
    EXPECT_TRUE(Holds(text, QStringLiteral("Signal 2:.*Node 004")));
    EXPECT_TRUE(Holds(text, QStringLiteral("\\bDEMO MODE\\b")));
}

TEST_F(MonitorReportTest, TheMailedPdfLiesInAPrivateFolderAndLaterPdfsOpen)
{
    // The script writes every argument it receives on its own line into args.txt, so the test can
    // check what the screen handed to the mail program.
    const QString script = m_files.filePath(QStringLiteral("mailer.sh"));
    const QString argsFile = m_files.filePath(QStringLiteral("args.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n").arg(argsFile).toUtf8());
    }
    // The script needs the owner's execute bit, or starting the mail program would fail like the
    // missing program checked at the end.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The previous mail program is kept and put back at the end, so later tests see the original
    // setting.
    const QString previous = SetMailProgram(script);
    TMoni &moni = Show();
    ScopedUrlOpenRecorder opened;
    ScopedSaveFileAnswerer save;
    save.answer(m_files.filePath(QStringLiteral("before.pdf")));
    EXPECT_TRUE(moni.ExportClick(ZorExportFormat::Pdf).ok);
    // An export made before any mail opens no file afterwards.
    EXPECT_TRUE(opened.urls().isEmpty());

    moni.EmailSubject = QStringLiteral("Monitor values");
    const ZorReportResult sent = moni.CreateMailClick();
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();
    EXPECT_TRUE(MailHandOverEnded(MailCommandSightOf(moni.CreateMail, moni.MAILSTAT)));
    const QString attachment = sent.files.value(0);
    EXPECT_EQ(QFileInfo(attachment).fileName(), QStringLiteral("K730PROJECT Monitor.pdf"));
    const QFileInfo folder(QFileInfo(attachment).absolutePath());
    // The attachment lies outside the shared temporary folder, in a folder without any group or
    // other read and write bits.
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(TempFolderPath()).absoluteFilePath());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions()) << "only the user can read the attachment's folder";
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QString handed = QString::fromUtf8(args.readAll());
    EXPECT_TRUE(handed.contains(attachment)) << handed.toStdString();
    EXPECT_TRUE(handed.contains(QStringLiteral("Monitor values"))) << handed.toStdString();
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();

    // After a mail has been created, the next export opens its PDF: exactly one URL, the after.pdf
    // just saved.
    save.answer(m_files.filePath(QStringLiteral("after.pdf")));
    EXPECT_TRUE(moni.ExportClick(ZorExportFormat::Pdf).ok);
    ASSERT_EQ(opened.urls().size(), 1);
    EXPECT_EQ(opened.urls()[0].toLocalFile(), m_files.filePath(QStringLiteral("after.pdf")));

    // A mail program that cannot start is told, not swallowed.
    SetMailProgram(m_files.filePath(QStringLiteral("no-such-mailer")));
    // A program that cannot start makes CreateMailClick fail. It shows exactly one error text and
    // sets the mail status back to "-".
    EXPECT_FALSE(moni.CreateMailClick().ok);
    EXPECT_EQ(answers.texts(), QStringList{"E-Mail function [MAPI] is not available."});
    EXPECT_EQ(moni.MAILSTAT->text(), QStringLiteral("-"));
    SetMailProgram(previous);
}

TEST_F(MonitorReportTest, AnExportThatFailsIsShown)
{
    TMoni &moni = Show();
    // The "missing" folder is never created, so writing fails in every format. Clearing answers
    // each round means each round must add exactly one error message.
    for (ZorExportFormat format : {ZorExportFormat::Pdf, ZorExportFormat::Html, ZorExportFormat::Jpeg}) {
        answers.clear();
        ScopedSaveFileAnswerer save;
        save.answer(m_files.filePath(QStringLiteral("missing/report")));
        EXPECT_FALSE(moni.ExportClick(format).ok);
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("An error occurred during export of the report !")));
        EXPECT_EQ(answers.requests()[0].kind, MessageKind::Error);
    }
    // Every button of the page writes its format's file.
    ASSERT_EQ(moni.ExportButtons.size(), int(std::size(kAllExportFormats)));
    QDir().mkpath(m_files.filePath(QStringLiteral("all")));
    for (const auto &[format, button] : moni.ExportButtons.asKeyValueRange()) {
        ScopedSaveFileAnswerer save;
        // Each file is named after its button's text inside the "all" folder. WithReportExtension
        // adds the format's extension before the existence check.
        const QString path = m_files.filePath(QStringLiteral("all/") + button->text());
        save.answer(path);
        button->click();
        EXPECT_TRUE(QFile::exists(WithReportExtension(path, format))) << button->text().toStdString();
    }
    // answers was last cleared in the JPEG failure round, so the one request left is that error.
    // None of the button clicks may add another.
    EXPECT_EQ(answers.requests().size(), 1) << "only the failed export was told";
}

// The workbook of a screen without a table of rows: each text shows whole beside the next.
TEST_F(MonitorReportTest, TheWorkbookShowsEveryTextWhole)
{
    StartDrive();
    GoOnline();
    sim.setReg(1, 9508, 4520); // 45.20 Hz
    CurrentProjectName = QStringLiteral("Pump station 4");
    CurrentUserName = QStringLiteral("Commissioning team");
    ProjectInfoLines[0].LINE = QStringLiteral("Raw water pump, north wall");
    TMoni &moni = Show();
    ChooseSignal(1, Signal(deiDemoMode1));
    ChooseSignal(3, Signal(deiOutputVoltage));
    const QString file = m_files.filePath(QStringLiteral("report.xlsx"));
    EXPECT_TRUE(RunMonitor([&] {
        ScopedSaveFileAnswerer save;
        save.answer(file);
        // The callback returns true on its first run, so exactly one workbook is written.
        const ZorReportResult result = moni.ExportClick(ZorExportFormat::Xls);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        return true;
    }));
    const QList<ReportTableRow> sheet = WorkbookTable(file);
    ASSERT_GT(sheet.size(), 4);
    // The project row is found by its first cell "Project:" rather than by its position. Its
    // second cell must hold the project name.
    const auto project = std::find_if(sheet.cbegin(), sheet.cend(), [](const ReportTableRow &row) {
        return row.value(0).text == QStringLiteral("Project:");
    });
    ASSERT_NE(project, sheet.cend());
    EXPECT_EQ(project->value(1).text, QStringLiteral("Pump station 4"));
    ExpectEveryWorkbookCellShowsWhole(file);
}

// Create E-Mail pressed again while the mail program still takes the first report.
TEST_F(MonitorReportTest, CreateMailPressedAgainWhileTheMailProgramWaitsStartsNothing)
{
    TMoni &moni = Show();
    // Passes the button, the status label and the status text expected while the mail program
    // still waits.
    ExpectMailButtonOneAtATime(moni.CreateMail, moni.MAILSTAT, QStringLiteral("Opening e-mail client..."));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}
