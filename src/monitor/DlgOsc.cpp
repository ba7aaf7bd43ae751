/*
 * Asks where a trend playback comes from, using three buttons, and hands the answer back through
 * the global TrendFileChoice. ChooseTrendFile clears that global, runs the dialog modally and
 * returns whatever a button stored.
 */
#include "DlgOsc.h"

#include <QPushButton>
#include <QVBoxLayout>

int TrendFileChoice = 0;

TOscTransfer::TOscTransfer(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trend File"));
    OpenFromDisk = new QPushButton(QStringLiteral("&Open Trend file from disk"), this);
    LastRecording = new QPushButton(QStringLiteral("&Playback last recording"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    // Each button stores its code before the dialog ends: 0 rejects it, while 1 and 2 accept it.
    // So exec's own result also tells a cancel from a choice.
    const auto answer = [this](int choice) {
        TrendFileChoice = choice;
        choice == 0 ? reject() : accept();
    };
    connect(OpenFromDisk, &QPushButton::clicked, this, [answer] { answer(2); });
    connect(LastRecording, &QPushButton::clicked, this, [answer] { answer(1); });
    connect(CancelButton, &QPushButton::clicked, this, [answer] { answer(0); });
    auto *layout = new QVBoxLayout(this);
    for (QPushButton *button : {OpenFromDisk, LastRecording, CancelButton}) {
        button->setMinimumHeight(32);
        layout->addWidget(button);
    }
    setMinimumWidth(300);
}

int ChooseTrendFile(QWidget *parent)
{
    // Escape or the title-bar close end the dialog without storing anything, so this reset makes
    // them read as cancelled rather than as the answer of an earlier showing.
    TrendFileChoice = 0;
    TOscTransfer dialog(parent);
    dialog.exec();
    return TrendFileChoice;
}
