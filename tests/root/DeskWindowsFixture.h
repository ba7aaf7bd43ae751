#pragma once
// Tests that go through the fields of many windows of the whole program: the program composed
// offline as it starts, the windows made by the test and freed after it, and a field brought
// into view wherever it sits.

#include "Desk.h"
#include "DeskServices.h"
#include "DriveLink.h"
#include "DriveSize.h"
#include "Messages.h"
#include "PLCEDIT.h"
#include "PLCEDIT2.h"
#include "PLCEDIT3.h"
#include "PLCForm.h"
#include "PlcGrid.h"
#include "PlcServices.h"
#include "Serial.h"
#include "TemporarySettingsStore.h"
#include "VarDrive.h"
#include "Userinfo_PLC.h"
#include "VarPlc.h"
#include "PlcSymbolPanels.h"
#include "uReg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextEdit>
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

// The text of a line edit or a memo.
inline QString FieldText(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        return memo->toPlainText();
    if (auto *memo = qobject_cast<QTextEdit *>(field))
        return memo->toPlainText();
    return {};
}

// The program sets the text of a line edit or a memo.
inline void SetFieldText(QWidget *field, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        memo->setPlainText(text);
    else if (auto *memo = qobject_cast<QTextEdit *>(field))
        memo->setPlainText(text);
}

// The PLC editor's symbol panels on a list item that shows all fifteen edits (leaving an edit
// refreshes the panel, which hides the edits its item does not use).
inline void ShowEverySymbolEdit(TPLCForm1 &editor)
{
    for (const auto &[side, list] : {std::pair{Plc::SymbolSide::Contact, editor.Contact_Input_Symbol_Selection},
                                     std::pair{Plc::SymbolSide::Output, editor.Contact_Output_Symbol_Selection}}) {
        for (int item = 0; item < Plc::SymbolPanelItemCount; ++item) {
            if (Plc::SymbolPanelEditCount(side, item) == Plc::SymbolEntries) {
                list->setCurrentIndex(item);
                break;
            }
        }
    }
}

// The row of each field in a table whose rows have a name and say which fields they hold:
// every field has exactly one row and every row a field, else the test fails. A field without
// its one row gets nullptr.
template <typename Row, size_t N>
std::vector<const Row *> RowOfEachField(const QList<QWidget *> &fields, const Row (&rows)[N], const char *what)
{
    std::vector<int> found(N, 0);
    std::vector<const Row *> rowOf;
    for (QWidget *field : fields) {
        const Row *row = nullptr;
        int matches = 0;
        for (size_t r = 0; r < N; ++r) {
            if (rows[r].holds(field)) {
                ++matches;
                ++found[r];
                row = &rows[r];
            }
        }
        EXPECT_EQ(matches, 1) << what << " of " << field->window()->metaObject()->className() << ": "
                              << field->metaObject()->className() << " " << field->objectName().toStdString();
        rowOf.push_back(matches == 1 ? row : nullptr);
    }
    for (size_t r = 0; r < N; ++r)
        EXPECT_GT(found[r], 0) << rows[r].name;
    return rowOf;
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

    // The PLC editor's windows with entries: project information, the contact, block and
    // input dialogs and the editor with every symbol edit shown.
    struct PlcWindows {
        TUserInformation_PLC *information;
        TPLCEDITFORM *contact;
        TPLCEDITFORM2 *block;
        TPLCFORM3 *input;
        TPLCForm1 *editor;
        // A symbol edit of one of them.
        bool holdsSymbol(QWidget *field) const
        {
            const QWidget *w = field->window();
            return qobject_cast<QLineEdit *>(field) && (w == contact || w == block || w == input || w == editor);
        }
    };
    PlcWindows makePlcWindows()
    {
        PlcWindows plc{make<TUserInformation_PLC>(), make<TPLCEDITFORM>(), make<TPLCEDITFORM2>(grid),
                       make<TPLCFORM3>(), make<TPLCForm1>()};
        ShowEverySymbolEdit(*plc.editor);
        return plc;
    }

    TemporarySettingsStore dir;
    ScopedMessageAnswerer answers;
    TDriveLink link;
    std::optional<TDeskInstallation> installed;
    std::unique_ptr<TSerialSetup> setup;
    std::vector<std::unique_ptr<QWidget>> windows;
    Plc::TPlcGrid grid;
};
