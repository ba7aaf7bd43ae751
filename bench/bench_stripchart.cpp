// Redraw of the strip chart with every point in view (6 channels of 50,000 points, 12 of
// 99,999) into a 1600 pixel wide picture, against the plain alternative in the same run: the
// same points mapped to pixels and drawn as one polyline per channel. Goal: a redraw under
// 16 ms, one frame at 60 Hz.

#include "StripChart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr QSize PictureSize(1600, 600);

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

void BM_StripChartRedraw(benchmark::State &state)
{
    const int channels = int(state.range(0)), points = int(state.range(1));
    TStripChart chart;
    fill(chart, channels, points);
    QImage image(PictureSize, QImage::Format_ARGB32_Premultiplied);
    double chartSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            QPainter painter(&image);
            chart.render(painter, QRect(QPoint(0, 0), PictureSize));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        chartSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    // The alternative takes seconds a draw: a few draws give its time.
    constexpr int PolylineDraws = 3;
    const auto p0 = Clock::now();
    for (int i = 0; i < PolylineDraws; ++i)
        drawPolylines(chart, image);
    const double polylineSeconds = std::chrono::duration<double>(Clock::now() - p0).count() / PolylineDraws;
    const auto t0 = Clock::now();
    for (int i = 0; i < PolylineDraws; ++i)
        drawPolylines(chart, image, true);
    const double thinSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / PolylineDraws;
    const double n = double(state.iterations());
    state.counters["chart_ms"] = chartSeconds / n * 1e3;
    state.counters["polyline_ms"] = polylineSeconds * 1e3;
    state.counters["ratio"] = chartSeconds / n / polylineSeconds;
    state.counters["thin_ratio"] = chartSeconds / n / thinSeconds;
    std::printf("strip chart %d x %d points at %d px: redraw %.2f ms (goal < 16 ms); plain polyline %.2f ms, "
                "ratio %.4f; plain polyline with a 1 px pen %.2f ms, ratio %.3f\n",
                channels, points, PictureSize.width(), chartSeconds / n * 1e3, polylineSeconds * 1e3,
                chartSeconds / n / polylineSeconds, thinSeconds * 1e3, chartSeconds / n / thinSeconds);
}
BENCHMARK(BM_StripChartRedraw)
    ->Args({6, 50000})
    ->Args({12, 99999})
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
    return 0;
}
