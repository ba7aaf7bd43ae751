// Loading a 50,000-row trend file (both passes of the reader) beside reading the same bytes
// with a plain line reader, and the whole playback through the trend recorder (both passes,
// the chart filled, the progress window shown, and the screen drawn as the user waits for it:
// at the load's first report and once the file is shown). Goals: the reader under 0.5 s and
// within 2x of the plain reader; the playback within 3x of it. Besides the means of each, the
// playback and the plain reader take turns, so that a busy moment of the shared machine falls
// on both alike, and the median of the paired ratios is printed.
#include "Default.h"
#include "DriveSize.h"
#include "Messages.h"
#include "Oscil.h"
#include "ReadPlan.h"
#include "StripChart.h"
#include "TrendFile.h"
#include "TrendRead.h"
#include "VarDrive.h"
#include "ZorUiHelper.h"
#include "uReg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

QString g_file;

// A recording of 50,000 rows as the writer makes it.
bool WriteSampleFile(const QString &fileName)
{
    // The program's own drive, so that the recorder plays it back without adopting another.
    TrendFileHeader header;
    header.driveModelName = DriveModelNameText(DriveModelCode);
    header.softwareVersion = SelectedSoftwareVersion;
    const TDependencyIndex channels[TrendChannelCount] = {deiDcBusVoltage,      deiOutputCurrent, deiFrequencyReference,
                                                         deiOutputVoltage,     deiDemoMode1,     deiDemoMode2};
    for (int k = 0; k < TrendChannelCount; ++k) {
        const int number = DependencySignalMap[size_t(channels[k])];
        header.signalIds[size_t(k)] = FileSignalId(SignalList, number);
        header.signalTexts[size_t(k)] = SignalList[number]->Title;
    }
    TrendScaling scaling;
    scaling.maximum.fill(Currency::fromInt(800));
    TrendRecordWriter writer;
    const QDateTime start(QDate(2025, 3, 3), QTime(8, 0));
    if (!writer.begin({fileName, false, QString(), 0}, header, scaling, start).isEmpty())
        return false;
    bool mark = true;
    for (int i = 0; i < TrendSampleCapacity; ++i) {
        std::array<Currency, TrendChannelCount> values;
        for (int k = 0; k < TrendChannelCount; ++k)
            values[size_t(k)] = Currency::fromRaw(int64_t((i * 37 + k * 1001) % 8000000));
        if (!writer.writeRow(values, false, mark, scaling, start.addMSecs(i * 20)).written)
            return false;
    }
    return writer.stop().isEmpty();
}

void BM_LoadTrendFile(benchmark::State &state)
{
    for (auto _ : state) {
        TrendFileReader reader;
        const TrendFileCheck check = reader.check(g_file, SignalList, [](int) { return true; });
        const TrendFileSamples samples = reader.loadAll(SignalList, [](int) { return true; });
        if (!check.ok || samples.samples.size() != size_t(TrendSampleCapacity))
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(samples.samples.data());
    }
}
BENCHMARK(BM_LoadTrendFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recorder offline with the playback file's drive, as the user opens it.
class PlaybackScreen {
public:
    PlaybackScreen()
    {
        QStandardPaths::setTestModeEnabled(true);
        Trend = TrendState();
        TrendOpenedOffline = true;
        DriveOnline = false;
        trender = std::make_unique<TTrender>();
        trender->show();
        QApplication::processEvents();
    }
    ~PlaybackScreen()
    {
        trender.reset();
        Trend = TrendState();
        TrendOpenedOffline = false;
    }
    // "&Playback" of the file as the user meets it: the progress window, both passes, the
    // chart filled with every sample and what the load changed drawn.
    bool play() { return trender->LoadPlaybackFile(g_file, true) && trender->OSC1->pointCount() == TrendSampleCapacity; }
    QString messages() const { return answers.texts().join(QLatin1Char('|')); }

private:
    QTemporaryDir store;
    ScopedSettingsStoreRoot root{store.path()};
    ScopedMessageAnswerer answers;
    std::unique_ptr<TTrender> trender;
};

void BM_PlaybackThroughTheRecorder(benchmark::State &state)
{
    PlaybackScreen screen;
    for (auto _ : state) {
        if (!screen.play()) {
            state.SkipWithError("the file did not play back");
            break;
        }
    }
    if (!screen.messages().isEmpty())
        state.SkipWithError(screen.messages().toUtf8().constData());
}
BENCHMARK(BM_PlaybackThroughTheRecorder)->Unit(benchmark::kMillisecond)->UseRealTime();

bool PlainRead()
{
    QFile file(g_file);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Latin1);
    qsizetype characters = 0;
    QString line;
    while (stream.readLineInto(&line))
        characters += line.size();
    benchmark::DoNotOptimize(characters);
    return true;
}

void BM_PlainLineReader(benchmark::State &state)
{
    for (auto _ : state) {
        if (!PlainRead())
            state.SkipWithError("no file");
    }
}
BENCHMARK(BM_PlainLineReader)->Unit(benchmark::kMillisecond)->UseRealTime();

double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

std::vector<double> g_pairedRatios;

// A playback and a plain read in turns; each pair gives one ratio.
void BM_PlaybackBesidePlainReader(benchmark::State &state)
{
    PlaybackScreen screen;
    g_pairedRatios.clear();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool played = screen.play();
        const qint64 playback = clock.nsecsElapsed();
        clock.start();
        const bool read = PlainRead();
        const qint64 plain = clock.nsecsElapsed();
        if (!played || !read || plain <= 0) {
            state.SkipWithError("the file did not play back");
            break;
        }
        g_pairedRatios.push_back(double(playback) / double(plain));
    }
    state.counters["median_ratio"] = Quantile(g_pairedRatios, 0.5);
}
BENCHMARK(BM_PlaybackBesidePlainReader)->Iterations(61)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output as usual, and the mean time of each benchmark for the comparison.
class MeansReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred && run.iterations > 0)
                means[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> means;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    InitializeDriveModel();
    QTemporaryDir folder;
    g_file = folder.filePath(QStringLiteral("trend.K7O"));
    if (!folder.isValid() || !WriteSampleFile(g_file)) {
        std::fprintf(stderr, "The sample trend file could not be written.\n");
        return 1;
    }
    MeansReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.means.find("BM_LoadTrendFile");
    const auto plain = reporter.means.find("BM_PlainLineReader");
    if (ours != reporter.means.end() && plain != reporter.means.end() && plain->second > 0) {
        std::printf("Loading %d rows: reader %.1f ms, plain line reader %.1f ms, ratio %.2f (goal: under 500 ms, "
                    "ratio at most 2)\n",
                    TrendSampleCapacity, ours->second * 1000, plain->second * 1000, ours->second / plain->second);
    }
    const auto playback = reporter.means.find("BM_PlaybackThroughTheRecorder");
    if (playback != reporter.means.end() && plain != reporter.means.end() && plain->second > 0) {
        std::printf("Playback of %d rows through the recorder: %.1f ms, plain line reader %.1f ms, ratio %.2f "
                    "(goal: ratio at most 3)\n",
                    TrendSampleCapacity, playback->second * 1000, plain->second * 1000, playback->second / plain->second);
    }
    if (!g_pairedRatios.empty()) {
        std::printf("Playback beside the plain line reader in turns, %zu pairs: median ratio %.2f (interquartile "
                    "%.2f-%.2f; goal: at most 3)\n",
                    g_pairedRatios.size(), Quantile(g_pairedRatios, 0.5), Quantile(g_pairedRatios, 0.25),
                    Quantile(g_pairedRatios, 0.75));
    }
    benchmark::Shutdown();
    FreeDriveTables();
    return 0;
}
