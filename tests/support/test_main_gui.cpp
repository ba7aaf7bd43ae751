#include <QApplication>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WindowSystemInput.h"

int main(int argc, char **argv)
{
    PrepareTestProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program holds the window system's input during a poll's wait.
    const TWindowSystemInputInstallation heldInput;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
