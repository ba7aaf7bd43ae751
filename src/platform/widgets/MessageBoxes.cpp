#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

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

} // namespace

MessageButton ShowMessageBox(const MessageRequest &request)
{
    QMessageBox box(iconOf(request.kind),
                    request.caption.isEmpty() ? captionOf(request.kind) : request.caption,
                    request.text, QMessageBox::NoButton, QApplication::activeWindow());
    // In front of every window of the program, also of one that stays on top (the Data
    // Transfer window): a question hidden behind it would hold the program unseen.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.begin(), windows.end(), [](const QWidget *w) {
            return w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        }))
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
