#pragma once
// The "Report Information" dialog: a comment text of up to 1600 characters that the reports
// of the real-time screens print. The text lives in ReportInfo (ReportInfo.h) as long as the
// program runs; every way of closing keeps what the memo holds. A screen opens it from a
// command of its own, whose caption and shortcut it chooses:
//
//   QAction *info = ReportInformationCommand(this, QStringLiteral("Trend Information"),
//                                            QKeySequence(Qt::ALT | Qt::Key_I));
//   menu->addAction(info);                       // edits the text
//   ... ReportInfoLines() when the report is filled.

#include "ReportInfo.h"

#include <QDialog>

class QAction;
class QKeySequence;
class QPlainTextEdit;
class QPushButton;

class TUserInformation2 : public QDialog {
    Q_OBJECT
public:
    explicit TUserInformation2(QWidget *parent = nullptr);

    // The window title of every show; "Report Information" unless a screen sets its own.
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    void FormShow();
    void OKBTNClick();   // "&Accept" and "&Close"
    void CANCELClick();  // "&Cancel": closes, the memo keeps what it holds

    QPlainTextEdit *USERBLOCK = nullptr;
    QPushButton *F3OK = nullptr;
    QPushButton *ESCCANCEL = nullptr;
    QPushButton *CloseB = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QString m_caption;
};

// The one dialog, created on first use with the given parent (then kept).
TUserInformation2 *UserInformation2(QWidget *parent = nullptr);
// Shows it modally: editable, or with ReportInfo.ReportInfoReadOnly set only to read.
void ShowReportInformation(QWidget *parent, const QString &caption = QString());
// A command that opens the dialog for editing (ReportInfoReadOnly cleared first); caption and
// shortcut are the screen's.
QAction *ReportInformationCommand(QWidget *owner, const QString &caption, const QKeySequence &shortcut);
