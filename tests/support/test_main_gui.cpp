#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char **argv)
{
    // Tests talk to child processes (the drive simulator, socat) through pipes; a child that
    // has gone must fail the test, not kill the whole test program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Each test program gets a home of its own, so settings and files that the code under
    // test keeps per user never touch the real user's and never leak between test programs
    // running side by side.
    QTemporaryDir home;
    if (home.isValid()) {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
