/*
 * Checks the widget helpers from ZorUiHelper.h against real Qt widgets: that every routine
 * tolerates a null widget, how combo boxes and list widgets store and find item values, flat
 * versus recursive disabling, setters that change only when the value differs, character-set key
 * filtering, clean-up of edited IP addresses and numbers, and key-press handlers working alongside
 * Tab, Enter, Escape and default buttons in dialogs. Each test builds its widgets on the stack,
 * calls a helper and asserts on the resulting Qt state. Tests that depend on focus, scrolling or
 * visibility show their windows first.
 */
#include "ZorUiHelper.h"

#include "KeyInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
// Reads the widget's own WA_ForceDisabled flag rather than isEnabled(), so a child that is
// disabled only through its parent reads false; the tests use this to tell which widgets a helper
// changed itself.
bool ownDisabled(const QWidget *w)
{
    return w->testAttribute(Qt::WA_ForceDisabled);
}
} // namespace

TEST(UiHelper, EveryRoutineAcceptsNull)
{
    // The key is a variable because FilterKey takes it by reference; 'a' is in the set, so it is
    // kept and the call returns true.
    QChar key = QLatin1Char('a');
    // Routines without a result pass simply by not crashing on the null widget.
    ComboBoxAddItem(nullptr, "x", 1);
    CxComboBoxAddItem(nullptr, "x", 1);
    ListBoxAddItem(nullptr, "x", 1, true);
    EXPECT_EQ(AsComboBox(nullptr), nullptr);
    EXPECT_EQ(AsEdit(nullptr), nullptr);
    EXPECT_FALSE(ComboBoxIndexValid(nullptr, 0));
    EXPECT_FALSE(ListBoxIndexValid(nullptr, 0));
    EXPECT_EQ(ComboBoxValueAt(nullptr, 0, -1), -1);
    EXPECT_EQ(ListBoxValueAt(nullptr, 0, -2), -2);
    EXPECT_EQ(CxComboBoxSelectedValue(nullptr, -1), -1);
    EXPECT_EQ(ListBoxSelectedValue(nullptr, -3), -3);
    EXPECT_EQ(CxComboBoxIndexOfValue(nullptr, 1), -1);
    EXPECT_EQ(ListBoxIndexOfValue(nullptr, 1), -1);
    EXPECT_EQ(ListBoxTextAt(nullptr, 0, "d"), "d");
    EXPECT_EQ(ListBoxTextOfValue(nullptr, 1, "d"), "d");
    EXPECT_FALSE(CxComboBoxSelectIndex(nullptr, 0));
    EXPECT_FALSE(CxComboBoxSelectValue(nullptr, 1));
    SetControlsDisabled(nullptr, true, true);
    SetPageControlDisabled(nullptr, true, true);
    SetPanelDisabled(nullptr, true, true);
    SetLabelCaption(nullptr, "x");
    SetControlText(nullptr, "x");
    SetControlVisible(nullptr, false);
    NormalizeEditNumber(nullptr, 0, 0, 1, 0);
    NormalizeEditIpAddress(nullptr, "0.0.0.0");
    EXPECT_TRUE(FilterKey(key, CharSetOf("a")));
}

TEST(UiHelper, ComboBoxValues)
{
    QComboBox box;
    CxComboBoxAddItem(&box, "none", -1); // the no-value mark adds nothing
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(CxComboBoxSelectedValue(&box, -1), -1);
    // Both add routines store the value the same way, so they can fill one box; the repeated value
    // 4 is accepted.
    ComboBoxAddItem(&box, "9600", 3);
    CxComboBoxAddItem(&box, "19200", 4);
    ComboBoxAddItem(&box, "again 4", 4);
    // Items added straight through Qt carry no value, and the helpers read that as 0.
    box.addItem("no value"); // counts as 0
    box.addItem("minus one", -1);
    // The five values are 3, 4, 4, 0 (no data) and -1, in that order.
    EXPECT_EQ(box.count(), 5);
    EXPECT_EQ(box.currentIndex(), -1); // filling selects nothing
    EXPECT_EQ(CxComboBoxSelectedValue(&box, -1), -1);

    struct Case {
        int index;
        bool valid;
        int value;
    } cases[] = {{-1, false, -7}, {0, true, 3}, {1, true, 4}, {3, true, 0}, {5, false, -7}};
    for (const Case &c : cases) {
        EXPECT_EQ(ComboBoxIndexValid(&box, c.index), c.valid) << c.index;
        EXPECT_EQ(CxComboBoxIndexValid(&box, c.index), c.valid) << c.index;
        EXPECT_EQ(CxComboBoxValueAt(&box, c.index, -7), c.value) << c.index;
    }

    struct IndexCase {
        int value, index;
    } indices[] = {{3, 0}, {4, 1}, {0, 3}, {-1, -1}, {99, -1}};
    for (const IndexCase &c : indices)
        EXPECT_EQ(CxComboBoxIndexOfValue(&box, c.value), c.index) << c.value;

    // An out-of-range index fails and leaves the current index unchanged at -1.
    EXPECT_FALSE(CxComboBoxSelectIndex(&box, 7));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(ComboBoxSelectIndex(&box, 1));
    EXPECT_EQ(ComboBoxSelectedValue(&box, -1), 4);
    EXPECT_TRUE(CxComboBoxSelectValue(&box, 3));
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_FALSE(CxComboBoxSelectValue(&box, 99));
    EXPECT_EQ(box.currentIndex(), 0);
    // Adding an item keeps an existing selection.
    ComboBoxAddItem(&box, "later", 8);
    EXPECT_EQ(box.currentIndex(), 0);

    // The casts return the widget only when it is of the named kind.
    EXPECT_EQ(AsComboBox(&box), &box);
    EXPECT_EQ(AsEdit(&box), nullptr);
}

TEST(UiHelper, ListBoxValues)
{
    QListWidget list;
    // The size holds only a few rows, so the 31 items overflow the view and the scrolling check at
    // the end means something.
    list.resize(120, 60);
    // A value of -1 adds nothing, as it does for combo boxes.
    ListBoxAddItem(&list, "skipped", -1, false);
    EXPECT_EQ(list.count(), 0);
    for (int i = 0; i < 30; ++i)
        ListBoxAddItem(&list, QString("Node %1").arg(i + 1), i + 1, false);
    // Shown before the last item is added, so its visual rectangle is real when the true argument
    // scrolls it into view.
    list.show();
    ListBoxAddItem(&list, "Node 99", 99, true);
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualItemRect(list.item(30))));

    // With no current row, the default comes back.
    EXPECT_EQ(ListBoxSelectedValue(&list, -1), -1);
    EXPECT_EQ(ListBoxValueAt(&list, 30, -1), 99);
    EXPECT_EQ(ListBoxValueAt(&list, 31, -1), -1);
    // Values are i + 1, so value 5 sits at index 4.
    EXPECT_EQ(ListBoxIndexOfValue(&list, 5), 4);
    EXPECT_EQ(ListBoxIndexOfValue(&list, -1), -1);
    EXPECT_EQ(ListBoxTextAt(&list, 0, "d"), "Node 1");
    EXPECT_EQ(ListBoxTextAt(&list, -1, "d"), "d");
    EXPECT_EQ(ListBoxTextOfValue(&list, 99, "d"), "Node 99");
    EXPECT_EQ(ListBoxTextOfValue(&list, 1000, "d"), "d");
    // Row 2 holds "Node 3", whose value is 3.
    list.setCurrentRow(2);
    EXPECT_EQ(ListBoxSelectedValue(&list, -1), 3);
}

TEST(UiHelper, SetControlsDisabledRecursiveOrNot)
{
    QWidget top;
    auto *edit = new QLineEdit(&top);
    auto *button = new QPushButton("OK", &top);
    auto *panel = new QWidget(&top);
    auto *inner = new QCheckBox("inner", panel);
    auto *combo = new QComboBox(&top);
    combo->setEditable(true);
    // A child dialog is a window of its own, so disabling the controls of top leaves it alone.
    auto *dialog = new QDialog(&top); // a window, not one of the controls

    // The disabled text colour of the application palette; a control that is switched off has its
    // active text drawn in this colour.
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);

    // Not recursive: top and its direct children are changed, and the checkbox inside panel is
    // not.
    SetControlsDisabled(&top, true, false);
    for (QWidget *w : {&top, static_cast<QWidget *>(edit), static_cast<QWidget *>(button), panel,
                       static_cast<QWidget *>(combo)})
        EXPECT_TRUE(ownDisabled(w)) << w->metaObject()->className();
    EXPECT_FALSE(ownDisabled(inner)); // inside a child panel: left as it was
    EXPECT_FALSE(ownDisabled(dialog));
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), grey);

    // Recursive: the checkbox inside panel is now reached too.
    SetControlsDisabled(&top, true, true);
    EXPECT_TRUE(ownDisabled(inner));
    EXPECT_FALSE(ownDisabled(combo->lineEdit())); // part of the combo box, not entered

    // Enabling non-recursively clears only the flags of the widgets it visits, so inner, which
    // still has its own flag, stays disabled.
    SetControlsDisabled(&top, false, false);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(combo->lineEdit()->isEnabled());
    EXPECT_FALSE(inner->isEnabled()); // still disabled by its own flag
    // After enabling, the edit's disabled-group text colour is black.
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));

    // SetPanelDisabled with recursion does reach inner.
    SetPanelDisabled(&top, false, true);
    EXPECT_TRUE(inner->isEnabled());
}

TEST(UiHelper, SetPageControlDisabledNeedsAnActivePage)
{
    QTabWidget pages;
    // An empty tab widget has no current page, so the call changes nothing, not even the tab
    // widget itself.
    SetPageControlDisabled(&pages, true, true);
    EXPECT_TRUE(pages.isEnabled()); // no active page: nothing changes

    auto *first = new QWidget;
    auto *firstEdit = new QLineEdit(first);
    auto *second = new QWidget;
    auto *secondEdit = new QLineEdit(second);
    pages.addTab(first, "First");
    pages.addTab(second, "Second");
    pages.setCurrentIndex(0);
    // The tab widget and the controls of page 0 are disabled; page 1 is not visited.
    SetPageControlDisabled(&pages, true, false);
    EXPECT_TRUE(ownDisabled(&pages));
    EXPECT_TRUE(ownDisabled(firstEdit));
    EXPECT_FALSE(ownDisabled(secondEdit)); // only the active page
    SetPageControlDisabled(&pages, false, false);
    EXPECT_TRUE(pages.isEnabled());
    EXPECT_TRUE(firstEdit->isEnabled());
}

TEST(UiHelper, CaptionsTextsAndVisibilityChangeOnlyWhenDifferent)
{
    QLabel label("Online");
    // The comparison is case-sensitive, so "ONLINE" counts as different from "Online" and is
    // written.
    SetLabelCaption(&label, "ONLINE"); // case counts
    EXPECT_EQ(label.text(), "ONLINE");

    QLineEdit edit("abc");
    edit.setCursorPosition(1);
    // Identical text is not written again, so the edit keeps its cursor at position 1.
    SetControlText(&edit, "abc");
    EXPECT_EQ(edit.cursorPosition(), 1); // untouched
    SetControlText(&edit, "abd");
    EXPECT_EQ(edit.text(), "abd");

    QPushButton button("&OFFLINE");
    SetControlText(&button, "&ONLINE");
    EXPECT_EQ(button.text(), "&ONLINE");
    QComboBox combo;
    combo.addItems({"COM1", "COM2"});
    // For a combo box, the text selects the item that has that text.
    SetControlText(&combo, "COM2");
    EXPECT_EQ(combo.currentIndex(), 1);
    QWidget window;
    // A plain widget takes the text as its window title.
    SetControlText(&window, "Scan Results");
    EXPECT_EQ(window.windowTitle(), "Scan Results");

    QWidget parent;
    auto *child = new QWidget(&parent);
    // The child is not hidden, so nothing is called and the explicit show/hide attribute stays
    // unset.
    SetControlVisible(child, true); // not hidden: nothing to do
    EXPECT_FALSE(child->testAttribute(Qt::WA_WState_ExplicitShowHide));
    // Hidden before the parent is shown, the child stays hidden afterwards.
    SetControlVisible(child, false);
    parent.show();
    EXPECT_FALSE(child->isVisible());
    SetControlVisible(child, true);
    EXPECT_TRUE(child->isVisible());
    SetControlVisible(&parent, false);
    EXPECT_FALSE(parent.isVisible());
}

TEST(UiHelper, FilterKey)
{
    // Allows digits 0 to 9, minus and backspace.
    const TZorCharSet allowed = CharSetRange(u'0', u'9') | CharSetOf(QStringLiteral("-\b"));
    struct Case {
        char16_t key;
        bool kept;
    } cases[] = {{u'5', true}, {u'-', true}, {u'\b', true}, {u'a', false}, {u'.', false}, {0x0660, false}};
    for (const Case &c : cases) {
        QChar key(c.key);
        EXPECT_EQ(FilterKey(key, allowed), c.kept) << int(c.key);
        // A dropped key is overwritten with QChar(0), and FilterKey returns false.
        EXPECT_EQ(key, c.kept ? QChar(c.key) : QChar(0)) << int(c.key);
    }
}

TEST(UiHelper, NormaliseEditedNumbersAndIpAddresses)
{
    struct IpCase {
        const char *text, *expected;
    } ips[] = {
        {"  10.001.02.3  ", "10.1.2.3"}, {"10.0.300", "10.0.255.0"}, {"a.b.c.d", "0.0.0.0"},
        {"1.2.3.4.5", "1.2.3.4"},        {"", "192.168.0.1"},        {"   ", "192.168.0.1"},
        {"1..3.4", "1.0.3.4"},           {"-5.7", "0.7.0.0"},        {"abc", "0.0.0.0"},
    };
    QLineEdit edit;
    for (const IpCase &c : ips) {
        edit.setText(c.text);
        NormalizeEditIpAddress(&edit, "192.168.0.1");
        EXPECT_EQ(edit.text(), c.expected) << '"' << c.text << '"';
    }

    // The default locale is saved and set to US English so the comma is the group separator; it is
    // restored after the loop.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct NumberCase {
        const char *text;
        int flags;
        const char *expected;
    } numbers[] = {{" 502 ", zffInvariant, "502"}, {"70000", zffInvariant, "65535"}, {"x", zffInvariant, "502"},
                   {"-1", zffInvariant, "1"},      {"1,024", 0, "1,024"},           {"1,024", zffInvariant, "502"}};
    for (const NumberCase &c : numbers) {
        edit.setText(c.text);
        NormalizeEditNumber(&edit, 502, 1, 65535, c.flags);
        EXPECT_EQ(edit.text(), c.expected) << c.text;
    }
    QLocale::setDefault(saved);
}

TEST(UiHelper, KeyPressHandlerDropsAndReplacesTypedKeys)
{
    QLineEdit edit;
    // Digits, backspace and upper-case F are allowed.
    const TZorCharSet allowed = CharSetRange(u'0', u'9') | CharSetOf(QStringLiteral("\bF"));
    QStringList seen;
    InstallKeyPressHandler(&edit, [&](QChar &key) {
        seen += QString(key);
        // The handler may change the key before filtering it: a lower-case f becomes F, which the
        // set allows.
        if (key == u'f')
            key = QLatin1Char('F'); // made upper case first
        FilterKey(key, allowed);
    });
    const auto type = [&edit](int code, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&edit, &press);
    };
    type(Qt::Key_1, "1");
    type(Qt::Key_A, "a");
    type(Qt::Key_2, "2");
    type(Qt::Key_F, "f");
    // The backspace removes the F typed just before it, which is why the final text is "123".
    type(Qt::Key_Backspace, "\b");
    type(Qt::Key_3, "3");
    type(Qt::Key_Left, QString()); // types nothing: not offered to the handler
    EXPECT_EQ(edit.text(), "123");
    EXPECT_EQ(seen, QStringList({"1", "a", "2", "f", "\b", "3"}));
    // A null widget installs nothing and returns null.
    EXPECT_EQ(InstallKeyPressHandler(nullptr, [](QChar &) {}), nullptr);
}

// A dialog with two filtered fields, a plain one, a default button and an Escape button, inside
// an owner window that must never see a key of the fields.
struct FilteredDialog {
    // The owner window's rejected count must stay 0, showing that no key from the fields reaches
    // it.
    QDialog owner;
    QDialog dialog{&owner};
    QLineEdit digits{&dialog};
    QLineEdit list{&dialog};
    QLineEdit plain{&dialog};
    QPushButton accept{QStringLiteral("&Accept"), &dialog};
    QPushButton cancel{QStringLiteral("&Cancel"), &dialog};
    int accepted = 0;
    int cancelled = 0;
    int ownerRejected = 0;
    QStringList enterActions;

    FilteredDialog()
    {
        accept.setDefault(true);
        QObject::connect(&accept, &QPushButton::clicked, [this] { ++accepted; });
        QObject::connect(&cancel, &QPushButton::clicked, [this] { ++cancelled; });
        QObject::connect(&owner, &QDialog::rejected, [this] { ++ownerRejected; });
        // The digits field also lets carriage return through, so Enter there reaches the default
        // button.
        InstallKeyPressHandler(&digits, [](QChar &key) { FilterKey(key, CharSetOf(QStringLiteral("0123456789\b\r"))); });
        // A field whose Enter has an action of its own.
        InstallKeyPressHandler(&list, [this](QChar &key) {
            // Clearing the key to a null QChar consumes Enter, so the default button is not
            // pressed.
            if (key == u'\r') {
                enterActions += list.text();
                key = QChar();
            }
        });
        // Tab order is digits, list, plain.
        QWidget::setTabOrder(&digits, &list);
        QWidget::setTabOrder(&list, &plain);
    }
};

TEST(UiHelper, FilteredFieldsLeaveTabEscapeAndShortcutsToTheWindow)
{
    FilteredDialog d;
    d.owner.show();
    d.dialog.show();
    FocusField(&d.digits);
    // With a window given, the list holds only that window's fields that have handlers, in tab
    // order; plain has none and is left out.
    EXPECT_EQ(KeyFilteredControls(&d.dialog), QList<QWidget *>({&d.digits, &d.list}));
    EXPECT_TRUE(KeyFilteredControls().contains(&d.digits));

    // Tab moves on instead of being dropped: "7" lands in the next field.
    TypeText(&d.dialog, QStringLiteral("1x"));
    PressTab(&d.dialog);
    EXPECT_EQ(QApplication::focusWidget(), &d.list);
    TypeText(&d.dialog, QStringLiteral("7"));
    EXPECT_EQ(d.digits.text(), "1");
    EXPECT_EQ(d.list.text(), "7");
    PressShiftTab(&d.dialog);
    EXPECT_EQ(QApplication::focusWidget(), &d.digits);

    // Ctrl+A selects and Backspace then clears: editing commands are no typed characters.
    PressKey(&d.dialog, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    PressBackspace(&d.dialog);
    EXPECT_EQ(d.digits.text(), "");

    // Enter that the field leaves alone presses the default button; one it acts on stays there.
    PressEnter(&d.dialog);
    EXPECT_EQ(d.accepted, 1);
    FocusField(&d.list);
    // The list field consumes Enter: its text is recorded and Accept is not clicked again.
    PressEnter(&d.dialog);
    EXPECT_EQ(d.enterActions, QStringList({"7"}));
    EXPECT_EQ(d.accepted, 1);

    // Escape without an Escape button does nothing, and never reaches the window behind.
    PressEscape(&d.dialog);
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.cancelled, 0);
    // With one, Escape presses it, and only it.
    SetEscapeButton(&d.cancel);
    EXPECT_EQ(EscapeButton(&d.dialog), &d.cancel);
    // The Escape button belongs to the dialog that holds it, not to its owner window.
    EXPECT_EQ(EscapeButton(&d.owner), nullptr) << "a child window's button is its own";
    PressEscape(&d.dialog);
    EXPECT_EQ(d.cancelled, 1);
    // Once disabled, Cancel is not clicked, and Escape still does not reach the owner.
    d.cancel.setEnabled(false);
    PressEscape(&d.dialog);
    EXPECT_EQ(d.cancelled, 1) << "a disabled Cancel is not pressed";
    EXPECT_EQ(d.ownerRejected, 0);
    EXPECT_TRUE(d.owner.isVisible());
}

TEST(UiHelper, ListsDropTypedCharactersButNotEnter)
{
    QDialog dialog;
    QComboBox list(&dialog);
    list.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    QPushButton select(QStringLiteral("&Select"), &dialog);
    select.setDefault(true);
    int selected = 0;
    QObject::connect(&select, &QPushButton::clicked, [&selected] { ++selected; });
    // The combo box drops typed letters, but arrow keys and Enter still work: Down moves to the
    // next item and Enter clicks the default button.
    DropTypedCharacters(&list);
    FocusField(&list);
    TypeText(&dialog, QStringLiteral("b"));
    EXPECT_EQ(list.currentIndex(), 0) << "a letter does not pick an item";
    PressKey(&dialog, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex(), 1);
    PressEnter(&dialog);
    EXPECT_EQ(selected, 1);
}
