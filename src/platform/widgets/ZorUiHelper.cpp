/*
 * Wraps Qt widgets with small routines that read and write an integer value stored as Qt::UserRole
 * item data in combo and list boxes, enable or disable whole groups of controls, and change texts
 * and visibility only when the value differs. The key part installs a KeyPressFilter event filter
 * owned by the control. The filter passes each typed character through a handler and then lets the
 * key through, drops it, or sends a replacement key event back to the same control. Escape goes to
 * the button of the control's window that carries the escapeButton property. The Cx* routines
 * forward unchanged to the plain ones.
 */
#include "ZorUiHelper.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

// --- Item values --------------------------------------------------------------------------

void ComboBoxAddItem(QComboBox *box, const QString &text, int value)
{
    // -1 is refused here, so no added item carries the value that ComboBoxIndexOfValue returns for
    // "not found".
    if (!box || value == -1)
        return;
    // QComboBox selects its first item by itself; adding items leaves the selection alone.
    if (box->currentIndex() >= 0) {
        box->addItem(text, value);
        return;
    }
    // Adding to an empty box makes the new item current and emits index-change signals. Blocking
    // signals across the add and the reset back to -1 keeps the box unselected and silent, and the
    // blocker lifts when the function returns.
    const QSignalBlocker blocker(box);
    box->addItem(text, value);
    box->setCurrentIndex(-1);
}

void CxComboBoxAddItem(QComboBox *box, const QString &text, int value)
{
    ComboBoxAddItem(box, text, value);
}

void ListBoxAddItem(QListWidget *box, const QString &text, int value, bool scrollToEnd)
{
    if (!box || value == -1)
        return;
    // The item is created with the list widget as parent, which appends it at the end and owns it.
    auto *item = new QListWidgetItem(text, box);
    item->setData(Qt::UserRole, value);
    if (scrollToEnd)
        box->scrollToItem(item);
}

QComboBox *AsComboBox(QObject *object)
{
    return qobject_cast<QComboBox *>(object);
}

QLineEdit *AsEdit(QObject *object)
{
    return qobject_cast<QLineEdit *>(object);
}

bool ComboBoxIndexValid(const QComboBox *box, int index)
{
    return box && index >= 0 && index < box->count();
}

bool CxComboBoxIndexValid(const QComboBox *box, int index)
{
    return ComboBoxIndexValid(box, index);
}

bool ListBoxIndexValid(const QListWidget *box, int index)
{
    return box && index >= 0 && index < box->count();
}

int ComboBoxValueAt(const QComboBox *box, int index, int defaultValue)
{
    return ComboBoxIndexValid(box, index) ? box->itemData(index).toInt() : defaultValue;
}

int CxComboBoxValueAt(const QComboBox *box, int index, int defaultValue)
{
    return ComboBoxValueAt(box, index, defaultValue);
}

int ListBoxValueAt(const QListWidget *box, int index, int defaultValue)
{
    return ListBoxIndexValid(box, index) ? box->item(index)->data(Qt::UserRole).toInt() : defaultValue;
}

int ComboBoxSelectedValue(const QComboBox *box, int defaultValue)
{
    // currentIndex() is -1 when nothing is selected, which ComboBoxIndexValid rejects, so
    // defaultValue comes back.
    return box ? ComboBoxValueAt(box, box->currentIndex(), defaultValue) : defaultValue;
}

int CxComboBoxSelectedValue(const QComboBox *box, int defaultValue)
{
    return ComboBoxSelectedValue(box, defaultValue);
}

int ListBoxSelectedValue(const QListWidget *box, int defaultValue)
{
    // currentRow() is -1 without a current row, which ListBoxIndexValid rejects, giving
    // defaultValue.
    return box ? ListBoxValueAt(box, box->currentRow(), defaultValue) : defaultValue;
}

int ComboBoxIndexOfValue(const QComboBox *box, int value)
{
    if (!box || value == -1)
        return -1;
    // Linear search from the top, so with duplicate values the lowest index wins; items without
    // numeric data compare as 0.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toInt() == value)
            return i;
    return -1;
}

int CxComboBoxIndexOfValue(const QComboBox *box, int value)
{
    return ComboBoxIndexOfValue(box, value);
}

int ListBoxIndexOfValue(const QListWidget *box, int value)
{
    if (!box || value == -1)
        return -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->item(i)->data(Qt::UserRole).toInt() == value)
            return i;
    return -1;
}

QString ListBoxTextAt(const QListWidget *box, int index, const QString &defaultText)
{
    return ListBoxIndexValid(box, index) ? box->item(index)->text() : defaultText;
}

QString ListBoxTextOfValue(const QListWidget *box, int value, const QString &defaultText)
{
    return ListBoxTextAt(box, ListBoxIndexOfValue(box, value), defaultText);
}

bool ComboBoxSelectIndex(QComboBox *box, int index)
{
    if (!ComboBoxIndexValid(box, index))
        return false;
    // The result is read back from the box after the call instead of being assumed.
    box->setCurrentIndex(index);
    return box->currentIndex() == index;
}

bool CxComboBoxSelectIndex(QComboBox *box, int index)
{
    return ComboBoxSelectIndex(box, index);
}

bool ComboBoxSelectValue(QComboBox *box, int value)
{
    // An unknown value gives index -1, which ComboBoxSelectIndex rejects without touching the
    // selection.
    return ComboBoxSelectIndex(box, ComboBoxIndexOfValue(box, value));
}

bool CxComboBoxSelectValue(QComboBox *box, int value)
{
    return ComboBoxSelectValue(box, value);
}

// --- Enabling groups of controls ----------------------------------------------------------

namespace {

// WA_ForceDisabled is a widget's own "Enabled = False"; WA_Disabled also follows the parent.
void setEnabledIfDifferent(QWidget *widget, bool enabled)
{
    // setEnabled is called only when WA_ForceDisabled is set while enabling is wanted, or clear
    // while disabling is wanted. Every other call is skipped, so no change events are sent for a
    // state the widget already has.
    if (widget->testAttribute(Qt::WA_ForceDisabled) == enabled)
        widget->setEnabled(enabled);
}

void setEditLook(QLineEdit *edit, bool disabled)
{
    // Disabled text takes the application palette's disabled text colour, and enabled text is
    // black. setColor without a colour group sets all groups, and the early return checks the
    // Active and Disabled groups against the wanted colour.
    const QColor wanted = disabled ? QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text)
                                   : QColor(Qt::black);
    QPalette palette = edit->palette();
    if (palette.color(QPalette::Active, QPalette::Text) == wanted
        && palette.color(QPalette::Disabled, QPalette::Text) == wanted)
        return;
    palette.setColor(QPalette::Text, wanted);
    edit->setPalette(palette);
}

// False for Qt's composite controls, whose child widgets are parts of the one control.
bool childrenAreControls(const QWidget *widget)
{
    // QScrollArea is itself a QAbstractScrollArea, so it is tested first: its content widget holds
    // ordinary controls, whereas other scroll areas such as list views and text edits count as
    // single controls.
    if (qobject_cast<const QScrollArea *>(widget))
        return true;
    return !(qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QComboBox *>(widget)
             || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QCalendarWidget *>(widget)
             || qobject_cast<const QTabBar *>(widget) || qobject_cast<const QAbstractButton *>(widget)
             || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QLineEdit *>(widget));
}

} // namespace

void SetControlsDisabled(QWidget *control, bool disabled, bool recursive)
{
    if (!control)
        return;
    // The control is switched first, then each direct child gets its own enabled flag, so a child
    // keeps the requested state by itself rather than only following its parent.
    setEnabledIfDifferent(control, !disabled);
    const QList<QWidget *> children = control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue; // a dialog or popup owned by the control is not one of its controls
        setEnabledIfDifferent(child, !disabled);
        // A line edit is treated as a leaf: it gets the text colour and is never descended into.
        // Only non-composite children that have child widgets are entered, so a group box holding
        // two buttons is recursed into, while a spin box's inner edit is left alone.
        if (auto *edit = qobject_cast<QLineEdit *>(child))
            setEditLook(edit, disabled);
        else if (recursive && childrenAreControls(child)
                 && !child->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            SetControlsDisabled(child, disabled, recursive);
    }
}

void SetPageControlDisabled(QTabWidget *pageControl, bool disabled, bool recursive)
{
    // Without a current page nothing changes, not even the tab widget's own enabled state.
    if (!pageControl || !pageControl->currentWidget())
        return;
    // Only the shown page's controls are touched; other pages keep their own state.
    SetControlsDisabled(pageControl->currentWidget(), disabled, recursive);
    setEnabledIfDifferent(pageControl, !disabled);
}

void SetPanelDisabled(QWidget *panel, bool disabled, bool recursive)
{
    SetControlsDisabled(panel, disabled, recursive);
}

// --- Captions, texts and visibility -------------------------------------------------------

namespace {
template <typename Widget, typename Getter, typename Setter>
bool setTextOf(QWidget *control, const QString &text, Getter get, Setter set)
{
    // True means the control is of class Widget, whether or not the text changed. This stops the
    // chain in SetControlText at the first matching class.
    auto *widget = qobject_cast<Widget *>(control);
    if (!widget)
        return false;
    if ((widget->*get)() != text)
        (widget->*set)(text);
    return true;
}
} // namespace

void SetLabelCaption(QLabel *label, const QString &text)
{
    if (label && label->text() != text)
        label->setText(text);
}

void SetControlText(QWidget *control, const QString &text)
{
    if (!control)
        return;
    if (setTextOf<QLineEdit>(control, text, &QLineEdit::text, &QLineEdit::setText)
        || setTextOf<QLabel>(control, text, &QLabel::text, &QLabel::setText)
        || setTextOf<QAbstractButton>(control, text, &QAbstractButton::text, &QAbstractButton::setText)
        || setTextOf<QGroupBox>(control, text, &QGroupBox::title, &QGroupBox::setTitle)
        || setTextOf<QPlainTextEdit>(control, text, &QPlainTextEdit::toPlainText, &QPlainTextEdit::setPlainText)
        || setTextOf<QTextEdit>(control, text, &QTextEdit::toPlainText, &QTextEdit::setPlainText))
        return;
    // A combo box compares its current text. An editable box gets the text typed in. Any other box
    // selects the item with exactly that text, and a text missing from the list gives index -1,
    // which clears the selection.
    if (auto *box = qobject_cast<QComboBox *>(control)) {
        if (box->currentText() == text)
            return;
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
        return;
    }
    // Any other widget takes the text only as a window title, and only when it is a top-level
    // window; otherwise nothing happens.
    if (control->isWindow() && control->windowTitle() != text)
        control->setWindowTitle(text);
}

void SetControlVisible(QWidget *control, bool visible)
{
    if (!control)
        return;
    // A child's own visibility is "not explicitly hidden"; it shows once its parent does.
    const bool current = control->isWindow()
        ? control->isVisible()
        : !(control->testAttribute(Qt::WA_WState_ExplicitShowHide) && control->isHidden());
    if (current != visible)
        control->setVisible(visible);
}

QList<QWidget *> WidgetsWhere(const QWidget *window, const std::function<bool(const QWidget *)> &wanted)
{
    QList<QWidget *> found;
    // findChildren searches all levels and leaves out window itself. Without a window, every
    // widget of the application is tested.
    const QWidgetList candidates = window ? window->findChildren<QWidget *>() : QApplication::allWidgets();
    for (QWidget *widget : candidates) {
        if (wanted(widget))
            found += widget;
    }
    return found;
}

// --- Keys and edited values ---------------------------------------------------------------

bool FilterKey(QChar &key, const TZorCharSet &allowed)
{
    if (IsCharInSet(key, allowed))
        return true;
    key = QChar(0);
    return false;
}

namespace {
// Object name given to each filter, by which KeyFilteredControls finds the controls that carry
// one.
const char *const KeyPressFilterName = "KeyPressFilter";
// Dynamic property marking a window's Escape button; EscapeButton looks for it set to true.
const char *const EscapeButtonProperty = "escapeButton";

// Event filter parented to the control it watches, so it is deleted with that control. It sees the
// control's key presses before the control does and returns true for the ones it consumes.
class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QWidget *control, KeyPressHandler handler)
        : QObject(control)
        , m_handler(std::move(handler))
    {
        setObjectName(QLatin1String(KeyPressFilterName));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_forwarding is set while the replacement event is sent back to the same object. That
        // event therefore passes unfiltered instead of reaching the handler again.
        if (event->type() != QEvent::KeyPress || m_forwarding)
            return false;
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        switch (keyEvent->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        case Qt::Key_Escape:
            // Escape is consumed even when the window has no Escape button, so it goes no further.
            pressEscapeButton(watched);
            return true;
        case Qt::Key_Delete:
            // Delete types nothing of its own (its text is a control character on some platforms).
            return false;
        default:
            break;
        }
        // Shortcuts and editing commands (Ctrl+C, Ctrl+V, Alt+letter) are no typed characters.
        if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Only presses whose text is exactly one character reach the handler; all others pass
        // untouched.
        if (keyEvent->text().size() != 1)
            return false;
        const QChar typed = keyEvent->text().at(0);
        // Of the non-printable characters, only Backspace and Enter are handed to the handler.
        if (!typed.isPrint() && typed != u'\b' && typed != u'\r')
            return false;
        QChar key = typed;
        m_handler(key);
        // There are three outcomes: a null key consumes the press, an unchanged key lets the
        // original event go on, and a different key replaces it.
        if (key.isNull())
            return true;
        if (key == typed)
            return false;
        // Qt key codes for ASCII letters equal the upper-case character codes. So 'a' changed to
        // 'b' gives code 0x42 (Qt::Key_B) with text "b", while characters outside ASCII get
        // Qt::Key_unknown and rely on their text alone.
        const int code = key.unicode() < 128 ? key.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent replaced(QEvent::KeyPress, code, keyEvent->modifiers(), QString(key),
                           keyEvent->isAutoRepeat());
        m_forwarding = true;
        // sendEvent delivers synchronously, so the flag can be cleared right after; the original
        // press is then consumed.
        QCoreApplication::sendEvent(watched, &replaced);
        m_forwarding = false;
        return true;
    }

private:
    static void pressEscapeButton(QObject *watched)
    {
        const auto *control = qobject_cast<QWidget *>(watched);
        QAbstractButton *button = control ? EscapeButton(control->window()) : nullptr;
        // A disabled or hidden Escape button is not clicked, but the key is still consumed.
        if (button && button->isEnabled() && button->isVisible())
            button->click();
    }

    KeyPressHandler m_handler;
    bool m_forwarding = false;
};
} // namespace

QObject *InstallKeyPressHandler(QWidget *control, KeyPressHandler handler)
{
    if (!control || !handler)
        return nullptr;
    // Each call adds another filter, and Qt runs the most recently installed filter first.
    auto *filter = new KeyPressFilter(control, std::move(handler));
    control->installEventFilter(filter);
    return filter;
}

QList<QWidget *> KeyFilteredControls(const QWidget *window)
{
    // A control counts when one of its direct children is an object of the filter class with the
    // filter's name.
    return WidgetsWhere(window, [](const QWidget *widget) {
        return widget->findChild<KeyPressFilter *>(QLatin1String(KeyPressFilterName), Qt::FindDirectChildrenOnly)
               != nullptr;
    });
}

void SetEscapeButton(QAbstractButton *button)
{
    if (button)
        button->setProperty(EscapeButtonProperty, true);
}

QAbstractButton *EscapeButton(const QWidget *window)
{
    if (!window)
        return nullptr;
    // findChildren also returns buttons inside child dialogs parented to this window, hence the
    // window check. With several marked buttons, the first one found wins.
    const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        // A child window's own Escape button is not this window's.
        if (button->window() == window && button->property(EscapeButtonProperty).toBool())
            return button;
    }
    return nullptr;
}

void DropTypedCharacters(QWidget *list)
{
    // Every character except Enter is set to null and so consumed, Backspace included; an
    // untouched Enter goes on to the window.
    InstallKeyPressHandler(list, [](QChar &key) {
        if (key != u'\r')
            key = QChar();
    });
}

void NormalizeEditNumber(QLineEdit *edit, int defaultValue, int minimum, int maximum, int flags)
{
    if (!edit)
        return;
    // The text is written back only when it differs, so an already normalised value emits no
    // change signal.
    const QString text = NormalizeIntegerText(edit->text(), minimum, maximum, defaultValue, flags);
    if (edit->text() != text)
        edit->setText(text);
}

void NormalizeEditIpAddress(QLineEdit *edit, const QString &defaultText)
{
    if (!edit)
        return;
    // result keeps defaultText when the trimmed text is empty or SplitText reports failure.
    QString result = defaultText;
    QString text = TrimText(edit->text());
    TZorStringArray parts;
    if (!text.isEmpty() && SplitText(QStringLiteral("."), text, parts, zstAddRest | zstTrim)) {
        result.clear();
        for (int i = 0; i < 4; ++i) {
            const int n = i < parts.size() ? TextToIntClamped(parts[i], 0, 0, true, 255) : 0;
            AppendWithSeparator(result, QString::number(n), QStringLiteral("."));
        }
    }
    // Written back only on a change, as in NormalizeEditNumber.
    if (edit->text() != result)
        edit->setText(result);
}
