#pragma once
// Tests of the main window start from the program's start-up state: the drive model built,
// the settings store in a temporary folder, every question answered by the test.

#include "DriveSize.h"
#include "Menu2.h"
#include "Messages.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        InitializeDriveModel();
        ApplicationStarted = true;
    }
    void TearDown() override
    {
        form.reset();
        ApplicationStarted = false;
        FreeDriveTables();
        BusyCount = 0;
    }

    // Creates the main window and shows it (the first-show steps run).
    TMainForm &Show(TMainFormServices services = {})
    {
        form.reset(); // one main window at a time
        form = std::make_unique<TMainForm>();
        form->setServices(std::move(services));
        form->show();
        return *form;
    }
    // A value of the start-up options (key SOFTWARE\KAPO\K730\SETUP).
    static void StoreSetupValue(const QString &section, const QString &name, const QString &value)
    {
        TReg reg;
        reg.setPath(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP"));
        reg.WriteString(section, name, value);
    }

    QTemporaryDir m_dir;
    ScopedSettingsStoreRoot m_root{m_dir.path()};
    ScopedMessageAnswerer answers;
    std::unique_ptr<TMainForm> form;
};
