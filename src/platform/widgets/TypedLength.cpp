#include "TypedLength.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>

namespace {

// Accepts what the program sets (the edit is not modified then) and what a user makes of a
// text no longer than the limit or than the text before the change.
class TypedLengthValidator : public QValidator {
public:
    TypedLengthValidator(QLineEdit *edit, int limit)
        : QValidator(edit)
        , m_edit(edit)
        , m_inner(edit->validator())
        , m_limit(limit)
        , m_before(int(edit->text().size()))
    {
        // Validation runs before the change is told: m_before is still the text before it.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = int(text.size()); });
    }
    int limit() const { return m_limit; }

    State validate(QString &input, int &pos) const override
    {
        if (m_edit->isModified() && input.size() > std::max(m_limit, m_before))
            return Invalid;
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }
    void fixup(QString &input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    QLineEdit *m_edit;
    QPointer<const QValidator> m_inner;
    int m_limit;
    int m_before;
};

const char *const MemoLimitName = "TypedLengthLimit";

// A memo has no validator: a user's change beyond the limit is taken back as it is told.
// setPlainText leaves no undo step, which tells the program's text from a user's.
class TypedMemoLimit : public QObject {
public:
    TypedMemoLimit(QPlainTextEdit *memo, int limit)
        : QObject(memo)
        , m_memo(memo)
        , m_limit(limit)
        , m_before(int(memo->toPlainText().size()))
    {
        setObjectName(QLatin1String(MemoLimitName));
        connect(memo, &QPlainTextEdit::textChanged, this, &TypedMemoLimit::check);
    }
    int limit() const { return m_limit; }

private:
    void check()
    {
        const int size = int(m_memo->toPlainText().size());
        const int allowed = std::max(m_limit, m_before);
        if (size <= allowed || !m_memo->document()->isUndoAvailable()) {
            m_before = size;
            return;
        }
        // The characters just typed or pasted end at the cursor; the surplus goes from their
        // end, in the same undo step.
        const int excess = size - allowed;
        const int end = m_memo->textCursor().position();
        QTextCursor cut(m_memo->document());
        cut.setPosition(end >= excess ? end - excess : size - excess);
        cut.setPosition(end >= excess ? end : size, QTextCursor::KeepAnchor);
        cut.joinPreviousEditBlock();
        cut.removeSelectedText();
        cut.endEditBlock();
    }

    QPlainTextEdit *m_memo;
    int m_limit;
    int m_before;
};

} // namespace

void LimitTypedLength(QLineEdit *edit, int maxCharacters)
{
    if (!edit)
        return;
    edit->setMaxLength(32767); // Qt's default: no cut of a set text
    edit->setValidator(new TypedLengthValidator(edit, maxCharacters));
}

void LimitTypedLength(QPlainTextEdit *memo, int maxCharacters)
{
    if (memo)
        new TypedMemoLimit(memo, maxCharacters);
}

int TypedLengthLimit(const QWidget *field)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(field)) {
        const auto *validator = dynamic_cast<const TypedLengthValidator *>(edit->validator());
        return validator ? validator->limit() : 0;
    }
    if (field) {
        if (const auto *limit = dynamic_cast<const TypedMemoLimit *>(
                field->findChild<QObject *>(QLatin1String(MemoLimitName), Qt::FindDirectChildrenOnly)))
            return limit->limit();
    }
    return 0;
}

QList<QWidget *> TypedLengthLimitedFields(const QWidget *window)
{
    QList<QWidget *> fields;
    const QWidgetList candidates = window ? window->findChildren<QWidget *>() : QApplication::allWidgets();
    for (QWidget *widget : candidates) {
        if (TypedLengthLimit(widget) > 0)
            fields += widget;
    }
    return fields;
}
