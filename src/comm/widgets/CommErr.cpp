/*
 * Builds the modal "Error Detected" dialog and keeps one shared instance of it. The button
 * handlers set the answer flags ErrorRetry and ErrorIgnore, then close the dialog. Ask clears both
 * flags, fills in the text, enables Ignore only when the request allows it and runs the dialog
 * until the user answers. The caller reads the flags after Ask returns. While the dialog is up, a
 * ScopedProgramMessage marks it as the program's own message.
 */
#include "CommErr.h"

#include "TransferProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TErrForm::TErrForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ErrForm"));
    setWindowTitle(QStringLiteral("Error Detected"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("Communication Error"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    ErrMes2 = new QLabel(this);
    ErrMes2->setObjectName(QStringLiteral("ErrMes2"));
    ErrMes2->setWordWrap(true);

    RetryB = new QPushButton(QStringLiteral("&Retry"), this);
    RetryB->setObjectName(QStringLiteral("RetryB"));
    RetryB->setToolTip(QStringLiteral("Send command again"));
    AbortB = new QPushButton(QStringLiteral("&Abort"), this);
    AbortB->setObjectName(QStringLiteral("AbortB"));
    AbortB->setToolTip(QStringLiteral("Abort transmission"));
    Ignore = new QPushButton(QStringLiteral("&Ignore"), this);
    Ignore->setObjectName(QStringLiteral("Ignore"));
    Ignore->setToolTip(QStringLiteral("Ignore error and continue"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RetryB);
    buttons->addWidget(AbortB);
    buttons->addWidget(Ignore);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(ErrMes2, 1);
    layout->addLayout(buttons);

    // Escape rejects the dialog, which is the Abort answer.
    connect(RetryB, &QPushButton::clicked, this, [this] {
        // Each button sets at most one flag, so "both false" can only mean Abort, Escape or
        // closing the window.
        ErrorRetry = true;
        accept();
    });
    connect(AbortB, &QPushButton::clicked, this, [this] {
        ErrorRetry = false;
        reject();
    });
    connect(Ignore, &QPushButton::clicked, this, [this] {
        ErrorIgnore = true;
        accept();
    });
}

void TErrForm::Ask(const QString &text, bool allowIgnore)
{
    // The one instance is reused, so the previous answer must be cleared or it would carry over
    // into this question.
    ErrorRetry = false;
    ErrorIgnore = false;
    ErrMes2->setText(text);
    Ignore->setEnabled(allowIgnore);
    // Enter then picks Abort, the same answer as Escape, rather than Retry.
    AbortB->setDefault(true);
    ScopedProgramMessage asking;
    exec();
}

TErrForm *ErrForm()
{
    // Created on the first call with no parent and never deleted, so every caller gets the same
    // dialog.
    static TErrForm *form = new TErrForm();
    return form;
}
