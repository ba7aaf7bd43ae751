#pragma once
// The real program started as its own process on the display-less platform and run to its end:
// the documented test hook K730DESK_AUTOCLOSE_MS asks its window to close and answers each
// question with its default button. Its settings go to a folder of the test, never the user's.

#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

struct TProgramRun {
    bool ended = false; // within the limit, of its own
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString errors; // what it wrote on standard error
};

// home takes its settings; environment adds to (or replaces in) the test's own.
inline TProgramRun RunProgramToItsEnd(const QString &home, const char *closeAfterMs,
                                      const QProcessEnvironment &environment = {})
{
    TProgramRun run;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("K730DESK_AUTOCLOSE_MS", closeAfterMs);
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert(environment);
    WriteTestStartSettings(home + "/config/KAPO");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(K730_TEST_BINARY_DIR) + "/src/k730desk", {});
    if (!program.waitForStarted(LoadedMachineWaitMs)) {
        ADD_FAILURE() << qPrintable(program.errorString());
        return run;
    }
    // The whole run, start to end, of a program that may get little of the processor.
    run.ended = program.waitForFinished(ToolRunLimitMs);
    if (!run.ended) {
        program.kill();
        program.waitForFinished(LoadedMachineWaitMs);
    }
    run.exitStatus = program.exitStatus();
    run.exitCode = program.exitCode();
    run.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}
