// Every field of the program that filters its keys, found through the filter itself: what a
// user types there, what Tab, Enter and Escape do. A field that gets a key filter and no row
// here fails the table.
#include "DeskWindowsFixture.h"
#include "KeyInput.h"
#include "Messages.h"
#include "OperatorPanel.h"
#include "Oscil.h"
#include "PLCEDIT.h"
#include "PLCEDIT2.h"
#include "PLCForm.h"
#include "PlcServices.h"
#include "PrmEdit.h"
#include "PrmGrp2.h"
#include "PrmOverview.h"
#include "Sampler.h"
#include "Scl.h"
#include "Serial.h"
#include "Setup.h"
#include "Sim.h"
#include "Trigger.h"
#include "VarDrive.h"
#include "VarPlc.h"
#include "Wizard.h"
#include "ZorUiHelper.h"
#include "uReg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Records the keys that reach a window past its fields, and keeps Enter from pressing the
// window's default button there (a row says only that Enter goes on to it).
class WindowKeys : public QObject {
public:
    QList<int> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        keys.append(key);
        return key == Qt::Key_Return || key == Qt::Key_Escape;
    }
};

struct FieldRow {
    const char *name;
    std::function<bool(QWidget *)> holds; // the fields of the row
    // Line edits: typed into the emptied field, and what it then shows. Lists: whether a typed
    // letter picks an item (else the choice stays).
    QString typed, shown;
    bool listTakesLetters = false;
    // Enter: with ownEnter it does what leaving the field does (enterTyped typed first,
    // enterShown shown after it when not empty); else it goes on to the window.
    bool ownEnter = false;
    QString enterTyped, enterShown;
    std::function<QAbstractButton *()> escape; // the window's Cancel or Close; empty: none
};

class KeyFilters : public DeskWindowsTest {
protected:
    static int PlainNumberParameter()
    {
        for (int n = 1; n <= ParameterCount; ++n) {
            const PRM_REC &rec = *ParameterList[n];
            if (!rec.MONITOR_ONLY && IsEditBoxParameter(ParameterList, n) && !IsTextParameter(ParameterList, n)
                && IsParameterVisible(ParameterList, n, ValueColumn, 2))
                return n;
        }
        return 0;
    }
};

TEST_F(KeyFilters, EveryFilteredFieldTypesMovesOnAndCancelsAsItsWindowSays)
{
    setup = std::make_unique<TSerialSetup>(link);
    auto *properties = make<TPSetup>();
    auto *overview = make<TParameterOverview>();
    auto *edit = make<TGroupPrm2>();
    const int parameter = PlainNumberParameter();
    ASSERT_GT(parameter, 0);
    edit->FillControls(parameter, 0);
    auto *wizard = make<TQuickSetup>();
    wizard->show(); // binds the fields to their parameters
    auto *demo = make<TSimForm>();
    demo->show();
    auto *rate = make<TSmp>();
    auto *recorder = make<TTrender>();
    auto *scaling = make<TScale>();
    auto *keypad = make<TOperatorPanel>();
    auto *contact = make<TPLCEDITFORM>();
    auto *block = make<TPLCEDITFORM2>(grid);
    auto *editor = make<TPLCForm1>();
    QApplication::processEvents();

    const auto editIn = [](QWidget *window) {
        return [window](QWidget *f) { return f->window() == window && qobject_cast<QLineEdit *>(f); };
    };
    const auto listIn = [](QWidget *window) {
        return [window](QWidget *f) { return f->window() == window && qobject_cast<QComboBox *>(f); };
    };
    const auto one = [](QWidget *field) { return [field](QWidget *f) { return f == field; }; };
    const auto button = [](QAbstractButton *b) { return [b] { return b; }; };
    QList<QWidget *> digitsOnly;
    for (QLineEdit *f : {setup->Address, setup->Transmit_Delay, setup->Response, setup->FixedPort502,
                         setup->Transmit_Delay_Ip, setup->Response_Delay_Ip})
        digitsOnly.append(f);
    QList<QWidget *> blockDecimals;
    for (QLineEdit *f : {block->TIMER_ON_PRESET_VALUE, block->TIMER_OFF_PRESET_VALUE, block->COMPARE_A_UPPER_LIMIT,
                         block->COMPARE_A_LOWER_LIMIT, block->Operation_Accel_Time, block->Operation_Decel_Time,
                         block->OPERATION_SET_FREQUENCY_VALUE, block->OPERATION_STEP_FREQUENCY_VALUE})
        blockDecimals.append(f);

    const FieldRow rows[] = {
        {"Communication Setup numbers", [&](QWidget *f) { return digitsOnly.contains(f); }, "1a2.-3", "123", false,
         false, {}, {}, button(setup->Cancel)},
        {"Communication Setup IP address", one(setup->IpAddr), "10.a0-1", "10.01", false, false, {}, {},
         button(setup->Cancel)},
        {"Program Properties nodes to scan", one(properties->SCANNODE), "1a.5", "1.5", false, false, {}, {},
         button(properties->CancelSetup)},
        {"Parameter overview search", one(overview->SearchEdit), "a#b_c", "abc", false, false, {}, {}, {}},
        {"Parameter edit value", editIn(edit), "1a2", "12", false, true, "99999", {}, button(edit->ESCCANCEL)},
        {"Start-up wizard values", editIn(wizard), "1a2", "12", false, true, "99999", {}, button(wizard->F3OK)},
        {"Start-up wizard lists", listIn(wizard), {}, {}, true, false, {}, {}, button(wizard->F3OK)},
        {"Keypad demonstration reference", one(demo->teditRef), "1a2", "12", false, true, "7", {}, {}},
        {"Sample rate", one(rate->SAMPLER), "1a-2", "1-2", false, true, "0", "1", button(rate->CancelButton)},
        {"Trend recorder trigger level", one(recorder->Trigger1->TRIGGERLEV), "1a-2.5", "1-2.5", false, true, "5",
         "5.00", button(recorder->CloseButton)},
        {"Trend recorder scale minima",
         [&](QWidget *f) { return f->window() == recorder && f != recorder->Trigger1->TRIGGERLEV; }, "1a-2.5",
         "1-2.5", false, true, "5", "5.00", button(recorder->CloseButton)},
        {"Signal Scaling maximum", one(scaling->MaxL), "1a-2.5", "12.5", false, true, "5", "5.00",
         button(scaling->CANCEL)},
        {"Keypad reference", one(keypad->REF1), "1a-2.5", "12.5", false, true, "5", "5", {}},
        {"PLC block presets with decimals", [&](QWidget *f) { return blockDecimals.contains(f); }, "1a-2.5", "12.5",
         false, false, {}, {}, button(block->CancelButton)},
        {"PLC block presets of whole numbers",
         [&](QWidget *f) { return f->window() == block && qobject_cast<QLineEdit *>(f) && !blockDecimals.contains(f); },
         "1a-2.5", "125", false, false, {}, {}, button(block->CancelButton)},
        {"PLC block lists", listIn(block), {}, {}, false, false, {}, {}, button(block->CancelButton)},
        {"PLC contact number list", one(contact->ContactSelect), {}, {}, false, false, {}, {},
         button(contact->CancelButton)},
        {"PLC editor symbol lists", listIn(editor), {}, {}, false, false, {}, {}, {}},
    };

    // Every filtered field has exactly one row, and every row has a field.
    const QList<QWidget *> filtered = KeyFilteredControls();
    const std::vector<const FieldRow *> rowOf = RowOfEachField(filtered, rows, "a filtered field");

    for (qsizetype f = 0; f < filtered.size(); ++f) {
        QWidget *field = filtered[f];
        const FieldRow *row = rowOf[size_t(f)];
        if (!row)
            continue;
        SCOPED_TRACE(std::string(row->name) + " / " + field->objectName().toStdString());
        QWidget *window = field->window();
        WindowKeys reached;
        window->installEventFilter(&reached);
        Reveal(field);
        FocusField(field);
        ASSERT_EQ(QApplication::focusWidget(), field) << "the field takes the focus";
        auto *line = qobject_cast<QLineEdit *>(field);
        auto *list = qobject_cast<QComboBox *>(field);

        // Typed characters: the field's own set.
        if (line) {
            line->clear();
            TypeText(field, row->typed);
            EXPECT_EQ(line->text(), row->shown);
        } else if (list && list->count() > 1) {
            const int before = list->currentIndex();
            const int other = before == 0 ? 1 : 0;
            TypeText(field, list->itemText(other).left(1));
            if (row->listTakesLetters)
                EXPECT_TRUE(list->currentText().startsWith(list->itemText(other).left(1)));
            else
                EXPECT_EQ(list->currentIndex(), before);
        }

        // Enter: the field's own action, the same as leaving it; or on to the default button.
        reached.keys.clear();
        if (row->ownEnter) {
            line->clear();
            TypeText(field, row->enterTyped);
            PressEnter(field);
            const QString afterEnter = line->text();
            EXPECT_FALSE(reached.keys.contains(Qt::Key_Return)) << "Enter stays in the field";
            if (!row->enterShown.isEmpty()) {
                EXPECT_EQ(afterEnter, row->enterShown);
            }
            line->clear();
            TypeText(field, row->enterTyped);
            PressTab(field);
            EXPECT_EQ(line->text(), afterEnter) << "Enter does what leaving the field does";
            FocusField(field);
        } else {
            PressEnter(field);
            EXPECT_TRUE(reached.keys.contains(Qt::Key_Return)) << "Enter goes on to the window";
        }

        // Tab and Shift+Tab move the focus.
        FocusField(field);
        PressTab(field);
        EXPECT_NE(QApplication::focusWidget(), field) << "Tab";
        FocusField(field);
        PressShiftTab(field);
        EXPECT_NE(QApplication::focusWidget(), field) << "Shift+Tab";

        // Escape: the window's Cancel or Close, nothing else, never the window behind the field.
        FocusField(field);
        reached.keys.clear();
        int pressed = 0;
        QAbstractButton *escape = row->escape ? row->escape() : nullptr;
        QMetaObject::Connection counting;
        if (escape)
            counting = QObject::connect(escape, &QAbstractButton::clicked, [&pressed] { ++pressed; });
        PressEscape(field);
        EXPECT_FALSE(reached.keys.contains(Qt::Key_Escape)) << "Escape stays with the field";
        if (escape) {
            EXPECT_EQ(pressed, 1) << "Escape presses " << escape->text().toStdString();
            QObject::disconnect(counting);
        } else {
            EXPECT_TRUE(window->isVisible()) << "Escape closes nothing";
        }
        window->removeEventFilter(&reached);
    }
    EXPECT_TRUE(editor->isVisible()) << "Escape never closes the PLC editor";
}

} // namespace
