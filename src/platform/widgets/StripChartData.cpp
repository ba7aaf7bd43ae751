#include "StripChartData.h"

#include <QVarLengthArray>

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

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Takes values[from, to) into an extent under way; comparisons with an empty value (not a
// number) are false, so it is skipped, and the comparisons compile to minimum and maximum
// instructions without a branch.
inline void Scan(const double *values, int from, int to, double &lo, double &hi)
{
    for (int s = from; s < to; ++s) {
        const double v = values[s];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
}

template <typename Extent>
inline void Merge(const Extent *extents, int from, int to, double &lo, double &hi)
{
    for (int b = from; b < to; ++b) {
        lo = extents[b].lo < lo ? extents[b].lo : lo;
        hi = extents[b].hi > hi ? extents[b].hi : hi;
    }
}

} // namespace

void TStripChartData::resetBlocks(int channel)
{
    Blocks &blocks = m_blocks[channel];
    int count = m_capacity;
    for (int level = 0; level < Levels; ++level) {
        count = (count + (1 << LevelShift) - 1) >> LevelShift;
        blocks.level[level] = QVector<Extent>(count, Extent{Infinity, -Infinity});
    }
    blocks.stale.clear();
    blocks.isStale = QVector<bool>(blocks.level[0].size(), false);
    const double *values = m_values[channel].constData();
    for (int s = 0; s < m_capacity; ++s)
        if (values[s] == values[s])
            widen(channel, s, values[s]);
}

void TStripChartData::recomputeBlock(int channel, int level, int block) const
{
    const Blocks &blocks = m_blocks[channel];
    double lo = Infinity, hi = -Infinity;
    const int from = block << LevelShift;
    if (level == 0) {
        Scan(m_values[channel].constData(), from, std::min(from + (1 << LevelShift), m_capacity), lo, hi);
    } else {
        const QVector<Extent> &below = blocks.level[level - 1];
        Merge(below.constData(), from, std::min<int>(from + (1 << LevelShift), int(below.size())), lo, hi);
    }
    m_blocks[channel].level[level][block] = Extent{lo, hi};
}

void TStripChartData::refreshBlocks(int channel) const
{
    Blocks &blocks = m_blocks[channel];
    if (blocks.stale.isEmpty())
        return;
    // In order, so that each block of a level above is recomputed once, after its parts.
    QVector<int> &stale = blocks.stale;
    std::sort(stale.begin(), stale.end());
    for (const int block : std::as_const(stale)) {
        recomputeBlock(channel, 0, block);
        blocks.isStale[block] = false;
    }
    for (int level = 1; level < Levels; ++level) {
        int previous = -1;
        for (const int block : std::as_const(stale)) {
            const int above = block >> (blockShift(level) - LevelShift);
            if (above != previous)
                recomputeBlock(channel, level, above);
            previous = above;
        }
    }
    stale.clear();
}

bool TStripChartData::blockIsEmpty(int channel, int level, int block) const
{
    const Extent &e = m_blocks[channel].level[level][block];
    return !(e.lo <= e.hi);
}

void TStripChartData::extent(int channel, int from, int to, double &lowest, double &highest) const
{
    // In locals: through the references every step would store them.
    double lo = lowest, hi = highest;
    const double *values = m_values[channel].constData();
    constexpr int Step = 1 << LevelShift;
    if (!m_useBlocks || to - from < 2 * Step) {
        Scan(values, from, to, lo, hi);
    } else {
        // The points before the first whole block and after the last; then on each level the
        // blocks before the first whole block of the level above and after its last.
        int a = (from + Step - 1) & ~(Step - 1), b = to & ~(Step - 1);
        Scan(values, from, a, lo, hi);
        Scan(values, b, to, lo, hi);
        a >>= LevelShift;
        b >>= LevelShift;
        const Blocks &blocks = m_blocks[channel];
        for (int level = 0; level < Levels; ++level) {
            const Extent *extents = blocks.level[level].constData();
            if (level == Levels - 1 || b - a < 2 * Step) {
                Merge(extents, a, b, lo, hi);
                break;
            }
            const int up = (a + Step - 1) & ~(Step - 1), down = b & ~(Step - 1);
            Merge(extents, a, up, lo, hi);
            Merge(extents, down, b, lo, hi);
            a = up >> LevelShift;
            b = down >> LevelShift;
        }
    }
    lowest = lo;
    highest = hi;
}

int TStripChartData::firstValueSlot(int channel, int from, int to) const
{
    const double *values = m_values[channel].constData();
    int s = from;
    while (s < to) {
        if (values[s] == values[s])
            return s;
        // Past the largest empty block that starts here.
        int size = 1;
        for (int level = 0; m_useBlocks && level < Levels; ++level) {
            const int shift = blockShift(level);
            if ((s & ((1 << shift) - 1)) != 0 || s + (1 << shift) > to || !blockIsEmpty(channel, level, s >> shift))
                break;
            size = 1 << shift;
        }
        s += size;
    }
    return -1;
}

int TStripChartData::lastValueSlot(int channel, int from, int to) const
{
    const double *values = m_values[channel].constData();
    int end = to;
    while (end > from) {
        if (values[end - 1] == values[end - 1])
            return end - 1;
        // Back past the largest empty block that ends here.
        int size = 1;
        for (int level = 0; m_useBlocks && level < Levels; ++level) {
            const int shift = blockShift(level);
            if ((end & ((1 << shift) - 1)) != 0 || end - (1 << shift) < from ||
                !blockIsEmpty(channel, level, (end >> shift) - 1))
                break;
            size = 1 << shift;
        }
        end -= size;
    }
    return -1;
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
    for (QVector<double> &values : m_values)
        std::fill(values.begin(), values.begin() + used, Empty);
    for (Blocks &blocks : m_blocks) {
        int usedBlocks = used;
        for (QVector<Extent> &level : blocks.level) {
            usedBlocks = (usedBlocks + (1 << LevelShift) - 1) >> LevelShift;
            std::fill(level.begin(), level.begin() + std::min<qsizetype>(usedBlocks, level.size()),
                      Extent{Infinity, -Infinity});
        }
        for (const int block : std::as_const(blocks.stale))
            blocks.isStale[block] = false;
        blocks.stale.clear();
    }
    m_head = 0;
    m_count = 0;
}

int TStripChartData::addPoint(double x)
{
    return addPoint(x, nullptr, 0);
}

int TStripChartData::addPoint(double x, const double *values, int count)
{
    const int s = storePoint(x, values, count);
    for (int c = 0, n = std::min(count, channelCount()); c < n; ++c) {
        if (std::isfinite(values[c]))
            widen(c, s, values[c]);
    }
    return m_count - 1;
}

int TStripChartData::addPoints(const double *xs, const double *values, int count, int points)
{
    if (points > 0 && m_count + points <= m_capacity && slot(m_count) + points <= m_capacity)
        return addFreshPoints(xs, values, count, points);
    QVarLengthArray<int, 256> placed(std::max(points, 0));
    for (int i = 0; i < points; ++i)
        placed[i] = storePoint(xs[i], values + qsizetype(i) * count, count);
    // The values of a run of points in one block widen it (and the blocks above) by their
    // lowest and highest: the same extents as widening by each.
    for (int c = 0, n = std::min(count, channelCount()); c < n; ++c) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (int i = 0; i < points; ++i) {
            const double value = values[qsizetype(i) * count + c];
            if (std::isfinite(value)) {
                lo = value < lo ? value : lo;
                hi = value > hi ? value : hi;
            }
            const bool runEnds = i + 1 == points || (placed[i + 1] >> LevelShift) != (placed[i] >> LevelShift);
            if (runEnds && lo <= hi) {
                widen(c, placed[i], lo);
                widen(c, placed[i], hi);
            }
            if (runEnds)
                lo = std::numeric_limits<double>::infinity(), hi = -lo;
        }
    }
    return m_count - 1;
}

int TStripChartData::addFreshPoints(const double *xs, const double *values, int count, int points)
{
    // Slots first .. first + points - 1, never written since the ring was made or cleared:
    // nothing is dropped, and each channel's values are stored one after the other, a run of
    // memory at a time instead of a slot of every channel for each point.
    const int first = slot(m_count);
    double *x = m_x.data() + first;
    double last = m_count > 0 ? m_x.at(slot(m_count - 1)) : 0;
    int point = 0;
    if (m_count == 0) {
        last = std::isfinite(xs[0]) ? xs[0] : 0;
        x[0] = last;
        point = 1;
    }
    for (; point < points; ++point) {
        last = xs[point] >= last ? xs[point] : last;
        x[point] = last;
    }
    m_count += points;
    constexpr int BlockMask = (1 << LevelShift) - 1;
    for (int c = 0, n = std::min(count, channelCount()); c < n; ++c) {
        double *stored = m_values[c].data() + first;
        Blocks &blocks = m_blocks.data()[c];
        Extent *levels[Levels];
        for (int level = 0; level < Levels; ++level)
            levels[level] = blocks.level[level].data();
        const double *value = values + c;
        double lo = Infinity, hi = -Infinity;
        for (int i = 0; i < points; ++i, value += count) {
            const double v = std::isfinite(*value) ? *value : Empty;
            stored[i] = v;
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
            // The run of points in one block widens it (and the blocks above) by its lowest
            // and highest: the same extents as widening by each.
            const int s = first + i;
            if ((i + 1 == points || ((s + 1) & BlockMask) == 0) && lo <= hi) {
                Extent &e = levels[0][s >> LevelShift];
                // A run from a block's first slot has the block to itself: it is written
                // without waiting for the extent held.
                if ((s & ~BlockMask) >= first)
                    e = Extent{lo, hi};
                else
                    e = Extent{lo < e.lo ? lo : e.lo, hi > e.hi ? hi : e.hi};
                for (int level = 1; level < Levels; ++level) {
                    Extent &above = levels[level][s >> blockShift(level)];
                    above.lo = lo < above.lo ? lo : above.lo;
                    above.hi = hi > above.hi ? hi : above.hi;
                }
                lo = Infinity, hi = -Infinity;
            }
        }
    }
    return m_count - 1;
}

int TStripChartData::storePoint(double x, const double *values, int count)
{
    if (m_count > 0) {
        const double last = m_x[slot(m_count - 1)];
        if (!(x >= last))
            x = last;
    } else if (!std::isfinite(x)) {
        x = 0;
    }
    // Until the ring is full its slots past the points were never written since it was
    // made or cleared: they are empty.
    const bool fresh = m_count < m_capacity;
    int s;
    if (!fresh) {
        s = m_head;
        m_head = (m_head + 1) % m_capacity;
    } else {
        s = slot(m_count);
        ++m_count;
    }
    m_x.data()[s] = x;
    // Each channel's slot takes its new value or is emptied, as adding the point and then
    // setting each value would leave it. A fresh slot is not read: a value is stored without
    // waiting for the old one (a playback adds 50,000 points).
    QVector<double> *channels = m_values.data();
    for (int c = 0, n = channelCount(); c < n; ++c) {
        const double value = c < count && std::isfinite(values[c]) ? values[c] : Empty;
        if (!fresh && !std::isnan(std::as_const(channels[c]).constData()[s])) {
            // The value the slot held is dropped.
            channels[c].data()[s] = Empty;
            markStale(c, s);
        }
        if (value == value)
            channels[c].data()[s] = value;
    }
    return s;
}

bool TStripChartData::setValue(int channel, int index, double value)
{
    if (channel < 0 || channel >= channelCount() || index < 0 || index >= m_count)
        return false;
    const int s = slot(index);
    double &stored = m_values.data()[channel].data()[s];
    const double before = stored;
    stored = std::isfinite(value) ? value : Empty;
    // A value where there was none widens its blocks; one that replaces or drops a value may
    // narrow them, which only a new look at the block tells.
    if (before != before) {
        if (stored == stored)
            widen(channel, s, stored);
    } else if (!(stored == before)) {
        markStale(channel, s);
    }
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

int TStripChartData::lowerBoundFrom(double x, int first) const
{
    // Steps that double until one passes x, then halving between the last two.
    int lo = std::max(first, 0), hi = lo, step = 1;
    while (hi < m_count && m_x[slot(hi)] < x) {
        lo = hi + 1;
        hi += step;
        step *= 2;
    }
    hi = std::min(hi, m_count);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (m_x[slot(mid)] < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

QVector<int> TStripChartData::columnStarts(double xMin, double xMax, int columns) const
{
    columns = std::max(1, columns);
    QVector<int> starts(columns + 1);
    starts[0] = lowerBound(xMin);
    const double width = (xMax - xMin) / columns;
    // Each column starts at or after the one before: a search from there costs by the points
    // of the column, not of the whole ring.
    for (int k = 1; k < columns; ++k)
        starts[k] = lowerBoundFrom(xMin + k * width, starts[k - 1]);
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
    refreshBlocks(channel);
    const double *values = m_values[channel].constData();
    // Columns of many points read a few values at their ends, far apart in memory: asking for
    // those of a column some columns ahead hides the wait for them.
    constexpr int Ahead = 16;
    const int columns = int(starts.size()) - 1;
    for (int k = 0; k < columns; ++k) {
        if (m_useBlocks && k + Ahead < columns) {
            const int ahead = std::clamp(starts[k + Ahead], 0, m_count);
            if (ahead < m_count) {
                // The points that end one column and begin the next.
                const int at = slot(ahead);
                __builtin_prefetch(values + std::max(at - (1 << LevelShift), 0));
                __builtin_prefetch(values + std::min(at + (1 << LevelShift) - 1, m_capacity - 1));
            }
        }
        const int from = std::clamp(starts[k], 0, m_count), to = std::clamp(starts[k + 1], from, m_count);
        if (from == to)
            continue;
        double lo = Infinity, hi = -Infinity;
        // The ring's slots in index order: one run, or two when it wraps.
        const int s0 = slot(from), s1 = slot(to - 1) + 1;
        const bool wraps = s0 >= s1;
        if (!wraps) {
            extent(channel, s0, s1, lo, hi);
        } else {
            extent(channel, s0, m_capacity, lo, hi);
            extent(channel, 0, s1, lo, hi);
        }
        if (!(lo <= hi))
            continue;
        // A column with an extent holds a value, so both searches find one.
        int first = firstValueSlot(channel, s0, wraps ? m_capacity : s1);
        if (first < 0 && wraps)
            first = firstValueSlot(channel, 0, s1);
        int last = lastValueSlot(channel, wraps ? 0 : s0, s1);
        if (last < 0 && wraps)
            last = lastValueSlot(channel, s0, m_capacity);
        result[k] = TColumnSummary{values[first], values[last], lo, hi, false};
    }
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
