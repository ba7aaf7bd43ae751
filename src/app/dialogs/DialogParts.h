#pragma once
// Pieces every small dialog of the program is made of.

#include <QHBoxLayout>
#include <QPushButton>
#include <initializer_list>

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
