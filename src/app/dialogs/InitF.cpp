/*
 * Builds the factory reset dialog. Four radio buttons, the second one hidden, choose between no
 * reset and two factory settings. Accept turns the checked button into a code in the global
 * ResetCode after a Yes/No confirmation. showEvent clears ResetCode and the selection each time
 * the program shows the dialog, and done() puts the selection back on No Reset at every close,
 * accept or reject. So each showing starts from no reset.
 */
#include "InitF.h"

#include "DialogParts.h"
#include "Messages.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

int16_t ResetCode = ResetCodeNone;
int16_t ResetDialogMode = 0;
TInitMode *InitMode = nullptr;

TInitMode::TInitMode(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("System Clear / Factory Reset"));
    S0 = new QRadioButton(QStringLiteral("No Reset"), this);
    S1 = new QRadioButton(QStringLiteral("Reserved"), this);
    S1->setVisible(false);
    S2 = new QRadioButton(QStringLiteral("Initialize to factory setting (60Hz)"), this);
    S3 = new QRadioButton(QStringLiteral("Initialize to factory setting (50Hz)"), this);
    S0->setChecked(true);
    auto *note = new QLabel(QStringLiteral("Note: All drive parameters will be set to factory default."), this);
    note->setWordWrap(true);
    AcceptButton = NewButton(this, QStringLiteral("&Accept"), QStringLiteral("Accept selection"));
    CancelButton = NewButton(this, QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"));

    auto *buttons = ButtonRow({AcceptButton, CancelButton});
    auto *layout = new QVBoxLayout(this);
    // All four buttons have this dialog as their parent, so Qt's auto-exclusive radio buttons
    // leave at most one of them checked.
    for (QRadioButton *b : {S0, S1, S2, S3})
        layout->addWidget(b);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(AcceptButton, &QPushButton::clicked, this, &TInitMode::AcceptButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TInitMode::showEvent(QShowEvent *event)
{
    // Only a show that the program asks for clears the result. A spontaneous show, such as a
    // restore by the window system, keeps what is there.
    if (!event->spontaneous()) {
        ResetCode = ResetCodeNone;
        S0->setChecked(true);
    }
    QDialog::showEvent(event);
}

void TInitMode::AcceptButtonClick()
{
    const struct {
        QRadioButton *button;
        int16_t code;
    } choices[] = {{S1, ResetCodeReserved}, {S2, ResetCodeFactory60Hz}, {S3, ResetCodeFactory50Hz}};
    // At most one entry is checked, so the user is asked once at most. With S0 checked no entry
    // matches, and ResetCode keeps the ResetCodeNone set at show. Answering No also leaves it
    // unchanged, and the dialog is still accepted.
    for (const auto &choice : choices) {
        if (choice.button->isChecked()
            && ShowMessageDialog(choice.button->text() + QStringLiteral("?"), MessageKind::Confirmation,
                                 MessageButton::Yes | MessageButton::No)
                   == MessageButton::Yes)
            ResetCode = choice.code;
    }
    accept();
}

void TInitMode::done(int result)
{
    S0->setChecked(true);
    QDialog::done(result);
}
