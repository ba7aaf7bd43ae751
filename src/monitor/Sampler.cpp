/*
 * Edits the global CustomSampleRate in place. Each way of taking a typed rate (Enter, leaving the
 * edit, Accept) writes it to the global at once. Cancel, Escape and closing the window put back
 * the value remembered when the dialog was last shown. Showing the dialog clamps the stored rate
 * first and selects it in the edit, ready to be overtyped.
 */
#include "Sampler.h"

#include "TrendData.h"
#include "TypedLength.h"
#include "ZorUiHelper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

uint16_t CustomSampleRate = 10;

TSmp::TSmp(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sample Rate"));
    auto *note = new QLabel(QStringLiteral("Example: Sample rate set to 4 means that 1 out of 4 samples is stored."), this);
    note->setWordWrap(true);
    SAMPLER = new QLineEdit(QStringLiteral("10"), this);
    // At most four characters can be typed, so 9999 is the largest rate that fits.
    LimitTypedLength(SAMPLER, 4);
    // The edit is sized for five zeros plus a margin.
    SAMPLER->setFixedWidth(SAMPLER->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    // Enter takes the rate and is swallowed. Other keys are limited to backspace, minus and
    // digits.
    InstallKeyPressHandler(SAMPLER, [this](QChar &key) {
        if (key == QLatin1Char('\r')) {
            TakeTypedRate();
            key = QChar();
            return;
        }
        FilterKey(key, CharSetOf(QStringLiteral("\b-0123456789")));
    });
    connect(SAMPLER, &QLineEdit::editingFinished, this, &TSmp::TakeTypedRate);
    AcceptButton = new QPushButton(QStringLiteral("&Accept"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    // With auto-default off, Enter in the edit is left to the key handler rather than pressing a
    // button.
    AcceptButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    SetEscapeButton(CancelButton);
    connect(AcceptButton, &QPushButton::clicked, this, &TSmp::AcceptClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSmp::CancelClick);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Sample rate:"), this));
    row->addWidget(SAMPLER);
    row->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AcceptButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}

void TSmp::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSmp::FormShow()
{
    CustomSampleRate = ClampSampleRate(CustomSampleRate);
    // The remembered value is the clamped one, so Cancel restores a rate already in range.
    m_remembered = CustomSampleRate;
    SAMPLER->setText(QString::number(CustomSampleRate));
    SAMPLER->selectAll();
    SAMPLER->setFocus();
}

void TSmp::TakeTypedRate()
{
    CustomSampleRate = SampleRateFromText(SAMPLER->text());
    // The edit is rewritten with the value actually stored, so an entry the conversion changes
    // shows as taken.
    SetControlText(SAMPLER, QString::number(CustomSampleRate));
}

void TSmp::AcceptClick()
{
    // Taking the rate before accept() captures text that was typed but not yet confirmed.
    TakeTypedRate();
    accept();
}

void TSmp::CancelClick()
{
    CustomSampleRate = ClampSampleRate(m_remembered);
    QDialog::reject();
}

void TSmp::reject()
{
    // QDialog::reject is called from CancelClick, not this override, so there is no recursion.
    // Escape and the close box also restore the remembered rate.
    CancelClick();
}
