#pragma once
// The status report of the Status and Fault Diagnoses screen: one page with the project, the
// status lamps, the main signals, the active fault, the inputs and outputs and whether the
// program was online, filled from what the screen shows. Every failure of preview, print,
// export and mail is shown to the user and comes back as the result.

#include "ZorReportExport.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What the screen shows when the report is made.
struct TStatusReportData {
    QMap<QString, bool> leds;     // lamp states by control name ("READY", "S1", ...)
    QMap<QString, QString> texts; // label texts by control name ("U01", "EXT1", "FLTCODE", ...)
    QString onlineText;           // "ONLINE", "OFFLINE" or "DEMO MODE"
    QString projectName, userName;
    QStringList infoLines;
    QString footer;
};

// Text of a filled field of the template, compared without regard to case; false when the
// name is no filled field.
bool StatusReportFieldText(const TStatusReportData &data, const QString &name, QString &text);

// The template, filled from data (the data must outlive the report).
void BuildStatusReport(ZorReport &report, const TStatusReportData &data);

ZorReportResult PreviewStatusReport(const TStatusReportData &data, QWidget *parent);
ZorReportResult PrintStatusReport(const TStatusReportData &data, QWidget *parent);
ZorReportResult ExportStatusReport(const TStatusReportData &data, ZorExportFormat format, QWidget *parent,
                                   const ZorExportOptions &options = {});
// The PDF into attachment (a private temporary folder, kept until the next mail), handed to
// the mail program; the mail sender tells the user when the mail program fails. ended as
// MailReport's.
ZorReportResult MailStatusReport(const TStatusReportData &data, ZorReportAttachment &attachment,
                                 ZorMailEnded ended = {});

extern const char *const kStatusReportFooter;
