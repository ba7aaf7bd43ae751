#pragma once
// The questions a save asks over a file that is there already, as a user meets them: the
// program's own file dialog gets the name typed into its name field and its Save button
// pressed, and every message box that comes up, in the dialog or after it, is the program's
// real one, read and answered No (or Cancel).

#include "FileDialogListing.h"
#include "KeyInput.h"
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

// For its lifetime every message of the program is a real message box, in place of a test's
// answerer.
class ScopedRealMessageBoxes {
public:
    ScopedRealMessageBoxes() : m_previous(SetMessageHandler(&ShowMessageBox)) {}
    ~ScopedRealMessageBoxes() { SetMessageHandler(std::move(m_previous)); }
    ScopedRealMessageBoxes(const ScopedRealMessageBoxes &) = delete;
    ScopedRealMessageBoxes &operator=(const ScopedRealMessageBoxes &) = delete;

private:
    MessageHandler m_previous;
};

struct SaveDialogRun {
    int dialogs = 0;       // file dialogs shown
    QStringList questions; // the text of every message box, in order
};

// Runs command, which asks for a file to save. Its file dialog is moved to folder, typed is
// typed into its name field and Save pressed; a dialog still open after a question has been
// answered is cancelled. Every message box is answered No, else Cancel, else OK.
inline SaveDialogRun RunSaveDialog(const std::function<void()> &command, const QString &folder, const QString &typed)
{
    const ScopedRealFileDialogs dialogs;
    const ScopedRealMessageBoxes boxes;
    SaveDialogRun run;
    QPointer<QWidget> handled;       // the modal window acted on last
    QPointer<QFileDialog> saved;     // the dialog whose Save was pressed
    QObject owner;                   // the timer goes with the call
    auto *timer = new QTimer(&owner);
    timer->setInterval(5);
    // Buttons are clicked from the event loop: a click opens a question, and a timer's tick
    // does not come again while it is handled.
    const auto clickLater = [](QAbstractButton *button) {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    };
    QObject::connect(timer, &QTimer::timeout, &owner, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == handled)
            return;
        handled = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            run.questions << box->text();
            for (const auto answer : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
                if (QAbstractButton *button = box->button(answer)) {
                    clickLater(button);
                    return;
                }
            }
            ADD_FAILURE() << "a message box without No, Cancel or OK: " << box->text().toStdString();
            QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        if (dialog == saved) {
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        ++run.dialogs;
        saved = dialog;
        dialog->setDirectory(folder);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QAbstractButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!name || !save) {
            ADD_FAILURE() << "no name field or Save button in the file dialog";
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        FocusField(name);
        name->selectAll();
        TypeText(name, typed);
        EXPECT_EQ(name->text(), typed);
        clickLater(save);
    });
    timer->start();
    command();
    return run;
}

struct SaveOverCase {
    const char *command;
    std::function<void()> run; // asks for a file to save
    QString existing;          // the file there already (in the folder), to stay as it is
    QString typed;             // typed into the dialog's name field
    QStringList questions;     // every question it asks, in order
};

// Each command's save over its existing file asks exactly its questions, each answered No or
// Cancel, and leaves the file as it was.
inline void ExpectSaveQuestions(const QString &folder, const std::vector<SaveOverCase> &cases)
{
    for (const SaveOverCase &c : cases) {
        SCOPED_TRACE(c.command);
        const QString existing = folder + u'/' + c.existing;
        const QByteArray content = "there before " + c.existing.toUtf8();
        {
            QFile file(existing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        const SaveDialogRun run = RunSaveDialog(c.run, folder, c.typed);
        EXPECT_EQ(run.dialogs, 1);
        EXPECT_EQ(run.questions.join(QStringLiteral(" | ")).toStdString(),
                  c.questions.join(QStringLiteral(" | ")).toStdString());
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == content) << "the file was replaced";
    }
}
