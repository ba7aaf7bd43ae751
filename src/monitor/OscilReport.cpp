// The trend report: one page with the project, the comment lines, the chart as the screen
// shows it, the six signals with their colours (and the cursor values in cursor mode) and the
// link state; previewed, printed, exported and mailed as a PDF.
#include "Oscil.h"

#include "Messages.h"
#include "OscSig.h"
#include "ReportInfo.h"
#include "OutlookMail.h"
#include "Serial.h"
#include "StripChart.h"
#include "TrendDisplay.h"
#include "UserInfo2.h"
#include "VarDrive.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Footer text that the print handler in BuildTrendReport places in the PrintFooter object.
const QString TrendReportFooter = QStringLiteral("KAPO K730 Desk Software - Trend Report");

// Report object names are compared without regard to case, so an object named "userinfo" still
// matches "UserInfo".
bool Named(const ZorReportObject &object, const QString &name)
{
    return object.name.compare(name, Qt::CaseInsensitive) == 0;
}

// "SIGNAL3" -> 3 for the prefix "SIGNAL"; 0 when the name is not prefix + 1..6 (+ suffix).
int ChannelOfName(const QString &name, const QString &prefix, const QString &suffix = {})
{
    // The length test allows exactly one character between prefix and suffix. "SIGNAL12" and
    // "SIG3COLORS" give 0. "SIG3COLOR" with prefix "SIG" and suffix "COLOR" passes, because 9 = 3
    // + 1 + 5.
    if (!name.startsWith(prefix, Qt::CaseInsensitive) || !name.endsWith(suffix, Qt::CaseInsensitive)
        || name.size() != prefix.size() + 1 + suffix.size())
        return 0;
    // digitValue gives -1 for a character that is not a digit, so a letter in the channel place
    // fails the range test and yields 0, as do 0, 7, 8 and 9.
    const int channel = name[prefix.size()].digitValue();
    return channel >= 1 && channel <= TrendChannelCount ? channel : 0;
}

} // namespace

// Opens the report information window in edit mode, so the comment lines printed under
// "Information" can be changed before a report is built.
void TTrender::Comments1Click()
{
    ReportInfo.ReportInfoReadOnly = false;
    ShowReportInformation(this);
}

// The chart is rendered at a fixed 750 x 275 size, so the report picture does not depend on the
// current window size.
QImage TTrender::chartPicture() const
{
    return OSC1->toImage(QSize(750, 275));
}

// Lays out the page first, then takes a snapshot of the screen state, then installs a handler that
// fills each object at print time from that snapshot. Objects that the handler does not name keep
// the text given here.
void TTrender::BuildTrendReport(ZorReport &report)
{
    report.setPageSize(QPageSize(QPageSize::Letter));
    report.setMargins(QMarginsF(10, 10, 10, 10));
    // One title band, 640 high, holds the whole page body. Only the page footer band comes after
    // it.
    ZorReportBand &title = report.addBand(ZorBandKind::ReportTitle, 640);
    const double width = 740;
    title.addText(QStringLiteral("ReportTitle"), {0, 0, 420, 30}, QStringLiteral("Trend Report"), true).fontSize = 16;
    // fields is set so the bracketed placeholders are treated as fields rather than printed
    // literally. The same applies to the page numbers below.
    ZorReportObject &printed = title.addText(QStringLiteral("PrintDate"), {440, 4, 300, 20}, QStringLiteral("[<Date>] [<Time>]"));
    printed.fields = true;
    printed.alignment = Qt::AlignRight | Qt::AlignVCenter;
    title.addLine(QStringLiteral("TitleLine"), {0, 34}, {width, 34});
    title.addText(QStringLiteral("ProjectLabel"), {0, 42, 64, 20}, QStringLiteral("Project:"), true);
    title.addText(QStringLiteral("ProjectName"), {66, 42, 300, 20});
    title.addText(QStringLiteral("UserLabel"), {380, 42, 50, 20}, QStringLiteral("User:"), true);
    title.addText(QStringLiteral("UserName"), {432, 42, 308, 20});
    title.addText(QStringLiteral("InformationLabel"), {0, 68, 200, 20}, QStringLiteral("Information"), true);
    ZorReportObject &info = title.addText(QStringLiteral("UserInfo"), {0, 88, width, 20});
    info.wordWrap = true;
    info.stretch = true;
    info.alignment = Qt::AlignLeft | Qt::AlignTop;
    title.addText(QStringLiteral("ChartLabel"), {0, 116, 200, 20}, QStringLiteral("Trend Chart"), true);
    title.addPicture(QStringLiteral("CHART01"), {0, 138, width, 271});
    title.addText(QStringLiteral("SignalsLabel"), {0, 418, 200, 20}, QStringLiteral("Signals"), true);
    title.addText(QStringLiteral("CursorLabel"), {380, 418, 200, 20}, QStringLiteral("Cursor"), true);
    // Shown only on a multi-drop link, by the print handler. Memo12 below sits in the same place
    // with the same caption, and the handler never changes it, so it stays hidden.
    title.addText(QStringLiteral("fmvNetwNode"), {610, 418, 130, 20}, QStringLiteral("Network Node"), true).visible = false;
    title.addText(QStringLiteral("Memo12"), {610, 418, 130, 20}, QStringLiteral("Network Node"), true).visible = false;
    for (int n = 1; n <= TrendChannelCount; ++n) {
        // Rows are 24 apart from 440. Channel 6 starts at 440 + 5 * 24 = 560 and ends at 580,
        // which is above the Link row at 594.
        const double y = 440 + (n - 1) * 24;
        title.addText(QStringLiteral("RowLabel%1").arg(n), {0, y, 24, 20}, QStringLiteral("%1:").arg(n));
        // The swatch starts white. The print handler gives it the signal's colour.
        title.addShape(QStringLiteral("SIG%1COLOR").arg(n), {28, y + 4, 30, 12}, Qt::white, true);
        title.addText(QStringLiteral("SIGNAL%1").arg(n), {66, y, 310, 20});
        // The "-" stays when the chart is not in cursor mode.
        title.addText(QStringLiteral("fmvSgnl%1_CursValu").arg(n), {380, y, 226, 20}, QStringLiteral("-"));
        // Node cells start hidden. The print handler shows them, filled in, only on a multi-drop
        // link.
        title.addText(QStringLiteral("NODE0%1").arg(n), {610, y, 130, 20}).visible = false;
    }
    title.addText(QStringLiteral("LinkLabel"), {0, 594, 60, 20}, QStringLiteral("Link:"), true);
    title.addText(QStringLiteral("ONLINE_Label"), {64, 594, 200, 20}, QString(), true);

    ZorReportBand &footer = report.addBand(ZorBandKind::PageFooter, 28);
    footer.addLine(QStringLiteral("FooterLine"), {0, 2}, {width, 2});
    footer.addText(QStringLiteral("PrintFooter"), {0, 6, 500, 20});
    ZorReportObject &pages = footer.addText(QStringLiteral("PageNumbers"), {560, 6, 180, 20},
                                            QStringLiteral("[Page#]/[TotalPages#]"));
    pages.fields = true;
    pages.alignment = Qt::AlignRight | Qt::AlignVCenter;

    // What the report shows is taken now, as the screen shows it.
    const bool multiDrop = multiDropLink();
    // Every value is captured by value here. A report printed later from a preview therefore still
    // shows the screen as it was when the report was built.
    const bool cursorMode = OSC1->mode() == TStripChart::Mode::Cursor;
    const QImage chart = chartPicture();
    const QStringList comments = ReportInfoLines();
    const QString link = TrendLinkLabel(DriveOnline, DemoTimer->isActive());
    std::array<QString, TrendChannelCount> signalTexts, cursorTexts, nodeTexts;
    std::array<QColor, TrendChannelCount> colours;
    for (int k = 0; k < TrendChannelCount; ++k) {
        signalTexts[size_t(k)] = Signal[size_t(k)]->currentText();
        cursorTexts[size_t(k)] = SC[size_t(k)]->text();
        // Node texts stay empty when the link is not multi-drop.
        nodeTexts[size_t(k)] = multiDrop ? Node[size_t(k)]->currentText() : QString();
        colours[size_t(k)] = SIGCOLOR[size_t(k)]->color();
    }
    // The handler runs once per object. The wait cursor is set and restored within each call, so
    // the override stack stays balanced.
    report.setBeforePrint([=](ZorReportObject &o, const ZorPrintContext &) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The comment lines are joined with carriage returns into the word-wrapping, stretching
        // UserInfo box.
        if (Named(o, QStringLiteral("UserInfo")))
            o.text = comments.join(QLatin1Char('\r'));
        else if (Named(o, QStringLiteral("ProjectName")))
            o.text = CurrentProjectName;
        else if (Named(o, QStringLiteral("UserName")))
            o.text = CurrentUserName;
        else if (Named(o, QStringLiteral("ONLINE_Label")))
            o.text = link;
        else if (Named(o, QStringLiteral("PrintFooter")))
            o.text = TrendReportFooter;
        else if (Named(o, QStringLiteral("fmvNetwNode")))
            o.visible = multiDrop;
        else if (Named(o, QStringLiteral("CHART01"))) {
            // A null image, for example when no chart can be rendered, hides the picture box
            // instead of printing an empty frame.
            o.picture = chart;
            o.visible = !chart.isNull();
        } else if (const int n = ChannelOfName(o.name, QStringLiteral("SIGNAL")))
            o.text = signalTexts[size_t(n - 1)];
        else if (const int c = ChannelOfName(o.name, QStringLiteral("SIG"), QStringLiteral("COLOR")))
            o.fillColor = colours[size_t(c - 1)];
        else if (const int v = ChannelOfName(o.name, QStringLiteral("fmvSgnl"), QStringLiteral("_CursValu"))) {
            // Outside cursor mode the layout's "-" is kept.
            if (cursorMode)
                o.text = cursorTexts[size_t(v - 1)];
        } else if (const int d = ChannelOfName(o.name, QStringLiteral("NODE0"))) {
            // A node column under a visible heading.
            o.text = nodeTexts[size_t(d - 1)];
            // The node column is visible only on a multi-drop link, matching when the "Network
            // Node" heading is shown.
            o.visible = multiDrop;
        }
        QApplication::restoreOverrideCursor();
    });
}

// Each action builds a new report, so the snapshot is taken at the moment of the click.
ZorReportResult TTrender::PreviewClick()
{
    ZorReport report(QStringLiteral("Monitor Report"));
    BuildTrendReport(report);
    return PreviewReport(report, this);
}

ZorReportResult TTrender::Print1Click()
{
    ZorReport report(QStringLiteral("Monitor Report"));
    BuildTrendReport(report);
    return PrintReport(report, this);
}

ZorReportResult TTrender::ExportClick(ZorExportFormat format, ZorExportOptions options)
{
    ZorReport report(QStringLiteral("Monitor Report"));
    BuildTrendReport(report);
    // After CreateMailClick has once set m_mailOpensPdf, every PDF export opens the file
    // afterwards, even when the caller did not ask for it.
    options.openAfterExport = options.openAfterExport || (m_mailOpensPdf && format == ZorExportFormat::Pdf);
    return ExportReport(report, format, ReportBaseName(ZorReportKind::Trend), this, options);
}

ZorReportResult TTrender::CreateMailClick()
{
    // RunMailCommand runs this function. The ended callback is passed through to MailReport.
    const auto mail = [this](ZorMailEnded ended) {
        ZorReport report(QStringLiteral("Monitor Report"));
        BuildTrendReport(report);
        // Pending events are processed after the report is built and before the attachment is
        // written.
        QCoreApplication::processEvents();
        // The PDF goes to a private temporary folder that lives as long as the mail needs it.
        const ZorReportResult result =
            MailReport(report, ReportBaseName(ZorReportKind::Trend), m_attachment, {}, std::move(ended));
        // The flag is set after MailReport returns, whatever the result.
        m_mailOpensPdf = true;
        return result;
    };
    // The attachment, the CreateMail and MAILSTAT items and the status text go to RunMailCommand,
    // which calls the mail function above.
    return RunMailCommand(m_attachment, {CreateMail, MAILSTAT, QStringLiteral("Opening e-mail client...")}, mail);
}
