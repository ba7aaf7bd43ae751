#pragma once
// The user's keyboard: key presses delivered to the focused widget as the platform delivers
// them, so event filters, the widget and its parents (up to its window) all take their turn.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>

// Shows the window and gives it the keyboard, the focus in `field`.
inline void FocusField(QWidget *field)
{
    QWidget *window = field->window();
    if (!window->isVisible())
        window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

// One key press and its release at the widget that has the focus (else at `fallback`).
inline void PressKey(QWidget *fallback, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString &text = {})
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : fallback, &release);
}

inline void PressTab(QWidget *fallback) { PressKey(fallback, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); }
inline void PressShiftTab(QWidget *fallback)
{
    PressKey(fallback, Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
}
inline void PressEscape(QWidget *fallback) { PressKey(fallback, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")); }
inline void PressEnter(QWidget *fallback) { PressKey(fallback, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
inline void PressBackspace(QWidget *fallback)
{
    PressKey(fallback, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
}

// Each character typed as one key press.
inline void TypeText(QWidget *fallback, const QString &text)
{
    for (const QChar c : text) {
        const int code = c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        PressKey(fallback, code, Qt::NoModifier, QString(c));
    }
}

// data dropped at the end of what the field shows, as a drag ends there.
inline void DropData(QWidget *field, const QMimeData &data)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(field);
    QWidget *target = area ? area->viewport() : field;
    const QPoint at(target->width() - 2, target->height() - 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The ways a user puts a text into a field.
enum class TextEntryWay { Typed, Pasted, Dropped, Composed };

inline const char *TextEntryWayName(TextEntryWay way)
{
    switch (way) {
    case TextEntryWay::Typed: return "typed";
    case TextEntryWay::Pasted: return "pasted";
    case TextEntryWay::Dropped: return "dropped";
    case TextEntryWay::Composed: return "composed by an input method";
    }
    return "";
}

// The text put into the field, which has the focus, the given way; then the events that
// follow are handled (a message the field posts shows).
inline void EnterText(QWidget *field, TextEntryWay way, const QString &text)
{
    switch (way) {
    case TextEntryWay::Typed:
        // A key a character, as a keyboard gives them: a surrogate pair is one key.
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            PressKey(field, Qt::Key_unknown, Qt::NoModifier, text.mid(i, length));
            i += length;
        }
        break;
    case TextEntryWay::Pasted:
        QGuiApplication::clipboard()->setText(text);
        PressKey(field, Qt::Key_V, Qt::ControlModifier);
        break;
    case TextEntryWay::Dropped: {
        QMimeData data;
        data.setText(text);
        DropData(field, data);
        break;
    }
    case TextEntryWay::Composed: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(field, &commit);
        break;
    }
    }
    QApplication::processEvents();
}
