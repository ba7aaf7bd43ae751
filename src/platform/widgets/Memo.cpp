#include "Memo.h"

#include <QMimeData>

namespace {

// The text a paste or drop brings; empty when it brings none.
QString InsertedText(const QMimeData *source)
{
    return source && source->hasText() ? source->text() : QString();
}

} // namespace

template <typename Edit>
bool TMemo<Edit>::canInsertFromMimeData(const QMimeData *source) const
{
    return !InsertedText(source).isEmpty();
}

template <typename Edit>
void TMemo<Edit>::insertFromMimeData(const QMimeData *source)
{
    // Qt gets a mime data of our own holding the text alone: it never reads a source that
    // offers no format, nor one whose clipboard owner goes while it reads.
    const QString text = InsertedText(source);
    if (text.isEmpty())
        return;
    QMimeData plain;
    plain.setText(text);
    Edit::insertFromMimeData(&plain);
}

template class TMemo<QTextEdit>;
template class TMemo<QPlainTextEdit>;

bool IsMemo(const QWidget *field)
{
    return dynamic_cast<const TMemo<QTextEdit> *>(field) || dynamic_cast<const TMemo<QPlainTextEdit> *>(field);
}
