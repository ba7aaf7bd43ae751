#pragma once
// What the screens do with a report: preview, print, export in eight formats and export a
// PDF for mailing. Every failure comes back to the caller as a result with its text; the
// commands also show it to the user through ShowMessageDialog. Files are written through
// AtomicFileWriter, so a failed export (a full disk too) leaves an existing file as it was.

#include "ZorReport.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QBoxLayout;
class QLabel;
class QObject;
class QPrinter;
class QPushButton;
class QWidget;
class TMailAttachmentFolder;

enum class ZorExportFormat { Pdf, Xls, Rtf, Html, Jpeg, Gif, Bmp, Tiff };
constexpr ZorExportFormat kAllExportFormats[] = {
    ZorExportFormat::Pdf,  ZorExportFormat::Xls, ZorExportFormat::Rtf, ZorExportFormat::Html,
    ZorExportFormat::Jpeg, ZorExportFormat::Gif, ZorExportFormat::Bmp, ZorExportFormat::Tiff,
};

// Whose report it is; names the default file.
enum class ZorReportKind { Parameters, Monitor, Status, Trend };

struct ZorReportResult {
    bool ok = false;
    bool cancelled = false; // a dialog was closed: neither done nor failed
    QString error;
    QStringList files;      // written files (one per page for the page images)
    explicit operator bool() const { return ok; }

    static ZorReportResult success(QStringList files = {});
    static ZorReportResult failure(QString error);
    static ZorReportResult cancel();
};

struct ZorExportOptions {
    bool askFileName = true;      // show the save dialog with the default name
    QString fileName;             // full path; empty: folder + base name + extension
    QString folder;               // empty: the folder of the last export, else the documents folder
    bool openAfterExport = false; // hand the file to the desktop's viewer
    int imageDotsPerInch = 96;    // page images
};

// ".pdf", ".xlsx", ".rtf", ".html", ".jpg", ".gif", ".bmp", ".tif".
QString ReportExtension(ZorExportFormat format);
// The save dialog's filter, e.g. "PDF file (*.pdf)".
QString ReportFileFilter(ZorExportFormat format);
// "K730PROJECT Parameters", " Monitor", " Status", " Trend".
QString ReportBaseName(ZorReportKind kind);
// The path with the format's extension: kept when it has one of the format's extensions
// (".htm" for HTML, ".jpeg" for JPEG, ".tiff" for TIFF), ".xls" becomes ".xlsx", else the
// main one is appended.
QString WithReportExtension(const QString &path, ZorExportFormat format);
// Page images: the first page is the file itself, page n (1-based) > 1 "name_n.ext".
QString ReportPageFileName(const QString &path, int page);

// --- Without user interface ---------------------------------------------------------------
ZorReportResult ExportPreparedReport(const ZorPreparedReport &report, ZorExportFormat format,
                                     const QString &path, int imageDotsPerInch = 96);
// Prints on a printer set up by the caller (its page range is honoured).
ZorReportResult PrintPreparedReport(const ZorPreparedReport &report, QPrinter &printer);

// The PDF of a report in a private temporary folder, for a mail attachment. The attachment
// keeps the folder and the file until release() or its next create(), or until it goes; a mail
// program handed the file keeps them too, until it has ended (MailAttachmentFolder.h).
class ZorReportAttachment {
public:
    ZorReportAttachment();
    ~ZorReportAttachment();
    ZorReportAttachment(const ZorReportAttachment &) = delete;
    ZorReportAttachment &operator=(const ZorReportAttachment &) = delete;

    // Exports "<private folder>/<baseName>.pdf"; an earlier attachment is released first.
    ZorReportResult create(const ZorPreparedReport &report, const QString &baseName);
    QString path() const { return m_path; }
    bool isValid() const { return !m_path.isEmpty(); }
    void release();
    // Whether a mail command runs with this attachment now (RunMailCommand): from its start
    // until the mail program has been handed the message.
    bool isMailing() const { return m_mailing; }
    // Lives as long as the attachment: the end of a hand-over of it reaches only a living one.
    const QObject *lifetime() const { return m_lifetime.get(); }
    std::shared_ptr<TMailAttachmentFolder> folder() const { return m_folder; }
    // The window whose mail command runs with it, and the windows that own that one, nearest
    // first: a failed hand-over is told over the first of them still shown.
    const QList<QPointer<QObject>> &mailingWindows() const { return m_windows; }

private:
    friend class ZorMailingMark;
    std::shared_ptr<TMailAttachmentFolder> m_folder;
    QString m_path;
    bool m_mailing = false;
    QList<QPointer<QObject>> m_windows;
    std::unique_ptr<QObject> m_lifetime;
};

// --- The commands of the screens: prepare afresh, ask, and show every failure ----------------
ZorReportResult PreviewReport(const ZorReport &report, QWidget *parent);
ZorReportResult PrintReport(const ZorReport &report, QWidget *parent);
// Page images of a report of several pages are a file per page: before any is written the
// export asks one question naming those there already (with the dialog, the first page's
// too); No writes nothing and the result is cancelled. Every page's file is checked and
// every page written before any file is replaced; a failure while the pages are moved into
// place can leave the earlier pages replaced.
ZorReportResult ExportReport(const ZorReport &report, ZorExportFormat format, const QString &baseName,
                             QWidget *parent, const ZorExportOptions &options = {});
ZorReportResult CreateReportAttachment(const ZorReport &report, const QString &baseName,
                                       ZorReportAttachment &attachment);
// What a mailed report's message starts with; empty items are left for the user.
struct ZorMailMessage {
    QString recipient;
    QString subject;
    QString body;
};
// The end of a hand-over to the mail program: ok once the mail program has the message.
using ZorMailEnded = std::function<void(const ZorReportResult &result)>;
// The PDF into attachment, handed to the mail program as the only attachment of a message
// the user completes; the mail sender shows a mail program that fails, naming the report, over
// the window that mails it (or one that owns it, when that one has closed). Returns once the mail
// program has started (ok, the file in files): ended gets the hand-over's end later, from the
// event loop, unless the attachment is gone by then. A result that is not ok started nothing,
// and ended is not called.
ZorReportResult MailReport(const ZorReport &report, const QString &baseName, ZorReportAttachment &attachment,
                           const ZorMailMessage &message = {}, ZorMailEnded ended = {});

// A screen's "Create E-Mail" button and the status line beside it, with what the line shows
// while the mail program is being handed the message.
struct ZorMailCommandView {
    QPushButton *button = nullptr;
    QLabel *status = nullptr;
    QString waitingText;
};
// Runs a screen's mail command: mail starts the hand-over (MailReport, with the function it is
// given as ended) and returns. From the command's start until the hand-over's end the button is
// disabled and the status line shows the waiting text; then the line shows "-" and the button
// is enabled, whether the window is shown then or not. Nothing waits on the window's stack:
// it can close and open again meanwhile, and be asked again (a ribbon command, a key): a
// request while a command of the same attachment runs starts nothing, changes neither, and
// comes back cancelled.
ZorReportResult RunMailCommand(ZorReportAttachment &attachment, const ZorMailCommandView &view,
                               const std::function<ZorReportResult(ZorMailEnded ended)> &mail);

// A screen's row of export buttons "PDF", "XLS", "RTF", "HTM", "JPG", "GIF", "BMP", "TIFF", in
// that order at the end of row, each calling exportClick with its format. Each button's object
// name is namePrefix followed by its caption.
QMap<ZorExportFormat, QPushButton *> AddReportExportButtons(QBoxLayout *row, QWidget *parent,
                                                            const std::function<void(ZorExportFormat)> &exportClick,
                                                            const QString &namePrefix = QString());

// The texts shown for failures (the detail follows on a new line).
extern const char *const kReportExportErrorText;  // "An error occurred during export of the report !"
extern const char *const kReportPreviewErrorText;
extern const char *const kReportPrintErrorText;
