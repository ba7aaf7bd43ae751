// The trend report: the views filled from what the screen shows (cursor values only in cursor
// mode, the comment lines, the link state, the node column on a multi-drop line), a PDF export
// read back with pdftotext, and export and mail failures shown to the user.

#include "TrendRecorderFixture.h"

#include "DesktopUrl.h"
#include "ModalHelper.h"
#include "OutlookMail.h"
#include "ReportInfo.h"
#include "TestSupport.h"
#include "UserInfo2.h"
#include "WaitingMailProgram.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Fixture for the trend report tests: it saves the shared ReportInfo and clears it before each
// test, then restores it after, so comment text set by one test does not reach the next; the other
// globals a test changes must be reset by that test itself.
class TrendReportTest : public TrendRecorderTest {
protected:
    void SetUp() override
    {
        TrendRecorderTest::SetUp();
        // Every export target and the fake mail program are written into this temporary folder, so
        // a folder that failed to be created would make the later checks meaningless.
        ASSERT_TRUE(dir.isValid());
        previousInformation = ReportInfo;
        ReportInfo = {};
    }
    void TearDown() override
    {
        // Restored before the base teardown, undoing the SetUp steps in reverse order.
        ReportInfo = previousInformation;
        TrendRecorderTest::TearDown();
    }

    // The report as it would print now, laid out.
    ZorPreparedReport Prepared()
    {
        // Builds a fresh report from the recorder's current state on each call, so a test can
        // change the screen and call this again to see the new values; more than one page is
        // reported as a failure.
        ZorReport report;
        trender->BuildTrendReport(report);
        ZorPreparedReport prepared;
        QString error;
        EXPECT_TRUE(report.prepare(prepared, &error)) << error.toStdString();
        EXPECT_EQ(prepared.pages.size(), 1u);
        return prepared;
    }
    static const ZorReportObject *View(const ZorPreparedReport &prepared, const QString &name)
    {
        // Searches every page, band and object, ignoring case, and returns the first match; when
        // nothing matches it records a non-fatal failure and returns null, which Text turns into
        // an empty string.
        for (const ZorPreparedPage &page : prepared.pages)
            for (const ZorPlacedBand &band : page.bands)
                for (const ZorReportObject &object : band.objects)
                    if (object.name.compare(name, Qt::CaseInsensitive) == 0)
                        return &object;
        ADD_FAILURE() << "no view " << name.toStdString();
        return nullptr;
    }
    static QString Text(const ZorPreparedReport &prepared, const QString &name)
    {
        const ZorReportObject *view = View(prepared, name);
        return view ? view->text : QString();
    }
    // A short live run on DC bus voltage (channel 1) and output current (channel 2).
    void RecordFromTheDrive(const QStringList &nodes = {}, bool multiDrop = false)
    {
        // With multiDrop set, nodes 1 and 2 are scanned before the window opens, and each channel
        // is then bound to its own node.
        StartDrive(nodes, multiDrop);
        if (multiDrop)
            ScannedNodes({1, 2});
        Open();
        // Both values are set on register node 1, so the single-drive run reads them from there.
        sim.setReg(1, RegisterOf(deiDcBusVoltage), 300);
        sim.setReg(1, RegisterOf(deiOutputCurrent), 123);
        Select(1, SignalOf(deiDcBusVoltage));
        Select(2, SignalOf(deiOutputCurrent));
        if (multiDrop) {
            SelectNode(1, 1);
            SelectNode(2, 2);
        }
        // Ten complete cycles give the chart and the cursor values recorded data to show.
        RunUntil([] { return CompleteCycles() >= 10; });
    }

    QTemporaryDir dir;
    QStringList comments;
    ReportInfoState previousInformation;
    // Records any URL the program asks to open, so the export test can check that nothing was
    // opened.
    ScopedUrlOpenRecorder opened;
};

TEST_F(TrendReportTest, CursorValuesOnlyInCursorMode)
{
    // Before cursor mode is switched on, every channel's cursor value view reads "-", not a
    // sampled value.
    RecordFromTheDrive();
    ZorPreparedReport plot = Prepared();
    for (int n = 1; n <= TrendChannelCount; ++n)
        EXPECT_EQ(Text(plot, QStringLiteral("fmvSgnl%1_CursValu").arg(n)), QStringLiteral("-")) << n;

    trender->CursorModeOn1Click();
    const QString first = trender->SC[0]->text();
    // The "V DC" unit in the first cursor text shows that channel 1 holds a DC bus voltage reading
    // before the report is compared with it.
    ASSERT_TRUE(first.contains(QStringLiteral("V DC"))) << first.toStdString();
    ZorPreparedReport cursor = Prepared();
    for (int n = 1; n <= TrendChannelCount; ++n)
        EXPECT_EQ(Text(cursor, QStringLiteral("fmvSgnl%1_CursValu").arg(n)), trender->SC[size_t(n - 1)]->text()) << n;
    EXPECT_EQ(Text(cursor, QStringLiteral("SIGNAL1")), trender->Signal[0]->currentText());
    EXPECT_EQ(Text(cursor, QStringLiteral("SIGNAL2")), trender->Signal[1]->currentText());
    EXPECT_EQ(Text(cursor, QStringLiteral("SIGNAL3")), trender->Signal[2]->currentText());
    const ZorReportObject *chart = View(cursor, QStringLiteral("CHART01"));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->visible);
    EXPECT_FALSE(chart->picture.isNull());
    // Data recorded live from the drive makes the link view read ONLINE; compare the offline and
    // demo cases below.
    EXPECT_EQ(Text(cursor, QStringLiteral("ONLINE_Label")), QStringLiteral("ONLINE"));
}

TEST_F(TrendReportTest, CommentProjectAndColours)
{
    comments = {QStringLiteral("Line 4, hall B"), QStringLiteral("Conveyor after the repair"),
                QStringLiteral("Checked by the night shift")};
    ReportInfo.Text = comments.join(QLatin1Char('\n'));
    // The <, & and quote characters check that the project name reaches the view as plain text,
    // unchanged.
    CurrentProjectName = QStringLiteral("Conveyor <2> & \"C\"");
    CurrentUserName = QStringLiteral("Service engineer");
    Open(true);
    const ZorPreparedReport prepared = Prepared();
    EXPECT_EQ(Text(prepared, QStringLiteral("UserInfo")), comments.join(QLatin1Char('\r')));
    EXPECT_EQ(Text(prepared, QStringLiteral("ProjectName")), CurrentProjectName);
    EXPECT_EQ(Text(prepared, QStringLiteral("UserName")), CurrentUserName);
    for (int n = 1; n <= TrendChannelCount; ++n) {
        const ZorReportObject *square = View(prepared, QStringLiteral("SIG%1COLOR").arg(n));
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->fillColor, trender->SIGCOLOR[size_t(n - 1)]->color()) << n;
    }
    // These globals are not restored by TearDown, so the test clears them itself.
    CurrentProjectName.clear();
    CurrentUserName.clear();
}

TEST_F(TrendReportTest, TrendInformationEditsTheSharedReportInformation)
{
    Open(true);
    // The flag is set to read-only on purpose: the menu command must still open the dialog for
    // editing.
    ReportInfo.ReportInfoReadOnly = true;
    bool shown = false;
    // The handler is registered before the trigger; shown proves the dialog actually appeared and
    // the handler ran.
    WhenModal<TUserInformation2>([&](TUserInformation2 *dialog) {
        shown = true;
        EXPECT_FALSE(dialog->USERBLOCK->isReadOnly()) << "the menu command opens it for editing";
        dialog->USERBLOCK->setPlainText(QStringLiteral("Pump 3\nNew bearings"));
        dialog->F3OK->click();
    });
    trender->Comments1->trigger();
    EXPECT_TRUE(shown);
    // The two typed lines appear as "Pump 3\rNew bearings", the same '\n' to '\r' conversion as in
    // the comment test.
    EXPECT_EQ(Text(Prepared(), QStringLiteral("UserInfo")), QStringLiteral("Pump 3\rNew bearings"));
}

TEST_F(TrendReportTest, LinkViewReadsOfflineOrDemoMode)
{
    Open(true);
    // With the window opened but not started on a drive, the link view reads OFFLINE.
    EXPECT_EQ(Text(Prepared(), QStringLiteral("ONLINE_Label")), QStringLiteral("OFFLINE"));
    trender->DemoModeClick();
    ASSERT_TRUE(trender->DemoTimer->isActive());
    EXPECT_EQ(Text(Prepared(), QStringLiteral("ONLINE_Label")), QStringLiteral("DEMO MODE"));
    trender->DemoModeClick();
}

TEST_F(TrendReportTest, NoNodeColumnOnASingleDriveLine)
{
    RecordFromTheDrive();
    ZorPreparedReport single = Prepared();
    // On a single-drive line the node column header is hidden and every node view is empty.
    EXPECT_FALSE(View(single, QStringLiteral("fmvNetwNode"))->visible);
    for (int n = 1; n <= TrendChannelCount; ++n)
        EXPECT_TRUE(Text(single, QStringLiteral("NODE0%1").arg(n)).isEmpty()) << n;
}

TEST_F(TrendReportTest, NodeColumnOnAMultiDropLine)
{
    RecordFromTheDrive({QStringLiteral("1:1205:1870"), QStringLiteral("2:1205:1870")}, true);
    ZorPreparedReport multi = Prepared();
    EXPECT_TRUE(View(multi, QStringLiteral("fmvNetwNode"))->visible);
    EXPECT_TRUE(View(multi, QStringLiteral("NODE01"))->visible);
    // Node numbers are written zero-padded to three digits: node 1 becomes "Node 001".
    EXPECT_EQ(Text(multi, QStringLiteral("NODE01")), QStringLiteral("Node 001"));
    EXPECT_EQ(Text(multi, QStringLiteral("NODE02")), QStringLiteral("Node 002"));
}

TEST_F(TrendReportTest, PdfExportHoldsWhatTheScreenShows)
{
    // A comment goes into no file of the program's own: it keeps any character.
    comments = {QStringLiteral("After the repair \u03A9 \u2713 \u00E9")};
    ReportInfo.Text = comments.join(QLatin1Char('\n'));
    RecordFromTheDrive();
    ZorExportOptions options;
    options.askFileName = false;
    // With askFileName false the export writes straight to this path instead of asking for a file
    // name.
    options.fileName = dir.filePath(ReportBaseName(ZorReportKind::Trend));
    const ZorReportResult result = trender->ExportClick(ZorExportFormat::Pdf, options);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QString file = result.files.value(0);
    // The exported file is named "K730PROJECT Trend.pdf", whatever the path given.
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("K730PROJECT Trend.pdf"));
    // pdftotext reads the PDF with -layout and writes the text to standard output ("-"); an empty
    // result means the tool could not read the file.
    const QString text = QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the PDF";
    for (const QString &expected : {QStringLiteral("Trend Report"), comments[0],
                                    QStringLiteral("Trend Chart"), trender->Signal[0]->currentText(),
                                    trender->Signal[1]->currentText(), QStringLiteral("ONLINE"), QStringLiteral("1/1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // A direct export neither opens the file nor shows any message.
    EXPECT_TRUE(opened.urls().isEmpty());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(TrendReportTest, ExportAndMailFailuresAreShown)
{
    Open(true);
    ZorExportOptions options;
    options.askFileName = false;
    options.fileName = dir.filePath(QStringLiteral("missing/folder/report.pdf"));
    EXPECT_FALSE(trender->ExportClick(ZorExportFormat::Pdf, options).ok);
    // Writing into a folder that does not exist must raise exactly one message, of the error kind.
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("An error occurred during export of the report !")));
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Error);

    // SetMailProgram returns the setting it replaces, and that value is put back at the end of the
    // test.
    const QString previous = SetMailProgram(dir.filePath(QStringLiteral("no-such-mailer")));
    EXPECT_FALSE(trender->CreateMailClick().ok);
    EXPECT_EQ(answers.texts().last(), QStringLiteral("E-Mail function [MAPI] is not available."));
    // After the failed attempt the mail status returns to "-" and Create E-Mail is enabled again,
    // so the user can retry.
    EXPECT_EQ(trender->MAILSTAT->text(), QStringLiteral("-"));
    EXPECT_TRUE(trender->CreateMail->isEnabled());

    // A working mail program gets the PDF from a private folder.
    const QString script = WriteFakeMailProgram(dir.path());
    ASSERT_FALSE(script.isEmpty());
    SetMailProgram(script);
    const ZorReportResult sent = trender->CreateMailClick();
    EXPECT_TRUE(sent.ok) << sent.error.toStdString();
    EXPECT_TRUE(MailHandOverEnded(MailCommandSightOf(trender->CreateMail, trender->MAILSTAT)));
    const QString attachment = sent.files.value(0);
    EXPECT_EQ(QFileInfo(attachment).fileName(), QStringLiteral("K730PROJECT Trend.pdf"));
    // Neither the group nor others may read the folder holding the attachment; the masked
    // permissions must be empty.
    EXPECT_EQ(QFileInfo(QFileInfo(attachment).absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFileDevice::Permissions());
    SetMailProgram(previous);
}

} // namespace

// Create E-Mail pressed again while the mail program still takes the first report.
TEST_F(TrendReportTest, CreateMailPressedAgainWhileTheMailProgramWaitsStartsNothing)
{
    // The mail button must ignore a second press while the mail program is still taking the first
    // report, and neither press may raise a message.
    TTrender &recorder = Open(true);
    ExpectMailButtonOneAtATime(recorder.CreateMail, recorder.MAILSTAT, QStringLiteral("Opening e-mail client..."));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}
