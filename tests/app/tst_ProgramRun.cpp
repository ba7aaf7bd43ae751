// The real program, started as its own process on the display-less platform: splash, main
// window, close question, exit code. The documented test hook K730DESK_AUTOCLOSE_MS asks
// the window to close and answers each question with its default button.

#include "TestSupport.h"

#include <QDir>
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
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("K730DESK_AUTOCLOSE_MS", closeAfterMs);
        // Its settings go to a folder of the test, never to the user's.
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        WriteTestStartSettings(home.filePath("config/KAPO"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(K730_TEST_BINARY_DIR) + "/src/k730desk", {});
        ASSERT_TRUE(program.waitForStarted(30000)) << qPrintable(program.errorString());
        ASSERT_TRUE(program.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << qPrintable(errors);
        EXPECT_TRUE(errors.contains("question: End Software?")) << qPrintable(errors);
        EXPECT_EQ(errors.count("question: "), 1) << qPrintable(errors);
        // The first show wrote the install path into the settings under the test's folder.
        EXPECT_TRUE(QDir(home.filePath("config")).exists());
    }
}

} // namespace
