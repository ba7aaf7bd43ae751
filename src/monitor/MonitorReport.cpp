/*
 * Builds the one-page monitor report template and fills it while it prints. AddTitleBand lays out
 * named text, line and shape objects. A before-print callback passes each object to Fill, which
 * sets its text or visibility from TMonitorReportData according to that name. Each command makes a
 * fresh report from the data and hands it to the report engine within the same call.
 */
#include "MonitorReport.h"

#include "VarDrive.h"
#include "ZorShared.h"

const char *const kMonitorReportFooter = "KAPO K730 Desk Software - Monitor Report";

namespace {

// Letter less 10 mm margins, report units.
constexpr double kPageWidth = 740;
// Signal rows start at 176 and are 22 high: row 1 spans 176 to 198 and row 4 spans 242 to 264. The
// closing line sits at 268, inside the 290-high title band.
constexpr double kRowTop = 176;
constexpr double kRowHeight = 22;

// Columns of the signal rows: the row label, the signal, its value, its node.
constexpr double kSignalLeft = 84;
constexpr double kValueLeft = 364;
constexpr double kNodeLeft = 564;

// Whole-name match that ignores case, so "username" matches "UserName".
bool Named(const ZorReportObject &o, const char *name)
{
    return o.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The index of "<prefix>1".."<prefix>4" (0..3), or -1.
int MeterOf(const ZorReportObject &o, const char *prefix)
{
    // For example, "VAL3" gives 2, "NODE01" with prefix "NODE0" gives 0, and "VAL5" or "VAL0" give
    // -1. Names that only share a prefix fail the number parse: "SignalLabel1" after "SIGNAL"
    // leaves "Label1", and "ValueHeading" after "VAL" leaves "ueHeading", so both give -1.
    const QLatin1String p(prefix);
    if (!o.name.startsWith(p, Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const int n = o.name.mid(p.size()).toInt(&ok);
    return ok && n >= 1 && n <= 4 ? n - 1 : -1;
}

void AddTitleBand(ZorReport &report)
{
    constexpr double half = kPageWidth / 2;
    ZorReportBand &title = report.addBand(ZorBandKind::ReportTitle, 290);
    ZorReportObject &caption = title.addText("ReportTitle", {0, 0, 420, 30}, "Monitor Report", true);
    caption.fontSize = 15;
    ZorReportObject &date = title.addText("Date", {kPageWidth - 260, 0, 260, 15}, "[<Date>] [<Time>]", true);
    date.fields = true;
    date.alignment = Qt::AlignRight | Qt::AlignVCenter;
    ZorReportObject &online = title.addText("ONLINE_Label", {kPageWidth - 260, 15, 260, 15}, {}, true);
    online.alignment = Qt::AlignRight | Qt::AlignVCenter;
    title.addLine("Line1", {0, 34}, {kPageWidth, 34}, 1.5);
    title.addText("ProjectLabel", {0, 42, 60, 18}, "Project:", true);
    title.addText("ProjectName", {60, 42, half - 70, 18});
    title.addText("UserLabel", {half, 42, 50, 18}, "User:", true);
    title.addText("UserName", {half + 50, 42, half - 54, 18});
    title.addLine("Line2", {0, 66}, {kPageWidth, 66});
    title.addShape("InfoBox", {0, 72, kPageWidth, 70}, {}, true);
    title.addText("InfoHeading", {6, 74, 200, 16}, "Information", true);
    // UserInfo wraps and stretches to hold the information lines, which Fill joins with carriage
    // returns.
    ZorReportObject &info = title.addText("UserInfo", {6, 90, kPageWidth - 12, 48});
    info.wordWrap = true;
    info.stretch = true;
    info.alignment = Qt::AlignLeft | Qt::AlignTop;

    title.addText("SignalHeading", {kSignalLeft, 152, 260, 18}, "Monitor Signal", true);
    title.addText("ValueHeading", {kValueLeft, 152, 190, 18}, "Signal Value", true);
    title.addText("fmvNetwNode", {kNodeLeft, 152, 170, 18}, "Network Node", true);
    title.addLine("Line3", {0, 172}, {kPageWidth, 172});
    for (int n = 1; n <= 4; ++n) {
        const double top = kRowTop + (n - 1) * kRowHeight;
        title.addText(QStringLiteral("SignalLabel%1").arg(n), {0, top, kSignalLeft - 4, kRowHeight},
                      QStringLiteral("Signal %1:").arg(n), true);
        title.addText(QStringLiteral("SIGNAL%1").arg(n), {kSignalLeft, top, kValueLeft - kSignalLeft - 6, kRowHeight});
        title.addText(QStringLiteral("VAL%1").arg(n), {kValueLeft, top, kNodeLeft - kValueLeft - 6, kRowHeight});
        title.addText(QStringLiteral("NODE0%1").arg(n), {kNodeLeft, top, kPageWidth - kNodeLeft, kRowHeight});
    }
    title.addLine("Line4", {0, kRowTop + 4 * kRowHeight + 4}, {kPageWidth, kRowTop + 4 * kRowHeight + 4});
}

void Fill(ZorReportObject &o, const TMonitorReportData &data)
{
    // Named objects are tested before the prefixed ones; an object that matches none of them, such
    // as a heading, label or line, is printed as built.
    if (Named(o, "fmvNetwNode")) {
        o.visible = data.multiDrop;
    } else if (Named(o, "UserInfo")) {
        o.text = data.infoLines.join(QLatin1Char('\r'));
    } else if (Named(o, "ProjectName")) {
        o.text = data.projectName;
    } else if (Named(o, "UserName")) {
        o.text = data.userName;
    } else if (Named(o, "ONLINE_Label")) {
        o.text = data.onlineLabel;
    } else if (Named(o, "PrintFooter")) {
        o.text = data.footer;
    } else if (const int s = MeterOf(o, "SIGNAL"); s >= 0) {
        o.text = data.signalTexts[size_t(s)];
    } else if (const int v = MeterOf(o, "VAL"); v >= 0) {
        o.text = data.valueTexts[size_t(v)];
    } else if (const int n = MeterOf(o, "NODE0"); n >= 0) {
        // Without a multi-drop line the node cells are blanked, and the node column heading is
        // hidden by the first branch.
        o.text = data.multiDrop ? data.nodeTexts[size_t(n)] : QString();
    }
}

ZorReport MonitorReport(const TMonitorReportData &data)
{
    ZorReport report(QStringLiteral("Monitor Report"));
    BuildMonitorReport(report, data);
    return report;
}

} // namespace

QString MonitorOnlineLabel(bool online, bool demoRunning)
{
    // Online wins over the demo: online gives "ONLINE" whether or not the demo runs, while offline
    // gives "DEMO MODE" during the demo and "OFFLINE" otherwise.
    if (!online && demoRunning)
        return QStringLiteral("DEMO MODE");
    return online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE");
}

QString MonitorValueText(double value, int decimals, const QString &unitsText)
{
    return FormatDoubleText(0, decimals, 0, value) + QLatin1Char(' ') + unitsText;
}

void BuildMonitorReport(ZorReport &report, const TMonitorReportData &data)
{
    AddTitleBand(report);
    AddPageNumberFooter(report, kPageWidth, QStringLiteral("PrintFooter"));
    // The callback holds data by reference, so data must outlive every print of this report; the
    // commands below use the report only inside their own call.
    report.setBeforePrint([&data](ZorReportObject &o, const ZorPrintContext &) { Fill(o, data); });
}

ZorReportResult PreviewMonitorReport(const TMonitorReportData &data, QWidget *parent)
{
    return PreviewReport(MonitorReport(data), parent);
}

ZorReportResult PrintMonitorReport(const TMonitorReportData &data, QWidget *parent)
{
    return PrintReport(MonitorReport(data), parent);
}

ZorReportResult ExportMonitorReport(const TMonitorReportData &data, ZorExportFormat format, QWidget *parent,
                                    const ZorExportOptions &options)
{
    return ExportReport(MonitorReport(data), format, ReportBaseName(ZorReportKind::Monitor), parent, options);
}

ZorReportResult MailMonitorReport(const TMonitorReportData &data, ZorReportAttachment &attachment,
                                  const ZorMailMessage &message, ZorMailEnded ended)
{
    return MailReport(MonitorReport(data), ReportBaseName(ZorReportKind::Monitor), attachment, message,
                      std::move(ended));
}
