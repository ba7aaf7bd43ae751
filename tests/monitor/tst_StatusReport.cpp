// The status report: its fields filled from what the screen shows, the online field in its
// three states, a PDF export read back with pdftotext, every export format, and the mail
// hand-over with its failures shown to the user.

#include "StatusFixture.h"

#include "DesktopApplications.h"
#include "DesktopOpenerPath.h"
#include "DesktopUrl.h"
#include "ModalHelper.h"
#include "OutlookMail.h"
#include "SaveFileDialog.h"
#include "StatusReport.h"
#include "TestSupport.h"
#include "WaitingMailProgram.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

// Returns the whole file, or an empty array if it cannot be opened, so a mail program that wrote
// no argument file fails the later contains() check instead of stopping the test.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own temporary folder for the written reports and a recorder of the URLs
// handed to the desktop, so nothing carries over from one test to the next.
class StatusReportTest : public StatusScreenTest {
protected:
    void SetUp() override
    {
        StatusScreenTest::SetUp();
        // Every export in these tests writes into this folder, so without it nothing below can
        // pass.
        ASSERT_TRUE(dir.isValid());
    }
    // Looks a field up by name in the report data; an unknown name is recorded as a failure
    // carrying that name, and the text returned is then whatever the lookup left.
    static QString Field(const TStatusReportData &data, const QString &name)
    {
        QString text;
        EXPECT_TRUE(StatusReportFieldText(data, name, text)) << name.toStdString();
        return text;
    }
    // Exports without the file dialog, to the status report's base name in the temporary folder,
    // and returns the first file written, or an empty string if none was; a failed export fails
    // the test with its error text.
    QString Export(TStatFault &s, ZorExportFormat format)
    {
        ZorExportOptions options;
        options.askFileName = false;
        options.fileName = dir.filePath(ReportBaseName(ZorReportKind::Status));
        const ZorReportResult result = s.ExportClick(format, options);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        return result.files.value(0);
    }

    QTemporaryDir dir;
    ScopedUrlOpenRecorder opened;
};

TEST_F(StatusReportTest, FieldsComeFromTheScreen)
{
    TStatFault &s = ScreenAfterATrip();
    const TStatusReportData data = s.reportData();
    struct Case {
        const char *field;
        const char *text;
    };
    // Each field name paired with the text the report must hold after the trip; lamps come out as
    // "On"/"Off" and values carry their unit.
    const Case cases[] = {
        {"DriveStatusReady", "On"}, {"DriveStatusFault", "On"}, {"DriveStatusStop", "On"},
        {"DriveStatusRun", "Off"},  {"drivestatusforward", "On"}, {"DriveStatusReverse", "Off"},
        {"DigitalInput1", "On"},    {"DigitalInput2", "Off"}, {"DigitalInput4", "On"},   {"DigitalOutputR1A", "On"},
        {"DigitalOutputR1B", "Off"}, {"DigitalOutputR2A", "Off"}, {"DriveSignal1", "45.50 Hz"},
        {"DriveSignal2", "0.00 Hz"}, // a tripped drive stands still
        {"DriveSignal3", "1.2 A"},  {"DriveSignal4", "230.1 V"}, {"DriveSignal5", "325 Vdc"}, {"ActiveFault", "Over Current"},
        {"AnalogInput1_Voltage", "5.0 V"}, {"AnalogInput1_Percentage", "50.0 %"}, {"AnalogInput1_MA", "10.0 mA"},
        {"ONLINE_Label", "ONLINE"}, {"ProjectName", "Conveyor <2> & \"C\""}, {"UserName", "Service engineer"},
        {"UserInfo", "Line 4, hall B\rChecked after the trip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(Field(data, c.field), c.text);
    }
    QString text;
    // A name that is not a filled field gives false, so only the screen's values are replaced in
    // the report.
    EXPECT_FALSE(StatusReportFieldText(data, "Memo13", text)); // fixed texts stay as they are
}

TEST_F(StatusReportTest, OnlineFieldTellsOnlineOfflineAndDemo)
{
    TStatFault &s = ShowScreen();
    // Before any round: the screen's first texts and dark lamps.
    EXPECT_EQ(Field(s.reportData(), "DriveSignal1"), "- Hz");
    EXPECT_EQ(Field(s.reportData(), "ActiveFault"), "-");
    EXPECT_EQ(Field(s.reportData(), "DriveStatusReady"), "Off");
    EXPECT_EQ(Field(s.reportData(), "ONLINE_Label"), "OFFLINE");
    s.DemoModeClick();
    EXPECT_EQ(Field(s.reportData(), "ONLINE_Label"), "DEMO MODE");
    // The second press ends the demonstration, so the link is opened with no demonstration
    // running.
    s.DemoModeClick();
    StartDrive();
    GoOnline();
    s.DemoModeClick();
    EXPECT_EQ(Field(s.reportData(), "ONLINE_Label"), "ONLINE");
}

TEST_F(StatusReportTest, PdfExportHoldsTheValuesShown)
{
    TStatFault &s = ScreenAfterATrip();
    const QString file = Export(s, ZorExportFormat::Pdf);
    EXPECT_EQ(QFileInfo(file).fileName(), "K730PROJECT Status.pdf");
    // With "-layout" the table keeps each label beside its value, and "-" sends the text to
    // standard output; an empty result means the tool could not run or could not read the file.
    const QString text = QString::fromUtf8(RunTool("pdftotext", {"-layout", file, "-"}));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the PDF";
    for (const char *expected : {"Status Report", "ONLINE", "Conveyor <2> & \"C\"", "Service engineer",
                                 "Line 4, hall B", "Checked after the trip", "Frequency Reference", "45.50 Hz",
                                 "Output Current", "1.2 A", "Over Current", "Terminal AI1", "5.0 V", "50.0 %",
                                 "10.0 mA", "Digital Inputs", "Digital Outputs", kStatusReportFooter, "1/1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(opened.urls().isEmpty()); // not opened before a mail was made
}

TEST_F(StatusReportTest, PreviewButtonShowsTheReport)
{
    TStatFault &s = ShowScreen();
    bool shown = false;
    // The first modal dialog is closed at once so click() returns; it counts as the preview only
    // if it is not the screen itself.
    WhenModal<QDialog>([&](QDialog *preview) {
        shown = preview != &s;
        preview->close();
    });
    s.PreviewButton->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(StatusReportTest, EveryFormatIsWrittenUnderTheStatusName)
{
    TStatFault &s = ShowScreen();
    // Every format must keep the base name "K730PROJECT Status" and write a file that is not
    // empty.
    for (ZorExportFormat format : kAllExportFormats) {
        SCOPED_TRACE(ReportExtension(format).toStdString());
        const QString file = Export(s, format);
        EXPECT_EQ(QFileInfo(file).completeBaseName(), "K730PROJECT Status");
        EXPECT_GT(QFileInfo(file).size(), 0);
    }
    // While this answerer exists, the save dialog is recorded rather than shown, so the name the
    // button suggests can be checked.
    ScopedSaveFileAnswerer files; // the buttons ask for the name
    s.ExportButtons.value(ZorExportFormat::Rtf)->click();
    ASSERT_EQ(files.requests().size(), 1);
    EXPECT_EQ(QFileInfo(files.requests()[0].suggestedPath).fileName(), "K730PROJECT Status.rtf");
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

TEST_F(StatusReportTest, ExportFailureIsShown)
{
    TStatFault &s = ShowScreen();
    ZorExportOptions options;
    options.askFileName = false;
    // The folder does not exist, so writing fails and exactly one Error message must reach the
    // user.
    options.fileName = dir.filePath("missing/folder/report.pdf");
    EXPECT_FALSE(s.ExportClick(ZorExportFormat::Pdf, options).ok);
    ASSERT_EQ(answers.requests().size(), 1);
    EXPECT_TRUE(answers.texts()[0].startsWith("An error occurred during export of the report !"));
    EXPECT_EQ(answers.requests()[0].kind, MessageKind::Error);
}

TEST_F(StatusReportTest, MailHandsAPrivatePdfToTheMailProgramAndShowsItsFailure)
{
    // The fake mail program writes its arguments to args.txt in the same folder; the previous
    // program is kept so that it can be set back at the end.
    const QString script = WriteFakeMailProgram(dir.path());
    ASSERT_FALSE(script.isEmpty());
    const QString argsFile = dir.filePath("args.txt");
    const QString previous = SetMailProgram(script);
    TStatFault &s = ScreenAfterATrip();
    // Opening the export tab must switch the monitor selection to entry 3.
    s.SetActiveTab(s.ExportButton->property("tag").toInt());
    EXPECT_EQ(s.MonitorSelection->currentIndex(), 3);

    const ZorReportResult sent = s.CreateMailClick();
    EXPECT_TRUE(sent.ok) << sent.error.toStdString();
    EXPECT_TRUE(MailHandOverEnded(MailCommandSightOf(s.CreateMail, s.MAILSTAT)));
    const QString attachment = sent.files.value(0);
    EXPECT_EQ(QFileInfo(attachment).fileName(), "K730PROJECT Status.pdf");
    // The attachment must not sit in the shared temporary folder, and its own folder must be
    // closed to group and other users.
    EXPECT_NE(QFileInfo(attachment).absolutePath(), QFileInfo(TempFolder).absoluteFilePath());
    EXPECT_EQ(QFileInfo(QFileInfo(attachment).absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_TRUE(QString::fromUtf8(ReadAll(argsFile)).contains(attachment));
    EXPECT_TRUE(QString::fromUtf8(RunTool("pdftotext", {attachment, "-"})).contains("45.50 Hz"));
    EXPECT_TRUE(answers.texts().isEmpty());

    // From now on a PDF export opens the file it wrote.
    const QString pdf = Export(s, ZorExportFormat::Pdf);
    // After a mail has been made, an export hands exactly one URL, the written PDF, to the
    // desktop.
    ASSERT_EQ(opened.urls().size(), 1);
    EXPECT_EQ(opened.urls()[0].toLocalFile(), pdf);
    {
        // Without the desktop's opener the file is written and the user told what is missing.
        ScopedDesktopOpenerPath noOpener(false);
        QFile::remove(pdf);
        EXPECT_EQ(Export(s, ZorExportFormat::Pdf), pdf);
        EXPECT_TRUE(QFileInfo::exists(pdf));
        EXPECT_EQ(opened.urls().size(), 1);
        EXPECT_EQ(answers.texts(), QStringList{DesktopOpenerMissingText});
        answers.clear();
    }

    // A mail program that does not exist must fail with the MAPI text, put the status label back
    // to "-" and leave the button usable for another try.
    SetMailProgram(dir.filePath("no-such-mailer"));
    EXPECT_FALSE(s.CreateMailClick().ok);
    EXPECT_EQ(answers.texts(), QStringList{"E-Mail function [MAPI] is not available."});
    EXPECT_EQ(s.MAILSTAT->text(), "-");
    EXPECT_TRUE(s.CreateMail->isEnabled());
    SetMailProgram(previous);
}

} // namespace

// Create E-Mail pressed again while the mail program still takes the first report.
TEST_F(StatusReportTest, CreateMailPressedAgainWhileTheMailProgramWaitsStartsNothing)
{
    TStatFault &s = ShowScreen();
    // The second press must start no second hand-over while the status shows the opening text.
    ExpectMailButtonOneAtATime(s.CreateMail, s.MAILSTAT, QStringLiteral("Opening email client..."));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}
