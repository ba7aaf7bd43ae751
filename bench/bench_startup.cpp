// Start-up of the program to its first shown main window, beside a bare Qt main window in the
// same run. Each start is a fresh process on the display-less platform; the two take turns
// (program, bare window, program, ...) and the result is the median of the paired ratios.
// The program's moment is its close question, which the documented test hook
// K730DESK_AUTOCLOSE_MS=0 asks as soon as the first show's start steps are done; the bare
// window (this program run with --bare-window) says "shown" once it is shown.
#include "Setup.h"
#include "ZorAutoUpdate.h"
#include "uReg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kStarts = 10; // of each

QTemporaryDir *g_home = nullptr;

int BareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1180, 780);
    window.show();
    QTimer::singleShot(0, [] {
        std::fprintf(stderr, "shown\n");
        std::fflush(stderr);
        std::_Exit(0); // the close is not part of the start
    });
    return app.exec();
}

// Milliseconds from the start of the process to the marker on its standard error; -1 when
// it did not come.
double TimeToMarker(const QString &program, const QStringList &arguments, const QByteArray &marker)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("K730DESK_AUTOCLOSE_MS", "0");
    // The program's settings go to a folder of the bench, kept over the starts like a user's.
    env.insert("HOME", g_home->path());
    env.insert("XDG_CONFIG_HOME", g_home->filePath("config"));
    env.insert("XDG_DATA_HOME", g_home->filePath("data"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray errors;
    double elapsed = -1;
    while (process.waitForReadyRead(30000)) {
        errors += process.readAllStandardError();
        if (errors.contains(marker)) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.waitForFinished(30000); // not timed: the program closes itself after the question
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<double> g_program, g_bare, g_ratios;

void BM_StartupPairs(benchmark::State &state)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QStringLiteral(K730_BUILD_DIR "/src/k730desk");
    // One start before the measured ones: the settings file and the caches exist as after
    // a first use.
    TimeToMarker(program, {}, "question: End Software?");
    for (auto _ : state) {
        const double ours = TimeToMarker(program, {}, "question: End Software?");
        const double bare = TimeToMarker(self, {QStringLiteral("--bare-window")}, "shown");
        if (ours < 0 || bare <= 0) {
            state.SkipWithError("a start did not reach its window");
            break;
        }
        g_program.push_back(ours);
        g_bare.push_back(bare);
        g_ratios.push_back(ours / bare);
    }
    state.counters["median_ratio"] = Median(g_ratios);
}
BENCHMARK(BM_StartupPairs)->Iterations(kStarts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare-window") == 0)
        return BareWindow(argc, argv);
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
        std::printf("start to the first shown main window, median of %zu starts each:\n", g_ratios.size());
        std::printf("  K730 Desk %.1f ms, bare Qt main window %.1f ms, median paired ratio %.2f (%.2f-%.2f)\n",
                    Median(g_program), Median(g_bare), Median(g_ratios),
                    *std::min_element(g_ratios.begin(), g_ratios.end()),
                    *std::max_element(g_ratios.begin(), g_ratios.end()));
    }
    benchmark::Shutdown();
    return 0;
}
