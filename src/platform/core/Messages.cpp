/*
 * Keeps one process-wide handler in a function-local static, so it exists before any caller asks
 * for it, and routes every request to it, or to stderr with the default button when none is set.
 * ScopedMessageAnswerer installs a recording lambda on construction and puts back the previous
 * handler on destruction, so nested answerers must end in reverse order.
 */
#include "Messages.h"

#include <cstdio>

namespace {

MessageHandler &currentHandler()
{
    static MessageHandler handler;
    return handler;
}

} // namespace

MessageButton DefaultButtonOf(const MessageRequest &request)
{
    if (request.defaultButton != MessageButton::None)
        return request.defaultButton;
    // Bits are tried from Ok up to Help, lowest first: Yes|No answers Yes, and no flag set falls
    // through to Ok.
    for (unsigned bit = 1; bit <= unsigned(MessageButton::Help); bit <<= 1) {
        if (request.buttons.testFlag(MessageButton(bit)))
            return MessageButton(bit);
    }
    return MessageButton::Ok;
}

MessageButton ShowMessageDialog(const MessageRequest &request)
{
    // The copy is what gets called, so a handler that calls SetMessageHandler while it runs does
    // not destroy itself mid-call.
    const MessageHandler handler = currentHandler();
    if (handler)
        return handler(request);
    std::fprintf(stderr, "[message] %s\n", qPrintable(request.text));
    return DefaultButtonOf(request);
}

MessageButton ShowMessageDialog(const QString &text, MessageKind kind, MessageButtons buttons,
                                MessageButton defaultButton)
{
    MessageRequest request;
    request.text = text;
    request.kind = kind;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return ShowMessageDialog(request);
}

void ShowMessage(const QString &text)
{
    ShowMessageDialog(text, MessageKind::Custom, MessageButton::Ok);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    MessageHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

ScopedMessageAnswerer::ScopedMessageAnswerer()
{
    m_previous = SetMessageHandler([this](const MessageRequest &request) {
        m_requests.append(request);
        if (m_fn)
            return m_fn(request);
        if (!m_answers.empty()) {
            const MessageButton b = m_answers.front();
            m_answers.pop_front();
            return b;
        }
        return DefaultButtonOf(request);
    });
}

ScopedMessageAnswerer::~ScopedMessageAnswerer()
{
    SetMessageHandler(std::move(m_previous));
}

QStringList ScopedMessageAnswerer::texts() const
{
    QStringList list;
    for (const MessageRequest &r : m_requests)
        list.append(r.text);
    return list;
}
