/*
 * Fixture for tests of the PLC editor window. It clears the shared globals Plc::VarPlc,
 * PlcOpenPending and PlcFileToOpen before each test, and clears them again along with
 * PlcFormActive after it, so no test sees another's program. Show() creates the editor on first
 * use and replaces its popupMenu with a recorder that can also trigger one chosen entry; grid(),
 * select(), key() and doubleClick() dereference that editor, so Show() must come first. Rungs are
 * numbered from 1, and settings are read and written through TReg at PlcSettingsPath, inside the
 * temporary store.
 */
#pragma once
// Tests of the PLC editor window: a fresh program model, the settings store in a temporary
// folder, every question answered by the test, and small helpers that press keys and click
// cells of the ladder grid the way a user does.

#include "Messages.h"
#include "PLCEDIT.h"
#include "PLCEDIT3.h"
#include "PLCForm.h"
#include "PlcGridView.h"
#include "PlcServices.h"
#include "PlcTestCells.h"
#include "TemporarySettingsStore.h"
#include "VarPlc.h"
#include "uReg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class PlcEditorTest : public ::testing::Test {
protected:
    // Test mode makes QStandardPaths return test locations for this process.
    PlcEditorTest() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Plc::VarPlc = {};
        PlcOpenPending = false;
        PlcFileToOpen.clear();
    }
    void TearDown() override
    {
        // The editor is destroyed before the shared model it displays is reset.
        editor.reset();
        Plc::VarPlc = {};
        PlcFormActive = false;
        PlcOpenPending = false;
        PlcFileToOpen.clear();
    }

    // Creates the editor and shows it (its show steps run); menus are recorded, not popped.
    TPLCForm1 &Show()
    {
        if (!editor) {
            editor = std::make_unique<TPLCForm1>();
            // Menus are not shown: each one's object name is recorded, and if menuChoice is set,
            // the first action whose text matches is triggered and the choice is cleared so it
            // applies once; if nothing matches, the choice stays.
            editor->popupMenu = [this](QMenu *menu) {
                popped << menu->objectName();
                if (menuChoice) {
                    for (QAction *action : menu->actions()) {
                        if (action->text() == *menuChoice) {
                            menuChoice.reset();
                            action->trigger();
                            break;
                        }
                    }
                }
            };
        }
        // Shown on every call, and processEvents lets the show steps run before the test
        // continues.
        editor->show();
        QApplication::processEvents();
        return *editor;
    }
    TPlcGridView &grid() { return *editor->PLCGRID; }
    void select(int rung, int column)
    {
        // Rung numbers start at 1, so rung 1 is model row 0.
        grid().setCurrentIndex(grid().model()->index(rung - 1, column));
        QApplication::processEvents();
    }
    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, keyCode, modifiers);
        QApplication::sendEvent(&grid(), &press);
        QApplication::processEvents();
    }
    void doubleClick(int rung, int column)
    {
        const QModelIndex index = grid().model()->index(rung - 1, column);
        // Scrolled first so the cell's centre lies inside the viewport; press, release and then
        // double-click is the order in which Qt delivers a real double click.
        grid().scrollTo(index);
        const QPointF at = grid().visualRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid().viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid().viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid().viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid().viewport(), &release);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid().viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid().viewport(), &dbl);
        QApplication::processEvents();
    }
    static Plc::PlcCell &cell(int rung, int column) { return Plc::VarPlc.cell(rung, column); }
    static uint8_t code(int rung, int column) { return Plc::VarPlc.cell(rung, column).code(); }
    static void put(int rung, int column, uint8_t code, int number = 0, const QString &symbol = {})
    {
        PutPlcCell(rung, column, code, number, symbol);
    }
    static QString settingsValue(const QString &section, const QString &name)
    {
        TReg reg;
        reg.setPath(QString::fromLatin1(PlcSettingsPath));
        // "<missing>" tells an absent value from an empty one.
        return reg.ReadString(section, name, QStringLiteral("<missing>"));
    }
    static void storeSetting(const QString &section, const QString &name, const QString &value)
    {
        TReg reg;
        reg.setPath(QString::fromLatin1(PlcSettingsPath));
        reg.WriteString(section, name, value);
    }

    TemporarySettingsStore m_dir;
    ScopedMessageAnswerer answers;
    std::unique_ptr<TPLCForm1> editor;
    QStringList popped;
    // Set by a test to pick a menu entry by its text; reset once it has been used.
    std::optional<QString> menuChoice;
};
