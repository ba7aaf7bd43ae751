#pragma once
// Every "save as" question of the program goes through AskSaveFileName and every "open"
// question through AskOpenFileName. The program shows a QFileDialog; tests install an
// answerer that records the question and answers with a path or with nothing (cancelled).
// A save asks one question before it replaces a file, about the file it writes: the caller's
// own, or the dialog's when the request names the file written (SaveFileRequest::writtenFile).

#include <QList>
#include <QString>
#include <deque>
#include <functional>

class QWidget;

struct SaveFileRequest {
    QString caption;
    QString suggestedPath; // folder + default file name
    QString filter;        // "PDF file (*.pdf)"
    // The file written for a chosen name (a report export adds its format's extension). Given
    // it, the dialog asks before it replaces that file, and only then; without it the dialog
    // asks nothing: the caller asks its own question about the file it makes of the name, or
    // none.
    std::function<QString(const QString &chosen)> writtenFile = {};
};

// Returns the chosen path, empty when the user cancelled.
using SaveFileHandler = std::function<QString(QWidget *parent, const SaveFileRequest &request)>;

QString AskSaveFileName(QWidget *parent, const SaveFileRequest &request);
// Installs a handler and returns the previous one; an empty handler restores the dialog.
SaveFileHandler SetSaveFileHandler(SaveFileHandler handler);

class ScopedSaveFileAnswerer {
public:
    ScopedSaveFileAnswerer();
    ~ScopedSaveFileAnswerer();
    ScopedSaveFileAnswerer(const ScopedSaveFileAnswerer &) = delete;
    ScopedSaveFileAnswerer &operator=(const ScopedSaveFileAnswerer &) = delete;

    // Queued answers; an empty path cancels. With the queue empty the question is cancelled.
    void answer(const QString &path) { m_answers.push_back(path); }
    const QList<SaveFileRequest> &requests() const { return m_requests; }

private:
    SaveFileHandler m_previous;
    std::deque<QString> m_answers;
    QList<SaveFileRequest> m_requests;
};

// --- Open dialogs ---------------------------------------------------------------------

struct OpenFileRequest {
    QString caption;
    QString folder;  // initial folder, empty: the dialog's own choice
    QString filter;  // "K730 Program Files (*.K730Proj)"
    QString fileName; // the name field's first text ("*.K7M"), empty: none
};

using OpenFileHandler = std::function<QString(QWidget *parent, const OpenFileRequest &request)>;

// Returns the chosen existing file, empty when the user cancelled.
QString AskOpenFileName(QWidget *parent, const OpenFileRequest &request);
OpenFileHandler SetOpenFileHandler(OpenFileHandler handler);

// Filters written as "Text (*.a;*.b)|*.a;*.b|Other (*.c)|*.c|" become
// "Text (*.a *.b);;Other (*.c)": the patterns after each "|" in the form Qt reads.
QString QtFileFilter(const QString &pipeFilter);

class ScopedOpenFileAnswerer {
public:
    ScopedOpenFileAnswerer();
    ~ScopedOpenFileAnswerer();
    ScopedOpenFileAnswerer(const ScopedOpenFileAnswerer &) = delete;
    ScopedOpenFileAnswerer &operator=(const ScopedOpenFileAnswerer &) = delete;

    // Queued answers; an empty path cancels. With the queue empty the question is cancelled.
    void answer(const QString &path) { m_answers.push_back(path); }
    const QList<OpenFileRequest> &requests() const { return m_requests; }

private:
    OpenFileHandler m_previous;
    std::deque<QString> m_answers;
    QList<OpenFileRequest> m_requests;
};

// --- Where the dialogs start ------------------------------------------------------------

// The folder of the last path a file dialog was answered with in this run (empty before).
QString LastDialogFolder();
// Remembers the folder of path (a file or a folder) as the last one used; empty forgets it.
void RememberDialogFolder(const QString &path);
