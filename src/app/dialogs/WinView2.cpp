/*
 * Builds the tool window with the action label and comment side by side. The title is read from
 * ApplicationTitle at each showing, not fixed at construction.
 */
#include "WinView2.h"

#include "ProgramInfo.h"

#include <QHBoxLayout>
#include <QLabel>

TWinV2 *WinV2 = nullptr;

TWinV2::TWinV2(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    ActionLabel = new QLabel(QStringLiteral("Action:"), this);
    Comment = new QLabel(this);
    Comment->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ActionLabel);
    // Stretch factor 1 gives the comment all the width the label does not need.
    layout->addWidget(Comment, 1);
}

void TWinV2::showEvent(QShowEvent *event)
{
    // Set on every show, so the title always follows ApplicationTitle's current text.
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    QDialog::showEvent(event);
}
