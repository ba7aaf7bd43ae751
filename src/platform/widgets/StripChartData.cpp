#include "StripChartData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
const QDate TimeOrigin(1899, 12, 30);
constexpr double Empty = std::numeric_limits<double>::quiet_NaN();
constexpr double MillisecondsPerDay = 86400000.0;
} // namespace

namespace StripChartTime {

double fromDateTime(const QDateTime &dateTime)
{
    // Date and time of day apart: the local wall-clock time, with no daylight-saving jump.
    return double(TimeOrigin.daysTo(dateTime.date())) + dateTime.time().msecsSinceStartOfDay() / MillisecondsPerDay;
}

QDateTime toDateTime(double days)
{
    if (!std::isfinite(days))
        return {};
    const double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * MillisecondsPerDay));
    qint64 dayCount = qint64(whole);
    if (ms >= qint64(MillisecondsPerDay)) {
        ms -= qint64(MillisecondsPerDay);
        ++dayCount;
    }
    return QDateTime(TimeOrigin.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

} // namespace StripChartTime

TStripChartData::TStripChartData(int channelCount, int capacity)
    : m_capacity(std::max(1, capacity))
{
    m_x.resize(m_capacity);
    setChannelCount(channelCount);
}

void TStripChartData::setChannelCount(int count)
{
    count = std::max(0, count);
    const int before = channelCount();
    m_values.resize(count);
    m_blocks.resize(count);
    for (int c = before; c < count; ++c) {
        m_values[c] = QVector<double>(m_capacity, Empty);
        resetBlocks(c);
    }
}

void TStripChartData::resetBlocks(int channel)
{
    const int blocks = (m_capacity + BlockSize - 1) / BlockSize;
    m_blocks[channel].summary.resize(blocks);
    m_blocks[channel].current = QVector<bool>(blocks, false);
}

namespace {

// Takes values[from, to) into a summary under way; comparisons with an empty value (not a
// number) are false, so it is skipped.
inline void Scan(const double *values, int from, int to, double &lo, double &hi, double &first, double &last)
{
    for (int s = from; s < to; ++s) {
        const double v = values[s];
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
        if (v == v) {
            if (first != first)
                first = v;
            last = v;
        }
    }
}

} // namespace

void TStripChartData::accumulate(int channel, int from, int to, double &lo, double &hi, double &first,
                                 double &last) const
{
    const double *values = m_values[channel].constData();
    if (!m_useBlocks || to - from < 2 * BlockSize) {
        Scan(values, from, to, lo, hi, first, last);
        return;
    }
    // The points before the first whole block, the whole blocks, the points after them.
    const int firstBlock = (from + BlockSize - 1) / BlockSize, endBlock = to / BlockSize;
    Scan(values, from, firstBlock * BlockSize, lo, hi, first, last);
    Blocks &blocks = m_blocks[channel];
    TColumnSummary *summaries = blocks.summary.data();
    bool *current = blocks.current.data();
    for (int b = firstBlock; b < endBlock; ++b) {
        TColumnSummary &summary = summaries[b];
        if (!current[b]) {
            double blo = std::numeric_limits<double>::infinity(), bhi = -blo;
            double bfirst = Empty, blast = Empty;
            Scan(values, b * BlockSize, (b + 1) * BlockSize, blo, bhi, bfirst, blast);
            summary = blo <= bhi ? TColumnSummary{bfirst, blast, blo, bhi, false} : TColumnSummary();
            current[b] = true;
        }
        if (summary.empty)
            continue;
        if (summary.minimum < lo)
            lo = summary.minimum;
        if (summary.maximum > hi)
            hi = summary.maximum;
        if (first != first)
            first = summary.first;
        last = summary.last;
    }
    Scan(values, endBlock * BlockSize, to, lo, hi, first, last);
}

void TStripChartData::setCapacity(int capacity)
{
    capacity = std::max(1, capacity);
    if (capacity == m_capacity)
        return;
    const int keep = std::min(m_count, capacity);
    const int first = m_count - keep;
    QVector<double> x(capacity);
    QVector<QVector<double>> values(channelCount(), QVector<double>(capacity, Empty));
    for (int i = 0; i < keep; ++i) {
        x[i] = m_x[slot(first + i)];
        for (int c = 0; c < channelCount(); ++c)
            values[c][i] = m_values[c][slot(first + i)];
    }
    m_capacity = capacity;
    m_x = std::move(x);
    m_values = std::move(values);
    m_head = 0;
    m_count = keep;
    for (int c = 0; c < channelCount(); ++c)
        resetBlocks(c);
}

void TStripChartData::clear()
{
    // Slots no point holds are empty already: a ring that never wrapped holds its points in
    // the first count() slots, and only those (and their blocks) are emptied.
    const int used = m_count < m_capacity && m_head == 0 ? m_count : m_capacity;
    const int usedBlocks = (used + BlockSize - 1) / BlockSize;
    for (QVector<double> &values : m_values)
        std::fill(values.begin(), values.begin() + used, Empty);
    for (Blocks &blocks : m_blocks)
        std::fill(blocks.current.begin(), blocks.current.begin() + std::min<qsizetype>(usedBlocks, blocks.current.size()),
                  false);
    m_head = 0;
    m_count = 0;
}

int TStripChartData::addPoint(double x)
{
    return addPoint(x, nullptr, 0);
}

int TStripChartData::addPoint(double x, const double *values, int count)
{
    if (m_count > 0) {
        const double last = m_x[slot(m_count - 1)];
        if (!(x >= last))
            x = last;
    } else if (!std::isfinite(x)) {
        x = 0;
    }
    int s;
    if (m_count == m_capacity) {
        s = m_head;
        m_head = (m_head + 1) % m_capacity;
    } else {
        s = slot(m_count);
        ++m_count;
    }
    m_x.data()[s] = x;
    // Each channel's slot gets its new value, or is emptied. An empty slot is looked at only
    // to leave it alone (a value is stored without waiting for the slot's old one to be read),
    // and a block already marked is not written again.
    QVector<double> *channels = m_values.data();
    Blocks *blocks = m_blocks.isEmpty() ? nullptr : m_blocks.data();
    for (int c = 0, n = channelCount(); c < n; ++c) {
        const double value = c < count && std::isfinite(values[c]) ? values[c] : Empty;
        if (std::isnan(value) && std::isnan(std::as_const(channels[c]).constData()[s]))
            continue;
        channels[c].data()[s] = value;
        if (blocks && std::as_const(blocks[c].current).constData()[s / BlockSize])
            blocks[c].current.data()[s / BlockSize] = false;
    }
    return m_count - 1;
}

bool TStripChartData::setValue(int channel, int index, double value)
{
    if (channel < 0 || channel >= channelCount() || index < 0 || index >= m_count)
        return false;
    const int s = slot(index);
    m_values.data()[channel].data()[s] = std::isfinite(value) ? value : Empty;
    markBlock(channel, s);
    return true;
}

double TStripChartData::x(int index) const
{
    if (index < 0 || index >= m_count)
        return 0;
    return m_x[slot(index)];
}

double TStripChartData::value(int channel, int index, bool *ok) const
{
    const bool valid = hasValue(channel, index);
    if (ok)
        *ok = valid;
    return valid ? m_values[channel][slot(index)] : 0;
}

bool TStripChartData::hasValue(int channel, int index) const
{
    return channel >= 0 && channel < channelCount() && index >= 0 && index < m_count &&
           !std::isnan(m_values[channel][slot(index)]);
}

int TStripChartData::lowerBound(double x) const
{
    int lo = 0, hi = m_count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_x[slot(mid)] < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TStripChartData::upperBound(double x) const
{
    int lo = 0, hi = m_count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_x[slot(mid)] <= x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TStripChartData::nearestIndex(double x) const
{
    if (m_count == 0)
        return -1;
    const int after = lowerBound(x);
    if (after == 0)
        return 0;
    if (after == m_count)
        return m_count - 1;
    // On a tie the earlier point; among equal times the first of them.
    const int before = lowerBound(this->x(after - 1));
    return x - this->x(after - 1) <= this->x(after) - x ? before : after;
}

int TStripChartData::previousValueIndex(int channel, int index) const
{
    if (channel < 0 || channel >= channelCount())
        return -1;
    for (int i = std::min(index, m_count - 1); i >= 0; --i)
        if (!std::isnan(m_values[channel][slot(i)]))
            return i;
    return -1;
}

int TStripChartData::nextValueIndex(int channel, int index) const
{
    if (channel < 0 || channel >= channelCount())
        return -1;
    for (int i = std::max(index, 0); i < m_count; ++i)
        if (!std::isnan(m_values[channel][slot(i)]))
            return i;
    return -1;
}

QVector<int> TStripChartData::columnStarts(double xMin, double xMax, int columns) const
{
    columns = std::max(1, columns);
    QVector<int> starts(columns + 1);
    starts[0] = lowerBound(xMin);
    const double width = (xMax - xMin) / columns;
    for (int k = 1; k < columns; ++k)
        starts[k] = std::max(starts[k - 1], lowerBound(xMin + k * width));
    starts[columns] = std::max(starts[columns - 1], upperBound(xMax));
    return starts;
}

QVector<TColumnSummary> TStripChartData::summarize(int channel, const QVector<int> &starts) const
{
    QVector<TColumnSummary> result;
    summarize(channel, starts, result);
    return result;
}

void TStripChartData::summarize(int channel, const QVector<int> &starts, QVector<TColumnSummary> &result) const
{
    result.resize(std::max<qsizetype>(0, starts.size() - 1));
    std::fill(result.begin(), result.end(), TColumnSummary());
    if (channel < 0 || channel >= channelCount())
        return;
    for (int k = 0; k + 1 < starts.size(); ++k) {
        const int from = std::clamp(starts[k], 0, m_count), to = std::clamp(starts[k + 1], from, m_count);
        TColumnSummary &column = result[k];
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        double first = Empty, last = Empty;
        if (from < to) {
            // The ring's slots in index order: one run, or two when it wraps.
            const int s0 = slot(from), s1 = slot(to - 1) + 1;
            if (s0 < s1) {
                accumulate(channel, s0, s1, lo, hi, first, last);
            } else {
                accumulate(channel, s0, m_capacity, lo, hi, first, last);
                accumulate(channel, 0, s1, lo, hi, first, last);
            }
        }
        if (lo <= hi) {
            column.first = first;
            column.last = last;
            column.minimum = lo;
            column.maximum = hi;
            column.empty = false;
        }
    }
}

double TChartScale::pixelX(double x) const
{
    if (!(xMax > xMin))
        return plot.center().x();
    return plot.left() + (x - xMin) / (xMax - xMin) * plot.width();
}

double TChartScale::pixelY(double y) const
{
    if (!(yMax > yMin))
        return plot.center().y();
    return plot.bottom() - (y - yMin) / (yMax - yMin) * plot.height();
}

double TChartScale::valueX(double px) const
{
    if (plot.width() <= 0)
        return xMin;
    return xMin + (px - plot.left()) / plot.width() * (xMax - xMin);
}

double TChartScale::valueY(double py) const
{
    if (plot.height() <= 0)
        return yMin;
    return yMin + (plot.bottom() - py) / plot.height() * (yMax - yMin);
}

bool TChartScale::zoomTo(const QRectF &box, double minimumPixels)
{
    const QRectF b = box.normalized().intersected(plot);
    if (b.width() < minimumPixels || b.height() < minimumPixels)
        return false;
    const double x0 = valueX(b.left()), x1 = valueX(b.right());
    const double y0 = valueY(b.bottom()), y1 = valueY(b.top());
    xMin = x0;
    xMax = x1;
    yMin = y0;
    yMax = y1;
    return true;
}

void TChartScale::pan(double dx, double dy)
{
    if (plot.width() > 0) {
        const double shift = dx / plot.width() * (xMax - xMin);
        xMin -= shift;
        xMax -= shift;
    }
    if (plot.height() > 0) {
        const double shift = dy / plot.height() * (yMax - yMin);
        yMin += shift;
        yMax += shift;
    }
}

void CoverSpan(TColumnSpan &span, double y0, double y1)
{
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    if (span.isEmpty()) {
        span.top = top;
        span.bottom = bottom;
    } else {
        span.top = std::min(span.top, top);
        span.bottom = std::max(span.bottom, bottom);
    }
}

void AddSegmentSpans(QVector<TColumnSpan> &spans, double left, QPointF a, QPointF b)
{
    const int columns = int(spans.size());
    if (b.x() < a.x())
        std::swap(a, b);
    const int first = std::max(0, int(std::floor(a.x() - left)));
    const int last = std::min(columns - 1, int(std::floor(b.x() - left)));
    if (a.x() == b.x()) {
        if (first == last)
            CoverSpan(spans[first], a.y(), b.y());
        return;
    }
    const double slope = (b.y() - a.y()) / (b.x() - a.x());
    for (int k = first; k <= last; ++k) {
        const double x0 = std::max(a.x(), left + k), x1 = std::min(b.x(), left + k + 1);
        CoverSpan(spans[k], a.y() + (x0 - a.x()) * slope, a.y() + (x1 - a.x()) * slope);
    }
}

QVector<TColumnSpan> PolylineColumnSpans(const QVector<QPointF> &points, double left, int columns)
{
    QVector<TColumnSpan> spans(std::max(0, columns));
    if (points.size() == 1)
        AddSegmentSpans(spans, left, points[0], points[0]);
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        AddSegmentSpans(spans, left, points[i], points[i + 1]);
    return spans;
}

int HitCursor(const QVector<double> &cursorPixels, double mouseX, double tolerance)
{
    int best = -1;
    double bestDistance = tolerance;
    for (int i = 0; i < cursorPixels.size(); ++i) {
        const double distance = std::abs(cursorPixels[i] - mouseX);
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
