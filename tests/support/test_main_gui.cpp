/*
 * Runs every Google Test inside one QApplication, with mnemonic clicks installed for the whole
 * run.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "MnemonicClicks.h"
#include "TestSupport.h"

int main(int argc, char **argv)
{
    PrepareTestProcess();
    // Must happen before the QApplication exists; a platform the caller chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program's buttons answer their mnemonics.
    const TMnemonicClicksInstallation mnemonicClicks;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
