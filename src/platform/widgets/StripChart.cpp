/*
 * Plots several channels over a scrolling x window, with up to two cursors, marker lines, a legend
 * and mouse modes for moving cursors, panning and box zoom. Setters store state and go through
 * repaint(); between beginUpdate and endUpdate this only marks the chart dirty, so a batch of
 * changes paints once. Painting runs layout for the rectangles, then render for the frame, grid
 * and labels, then drawChannels. There channelBars reduces each channel to one vertical span per
 * pixel column and turns the spans into rectangles. The painter fills these, or, when pixelTarget
 * allows, they are written straight into the raster image's memory.
 */
#include "StripChart.h"

#include "AtomicFileWriter.h"
#include "InstrumentScale.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Pixels beyond the plot at which lines to far-off points are cut, so that the painter never
// meets coordinates too large for its fixed-point rasteriser.
constexpr double FarPixels = 4000;

// Only x is limited: far slides along the line towards near until it sits FarPixels beyond the
// plot's left or right edge. For example, with plot left 0, near (10, 100) and far (-7990, 300), t
// = (-4000 - 10) / (-8000) = 0.50125 and far becomes (-4000, 200.25). A vertical line, where both
// x are equal, is left as it is.
QPointF cutTowards(QPointF far, QPointF near, const QRectF &plot)
{
    const double left = plot.left() - FarPixels, right = plot.right() + FarPixels;
    auto cutAt = [&](double limit) {
        if (far.x() == near.x())
            return;
        const double t = (limit - near.x()) / (far.x() - near.x());
        far = near + (far - near) * t;
    };
    if (far.x() < left)
        cutAt(left);
    else if (far.x() > right)
        cutAt(right);
    return far;
}

double boundPixel(double y)
{
    // Keeps y pixels within ±1e6, because values far outside the y range would otherwise map to
    // huge coordinates.
    return std::clamp(y, -1e6, 1e6);
}

// std::lround for pixels (well inside the range of int), without a call: the whole part and
// the exact rest.
int roundPixel(double y)
{
    // int() truncates towards zero, so rest carries the sign of y and halves round away from zero:
    // 2.5 gives 3, -2.5 gives -3 and -2.4 gives -2.
    int whole = int(y);
    const double rest = y - whole;
    if (rest >= 0.5)
        ++whole;
    else if (rest <= -0.5)
        --whole;
    return whole;
}

bool isDirectFormat(QImage::Format format)
{
    // These formats store one 32-bit word per pixel, the only layout the direct fill writes.
    return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32 ||
           format == QImage::Format_ARGB32;
}

// The value the painter stores for an opaque colour in an image of format: asked of the
// painter itself, on one pixel.
quint32 PaintedPixel(QImage::Format format, const QColor &color)
{
    // Paints one opaque rectangle over a zero-filled 1x1 image and reads the first pixel's 32 bits
    // back. The value therefore matches the painter's own conversion for that format.
    QImage probe(1, 1, format);
    probe.fill(0);
    QPainter painter(&probe);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QRect pixel(0, 0, 1, 1);
    painter.drawRects(&pixel, 1);
    painter.end();
    return *reinterpret_cast<const quint32 *>(probe.constBits());
}

} // namespace

// An image the painter draws on with whole-pixel offsets and no blending, into which a
// channel's bars are written straight: the pixels the painter's fill would set, without its
// cost for every row of every bar.
struct TStripChart::PixelTarget {
    // The start of the image's pixel memory and its row stride in bytes.
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
    QImage::Format format = QImage::Format_Invalid;
    // The painter's whole-pixel translation from widget to image coordinates, which is added to
    // every bar.
    QPoint offset;
    // The device pixels the plot's clip leaves, as the painter's raster engine rounds it.
    QVector<QRect> clip;
};

// Rectangles and label settings that layout() computes from the font, the titles and the ranges.
// render and scale both use it, so the plot rectangle they see agrees.
struct TStripChart::Layout {
    QRectF plot;
    QRectF title;
    QRectF legend;
    QFont font;
    QFont titleFont;
    // yDecimals is the number of decimals the Y labels need for the major step. xLabelStride says
    // how many X major ticks lie between drawn labels.
    int yDecimals = 0;
    int xLabelStride = 1;
};

TStripChart::TStripChart(QWidget *parent)
    : QWidget(parent)
{
    // Strong focus lets the cursor keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // A redraw fills every pixel: what lies under the chart is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setChannelCount(1);
    const double now = StripChartTime::now();
    m_xMin = now;
    // The x window starts at the current time and is ten seconds wide.
    m_xMax = now + 10 * StripChartTime::Second;
}

void TStripChart::setChannelCount(int count)
{
    // Channels are held to 0..64. New channels get default settings and surplus ones are dropped.
    // The cursor channel is kept within the new count, and is 0 when there are no channels.
    count = std::clamp(count, 0, 64);
    m_data.setChannelCount(count);
    while (m_channels.size() < count)
        m_channels.append(TStripChartChannel());
    m_channels.resize(count);
    m_cursorChannel = std::clamp(m_cursorChannel, 0, std::max(0, count - 1));
    repaint();
}

int TStripChart::addPoint(double x)
{
    return addPoint(x, nullptr, 0);
}

int TStripChart::addPoint(double x, const double *values, int count)
{
    // When the ring is full, the new point drops the oldest and every stored index moves down by
    // one. A placed cursor follows its point; a cursor on the dropped point stays at 0.
    const bool full = m_data.count() == m_data.capacity();
    const int index = m_data.addPoint(x, values, count);
    if (full)
        for (int &cursor : m_cursorIndex)
            if (cursor >= 0)
                cursor = std::max(0, cursor - 1);
    const double at = m_data.x(index);
    // With auto-scroll, a point beyond the window shifts the window so that the point lands on the
    // right edge.
    if (m_autoScroll && at > m_xMax)
        scrollX(at - m_xMax);
    repaint();
    return index;
}

int TStripChart::addPoints(const double *xs, const double *values, int count, int points)
{
    // Each point added to a full ring drops the oldest: the cursors move down by as many.
    const int dropped = std::max(0, m_data.count() + std::max(points, 0) - m_data.capacity());
    const int index = m_data.addPoints(xs, values, count, points);
    if (dropped > 0)
        for (int &cursor : m_cursorIndex)
            if (cursor >= 0)
                cursor = std::max(0, cursor - dropped);
    // A negative index leaves the x window as it is.
    if (index >= 0) {
        const double at = m_data.x(index);
        if (m_autoScroll && at > m_xMax)
            scrollX(at - m_xMax);
    }
    repaint();
    return index;
}

bool TStripChart::setValue(int channel, int index, double value)
{
    const bool stored = m_data.setValue(channel, index, value);
    // Only a value that was actually stored triggers a repaint.
    if (stored)
        repaint();
    return stored;
}

void TStripChart::clearData()
{
    m_data.clear();
    // Both cursors become unplaced, and each emits cursorMoved if it had a place.
    for (int cursor = 0; cursor < 2; ++cursor)
        moveCursorTo(cursor, -1);
    repaint();
}

void TStripChart::beginUpdate()
{
    // Calls nest, and only the outermost endUpdate paints.
    ++m_updateDepth;
}

void TStripChart::endUpdate()
{
    // An unmatched endUpdate is ignored, so the depth never goes below 0.
    if (m_updateDepth == 0)
        return;
    // Changes made during the batch show with one scheduled update. When nothing changed, nothing
    // is painted.
    if (--m_updateDepth == 0 && m_dirty) {
        m_dirty = false;
        update();
    }
}

void TStripChart::paintChangesNow()
{
    // Paints pending changes synchronously, even inside a batch. It clears the dirty mark so that
    // endUpdate does not paint them again.
    if (!m_dirty)
        return;
    m_dirty = false;
    QWidget::repaint();
}

void TStripChart::repaint()
{
    // Every setter ends here. Inside a batch this only marks the chart dirty; otherwise it
    // schedules an update.
    if (m_updateDepth > 0)
        m_dirty = true;
    else
        update();
}

TStripChartChannel TStripChart::channel(int channel) const
{
    // An index out of range gives a default channel.
    return channel >= 0 && channel < m_channels.size() ? m_channels[channel] : TStripChartChannel();
}

void TStripChart::setChannelTitle(int channel, const QString &title)
{
    // Setters for a channel index out of range do nothing and do not repaint.
    if (channel >= 0 && channel < m_channels.size()) {
        m_channels[channel].title = title;
        repaint();
    }
}

void TStripChart::setChannelColor(int channel, const QColor &color)
{
    if (channel >= 0 && channel < m_channels.size()) {
        m_channels[channel].color = color;
        repaint();
    }
}

void TStripChart::setChannelVisible(int channel, bool visible)
{
    if (channel >= 0 && channel < m_channels.size()) {
        m_channels[channel].visible = visible;
        repaint();
    }
}

void TStripChart::setChannelLineWidth(int channel, int width)
{
    if (channel >= 0 && channel < m_channels.size()) {
        // The line width is held to 1..20 pixels.
        m_channels[channel].lineWidth = std::clamp(width, 1, 20);
        repaint();
    }
}

void TStripChart::setXRange(double minimum, double maximum)
{
    InstrumentScale::normalizeRange(minimum, maximum);
    if (maximum == minimum)
        maximum = minimum + (m_xDateTime ? StripChartTime::Second : 1);
    // An unchanged range emits no xRangeChanged.
    if (minimum == m_xMin && maximum == m_xMax)
        return;
    m_xMin = minimum;
    m_xMax = maximum;
    repaint();
    Q_EMIT xRangeChanged(m_xMin, m_xMax);
}

void TStripChart::setYRange(double minimum, double maximum)
{
    InstrumentScale::normalizeRange(minimum, maximum);
    if (maximum == minimum) {
        // A flat range opens by 10 % of its magnitude each way, at least 1: 50..50 becomes 45..55
        // and 0..0 becomes -1..1.
        const double half = std::max(1.0, std::abs(minimum) * 0.1);
        minimum -= half;
        maximum += half;
    }
    if (minimum == m_yMin && maximum == m_yMax)
        return;
    m_yMin = minimum;
    m_yMax = maximum;
    repaint();
    Q_EMIT yRangeChanged(m_yMin, m_yMax);
}

void TStripChart::setXDateTime(bool on)
{
    m_xDateTime = on;
    repaint();
}

void TStripChart::setXLabelFormat(const QString &format)
{
    m_xLabelFormat = format;
    repaint();
}

QString TStripChart::effectiveXLabelFormat() const
{
    // An explicit format wins. Otherwise the format follows the window's span: milliseconds below
    // 20 seconds, seconds below 2.0 x units, and day, month and minutes beyond that.
    if (!m_xLabelFormat.isEmpty())
        return m_xLabelFormat;
    const double span = m_xMax - m_xMin;
    if (span < 20 * StripChartTime::Second)
        return QStringLiteral("hh:mm:ss.zzz");
    if (span < 2.0)
        return QStringLiteral("hh:mm:ss");
    return QStringLiteral("dd.MM. hh:mm");
}

void TStripChart::setTitle(const QString &title)
{
    m_title = title;
    repaint();
}

void TStripChart::setXTitle(const QString &title)
{
    m_xTitle = title;
    repaint();
}

void TStripChart::setYTitle(const QString &title)
{
    m_yTitle = title;
    repaint();
}

void TStripChart::setXMajorTickCount(int count)
{
    m_xMajorTicks = std::clamp(count, 2, 50);
    repaint();
}

void TStripChart::setYMajorTickCount(int count)
{
    m_yMajorTicks = std::clamp(count, 2, 50);
    repaint();
}

void TStripChart::setYMinorTickCount(int count)
{
    m_yMinorTicks = std::clamp(count, 0, 20);
    repaint();
}

double TStripChart::yMinorStep() const
{
    // For example, y 0..100 with 5 major ticks and 3 minor ones gives 100 / 4 / 4 = 6.25 per minor
    // step.
    return (m_yMax - m_yMin) / (m_yMajorTicks - 1) / (m_yMinorTicks + 1);
}

void TStripChart::setGridStyle(Qt::PenStyle style)
{
    m_gridStyle = style;
    repaint();
}

void TStripChart::setGridColor(const QColor &color)
{
    m_gridColor = color;
    repaint();
}

void TStripChart::setLegendVisible(bool visible)
{
    m_legendVisible = visible;
    repaint();
}

void TStripChart::setLegendWidth(int width)
{
    m_legendWidth = std::clamp(width, 20, 2000);
    repaint();
}

void TStripChart::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // A mode change cancels any drag in progress.
    m_dragging = false;
    // A cursor that has no place yet starts at the point nearest the middle of the window.
    if (mode == Mode::Cursor && m_cursorIndex[m_activeCursor] < 0 && !m_data.isEmpty())
        moveCursorTo(m_activeCursor, m_data.nearestIndex((m_xMin + m_xMax) / 2));
    repaint();
    Q_EMIT modeChanged(mode);
}

void TStripChart::setCursorCount(int count)
{
    // The chart has one or two cursors. The active cursor is pulled back when it would name a
    // cursor that is no longer shown.
    m_cursorCount = std::clamp(count, 1, 2);
    m_activeCursor = std::min(m_activeCursor, m_cursorCount - 1);
    repaint();
}

void TStripChart::setActiveCursor(int cursor)
{
    m_activeCursor = std::clamp(cursor, 0, m_cursorCount - 1);
    repaint();
}

int TStripChart::cursorIndex(int cursor) const
{
    return cursor >= 0 && cursor < 2 ? m_cursorIndex[cursor] : -1;
}

void TStripChart::setCursorIndex(int cursor, int index)
{
    if (cursor < 0 || cursor > 1)
        return;
    // An index outside the stored points unplaces the cursor by setting it to -1.
    moveCursorTo(cursor, index >= 0 && index < m_data.count() ? index : -1);
}

void TStripChart::moveCursorTo(int cursor, int index)
{
    // Moving a cursor to where it already is neither repaints nor emits cursorMoved.
    if (m_cursorIndex[cursor] == index)
        return;
    m_cursorIndex[cursor] = index;
    repaint();
    Q_EMIT cursorMoved(cursor, index);
}

double TStripChart::cursorValue(int cursor, int channel, bool *ok) const
{
    // cursorIndex gives -1 for a cursor number other than 0 or 1, and that is passed on to the
    // data lookup.
    return m_data.value(channel, cursorIndex(cursor), ok);
}

void TStripChart::setCursorChannel(int channel)
{
    m_cursorChannel = std::clamp(channel, 0, std::max(0, channelCount() - 1));
    repaint();
}

void TStripChart::setCursorColor(const QColor &color)
{
    m_cursorColor = color;
    repaint();
}

void TStripChart::addVerticalLine(double x, const QColor &color)
{
    m_verticalLines.append({x, color});
    repaint();
}

void TStripChart::clearVerticalLines()
{
    m_verticalLines.clear();
    repaint();
}

QString TStripChart::xLabel(double x) const
{
    // Numeric labels take the decimals the major step needs. Date-time labels use
    // effectiveXLabelFormat.
    if (!m_xDateTime)
        return InstrumentScale::label(x, InstrumentScale::labelDecimals((m_xMax - m_xMin) / (m_xMajorTicks - 1)));
    return StripChartTime::toDateTime(x).toString(effectiveXLabelFormat());
}

TStripChart::Layout TStripChart::layout(const QRect &rect) const
{
    // Builds the rectangles from the top down: the title, then half a label line of head room,
    // then the plot. The plot's margins leave room for the Y labels and Y title, half of the first
    // and last X label, the legend, and the X labels and X title below.
    Layout l;
    l.font = font();
    l.titleFont = font();
    l.titleFont.setBold(true);
    const QFontMetricsF fm(l.font);
    const qreal pad = 6;

    qreal top = pad;
    if (!m_title.isEmpty()) {
        l.title = QRectF(rect.left() + pad, rect.top() + top, rect.width() - 2 * pad, QFontMetricsF(l.titleFont).height());
        top += l.title.height() + 2;
    }
    // Half a label above the top Y label's tick.
    top += fm.height() / 2;

    const double yStep = (m_yMax - m_yMin) / (m_yMajorTicks - 1);
    l.yDecimals = InstrumentScale::labelDecimals(yStep);
    qreal yLabelWidth = 0;
    for (int k = 0; k < m_yMajorTicks; ++k)
        yLabelWidth = std::max(yLabelWidth, fm.horizontalAdvance(InstrumentScale::label(m_yMin + k * yStep, l.yDecimals)));
    const qreal firstX = fm.horizontalAdvance(xLabel(m_xMin)) / 2;
    const qreal lastX = fm.horizontalAdvance(xLabel(m_xMax)) / 2;
    qreal left = pad + (m_yTitle.isEmpty() ? 0 : fm.height() + 4) + yLabelWidth + 6;
    // The first X label is centred on the plot's left edge, so half its width must fit in the
    // margin.
    left = std::max(left, firstX + pad);

    qreal right = std::max<qreal>(pad + 2, lastX + pad);
    if (m_legendVisible) {
        qreal needed = 0;
        for (const TStripChartChannel &c : m_channels)
            if (c.visible && !c.title.isEmpty())
                needed = std::max(needed, fm.horizontalAdvance(c.title) + 34);
        // The legend is as wide as set, or as wide as the longest visible title needs (text plus
        // 34 px for the sample line), but never more than a third of the chart. It reaches down to
        // the plot's bottom.
        const qreal width = std::min<qreal>(std::max<qreal>(m_legendWidth, needed), rect.width() / 3.0);
        l.legend = QRectF(rect.right() + 1 - pad - width, rect.top() + top, width, 0);
        right = std::max(right, width + pad + 8);
    }
    const qreal bottom = pad + fm.height() + 4 + (m_xTitle.isEmpty() ? 0 : fm.height() + 2);
    // Plot width and height are at least 1 pixel, so even a tiny widget gives a usable scale.
    l.plot = QRectF(rect.left() + left, rect.top() + top, std::max<qreal>(1, rect.width() - left - right),
                    std::max<qreal>(1, rect.height() - top - bottom));
    if (m_legendVisible)
        l.legend.setBottom(l.plot.bottom());

    // Every stride-th X label so that neighbours keep a gap.
    qreal labelWidth = 0;
    for (int k = 0; k < m_xMajorTicks; ++k)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(xLabel(m_xMin + k * (m_xMax - m_xMin) / (m_xMajorTicks - 1))));
    const qreal spacing = l.plot.width() / (m_xMajorTicks - 1);
    // For example, a 400 px plot with 11 major ticks spaces them 40 px apart. Labels 60 px wide
    // need 72 px with the gap, so the stride is ceil(72 / 40) = 2.
    l.xLabelStride = std::max(1, int(std::ceil((labelWidth + 12) / std::max<qreal>(1, spacing))));
    return l;
}

TChartScale TStripChart::scale(const QRect &rect) const
{
    TChartScale s;
    // Runs the full layout only to get the plot rectangle that the mouse handlers map through.
    s.plot = layout(rect).plot;
    s.xMin = m_xMin;
    s.xMax = m_xMax;
    s.yMin = m_yMin;
    s.yMax = m_yMax;
    return s;
}

bool TStripChart::pixelTarget(QPainter &painter, const QRectF &plot, PixelTarget &target) const
{
    // m_directFill switches the direct path off as a whole.
    if (!m_directFill)
        return false;
    // Direct writes are used only when they give the pixels the painter would draw. That needs a
    // raster engine on a QImage of a 32-bit format, no antialiasing, full opacity, plain
    // source-over, and a translation by whole pixels only. Otherwise the caller falls back to the
    // painter.
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return false;
    const QImage *image = static_cast<const QImage *>(engine->paintDevice());
    if (!isDirectFormat(image->format()) || painter.testRenderHint(QPainter::Antialiasing) ||
        painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform &device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
        device.dy() != std::floor(device.dy()) || std::abs(device.dx()) > 1e6 || std::abs(device.dy()) > 1e6)
        return false;
    // The plot's clip replaces any other but the system's (a widget's region to repaint).
    const QRect clip = device.mapRect(plot).toRect() & image->rect();
    // A system clip exists when only part of the widget is being repainted. Writing outside it
    // would touch pixels the painter leaves alone.
    const QRegion system = engine->systemClip();
    const QRegion region = system.isEmpty() ? QRegion(clip) : system & clip;
    // The region is kept as separate rectangles, and drawChannels fills each one on its own.
    target.clip = QVector<QRect>(region.begin(), region.end());
    // The painter writes through the pointer it took when it began; so does this.
    target.bits = const_cast<uchar *>(image->constBits());
    target.bytesPerLine = image->bytesPerLine();
    target.format = image->format();
    // The offsets were checked above to be whole numbers within ±1e6, so the int cast is exact.
    target.offset = QPoint(int(device.dx()), int(device.dy()));
    return true;
}

// Fills bars with rectangles that cover the channel's line in each column between consecutive
// entries of starts, one column per pixel.
void TStripChart::channelBars(const TChartScale &s, int channel, const QVector<int> &starts, QVector<QRect> &bars) const
{
    const TStripChartChannel &c = m_channels[channel];
    const int columns = int(starts.size()) - 1;
    // These scratch buffers are reused across channels and paints, so they are not reallocated
    // each time.
    QVector<TColumnSummary> &summary = m_scratch.summary;
    QVector<TColumnSpan> &spans = m_scratch.spans;
    m_data.summarize(channel, starts, summary);
    spans.resize(columns);
    std::fill(spans.begin(), spans.end(), TColumnSpan());

    // The pixels the line covers in each column: the column's own extent, and the lines from
    // the last value of one column to the first of the next, and on to the points just
    // outside the window (cut short far away).
    const double left = s.plot.left();
    auto pixel = [&](int index) {
        return QPointF(s.pixelX(m_data.x(index)), boundPixel(s.pixelY(m_data.value(channel, index))));
    };
    // These are the nearest points with a value on either side of the window. They let the line
    // enter from the left edge and leave at the right instead of stopping at the outermost filled
    // column.
    const int before = m_data.previousValueIndex(channel, starts.first() - 1);
    const int after = m_data.nextValueIndex(channel, starts.last());
    bool hasPrevious = before >= 0;
    // previousFar marks that previous is the point outside the window, so its line must be cut by
    // cutTowards before spans are added. It turns false after the first filled column.
    bool previousFar = hasPrevious;
    QPointF previous = hasPrevious ? pixel(before) : QPointF();
    const TColumnSummary *col = summary.constData();
    TColumnSpan *span = spans.data();
    for (int k = 0; k < columns; ++k) {
        // Columns without points are skipped. The segment from the last filled column to the next
        // one bridges them.
        if (col[k].empty)
            continue;
        const double x = left + k + 0.5;
        const QPointF first(x, boundPixel(s.pixelY(col[k].first)));
        if (hasPrevious)
            AddSegmentSpans(spans, left, previousFar ? cutTowards(previous, first, s.plot) : previous, first);
        // Covers the column's own extent, from its minimum to its maximum value.
        CoverSpan(span[k], boundPixel(s.pixelY(col[k].minimum)), boundPixel(s.pixelY(col[k].maximum)));
        previous = QPointF(x, boundPixel(s.pixelY(col[k].last)));
        hasPrevious = true;
        previousFar = false;
    }
    // Draws the line on to the first point after the window. When no column has points, it runs
    // from the point before straight to the one after, with both ends cut.
    if (after >= 0 && hasPrevious) {
        const QPointF next = pixel(after);
        const QPointF from = previousFar ? cutTowards(previous, next, s.plot) : previous;
        AddSegmentSpans(spans, left, from, cutTowards(next, previous, s.plot));
    }

    // One bar per pixel column, as wide as the line and the column's extent high: the same
    // pixels as an aliased line of that width, at a cost set by the plot's width.
    const int w = c.lineWidth, ahead = (w - 1) / 2, below = w / 2;
    const int pixelLeft = int(left);
    bars.resize(columns);
    QRect *bar = bars.data();
    int count = 0;
    for (int k = 0; k < columns; ++k) {
        if (span[k].isEmpty())
            continue;
        // Neighbours with the same extent join one bar (a flat line is one fill).
        int run = 1;
        while (k + run < columns && span[k + run] == span[k])
            ++run;
        // The span bounds are rounded to whole pixels and then widened by the line width.
        const int top = roundPixel(span[k].top) - ahead, bottom = roundPixel(span[k].bottom) + below;
        bar[count++] = QRect(pixelLeft + k - ahead, top, run + w - 1, bottom - top + 1);
        // Skips the columns that were merged into this bar.
        k += run - 1;
    }
    bars.resize(count);
}

quint32 TStripChart::pixelValue(QImage::Format format, const QColor &color) const
{
    // Results are cached by format and 64-bit colour in a short list searched in order, so each
    // colour is probed with a painter only once per format.
    const quint64 key = color.rgba64();
    for (const Scratch::Pixel &p : std::as_const(m_scratch.pixels))
        if (p.format == int(format) && p.color == key)
            return p.value;
    const quint32 value = PaintedPixel(format, color);
    m_scratch.pixels.append({int(format), key, value});
    return value;
}

void TStripChart::drawChannels(QPainter &painter, const TChartScale &s) const
{
    // There is one column per whole pixel of plot width, and the data window ends where the last
    // whole column ends. For example, a 400.6 px plot gives 400 columns and an x end of xMin +
    // span * 400 / 400.6, so each column covers exactly one pixel's worth of x.
    const int columns = std::max(1, int(s.plot.width()));
    const QVector<int> starts =
        m_data.columnStarts(m_xMin, m_xMin + (m_xMax - m_xMin) * columns / s.plot.width(), columns);
    QVector<QVector<QRect>> &bars = m_scratch.bars;
    bars.resize(m_channels.size());
    PixelTarget target;
    bool direct = pixelTarget(painter, s.plot, target);
    for (int c = 0; c < m_channels.size(); ++c) {
        // Hidden channels get no bars, and both fill paths then skip them.
        if (!m_channels[c].visible) {
            bars[c].clear();
            continue;
        }
        channelBars(s, c, starts, bars[c]);
        // A line seen through another blends with it: only the painter does that.
        direct = direct && m_channels[c].color.alpha() == 255;
    }
    // Records which path the last paint took.
    m_lastDrawDirect = direct;
    if (!direct) {
        painter.setPen(Qt::NoPen);
        for (int c = 0; c < m_channels.size(); ++c) {
            if (bars[c].isEmpty())
                continue;
            // One call for all bars spares the painter's set-up per fill.
            painter.setBrush(m_channels[c].color);
            painter.drawRects(bars[c].constData(), int(bars[c].size()));
        }
        return;
    }

    // Written stripe by stripe of the picture, every channel in turn within a stripe, so
    // that each stripe's memory is fetched once, not once for each channel that crosses it;
    // the channels still cover one another in their order.
    constexpr int Stripe = 64;
    const int channels = int(m_channels.size());
    QVarLengthArray<quint32, 64> values(channels);
    QVarLengthArray<int, 64> next(channels);
    for (int c = 0; c < channels; ++c) {
        // Pixel values are looked up only for channels that have bars. The fill loops never read
        // the values of the other channels.
        if (!bars[c].isEmpty())
            values[c] = pixelValue(target.format, m_channels[c].color);
        // Bars move from widget to image coordinates once, before the stripes are filled.
        for (QRect &bar : bars[c])
            bar.translate(target.offset);
    }
    const qsizetype line = target.bytesPerLine;
    // Columns x0..x1 of rows y0..y1 (all inclusive) in one colour.
    auto fill = [&](int x0, int x1, int y0, int y1, quint32 value) {
        // Each pixel is 4 bytes in every format that isDirectFormat allows.
        uchar *row = target.bits + qsizetype(y0) * line + qsizetype(x0) * 4;
        const int width = x1 - x0 + 1;
        // Bars two pixels wide are written with one 8-byte store per row.
        if (width == 2) {
            const quint64 two = quint64(value) << 32 | value;
            for (int y = y0; y <= y1; ++y, row += line)
                std::memcpy(row, &two, 8);
        } else {
            for (int y = y0; y <= y1; ++y, row += line)
                std::fill_n(reinterpret_cast<quint32 *>(row), width, value);
        }
    };
    for (const QRect &clip : std::as_const(target.clip)) {
        // Each clip rectangle scans every channel's bars again from the start.
        std::fill(next.begin(), next.end(), 0);
        const int top = clip.top(), bottom = clip.bottom();
        // Stripes start at multiples of 64. For example, a clip from 70 to 200 gives stripes at
        // 64, 128 and 192, cut to 70..127, 128..191 and 192..200.
        for (int stripe = clip.left() - clip.left() % Stripe; stripe <= clip.right(); stripe += Stripe) {
            const int left = std::max(stripe, clip.left()), right = std::min(stripe + Stripe - 1, clip.right());
            for (int c = 0; c < channels; ++c) {
                const QRect *bar = bars[c].constData();
                const int count = int(bars[c].size());
                // A channel's bars go left to right by both edges.
                int &i = next[c];
                // Bars wholly left of this stripe are passed for good, since every later stripe
                // lies further right. next keeps each channel's place.
                while (i < count && bar[i].right() < left)
                    ++i;
                for (int j = i; j < count && bar[j].left() <= right; ++j) {
                    const int x0 = std::max(bar[j].left(), left), x1 = std::min(bar[j].right(), right);
                    const int y0 = std::max(bar[j].top(), top), y1 = std::min(bar[j].bottom(), bottom);
                    // Bars are trimmed to the stripe and the clip rectangle, so nothing is written
                    // outside the clip.
                    if (x0 <= x1 && y0 <= y1)
                        fill(x0, x1, y0, y1, values[c]);
                }
            }
        }
    }
}

// Paints the whole chart into target on any painter, whether the widget's or an image's. The order
// is background, title, grid with ticks and labels, and axis titles. Then come data, marker lines,
// cursors and the zoom box, all clipped to the plot, and last the plot frame and the legend. The
// painter's state is restored at the end.
void TStripChart::render(QPainter &painter, const QRect &target) const
{
    painter.save();
    const Layout l = layout(target);
    const QRectF plot = l.plot;
    const QFontMetricsF fm(l.font);
    painter.setFont(l.font);
    painter.fillRect(target, QColor(240, 240, 240));
    painter.fillRect(plot, Qt::white);

    if (!m_title.isEmpty()) {
        painter.setFont(l.titleFont);
        painter.setPen(Qt::black);
        painter.drawText(l.title, Qt::AlignCenter,
                         QFontMetricsF(l.titleFont).elidedText(m_title, Qt::ElideRight, l.title.width()));
        painter.setFont(l.font);
    }

    TChartScale s;
    s.plot = plot;
    s.xMin = m_xMin;
    s.xMax = m_xMax;
    s.yMin = m_yMin;
    s.yMax = m_yMax;

    // Grid, ticks and labels.
    const double yStep = (m_yMax - m_yMin) / (m_yMajorTicks - 1);
    const double xStep = (m_xMax - m_xMin) / (m_xMajorTicks - 1);
    QPen gridPen(m_gridColor, 1, m_gridStyle);
    gridPen.setCosmetic(true);
    const QPen axisPen(QColor(60, 60, 60), 1);
    for (int k = 0; k < m_yMajorTicks; ++k) {
        // Rounding to a pixel and adding 0.5 puts a 1-pixel line on a single pixel row instead of
        // spreading it over two.
        const double y = std::round(s.pixelY(m_yMin + k * yStep)) + 0.5;
        // Grid lines are drawn only between the first and last tick, where the frame does not
        // already lie.
        if (m_gridStyle != Qt::NoPen && k > 0 && k < m_yMajorTicks - 1) {
            painter.setPen(gridPen);
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        painter.setPen(axisPen);
        painter.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
        const QRectF box(target.left(), y - fm.height() / 2, plot.left() - target.left() - 6, fm.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, InstrumentScale::label(m_yMin + k * yStep, l.yDecimals));
        // Minor ticks fill the gaps between majors; none follow the last major tick.
        for (int m = 1; m <= m_yMinorTicks && k + 1 < m_yMajorTicks; ++m) {
            const double ym = s.pixelY(m_yMin + k * yStep + m * yStep / (m_yMinorTicks + 1));
            painter.drawLine(QPointF(plot.left() - 2, ym), QPointF(plot.left(), ym));
        }
    }
    for (int k = 0; k < m_xMajorTicks; ++k) {
        const double x = std::round(s.pixelX(m_xMin + k * xStep)) + 0.5;
        if (m_gridStyle != Qt::NoPen && k > 0 && k < m_xMajorTicks - 1) {
            painter.setPen(gridPen);
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
        painter.setPen(axisPen);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        // For example, 11 ticks with stride 3 show labels at 0, 3, 6 and 10. Tick 9 is skipped
        // because it lies one tick from the last.
        if (k % l.xLabelStride == 0 || k == m_xMajorTicks - 1) {
            // The last label always shows; the one before it gives way when they would touch.
            if (k != m_xMajorTicks - 1 && (m_xMajorTicks - 1 - k) < l.xLabelStride && k != 0)
                continue;
            const QString text = xLabel(m_xMin + k * xStep);
            const qreal w = fm.horizontalAdvance(text) + 2;
            painter.drawText(QRectF(x - w / 2, plot.bottom() + 5, w, fm.height()), Qt::AlignCenter, text);
        }
    }
    if (!m_xTitle.isEmpty()) {
        painter.setPen(Qt::black);
        const QRectF box(plot.left(), plot.bottom() + 6 + fm.height(), plot.width(), fm.height());
        painter.drawText(box, Qt::AlignCenter, fm.elidedText(m_xTitle, Qt::ElideRight, box.width()));
    }
    if (!m_yTitle.isEmpty()) {
        painter.save();
        painter.setPen(Qt::black);
        // The Y title is drawn turned a quarter counter-clockwise, centred on the plot's height
        // beside the left edge.
        painter.translate(target.left() + 6 + fm.ascent(), plot.center().y());
        painter.rotate(-90);
        const QRectF box(-plot.height() / 2, -fm.ascent(), plot.height(), fm.height());
        painter.drawText(box, Qt::AlignCenter, fm.elidedText(m_yTitle, Qt::ElideRight, box.width()));
        painter.restore();
    }

    // Data.
    painter.save();
    // This clip keeps data and cursor boxes inside the plot. On the direct path pixelTarget's own
    // plot clip takes its place.
    painter.setClipRect(plot);
    drawChannels(painter, s);

    for (const VerticalLine &line : m_verticalLines) {
        painter.setPen(QPen(line.color, 1, Qt::DashLine));
        const double x = std::round(s.pixelX(line.x)) + 0.5;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    if (m_mode == Mode::Cursor) {
        for (int cursor = 0; cursor < m_cursorCount; ++cursor) {
            const int index = m_cursorIndex[cursor];
            if (index < 0)
                continue;
            const double x = std::round(s.pixelX(m_data.x(index))) + 0.5;
            painter.setPen(QPen(m_cursorColor, cursor == m_activeCursor ? 2 : 1));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            bool ok = false;
            // The label shows the cursor's x. When the cursor channel has a value there, it adds
            // that value with one more decimal than the Y labels, and at least 2.
            const double v = m_data.value(m_cursorChannel, index, &ok);
            QString text = xLabel(m_data.x(index));
            if (ok)
                text += QStringLiteral("  ") + InstrumentScale::label(v, std::max(l.yDecimals + 1, 2));
            const qreal w = fm.horizontalAdvance(text) + 8, h = fm.height() + 4;
            qreal bx = x + 4;
            // Near the right edge the box flips to the left of the line. The second cursor's box
            // sits one box lower than the first.
            if (bx + w > plot.right())
                bx = x - 4 - w;
            bx = std::max(bx, plot.left());
            const QRectF box(bx, plot.top() + 2 + cursor * (h + 2), w, h);
            painter.fillRect(box, QColor(255, 255, 225));
            painter.setPen(m_cursorColor);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }
    // The zoom box follows the drag from the press point to the latest mouse position.
    if (m_dragging && m_mode == Mode::ZoomBox) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(QColor(0, 0, 255, 30));
        painter.drawRect(QRectF(m_pressPos, m_lastPos).normalized());
    }
    painter.restore();

    painter.setPen(axisPen);
    painter.setBrush(Qt::NoBrush);
    // The frame is drawn after the data, so lines at the plot's edge do not cover it.
    painter.drawRect(plot.adjusted(-0.5, -0.5, 0.5, 0.5));

    if (m_legendVisible) {
        const QRectF box = l.legend;
        painter.fillRect(box, Qt::white);
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        qreal y = box.top() + 4;
        for (const TStripChartChannel &c : m_channels) {
            if (!c.visible || c.title.isEmpty())
                continue;
            // Titles that no longer fit in the legend's height are left out.
            if (y + fm.height() > box.bottom())
                break;
            // Sample lines in the legend are at most 4 pixels thick.
            painter.setPen(QPen(c.color, std::min(c.lineWidth, 4)));
            painter.drawLine(QPointF(box.left() + 6, y + fm.height() / 2), QPointF(box.left() + 24, y + fm.height() / 2));
            painter.setPen(Qt::black);
            const QRectF text(box.left() + 30, y, box.width() - 34, fm.height());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(c.title, Qt::ElideRight, text.width()));
            y += fm.height() + 2;
        }
    }
    painter.restore();
}

void TStripChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    render(painter, rect());
    // A dotted frame shows that the keys move the cursor.
    if (hasFocus() && m_mode == Mode::Cursor) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

QImage TStripChart::toImage(const QSize &size) const
{
    // An empty size means the widget's own size, and the image is at least 1x1.
    const QSize s = size.isEmpty() ? this->size() : size;
    QImage image(s.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    render(painter, QRect(QPoint(0, 0), s));
    painter.end();
    return image;
}

void TStripChart::copyToClipboard() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setImage(toImage());
}

bool TStripChart::saveImage(const QString &fileName, QString *error, const QSize &size) const
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), text);
        return false;
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded in memory first, so a failed encoding leaves the file untouched. Only
    // then are the bytes written through WriteFileAtomically.
    if (!toImage(size).save(&buffer, "PNG"))
        return fail(QStringLiteral("The picture could not be encoded."));
    return WriteFileAtomically(fileName, bytes, error);
}

void TStripChart::mousePressEvent(QMouseEvent *event)
{
    // chartPressed is emitted for every press, whatever the mode or button.
    Q_EMIT chartPressed(event->button());
    const QPointF pos = event->position();
    const TChartScale s = scale();
    m_pressPos = m_lastPos = pos;
    switch (m_mode) {
    case Mode::Plot:
        break;
    case Mode::Cursor: {
        if (event->button() != Qt::LeftButton || m_data.isEmpty())
            break;
        QVector<double> pixels;
        for (int cursor = 0; cursor < m_cursorCount; ++cursor)
            pixels.append(m_cursorIndex[cursor] >= 0 ? s.pixelX(m_data.x(m_cursorIndex[cursor])) : std::nan(""));
        // A press within 5 pixels of a cursor makes that cursor active. Either way, the active
        // cursor then jumps to the point nearest the press.
        const int hit = HitCursor(pixels, pos.x(), 5);
        if (hit >= 0)
            setActiveCursor(hit);
        moveCursorTo(m_activeCursor, m_data.nearestIndex(s.valueX(pos.x())));
        m_dragging = true;
        break;
    }
    case Mode::Scroll:
        // Scroll drags with the left button only, and ZoomBox with the left or right button.
        m_dragging = event->button() == Qt::LeftButton;
        break;
    case Mode::ZoomBox:
        m_dragging = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
        break;
    }
    event->accept();
}

void TStripChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPointF pos = event->position();
    TChartScale s = scale();
    switch (m_mode) {
    case Mode::Cursor:
        // Dragging past the plot edge keeps the cursor on the point nearest that edge instead of
        // beyond it.
        moveCursorTo(m_activeCursor, m_data.nearestIndex(s.valueX(std::clamp(pos.x(), s.plot.left(), s.plot.right()))));
        break;
    case Mode::Scroll:
        // Pans by the mouse movement since the last event. m_lastPos is updated at the end for the
        // next event.
        s.pan(pos.x() - m_lastPos.x(), pos.y() - m_lastPos.y());
        setXRange(s.xMin, s.xMax);
        setYRange(s.yMin, s.yMax);
        break;
    case Mode::ZoomBox:
        update();
        break;
    case Mode::Plot:
        break;
    }
    m_lastPos = pos;
}

void TStripChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_mode == Mode::ZoomBox) {
        TChartScale s = scale();
        // When zoomTo does not accept the box, the ranges stay as they were. The update removes
        // the drawn box in either case.
        if (s.zoomTo(QRectF(m_pressPos, event->position()))) {
            setXRange(s.xMin, s.xMax);
            setYRange(s.yMin, s.yMax);
        }
        update();
    }
}

void TStripChart::keyPressEvent(QKeyEvent *event)
{
    // Keys go to the base class unless there is a cursor to move.
    if (m_mode != Mode::Cursor || m_data.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = m_cursorIndex[m_activeCursor];
    // Shift moves ten points at a time.
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    int target = current;
    switch (event->key()) {
    case Qt::Key_Left:
        // An unplaced cursor starts at the last point with Left and at the first point with Right.
        target = current < 0 ? m_data.count() - 1 : current - step;
        break;
    case Qt::Key_Right:
        target = current < 0 ? 0 : current + step;
        break;
    case Qt::Key_Home:
        // Home and End go to the first and last points in the x window, as the data's lowerBound
        // and upperBound give them.
        target = m_data.lowerBound(m_xMin);
        break;
    case Qt::Key_End:
        target = m_data.upperBound(m_xMax) - 1;
        break;
    case Qt::Key_Space:
        // Space hands the keys to the other cursor.
        setActiveCursor(m_cursorCount > 1 ? 1 - m_activeCursor : 0);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The target is clamped to the stored points, so steps past either end stop there.
    moveCursorTo(m_activeCursor, std::clamp(target, 0, m_data.count() - 1));
    event->accept();
}
