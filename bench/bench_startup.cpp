// Start-up of the program to its first painted main window, beside a bare Qt main window: a
// program of its own (k730_bare_window) that links Qt Widgets alone. Each start is a fresh
// process on the display-less platform; the two take turns (program, bare window, program,
// ...) and the result is the median of the paired ratios.
// The program's moment is "main window painted" of its start log (K730DESK_START_LOG), the
// bare window's "painted"; a start is ended once its moment came (the close is not part of
// the start). The medians of the program's other start moments show where its time goes.
#include "Setup.h"
#include "ZorAutoUpdate.h"
#include "uReg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStarts = 15; // of each

QTemporaryDir *g_home = nullptr;

struct StartTime {
    double total = -1; // ms from the process start to its moment; -1 when it did not come
    QString log;       // what it wrote to stderr until then
};

StartTime TimeToMarker(const QString &program, const QByteArray &marker)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("K730DESK_START_LOG", "1");
    // The program's settings go to a folder of the bench, kept over the starts like a user's.
    env.insert("HOME", g_home->path());
    env.insert("XDG_CONFIG_HOME", g_home->filePath("config"));
    env.insert("XDG_DATA_HOME", g_home->filePath("data"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray errors;
    StartTime result;
    while (process.waitForReadyRead(30000)) {
        errors += process.readAllStandardError();
        if (errors.contains(marker)) {
            result.total = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    result.log = QString::fromLocal8Bit(errors);
    process.kill();
    process.waitForFinished(5000);
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<double> g_program, g_bare, g_ratios;
QMap<QString, std::vector<double>> g_moments; // the program's start log, by moment
QStringList g_momentOrder;

void AddMoments(const QString &log)
{
    static const QRegularExpression line(QStringLiteral("^start: ([0-9.]+) ms (.+)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString moment = match.captured(2);
        if (!g_momentOrder.contains(moment))
            g_momentOrder.append(moment);
        g_moments[moment].push_back(match.captured(1).toDouble());
    }
}

void BM_StartupPairs(benchmark::State &state)
{
    const QString program = QStringLiteral(K730_PROGRAM);
    const QString bare = QStringLiteral(K730_BARE_WINDOW);
    const QByteArray programMarker = "main window painted";
    // One start of each before the measured ones: the settings file and the caches exist as
    // after a first use.
    TimeToMarker(program, programMarker);
    TimeToMarker(bare, "painted");
    for (auto _ : state) {
        const StartTime ours = TimeToMarker(program, programMarker);
        const StartTime plain = TimeToMarker(bare, "painted");
        if (ours.total < 0 || plain.total <= 0) {
            state.SkipWithError("a start did not reach its window");
            break;
        }
        g_program.push_back(ours.total);
        g_bare.push_back(plain.total);
        g_ratios.push_back(ours.total / plain.total);
        AddMoments(ours.log);
    }
    state.counters["median_ratio"] = Median(g_ratios);
}
BENCHMARK(BM_StartupPairs)->Iterations(kStarts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    g_home = &home;
    {
        // No start looks the update server up beyond the machine: the first start's update
        // question was answered with the notification off, as that question stores it (else
        // every start would ask it again before its main window).
        const ScopedSettingsStoreRoot root(home.filePath("config/KAPO"));
        const QString key = QString::fromLatin1(SetupSettingsPath) + u'\\' + QString::fromLatin1(UpdateNotificationKey);
        TReg store(nullptr);
        store.WriteBoolean(key, "UpdateNotification", false);
        store.WriteString(key, "FirstTimeStartID", QString::fromLatin1(UpdateStartKey));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!g_ratios.empty()) {
        std::printf("start to the first painted main window, median of %zu starts each:\n", g_ratios.size());
        std::printf("  K730 Desk %.1f ms, bare Qt main window (Qt Widgets alone) %.1f ms, "
                    "median paired ratio %.2f (%.2f-%.2f)\n",
                    Median(g_program), Median(g_bare), Median(g_ratios),
                    *std::min_element(g_ratios.begin(), g_ratios.end()),
                    *std::max_element(g_ratios.begin(), g_ratios.end()));
        std::printf("  K730 Desk's own start log (ms from its entry, medians):");
        for (const QString &moment : std::as_const(g_momentOrder))
            std::printf(" %s %.1f;", qPrintable(moment), Median(g_moments[moment]));
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
