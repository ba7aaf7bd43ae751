#include "SaveFileDialog.h"

#include <QFileDialog>

namespace {

QString ShowSaveFileDialog(QWidget *parent, const SaveFileRequest &request)
{
    return QFileDialog::getSaveFileName(parent, request.caption, request.suggestedPath, request.filter);
}

SaveFileHandler &Handler()
{
    static SaveFileHandler handler;
    return handler;
}

} // namespace

QString AskSaveFileName(QWidget *parent, const SaveFileRequest &request)
{
    const SaveFileHandler &handler = Handler();
    return handler ? handler(parent, request) : ShowSaveFileDialog(parent, request);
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
        m_requests.append(request);
        if (m_answers.empty())
            return QString();
        QString path = m_answers.front();
        m_answers.pop_front();
        return path;
    });
}

ScopedSaveFileAnswerer::~ScopedSaveFileAnswerer() { SetSaveFileHandler(std::move(m_previous)); }
