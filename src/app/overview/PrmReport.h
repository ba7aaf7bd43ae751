#pragma once
// The parameter report: the printed form of the overview and its commands.
//
// The report rows of a view (group headings and parameter rows, modified rows marked), the
// report template, and the commands that preview, print, export and mail it. Every failure is
// shown to the user by the report engine and comes back as the result.

#include "PrmOverviewRows.h"
#include "ZorReportExport.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TParameterReportRow {
    bool heading = false;   // a group heading: its text is in title
    bool modified = false;  // marked with a red "*" and " [M]"
    QString number, title, value, defaultValue, info, driveValue, driveInfo;
    bool driveDiffers = false;
};

// The drive a comparison read from, as its drive scan reported it (-1: not known). A comparison
// leaves the program's selection as it is, so the drive may be of another model or software.
struct TComparedDrive {
    int modelCode = -1;
    int softwareVersion = -1;
};

// Everything one report prints.
struct TParameterReportData {
    uint8_t mode = ofmProgram;
    QList<TParameterReportRow> rows;
    bool truncated = false;  // the view had more rows than the report holds
    QString modelText, softwareText;            // the program's selection
    QString driveModelText, driveSoftwareText;  // comparison: the drive's
    QString projectName, userName;
    QStringList infoLines;
    QString footer;
};

// The report holds at most this many rows (headings included).
inline constexpr int MaxParameterReportRows = MaxParameterCount;

// Title of the report of a view.
QString ParameterReportTitle(uint8_t mode);
// What a modified row shows of a long title: the first 32 characters and "...".
QString ShortenedReportTitle(const QString &title);
// The rows of the view in list order, never more than limit. Search view: the rows the grid's
// search shows (same text, same rule), less read-only ones; modified view: modified rows with
// plain numbers and full titles; other views: every parameter that is not read-only.
QList<TParameterReportRow> ParameterReportRows(const TPrmList &list, uint8_t mode, const QString &searchText,
                                               int limit = MaxParameterReportRows, bool *truncated = nullptr);
// The rows and the texts of the title block from the program's state; the comparison's
// "Compare to:" side names the drive (empty texts when it is not known).
TParameterReportData CurrentParameterReportData(uint8_t mode, const QString &searchText,
                                                const TComparedDrive &drive = {});

// The template, filled from data (the data must outlive the report).
void BuildParameterReport(ZorReport &report, const TParameterReportData &data);

// The commands. The mail exports the PDF into attachment (kept until the next mail) and
// hands it to the mail client; the mail sender reports a mail client that fails.
ZorReportResult PreviewParameterReport(const TParameterReportData &data, QWidget *parent);
ZorReportResult PrintParameterReport(const TParameterReportData &data, QWidget *parent);
ZorReportResult ExportParameterReport(const TParameterReportData &data, ZorExportFormat format, QWidget *parent,
                                      const ZorExportOptions &options = {});
// recipient, subject and message go into the mail as given (empty ones are left for the user);
// ended as MailReport's.
ZorReportResult MailParameterReport(const TParameterReportData &data, ZorReportAttachment &attachment,
                                    const QString &recipient = {}, const QString &subject = {},
                                    const QString &message = {}, ZorMailEnded ended = {});

extern const char *const kParameterReportFooter;
