// Backup question.

#include "Backup2.h"

#include "ExceptionHandler.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Read at each show of the question to choose its text; AskForBackup sets it first.
int BackupKind = 0;
bool BackupRequested = false;

TBackupView::TBackupView(QWidget *parent)
    : QDialog(parent)
    , Label5(new QLabel(QStringLiteral("Would you like to make a backup copy of the Parameters before continuing?"), this))
    , CloseB(new QPushButton(tr("&Yes"), this))
    , ESCCANCEL(new QPushButton(tr("&No"), this))
{
    // Made for each question, so its handler stays in force after the first one.
    InstallExceptionHandler(QString::fromLatin1(ExceptionEnding));
    setWindowTitle(QStringLiteral("Backup Parameters"));
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(48, 48));
    auto *text = new QVBoxLayout;
    text->addWidget(Label5);
    text->addWidget(new QLabel(QStringLiteral("A backup can help you recover your setup in case of system failure."), this));
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseB);
    buttons->addWidget(ESCCANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    CloseB->setDefault(true);

    // Only Yes sets the answer, before accept, so it is in place when exec returns.
    connect(CloseB, &QPushButton::clicked, this, [this] {
        BackupRequested = true;
        accept();
    });
    // Escape rejects the dialog like No.
    connect(ESCCANCEL, &QPushButton::clicked, this, &QDialog::reject);
}

void TBackupView::showEvent(QShowEvent *event)
{
    // The text is chosen at show time, so the kind set before exec applies even to a dialog made
    // earlier.
    if (BackupKind == 0)
        Label5->setText(QStringLiteral("Would you like to make a backup copy of the K730 parameters before continuing?"));
    else if (BackupKind == 1)
        Label5->setText(QStringLiteral("Would you like to make a backup copy of the active PLC Logic first?"));
    // Cleared at every show: No, Escape and the window's close button all leave it false.
    BackupRequested = false;
    QDialog::showEvent(event);
}

bool AskForBackup(int kind, QWidget *parent)
{
    BackupKind = kind;
    // A new dialog for each question, destroyed when the function returns. The answer comes from
    // the global, not from exec's result.
    TBackupView view(parent);
    view.exec();
    return BackupRequested;
}
