#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonMap {
    MessageButton ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonMap kButtons[] = {
    {MessageButton::Ok, QMessageBox::Ok},         {MessageButton::Cancel, QMessageBox::Cancel},
    {MessageButton::Yes, QMessageBox::Yes},       {MessageButton::No, QMessageBox::No},
    {MessageButton::Abort, QMessageBox::Abort},   {MessageButton::Retry, QMessageBox::Retry},
    {MessageButton::Ignore, QMessageBox::Ignore}, {MessageButton::All, QMessageBox::YesToAll},
    {MessageButton::YesToAll, QMessageBox::YesToAll}, {MessageButton::NoToAll, QMessageBox::NoToAll},
    {MessageButton::Close, QMessageBox::Close},   {MessageButton::Help, QMessageBox::Help},
};

QString captionOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("Warning");
    case MessageKind::Confirmation: return QStringLiteral("Confirm");
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Error: return QStringLiteral("Error");
    case MessageKind::Custom: break;
    }
    return QApplication::applicationDisplayName();
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Confirmation: return QMessageBox::Question;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Custom: break;
    }
    return QMessageBox::NoIcon;
}

// A visible window of the program that stays on top of the others (the Data Transfer window).
QWidget *WindowStayingOnTop()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return w;
    }
    return nullptr;
}

// The window a message is shown over: the first of its windows still shown, else the active one.
QWidget *OwnerWindow(const MessageRequest &request)
{
    for (const QPointer<QObject> &owner : request.windows) {
        if (auto *window = qobject_cast<QWidget *>(owner.data()); window && window->isVisible())
            return window->window();
    }
    return QApplication::activeWindow();
}

} // namespace

MessageButton ShowMessageBox(const MessageRequest &request)
{
    // In front of every window of the program, also of one that stays on top: a question hidden
    // behind it would hold the program unseen. A window manager stacks a dialog with the window
    // it belongs to, so the box belongs to that one then.
    QWidget *onTop = WindowStayingOnTop();
    QMessageBox box(iconOf(request.kind),
                    request.caption.isEmpty() ? captionOf(request.kind) : request.caption,
                    request.text, QMessageBox::NoButton, onTop ? onTop : OwnerWindow(request));
    if (onTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const MessageButton defaultButton = DefaultButtonOf(request);
    for (const ButtonMap &m : kButtons) {
        if (!request.buttons.testFlag(m.ours))
            continue;
        if (m.ours == MessageButton::All && request.buttons.testFlag(MessageButton::YesToAll))
            continue;
        QPushButton *b = box.addButton(m.qt);
        if (m.ours == defaultButton)
            box.setDefaultButton(b);
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonMap &m : kButtons) {
        if (m.qt == clicked && request.buttons.testFlag(m.ours))
            return m.ours;
    }
    // Closed with Escape or the title bar: Cancel when offered, else the default.
    if (request.buttons.testFlag(MessageButton::Cancel))
        return MessageButton::Cancel;
    return request.buttons.testFlag(MessageButton::No) ? MessageButton::No : defaultButton;
}

void InstallMessageBoxHandler()
{
    SetMessageHandler(&ShowMessageBox);
}
