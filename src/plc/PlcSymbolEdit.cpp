#include "PlcSymbolEdit.h"

#include "FILEPLC.h"
#include "Messages.h"
#include "PlcCell.h"
#include "TypedLength.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QValidator>

namespace {

using RefusedOf = QString (*)(QStringView);

const char RefusedPendingProperty[] = "k730RefusedPending";

// Tells the user once the event that refused the characters is over (a burst of refused
// keys gives one message), so that no box opens inside the entry's own input handling.
void TellRefused(QWidget *entry, const QString &refused)
{
    const QString pending = entry->property(RefusedPendingProperty).toString();
    entry->setProperty(RefusedPendingProperty, pending + refused);
    if (!pending.isEmpty())
        return;
    QMetaObject::invokeMethod(
        entry,
        [entry] {
            const QString all = entry->property(RefusedPendingProperty).toString();
            entry->setProperty(RefusedPendingProperty, QVariant());
            ShowMessageDialog(Plc::RefusedCharactersText(all), MessageKind::Information);
        },
        Qt::QueuedConnection);
}

class TPlcFileTextValidator : public QValidator {
public:
    TPlcFileTextValidator(RefusedOf refusedOf, QLineEdit *edit)
        : QValidator(edit), m_refusedOf(refusedOf)
    {
        connect(edit, &QLineEdit::inputRejected, this, [this, edit] {
            // Also emitted for a key beyond the length limit, which refuses no character.
            if (!m_refused.isEmpty())
                TellRefused(edit, m_refused);
            m_refused.clear();
        });
    }
    State validate(QString &input, int &) const override
    {
        m_refused = m_refusedOf(input);
        return m_refused.isEmpty() ? Acceptable : Invalid;
    }

private:
    RefusedOf m_refusedOf;
    mutable QString m_refused; // of the last text refused, for the message
};

} // namespace

void LimitToFileSymbols(QLineEdit *edit)
{
    edit->setValidator(new TPlcFileTextValidator(&Plc::RefusedSymbolCharacters, edit));
    LimitTypedLength(edit, Plc::SymbolMax);
}

void LimitToFileText(QLineEdit *edit)
{
    edit->setValidator(new TPlcFileTextValidator(&Plc::RefusedInfoCharacters, edit));
}

void TPlcFileTextMemo::keyPressEvent(QKeyEvent *event)
{
    const QString refused = Plc::RefusedInfoCharacters(event->text());
    if (refused.isEmpty())
        return QTextEdit::keyPressEvent(event);
    event->accept();
    TellRefused(this, refused);
}

void TPlcFileTextMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const QString refused = Plc::RefusedInfoCharacters(event->commitString());
    if (refused.isEmpty())
        return QTextEdit::inputMethodEvent(event);
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    QTextEdit::inputMethodEvent(&withoutCommit);
    event->accept();
    TellRefused(this, refused);
}

void TPlcFileTextMemo::insertFromMimeData(const QMimeData *source)
{
    // A paste or a drop holding a refused character is refused whole, as in the entries.
    const QString refused = source && source->hasText() ? Plc::RefusedInfoCharacters(source->text()) : QString();
    if (refused.isEmpty())
        return QTextEdit::insertFromMimeData(source);
    TellRefused(this, refused);
}
