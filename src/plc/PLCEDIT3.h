#pragma once
// "Input Selection": picks the number and symbol of a contact whose type and form the
// contact menu already chose. The choice itself is TInputSelection.

#include "PlcContacts.h"

#include <QDialog>

class QComboBox;
class QLCDNumber;
class QLabel;
class QLineEdit;
class QPushButton;

class TPLCFORM3 : public QDialog {
    Q_OBJECT
public:
    explicit TPLCFORM3(QWidget *parent = nullptr);

    Plc::TInputSelection &selection() { return m_selection; }

    QLabel *TypeLabel = nullptr;
    QComboBox *ContactSelect = nullptr;
    QLabel *Contact_Open = nullptr;
    QLabel *Contact_Closed = nullptr;
    QLineEdit *Symbol = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Cancel"
    QPushButton *F3OK = nullptr;    // "&Select"

    void FormShow();
    void F3OKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Plc::TInputSelection m_selection;
    bool m_showing = false;
};

extern TPLCFORM3 *PLCFORM3;

// A contact picture of the ladder as a pixmap (dialogs show them beside their choices).
QPixmap PlcPicturePixmap(Plc::Picture picture, uint8_t shapeCode = 0);
// The two-digit number display, green on black, of the dialogs and the information page.
QLCDNumber *NewPlcNumberDisplay(QWidget *parent, const QString &name, const QSize &size);
