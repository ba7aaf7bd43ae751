#pragma once
// Entries whose texts go into one of the program's text files take only what the file gives
// back. A character the file's rule refuses is refused as it is typed, pasted, dropped or
// committed by an input method (a pasted, dropped or composed text holding one is refused
// whole), and once that input is handled the user is told which characters in one
// information box: '"Ω" and "✓" cannot be saved in a project file.'. A text the program sets
// is not judged.
//
//   LimitToFileText(ProjectName, Win1252FileText(QStringLiteral("project file")));
//   LimitTypedLength(ProjectName, 60);          // after: it keeps this rule judging the text
//   USERBLOCK = new TFileTextMemo<QPlainTextEdit>(Win1252FileText(...), this);

#include "Memo.h"

#include <QList>
#include <QString>

class QLineEdit;

struct FileTextRule {
    // The characters of a text that the file cannot give back, each once, in order.
    QString (*refusedOf)(QStringView text) = nullptr;
    // The kind of file, named in the message ("project file").
    QString fileKind;
};
// The rule of a Windows-1252 text file: what Windows-1252 cannot hold.
FileTextRule Win1252FileText(const QString &fileKind);

// A line entry. Install it before LimitTypedLength, which keeps it judging the text.
void LimitToFileText(QLineEdit *edit, const FileTextRule &rule);

// A memo, QTextEdit or QPlainTextEdit, refusing like the entries.
template <typename Memo>
class TFileTextMemo : public TMemo<Memo> {
public:
    explicit TFileTextMemo(const FileTextRule &rule, QWidget *parent = nullptr);
    const FileTextRule &fileTextRule() const { return m_rule; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    FileTextRule m_rule;
};
extern template class TFileTextMemo<QTextEdit>;
extern template class TFileTextMemo<QPlainTextEdit>;

// The rule of a field; nullptr for a field without one.
const FileTextRule *FileTextRuleOf(const QWidget *field);
// The fields with a rule under window, or in every widget of the program when window is null.
QList<QWidget *> FileTextFields(const QWidget *window = nullptr);
