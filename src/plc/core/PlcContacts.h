#pragma once
// The choices of the two contact dialogs without their widgets: the contact type dialog
// (logic type, contact type, number, symbol) and the input selection dialog (number and
// symbol of a contact whose type is fixed). The dialogs mirror this state in their controls;
// the results go into the hand-over variables of the model.

#include "VarPlc.h"

#include <QString>
#include <QStringList>

namespace Plc {

class TContactTypeChoice {
public:
    enum Logic { NormallyOpen, NormallyClosed, Connection };
    // Step 2: 0 is "None" (a plain connection), 1-8 the contact kinds in ContactElements order.
    static constexpr int TypeNone = 0;

    explicit TContactTypeChoice(TVarPlc &model = VarPlc);

    // Set up from PlcEditCellType and PlcEditNumber when the dialog is shown.
    void show();
    void setLogic(Logic logic);
    // Refused for "None" unless the logic is Connection, and for 1-8 while it is.
    void setType(int type);
    // A list position (0-based); -1 selects nothing.
    void setPosition(int position);
    void up();
    void down();
    // The symbol edit: into the table entry of the chosen contact at once.
    void setSymbol(const QString &text);
    // Select: PlcContactCode, PlcEditNumber and PlcDialogConfirmed.
    void select();
    void cancel();

    Logic logic() const { return m_logic; }
    int type() const { return m_type; }
    bool typesEnabled() const { return m_logic != Connection; }
    bool noneEnabled() const { return m_logic == Connection; }
    const QStringList &numbers() const { return m_numbers; }
    int position() const { return m_position; }
    bool numbersEnabled() const { return m_type != TypeNone; }
    // The number display, its caption and the up/down buttons.
    bool counterVisible() const { return m_type != TypeNone; }
    int counter() const { return m_counter; }
    QString symbol() const;
    bool symbolEnabled() const { return m_type != TypeNone; }
    // The code Select would return for the current choice.
    uint8_t code() const;

    // Captions of step 2 in order, "None" first.
    static QStringList typeCaptions();

private:
    void rebuildNumbers();
    void fillNumbers();
    int symbolRow() const;

    TVarPlc &m_model;
    Logic m_logic = NormallyOpen;
    int m_type = 1;
    QStringList m_numbers;
    int m_position = -1;
    int m_counter = 0;
};

class TInputSelection {
public:
    explicit TInputSelection(TVarPlc &model = VarPlc);

    // Set up from PlcStoreCode when the dialog is shown: always at number 1.
    void show();
    void setPosition(int position);
    void setSymbol(const QString &text);
    void select();

    QString typeText() const { return m_typeText; }
    bool closed() const { return m_closed; }
    const QStringList &numbers() const { return m_numbers; }
    int position() const { return m_position; }
    QString symbol() const;

private:
    int symbolRow() const;

    TVarPlc &m_model;
    const ContactElement *m_kind = nullptr;
    QString m_typeText;
    bool m_closed = false;
    QStringList m_numbers;
    int m_position = -1;
};

// "1" to "n".
QStringList NumberItems(int count);

} // namespace Plc
