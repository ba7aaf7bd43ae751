#pragma once
// Fixture of the application tests: the settings store in a temporary folder, per-user
// folders in Qt's test locations, and every message answered and recorded.

#include "Messages.h"
#include "TemporarySettingsStore.h"
#include "uReg.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

class AppTest : public testing::Test {
protected:
    AppTest() { QStandardPaths::setTestModeEnabled(true); }

    TemporarySettingsStore storeDir;
    ScopedMessageAnswerer messages;
};
