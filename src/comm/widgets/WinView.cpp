/*
 * Builds the "Scan Results" dialog, fills its two labels with a drive's series and
 * software-version texts, and runs it modally. WinV() keeps one window behind a QPointer.
 * ShowScanResultsWindow fills the labels on every call but runs the window only while
 * OptionShowScanInfo is true. CloseBClick writes the choice to the store and to OptionShowScanInfo
 * before accepting, so the next call already sees it.
 */
#include "WinView.h"

#include "Default.h"
#include "MainWindowPlace.h"
#include "Transmit.h"
#include "VarDrive.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TWinV::TWinV(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WinV"));
    setWindowTitle(QStringLiteral("Scan Results"));
    setModal(true);
    // Kept above other windows as well as modal, so the results cannot end up hidden behind the
    // main window.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *title = new QLabel(QStringLiteral("Automatic Scanning Results:"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    DTLABEL = new QLabel(this);
    DTLABEL->setObjectName(QStringLiteral("DTLABEL"));
    FVLABEL = new QLabel(this);
    FVLABEL->setObjectName(QStringLiteral("FVLABEL"));
    ShowDialog = new QCheckBox(QStringLiteral("Hide Dialog"), this);
    ShowDialog->setObjectName(QStringLiteral("ShowDialog"));
    ShowDialog->setToolTip(QStringLiteral("Check to hide dialog next time."));
    CloseB = new QPushButton(QStringLiteral("&Close"), this);
    CloseB->setObjectName(QStringLiteral("CloseB"));
    CloseB->setToolTip(QStringLiteral("Close window"));
    REGIST = new TReg(this);
    // The store path is set once here, so CloseBClick only has to open, write and close.
    REGIST->setPath(QStringLiteral("SOFTWARE\\KAPO\\K730\\SETUP"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Series:"), DTLABEL);
    form->addRow(QStringLiteral("Software Version:"), FVLABEL);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ShowDialog);
    buttons->addStretch();
    buttons->addWidget(CloseB);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(CloseB, &QPushButton::clicked, this, &TWinV::CloseBClick);
}

void TWinV::CloseBClick()
{
    // The stored value means "show", so an unchecked "Hide Dialog" gives true.
    const bool show = !ShowDialog->isChecked();
    REGIST->Open();
    REGIST->WriteBoolean(QStringLiteral("PRG"), QStringLiteral("L12"), show);
    REGIST->Close();
    // The in-memory option is set as well, so the next ShowScanResultsWindow call needs no reread
    // of the store.
    OptionShowScanInfo = show;
    accept();
}

void TWinV::setVisible(bool visible)
{
    // This runs before the base class shows the window, so a window that is shown for the first
    // time is already attached.
    if (visible)
        AttachToMainWindow(this);
    QDialog::setVisible(visible);
}

void TWinV::showEvent(QShowEvent *event)
{
    // Centred at the size this drive's texts give it.
    layout()->activate();
    // The layout is activated just before this line, so the size CentreOnMainWindow centres
    // reflects the texts just put in the labels.
    CentreOnMainWindow(this);
    QDialog::showEvent(event);
}

TWinV *WinV()
{
    // A QPointer turns null if the window is deleted, so the next call builds a new one instead of
    // returning a dangling pointer.
    static QPointer<TWinV> instance;
    if (!instance)
        instance = new TWinV;
    return instance;
}

void ShowScanResultsWindow(int softwareVersion, int modelNumber)
{
    TWinV *window = WinV();
    window->FVLABEL->setText(SoftwareVersionText(softwareVersion));
    window->DTLABEL->setText(DriveModelRatingText(modelNumber));
    // The labels are filled even when the option is off, so the window always holds the last
    // scan's texts.
    if (OptionShowScanInfo)
        window->exec();
}
