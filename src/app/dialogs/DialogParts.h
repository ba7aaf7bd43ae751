#pragma once
// Pieces every small dialog of the program is made of.

#include <QHBoxLayout>
#include <QPushButton>
#include <initializer_list>

// Creates a window of the program when it is first needed, as a child of its owner (the
// main window), and keeps its global instance variable valid: the variable is cleared when
// the window goes with its owner, so no global points at a destroyed window.
template <typename W>
W *EnsureWindow(W *&instance, QWidget *owner)
{
    if (!instance) {
        instance = new W(owner);
        QObject::connect(instance, &QObject::destroyed, [&instance] { instance = nullptr; });
    }
    return instance;
}

// A push button with its caption and hint.
inline QPushButton *NewButton(QWidget *parent, const QString &caption, const QString &hint = QString())
{
    auto *button = new QPushButton(caption, parent);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// The dialog's button row: the widgets in order, pushed to the right edge.
inline QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *w : widgets)
        row->addWidget(w);
    return row;
}
