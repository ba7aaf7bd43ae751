// Loading a 50,000-row trend file (both passes of the reader) beside reading the same bytes
// with a plain line reader, and the whole playback through the trend recorder (both passes,
// the chart filled, the progress window shown). Goals: the reader under 0.5 s and within 2x
// of the plain reader; the playback within 3x of it.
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
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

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

// "&Playback" of the file as the user meets it: the progress window, both passes and the
// chart filled with every sample.
void BM_PlaybackThroughTheRecorder(benchmark::State &state)
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir store;
    ScopedSettingsStoreRoot root(store.path());
    ScopedMessageAnswerer answers;
    Trend = TrendState();
    TrendOpenedOffline = true;
    DriveOnline = false;
    auto trender = std::make_unique<TTrender>();
    trender->show();
    QApplication::processEvents();
    for (auto _ : state) {
        if (!trender->LoadPlaybackFile(g_file, true) || trender->OSC1->pointCount() != TrendSampleCapacity) {
            state.SkipWithError("the file did not play back");
            break;
        }
    }
    if (!answers.texts().isEmpty())
        state.SkipWithError(answers.texts().join(QLatin1Char('|')).toUtf8().constData());
    trender.reset();
    Trend = TrendState();
    TrendOpenedOffline = false;
}
BENCHMARK(BM_PlaybackThroughTheRecorder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainLineReader(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(g_file);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("no file");
        QTextStream stream(&file);
        stream.setEncoding(QStringConverter::Latin1);
        qsizetype characters = 0;
        QString line;
        while (stream.readLineInto(&line))
            characters += line.size();
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_PlainLineReader)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    benchmark::Shutdown();
    FreeDriveTables();
    return 0;
}
