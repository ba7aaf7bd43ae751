/*
 * Lays out and paints banded reports. A ZorReport holds one definition per band kind (title, page
 * header, data, page footer), each a list of objects in band coordinates; prepare() copies them
 * onto ZorPreparedReport pages, where each band copy gets the before-print callback and text
 * stretching, then is moved to its place. Data rows flow down the page body and start a new page
 * when one does not fit; footers are added to each page afterwards, and sections follow on their
 * own pages. Fields such as page numbers are expanded only once every page exists, and
 * RenderReportPage paints one prepared page scaled to the device.
 */
#include "ZorReport.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {

// Inset of text within its object, in report units, on each side; ReportTextHeight adds the same
// padding back so that measured and drawn heights agree.
constexpr double kPadX = 2.0;
constexpr double kPadY = 1.0;
constexpr double kMillimetresPerInch = 25.4;

// 25.4 mm is one inch, so it becomes exactly kReportUnitsPerInch units.
double MillimetresToUnits(double mm) { return mm / kMillimetresPerInch * kReportUnitsPerInch; }

// A report font missing on this machine (Arial on Linux) is replaced by a sans serif of
// about its width, so that texts fit their boxes as designed.
QString AvailableFamily(const QString &family)
{
    // Each family is checked against the font database once per run; a family with none of the
    // candidates installed is kept as asked, and the style hint in ReportFont leaves the choice to
    // Qt.
    static QHash<QString, QString> resolved;
    auto it = resolved.constFind(family);
    if (it != resolved.constEnd())
        return *it;
    QString chosen = family;
    if (!QFontDatabase::hasFamily(family)) {
        for (const char *candidate : {"Liberation Sans", "Arimo", "DejaVu Sans Condensed"}) {
            if (QFontDatabase::hasFamily(QLatin1String(candidate))) {
                chosen = QLatin1String(candidate);
                break;
            }
        }
    }
    resolved.insert(family, chosen);
    return chosen;
}

// Fonts are sized so that one report unit is one device pixel of an unscaled painter; the
// painter's scale then takes the page to the device's resolution.
QFont ReportFont(const QString &family, double points, const QPaintDevice *device)
{
    QFont font(AvailableFamily(family));
    font.setStyleHint(QFont::SansSerif);
    const int dpi = device ? device->logicalDpiY() : 96;
    // Qt turns points into pixels as points * dpi / 72, so this gives points * kReportUnitsPerInch
    // / 72 device pixels whatever the dpi, which is the text's true size in report units; a device
    // reporting no dpi counts as 96.
    font.setPointSizeF(points * kReportUnitsPerInch / (dpi > 0 ? dpi : 96));
    return font;
}

// The paint device of measuring: 96 dots per inch, so that a unit is a pixel.
const QPaintDevice *MeasureDevice()
{
    // Dots per metre chosen so that the image's logical dpi equals kReportUnitsPerInch, which
    // makes ReportFont keep the point size as given; built once and shared by every measurement.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kReportUnitsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// QTextLayout breaks lines at the Unicode line separator, not at CR or LF. The pair is replaced
// first so that "\r\n" gives one break, not two.
QString LayoutText(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    out.replace(QLatin1Char('\r'), QChar::LineSeparator);
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

// Lays the object's text out at the given width; returns the height of its lines.
double BuildLayout(QTextLayout &layout, const ZorReportObject &object, const QString &family,
                   const QPaintDevice *device, double width)
{
    // Runs are joined into one string with a format range per run; offsets are taken after the
    // line-end conversion, so a shortened "\r\n" keeps later ranges aligned.
    QString text;
    QList<QTextLayout::FormatRange> ranges;
    for (const ZorTextRun &run : object.effectiveRuns()) {
        const QString part = LayoutText(run.text);
        QTextLayout::FormatRange range;
        range.start = int(text.size());
        range.length = int(part.size());
        range.format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        range.format.setFontUnderline(run.underline);
        range.format.setForeground(run.color);
        ranges.append(range);
        text += part;
    }
    // Only the horizontal alignment reaches the layout; DrawText places the block vertically
    // itself.
    QTextOption option(object.alignment & Qt::AlignHorizontal_Mask);
    // Wrapping also breaks a word longer than the width mid-word rather than letting it run past
    // the box.
    option.setWrapMode(object.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                       : QTextOption::NoWrap);
    layout.setText(text);
    // The font takes the device's resolution, so that its size is in report units.
    layout.setFont(device ? QFont(ReportFont(family, object.fontSize, device), device)
                          : ReportFont(family, object.fontSize, device));
    layout.setTextOption(option);
    layout.setFormats(ranges);
    layout.setCacheEnabled(true);
    double height = 0.0;
    layout.beginLayout();
    // Every line gets the full width and is stacked below the previous one from y = 0, so the sum
    // of line heights is the block's height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0.0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// Page is zero-based and shown one-based: page 0 of 3 turns "[Page#]/[TotalPages#]" into "1/3".
// The date follows the default locale's short format, the time is always 24-hour.
QString ExpandFields(QString text, int page, int pageCount, const QDateTime &when)
{
    const QLocale locale;
    text.replace(QStringLiteral("[Page#]"), QString::number(page + 1));
    text.replace(QStringLiteral("[TotalPages#]"), QString::number(pageCount));
    text.replace(QStringLiteral("[<Date>]"), locale.toString(when.date(), QLocale::ShortFormat));
    text.replace(QStringLiteral("[<Time>]"), when.time().toString(QStringLiteral("HH:mm:ss")));
    return text;
}

// Grows visible stretch text objects to their measured height, never shrinking them, from the top
// object down. Each growth moves down objects starting at or below the grown object's bottom,
// lengthens those reaching across it, and makes the band taller. Example: text at 10..30 needing
// 50 gives delta 20; an object at 30..40 moves to 50..60, a frame at 0..40 becomes 0..60, and the
// band grows by 20. The epsilon lets an object touching the bottom count as below it.
void ApplyStretch(ZorPlacedBand &band, const QString &family)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const ZorReportObject &o = band.objects[i];
        if (o.stretch && o.visible && o.kind == ZorObjectKind::Text)
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return band.objects[a].rect.top() < band.objects[b].rect.top();
    });
    constexpr double kEpsilon = 0.01;
    for (size_t index : order) {
        ZorReportObject &grown = band.objects[index];
        // Measured on the fixed measuring device, so stretching gives the same result for preview
        // and print.
        const double delta = ReportTextHeight(grown, family) - grown.rect.height();
        if (delta <= 0.0)
            continue;
        const double bottom = grown.rect.bottom();
        for (size_t i = 0; i < band.objects.size(); ++i) {
            if (i == index)
                continue;
            QRectF &r = band.objects[i].rect;
            if (r.top() >= bottom - kEpsilon)
                r.translate(0.0, delta);
            else if (r.bottom() >= bottom - kEpsilon)
                r.setBottom(r.bottom() + delta);
        }
        grown.rect.setBottom(bottom + delta);
        band.rect.setHeight(band.rect.height() + delta);
    }
}

// Text is clipped to the object's rectangle, so lines beyond it are cut off rather than drawn over
// neighbours.
void DrawText(QPainter &painter, const ZorReportObject &object, const QString &family)
{
    const QRectF inner = object.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    if (inner.width() <= 0.0 || inner.height() <= 0.0)
        return;
    QTextLayout layout;
    const double height = BuildLayout(layout, object, family, painter.device(), inner.width());
    double top = inner.top();
    // Example: inner height 18 and text height 12 put the text 3 lower when centred, 6 lower at
    // the bottom; taller text gives a negative offset and overflows both edges, then is clipped.
    if (object.alignment & Qt::AlignVCenter)
        top += (inner.height() - height) / 2.0;
    else if (object.alignment & Qt::AlignBottom)
        top += inner.height() - height;
    painter.save();
    painter.setClipRect(object.rect, Qt::IntersectClip);
    painter.setPen(object.textColor);
    layout.draw(&painter, QPointF(inner.left(), top));
    painter.restore();
}

// A line runs from its rectangle's top-left to bottom-right corner and never gets a frame; shapes
// and texts are filled first so that the text and frame lie on top.
void DrawObject(QPainter &painter, const ZorReportObject &object, const QString &family)
{
    if (!object.visible)
        return;
    switch (object.kind) {
    case ZorObjectKind::Line:
        painter.setPen(QPen(object.lineColor, object.lineWidth));
        painter.drawLine(object.rect.topLeft(), object.rect.bottomRight());
        return;
    case ZorObjectKind::Picture:
        if (!object.picture.isNull()) {
            QSizeF size = object.picture.size();
            // The picture keeps its aspect ratio and is centred: a 200x100 image in a 50x50 box is
            // drawn 50x25.
            size.scale(object.rect.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(object.rect.center());
            painter.drawImage(target, object.picture);
        }
        break;
    case ZorObjectKind::Shape:
    case ZorObjectKind::Text:
        if (object.fillColor.isValid())
            painter.fillRect(object.rect, object.fillColor);
        if (object.kind == ZorObjectKind::Text)
            DrawText(painter, object, family);
        break;
    }
    if (object.frame) {
        painter.setPen(QPen(object.frameColor, object.frameWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(object.rect);
    }
}

} // namespace

// Without runs the object's own text and style form the single run; with runs, the object's bold
// and underline apply to each run, and its text colour replaces a run colour that is not valid.
// The object's text field is then ignored.
QList<ZorTextRun> ZorReportObject::effectiveRuns() const
{
    QList<ZorTextRun> out;
    if (runs.isEmpty()) {
        out.append({text, bold, underline, textColor});
        return out;
    }
    for (const ZorTextRun &run : runs)
        out.append({run.text, run.bold || bold, run.underline || underline,
                    run.color.isValid() ? run.color : textColor});
    return out;
}

// Same text as effectiveRuns without the formatting.
QString ZorReportObject::plainText() const
{
    if (runs.isEmpty())
        return text;
    QString out;
    for (const ZorTextRun &run : runs)
        out += run.text;
    return out;
}

// The returned reference points into the objects vector; adding another object may reallocate it,
// so the reference must not be kept past the next add.
ZorReportObject &ZorReportBand::add(ZorReportObject object)
{
    objects.push_back(std::move(object));
    return objects.back();
}

namespace {

ZorReportObject NewObject(const QString &name, ZorObjectKind kind, const QRectF &rect)
{
    ZorReportObject o;
    o.name = name;
    o.kind = kind;
    o.rect = rect;
    return o;
}

} // namespace

ZorReportObject &ZorReportBand::addText(const QString &name, const QRectF &rect, const QString &text,
                                        bool bold)
{
    ZorReportObject &o = add(NewObject(name, ZorObjectKind::Text, rect));
    o.text = text;
    o.bold = bold;
    return o;
}

ZorReportObject &ZorReportBand::addLine(const QString &name, const QPointF &from, const QPointF &to,
                                        double width)
{
    ZorReportObject &o = add(NewObject(name, ZorObjectKind::Line, QRectF(from, to)));
    o.lineWidth = width;
    return o;
}

ZorReportObject &ZorReportBand::addShape(const QString &name, const QRectF &rect, const QColor &fill,
                                         bool frame)
{
    ZorReportObject &o = add(NewObject(name, ZorObjectKind::Shape, rect));
    o.fillColor = fill;
    o.frame = frame;
    return o;
}

ZorReportObject &ZorReportBand::addPicture(const QString &name, const QRectF &rect)
{
    return add(NewObject(name, ZorObjectKind::Picture, rect));
}

// Names compare case-insensitively; with duplicates the first object added wins.
ZorReportObject *ZorReportBand::object(const QString &name)
{
    for (ZorReportObject &o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// Gives all pages as one continuous sequence: page headers only from the first page, and of all
// page footers only the last one seen, at the end. Example: three pages give the first header,
// every title and data band in order, then the third page's footer.
std::vector<const ZorPlacedBand *> ZorPreparedReport::flow() const
{
    std::vector<const ZorPlacedBand *> out;
    const ZorPlacedBand *footer = nullptr;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (const ZorPlacedBand &band : pages[p].bands) {
            const bool once = band.kind == ZorBandKind::PageHeader;
            if (band.kind == ZorBandKind::PageFooter)
                footer = &band;
            else if (!once || p == 0)
                out.push_back(&band);
        }
    }
    if (footer)
        out.push_back(footer);
    return out;
}

ZorReport::ZorReport(QString name) : m_name(std::move(name)) {}

// One band per kind: adding a kind again replaces the earlier definition together with all its
// objects.
ZorReportBand &ZorReport::addBand(ZorBandKind kind, double height)
{
    ZorReportBand band;
    band.kind = kind;
    band.height = height;
    if (ZorReportBand *existing = this->band(kind)) {
        *existing = std::move(band);
        return *existing;
    }
    m_bands.push_back(std::move(band));
    return m_bands.back();
}

ZorReportBand *ZorReport::band(ZorBandKind kind)
{
    for (ZorReportBand &b : m_bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// Reuses the non-const search, which changes nothing.
const ZorReportBand *ZorReport::band(ZorBandKind kind) const
{
    return const_cast<ZorReport *>(this)->band(kind);
}

QSizeF ZorReport::pageSizeUnits() const
{
    const QSizeF mm = m_pageSize.size(QPageSize::Millimeter);
    return {MillimetresToUnits(mm.width()), MillimetresToUnits(mm.height())};
}

// A section without a name takes the report's, and starts with the report's current font family.
ZorReport &ZorReport::addSection(QString name)
{
    m_sections.emplace_back(name.isEmpty() ? m_name : std::move(name));
    m_sections.back().setFontFamily(m_fontFamily);
    return m_sections.back();
}

// The report is laid out first and its sections after it on the same page list. A set print time
// gives the same date and time fields on every preparation; otherwise the time is taken now.
bool ZorReport::prepare(ZorPreparedReport &prepared, QString *error) const
{
    prepared = ZorPreparedReport();
    prepared.name = m_name;
    prepared.fontFamily = m_fontFamily;
    prepared.paper = m_pageSize;
    prepared.pageSize = pageSizeUnits();
    prepared.printedAt = m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime();
    // On failure the error is set and prepared keeps the pages laid out so far.
    if (!layOut(prepared, error))
        return false;
    for (const ZorReport &section : m_sections) {
        if (!section.layOut(prepared, error))
            return false;
    }

    // Page numbers count the pages of every section.
    const int pageCount = int(prepared.pages.size());
    // pageOnly marks objects whose text depends on the page number; date and time fields alone do
    // not set it.
    for (int p = 0; p < pageCount; ++p) {
        for (ZorPlacedBand &band : prepared.pages[size_t(p)].bands)
            for (ZorReportObject &o : band.objects)
                if (o.fields && o.kind == ZorObjectKind::Text) {
                    if (o.text.contains(QStringLiteral("[Page#]"))
                        || o.text.contains(QStringLiteral("[TotalPages#]")))
                        o.pageOnly = true;
                    o.text = ExpandFields(o.text, p, pageCount, prepared.printedAt);
                }
    }
    return true;
}

// Works in report units from the millimetre margins; the body runs from the top margin to the
// footer's top. Refused when the page is narrower than the margins, when the header leaves no body
// height, or when the data band has no height.
bool ZorReport::layOut(ZorPreparedReport &prepared, QString *error) const
{
    const double left = MillimetresToUnits(m_margins.left());
    const double top = MillimetresToUnits(m_margins.top());
    const double bottom = prepared.pageSize.height() - MillimetresToUnits(m_margins.bottom());
    const double width = prepared.pageSize.width() - left - MillimetresToUnits(m_margins.right());
    const ZorReportBand *title = band(ZorBandKind::ReportTitle);
    const ZorReportBand *header = band(ZorBandKind::PageHeader);
    const ZorReportBand *data = band(ZorBandKind::Data);
    const ZorReportBand *footer = band(ZorBandKind::PageFooter);
    const double footerHeight = footer ? footer->height : 0.0;
    const double bodyBottom = bottom - footerHeight;
    if (width <= 0.0 || bodyBottom - top - (header ? header->height : 0.0) <= 0.0
        || (data && data->height <= 0.0)) {
        if (error)
            *error = QStringLiteral("The report layout does not fit on the page.");
        return false;
    }

    // A band copy at the origin, as wide as the printable area; the callback may change each
    // object for this row or page before stretching measures the text.
    auto fill = [&](const ZorReportBand &definition, const ZorPrintContext &context) {
        ZorPlacedBand placed;
        placed.kind = definition.kind;
        placed.row = context.row;
        placed.rect = QRectF(0.0, 0.0, width, definition.height);
        placed.objects = definition.objects;
        if (m_beforePrint)
            for (ZorReportObject &o : placed.objects)
                m_beforePrint(o, context);
        ApplyStretch(placed, prepared.fontFamily);
        return placed;
    };
    // Moves the band and its objects to the left margin at y and returns its height, which callers
    // add to y.
    auto place = [&](ZorPlacedBand band, double y) {
        const QPointF offset(left, y);
        band.rect.translate(offset);
        for (ZorReportObject &o : band.objects)
            o.rect.translate(offset);
        const double height = band.rect.height();
        prepared.pages.back().bands.push_back(std::move(band));
        return height;
    };

    // Footers go only on the pages this layout creates, so a section adds none to the pages before
    // it.
    const size_t firstPage = prepared.pages.size();
    double y = top;
    double bodyTop = top;
    // The title only opens the first page of this layout; the header's page index is the absolute
    // index in prepared, counting earlier sections.
    auto startPage = [&](bool first) {
        prepared.pages.emplace_back();
        y = top;
        const int page = int(prepared.pages.size()) - 1;
        if (first && title)
            y += place(fill(*title, {ZorBandKind::ReportTitle, -1, -1}), y);
        if (header)
            y += place(fill(*header, {ZorBandKind::PageHeader, -1, page}), y);
        bodyTop = y;
    };

    startPage(true);
    if (data) {
        // A row count of zero or less places no data, yet the page started above still gets its
        // title, header and footer.
        for (int row = 0; row < m_rowCount; ++row) {
            ZorPlacedBand band = fill(*data, {ZorBandKind::Data, row, -1});
            // A band taller than a whole page is printed clipped rather than never.
            if (y + band.rect.height() > bodyBottom && y > bodyTop)
                startPage(false);
            y += place(std::move(band), y);
        }
    }

    // Each footer is filled with its page's index and sits on the bottom margin by its own,
    // possibly stretched, height.
    if (footer) {
        for (size_t p = firstPage; p < prepared.pages.size(); ++p) {
            ZorPlacedBand band = fill(*footer, {ZorBandKind::PageFooter, -1, int(p)});
            const QPointF offset(left, bottom - band.rect.height());
            band.rect.translate(offset);
            for (ZorReportObject &o : band.objects)
                o.rect.translate(offset);
            prepared.pages[p].bands.push_back(std::move(band));
        }
    }
    return true;
}

// The width is held at 1 or more so that an object narrower than its padding still measures.
double ReportTextHeight(const ZorReportObject &object, const QString &fontFamily)
{
    QTextLayout layout;
    const double inner = std::max(1.0, object.rect.width() - 2 * kPadX);
    return BuildLayout(layout, object, fontFamily, MeasureDevice(), inner) + 2 * kPadY;
}

// An out-of-range page draws nothing. The scale maps report units to device pixels, and save and
// restore leave the caller's painter as it was; later objects paint over earlier ones.
void RenderReportPage(const ZorPreparedReport &report, int page, QPainter &painter)
{
    if (page < 0 || size_t(page) >= report.pages.size())
        return;
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(device->logicalDpiX() / kReportUnitsPerInch, device->logicalDpiY() / kReportUnitsPerInch);
    for (const ZorPlacedBand &band : report.pages[size_t(page)].bands)
        for (const ZorReportObject &object : band.objects)
            DrawObject(painter, object, report.fontFamily);
    painter.restore();
}

// Replaces any page footer with one 26 units high: a rule at y 4 across pageWidth, a bold text
// named footerName at the left with empty text, and a right-aligned bold page number.
ZorReportBand &AddPageNumberFooter(ZorReport &report, double pageWidth, const QString &footerName)
{
    ZorReportBand &footer = report.addBand(ZorBandKind::PageFooter, 26);
    footer.addLine(QStringLiteral("FooterLine"), {0, 4}, {pageWidth, 4});
    footer.addText(footerName, {0, 6, 500, 18}, {}, true);
    ZorReportObject &page = footer.addText(QStringLiteral("PageNumber"), {pageWidth - 200, 6, 200, 18},
                                           QStringLiteral("[Page#]/[TotalPages#]"), true);
    // Marked as fields so that prepare() expands it, e.g. to "2/5".
    page.fields = true;
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return footer;
}
