#pragma once
// Tests that go through the fields of many windows of the whole program: the program composed
// offline as it starts, the windows made by the test and freed after it, and a field brought
// into view wherever it sits.

#include "Desk.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "Messages.h"
#include "PlcGrid.h"
#include "PlcServices.h"
#include "Serial.h"
#include "VarDrive.h"
#include "VarPlc.h"
#include "uReg.h"

#include <QLocale>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// A field on a page or in a panel the window does not show now is brought into view (a
// field a user cannot reach is judged as well).
inline void Reveal(QWidget *field)
{
    if (!field->window()->isVisible())
        field->window()->show();
    // Pages first: a page's change may set what its fields show and enable.
    for (QWidget *w = field; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *pages = qobject_cast<QStackedWidget *>(w->parentWidget()))
            pages->setCurrentWidget(w);
    }
    for (QWidget *w = field; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden())
            w->show();
        if (!w->testAttribute(Qt::WA_ForceDisabled))
            continue;
        w->setEnabled(true);
    }
}

class DeskWindowsTest : public ::testing::Test {
protected:
    DeskWindowsTest() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitializeDriveModel();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        Plc::VarPlc = {};
        PlcHandOver = {};
        installed.emplace(ComposeDesk());
        DriveOnline = false;
        OpenedOffline = true;
        TrendOpenedOffline = false;
        ApplicationStarted = true;
    }
    void TearDown() override
    {
        windows.clear();
        setup.reset();
        installed.reset();
        ApplicationStarted = false;
        OpenedOffline = false;
        Plc::VarPlc = {};
        PlcHandOver = {};
        FreeDriveTables();
    }

    template <typename Window, typename... Args>
    Window *make(Args &&...args)
    {
        auto window = std::make_unique<Window>(std::forward<Args>(args)...);
        Window *raw = window.get();
        windows.push_back(std::unique_ptr<QWidget>(window.release()));
        return raw;
    }

    QTemporaryDir dir;
    ScopedSettingsStoreRoot root{dir.path()};
    ScopedMessageAnswerer answers;
    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TSerialSetup> setup;
    std::vector<std::unique_ptr<QWidget>> windows;
    Plc::TPlcGrid grid;
};
