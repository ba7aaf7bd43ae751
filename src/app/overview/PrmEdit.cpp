// Edit controls of parameters.

#include "PrmEdit.h"

#include "Fatal.h"
#include "Messages.h"
#include "VarDriveTexts.h"
#include "ZorUiHelper.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// The dynamic property in which each control keeps the list row it edits; ParameterTag reads it
// back.
const char *const TagProperty = "tag";
// Caps the drop-down height, counted in items. With 3 items the list shows 3 rows; with 20 items
// it shows 8.
constexpr int MaxVisibleItems = 8;
} // namespace

void SetParameterTag(QWidget *control, int row)
{
    if (control)
        control->setProperty(TagProperty, row);
}

// Returns 0 for a null control, and also for an untagged one, because an invalid QVariant converts
// to 0. Row 0 therefore looks the same as having no tag.
int ParameterTag(const QWidget *control)
{
    return control ? control->property(TagProperty).toInt() : 0;
}

// Text parameters get no range tooltip. A null control is ignored.
void SetParameterRangeHint(const TPrmList &list, int row, int column, QWidget *control)
{
    if (control && !IsTextParameter(list, row))
        control->setToolTip(ParameterRangeHint(list, row, column));
}

// Matches a combo box to the parameter at its tag row in the given column. In RefreshStore mode it
// writes the picked item's value back; any other mode reloads the items and the selection. A
// hidden parameter shows a single "-" item in either mode.
void RefreshComboBox(const TPrmList &list, int column, QComboBox *box, int mode)
{
    if (!box)
        return;
    const int row = ParameterTag(box);
    if (!IsComboParameter(list, row))
        FatalError(QStringLiteral("Combo tag number is invalid."));
    const PRM_REC &rec = *list[row];
    box->setEnabled(IsParameterEditable(list, row, column, 2));
    // Blocks signals so that clearing and refilling the box don't fire currentIndexChanged.
    // AttachParameterHandlers routes that signal back here in store mode.
    const QSignalBlocker blocker(box);
    if (!IsParameterVisible(list, row, column, 2)) {
        box->clear();
        // The placeholder's data is -1, the same sentinel that the store branch refuses to write.
        box->addItem(QStringLiteral("-"), -1);
        box->setCurrentIndex(0);
    } else if (mode == RefreshStore) {
        // Items whose data is -1 are never stored, and neither is a monitor-only parameter. Those
        // items are the hidden placeholder and the unknown-value item.
        const int value = CxComboBoxSelectedValue(box, -1);
        if (!rec.MONITOR_ONLY && value != -1)
            SetParameterColumnValue(list, row, column, true, Currency::fromInt(value));
    } else {
        const TOptionChoices choices = ParameterOptionChoices(list, row, column);
        box->clear();
        for (const TOptionChoice &choice : choices.items)
            box->addItem(choice.text, choice.value);
        if (choices.items.isEmpty())
            FatalError(QStringLiteral("No enabled items in list."));
        // A negative selection means the stored value matches none of the offered options. The
        // user is warned, and an extra first item names that value.
        if (choices.selected < 0) {
            ShowMessageDialog(QStringLiteral("Parameter setting disabled: ") + rec.Title,
                              MessageKind::Warning, MessageButton::Ok);
            // The stored value is kept (its item stores nothing) until an option is picked.
            box->insertItem(0, UnknownOptionText(ParameterValue(list, row, column, false)), -1);
            box->setCurrentIndex(0);
        } else {
            box->setCurrentIndex(choices.selected);
        }
        // The tooltip is set only on reload, so storing leaves it as it was.
        box->setToolTip(box->currentText());
    }
    box->setMaxVisibleItems(std::min(MaxVisibleItems, std::max(1, box->count())));
}

// Follows the same pattern as RefreshComboBox, but for a line edit. A hidden parameter shows "-".
// Store mode parses the text back unless the parameter is monitor-only. Reload mode shows the
// value text, plus the range tooltip when withHint is set.
void RefreshEditBox(const TPrmList &list, int column, QLineEdit *edit, bool withHint, int mode)
{
    if (!edit)
        return;
    const int row = ParameterTag(edit);
    if (!IsEditBoxParameter(list, row))
        FatalError(QStringLiteral("Edit tag number is invalid."));
    // The enabled state is updated in every mode, before the visibility check can return.
    edit->setEnabled(IsParameterEditable(list, row, column, 2));
    if (!IsParameterVisible(list, row, column, 2)) {
        edit->setText(QStringLiteral("-"));
        return;
    }
    if (mode == RefreshStore) {
        if (!list[row]->MONITOR_ONLY)
            StoreParameterEditText(list, row, column, edit->text());
        return;
    }
    edit->setText(ParameterValueText(list, row, column, false));
    if (withHint)
        SetParameterRangeHint(list, row, column, edit);
}

void RefreshParameterControl(const TPrmList &list, int column, const TPrmEdit &edit,
                             bool withHint, int mode)
{
    // When both controls are set, the combo box wins, and withHint only reaches the edit-box path.
    if (edit.ComboBox)
        RefreshComboBox(list, column, edit.ComboBox, mode);
    else if (edit.EditBox)
        RefreshEditBox(list, column, edit.EditBox, withHint, mode);
}

// Filters one typed character for a tagged line edit. Setting key to a null QChar drops the
// character, and changing it replaces it. Enter calls onEnter and is swallowed.
void HandleParameterKeyPress(const TPrmList &list, QLineEdit *sender, QChar &key,
                             const std::function<void(QLineEdit *)> &onEnter)
{
    const int row = ParameterTag(sender);
    // Without an onEnter callback no filtering happens at all, so every key passes through
    // unchanged.
    if (!onEnter || !sender || !IsEditBoxParameter(list, row))
        return;
    const QChar backspace(u'\b');
    const QChar enter(u'\r');
    if (key == enter) {
        key = QChar();
        onEnter(sender);
        return;
    }
    // Lower-case letters are upper-cased first, so the checks below only see capitals. For
    // example, 'o' becomes 'O'.
    if (key >= QLatin1Char('a') && key <= QLatin1Char('z'))
        key = key.toUpper();
    // A text parameter accepts backspace plus the characters in its set; every other key is
    // dropped.
    if (IsTextParameter(list, row)) {
        if (key != backspace && !IsCharInSet(key, TextParameterCharSet()))
            key = QChar();
        return;
    }
    const PRM_REC &rec = *list[row];
    // Backspace, minus, digits and the local decimal separator pass through unchanged.
    const bool numberKey = key == backspace || key == QLatin1Char('-') || key.isDigit()
                           || key == LocalDecimalSeparator;
    if (numberKey) {
        // A number typed over the disabled text starts afresh.
        if (HasDisabledValue(list, row) && sender->text() == rec.DisabledText)
            sender->clear();
        return;
    }
    // On a parameter that has a disabled value, 'f' or 'o' in either case turns the whole text
    // into the disabled text. The key itself is still dropped.
    if (HasDisabledValue(list, row) && (key == QLatin1Char('F') || key == QLatin1Char('O')))
        sender->setText(rec.DisabledText);
    key = QChar();
}

void HandleParameterComboChange(const TPrmList &list, int column, QComboBox *box)
{
    // A box whose tag row is not a combo parameter is ignored.
    if (IsComboParameter(list, ParameterTag(box)))
        RefreshComboBox(list, column, box, RefreshStore);
}

void HandleParameterEditExit(const TPrmList &list, int column, QLineEdit *sender, bool withHint)
{
    const int row = ParameterTag(sender);
    if (!sender || !IsEditBoxParameter(list, row) || !IsParameterVisible(list, row, column, 2))
        return;
    // On exit the text is first normalised. When normalising yields nothing, the text is reset to
    // the stored value, and only then is it stored.
    const auto shown = ParameterEditExitText(list, row, column, sender->text());
    // Text that is no number must not become 0: the stored value comes back.
    sender->setText(shown ? *shown : ParameterValueText(list, row, column, false));
    // A hidden parameter returned earlier, so its "-" is never stored.
    RefreshEditBox(list, column, sender, withHint, RefreshStore);
}

// Wires the control's events to the handlers above. The lambdas capture list by reference, so the
// list must outlive the controls. Column and withHint are fixed when the handlers are attached.
void AttachParameterHandlers(const TPrmList &list, int column, const TPrmEdit &edit,
                             bool withHint, std::function<void(QLineEdit *)> onEnter)
{
    if (QLineEdit *box = edit.EditBox) {
        InstallKeyPressHandler(box, [&list, box, onEnter](QChar &key) {
            HandleParameterKeyPress(list, box, key, onEnter);
        });
        QObject::connect(box, &QLineEdit::editingFinished, box, [&list, column, box, withHint] {
            HandleParameterEditExit(list, column, box, withHint);
        });
    }
    if (QComboBox *box = edit.ComboBox) {
        // This also fires on index changes made in code, which is why RefreshComboBox blocks
        // signals while it rebuilds.
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [&list, column, box] {
            HandleParameterComboChange(list, column, box);
        });
    }
}

// Clears each non-null box, then fills every box with the same signals in the same order, so an
// index means the same signal in all of them. Returns the count; when none are offered it warns
// and returns 0.
int FillSignalComboBoxes(const QList<QComboBox *> &boxes, bool includeValueLists)
{
    for (QComboBox *box : boxes) {
        if (box)
            box->clear();
    }
    const QList<TOptionChoice> offered = SelectableSignals(SignalList, includeValueLists);
    for (const TOptionChoice &signal : offered) {
        for (QComboBox *box : boxes) {
            if (box)
                box->addItem(signal.text, signal.value);
        }
    }
    if (offered.isEmpty())
        ShowMessageDialog(QStringLiteral("No signals are available."), MessageKind::Warning,
                          MessageButton::Ok);
    return int(offered.size());
}
