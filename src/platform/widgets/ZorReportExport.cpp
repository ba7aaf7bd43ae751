/*
 * Turns reports into what the user gets: a preview, a print job, a file in one of eight formats, a
 * PDF attachment in a private temporary folder, or a mail hand-over. Each public entry point
 * prepares the report once, then passes the prepared pages to ExportPreparedReport or
 * PrintPreparedReport. Files go through atomic writers, and page images of a multi-page report
 * become one file per page, named by ReportPageFileName. Every path returns a ZorReportResult
 * through Shown, which shows failures under one of the three heading texts. A mail command marks
 * the attachment as mailing and clears the mark when the hand-over ends or nothing was handed
 * over.
 */
#include "ZorReportExport.h"

#include "AtomicFileWriter.h"
#include "DesktopUrl.h"
#include "MailAttachmentFolder.h"
#include "Messages.h"
#include "OutlookMail.h"
#include "SaveFileDialog.h"
#include "ZorReportWriters.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <vector>

// Headings of the error dialog; Shown puts the result's detail below them on a new line.
const char *const kReportExportErrorText = "An error occurred during export of the report !";
const char *const kReportPreviewErrorText = "An error occurred during preview of the report !";
const char *const kReportPrintErrorText = "An error occurred during printing of the report !";

namespace {

// One export format. The extensions are separated by spaces, and the first one is used for new
// file names. A non-null imageFormat marks the page-image formats, and WritesFilePerPage relies on
// that.
struct FormatInfo {
    ZorExportFormat format;
    const char *extensions; // the main one first
    const char *filter;
    const char *imageFormat; // page images: the QImageWriter format
};

constexpr FormatInfo kFormats[] = {
    {ZorExportFormat::Pdf, ".pdf", "PDF file (*.pdf)", nullptr},
    {ZorExportFormat::Xls, ".xlsx", "Excel workbook (*.xlsx)", nullptr},
    {ZorExportFormat::Rtf, ".rtf", "Rich Text file (*.rtf)", nullptr},
    {ZorExportFormat::Html, ".html .htm", "HTML file (*.html *.htm)", nullptr},
    {ZorExportFormat::Jpeg, ".jpg .jpeg", "JPEG image (*.jpg *.jpeg)", "jpeg"},
    {ZorExportFormat::Gif, ".gif", "GIF image (*.gif)", "gif"},
    {ZorExportFormat::Bmp, ".bmp", "Bitmap image (*.bmp)", "bmp"},
    {ZorExportFormat::Tiff, ".tif .tiff", "TIFF image (*.tif *.tiff)", "tiff"},
};

// Linear search of kFormats. A format missing from the table falls back to the first (PDF) row, so
// callers always get a row to read.
const FormatInfo &InfoOf(ZorExportFormat format)
{
    for (const FormatInfo &info : kFormats)
        if (info.format == format)
            return info;
    return kFormats[0];
}

// For example, ".tif .tiff" gives {".tif", ".tiff"}, so ReportExtension picks ".tif".
QStringList ExtensionsOf(ZorExportFormat format)
{
    return QString::fromLatin1(InfoOf(format).extensions).split(QLatin1Char(' '));
}

// Writes the whole byte array in one atomic write. On success the result's files list holds just
// this path.
ZorReportResult SaveBytes(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        return ZorReportResult::failure(error);
    return ZorReportResult::success({path});
}

// The pages are painted inside the atomic writer's callback; returning false from it abandons the
// file. A stage-specific failure text is preferred over the writer's own error.
ZorReportResult WritePdf(const ZorPreparedReport &report, const QString &path)
{
    QString failure;
    QString error;
    const bool written = WriteFileAtomically(
        path,
        [&](QIODevice &device) {
            // Qt embeds the fonts it uses.
            QPdfWriter writer(&device);
            // Paper of the report, zero margins and 600 dpi: RenderReportPage fills the device
            // from its top-left corner, so no margin may shift it.
            writer.setPageSize(report.paper);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(600);
            writer.setTitle(report.name);
            writer.setCreator(QStringLiteral("K730 Desk"));
            QPainter painter;
            if (!painter.begin(&writer)) {
                failure = QStringLiteral("The PDF writer could not be started.");
                return false;
            }
            for (int page = 0; page < int(report.pages.size()); ++page) {
                // The first page exists once the painter begins, so a new page is started only
                // before the second and later pages.
                if (page > 0 && !writer.newPage()) {
                    failure = QStringLiteral("The PDF writer could not start a new page.");
                    return false;
                }
                RenderReportPage(report, page, painter);
            }
            if (!painter.end()) {
                failure = QStringLiteral("The PDF could not be completed.");
                return false;
            }
            return true;
        },
        &error);
    if (!written)
        return ZorReportResult::failure(failure.isEmpty() ? error : failure);
    return ZorReportResult::success({path});
}

// One writer for each page's file, every one opened: a page file that is a folder or
// write-protected, or a folder that takes no new file, fails here, before any page is
// written, and the message names that file.
ZorReportResult OpenPageWriters(const ZorPreparedReport &report, const QString &path,
                                std::vector<std::unique_ptr<AtomicFileWriter>> &writers)
{
    // Writers are appended in page order, so writers[page] belongs to that page. On a failure,
    // those already opened stay in the caller's vector.
    writers.clear();
    for (int page = 0; page < int(report.pages.size()); ++page) {
        // Page 0 writes to path itself; later pages get "_2", "_3" and so on (see
        // ReportPageFileName).
        auto writer = std::make_unique<AtomicFileWriter>(ReportPageFileName(path, page));
        if (!writer->open())
            return ZorReportResult::failure(writer->errorString());
        writers.push_back(std::move(writer));
    }
    return ZorReportResult::success();
}

ZorReportResult WriteImages(const ZorPreparedReport &report, ZorExportFormat format, const QString &path,
                            int dotsPerInch)
{
    const QByteArray imageFormat = InfoOf(format).imageFormat;
    // GIF skips the plugin check because it is encoded by EncodeGif, not by QImageWriter.
    if (format != ZorExportFormat::Gif && !QImageWriter::supportedImageFormats().contains(imageFormat))
        return ZorReportResult::failure(
            QStringLiteral("%1 images cannot be written: the image format plugin is missing.")
                .arg(QString::fromLatin1(imageFormat).toUpper()));
    // Every page's file is opened and every page written before the first replaces a file:
    // a failure up to there leaves all of the user's files as they were. The pages are then
    // moved into place one after another; a failure there leaves the earlier pages replaced.
    std::vector<std::unique_ptr<AtomicFileWriter>> writers;
    if (const ZorReportResult opened = OpenPageWriters(report, path, writers); !opened)
        return opened;
    for (int page = 0; page < int(report.pages.size()); ++page) {
        const QImage image = RenderReportImage(report, page, dotsPerInch);
        QByteArray bytes;
        QString error;
        if (format == ZorExportFormat::Gif) {
            if (!EncodeGif(image, bytes, &error))
                return ZorReportResult::failure(error);
        } else {
            // Each page is encoded to memory first, so an encoder failure returns before this
            // page's bytes reach its file writer.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, imageFormat);
            if (format == ZorExportFormat::Jpeg)
                writer.setQuality(90);
            if (!writer.write(image))
                return ZorReportResult::failure(writer.errorString());
        }
        // writers has one entry per page, in the same order as this loop.
        if (!writers[size_t(page)]->write(bytes))
            return ZorReportResult::failure(writers[size_t(page)]->errorString());
    }
    QStringList files;
    // Commits in page order and collects the names; files[0] is the first page's file, which
    // ExportReport opens afterwards.
    for (const std::unique_ptr<AtomicFileWriter> &writer : writers) {
        if (!writer->flushAndCommit())
            return ZorReportResult::failure(writer->errorString());
        files << writer->fileName();
    }
    return ZorReportResult::success(files);
}

// Page images of a report of more than one page: a file for each page.
bool WritesFilePerPage(const ZorPreparedReport &report, ZorExportFormat format)
{
    // A one-page image export writes to path alone, as the other formats do.
    return InfoOf(format).imageFormat != nullptr && report.pages.size() > 1;
}

// The question names this many files at most and counts the rest.
constexpr int kNamedFiles = 5;

// Seven files give the heading, five names, "and 2 more" and the question. A single file gets a
// one-sentence question naming it.
QString ReplaceFilesQuestion(const QStringList &files)
{
    if (files.size() == 1)
        return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(files[0]).fileName());
    QStringList lines{QStringLiteral("The following files already exist:")};
    for (int i = 0; i < qMin(int(files.size()), kNamedFiles); ++i)
        lines << QFileInfo(files[i]).fileName();
    if (files.size() > kNamedFiles)
        lines << QStringLiteral("and %1 more").arg(files.size() - kNamedFiles);
    lines << QStringLiteral("Do you want to replace them?");
    return lines.join(QLatin1Char('\n'));
}

// Asks once before the page files replace any that are there; the first page's file is
// left out when its name came from the caller. False: the user keeps the files.
bool MayReplacePageFiles(const ZorPreparedReport &report, const QString &path, bool askFirst)
{
    QStringList existing;
    // With askFirst false the loop starts at page 1, so the first page's file is not asked about.
    for (int page = askFirst ? 0 : 1; page < int(report.pages.size()); ++page) {
        const QString file = ReportPageFileName(path, page);
        if (QFileInfo::exists(file))
            existing << file;
    }
    // No dialog when nothing exists. Otherwise No is the default button, and only Yes allows the
    // replacement.
    return existing.isEmpty()
           || ShowMessageDialog(ReplaceFilesQuestion(existing), MessageKind::Warning,
                                MessageButton::Yes | MessageButton::No, MessageButton::No)
                  == MessageButton::Yes;
}

// Wraps ZorReport::prepare so that its error text becomes a failure result.
ZorReportResult Prepare(const ZorReport &report, ZorPreparedReport &prepared)
{
    QString error;
    if (!report.prepare(prepared, &error))
        return ZorReportResult::failure(error);
    return ZorReportResult::success();
}

// The hourglass while a report is prepared and written.
class WaitCursor {
public:
    // The override cursor is restored in the destructor, so early returns and exceptions restore
    // it too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Shows a failure with its detail; done and cancelled pass silently.
ZorReportResult Shown(ZorReportResult result, const char *text)
{
    // success and cancel results pass without a dialog; a failure shows heading, newline and
    // detail.
    if (!result.ok && !result.cancelled)
        ShowMessageDialog(QString::fromLatin1(text) + QLatin1Char('\n') + result.error, MessageKind::Error);
    return result;
}

} // namespace

// Only ok and files are set here; failure sets just error, and cancel sets just cancelled.
ZorReportResult ZorReportResult::success(QStringList files)
{
    ZorReportResult r;
    r.ok = true;
    r.files = std::move(files);
    return r;
}

ZorReportResult ZorReportResult::failure(QString error)
{
    ZorReportResult r;
    r.error = std::move(error);
    return r;
}

ZorReportResult ZorReportResult::cancel()
{
    ZorReportResult r;
    r.cancelled = true;
    return r;
}

QString ReportExtension(ZorExportFormat format) { return ExtensionsOf(format).first(); }

QString ReportFileFilter(ZorExportFormat format) { return QString::fromLatin1(InfoOf(format).filter); }

// words is indexed by the enumerator's value, so its order must follow ZorReportKind.
QString ReportBaseName(ZorReportKind kind)
{
    static const char *const words[] = {" Parameters", " Monitor", " Status", " Trend"};
    return QStringLiteral("K730PROJECT") + QLatin1String(words[int(kind)]);
}

// "a.PDF" stays as it is, and "notes" becomes "notes.pdf". A name that is only the extension, such
// as ".pdf", gets it appended again, because an extension counts only after a non-empty stem. For
// Xls, "book.xls" becomes "book.xlsx".
QString WithReportExtension(const QString &path, ZorExportFormat format)
{
    const QString name = QFileInfo(path).fileName();
    for (const QString &extension : ExtensionsOf(format))
        if (name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size())
            return path;
    // The old workbook extension names the workbook we write.
    const QString oldWorkbook = QStringLiteral(".xls");
    if (format == ZorExportFormat::Xls && name.endsWith(oldWorkbook, Qt::CaseInsensitive)
        && name.size() > oldWorkbook.size())
        return path.left(path.size() - oldWorkbook.size()) + ReportExtension(format);
    return path + ReportExtension(format);
}

// Numbers pages from 1 in the name: page 2 of "out/rep.jpg" is "out/rep_3.jpg", and of "out/rep"
// is "out/rep_3". A zero or negative page gives path unchanged.
QString ReportPageFileName(const QString &path, int page)
{
    if (page <= 0)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return stem + QLatin1Char('_') + QString::number(page + 1) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

ZorReportResult ExportPreparedReport(const ZorPreparedReport &report, ZorExportFormat format,
                                     const QString &path, int imageDotsPerInch)
{
    // An empty report fails before any file is touched.
    if (report.isEmpty())
        return ZorReportResult::failure(QStringLiteral("The report has no pages."));
    // Declared before the switch because case labels may not jump past initialised locals.
    QByteArray bytes;
    QString error;
    switch (format) {
    case ZorExportFormat::Pdf:
        return WritePdf(report, path);
    case ZorExportFormat::Xls:
        if (!WriteReportXlsx(report, bytes, &error))
            return ZorReportResult::failure(error);
        return SaveBytes(path, bytes);
    case ZorExportFormat::Rtf:
        return SaveBytes(path, WriteReportRtf(report));
    case ZorExportFormat::Html:
        return SaveBytes(path, WriteReportHtml(report));
    case ZorExportFormat::Jpeg:
    case ZorExportFormat::Gif:
    case ZorExportFormat::Bmp:
    case ZorExportFormat::Tiff:
        // A non-positive resolution falls back to 96 dpi, one pixel per report unit.
        return WriteImages(report, format, path, imageDotsPerInch > 0 ? imageDotsPerInch : 96);
    }
    // Reached only for a value outside the enumerators handled above.
    return ZorReportResult::failure(QStringLiteral("Unknown export format."));
}

ZorReportResult PrintPreparedReport(const ZorPreparedReport &report, QPrinter &printer)
{
    if (report.isEmpty())
        return ZorReportResult::failure(QStringLiteral("The report has no pages."));
    // Full page and zero margins make RenderReportPage place the page at the paper's corner, as it
    // requires.
    printer.setFullPage(true);
    printer.setPageSize(report.paper);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setDocName(report.name);
    const int last = int(report.pages.size()) - 1;
    int from = 0;
    int to = last;
    // Printer page numbers are 1-based. For a five-page report with range 2 to 9, from is 1 and to
    // is 4. A toPage of 0 prints to the last page, and a fromPage of 0 prints everything.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qBound(0, printer.fromPage() - 1, last);
        to = qBound(from, printer.toPage() > 0 ? printer.toPage() - 1 : last, last);
    }
    // Copies the printer cannot make itself are printed one after the other.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer))
        return ZorReportResult::failure(QStringLiteral("The printer could not be started."));
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = from; page <= to; ++page) {
            // Pages after the very first, across all copies, each need newPage.
            if (!first && !printer.newPage()) {
                // The painter is ended before returning so the job is closed.
                painter.end();
                return ZorReportResult::failure(QStringLiteral("The printer could not start a new page."));
            }
            first = false;
            RenderReportPage(report, page, painter);
        }
    }
    // Checked after end, so errors that show only at the end of the job are reported.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return ZorReportResult::failure(QStringLiteral("The printer reported an error."));
    return ZorReportResult::success();
}

// m_lifetime lives as long as the attachment; MailReport passes it to the hand-over as its
// context.
ZorReportAttachment::ZorReportAttachment()
    : m_lifetime(std::make_unique<QObject>())
{
}

ZorReportAttachment::~ZorReportAttachment() = default;

// Drops the path and this attachment's share of the folder.
void ZorReportAttachment::release()
{
    m_path.clear();
    m_folder.reset();
}

// Releasing first means a failed create leaves the attachment empty; the folder and path are kept
// only when the PDF was written.
ZorReportResult ZorReportAttachment::create(const ZorPreparedReport &report, const QString &baseName)
{
    release();
    QString error;
    std::shared_ptr<TMailAttachmentFolder> folder = TMailAttachmentFolder::Create(&error);
    if (!folder)
        return ZorReportResult::failure(QStringLiteral("No private temporary folder: %1").arg(error));
    const QString path = folder->filePath(baseName + ReportExtension(ZorExportFormat::Pdf));
    ZorReportResult result = ExportPreparedReport(report, ZorExportFormat::Pdf, path);
    if (result) {
        m_folder = std::move(folder);
        m_path = path;
    }
    return result;
}

// result is captured by reference. paintRequested can run more than once while the dialog is open,
// and the first painting failure is kept.
ZorReportResult PreviewReport(const ZorReport &report, QWidget *parent)
{
    ZorPreparedReport prepared;
    ZorReportResult result = Prepare(report, prepared);
    if (!result)
        return Shown(result, kReportPreviewErrorText);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(prepared.paper);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.name());
    // A page's height where the screen has it, else what the screen has room for, frame and
    // panel included: its tool bar and edges stay in reach.
    QSize size(900, 1000);
    // For example, an available screen of 1366x728 gives 900x648.
    if (const QScreen *screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 80));
    dialog.resize(size);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        const ZorReportResult painted = PrintPreparedReport(prepared, *target);
        if (!painted && result)
            result = painted;
    });
    dialog.exec();
    return Shown(result, kReportPreviewErrorText);
}

ZorReportResult PrintReport(const ZorReport &report, QWidget *parent)
{
    ZorPreparedReport prepared;
    ZorReportResult result = Prepare(report, prepared);
    if (!result)
        return Shown(result, kReportPrintErrorText);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(prepared.paper);
    QPrintDialog dialog(&printer, parent);
    // Limits the dialog's page range to 1 up to the page count, which PrintPreparedReport then
    // clamps again.
    dialog.setMinMax(1, int(prepared.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return ZorReportResult::cancel();
    return Shown(PrintPreparedReport(prepared, printer), kReportPrintErrorText);
}

ZorReportResult ExportReport(const ZorReport &report, ZorExportFormat format, const QString &baseName,
                             QWidget *parent, const ZorExportOptions &options)
{
    // Without a file name, the name is baseName plus the main extension, in options.folder, else
    // the last dialog folder, else the home folder.
    QString path = options.fileName;
    if (path.isEmpty()) {
        QString folder = options.folder.isEmpty() ? LastDialogFolder() : options.folder;
        if (folder.isEmpty())
            folder = QDir::homePath();
        path = QDir(folder).filePath(baseName + ReportExtension(format));
    }
    // Prepared first: how many files the export writes depends on its pages.
    ZorPreparedReport prepared;
    ZorReportResult result;
    {
        // Scoped so that the cursor is back before any dialog below opens.
        WaitCursor wait;
        result = Prepare(report, prepared);
    }
    if (!result)
        return Shown(result, kReportExportErrorText);
    const bool filePerPage = WritesFilePerPage(prepared, format);
    if (options.askFileName) {
        // The suggested name already carries the format's extension.
        SaveFileRequest request{QStringLiteral("Export Report"), WithReportExtension(path, format),
                                ReportFileFilter(format)};
        // The dialog's question is about the file written, extension and all; about page
        // files the export asks one question of its own.
        if (!filePerPage)
            request.writtenFile = [format](const QString &chosen) { return WithReportExtension(chosen, format); };
        path = AskSaveFileName(parent, request);
        if (path.isEmpty())
            return ZorReportResult::cancel();
    }
    // Applied again because the chosen or given name may lack the extension.
    path = WithReportExtension(path, format);
    if (filePerPage) {
        // A page file that cannot be written is told before the question about replacing
        // the others, and nothing is written.
        std::vector<std::unique_ptr<AtomicFileWriter>> writers;
        // The writers only check that every page file can be opened, and they are dropped before
        // the question; WriteImages opens its own.
        if (const ZorReportResult writable = OpenPageWriters(prepared, path, writers); !writable)
            return Shown(writable, kReportExportErrorText);
        writers.clear();
        if (!MayReplacePageFiles(prepared, path, options.askFileName))
            return ZorReportResult::cancel();
    }

    {
        WaitCursor wait;
        result = ExportPreparedReport(prepared, format, path, options.imageDotsPerInch);
    }
    // Opens files[0], the first page's file for page images.
    if (result) {
        if (options.openAfterExport)
            OpenDesktopUrl(QUrl::fromLocalFile(result.files.value(0)));
    }
    return Shown(result, kReportExportErrorText);
}

ZorReportResult CreateReportAttachment(const ZorReport &report, const QString &baseName,
                                       ZorReportAttachment &attachment)
{
    ZorPreparedReport prepared;
    ZorReportResult result;
    {
        // Preparing and creating both run under the wait cursor; a failure of either is shown
        // once, by Shown below.
        WaitCursor wait;
        result = Prepare(report, prepared);
        if (result)
            result = attachment.create(prepared, baseName);
    }
    return Shown(result, kReportExportErrorText);
}

ZorReportResult MailReport(const ZorReport &report, const QString &baseName, ZorReportAttachment &attachment,
                           const ZorMailMessage &message, ZorMailEnded ended)
{
    // Failures here were already shown by CreateReportAttachment and are returned as they are.
    ZorReportResult result = CreateReportAttachment(report, baseName, attachment);
    if (!result)
        return result;
    // The mail sender tells the user itself when the mail program fails.
    TMailHandOver handOver;
    // The hand-over's end is tied to the attachment's lifetime object. done takes ended and the
    // file list by value because it runs after this function has returned.
    handOver.context = attachment.lifetime();
    handOver.done = [ended = std::move(ended), files = result.files](int code) {
        if (ended)
            ended(code == MailSuccess ? ZorReportResult::success(files)
                                      : ZorReportResult::failure(MapiResultText(code)));
    };
    handOver.folder = attachment.folder();
    handOver.about = QStringLiteral("Report: ") + QFileInfo(attachment.path()).fileName();
    handOver.windows = attachment.mailingWindows();
    const bool started = SendMapiMail(message.subject, message.body, attachment.path(), {}, {}, {}, {},
                                      message.recipient, std::move(handOver));
    // Returns when the hand-over has started; ended reports the outcome later with the mail code.
    return started ? result : ZorReportResult::failure(MapiResultText(MailServiceNotAvailable));
}

// A mail command's marks on its window: the attachment mailing, the button disabled and the
// status line waiting, until the command ends.
class ZorMailingMark {
public:
    // Records the button's window and each owning window above it, from window() of each parent up
    // to the top; MailReport hands this list over as mailingWindows.
    static void set(ZorReportAttachment &attachment, const ZorMailCommandView &view)
    {
        attachment.m_mailing = true;
        attachment.m_windows.clear();
        for (QWidget *window = view.button->window(); window;
             window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
            attachment.m_windows.append(window);
        view.button->setEnabled(false);
        view.status->setText(view.waitingText);
    }
    // The button and the status line only while they are there.
    static void clear(ZorReportAttachment &attachment, QPushButton *button, QLabel *status)
    {
        if (status)
            status->setText(QStringLiteral("-"));
        if (button)
            button->setEnabled(true);
        attachment.m_mailing = false;
    }
};

// mail gets an ended callback and must start the hand-over. While a command is mailing, another
// call returns cancel without touching the view.
ZorReportResult RunMailCommand(ZorReportAttachment &attachment, const ZorMailCommandView &view,
                               const std::function<ZorReportResult(ZorMailEnded ended)> &mail)
{
    // One command per screen: a second hand-over would replace the attachment the first is
    // still handing over, and its end would show "-" while the first still waits.
    if (attachment.isMailing())
        return ZorReportResult::cancel();
    ZorMailingMark::set(attachment, view);
    // The hand-over's end comes only while the attachment lives (MailReport); the window's
    // widgets are touched only while they are there.
    const auto clear = [&attachment, button = QPointer<QPushButton>(view.button),
                        status = QPointer<QLabel>(view.status)] { ZorMailingMark::clear(attachment, button, status); };
    ZorReportResult result;
    // If mail throws, the marks are cleared and the exception goes on.
    try {
        result = mail([clear](const ZorReportResult &) { clear(); });
    } catch (...) {
        clear();
        throw;
    }
    // Nothing was handed over: no end will come.
    if (!result)
        clear();
    return result;
}

QMap<ZorExportFormat, QPushButton *> AddReportExportButtons(QBoxLayout *row, QWidget *parent,
                                                            const std::function<void(ZorExportFormat)> &exportClick,
                                                            const QString &namePrefix)
{
    // Captions must be in the order of kAllExportFormats; static_assert checks only that the
    // counts match.
    static const char *const captions[] = {"PDF", "XLS", "RTF", "HTM", "JPG", "GIF", "BMP", "TIFF"};
    static_assert(std::size(captions) == std::size(kAllExportFormats));
    QMap<ZorExportFormat, QPushButton *> buttons;
    for (size_t i = 0; i < std::size(captions); ++i) {
        const ZorExportFormat format = kAllExportFormats[i];
        auto *button = new QPushButton(QString::fromLatin1(captions[i]), parent);
        // Object names are namePrefix plus the caption, such as a prefix followed by "PDF".
        button->setObjectName(namePrefix + QString::fromLatin1(captions[i]));
        // Not auto-default, so Enter in the dialog does not start an export.
        button->setAutoDefault(false);
        // The lambda copies exportClick and format. parent is the context, so the connection ends
        // with parent.
        QObject::connect(button, &QPushButton::clicked, parent, [exportClick, format] { exportClick(format); });
        row->addWidget(button);
        buttons.insert(format, button);
    }
    return buttons;
}
