#pragma once
// Pieces the pages of the coil and function-block dialog share: lists that only change by
// mouse or arrow keys, value fields checked when they are left, the value rows (a
// constant or another block's value) and the contact rows of the block inputs.
//
// A list's user change is its `activated` signal: programmatic selections (a load, a rebuilt
// list) never run the handlers, which are called explicitly where the order matters.

#include "PlcBlocks.h"
#include "PlcOutputChoice.h"


#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;

// Typed characters are dropped: the list changes by mouse, wheel and arrow keys only.
void MakeListOnly(QComboBox *list);
// Fills a list afresh and selects `position` (-1: nothing) without running its handler.
void FillList(QComboBox *list, const QStringList &items, int position);
// Selects `position` (-1 or beyond the list: nothing) without running its handler.
void SelectListPosition(QComboBox *list, int position);

// `check` runs when the field loses focus to another control of the window (not when a
// menu pops up or another window is activated).
void OnFieldLeft(QLineEdit *field, std::function<void()> check);
// Removes the checks of OnFieldLeft below window; its destructor calls it first, since a field
// destroyed with the focus loses it and would run its check on a half-destroyed window.
void DropFieldChecks(QWidget *window);
void FilterFieldKeys(QLineEdit *field, Plc::KeyFilter filter);
// The silent check of a value field: its text limited and written back.
void CheckValueField(QLineEdit *field, const Plc::ValueLimits &limits);
// A read-only field for a value the drive reports.
void MakeLiveField(QLineEdit *field);

// One value of a block: a constant in its field, or an operand chosen by source, number and,
// for a timer, its phase.
struct TValueSourceRow {
    QComboBox *source = nullptr;
    QComboBox *number = nullptr;
    QRadioButton *phaseOn = nullptr;    // "1-6, 7 (On)"
    QRadioButton *phaseOff = nullptr;   // "7 (Off)"
    QLineEdit *value = nullptr;         // nullptr: a value without a constant (compared value)

    bool withPreset() const { return value != nullptr; }
    // The chosen source; Unknown without a selection.
    Plc::ValueSource sourceOf() const;
    void selectSource(Plc::ValueSource source);
    // The source list changed: number list, phase buttons and value field follow it.
    void sourceChanged();
    // A value from a cell: a constant shows `constantText`, an operand `zeroText` in its
    // (disabled) field. An operand of a kind no entry names leaves a list with "Preset
    // Value" as it was and selects nothing in one without.
    void load(const Plc::ValueSetting &loaded, const QString &constantText, const QString &zeroText);
    // The row as a setting; `constant` is the field's value in its units.
    Plc::ValueSetting setting(uint16_t constant) const;
};

// A contact that drives a block input.
struct TContactRow {
    QComboBox *selection = nullptr;
    QComboBox *number = nullptr;

    void kindChanged();
    void load(const Plc::ContactSetting &contact);
    Plc::ContactSetting setting() const;
};
