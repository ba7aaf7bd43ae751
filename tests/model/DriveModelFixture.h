#pragma once
// Every drive-model test starts from the start-up state: reset, first build for the
// default model, software versions and drive models.

#include "Default.h"
#include "DriveSize.h"
#include "SignalTable.h"
#include "VarDrive.h"

#include <gtest/gtest.h>

class DriveModelTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeDriveModel(); }
    void TearDown() override
    {
        FreeDriveTables();
        InstallModelServices({});
        SetDemoRandomSource({});
    }

    // Rebuilds the tables for another model and software index.
    static void Select(int modelCode, int flashIndex)
    {
        DriveModelCode = modelCode;
        FlashIndex = flashIndex;
        BuildDriveTables(RebuildMode);
    }

    // Parameter number of a display id ("01-01"); 0 when absent.
    static int ParameterNumber(const QString &id)
    {
        for (int n = 1; n <= ParameterCount; ++n) {
            if (ParameterList[n]->PARAMETER_ID == id)
                return n;
        }
        return 0;
    }

    static PRM_REC &Parameter(const QString &id)
    {
        const int n = ParameterNumber(id);
        EXPECT_NE(n, 0) << id.toStdString();
        return *ParameterList[n];
    }

    static Currency Fx(double v) { return Currency::fromDouble(v); }
};
