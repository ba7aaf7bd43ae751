// The strip chart: its point ring, the per-column summaries against a brute-force count,
// value/pixel mapping, zoom and pan, cursor hits, and the widget's cursors, modes, window
// and picture.

#include "FileSizeLimit.h"
#include "PaintCounter.h"
#include "SignalCounter.h"
#include "StripChart.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// A quiet NaN written as a value empties that point in that channel.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Times are days since midnight on 30 December 1899, with the time of day as the fraction;
// 2024-01-01 06:00 is day 45292 plus a quarter.
TEST(StripChartTime, DaysSinceTheOrigin)
{
    const struct {
        QDateTime time;
        double days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {QDateTime(QDate(1899, 12, 30), QTime(12, 0)), 0.5},
        {QDateTime(QDate(2024, 1, 1), QTime(6, 0)), 45292.25},
        {QDateTime(QDate(1899, 12, 29), QTime(0, 0)), -1},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(StripChartTime::fromDateTime(c.time), c.days) << c.time.toString().toStdString();
        EXPECT_EQ(StripChartTime::toDateTime(c.days), c.time);
    }
    // A time with milliseconds survives the round trip through days, down to the millisecond.
    const QDateTime odd(QDate(2023, 7, 14), QTime(23, 59, 59, 999));
    EXPECT_EQ(StripChartTime::toDateTime(StripChartTime::fromDateTime(odd)), odd);
    // NaN days give an invalid date-time.
    EXPECT_FALSE(StripChartTime::toDateTime(NaN).isValid());
}

TEST(StripChartData, RingKeepsTheNewestPoints)
{
    // Two channels with room for five points.
    TStripChartData data(2, 5);
    for (int i = 0; i < 5; ++i) {
        // addPoint returns the new point's index, and until the ring is full that is the count
        // before it.
        EXPECT_EQ(data.addPoint(i), i);
        data.setValue(0, i, i * 10);
    }
    // Once the ring is full, each new point drops the oldest and takes the last index, 4, so
    // indexes always count from the oldest point kept.
    EXPECT_EQ(data.addPoint(5), 4) << "a full ring drops the oldest point";
    data.setValue(0, 4, 50);
    EXPECT_EQ(data.count(), 5);
    EXPECT_EQ(data.x(0), 1);
    EXPECT_EQ(data.value(0, 0), 10);
    EXPECT_EQ(data.value(0, 4), 50);
    EXPECT_FALSE(data.hasValue(1, 4)) << "a new point is empty in every channel";

    // Shrinking to three keeps the newest points, x 3, 4 and 5, so the value 50 moves to index 2.
    data.setCapacity(3);
    EXPECT_EQ(data.count(), 3);
    EXPECT_EQ(data.x(0), 3);
    EXPECT_EQ(data.value(0, 2), 50);
    // Growing keeps the points, so x(2) is still 5.
    data.setCapacity(10);
    EXPECT_EQ(data.x(2), 5);
    data.setChannelCount(3);
    EXPECT_EQ(data.value(0, 1), 40) << "points are kept when channels are added";
    EXPECT_FALSE(data.hasValue(2, 1));

    // Clearing empties the ring; the next point gets index 0 and has no values.
    data.clear();
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(data.addPoint(7), 0);
    EXPECT_FALSE(data.hasValue(0, 0));
}

TEST(StripChartData, RingAfterOneMoreThanItHolds)
{
    // With one point more than the capacity, the first point appended, with value 1, is dropped.
    TStripChartData data(1, 50000);
    for (int i = 1; i <= 50001; ++i)
        data.setValue(0, data.addPoint(i), i);
    EXPECT_EQ(data.count(), 50000);
    EXPECT_EQ(data.value(0, 0), 2) << "the oldest is the second appended";
    EXPECT_EQ(data.value(0, 49999), 50001);
}

TEST(StripChartData, ValuesAndTimeOrder)
{
    TStripChartData data(2, 100);
    // Times never decrease: 5 after 10, and NaN, are both stored as 10.
    data.addPoint(10);
    data.addPoint(5);
    data.addPoint(NaN);
    EXPECT_EQ(data.x(1), 10) << "a time before the last is stored as the last";
    EXPECT_EQ(data.x(2), 10);

    // Writes inside the two channels and three points succeed, while a third channel, a fourth
    // point or a negative index is refused.
    const struct {
        int channel, index;
        bool stored;
    } writes[] = {{0, 0, true}, {1, 2, true}, {2, 0, false}, {0, 3, false}, {-1, 0, false}, {0, -1, false}};
    for (const auto &w : writes)
        EXPECT_EQ(data.setValue(w.channel, w.index, 1.5), w.stored) << w.channel << "," << w.index;
    // value reports through ok whether a value was there; an empty point or an unknown channel
    // gives 0 and false.
    bool ok = true;
    EXPECT_EQ(data.value(0, 1, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(data.value(1, 2, &ok), 1.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(data.value(5, 0, &ok), 0);
    EXPECT_FALSE(ok);
    data.setValue(1, 2, NaN);
    EXPECT_FALSE(data.hasValue(1, 2)) << "not a number empties a value";
}

TEST(StripChartData, NearestAndNeighbours)
{
    TStripChartData data(1, 100);
    // The times are 0, 1, 1, 3 and 7, with the repeated 1 at indexes 1 and 2.
    for (const double x : {0.0, 1.0, 1.0, 3.0, 7.0})
        data.addPoint(x);
    // nearestIndex picks the closest time and the lower index on a tie, so 0.5 gives 0 and 5 gives
    // 3. lowerBound is the first index whose time is not below x, and upperBound the first whose
    // time is above x; both are 5 past the end.
    const struct {
        double x;
        int nearest, lower, upper;
    } cases[] = {{-5, 0, 0, 0}, {0, 0, 0, 1}, {0.5, 0, 1, 1}, {0.6, 1, 1, 1}, {1, 1, 1, 3},
                 {2, 1, 3, 3},  {2.1, 3, 3, 3}, {5, 3, 4, 4}, {6, 4, 4, 4}, {99, 4, 5, 5}};
    for (const auto &c : cases) {
        EXPECT_EQ(data.nearestIndex(c.x), c.nearest) << c.x;
        EXPECT_EQ(data.lowerBound(c.x), c.lower) << c.x;
        EXPECT_EQ(data.upperBound(c.x), c.upper) << c.x;
    }
    // Only indexes 1 and 3 get values, so the searches must skip empty points.
    data.setValue(0, 1, 4);
    data.setValue(0, 3, 6);
    // previousValueIndex searches back from the given index for a point with a value, and
    // nextValueIndex searches forward; both give -1 when there is none.
    EXPECT_EQ(data.previousValueIndex(0, 4), 3);
    EXPECT_EQ(data.previousValueIndex(0, 2), 1);
    EXPECT_EQ(data.previousValueIndex(0, 0), -1);
    EXPECT_EQ(data.nextValueIndex(0, 2), 3);
    EXPECT_EQ(data.nextValueIndex(0, 4), -1);
    // An empty ring has no nearest point and gives -1.
    EXPECT_EQ(TStripChartData(1, 10).nearestIndex(3), -1);
}

// The column of each point counted one by one, and its summary built the plain way.
QVector<TColumnSummary> bruteForce(const TStripChartData &data, int channel, double xMin, double xMax, int columns)
{
    QVector<TColumnSummary> result(columns);
    // Columns split xMin to xMax evenly. A point belongs to the last column whose left edge it has
    // reached, so a point exactly at xMax falls in the last column.
    const double width = (xMax - xMin) / columns;
    for (int i = 0; i < data.count(); ++i) {
        const double x = data.x(i);
        // Points outside the window, or empty in this channel, count in no column.
        if (x < xMin || x > xMax || !data.hasValue(channel, i))
            continue;
        int column = 0;
        // Each edge xMin + k·width is compared in turn, without dividing, so the column follows
        // straight from the edges.
        for (int k = 1; k < columns; ++k)
            if (x >= xMin + k * width)
                column = k;
        const double v = data.value(channel, i);
        TColumnSummary &c = result[column];
        // A column's first value fills all four values and clears empty; later values move last
        // and widen minimum and maximum.
        if (c.empty) {
            c = {v, v, v, v, false};
        } else {
            c.last = v;
            c.minimum = std::min(c.minimum, v);
            c.maximum = std::max(c.maximum, v);
        }
    }
    return result;
}

TEST(StripChartData, ColumnSummariesEqualTheBruteForceResult)
{
    // A fixed seed draws the same points on every run, so any failure repeats.
    std::mt19937 random(730);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 60; ++round) {
        // Now and then a ring large enough for columns that span blocks of every size.
        const int capacity = round % 5 == 4 ? 3000 + int(unit(random) * 9000) : 200 + int(unit(random) * 800);
        TStripChartData data(3, capacity);
        // Several times the capacity on some rounds, so the ring has wrapped.
        const int points = int(unit(random) * capacity * (round % 3 == 0 ? 3 : 1));
        double x = unit(random) * 10;
        for (int i = 0; i < points; ++i) {
            // Equal times now and then, and gaps in channel 1.
            x += unit(random) < 0.1 ? 0 : unit(random);
            const int index = data.addPoint(x);
            data.setValue(0, index, std::sin(i * 0.1) * 100 + unit(random) * 10);
            // Channel 1 gets a value about seven times in ten.
            if (unit(random) < 0.7)
                data.setValue(1, index, unit(random) * 2 - 1);
            // Long stretches without a value, longer than the largest blocks.
            if ((i / 1300) % 3 == 1 || i % 977 == 0)
                data.setValue(2, index, unit(random) * 50);
        }
        // An empty ring takes 0 to 1 as its span, so the window is still well formed.
        const double first = data.isEmpty() ? 0 : data.x(0), last = data.isEmpty() ? 1 : data.x(data.count() - 1);
        const double span = last - first + 1;
        // The window starts up to a fifth of the span before the first point, or as far as 0.8
        // span into it, and reaches up to 1.2 spans on. It can therefore stop short of the points,
        // cover them or pass them at either end.
        const double xMin = first - span * 0.2 + unit(random) * span;
        const double xMax = xMin + unit(random) * span * 1.2;
        const int columns = 1 + int(unit(random) * 120);
        // columnStarts gives columns + 1 indexes, one per column edge, and summarize reads each
        // column between consecutive starts.
        const QVector<int> starts = data.columnStarts(xMin, xMax, columns);
        ASSERT_EQ(starts.size(), columns + 1);
        for (int channel = 0; channel < 3; ++channel) {
            SCOPED_TRACE(testing::Message() << "round " << round << " channel " << channel << " columns " << columns);
            EXPECT_EQ(data.summarize(channel, starts), bruteForce(data, channel, xMin, xMax, columns));
        }
    }
}

// A point added with its values, or points added a batch at a time, hold what adding each
// point and setting each value gives: values not numbers or beyond the given ones empty, the
// ring wrapped (within a batch too), emptied and filled again, summaries taken between.
TEST(StripChartData, PointsAddedWithTheirValuesEqualPointThenValues)
{
    std::mt19937 random(732);
    std::uniform_real_distribution<double> unit(0, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 30; ++round) {
        const int capacity = 20 + int(unit(random) * 100);
        // Three rings get the same points. together takes each point with its values in one call,
        // batched takes whole batches, and apart adds each point and then sets each value; all
        // three must end equal.
        TStripChartData together(3, capacity), batched(3, capacity), apart(3, capacity);
        std::vector<double> batchX, batchValues;
        const auto addBatch = [&] {
            const int points = int(batchX.size());
            // addPoints returns the index of the newest point, which must equal apart.count() - 1,
            // even for an empty batch.
            EXPECT_EQ(batched.addPoints(batchX.data(), batchValues.data(), 3, points), apart.count() - 1);
            batchX.clear();
            batchValues.clear();
        };
        // Batch sizes are drawn between 1 and one and a half capacities, so a single batch can
        // wrap the ring.
        int batchSize = 1;
        double x = 0;
        for (int i = 0; i < capacity * 3; ++i) {
            // Emptied now and then, before the ring has wrapped or after, and filled anew.
            if (round % 3 != 0 && i == (round % 3 == 1 ? capacity / 2 : capacity * 2)) {
                addBatch();
                together.clear();
                batched.clear();
                apart.clear();
            }
            x += unit(random) < 0.1 ? 0 : unit(random);
            double values[3];
            for (double &value : values) {
                const double pick = unit(random);
                // About a fifth of the values are NaN and one in twenty is infinite; the rest lie
                // between -100 and 100.
                value = pick < 0.2 ? nan : pick < 0.25 ? inf : unit(random) * 200 - 100;
            }
            // count is 0 to 3, the number of channels this call gives values for; together leaves
            // the others empty, and the batch pads them with NaN.
            const int count = int(unit(random) * 4);
            const int index = together.addPoint(x, values, count);
            // apart must place each point at the same index as together.
            ASSERT_EQ(apart.addPoint(x), index);
            for (int c = 0; c < count; ++c)
                apart.setValue(c, index, values[c]);
            batchX.push_back(x);
            for (int c = 0; c < 3; ++c)
                batchValues.push_back(c < count ? values[c] : nan);
            if (int(batchX.size()) >= batchSize) {
                addBatch();
                batchSize = 1 + int(unit(random) * capacity * 1.5);
            }
            // Every 17th point, when there are at least two points, the pending batch is added and
            // summaries over seven columns spanning all points are compared. Summaries are
            // therefore taken between writes.
            if (i % 17 == 0 && together.count() > 1) {
                addBatch();
                const QVector<int> starts = together.columnStarts(together.x(0), together.x(together.count() - 1), 7);
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(together.summarize(c, starts), apart.summarize(c, starts)) << round << " " << i;
                    ASSERT_EQ(batched.summarize(c, starts), apart.summarize(c, starts)) << round << " " << i;
                }
            }
        }
        addBatch();
        ASSERT_EQ(together.count(), apart.count());
        ASSERT_EQ(batched.count(), apart.count());
        for (int index = 0; index < apart.count(); ++index) {
            ASSERT_EQ(together.x(index), apart.x(index));
            ASSERT_EQ(batched.x(index), apart.x(index));
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(together.hasValue(c, index), apart.hasValue(c, index)) << round << " " << index << " " << c;
                ASSERT_EQ(together.value(c, index), apart.value(c, index)) << round << " " << index << " " << c;
                ASSERT_EQ(batched.hasValue(c, index), apart.hasValue(c, index)) << round << " " << index << " " << c;
                ASSERT_EQ(batched.value(c, index), apart.value(c, index)) << round << " " << index << " " << c;
            }
        }
    }
}

// Summaries kept by blocks as points arrive stay right when points are rewritten, emptied
// and dropped by the ring after a summary was taken.
TEST(StripChartData, BlockSummariesFollowRewrittenPoints)
{
    std::mt19937 random(731);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        // Every fourth round uses a ring of 2000 to 7000 points, and the others use 100 to 500.
        const int capacity = round % 4 == 3 ? 2000 + int(unit(random) * 5000) : 100 + int(unit(random) * 400);
        TStripChartData data(1, capacity);
        double x = 0;
        for (int pass = 0; pass < 4; ++pass) {
            const int points = int(unit(random) * capacity);
            for (int i = 0; i < points; ++i)
                data.setValue(0, data.addPoint(x += unit(random)), unit(random) * 100);
            // A quarter as many rewrites as points follow, at random indexes, and about a fifth of
            // them empty the value with NaN.
            for (int i = 0; i < data.count() / 4; ++i) {
                const int index = int(unit(random) * data.count());
                data.setValue(0, index, unit(random) < 0.2 ? std::nan("") : unit(random) * 300 - 100);
            }
            // Emptied now and then, with rewritten values not yet summarized, and filled anew.
            if (pass == 2 && round % 2 == 1) {
                data.clear();
                for (int i = int(unit(random) * capacity); i > 0; --i)
                    data.setValue(0, data.addPoint(x += unit(random)), unit(random) * 100);
            }
            // The window spans exactly the points kept, or 0 to 1 when the ring is empty.
            const double xMin = data.isEmpty() ? 0 : data.x(0), xMax = data.isEmpty() ? 1 : data.x(data.count() - 1);
            const int columns = 1 + int(unit(random) * 40);
            SCOPED_TRACE(testing::Message() << "round " << round << " pass " << pass << " columns " << columns);
            EXPECT_EQ(data.summarize(0, data.columnStarts(xMin, xMax, columns)),
                      bruteForce(data, 0, xMin, xMax, columns));
        }
    }
}

// The chart drawn the quick way (block summaries, lines written straight into the image) is
// pixel for pixel the chart drawn the plain way (every point read, every bar through the
// painter's fill), in every way a picture is drawn: an image of its own, a painter moved by
// whole pixels, a widget's region drawn into another image (the painter then keeps to that
// region), and the ways the painter must fill itself (moved by part of a pixel, scaled,
// smoothed, a line seen through another).
struct PictureCase {
    // The name is shown through SCOPED_TRACE when a case fails.
    const char *name;
    int width, height;
    int points, capacity; // more points than capacity: the ring has wrapped
    double from, to;      // the window, as parts of the time the points span
    // Channels 1 to 4 each get their own pattern of gaps in fillChart.
    int channels;
    double yMin = 0, yMax = 110; // narrower than the values: lines cut at the top and bottom
};

void fillChart(TStripChart &chart, const PictureCase &c)
{
    chart.resize(c.width, c.height);
    // Auto-scroll is off, so adding points does not move the window set at the end.
    chart.setAutoScroll(false);
    // The capacity is set before the points arrive, so the ring wraps when there are more points
    // than it holds.
    chart.data().setCapacity(c.capacity);
    chart.setChannelCount(c.channels);
    // The seed comes from the case's points and width, so each case draws the same data on every
    // run.
    std::mt19937 random(c.points * 31 + c.width);
    std::normal_distribution<double> noise(0, 3);
    std::uniform_real_distribution<double> unit(0, 1);
    double x = 0;
    for (int i = 0; i < c.points; ++i) {
        // Equal times now and then, and a pause in the middle.
        x += (unit(random) < 0.05 ? 0 : 0.005) * StripChartTime::Second;
        // The pause is a two-second jump at the middle point.
        if (i == c.points / 2)
            x += 2 * StripChartTime::Second;
        const int index = chart.addPoint(x);
        for (int ch = 0; ch < c.channels; ++ch) {
            // Channel 1 has runs of 37 points with every third run empty, channel 2 a value only
            // every fifth point, and channel 3 alternate runs of 700 empty. Channel 4 gets NaN at
            // odd points.
            const bool gap = (ch == 1 && (i / 37) % 3 == 1) || (ch == 2 && i % 5 != 0) ||
                             (ch == 3 && (i / 700) % 2 == 1);
            if (ch == 4 && i % 2)
                chart.setValue(ch, index, NaN);
            else if (!gap)
                chart.setValue(ch, index,
                               50 + 40 * std::sin(i * 0.0007 * (ch + 1)) + noise(random) * (ch == 3 ? 8 : 1));
        }
        // Earlier values rewritten.
        if (i > 20 && i % 97 == 0)
            chart.setValue(0, int(unit(random) * index), unit(random) * 180 - 40);
    }
    // Hues are 61 degrees apart per channel, so the lines differ.
    for (int ch = 0; ch < c.channels; ++ch) {
        chart.setChannelColor(ch, QColor::fromHsv(ch * 61, 255, 190 + ch));
        // Line widths run 1, 2, 3, 4 and 1, then 6 for channel 5.
        chart.setChannelLineWidth(ch, 1 + ch % 4 + (ch == 5 ? 4 : 0));
    }
    // The window is taken as fractions of the time the points span: over points from 0 to 100 s,
    // from 0.3 to 0.55 gives 30 s to 55 s.
    const double first = chart.data().x(0), last = chart.data().x(chart.pointCount() - 1);
    chart.setXRange(first + (last - first) * c.from, first + (last - first) * c.to);
    chart.setYRange(c.yMin, c.yMax);
}

enum class Way { Image, Moved, WidgetRegion, MovedByPart, Scaled, Smoothed };

QImage draw(TStripChart &chart, Way way)
{
    // The image is larger than the chart by a margin, so a moved or region drawing lands inside it
    // with gray around it.
    const QSize margin(40, 30);
    QImage image(chart.size() + margin, way == Way::Moved ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // A gray fill makes pixels the chart leaves alone equal in both drawings.
    image.fill(Qt::gray);
    QPainter painter;
    switch (way) {
    case Way::Image:
        // toImage makes the chart's own image, and the gray one is not used.
        return chart.toImage();
    case Way::Moved:
        painter.begin(&image);
        // A whole-pixel translation.
        painter.translate(17, 9);
        chart.render(painter, chart.rect());
        break;
    case Way::WidgetRegion: {
        QRegion region(0, 0, chart.width() / 2, chart.height());
        region += QRect(chart.width() / 3, chart.height() / 4, chart.width() / 2, chart.height() / 3);
        // QWidget::render draws only the region, the left half plus a rectangle reaching past it,
        // at offset (11, 23).
        chart.QWidget::render(&image, QPoint(11, 23), region);
        break;
    }
    case Way::MovedByPart:
        painter.begin(&image);
        // A translation by part of a pixel.
        painter.translate(3.5, 2.25);
        chart.render(painter, chart.rect());
        break;
    case Way::Scaled:
        painter.begin(&image);
        // A scale below one in both directions.
        painter.scale(0.7, 0.8);
        chart.render(painter, chart.rect());
        break;
    case Way::Smoothed:
        painter.begin(&image);
        // Antialiasing turned on.
        painter.setRenderHint(QPainter::Antialiasing);
        chart.render(painter, chart.rect());
        break;
    }
    return image;
}

TEST(StripChartPicture, QuickDrawingIsThePlainDrawing)
{
    // The names and counts put block edges at 8, 64 and 512 points, and the small cases sit on
    // either side of each edge.
    const PictureCase cases[] = {
        {"a full wide chart", 1600, 600, 99999, 99999, 0, 1, 6},
        {"a wrapped ring", 1600, 600, 23000, 20000, 0, 1, 6},
        {"zoomed in", 937, 411, 20000, 20000, 0.3, 0.55, 6},
        {"zoomed in, lines cut at every edge", 1211, 333, 20000, 20000, 0.42, 0.47, 6, 33.3, 61.7},
        {"lines cut at the top and bottom", 777, 301, 3000, 3000, 0, 1, 6, 41.25, 52.5},
        {"zoomed out beyond the points", 937, 411, 4097, 4097, -0.1, 1.2, 5},
        {"a window of a few points", 523, 257, 5000, 5000, 0.5, 0.5004, 5},
        {"one point", 301, 173, 1, 1, 0, 1, 3},
        {"a block less one", 301, 173, 7, 7, 0, 1, 3},
        {"a block", 301, 173, 8, 8, 0, 1, 3},
        {"a block and one", 301, 173, 9, 9, 0, 1, 3},
        {"around a block of blocks", 301, 173, 63, 64, 0, 1, 5},
        {"a block of blocks and one", 523, 257, 65, 65, 0, 1, 5},
        {"around the largest block", 301, 173, 511, 513, 0, 1, 5},
        {"the largest block and one", 301, 173, 513, 513, 0.1, 0.9, 5},
        {"a narrow plot of many points", 301, 173, 30000, 30000, 0, 1, 6},
        {"columns of more points than the largest blocks", 301, 173, 300000, 300000, 0, 1, 4},
    };
    // The direct ways must take the quick path, and the painted ways must fall back to the
    // painter.
    const Way direct[] = {Way::Image, Way::Moved, Way::WidgetRegion};
    const Way painted[] = {Way::MovedByPart, Way::Scaled, Way::Smoothed};
    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.name);
        TStripChart chart;
        fillChart(chart, c);
        // compare draws once with block summaries and direct fill on and once with both off. It
        // checks which path each drawing took and requires the two images to be equal.
        auto compare = [&](Way way, bool expectDirect) {
            chart.data().setBlockSummaries(true);
            chart.setDirectFill(true);
            const QImage quick = draw(chart, way);
            EXPECT_EQ(chart.lastDrawWasDirect(), expectDirect) << "way " << int(way);
            chart.data().setBlockSummaries(false);
            chart.setDirectFill(false);
            const QImage plain = draw(chart, way);
            EXPECT_FALSE(chart.lastDrawWasDirect());
            EXPECT_TRUE(quick == plain) << "way " << int(way);
        };
        for (const Way way : direct)
            compare(way, true);
        // The painted ways are checked only for cases with more than 1000 points.
        if (c.points > 1000) {
            for (const Way way : painted)
                compare(way, false);
            // A line seen through another: every line goes through the painter.
            chart.setChannelColor(1, QColor(0, 0, 255, 128));
            // A half-transparent channel colour makes even the chart's own image go through the
            // painter.
            compare(Way::Image, false);
        }
    }
}

// A live chart: drawn, then new points that the ring makes room for and values written again
// into the newest point (cycles that plot into one point), drawn again, and so on.
TEST(StripChartPicture, QuickDrawingFollowsALiveChart)
{
    TStripChart chart;
    // Narrow, so that its columns hold many points and are drawn from blocks.
    fillChart(chart, {"live", 301, 173, 6000, 6000, 0, 1, 4});
    std::mt19937 random(77);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        for (int i = 0; i < 700; ++i) {
            // Each new point comes 5 ms after the newest. The ring is full at 6000 points, so each
            // addition drops the oldest.
            const int index = chart.addPoint(chart.data().x(chart.pointCount() - 1) + 0.005 * StripChartTime::Second);
            // Each value is written three times into the same newest point, and the last write is
            // the one that counts.
            for (int cycle = 0; cycle < 3; ++cycle)
                for (int ch = 0; ch < 4; ++ch)
                    chart.setValue(ch, index, ch == 3 && frame % 3 == 1 ? NaN : unit(random) * 120 - 5);
        }
        const double last = chart.data().x(chart.pointCount() - 1);
        // Odd frames show the last 12 s and even frames the last 40 s, so the columns hold
        // different numbers of points.
        chart.setXRange(last - (frame % 2 ? 12 : 40) * StripChartTime::Second, last);
        chart.data().setBlockSummaries(true);
        chart.setDirectFill(true);
        const QImage quick = chart.toImage();
        chart.data().setBlockSummaries(false);
        chart.setDirectFill(false);
        EXPECT_TRUE(quick == chart.toImage());
    }
}

TEST(ChartScale, MapsValuesAndPixels)
{
    TChartScale s;
    // The plot is 400 × 200 at (50, 10). x from 100 to 300 maps to pixels 50 to 450, 2 px per
    // unit, and y from -50 to 50 maps upward from 210 to 10; y 100 gives 10 - 50·2 = -90, above
    // the plot.
    s.plot = QRectF(50, 10, 400, 200);
    s.xMin = 100;
    s.xMax = 300;
    s.yMin = -50;
    s.yMax = 50;
    const struct {
        double x, y, px, py;
    } cases[] = {{100, -50, 50, 210}, {300, 50, 450, 10}, {200, 0, 250, 110}, {350, 100, 550, -90}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(s.pixelX(c.x), c.px);
        EXPECT_DOUBLE_EQ(s.pixelY(c.y), c.py);
        EXPECT_DOUBLE_EQ(s.valueX(c.px), c.x);
        EXPECT_DOUBLE_EQ(s.valueY(c.py), c.y);
    }
    TChartScale flat = s;
    // When yMin equals yMax, pixelY gives the plot's middle, 10 + 200/2 = 110, for any value.
    flat.yMax = flat.yMin;
    EXPECT_DOUBLE_EQ(flat.pixelY(7), 110) << "an empty range draws in the middle";
}

TEST(ChartScale, ZoomAndPan)
{
    TChartScale s;
    s.plot = QRectF(0, 0, 400, 200);
    s.xMin = 0;
    s.xMax = 40;
    s.yMin = 0;
    s.yMax = 100;
    TChartScale z = s;
    // The box spans pixels 100 to 300 across and 50 to 150 down; at 40 units over 400 px that is x
    // 10 to 30, and pixel 150 is y 100·(1 − 150/200) = 25.
    EXPECT_TRUE(z.zoomTo(QRectF(QPointF(300, 150), QPointF(100, 50)))) << "a box drawn backwards counts";
    EXPECT_DOUBLE_EQ(z.xMin, 10);
    EXPECT_DOUBLE_EQ(z.xMax, 30);
    EXPECT_DOUBLE_EQ(z.yMin, 25);
    EXPECT_DOUBLE_EQ(z.yMax, 75);
    TChartScale clipped = s;
    // The box is cut to the plot, (0, 0) to (200, 100), so xMin is 0 and the top reaches 100.
    EXPECT_TRUE(clipped.zoomTo(QRectF(-100, -100, 300, 200)));
    EXPECT_DOUBLE_EQ(clipped.xMin, 0) << "the box is limited to the plot";
    EXPECT_DOUBLE_EQ(clipped.yMax, 100);
    TChartScale tiny = s;
    // A box 3 pixels wide is refused, and the range is left as it was.
    EXPECT_FALSE(tiny.zoomTo(QRectF(10, 10, 3, 80)));
    EXPECT_DOUBLE_EQ(tiny.xMax, 40);

    TChartScale p = s;
    // 100 px across is 10 units of x (40 over 400), and 20 px is 10 units of y (100 over 200);
    // both ranges move back by 10.
    p.pan(100, -20);
    EXPECT_DOUBLE_EQ(p.xMin, -10) << "dragging right shows earlier times";
    EXPECT_DOUBLE_EQ(p.xMax, 30);
    EXPECT_DOUBLE_EQ(p.yMin, -10) << "dragging up shows lower values";
    EXPECT_DOUBLE_EQ(p.yMax, 90);
}

TEST(ChartScale, PolylineColumnSpans)
{
    // A span is the top and bottom of what a column covers; a default span is empty.
    auto span = [](double top, double bottom) { return TColumnSpan{top, bottom}; };
    const TColumnSpan none;
    const struct {
        const char *name;
        QVector<QPointF> points;
        QVector<TColumnSpan> spans;
    } cases[] = {
        {"a point", {{1.5, 7}}, {none, span(7, 7), none}},
        {"a column's extent", {{0.5, 3}, {0.5, 9}, {0.5, 5}}, {span(3, 9), none, none}},
        {"a flat line", {{0.5, 4}, {2.5, 4}}, {span(4, 4), span(4, 4), span(4, 4)}},
        {"a slope shared by the columns it crosses", {{0.5, 0}, {2.5, 8}}, {span(0, 2), span(2, 6), span(6, 8)}},
        {"from far left, cut at the plot", {{-99.5, 0}, {0.5, 100}}, {span(99.5, 100), none, none}},
        {"drawn backwards", {{2.5, 8}, {0.5, 0}}, {span(0, 2), span(2, 6), span(6, 8)}},
        {"off the plot", {{5.5, 1}, {9.5, 1}}, {none, none, none}},
    };
    // PolylineColumnSpans splits x from 0 to 3 into three one-unit columns and gives each the
    // vertical extent the line covers there. The slope from (0.5, 0) to (2.5, 8) rises 4 per unit,
    // so column 1 gets 2 to 6.
    for (const auto &c : cases) {
        const QVector<TColumnSpan> spans = PolylineColumnSpans(c.points, 0, 3);
        ASSERT_EQ(spans.size(), c.spans.size()) << c.name;
        for (int k = 0; k < spans.size(); ++k) {
            // Emptiness must agree, and top and bottom must agree within 1e-9.
            EXPECT_EQ(spans[k].isEmpty(), c.spans[k].isEmpty()) << c.name << " column " << k;
            if (!spans[k].isEmpty() && !c.spans[k].isEmpty()) {
                EXPECT_NEAR(spans[k].top, c.spans[k].top, 1e-9) << c.name << " column " << k;
                EXPECT_NEAR(spans[k].bottom, c.spans[k].bottom, 1e-9) << c.name << " column " << k;
            }
        }
    }
}

TEST(ChartScale, CursorHits)
{
    const struct {
        QVector<double> cursors;
        double mouse;
        int hit;
    } cases[] = {{{100, 200}, 103, 0}, {{100, 200}, 196, 1}, {{100, 200}, 150, -1}, {{100, 104}, 103, 1},
                 {{NaN, 200}, 100, -1}, {{}, 5, -1}, {{100, 200}, 105, 0}};
    // HitCursor gives the cursor within 5 of the mouse, the nearest when two are; 103 is 3 from
    // 100 but 1 from 104, giving 1. A distance of exactly 5 still hits, and a NaN cursor or no
    // cursors give -1.
    for (const auto &c : cases)
        EXPECT_EQ(HitCursor(c.cursors, c.mouse, 5), c.hit) << c.mouse;
}

void sendMouse(QWidget &widget, QEvent::Type type, const QPointF &at, Qt::MouseButton button = Qt::LeftButton)
{
    // A release carries no held buttons, and a move reports no button of its own, only the held
    // one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the chart's state can be checked right after.
    QApplication::sendEvent(&widget, &event);
}

void sendKey(QWidget &widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class StripChartWidget : public testing::Test {
protected:
    StripChartWidget()
    {
        chart.resize(640, 300);
        chart.setChannelCount(2);
        chart.setAutoScroll(false);
        chart.setXRange(0, 100 * StripChartTime::Second);
        chart.setYRange(0, 100);
        // There are 101 points one second apart. Channel 0 rises and channel 1 falls, so at index
        // i the values are i and 100 − i.
        for (int i = 0; i <= 100; ++i) {
            const int index = chart.addPoint(i * StripChartTime::Second);
            chart.setValue(0, index, i);
            chart.setValue(1, index, 100 - i);
        }
    }
    // pixelOf gives the pixel column of a point's time.
    double pixelOf(int index) { return chart.scale().pixelX(chart.data().x(index)); }

    TStripChart chart;
};

TEST_F(StripChartWidget, CursorsFollowClicksAndKeys)
{
    SignalCounter moves(&chart, &TStripChart::cursorMoved);
    chart.setMode(TStripChart::Mode::Cursor);
    EXPECT_EQ(chart.cursorIndex(0), 50) << "a cursor without a place starts in the middle";
    const double y = chart.scale().plot.center().y();
    // A click one pixel right of point 20 still puts the cursor on point 20, the nearest.
    sendMouse(chart, QEvent::MouseButtonPress, QPointF(pixelOf(20) + 1, y));
    sendMouse(chart, QEvent::MouseButtonRelease, QPointF(pixelOf(20) + 1, y));
    EXPECT_EQ(chart.cursorIndex(0), 20);
    bool ok = false;
    EXPECT_EQ(chart.cursorValue(0, 0, &ok), 20);
    EXPECT_TRUE(ok);
    // Channel 1 at point 20 is 100 − 20 = 80.
    EXPECT_EQ(chart.cursorValue(0, 1), 80);
    EXPECT_DOUBLE_EQ(chart.cursorX(0), 20 * StripChartTime::Second);

    // The second cursor: a click away from the first moves the active one; a click on a
    // cursor line takes that cursor.
    chart.setCursorCount(2);
    chart.setActiveCursor(1);
    sendMouse(chart, QEvent::MouseButtonPress, QPointF(pixelOf(70), y));
    sendMouse(chart, QEvent::MouseButtonRelease, QPointF(pixelOf(70), y));
    EXPECT_EQ(chart.cursorIndex(1), 70);
    // A press near cursor 0's line takes cursor 0 instead of moving the active cursor 1.
    sendMouse(chart, QEvent::MouseButtonPress, QPointF(pixelOf(20) + 2, y));
    EXPECT_EQ(chart.activeCursor(), 0);
    sendMouse(chart, QEvent::MouseMove, QPointF(pixelOf(30), y));
    sendMouse(chart, QEvent::MouseButtonRelease, QPointF(pixelOf(30), y));
    EXPECT_EQ(chart.cursorIndex(0), 30) << "dragging moves the grabbed cursor";
    EXPECT_EQ(chart.cursorIndex(1), 70);

    // Right and Left step one point, and End and Home jump to the last and first; Right at the
    // last point stays at 100.
    const struct {
        int key, index;
    } keys[] = {{Qt::Key_Right, 31}, {Qt::Key_Left, 30}, {Qt::Key_End, 100}, {Qt::Key_Right, 100}, {Qt::Key_Home, 0}};
    for (const auto &k : keys) {
        sendKey(chart, k.key);
        EXPECT_EQ(chart.cursorIndex(0), k.index) << k.key;
    }
    // Space makes the other cursor active.
    sendKey(chart, Qt::Key_Space);
    EXPECT_EQ(chart.activeCursor(), 1);
    EXPECT_GE(moves.count(), 6);

    chart.setCursorIndex(0, 500);
    EXPECT_EQ(chart.cursorIndex(0), -1) << "an index out of the data gives no place";
    // A cursor with no place reads 0 with ok false.
    EXPECT_EQ(chart.cursorValue(0, 0, &ok), 0);
    EXPECT_FALSE(ok);
    // Clearing the data drops every cursor's place.
    chart.clearData();
    EXPECT_EQ(chart.cursorIndex(1), -1);
}

TEST_F(StripChartWidget, PressIsReportedBeforeTheModeActs)
{
    // The screen turns a left click in plot mode into cursor mode; the same click places it.
    QObject::connect(&chart, &TStripChart::chartPressed, &chart, [this](Qt::MouseButton button) {
        // The left press switches to cursor mode inside the signal, and the same press places
        // cursor 0 on point 10. A right press returns to plot mode and leaves the cursor where it
        // was.
        chart.setMode(button == Qt::LeftButton ? TStripChart::Mode::Cursor : TStripChart::Mode::Plot);
    });
    const double y = chart.scale().plot.center().y();
    sendMouse(chart, QEvent::MouseButtonPress, QPointF(pixelOf(10), y));
    sendMouse(chart, QEvent::MouseButtonRelease, QPointF(pixelOf(10), y));
    EXPECT_EQ(chart.mode(), TStripChart::Mode::Cursor);
    EXPECT_EQ(chart.cursorIndex(0), 10);
    sendMouse(chart, QEvent::MouseButtonPress, QPointF(pixelOf(60), y), Qt::RightButton);
    EXPECT_EQ(chart.mode(), TStripChart::Mode::Plot);
    EXPECT_EQ(chart.cursorIndex(0), 10);
}

TEST_F(StripChartWidget, ZoomBoxAndScroll)
{
    chart.setMode(TStripChart::Mode::ZoomBox);
    TChartScale expected = chart.scale();
    const QRectF plot = expected.plot;
    const QPointF from(plot.left() + plot.width() * 0.25, plot.top() + plot.height() * 0.25);
    const QPointF to(plot.left() + plot.width() * 0.75, plot.top() + plot.height() * 0.5);
    // The expected range comes from zooming a copy of the scale on the same box: a quarter to
    // three quarters across and a quarter to half down, so x 25 to 75 s and y 50 to 75.
    ASSERT_TRUE(expected.zoomTo(QRectF(from, to)));
    sendMouse(chart, QEvent::MouseButtonPress, from, Qt::RightButton);
    sendMouse(chart, QEvent::MouseMove, to, Qt::RightButton);
    sendMouse(chart, QEvent::MouseButtonRelease, to, Qt::RightButton);
    EXPECT_DOUBLE_EQ(chart.xMinimum(), expected.xMin);
    EXPECT_DOUBLE_EQ(chart.xMaximum(), expected.xMax);
    EXPECT_DOUBLE_EQ(chart.yMinimum(), expected.yMin);
    EXPECT_DOUBLE_EQ(chart.yMaximum(), expected.yMax);
    EXPECT_NEAR(chart.xMinimum() / StripChartTime::Second, 25, 1e-6);
    EXPECT_NEAR(chart.yMaximum(), 75, 1e-6);

    // A click without a drag is no box.
    sendMouse(chart, QEvent::MouseButtonPress, from, Qt::RightButton);
    // A one-pixel move between press and release counts as a click, so the range stays as it was.
    sendMouse(chart, QEvent::MouseButtonRelease, from + QPointF(1, 1), Qt::RightButton);
    EXPECT_DOUBLE_EQ(chart.xMinimum(), expected.xMin);

    chart.setMode(TStripChart::Mode::Scroll);
    chart.setXRange(0, 100 * StripChartTime::Second);
    chart.setYRange(0, 100);
    const QRectF p = chart.scale().plot;
    SignalCounter ranges(&chart, &TStripChart::xRangeChanged);
    sendMouse(chart, QEvent::MouseButtonPress, p.center());
    // A drag right by a tenth of the plot shows times earlier by a tenth of the 100 s span, -10 to
    // 90 s, with one xRangeChanged for the whole drag.
    sendMouse(chart, QEvent::MouseMove, p.center() + QPointF(p.width() / 10, 0));
    sendMouse(chart, QEvent::MouseButtonRelease, p.center() + QPointF(p.width() / 10, 0));
    EXPECT_NEAR(chart.xMinimum() / StripChartTime::Second, -10, 1e-6);
    EXPECT_NEAR(chart.xMaximum() / StripChartTime::Second, 90, 1e-6);
    EXPECT_EQ(ranges.count(), 1);
}

TEST_F(StripChartWidget, WindowFollowsNewPoints)
{
    // Auto-scroll keeps the 10 s span and puts the newest time at the right edge. An earlier point
    // does not pull the window back, and scrollX moves it by the given time.
    chart.setAutoScroll(true);
    chart.setXRange(0, 10 * StripChartTime::Second);
    chart.addPoint(104 * StripChartTime::Second);
    EXPECT_NEAR(chart.xMaximum() / StripChartTime::Second, 104, 1e-6);
    EXPECT_NEAR(chart.xMinimum() / StripChartTime::Second, 94, 1e-6) << "the span is kept";
    chart.addPoint(50 * StripChartTime::Second);
    EXPECT_NEAR(chart.xMaximum() / StripChartTime::Second, 104, 1e-6) << "an earlier time does not go back";
    chart.scrollX(-StripChartTime::Second);
    EXPECT_NEAR(chart.xMinimum() / StripChartTime::Second, 93, 1e-6);
}

TEST_F(StripChartWidget, CursorStaysOnItsPointWhenTheRingDrops)
{
    // The capacity is exactly the 101 points, so the next point drops point 0 and every index
    // shifts down by one. The cursor goes from 40 to 39 and still reads the value 40.
    chart.data().setCapacity(101);
    chart.setMode(TStripChart::Mode::Cursor);
    chart.setCursorIndex(0, 40);
    chart.setValue(0, chart.addPoint(101 * StripChartTime::Second), 101);
    EXPECT_EQ(chart.cursorIndex(0), 39);
    EXPECT_EQ(chart.cursorValue(0, 0), 40);
}

TEST_F(StripChartWidget, RangesAndChannelSettings)
{
    // A reversed range is put in order.
    chart.setYRange(50, -50);
    EXPECT_EQ(chart.yMinimum(), -50);
    chart.setYRange(7, 7);
    EXPECT_LT(chart.yMinimum(), 7) << "an empty range is widened";
    EXPECT_GT(chart.yMaximum(), 7);
    chart.setYRange(0, 120);
    EXPECT_DOUBLE_EQ(chart.yMinorStep(), 10) << "seven major ticks and one minor between";
    // A line width of 0 becomes 1.
    chart.setChannelLineWidth(1, 0);
    EXPECT_EQ(chart.channel(1).lineWidth, 1);
    chart.setChannelLineWidth(1, 8);
    chart.setChannelColor(1, Qt::blue);
    chart.setChannelTitle(1, QStringLiteral("Output Frequency"));
    chart.setChannelVisible(1, false);
    EXPECT_EQ(chart.channel(1).lineWidth, 8);
    EXPECT_EQ(chart.channel(1).color, QColor(Qt::blue));
    EXPECT_FALSE(chart.channel(1).visible);
    EXPECT_EQ(chart.channel(9).title, QString()) << "a channel out of range gives the defaults";
    chart.setChannelTitle(9, QStringLiteral("x"));

    // begin and end nest, so two begins need two ends, and an extra end leaves the chart not
    // updating.
    chart.beginUpdate();
    chart.beginUpdate();
    chart.endUpdate();
    EXPECT_TRUE(chart.isUpdating());
    chart.endUpdate();
    chart.endUpdate();
    EXPECT_FALSE(chart.isUpdating());
}

TEST_F(StripChartWidget, PictureAndPngFile)
{
    chart.setLegendVisible(true);
    chart.setTitle(QStringLiteral("Trend"));
    // toImage with a size draws at that size instead of the widget's.
    const QImage image = chart.toImage(QSize(750, 275));
    EXPECT_EQ(image.size(), QSize(750, 275));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.png"));
    QString error;
    ASSERT_TRUE(chart.saveImage(path, &error)) << error.toStdString();
    QImage loaded(path);
    EXPECT_EQ(loaded.size(), chart.size());
    // The report's picture has a size of its own.
    ASSERT_TRUE(chart.saveImage(path, &error, QSize(750, 275))) << error.toStdString();
    EXPECT_EQ(QImage(path).size(), QSize(750, 275));
    // A path in a missing folder fails, and the error names the file.
    EXPECT_FALSE(chart.saveImage(folder.filePath(QStringLiteral("missing/chart.png")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("chart.png"))) << error.toStdString();
}

TEST_F(StripChartWidget, PngFileOnAFullDiskKeepsTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.png"));
    const QSize size(1500, 600);
    QString error;
    ASSERT_TRUE(chart.saveImage(path, &error, size)) << error.toStdString();
    const qint64 fullSize = QFileInfo(path).size();
    // The save runs under three file size limits: none at all, half the full picture, and 100
    // bytes short. Each must fail and name the file, and each must leave the old contents and no
    // other file in the folder.
    for (const qint64 limit : {qint64(0), fullSize / 2, fullSize - 100}) {
        // Known old contents are written first, so a partial write would show.
        ASSERT_TRUE(WriteFileBytes(path, "the old picture"));
        const TLimitedRun run = RunWithFileSizeLimit(limit, [&](QByteArray &output) {
            QString error;
            const bool saved = chart.saveImage(path, &error, size);
            output = error.toUtf8();
            return saved ? 0 : 1;
        });
        EXPECT_EQ(run.exitCode, 1) << limit;
        EXPECT_TRUE(run.output.contains("chart.png")) << limit << run.output.constData();
        EXPECT_EQ(ReadFileBytes(path), "the old picture") << limit;
        // No other file, partial or temporary, is left beside chart.png.
        EXPECT_EQ(FilesIn(folder.path()), QStringList{"chart.png"}) << limit;
    }
}

// The colour is within two pixels above or below the point (the line's rounding).
bool colourNear(const QImage &image, const QPoint &at, const QColor &colour)
{
    // The rows two above to two below are searched.
    for (int dy = -2; dy <= 2; ++dy)
        if (image.pixelColor(at + QPoint(0, dy)) == colour)
            return true;
    return false;
}

TEST_F(StripChartWidget, DrawsTheDataInTheChannelColour)
{
    // Channel 1 is hidden, so only the red line can colour the pixels looked at.
    chart.setChannelColor(0, QColor(255, 0, 0));
    chart.setChannelVisible(1, false);
    chart.setChannelLineWidth(0, 3);
    const QImage image = chart.toImage();
    const TChartScale s = chart.scale();
    // The rising channel passes the middle of the plot at its middle.
    const QPoint middle(int(s.pixelX(50 * StripChartTime::Second)), int(s.pixelY(50)));
    EXPECT_TRUE(colourNear(image, middle, QColor(255, 0, 0)));
    chart.setChannelVisible(0, false);
    // Once channel 0 is hidden, red must be gone at that spot.
    EXPECT_FALSE(colourNear(chart.toImage(), middle, QColor(255, 0, 0)));
}

// A redraw covers every pixel of the chart: the window under it is not painted first (on a
// screen of the chart's size that would cost as much again).
TEST(StripChartWindow, ARedrawLeavesTheWindowUnderItAlone)
{
    QWidget window;
    auto *chart = new TStripChart(&window);
    chart->resize(640, 300);
    // The window is the chart's size, so the chart covers it whole.
    window.resize(chart->size());
    window.show();
    ASSERT_TRUE(WaitUntil([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
        << "the window was never shown";
    QCoreApplication::processEvents();
    // The counters start after the first paints have settled.
    PaintCounter atWindow(&window), atChart(chart);
    // addPointNow adds a point at the current time, and the new value makes the chart repaint.
    chart->setValue(0, chart->addPointNow(), 50);
    ASSERT_TRUE(WaitUntil([&] { return atChart.paints > 0; }));
    QCoreApplication::processEvents();
    // The window under the chart gets no paint.
    EXPECT_EQ(atWindow.paints, 0);
}

TEST(StripChartLines, ReachPointsOutsideTheWindow)
{
    // Two points, both outside the window: the line between them still crosses the plot.
    TStripChart chart;
    chart.resize(400, 200);
    chart.setAutoScroll(false);
    chart.setChannelColor(0, QColor(0, 0, 255));
    // The points at -100 s with 0 and at 200 s with 150 rise 0.5 per second, so at 50 s the line
    // is at 150·150/300 = 75.
    chart.setValue(0, chart.addPoint(-100 * StripChartTime::Second), 0);
    chart.setValue(0, chart.addPoint(200 * StripChartTime::Second), 150);
    chart.setXRange(0, 100 * StripChartTime::Second);
    chart.setYRange(0, 100);
    const QImage image = chart.toImage();
    const TChartScale s = chart.scale();
    // At 50 s the line stands at 75.
    const QPoint at(int(s.pixelX(50 * StripChartTime::Second)), int(s.pixelY(75)));
    EXPECT_TRUE(colourNear(image, at, QColor(0, 0, 255)));
}

} // namespace
