/*
 * Shared helpers for the pages of the coil and function-block dialog. Selections made in code run
 * under a QSignalBlocker, so the pages' handlers run only when they are called by name. Each
 * field's leave check is a named event-filter child of the field, and DropFieldChecks finds it by
 * that name and deletes it. The row structs turn list positions into sources and numbers and back.
 * load selects the source, calls sourceChanged or kindChanged to rebuild the number list, and only
 * then selects the number; setting reads the same positions back.
 */
#include "PLCEDIT2Rows.h"

#include "ZorUiHelper.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace Plc;

void MakeListOnly(QComboBox *list)
{
    DropTypedCharacters(list);
}

void SelectListPosition(QComboBox *list, int position)
{
    // Blocking signals stops currentIndexChanged. A position outside 0 to count-1 becomes -1 and
    // clears the selection: position 5 in a three-item list selects nothing.
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

void FillList(QComboBox *list, const QStringList &items, int position)
{
    // One blocker covers both clear and addItems. Adding items to an empty list makes the first
    // item current, so the last line then sets the wanted position instead.
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

namespace {

class FieldLeftFilter : public QObject {
public:
    FieldLeftFilter(QObject *parent, std::function<void()> check)
        : QObject(parent), m_check(std::move(check))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Losing focus to a popup or to another window does not mean the user moved to another
            // control, so the check is held back for those reasons.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                m_check();
        }
        // The filter only watches: the base result lets the event still reach the field.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_check;
};

} // namespace

const QString FieldLeftFilterName = QStringLiteral("FieldLeftCheck");

void OnFieldLeft(QLineEdit *field, std::function<void()> check)
{
    // Parented to the field, the filter is deleted with it, and deleting a filter also uninstalls
    // it.
    auto *filter = new FieldLeftFilter(field, std::move(check));
    filter->setObjectName(FieldLeftFilterName);
    field->installEventFilter(filter);
}

void DropFieldChecks(QWidget *window)
{
    // findChildren searches recursively, so every filter that OnFieldLeft named below window is
    // deleted.
    qDeleteAll(window->findChildren<QObject *>(FieldLeftFilterName));
}

void FilterFieldKeys(QLineEdit *field, KeyFilter filter)
{
    InstallKeyPressHandler(field, [filter](QChar &key) {
        // Enter is no typed character here: it goes on to the dialog's default button.
        if (key != u'\r' && !KeyAccepted(filter, key))
            key = QChar();
    });
}

void CheckValueField(QLineEdit *field, const ValueLimits &limits)
{
    const QString checked = CheckValueText(field->text(), limits);
    // Writing back only a changed text keeps the cursor and undo history of a field that passed
    // unchanged.
    if (field->text() != checked)
        field->setText(checked);
}

void MakeLiveField(QLineEdit *field)
{
    field->setReadOnly(true);
    QPalette palette = field->palette();
    // Painting Base with the Window colour makes the read-only field look unlike an editable one.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
}

// --- Value rows ----------------------------------------------------------------------------

ValueSource TValueSourceRow::sourceOf() const
{
    const int position = source->currentIndex();
    if (position < 0)
        return ValueSource::Unknown;
    // With a preset entry the position is the code itself; without one the list starts one code
    // later. So position 2 gives code 2 in the first case and code 3 in the second.
    return ValueSource(withPreset() ? position : position + 1);
}

void TValueSourceRow::selectSource(ValueSource kind)
{
    if (kind == ValueSource::Unknown)
        SelectListPosition(source, -1);
    else
        SelectListPosition(source, withPreset() ? int(kind) : int(kind) - 1);
}

void TValueSourceRow::sourceChanged()
{
    const ValueSource kind = sourceOf();
    phaseOn->setEnabled(kind == ValueSource::Timer);
    phaseOff->setEnabled(kind == ValueSource::Timer);
    const int count = OperandNumbers(kind);
    const int remembered = number->currentIndex();
    const QStringList items = NumberListItems(count);
    // The old number position is handed to KeptListPosition together with the new list size before
    // the list is refilled.
    FillList(number, items, KeptListPosition(remembered, int(items.size())));
    number->setEnabled(count > 0);
    // Only rows with a constant have a value field, and a source with numbers disables it.
    if (value)
        value->setEnabled(count == 0);
}

void TValueSourceRow::load(const ValueSetting &loaded, const QString &constantText, const QString &zeroText)
{
    phaseOn->setChecked(true);
    if (!loaded.isOperand()) {
        value->setText(constantText);
        selectSource(ValueSource::Preset);
        sourceChanged();
        return;
    }
    if (value)
        value->setText(zeroText);
    if (loaded.source != ValueSource::Unknown || !withPreset())
        selectSource(loaded.source);
    if (loaded.source == ValueSource::Timer && loaded.timerOff)
        phaseOff->setChecked(true);
    sourceChanged();
    // sourceChanged has just refilled the number list, so the 1-based number can only be selected
    // now: number 1 is position 0, and number 0 selects nothing.
    SelectListPosition(number, loaded.number - 1);
}

ValueSetting TValueSourceRow::setting(uint16_t constant) const
{
    const ValueSource kind = sourceOf();
    if (kind == ValueSource::Preset)
        return ValueSetting::preset(constant);
    ValueSetting setting;
    setting.source = kind;
    // With no number selected the position is -1, so the number stored is 0.
    setting.number = number->currentIndex() + 1;
    setting.timerOff = kind == ValueSource::Timer && phaseOff->isChecked();
    return setting;
}

// --- Contact rows --------------------------------------------------------------------------

void TContactRow::kindChanged()
{
    const int entry = selection->currentIndex();
    const int count = entry >= 0 && entry < ContactEntryCount ? ContactEntries[size_t(entry)].numbers : 0;
    const int remembered = number->currentIndex();
    const QStringList items = NumberListItems(count);
    FillList(number, items, KeptListPosition(remembered, int(items.size())));
    if (count > 0)
        number->setEnabled(true);
    else if (entry == 0)
        number->setEnabled(false);
}

void TContactRow::load(const ContactSetting &contact)
{
    SelectListPosition(selection, contact.entry);
    kindChanged();
    SelectListPosition(number, contact.used() ? contact.number - 1 : 0);
}

ContactSetting TContactRow::setting() const
{
    ContactSetting contact;
    contact.entry = selection->currentIndex();
    // Entry 0, or no selection at all, leaves number at its default.
    if (contact.entry > 0)
        contact.number = number->currentIndex() + 1;
    return contact;
}
