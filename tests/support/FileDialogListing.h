#pragma once
// What a real file dialog lists: the command runs with the program's own dialog; once the
// folder has loaded the test reads the names in its file list and cancels it.

#include "SaveFileDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QThread>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

struct FileDialogListing {
    bool shown = false;
    QString caption;
    QStringList names; // sorted
};

// The names the dialog shows in folder (it is moved there when it started elsewhere), once
// at least expectedCount have come in or the folder stopped loading.
inline QStringList ListedNames(QFileDialog *dialog, const QString &folder, int expectedCount)
{
    if (QDir(dialog->directory()).absolutePath() != QDir(folder).absolutePath())
        dialog->setDirectory(folder);
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    if (!list || !list->model())
        return {QStringLiteral("<no file list>")};
    const auto names = [list] {
        QStringList found;
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            found << list->model()->index(row, 0, root).data().toString();
        found.sort();
        return found;
    };
    // The dialog reads the folder in a thread of its own.
    QDeadlineTimer deadline(20000);
    while (names().size() < expectedCount && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    // A name beyond the expected ones arrives with the same batch; give it a moment anyway.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return names();
}

// Runs command, which asks for a file; the first file dialog it shows is read and cancelled.
inline FileDialogListing ListFileDialog(const std::function<void()> &command, const QString &folder,
                                        int expectedCount)
{
    FileDialogListing listing;
    QObject owner; // the timer goes with the call, whether a dialog came or not
    auto *timer = new QTimer(&owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, &owner, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || listing.shown)
            return;
        timer->stop();
        listing.shown = true;
        listing.caption = dialog->windowTitle();
        listing.names = ListedNames(dialog, folder, expectedCount);
        dialog->reject();
    });
    timer->start();
    command();
    return listing;
}

// For its lifetime the program's own file dialogs answer, in place of a test's answerers.
class ScopedRealFileDialogs {
public:
    ScopedRealFileDialogs() : m_opens(SetOpenFileHandler({})), m_saves(SetSaveFileHandler({})) {}
    ~ScopedRealFileDialogs()
    {
        SetOpenFileHandler(std::move(m_opens));
        SetSaveFileHandler(std::move(m_saves));
    }
    ScopedRealFileDialogs(const ScopedRealFileDialogs &) = delete;
    ScopedRealFileDialogs &operator=(const ScopedRealFileDialogs &) = delete;

private:
    OpenFileHandler m_opens;
    SaveFileHandler m_saves;
};

struct FileDialogCase {
    const char *command;
    std::function<void()> run; // asks for a file
    QStringList listed;        // what its dialog lists in the folder, sorted
};

// Each command's real dialog, on folder, lists exactly its files.
inline void ExpectFileDialogListings(const QString &folder, const std::vector<FileDialogCase> &cases)
{
    const ScopedRealFileDialogs real;
    for (const FileDialogCase &c : cases) {
        SCOPED_TRACE(c.command);
        const FileDialogListing listing = ListFileDialog(c.run, folder, int(c.listed.size()));
        EXPECT_TRUE(listing.shown);
        EXPECT_EQ(listing.names, c.listed);
    }
}
