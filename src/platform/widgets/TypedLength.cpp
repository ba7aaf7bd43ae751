#include "TypedLength.h"

#include "ZorShared.h"
#include "ZorUiHelper.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <utility>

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
        // Told before the text change: where the user's characters went in.
        connect(memo->document(), &QTextDocument::contentsChange, this,
                [this](int position, int, int) { m_changedFrom = std::min(m_changedFrom, position); });
        connect(memo, &QPlainTextEdit::textChanged, this, &TypedMemoLimit::check);
    }
    int limit() const { return m_limit; }

private:
    void check()
    {
        const int changedFrom = std::exchange(m_changedFrom, std::numeric_limits<int>::max());
        const QString text = m_memo->toPlainText();
        const int size = int(text.size());
        const int allowed = std::max(m_limit, m_before);
        if (size <= allowed || !m_memo->document()->isUndoAvailable()) {
            m_before = size;
            return;
        }
        // The characters just typed or pasted end at the cursor; the surplus goes from their
        // end, in the same undo step. The cut falls between characters as the user sees them:
        // a surrogate pair or a letter with its combining marks stays whole or goes whole,
        // and what the memo held before stays.
        const int excess = size - allowed;
        int end = m_memo->textCursor().position();
        if (end < excess || end < changedFrom)
            end = size;
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        characters.setPosition(end - excess);
        if (!characters.isAtBoundary())
            characters.toPreviousBoundary();
        const int start = std::clamp(changedFrom, 0, end - excess);
        QTextCursor cut(m_memo->document());
        cut.setPosition(std::max(start, int(characters.position())));
        cut.setPosition(end, QTextCursor::KeepAnchor);
        cut.joinPreviousEditBlock();
        cut.removeSelectedText();
        cut.endEditBlock();
    }

    QPlainTextEdit *m_memo;
    int m_limit;
    int m_before;
    int m_changedFrom = std::numeric_limits<int>::max();
};

const char *const MemoLinesName = "TypedLinesLimit";

qsizetype TypedLineStart(const QString &text, qsizetype at)
{
    return at <= 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
}

qsizetype TypedLineEnd(const QString &text, qsizetype at)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
    return end < 0 ? text.size() : end;
}

qsizetype LongestTypedLine(QStringView text)
{
    qsizetype longest = 0;
    for (const QStringView line : text.split(QLatin1Char('\n')))
        longest = std::max(longest, line.size());
    return longest;
}

// Lines longer than width broken as BrokenTextLines breaks them; *cursor follows its character.
void BreakTypedLines(QString &text, int width, qsizetype *cursor)
{
    for (qsizetype start = 0;;) {
        const qsizetype end = TypedLineEnd(text, start);
        bool atBlank = false;
        const qsizetype at = LineBreakPosition(QStringView(text).mid(start, end - start), width, &atBlank);
        if (at < 0) {
            if (end == text.size())
                return;
            start = end + 1;
            continue;
        }
        if (atBlank) {
            text[start + at] = QLatin1Char('\n');
        } else {
            text.insert(start + at, QLatin1Char('\n'));
            if (start + at < *cursor)
                ++*cursor;
        }
        start += at + 1;
    }
}

// The lengths of what two texts have alike at their start and, after it, at their end.
void SameTypedEnds(const QString &a, const QString &b, qsizetype *head, qsizetype *tail)
{
    const qsizetype shorter = std::min(a.size(), b.size());
    *head = 0;
    while (*head < shorter && a[*head] == b[*head])
        ++*head;
    *tail = 0;
    while (*tail < shorter - *head && a[a.size() - 1 - *tail] == b[b.size() - 1 - *tail])
        ++*tail;
}

// The text cursor of a memo, a QPlainTextEdit or a QTextEdit.
QTextCursor MemoTextCursor(const QWidget *memo)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(memo))
        return plain->textCursor();
    return static_cast<const QTextEdit *>(memo)->textCursor();
}

void SetMemoTextCursor(QWidget *memo, const QTextCursor &cursor)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(memo))
        plain->setTextCursor(cursor);
    else
        static_cast<QTextEdit *>(memo)->setTextCursor(cursor);
}

qsizetype TypedCharacters(const QString &text) { return text.size() - text.count(QLatin1Char('\n')); }

// The limits of a memo of a file's lines. A wrapping memo's lines are those BrokenTextLines
// makes of its text, as the file gets them; maxCharacters 0 is no limit of characters.
struct MemoLineLimits {
    int maxLines = 0;
    int lineLength = 0;
    int maxCharacters = 0;
    bool wrapped = false;
};

// Judges each change of the memo against the text before it (kept here): the change the
// document reports says where the user's text went in.
class TypedMemoLines : public QObject {
public:
    TypedMemoLines(QWidget *memo, QTextDocument *document, const MemoLineLimits &limits)
        : QObject(memo), m_memo(memo), m_document(document), m_limits(limits), m_text(document->toPlainText())
    {
        setObjectName(QLatin1String(MemoLinesName));
        connect(document, &QTextDocument::contentsChange, this, [this](int position, int, int added) {
            if (!m_busy)
                m_change = {m_change.position == -1 ? position : -2, added};
        });
        if (auto *plain = qobject_cast<QPlainTextEdit *>(memo))
            connect(plain, &QPlainTextEdit::textChanged, this, &TypedMemoLines::check);
        else if (auto *rich = qobject_cast<QTextEdit *>(memo))
            connect(rich, &QTextEdit::textChanged, this, &TypedMemoLines::check);
    }
    // What the user meets typing into an empty memo: the characters of a wrapping memo, else
    // the length of a line.
    int limit() const { return m_limits.wrapped ? m_limits.maxCharacters : m_limits.lineLength; }

private:
    struct Change {
        qsizetype position = -1; // -2: more than one before the text was told
        qsizetype added = 0;
    };

    qsizetype lineCount(const QString &text) const
    {
        return m_limits.wrapped ? BrokenTextLines(text, m_limits.lineLength).size() : text.count(QLatin1Char('\n')) + 1;
    }

    void check()
    {
        if (m_busy)
            return;
        const QString text = m_document->toPlainText();
        const Change change = std::exchange(m_change, Change{});
        // setPlainText leaves no undo step: the program's text is taken as it is.
        if (!m_document->isUndoAvailable() || change.position == -1 || text == m_text) {
            m_text = text;
            return;
        }
        qsizetype position = change.position;
        qsizetype added = change.added;
        qsizetype removed = m_text.size() - text.size() + added;
        const bool reported = position >= 0 && added >= 0 && position + added <= text.size() && removed >= 0
                              && position + removed <= m_text.size()
                              && QStringView(text).left(position) == QStringView(m_text).left(position)
                              && QStringView(text).mid(position + added) == QStringView(m_text).mid(position + removed);
        if (!reported) {
            // The document's counts can take in the end of the text: what differs instead.
            qsizetype same = 0;
            SameTypedEnds(text, m_text, &position, &same);
            added = text.size() - position - same;
            removed = m_text.size() - position - same;
        }
        // Refused: the text before, with what the change replaced selected again (a deleted
        // text is put back before the cursor).
        const auto refuse = [&] { takeBack(position, position + removed); };

        QString result = text;
        qsizetype cursor = position + added;
        if (!m_limits.wrapped) {
            const qsizetype start = TypedLineStart(text, position);
            const qsizetype oldEnd = TypedLineEnd(m_text, position + removed);
            const qsizetype longestBefore = LongestTypedLine(QStringView(m_text).mid(start, oldEnd - start));
            const int width = int(std::max<qsizetype>(m_limits.lineLength, longestBefore));
            const QStringView inserted = QStringView(text).mid(position, added);
            const bool oneCharacter = inserted != u"\n"
                                      && (added == 1 || (added == 2 && inserted[0].isHighSurrogate()));
            if (oneCharacter) {
                // A typed character: the line stops at its end.
                if (TypedLineEnd(text, position) - start > width)
                    refuse();
                else
                    m_text = text;
                return;
            }
            const qsizetype end = TypedLineEnd(text, position + added);
            QString region = text.mid(start, end - start);
            cursor -= start;
            BreakTypedLines(region, width, &cursor);
            result = text.left(start) + region + text.mid(end);
            cursor += start;
        }
        const qsizetype allowedLines = std::max(qsizetype(m_limits.maxLines), lineCount(m_text));
        qsizetype lines = lineCount(result);
        while (lines > allowedLines && result.endsWith(QLatin1Char('\n'))) {
            result.chop(1);
            --lines;
        }
        const bool tooLong = m_limits.maxCharacters > 0
                             && TypedCharacters(result)
                                    > std::max(qsizetype(m_limits.maxCharacters), TypedCharacters(m_text));
        if (lines > allowedLines || tooLong) {
            refuse();
        } else {
            cursor = std::min(cursor, result.size());
            settle(result, cursor, cursor);
        }
    }

    // Puts back the text before the user's change. A change that is an undo step of its own
    // is undone and leaves no step behind, so that the user's next undo takes back the change
    // before it; one merged into the steps before (keys typed in a row) is reverted in its step.
    void takeBack(qsizetype anchor, qsizetype cursor)
    {
        m_busy = true;
        m_document->undo();
        const bool undone = m_document->toPlainText() == m_text;
        if (undone)
            m_document->clearUndoRedoStacks(QTextDocument::RedoStack);
        else
            m_document->redo();
        m_busy = false;
        if (undone)
            select(anchor, cursor);
        else
            settle(m_text, anchor, cursor);
    }

    void select(qsizetype anchor, qsizetype cursor)
    {
        QTextCursor user = MemoTextCursor(m_memo);
        user.setPosition(int(anchor));
        user.setPosition(int(cursor), QTextCursor::KeepAnchor);
        SetMemoTextCursor(m_memo, user);
    }

    // Makes the memo's text `wanted`, in the undo step of the user's change, with the cursor
    // at `cursor` (a selection from `anchor`).
    void settle(const QString &wanted, qsizetype anchor, qsizetype cursor)
    {
        const QString text = m_document->toPlainText();
        m_text = wanted;
        if (text == wanted)
            return;
        qsizetype head = 0;
        qsizetype tail = 0;
        SameTypedEnds(text, wanted, &head, &tail);
        m_busy = true;
        QTextCursor edit(m_document);
        edit.setPosition(int(head));
        edit.setPosition(int(text.size() - tail), QTextCursor::KeepAnchor);
        edit.joinPreviousEditBlock();
        const QString replacement = wanted.mid(head, wanted.size() - head - tail);
        if (replacement.isEmpty())
            edit.removeSelectedText();
        else
            edit.insertText(replacement);
        edit.endEditBlock();
        select(anchor, cursor);
        m_busy = false;
    }

    QWidget *m_memo;
    QTextDocument *m_document;
    MemoLineLimits m_limits;
    QString m_text;
    Change m_change;
    bool m_busy = false;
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

void LimitTypedLines(QPlainTextEdit *memo, int maxLines, int maxLineLength)
{
    if (memo)
        new TypedMemoLines(memo, memo->document(), {maxLines, maxLineLength, 0, false});
}

void LimitTypedWrappedLines(QTextEdit *memo, int maxLines, int lineLength, int maxCharacters)
{
    if (memo)
        new TypedMemoLines(memo, memo->document(), {maxLines, lineLength, maxCharacters, true});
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
        if (const auto *lines = dynamic_cast<const TypedMemoLines *>(
                field->findChild<QObject *>(QLatin1String(MemoLinesName), Qt::FindDirectChildrenOnly)))
            return lines->limit();
    }
    return 0;
}

QList<QWidget *> TypedLengthLimitedFields(const QWidget *window)
{
    return WidgetsWhere(window, [](const QWidget *widget) { return TypedLengthLimit(widget) > 0; });
}
