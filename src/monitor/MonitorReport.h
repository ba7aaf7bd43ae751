#pragma once
// The Monitor Panel's one-page "Monitor Report": project, user and information lines, the
// four meters' signals, values and nodes, and the link state; previewed, printed, exported
// in eight formats and mailed as a PDF. Every failure is shown by the report engine and comes
// back as the result.

#include "ZorReportExport.h"

#include <QString>
#include <QStringList>

#include <array>

// Everything the report prints, taken from the screen when a command starts.
struct TMonitorReportData {
    QString projectName, userName;
    QStringList infoLines;               // the project information lines
    std::array<QString, 4> signalTexts;  // as the signal lists show them
    std::array<QString, 4> valueTexts;   // value with the display's decimals, two blanks, unit
    std::array<QString, 4> nodeTexts;    // on a multi-drop line; else empty
    bool multiDrop = false;              // the node column is shown
    QString onlineLabel;                 // "DEMO MODE", "ONLINE" or "OFFLINE"
    QString footer;
};

// "DEMO MODE" offline while the demonstration runs, else "ONLINE" or "OFFLINE".
QString MonitorOnlineLabel(bool online, bool demoRunning);
// A value field: the value with decimals (the locale's separators), a blank, then the
// display's unit text, which begins with a blank of its own.
QString MonitorValueText(double value, int decimals, const QString &unitsText);

// The template, filled from data (the data must outlive the report).
void BuildMonitorReport(ZorReport &report, const TMonitorReportData &data);

// The commands; each prepares the report afresh from data.
ZorReportResult PreviewMonitorReport(const TMonitorReportData &data, QWidget *parent);
ZorReportResult PrintMonitorReport(const TMonitorReportData &data, QWidget *parent);
ZorReportResult ExportMonitorReport(const TMonitorReportData &data, ZorExportFormat format, QWidget *parent,
                                    const ZorExportOptions &options = {});
// The PDF in the attachment's private folder, handed to the mail client with the subject,
// text and recipient given (empty: not given); ended as MailReport's.
ZorReportResult MailMonitorReport(const TMonitorReportData &data, ZorReportAttachment &attachment,
                                  const ZorMailMessage &message = {}, ZorMailEnded ended = {});

extern const char *const kMonitorReportFooter;
