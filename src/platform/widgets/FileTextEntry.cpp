#include "FileTextEntry.h"

#include "Messages.h"
#include "Win1252.h"
#include "ZorUiHelper.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QValidator>

namespace {

const char FileTextPendingProperty[] = "k730FileTextRefused";
const char FileTextValidatorName[] = "FileTextValidator";

// Tells the user once the input that refused the characters is handled (a burst of refused
// keys gives one message), so that no box opens inside the entry's own input handling.
void TellFileTextRefused(QWidget *entry, const QString &refused, const QString &fileKind)
{
    const QString pending = entry->property(FileTextPendingProperty).toString();
    entry->setProperty(FileTextPendingProperty, pending + refused);
    if (!pending.isEmpty())
        return;
    QMetaObject::invokeMethod(
        entry,
        [entry, fileKind] {
            const QString all = entry->property(FileTextPendingProperty).toString();
            entry->setProperty(FileTextPendingProperty, QVariant());
            ShowMessageDialog(CannotBeSavedText(all, fileKind), MessageKind::Information);
        },
        Qt::QueuedConnection);
}

QString FileTextRefusedOf(const FileTextRule &rule, QStringView text)
{
    return rule.refusedOf && !text.isEmpty() ? rule.refusedOf(text) : QString();
}

// Judges what a user's change brings in: a text the program sets is taken as it is, and a
// character it holds that the file cannot is not held against the user's later changes.
class FileTextValidator : public QValidator {
public:
    FileTextValidator(const FileTextRule &rule, QLineEdit *edit)
        : QValidator(edit), m_edit(edit), m_rule(rule), m_before(edit->text())
    {
        setObjectName(QLatin1String(FileTextValidatorName));
        // Validation runs before the change is told: m_before is still the text before it.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
        connect(edit, &QLineEdit::inputRejected, this, [this] {
            // Also emitted for a key beyond a length limit, which refuses no character.
            if (!m_refused.isEmpty())
                TellFileTextRefused(m_edit, m_refused, m_rule.fileKind);
            m_refused.clear();
        });
    }
    const FileTextRule &rule() const { return m_rule; }

    State validate(QString &input, int &) const override
    {
        m_refused.clear();
        if (!m_edit->isModified())
            return Acceptable;
        const QString held = FileTextRefusedOf(m_rule, m_before);
        for (const QString &character : TextCharacters(FileTextRefusedOf(m_rule, input))) {
            if (!held.contains(character))
                m_refused += character;
        }
        return m_refused.isEmpty() ? Acceptable : Invalid;
    }

private:
    QLineEdit *m_edit;
    FileTextRule m_rule;
    QString m_before;
    mutable QString m_refused; // of the last text refused, for the message
};

} // namespace

FileTextRule Win1252FileText(const QString &fileKind)
{
    return {&Win1252RefusedCharacters, fileKind};
}

void LimitToFileText(QLineEdit *edit, const FileTextRule &rule)
{
    if (edit)
        edit->setValidator(new FileTextValidator(rule, edit));
}

template <typename Memo>
TFileTextMemo<Memo>::TFileTextMemo(const FileTextRule &rule, QWidget *parent)
    : TMemo<Memo>(parent), m_rule(rule)
{
}

template <typename Memo>
void TFileTextMemo<Memo>::keyPressEvent(QKeyEvent *event)
{
    const QString refused = FileTextRefusedOf(m_rule, event->text());
    if (refused.isEmpty() || this->isReadOnly())
        return Memo::keyPressEvent(event);
    event->accept();
    TellFileTextRefused(this, refused, m_rule.fileKind);
}

template <typename Memo>
void TFileTextMemo<Memo>::inputMethodEvent(QInputMethodEvent *event)
{
    const QString refused = FileTextRefusedOf(m_rule, event->commitString());
    if (refused.isEmpty() || this->isReadOnly())
        return Memo::inputMethodEvent(event);
    // The composition goes on; only the commit is refused.
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    Memo::inputMethodEvent(&withoutCommit);
    event->accept();
    TellFileTextRefused(this, refused, m_rule.fileKind);
}

template <typename Memo>
void TFileTextMemo<Memo>::insertFromMimeData(const QMimeData *source)
{
    const QString refused = source && source->hasText() ? FileTextRefusedOf(m_rule, source->text()) : QString();
    if (refused.isEmpty())
        return TMemo<Memo>::insertFromMimeData(source);
    TellFileTextRefused(this, refused, m_rule.fileKind);
}

template class TFileTextMemo<QTextEdit>;
template class TFileTextMemo<QPlainTextEdit>;

const FileTextRule *FileTextRuleOf(const QWidget *field)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(field)) {
        const auto *validator = dynamic_cast<const FileTextValidator *>(
            edit->findChild<QObject *>(QLatin1String(FileTextValidatorName), Qt::FindDirectChildrenOnly));
        return validator ? &validator->rule() : nullptr;
    }
    if (const auto *memo = dynamic_cast<const TFileTextMemo<QTextEdit> *>(field))
        return &memo->fileTextRule();
    if (const auto *memo = dynamic_cast<const TFileTextMemo<QPlainTextEdit> *>(field))
        return &memo->fileTextRule();
    return nullptr;
}

QList<QWidget *> FileTextFields(const QWidget *window)
{
    return WidgetsWhere(window, [](const QWidget *widget) { return FileTextRuleOf(widget) != nullptr; });
}
