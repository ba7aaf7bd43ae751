#pragma once
// The main of a test program whose tests run under an X server of their own (XSession): the
// session is started (by start, which may set it up first) before the program's QApplication
// connects to it, and stopped after the tests.

#include "MnemonicClicks.h"
#include "TestSupport.h"
#include "XSession.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

inline int RunTestsOnXServer(int argc, char **argv, const std::function<bool(XSession &)> &start)
{
    PrepareTestProcess();
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    XSession x;
    if (!start(x)) {
        std::fprintf(stderr, "no X server for the tests: %s\n", qPrintable(x.errorText()));
        return 1;
    }
    qputenv("DISPLAY", x.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        const TMnemonicClicksInstallation mnemonicClicks;
        result = RUN_ALL_TESTS();
    }
    x.stop();
    return result;
}
