#pragma once
// The report engine. A report is a page layout in code: bands (report title, page header,
// data rows, page footer) holding named objects (text, picture, line, shape). Preparing a
// report hands a fresh copy of every object to the owner's before-print callback, which sets
// texts, pictures, colours and visibility by name; the filled bands are then laid out into
// pages. One prepared report feeds the painter (preview, printer, PDF, page images) and the
// row writers (spreadsheet, HTML, RTF).
//
// A report may have sections after its own pages: each starts on a new page with bands, rows
// and a callback of its own (a cover page, then a list, then pictures), on the first
// report's paper; page numbers count across all of them.
//
// Positions and sizes are report units of 1/96 inch, relative to the band's top-left corner.
// Texts are plain: styled parts are given as runs, never as markup, so a title or an option
// text can hold "<", "&" or "{" and still print as written.
//
//   ZorReport report("Parameters");
//   ZorReportBand &title = report.addBand(ZorBandKind::ReportTitle, 120);
//   title.addText("ReportTitle", {0, 0, 470, 28}, {}, true);
//   ZorReportBand &rows = report.addBand(ZorBandKind::Data, 23);
//   rows.addText("TitleField", {32, 0, 219, 23});
//   report.setDataRowCount(count);
//   report.setBeforePrint([&](ZorReportObject &o, const ZorPrintContext &c) {
//       if (o.name == "TitleField") o.text = titles[c.row];
//   });
//   PreviewReport(report, window);  // and PrintReport, ExportReport, CreateReportAttachment

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

// One styled piece of a text. bold/underline add to the object's own style; an invalid
// colour means the object's text colour.
struct ZorTextRun {
    QString text;
    bool bold = false;
    bool underline = false;
    QColor color;
};

enum class ZorObjectKind { Text, Picture, Line, Shape };

struct ZorReportObject {
    QString name;
    ZorObjectKind kind = ZorObjectKind::Text;
    QRectF rect;         // a Line runs from rect.topLeft() to rect.bottomRight()
    bool visible = true;

    // Text. With runs the runs are the text; "\r" or "\n" break the line.
    QString text;
    QList<ZorTextRun> runs;
    double fontSize = 9.0; // points
    bool bold = false;
    bool underline = false;
    QColor textColor = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    // Grows downwards to show all its lines; what lies below moves down with it and what
    // encloses it (a frame box) grows with it.
    bool stretch = false;
    // Expands "[Page#]", "[TotalPages#]", "[<Date>]" and "[<Time>]" when the page is laid out.
    // Only template texts set this; data never carries fields.
    bool fields = false;
    // Belongs to the printed page only (page numbers): the row exports leave it out. Set
    // by itself for a text with page fields.
    bool pageOnly = false;

    // Text and Shape: background and frame.
    QColor fillColor; // invalid: transparent
    bool frame = false;
    QColor frameColor = Qt::black;
    double frameWidth = 1.0;

    // Line.
    QColor lineColor = Qt::black;
    double lineWidth = 1.0;

    // Picture: drawn into rect keeping its aspect ratio.
    QImage picture;

    // Runs of the text with the object's style folded in (one run for a plain text).
    QList<ZorTextRun> effectiveRuns() const;
    // The text without styles.
    QString plainText() const;
};

enum class ZorBandKind { ReportTitle, PageHeader, Data, PageFooter };

struct ZorReportBand {
    ZorBandKind kind = ZorBandKind::Data;
    double height = 0.0;
    std::vector<ZorReportObject> objects;

    // The returned reference is valid until the next object is added.
    ZorReportObject &add(ZorReportObject object);
    ZorReportObject &addText(const QString &name, const QRectF &rect, const QString &text = {},
                             bool bold = false);
    ZorReportObject &addLine(const QString &name, const QPointF &from, const QPointF &to,
                             double width = 1.0);
    ZorReportObject &addShape(const QString &name, const QRectF &rect, const QColor &fill,
                              bool frame = false);
    ZorReportObject &addPicture(const QString &name, const QRectF &rect);
    ZorReportObject *object(const QString &name); // compared without regard to case
};

// What is being printed when the callback runs.
struct ZorPrintContext {
    ZorBandKind band = ZorBandKind::Data;
    int row = -1;  // data band: 0-based row; else -1
    int page = -1; // page header and footer: 0-based page; else -1
};

using ZorBeforePrint = std::function<void(ZorReportObject &object, const ZorPrintContext &context)>;

// One band as it is printed: filled objects placed on the page (page units, origin at the
// paper's top-left corner).
struct ZorPlacedBand {
    ZorBandKind kind = ZorBandKind::Data;
    int row = -1;
    QRectF rect;
    std::vector<ZorReportObject> objects;
};

struct ZorPreparedPage {
    std::vector<ZorPlacedBand> bands;
};

struct ZorPreparedReport {
    QString name;
    QString fontFamily;
    QPageSize paper;
    QSizeF pageSize; // report units
    QDateTime printedAt;
    std::vector<ZorPreparedPage> pages;
    // The bands once each in reading order for the row writers: title, page header of the
    // first page, every data row, page footer of the last page.
    std::vector<const ZorPlacedBand *> flow() const;
    bool isEmpty() const { return pages.empty(); }
};

class ZorReport {
public:
    explicit ZorReport(QString name = QStringLiteral("Report"));

    QString name() const { return m_name; }
    void setPageSize(const QPageSize &size) { m_pageSize = size; }
    QPageSize pageSize() const { return m_pageSize; }
    void setMargins(const QMarginsF &millimetres) { m_margins = millimetres; }
    QMarginsF margins() const { return m_margins; }
    void setFontFamily(const QString &family) { m_fontFamily = family; }
    QString fontFamily() const { return m_fontFamily; }

    // One band per kind; adding a kind again replaces it.
    ZorReportBand &addBand(ZorBandKind kind, double height);
    ZorReportBand *band(ZorBandKind kind);
    const ZorReportBand *band(ZorBandKind kind) const;

    void setDataRowCount(int count) { m_rowCount = count < 0 ? 0 : count; }
    int dataRowCount() const { return m_rowCount; }
    void setBeforePrint(ZorBeforePrint callback) { m_beforePrint = std::move(callback); }
    // Date and time of printing; invalid: the moment of preparing.
    void setPrintTime(const QDateTime &when) { m_printTime = when; }

    // A section printed after this report's pages (and the sections added before it). The
    // returned reference is valid until the next section is added.
    ZorReport &addSection(QString name = {});
    const std::vector<ZorReport> &sections() const { return m_sections; }

    // Fills and lays out the report and its sections. Returns false and sets the error text when the page
    // has no room for the bands (the layout of the report itself is wrong).
    bool prepare(ZorPreparedReport &prepared, QString *error = nullptr) const;

    // Size of the paper in report units.
    QSizeF pageSizeUnits() const;

private:
    // Appends this report's pages to prepared (whose paper is set), footers included.
    bool layOut(ZorPreparedReport &prepared, QString *error) const;

    QString m_name;
    QPageSize m_pageSize{QPageSize::Letter};
    QMarginsF m_margins{10, 10, 10, 10};
    QString m_fontFamily = QStringLiteral("Arial");
    std::vector<ZorReportBand> m_bands;
    int m_rowCount = 0;
    ZorBeforePrint m_beforePrint;
    QDateTime m_printTime;
    std::vector<ZorReport> m_sections;
};

// Report units per inch.
constexpr double kReportUnitsPerInch = 96.0;

// The page footer the program's reports share: a line, the bold text object footerName
// (filled by the owner) and "[Page#]/[TotalPages#]" at the right, over pageWidth.
ZorReportBand &AddPageNumberFooter(ZorReport &report, double pageWidth, const QString &footerName);

// Paints one prepared page on the painter's device; the page fills the device from its
// top-left corner at the device's resolution (a printer must be set to full page).
void RenderReportPage(const ZorPreparedReport &report, int page, QPainter &painter);
// Height the text of an object needs at its width (report units), padding included.
double ReportTextHeight(const ZorReportObject &object, const QString &fontFamily);
