#pragma once
// "Add/Edit Contact Type": chooses what a contact cell holds (an open or closed contact of
// one of eight types with its number, or a plain connection) and edits the contact's symbol.
// The choice itself is TContactTypeChoice; this dialog shows it.

#include "PlcContacts.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLCDNumber;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TPLCEDITFORM : public QDialog {
    Q_OBJECT
public:
    explicit TPLCEDITFORM(QWidget *parent = nullptr);

    Plc::TContactTypeChoice &choice() { return m_choice; }

    QRadioButton *LOGIC_TYPE1 = nullptr; // "Normally Open"
    QRadioButton *LOGIC_TYPE2 = nullptr; // "Normally Closed"
    QRadioButton *LOGIC_TYPE3 = nullptr; // "Connection"
    std::array<QRadioButton *, 9> C{};   // C000 "None" ... C008 "Differential Input"
    QComboBox *ContactSelect = nullptr;
    QLabel *FlagCountCaption = nullptr;
    QLCDNumber *FlagCount = nullptr;
    QToolButton *UpButton = nullptr;
    QToolButton *DownButton = nullptr;
    QLineEdit *Symbol = nullptr;
    QPushButton *F3OK = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *CellHelp = nullptr;

    void FormShow();
    void F3OKClick();
    void CancelButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showChoice();

    Plc::TContactTypeChoice m_choice;
    bool m_showing = false;
};

extern TPLCEDITFORM *PLCEDITFORM;
