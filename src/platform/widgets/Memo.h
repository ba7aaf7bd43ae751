#pragma once
// Every multi-line field of the program is a TMemo, a QTextEdit or QPlainTextEdit that takes
// only plain text from a paste, a drop or a selection paste: a mime data without text (a
// clipboard whose owner has gone, one holding only an image) puts nothing in. Qt 6.4 reads
// the first format of whatever it is handed, also of a clipboard that offers none, and that
// read ends the program.
//
//   USERBLOCK = new TMemo<QPlainTextEdit>(this);

#include <QPlainTextEdit>
#include <QTextEdit>

class QMimeData;

template <typename Edit>
class TMemo : public Edit {
public:
    using Edit::Edit;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
extern template class TMemo<QTextEdit>;
extern template class TMemo<QPlainTextEdit>;

// Whether field is a TMemo.
bool IsMemo(const QWidget *field);
