// Redraw of the strip chart with every point in view (6 channels of 50,000 points, 12 of
// 99,999 and 12 of 1,000) into a 1600 pixel wide picture, against the plain alternative in the
// same run: the same points mapped to pixels and drawn as one polyline per channel. Goals: a
// redraw under 16 ms, one frame at 60 Hz, and a cost set by the width, not by the points: the
// median redraw of 12 x 99,999 points at most twice that of 12 x 1,000.

#include "StripChart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr QSize PictureSize(1600, 600);

// Median redraw in seconds by channels and points, for the ratio printed at the end.
std::map<std::pair<int, int>, double> &Medians()
{
    static std::map<std::pair<int, int>, double> medians;
    return medians;
}

// The drawing thread's processor time in seconds: on a shared machine the wall clock also
// counts the time other programs hold the processor.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void fill(TStripChart &chart, int channels, int points)
{
    chart.data().setCapacity(std::max(points, 1));
    chart.setChannelCount(channels);
    chart.setAutoScroll(false);
    std::mt19937 random(channels * 7 + points);
    std::normal_distribution<double> noise(0, 2);
    const double start = StripChartTime::fromDateTime(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
    // Samples 5 ms apart, as a fast link reads them.
    for (int i = 0; i < points; ++i) {
        const int index = chart.addPoint(start + i * 0.005 * StripChartTime::Second);
        for (int c = 0; c < channels; ++c)
            chart.setValue(c, index, 50 + 40 * std::sin(i * 0.0005 * (c + 1)) + noise(random));
    }
    for (int c = 0; c < channels; ++c) {
        chart.setChannelColor(c, QColor::fromHsv(c * 30, 255, 200));
        // The trend recorder's narrowest line ("1X").
        chart.setChannelLineWidth(c, 2);
    }
    chart.setXRange(start, chart.data().x(points - 1));
    chart.setYRange(0, 120);
    chart.resize(PictureSize);
}

// What a chart without the column reduction does: every point through the painter, with
// the channels' pens or (thinPen) the painter's fast one-pixel pen.
void drawPolylines(const TStripChart &chart, QImage &image, bool thinPen = false)
{
    QPainter painter(&image);
    image.fill(Qt::white);
    const TChartScale s = chart.scale(QRect(QPoint(0, 0), PictureSize));
    const TStripChartData &data = chart.data();
    QVector<QPointF> points(data.count());
    painter.setClipRect(s.plot);
    for (int c = 0; c < data.channelCount(); ++c) {
        for (int i = 0; i < data.count(); ++i)
            points[i] = QPointF(s.pixelX(data.x(i)), s.pixelY(data.value(c, i)));
        painter.setPen(QPen(chart.channel(c).color, thinPen ? 1 : chart.channel(c).lineWidth, Qt::SolidLine,
                            Qt::FlatCap, Qt::BevelJoin));
        painter.drawPolyline(points.constData(), int(points.size()));
    }
}

// One redraw of the chart into image, in seconds of the drawing thread.
double RedrawSeconds(const TStripChart &chart, QImage &image)
{
    const double t0 = ThreadSeconds();
    QPainter painter(&image);
    chart.render(painter, QRect(QPoint(0, 0), PictureSize));
    painter.end();
    return ThreadSeconds() - t0;
}

void BM_StripChartRedraw(benchmark::State &state)
{
    const int channels = int(state.range(0)), points = int(state.range(1));
    TStripChart chart;
    fill(chart, channels, points);
    QImage image(PictureSize, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> draws;
    for (auto _ : state) {
        const double seconds = RedrawSeconds(chart, image);
        draws.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    // The alternative takes seconds a draw: a few draws give its time.
    constexpr int PolylineDraws = 3;
    const double p0 = ThreadSeconds();
    for (int i = 0; i < PolylineDraws; ++i)
        drawPolylines(chart, image);
    const double polylineSeconds = (ThreadSeconds() - p0) / PolylineDraws;
    const double t0 = ThreadSeconds();
    for (int i = 0; i < PolylineDraws; ++i)
        drawPolylines(chart, image, true);
    const double thinSeconds = (ThreadSeconds() - t0) / PolylineDraws;
    const double chartSeconds = Median(draws);
    Medians()[{channels, points}] = chartSeconds;
    state.counters["chart_median_ms"] = chartSeconds * 1e3;
    state.counters["polyline_ms"] = polylineSeconds * 1e3;
    state.counters["ratio"] = chartSeconds / polylineSeconds;
    state.counters["thin_ratio"] = chartSeconds / thinSeconds;
    std::printf("strip chart %d x %d points at %d px: median redraw %.2f ms (goal < 16 ms); plain polyline %.2f ms, "
                "ratio %.4f; plain polyline with a 1 px pen %.2f ms, ratio %.3f\n",
                channels, points, PictureSize.width(), chartSeconds * 1e3, polylineSeconds * 1e3,
                chartSeconds / polylineSeconds, thinSeconds * 1e3, chartSeconds / thinSeconds);
}
BENCHMARK(BM_StripChartRedraw)
    ->Args({6, 50000})
    ->Args({12, 99999})
    ->Args({12, 1000})
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto &medians = Medians();
    const auto manyRun = medians.find({12, 99999}), fewRun = medians.find({12, 1000});
    if (manyRun != medians.end() && fewRun != medians.end() && fewRun->second > 0)
        std::printf("strip chart redraw by points at %d px, medians of each benchmark's redraws: 12 x 99,999 %.2f ms / "
                    "12 x 1,000 %.2f ms = ratio %.2f (goal <= 2)\n",
                    PictureSize.width(), manyRun->second * 1e3, fewRun->second * 1e3, manyRun->second / fewRun->second);
    // The same ratio from redraws of the two charts taken in turn, so that both meet the same
    // load of a shared machine (and each finds the caches as the other left them).
    TStripChart many, few;
    fill(many, 12, 99999);
    fill(few, 12, 1000);
    QImage image(PictureSize, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> manyDraws, fewDraws;
    for (int i = 0; i < 101; ++i) {
        manyDraws.push_back(RedrawSeconds(many, image));
        fewDraws.push_back(RedrawSeconds(few, image));
    }
    const double manySeconds = Median(manyDraws), fewSeconds = Median(fewDraws);
    std::printf("strip chart redraw by points at %d px, medians of 101 redraws each taken in turn: 12 x 99,999 %.2f ms / "
                "12 x 1,000 %.2f ms = ratio %.2f (goal <= 2)\n",
                PictureSize.width(), manySeconds * 1e3, fewSeconds * 1e3, manySeconds / fewSeconds);
    return 0;
}
