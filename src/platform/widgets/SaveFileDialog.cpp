#include "SaveFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// A save dialog that asks before replacing the file the caller writes, not the name typed:
// typed "X", a report export writes "X.pdf". Its own question would be about "X", and the
// callers with a question of their own would ask twice.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget *parent, const SaveFileRequest &request)
        : QFileDialog(parent, request.caption, request.suggestedPath, request.filter)
        , m_writtenFile(request.writtenFile)
    {
        setSupportedSchemes({QStringLiteral("file")});
        setAcceptMode(AcceptSave);
        setFileMode(AnyFile);
        setOption(DontConfirmOverwrite);
        // The question comes from accept(), which a desktop's own dialog passes by.
        if (m_writtenFile)
            setOption(DontUseNativeDialog);
    }

    void accept() override
    {
        const QString chosen = selectedFiles().value(0);
        // A folder typed is opened by the dialog, not written.
        if (m_writtenFile && !chosen.isEmpty() && !QFileInfo(chosen).isDir()) {
            const QFileInfo written(m_writtenFile(chosen));
            if (written.exists()
                && QMessageBox::warning(this, windowTitle(),
                                        QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                            .arg(written.fileName()),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                       != QMessageBox::Yes)
                return;
        }
        QFileDialog::accept();
    }

private:
    std::function<QString(const QString &)> m_writtenFile;
};

QString ShowSaveFileDialog(QWidget *parent, const SaveFileRequest &request)
{
    SaveFileDialog dialog(parent, request);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

SaveFileHandler &Handler()
{
    static SaveFileHandler handler;
    return handler;
}

OpenFileHandler &OpenHandler()
{
    static OpenFileHandler handler;
    return handler;
}

// Answers from a queue and records every request; an empty queue cancels.
template <typename Request>
QString TakeAnswer(std::deque<QString> &answers, QList<Request> &requests, const Request &request)
{
    requests.append(request);
    if (answers.empty())
        return QString();
    QString path = answers.front();
    answers.pop_front();
    return path;
}

QString &LastFolder()
{
    static QString folder;
    return folder;
}

QString Remembered(const QString &path)
{
    if (!path.isEmpty())
        RememberDialogFolder(path);
    return path;
}

} // namespace

QString LastDialogFolder()
{
    return LastFolder();
}

void RememberDialogFolder(const QString &path)
{
    if (path.isEmpty()) {
        LastFolder().clear();
        return;
    }
    const QFileInfo info(path);
    LastFolder() = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

QString AskSaveFileName(QWidget *parent, const SaveFileRequest &request)
{
    const SaveFileHandler &handler = Handler();
    return Remembered(handler ? handler(parent, request) : ShowSaveFileDialog(parent, request));
}

SaveFileHandler SetSaveFileHandler(SaveFileHandler handler)
{
    SaveFileHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

ScopedSaveFileAnswerer::ScopedSaveFileAnswerer()
{
    m_previous = SetSaveFileHandler([this](QWidget *, const SaveFileRequest &request) {
        return TakeAnswer(m_answers, m_requests, request);
    });
}

ScopedSaveFileAnswerer::~ScopedSaveFileAnswerer() { SetSaveFileHandler(std::move(m_previous)); }

QString AskOpenFileName(QWidget *parent, const OpenFileRequest &request)
{
    const OpenFileHandler &handler = OpenHandler();
    if (handler)
        return Remembered(handler(parent, request));
    // A name after the folder becomes the name field's first text.
    QString start = request.folder;
    if (!request.fileName.isEmpty())
        start = (start.isEmpty() ? request.fileName : start + QLatin1Char('/') + request.fileName);
    return Remembered(QFileDialog::getOpenFileName(parent, request.caption, start, request.filter));
}

OpenFileHandler SetOpenFileHandler(OpenFileHandler handler)
{
    OpenFileHandler previous = std::move(OpenHandler());
    OpenHandler() = std::move(handler);
    return previous;
}

QString QtFileFilter(const QString &pipeFilter)
{
    // Qt takes the patterns from the description's last parentheses, separated by blanks: a
    // ";" there would make "*.a;*.b" one pattern that matches no file.
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList cleaned;
        for (const QString &pattern : patterns) {
            if (!pattern.trimmed().isEmpty())
                cleaned << pattern.trimmed();
        }
        if (!cleaned.isEmpty()) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (description.endsWith(QLatin1Char(')')) && open >= 0)
                description = description.left(open).trimmed();
            description += QStringLiteral(" (") + cleaned.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

ScopedOpenFileAnswerer::ScopedOpenFileAnswerer()
{
    m_previous = SetOpenFileHandler([this](QWidget *, const OpenFileRequest &request) {
        return TakeAnswer(m_answers, m_requests, request);
    });
}

ScopedOpenFileAnswerer::~ScopedOpenFileAnswerer() { SetOpenFileHandler(std::move(m_previous)); }
