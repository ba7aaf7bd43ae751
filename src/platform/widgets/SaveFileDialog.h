#pragma once
// Every "save as" question of the program goes through AskSaveFileName. The program shows
// a QFileDialog; tests install an answerer that records the question and answers with a
// path or with nothing (cancelled).

#include <QList>
#include <QString>
#include <deque>
#include <functional>

class QWidget;

struct SaveFileRequest {
    QString caption;
    QString suggestedPath; // folder + default file name
    QString filter;        // "PDF file (*.pdf)"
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
