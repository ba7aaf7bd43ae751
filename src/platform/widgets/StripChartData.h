#pragma once
// The data of a strip chart, without widgets: a ring of points that share one time each, with
// a value per channel that may be empty (a channel not sampled at that point), and the
// arithmetic of drawing it: one summary per pixel column (first, last, lowest and highest
// value), the mapping between values and pixels, zoom and pan of the ranges, and which cursor
// a click grabs. Drawing from column summaries costs by the width of the plot, not by the
// number of points, and looks the same as drawing every point.

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <utility>

// Times on a date-time axis: days since 30 December 1899 at midnight, local time, the count
// the trend files and the screens use (so 1.0 is one day, 1/86400 one second).
namespace StripChartTime {
constexpr double Second = 1.0 / 86400.0;
double fromDateTime(const QDateTime &dateTime);
QDateTime toDateTime(double days);
double now();
} // namespace StripChartTime

// What one pixel column holds of one channel. Empty when no point of the channel falls in it.
struct TColumnSummary {
    double first = 0;
    double last = 0;
    double minimum = 0;
    double maximum = 0;
    bool empty = true;
    friend bool operator==(const TColumnSummary &, const TColumnSummary &) = default;
};

class TStripChartData {
public:
    static constexpr int DefaultCapacity = 99999;

    explicit TStripChartData(int channelCount = 1, int capacity = DefaultCapacity);

    int channelCount() const { return int(m_values.size()); }
    // Channels added are empty at every point; points are kept.
    void setChannelCount(int count);
    int capacity() const { return m_capacity; }
    // At least 1; the newest points that fit are kept.
    void setCapacity(int capacity);

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();

    // Adds a point at time x with every channel empty and returns its index (count() - 1).
    // When the ring is full the oldest point goes first and every index moves down by one.
    // Points stay in time order: an x before the last point's (or not a number) is stored as
    // the last point's time.
    int addPoint(double x);
    // The same with values[c] in channel c for c < count (not a number: empty), as setValue
    // for each would leave it at a fraction of the cost: a playback adds 50,000 points.
    int addPoint(double x, const double *values, int count);
    // Points one after the other, as addPoint(xs[i], values + i * count, count) for each would
    // leave them, the blocks widened once for each run of points in a block; the index of the
    // last (count() - 1).
    int addPoints(const double *xs, const double *values, int count, int points);
    // False (and nothing stored) for a channel or index out of range. Not a number empties it.
    bool setValue(int channel, int index, double value);
    double x(int index) const;
    // The value; 0 and *ok false when the channel or index is out of range or it is empty.
    double value(int channel, int index, bool *ok = nullptr) const;
    bool hasValue(int channel, int index) const;

    // First index whose time is at or after x (count() when none); first after x for upper.
    int lowerBound(double x) const;
    int upperBound(double x) const;
    // The index whose time is nearest to x (the earlier on a tie); -1 when empty.
    int nearestIndex(double x) const;
    // Nearest index at or before / at or after index that holds a value of channel; -1 if none.
    int previousValueIndex(int channel, int index) const;
    int nextValueIndex(int channel, int index) const;

    // First index at or after first whose time is at or after x (first when the point at first
    // is already there); a search from a known lower limit.
    int lowerBoundFrom(double x, int first) const;
    // The first index of each of columns pixel columns over [xMin, xMax] and, last, the end of
    // the last column: columns + 1 indices. Column k holds the points whose time t has
    // xMin + k * w <= t < xMin + (k + 1) * w with w = (xMax - xMin) / columns; the last one
    // also holds t = xMax.
    QVector<int> columnStarts(double xMin, double xMax, int columns) const;
    // One summary per column of starts (from columnStarts); the second form fills result,
    // whose memory a caller drawing many channels keeps from one to the next.
    QVector<TColumnSummary> summarize(int channel, const QVector<int> &starts) const;
    void summarize(int channel, const QVector<int> &starts, QVector<TColumnSummary> &result) const;
    // Off: every summary reads each of its points instead of the block summaries (the same
    // result at a cost by the points; kept to compare the two).
    void setBlockSummaries(bool on) { m_useBlocks = on; }

private:
    // Points are also summarized as they arrive: the lowest and highest value of each block of
    // 8 slots, of each 64 and of each 512, so that a column of many points costs a few
    // summaries per level and the points at its ends, whatever the number of points. A new
    // value widens its blocks at once; a value rewritten or dropped marks its block stale, and
    // the next summary brings the stale blocks up to date.
    static constexpr int LevelShift = 3;
    static constexpr int Levels = 3;
    struct Extent {
        double lo; // +infinity and -infinity when the block holds no value
        double hi;
    };
    struct Blocks {
        QVector<Extent> level[Levels];
        QVector<int> stale; // blocks of the first level
        QVector<bool> isStale;
    };
    static constexpr int blockShift(int level) { return LevelShift * (level + 1); }

    // index < m_capacity and m_head < m_capacity: one subtraction instead of a division.
    int slot(int index) const
    {
        const int s = m_head + index;
        return s >= m_capacity ? s - m_capacity : s;
    }
    void resetBlocks(int channel);
    // addPoint without widening the blocks for the values stored; the point's slot.
    int storePoint(double x, const double *values, int count);
    // addPoints of a batch that fits in the slots after the last point without wrapping.
    int addFreshPoints(const double *xs, const double *values, int count, int points);
    void markStale(int channel, int slot)
    {
        Blocks &blocks = m_blocks.data()[channel];
        const int block = slot >> LevelShift;
        if (!blocks.isStale.at(block)) {
            blocks.isStale.data()[block] = true;
            blocks.stale.append(block);
        }
    }
    void widen(int channel, int slot, double value)
    {
        Blocks &blocks = m_blocks.data()[channel];
        for (int level = 0; level < Levels; ++level) {
            Extent &e = blocks.level[level].data()[slot >> blockShift(level)];
            e.lo = value < e.lo ? value : e.lo;
            e.hi = value > e.hi ? value : e.hi;
        }
    }
    void refreshBlocks(int channel) const;
    void recomputeBlock(int channel, int level, int block) const;
    bool blockIsEmpty(int channel, int level, int block) const;
    // Takes in the lowest and highest value of slots [from, to) of a channel, without wrapping.
    void extent(int channel, int from, int to, double &lo, double &hi) const;
    // The first / last slot in [from, to) that holds a value of the channel; -1 when none does.
    int firstValueSlot(int channel, int from, int to) const;
    int lastValueSlot(int channel, int from, int to) const;

    int m_capacity;
    int m_head = 0;
    int m_count = 0;
    QVector<double> m_x;
    QVector<QVector<double>> m_values;
    mutable QVector<Blocks> m_blocks;
    bool m_useBlocks = true;
};

// The plot area and the ranges shown in it; maps values to pixels and back.
struct TChartScale {
    QRectF plot;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;

    double pixelX(double x) const
    {
        if (!(xMax > xMin))
            return plot.center().x();
        return plot.left() + (x - xMin) / (xMax - xMin) * plot.width();
    }
    double pixelY(double y) const
    {
        if (!(yMax > yMin))
            return plot.center().y();
        return plot.bottom() - (y - yMin) / (yMax - yMin) * plot.height();
    }
    double valueX(double px) const;
    double valueY(double py) const;

    // The ranges that show what the pixel box covers (the box is limited to the plot). A box
    // narrower or lower than minimumPixels changes nothing and gives false.
    bool zoomTo(const QRectF &box, double minimumPixels = 4);
    // The ranges moved so that the content follows the mouse by (dx, dy) pixels.
    void pan(double dx, double dy);
};

// The vertical extent a polyline covers in each pixel column: column k spans the pixels
// left + k <= x < left + k + 1. Drawing each column's extent as one bar of the line width is a
// wide line of square pen, at the cost of one fill per column however many points there are.
struct TColumnSpan {
    double top = 1;
    double bottom = 0; // empty while top > bottom
    bool isEmpty() const { return top > bottom; }
    friend bool operator==(const TColumnSpan &, const TColumnSpan &) = default;
};
QVector<TColumnSpan> PolylineColumnSpans(const QVector<QPointF> &points, double left, int columns);
// Widens one column's span to hold y0..y1.
inline void CoverSpan(TColumnSpan &span, double y0, double y1)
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
// Widens the spans by what the segment from a to b covers in each column.
inline void AddSegmentSpans(QVector<TColumnSpan> &spans, double left, QPointF a, QPointF b)
{
    const int columns = int(spans.size());
    TColumnSpan *span = spans.data();
    if (b.x() < a.x())
        std::swap(a, b);
    const int first = std::max(0, int(std::floor(a.x() - left)));
    const int last = std::min(columns - 1, int(std::floor(b.x() - left)));
    if (a.x() == b.x()) {
        if (first == last)
            CoverSpan(span[first], a.y(), b.y());
        return;
    }
    const double slope = (b.y() - a.y()) / (b.x() - a.x());
    for (int k = first; k <= last; ++k) {
        const double x0 = std::max(a.x(), left + k), x1 = std::min(b.x(), left + k + 1);
        CoverSpan(span[k], a.y() + (x0 - a.x()) * slope, a.y() + (x1 - a.x()) * slope);
    }
}

// The cursor whose line lies nearest to mouseX within tolerance pixels; -1 when none does.
// A cursor at a pixel that is not a number is not shown.
int HitCursor(const QVector<double> &cursorPixels, double mouseX, double tolerance);
