#pragma once
// Small helpers for list controls whose items carry an integer value (item data,
// Qt::UserRole), for enabling or disabling groups of controls, for changing a caption, text
// or visibility only when it really changes, for key filtering and for bringing an edited
// number or IP address into canonical form. Every routine accepts nullptr and then does
// nothing or returns its default. The Cx* names serve the same Qt controls as the plain ones.

#include "ZorShared.h"

#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QObject;
class QTabWidget;
class QWidget;

// -1 is the no-value mark: an item with value -1 is not added.
void ComboBoxAddItem(QComboBox *box, const QString &text, int value);
void CxComboBoxAddItem(QComboBox *box, const QString &text, int value);
// With scrollToEnd the new last line is scrolled into view.
void ListBoxAddItem(QListWidget *box, const QString &text, int value, bool scrollToEnd = false);

// The object when it is of that class, else nullptr.
QComboBox *AsComboBox(QObject *object);
QLineEdit *AsEdit(QObject *object);

// 0 <= index < item count.
bool ComboBoxIndexValid(const QComboBox *box, int index);
bool CxComboBoxIndexValid(const QComboBox *box, int index);
bool ListBoxIndexValid(const QListWidget *box, int index);

// The value of item index; defaultValue when the index is not valid. Items added without a
// value count as 0.
int ComboBoxValueAt(const QComboBox *box, int index, int defaultValue);
int CxComboBoxValueAt(const QComboBox *box, int index, int defaultValue);
int ListBoxValueAt(const QListWidget *box, int index, int defaultValue);

// The value of the selected item; defaultValue when nothing valid is selected.
int ComboBoxSelectedValue(const QComboBox *box, int defaultValue);
int CxComboBoxSelectedValue(const QComboBox *box, int defaultValue);
int ListBoxSelectedValue(const QListWidget *box, int defaultValue);

// Index of the first item with that value; -1 when there is none or value is -1.
int ComboBoxIndexOfValue(const QComboBox *box, int value);
int CxComboBoxIndexOfValue(const QComboBox *box, int value);
int ListBoxIndexOfValue(const QListWidget *box, int value);

QString ListBoxTextAt(const QListWidget *box, int index, const QString &defaultText);
QString ListBoxTextOfValue(const QListWidget *box, int value, const QString &defaultText);

// An invalid index changes nothing and gives false; else the index is selected and the
// result tells whether the box now shows it.
bool ComboBoxSelectIndex(QComboBox *box, int index);
bool CxComboBoxSelectIndex(QComboBox *box, int index);
// Selects the first item with that value; false when there is none.
bool ComboBoxSelectValue(QComboBox *box, int value);
bool CxComboBoxSelectValue(QComboBox *box, int value);

// Enables or disables the control and its direct children (plain line edits also get grey
// or black text); with recursive the children's own children too. Composite controls
// (combo and spin boxes) and separate windows are not entered.
void SetControlsDisabled(QWidget *control, bool disabled, bool recursive);
// Only when a page is shown: that page's controls, then the tab widget itself.
void SetPageControlDisabled(QTabWidget *pageControl, bool disabled, bool recursive);
void SetPanelDisabled(QWidget *panel, bool disabled, bool recursive);

// Change only when different (case-sensitive), which spares flicker and change signals.
void SetLabelCaption(QLabel *label, const QString &text);
// The text of a line edit, label, button, group box, editable combo box, text edit, or the
// title of a window.
void SetControlText(QWidget *control, const QString &text);
void SetControlVisible(QWidget *control, bool visible);
// The widgets under window for which wanted holds, or among every widget of the program when
// window is null.
QList<QWidget *> WidgetsWhere(const QWidget *window, const std::function<bool(const QWidget *)> &wanted);

// Keeps key when it is in allowed, else sets it to 0; the result says whether it was kept.
bool FilterKey(QChar &key, const TZorCharSet &allowed);
// Key-press handler of a control: called with the typed character of every key press that
// types one (Backspace is '\b', Enter '\r'); setting it to 0 drops the key, changing it
// types the new character instead. An Enter the handler leaves alone goes on to the window
// (its default button); dropping it means the handler acted on it. The handler never sees
// Tab and Shift+Tab (they move the focus), Escape (it presses the window's Escape button,
// see SetEscapeButton, and nothing else), nor keys with Ctrl or Alt. Returns the installed
// filter (owned by the control).
using KeyPressHandler = std::function<void(QChar &key)>;
QObject *InstallKeyPressHandler(QWidget *control, KeyPressHandler handler);
// The controls that carry a key-press handler: under window, or in every widget of the
// program when window is null.
QList<QWidget *> KeyFilteredControls(const QWidget *window = nullptr);
// Escape in a key-filtered control of button's window presses button (the window's Cancel
// or Close); a window without one leaves Escape there without effect, so it never reaches
// the window behind the field.
void SetEscapeButton(QAbstractButton *button);
QAbstractButton *EscapeButton(const QWidget *window);
// A list that only the mouse and the arrow keys change: every typed character is dropped;
// Enter goes on to the window.
void DropTypedCharacters(QWidget *list);

// Edit text := NormalizeIntegerText(edit text, minimum, maximum, defaultValue, flags).
void NormalizeEditNumber(QLineEdit *edit, int defaultValue, int minimum, int maximum, int flags);
// Four dot-separated numbers 0..255 ("10.001.02.3" -> "10.1.2.3", missing parts 0, parts
// after the fourth dropped); an empty text becomes defaultText.
void NormalizeEditIpAddress(QLineEdit *edit, const QString &defaultText);
