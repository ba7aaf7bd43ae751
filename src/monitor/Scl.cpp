/*
 * Edits manual scaling for one Monitor Panel meter, chosen by Monitor.ScaleSignalIndex, which is
 * clamped to 1..MeterCount wherever it is read. Showing the dialog loads that meter's maximum and
 * active flag into the edit and the check box. Enter or leaving the edit normalises the text by
 * converting it to a value and back. Accept stores both settings in Monitor.Scaling and writes the
 * maximum through REGIST, which is opened and closed around that single write. SignalScalingDialog
 * keeps one instance.
 */
#include "Scl.h"

#include "MonitorSettings.h"
#include "TypedLength.h"
#include "VarDrive.h"
#include "ZorUiHelper.h"
#include "uReg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TScale::~TScale()
{
    // Hidden while still whole: a limit edit that loses the focus runs its handler on this
    // window, which QDialog's own destructor would run on a half-destroyed one.
    hide();
}

TScale::TScale(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Scale"));
    setWindowTitle(QStringLiteral("Signal Scaling"));
    REGIST = new TReg(this);
    REGIST->setPath(ScaleSettingsPath);

    MaxL = new QLineEdit(this);
    MaxL->setObjectName(QStringLiteral("MaxL"));
    MaxL->setToolTip(QStringLiteral("Enter maximum level"));
    // At most eight characters can be typed.
    LimitTypedLength(MaxL, 8);
    // The text 100 is shown only until the first showing replaces it with the meter's own maximum.
    MaxL->setText(ScaleFieldText(Currency::fromInt(100)));
    Comment = new QLabel(this);
    Comment->setObjectName(QStringLiteral("Comment"));
    CB1 = new QCheckBox(QStringLiteral("Activate scaling"), this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setToolTip(QStringLiteral("Activate custom scaling"));
    OKBTN = new QPushButton(QStringLiteral("&Accept"), this);
    OKBTN->setObjectName(QStringLiteral("OKBTN"));
    OKBTN->setAutoDefault(false);
    CANCEL = new QPushButton(QStringLiteral("&Cancel"), this);
    CANCEL->setObjectName(QStringLiteral("CANCEL"));
    CANCEL->setAutoDefault(false);
    SetEscapeButton(CANCEL);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Maximum:"), MaxL);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBTN);
    buttons->addWidget(CANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter maximum value to scale meter."), this));
    layout->addLayout(form);
    layout->addWidget(Comment);
    layout->addWidget(CB1);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    InstallKeyPressHandler(MaxL, [this](QChar &key) { MaxLKeyPress(key); });
    connect(MaxL, &QLineEdit::editingFinished, this, &TScale::MaxLExit);
    connect(OKBTN, &QPushButton::clicked, this, &TScale::BitBtn1Click);
    connect(CANCEL, &QPushButton::clicked, this, &TScale::BitBtn2Click);
}

void TScale::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TScale::FormShow()
{
    // The clamp keeps the array index valid. An index of 0 edits meter 1, and one above MeterCount
    // edits the last meter.
    const int n = std::clamp(Monitor.ScaleSignalIndex, 1, MeterCount);
    // The path is set again on each showing, as well as in the constructor.
    REGIST->setPath(ScaleSettingsPath);
    setWindowTitle(QStringLiteral("Monitor Signal %1 Scaling").arg(n));
    Comment->clear();
    MaxL->setText(ScaleFieldText(Monitor.Scaling[size_t(n - 1)].maximum));
    CB1->setChecked(Monitor.Scaling[size_t(n - 1)].active);
}

void TScale::ShowFieldValue()
{
    // The text goes to a value and back to text, so the edit shows the value that ScaleFieldValue
    // makes of it.
    MaxL->setText(ScaleFieldText(ScaleFieldValue(MaxL->text())));
}

void TScale::MaxLKeyPress(QChar &key)
{
    if (key == QLatin1Char('\r')) {
        ShowFieldValue();
        // A null character makes the key handler drop the key, so Enter does not reach the edit.
        key = QChar(0);
        return;
    }
    // Every other key is dropped the same way.
    if (key != QLatin1Char('\b') && !(key >= QLatin1Char('0') && key <= QLatin1Char('9')) && key != LocalDecimalSeparator)
        key = QChar(0);
}

void TScale::MaxLExit()
{
    ShowFieldValue();
}

void TScale::BitBtn1Click()
{
    // The accelerator accepts without leaving the field: the limits apply here as well.
    const int n = std::clamp(Monitor.ScaleSignalIndex, 1, MeterCount);
    // A reference, so the two assignments change Monitor itself.
    MeterScaling &scaling = Monitor.Scaling[size_t(n - 1)];
    scaling.maximum = ScaleFieldValue(MaxL->text());
    scaling.active = CB1->isChecked();
    // The edit shows the stored maximum, which matters if the dialog is shown again before
    // FormShow runs.
    MaxL->setText(ScaleFieldText(scaling.maximum));
    // Only the maximum is written to the store. The active flag is kept only in Monitor.
    REGIST->Open();
    WriteScaleMaximum(*REGIST, n);
    REGIST->Close();
    accept();
}

void TScale::BitBtn2Click()
{
    reject();
}

TScale *SignalScalingDialog(QWidget *parent)
{
    // A QPointer, so a deleted dialog is created again on the next call. parent is used only at
    // that creation.
    static QPointer<TScale> dialog;
    if (!dialog)
        dialog = new TScale(parent);
    return dialog;
}
