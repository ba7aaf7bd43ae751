#pragma once
// The controls of one parameter on an edit page and the handlers behind them.
//
// The handlers keep the controls and the model in step: combo and edit refresh (show or
// store), key filter, exit and change handlers, signal selectors. The texts come from
// VarDriveTexts; this layer only moves them in and out of widgets. A control's "tag" property
// holds its parameter number.

#include "VarDrive.h"

#include <QList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

struct TPrmEdit {
    QComboBox *ComboBox = nullptr;
    QLineEdit *EditBox = nullptr;
    QLabel *Index = nullptr;
    QLabel *Name = nullptr;
    QLabel *Units = nullptr;
};

enum : int { RefreshShow = 0, RefreshStore = 1 };

void SetParameterTag(QWidget *control, int row);
int ParameterTag(const QWidget *control);  // 0 without a tag

// Tool tip := the parameter's range hint (not for text parameters).
void SetParameterRangeHint(const TPrmList &list, int row, int column, QWidget *control);
// Show: the enabled options, the stored one selected; a stored value that is no option is
// reported and shown as "NN:Unknown setting", and stays stored until the user picks an
// option. Store: the selected option's value into the column (marks the project modified).
// A tag that is no drop-down parameter, or no enabled option, ends the program.
void RefreshComboBox(const TPrmList &list, int column, QComboBox *box, int mode);
// Show: the value text (and the range hint). Store: the edit text into the column; a text
// that is not a number stores nothing. A tag that is no edit-box parameter ends the program.
void RefreshEditBox(const TPrmList &list, int column, QLineEdit *edit, bool withHint, int mode);
void RefreshParameterControl(const TPrmList &list, int column, const TPrmEdit &edit,
                             bool withHint, int mode);

// Key filter of a parameter edit box (key 0 drops the key). Enter calls onEnter.
void HandleParameterKeyPress(const TPrmList &list, QLineEdit *sender, QChar &key,
                             const std::function<void(QLineEdit *)> &onEnter);
void HandleParameterComboChange(const TPrmList &list, int column, QComboBox *box);
// Leaving the edit: the text is checked and shown again, then stored. A text that is not a
// number brings back the stored value.
void HandleParameterEditExit(const TPrmList &list, int column, QLineEdit *sender, bool withHint);
// Connects the key filter, the exit and the change handlers of one parameter's controls.
void AttachParameterHandlers(const TPrmList &list, int column, const TPrmEdit &edit,
                             bool withHint, std::function<void(QLineEdit *)> onEnter);

// Every box gets the selectable signals (titles, signal numbers as values) in legacy order;
// "No signals are available." when there is none. Returns the number of signals offered.
int FillSignalComboBoxes(const QList<QComboBox *> &boxes, bool includeValueLists);
