#pragma once
// Every message box and question of the program goes through ShowMessageDialog.
// The program installs the widget handler (MessageBoxes.h); tests install an answerer
// that picks the button and records what was shown. Without a handler the text goes to
// stderr and the default button is the answer, so headless code never blocks.

#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

enum class MessageKind { Warning, Confirmation, Information, Error, Custom };

enum class MessageButton : unsigned {
    None = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    YesToAll = 1u << 8,
    NoToAll = 1u << 9,
    Close = 1u << 10,
    Help = 1u << 11,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct MessageRequest {
    QString text;
    MessageKind kind = MessageKind::Information;
    MessageButtons buttons = MessageButton::Ok;
    MessageButton defaultButton = MessageButton::None; // None: the first of buttons
    QString caption;                                   // empty: the kind's caption
    // The windows the message belongs to, nearest first: it is shown over the first of them
    // still there and shown (a message that comes later than its command, from a window that
    // may have closed meanwhile); none of them: over the active window.
    QList<QPointer<QObject>> windows;
};

using MessageHandler = std::function<MessageButton(const MessageRequest &)>;

// Shows the message and returns the chosen button.
MessageButton ShowMessageDialog(const MessageRequest &request);
MessageButton ShowMessageDialog(const QString &text, MessageKind kind,
                                MessageButtons buttons = MessageButton::Ok,
                                MessageButton defaultButton = MessageButton::None);

// The plain information box ("ShowMessage").
void ShowMessage(const QString &text);

// The default button of a request: its own, else the first button it offers.
MessageButton DefaultButtonOf(const MessageRequest &request);

// Installs a handler and returns the previous one; an empty handler restores the default.
MessageHandler SetMessageHandler(MessageHandler handler);

// Test answerer: records every request and answers from a queue of buttons; when the
// queue is empty it answers with the request's default button.
class ScopedMessageAnswerer {
public:
    ScopedMessageAnswerer();
    ~ScopedMessageAnswerer();
    ScopedMessageAnswerer(const ScopedMessageAnswerer &) = delete;
    ScopedMessageAnswerer &operator=(const ScopedMessageAnswerer &) = delete;

    void answer(MessageButton button) { m_answers.push_back(button); }
    // Answers every later request with this function (overrides the queue).
    void answerWith(std::function<MessageButton(const MessageRequest &)> fn) { m_fn = std::move(fn); }

    const QList<MessageRequest> &requests() const { return m_requests; }
    QStringList texts() const;
    void clear() { m_requests.clear(); }

private:
    MessageHandler m_previous;
    std::deque<MessageButton> m_answers;
    std::function<MessageButton(const MessageRequest &)> m_fn;
    QList<MessageRequest> m_requests;
};
