// The real program, started as its own process on the display-less platform: splash, main
// window, close question, exit code (ProgramRun.h).

#include "ProgramRun.h"
#include "Setup.h"
#include "TestSupport.h"
#include "ZorAutoUpdate.h"
#include "uReg.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramRun, StartsShowsTheMainWindowAndExitsWithZeroWhenClosed)
{
    // 0: the close comes while the first show's start steps still run (they wait for the
    // update check); it must wait for them instead of freeing the tables under them.
    for (const char *closeAfterMs : {"300", "0"}) {
        SCOPED_TRACE(closeAfterMs);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const TProgramRun run = RunProgramToItsEnd(home.path(), closeAfterMs);
        ASSERT_TRUE(run.ended) << "still running after " << ToolRunLimitMs << " ms; it said: "
                               << qPrintable(run.errors);
        const QString &errors = run.errors;
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(errors);
        EXPECT_TRUE(errors.contains("question: End Software?")) << qPrintable(errors);
        EXPECT_EQ(errors.count("question: "), 1) << qPrintable(errors);
        // The first show wrote the install path into the settings under the test's folder.
        EXPECT_TRUE(QDir(home.filePath("config")).exists());
    }
}

// K730DESK_START_LOG: the moments of the start in their order, up to the painted window; by
// then the program has loaded no library that only an export or the network needs.
TEST(ProgramRun, StartLogTellsTheMomentsUpToThePaintedWindow)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("K730DESK_START_LOG", "1");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    WriteTestStartSettings(home.filePath("config/KAPO"));
    {
        // Not the first start either: no update page before the window.
        const ScopedSettingsStoreRoot root(home.filePath("config/KAPO"));
        TReg store;
        store.setPath(QString::fromLatin1(SetupSettingsPath));
        store.WriteString(QString::fromLatin1(UpdateNotificationKey), "FirstTimeStartID",
                          QString::fromLatin1(UpdateStartKey));
    }
    program.setProcessEnvironment(env);
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(K730_TEST_BINARY_DIR) + "/src/k730desk", {});
    ASSERT_TRUE(program.waitForStarted(LoadedMachineWaitMs)) << qPrintable(program.errorString());
    QByteArray log;
    while (!log.contains("main window painted") && program.waitForReadyRead(LoadedMachineWaitMs))
        log += program.readAllStandardError();
    ASSERT_TRUE(log.contains("main window painted")) << log.constData();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char *library : {"libxlsxwriter", "libcrypto.so", "libminizip", "libQt6Network", "libk730network"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    program.kill();
    program.waitForFinished(LoadedMachineWaitMs);

    QStringList moments;
    for (const QByteArray &line : log.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 4 && words[0] == "start:" && words[2] == "ms")
            moments.append(QString::fromLatin1(line.mid(line.indexOf(" ms ") + 4)));
    }
    EXPECT_EQ(moments, QStringList({"splash shown", "main window made", "main window shown", "main window painted"}));
}

} // namespace
