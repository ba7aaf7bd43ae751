// Project information dialog.

#include "UserInfo.h"

#include "FileDrive.h"
#include "FileTextEntry.h"
#include "Messages.h"
#include "TypedLength.h"
#include "VarDrive.h"
#include "Win1252.h"
#include "ZorShared.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

// Set at every show and cleared only by OKBTNClick, so any other way of closing (Cancel, the close
// box, Escape) leaves it set and EditProjectInformation reports a cancel.
bool ProjectInfoCancelled = false;
bool ProjectInfoViewOnly = false;
TUserInformation *UserInformation = nullptr;

// Builds the two name edits, the line memo and three buttons. Accept and Close share one slot, and
// showEvent decides which pair of buttons is visible.
TUserInformation::TUserInformation(QWidget *parent)
    : QDialog(parent)
    , ProjectName(new QLineEdit(this))
    , username(new QLineEdit(this))
    , USERBLOCK(new TFileTextMemo<QPlainTextEdit>(Win1252FileText(ProjectFileKind), this))
    , F3OK(new QPushButton(tr("&Accept"), this))
    , ESCCANCEL(new QPushButton(tr("&Cancel"), this))
    , CloseB(new QPushButton(tr("&Close"), this))
{
    setWindowTitle(QStringLiteral("Project Information"));
    setObjectName(QStringLiteral("UserInformation"));
    ProjectName->setObjectName(QStringLiteral("ProjectName"));
    username->setObjectName(QStringLiteral("username"));
    USERBLOCK->setObjectName(QStringLiteral("USERBLOCK"));
    // The names and lines go into project and backup files: Windows-1252, a name a line.
    LimitToFileText(ProjectName, {&RefusedProjectNameCharacters, ProjectFileKind});
    LimitToFileText(username, {&RefusedProjectNameCharacters, ProjectFileKind});
    // The memo's lines are the file's lines, as many and as long as a project file gives
    // back: fixed pitch, unwrapped, 20 lines of 80 characters in view.
    USERBLOCK->setLineWrapMode(QPlainTextEdit::NoWrap);
    USERBLOCK->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    USERBLOCK->setTabChangesFocus(true);
    // Caps what can be typed at ProjectInfoLineCount lines of ProjectInfoLineLength characters
    // each; text the program sets through FillProjectInformationForm is not cut.
    LimitTypedLines(USERBLOCK, ProjectInfoLineCount, ProjectInfoLineLength);
    // Room for the scroll bars too, which a longer text the program shows brings.
    const QFontMetrics memoMetrics(USERBLOCK->font());
    // Both sides together: the document margin rounded up plus the frame width, doubled.
    const int memoMargins = 2 * (int(std::ceil(USERBLOCK->document()->documentMargin())) + USERBLOCK->frameWidth());
    // The width holds one more 'M' than the line length, so with a line length of 80 it is the
    // advance of 81 'M's, plus margins and the vertical scroll bar. The height holds
    // ProjectInfoLineCount lines plus margins and the horizontal scroll bar.
    USERBLOCK->setMinimumSize(memoMetrics.horizontalAdvance(QString(ProjectInfoLineLength + 1, u'M')) + memoMargins
                                  + USERBLOCK->verticalScrollBar()->sizeHint().width(),
                              memoMetrics.lineSpacing() * ProjectInfoLineCount + memoMargins
                                  + USERBLOCK->horizontalScrollBar()->sizeHint().height());
    F3OK->setToolTip(QStringLiteral("Accept user information"));
    ESCCANCEL->setToolTip(QStringLiteral("Discard changes"));
    CloseB->setToolTip(QStringLiteral("Close user information screen"));
    // Enter in either name edit presses Accept.
    F3OK->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Project Name"), this), ProjectName);
    form->addRow(new QLabel(QStringLiteral("User Name"), this), username);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(F3OK);
    buttons->addWidget(ESCCANCEL);
    buttons->addWidget(CloseB);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Information"), this));
    layout->addWidget(USERBLOCK);
    layout->addLayout(buttons);

    connect(F3OK, &QPushButton::clicked, this, &TUserInformation::OKBTNClick);
    // Close reaches the same slot as Accept; in view-only mode OKBTNClick skips both the check and
    // the store.
    connect(CloseB, &QPushButton::clicked, this, &TUserInformation::OKBTNClick);
    connect(ESCCANCEL, &QPushButton::clicked, this, &TUserInformation::CANCELClick);
}

// Joins the project's lines with newlines, so block i of the memo is line i of ProjectInfoLines.
// The cursor goes to the start so the view opens at the first line, not the last.
void TUserInformation::FillProjectInformationForm()
{
    QStringList lines;
    for (const INFO_REC &line : ProjectInfoLines)
        lines << line.LINE;
    USERBLOCK->setPlainText(lines.join(QLatin1Char('\n')));
    USERBLOCK->moveCursor(QTextCursor::Start);
    ProjectName->setText(CurrentProjectName);
    username->setText(CurrentUserName);
}

bool TUserInformation::StoreProjectInformation()
{
    const QStringList memo = USERBLOCK->toPlainText().split(QLatin1Char('\n'));
    // Compares before anything is overwritten, so the result reports a real change only.
    bool changed = CurrentProjectName != ProjectName->text() || CurrentUserName != username->text();
    for (int i = 0; i < ProjectInfoLineCount; ++i) {
        const QString line = i < memo.size() ? memo[i] : QString();
        changed = changed || ProjectInfoLines[size_t(i)].LINE != line;
        ProjectInfoLines[size_t(i)].LINE = line;
    }
    CurrentProjectName = ProjectName->text();
    CurrentUserName = username->text();
    return changed;
}

// Refills the form at every show, so edits left by an earlier cancel are dropped. The flag is set
// before the dialog appears so that only an accepting click can clear it.
void TUserInformation::showEvent(QShowEvent *event)
{
    ProjectInfoCancelled = true;
    FillProjectInformationForm();
    F3OK->setVisible(!ProjectInfoViewOnly);
    ESCCANCEL->setVisible(!ProjectInfoViewOnly);
    CloseB->setVisible(ProjectInfoViewOnly);
    // Viewing only: nothing can be changed, so Close has nothing to store.
    ProjectName->setReadOnly(ProjectInfoViewOnly);
    username->setReadOnly(ProjectInfoViewOnly);
    USERBLOCK->setReadOnly(ProjectInfoViewOnly);
    setWindowTitle(QStringLiteral("Project Information"));
    QDialog::showEvent(event);
}

// Shows the message ReadAsSectionHeaderText builds from the trimmed text, focuses the entry and
// returns false. The first entry IsProjectSectionName matches wins, checking the project name,
// then the user name, then the memo lines in order.
bool TUserInformation::checkSectionNames()
{
    const auto refuse = [](QWidget *entry, const QString &text) {
        ShowMessageDialog(ReadAsSectionHeaderText(TrimText(text), ProjectFileKind), MessageKind::Error,
                          MessageButton::Ok);
        entry->setFocus();
        return false;
    };
    for (QLineEdit *name : {ProjectName, username}) {
        if (IsProjectSectionName(name->text()))
            return refuse(name, name->text());
    }
    const QStringList memo = USERBLOCK->toPlainText().split(QLatin1Char('\n'));
    // Only the lines StoreProjectInformation keeps are checked.
    for (int i = 0; i < ProjectInfoLineCount && i < memo.size(); ++i) {
        if (IsProjectSectionName(memo[i])) {
            // Puts the cursor at the end of the matching line, so the memo opens on it when refuse
            // gives it focus.
            QTextCursor line(USERBLOCK->document()->findBlockByNumber(i));
            line.movePosition(QTextCursor::EndOfBlock);
            USERBLOCK->setTextCursor(line);
            return refuse(USERBLOCK, memo[i]);
        }
    }
    return true;
}

void TUserInformation::OKBTNClick()
{
    // Viewing only: nothing can be changed, so there is nothing to judge.
    if (!ProjectInfoViewOnly && !checkSectionNames())
        return;
    ProjectInfoCancelled = false;
    // ProjectModified is set only when something differs, so accepting an unchanged form leaves
    // the project unmodified.
    if (!ProjectInfoViewOnly && StoreProjectInformation())
        ProjectModified = true;
    accept();
}

void TUserInformation::CANCELClick()
{
    ProjectInfoCancelled = true;
    reject();
}

bool EditProjectInformation(QWidget *parent)
{
    // Clears view-only first so the shown dialog is editable. It uses the shared instance when the
    // main window made one, otherwise a temporary dialog. The result comes from the flag, not from
    // exec's return value.
    ProjectInfoViewOnly = false;
    if (UserInformation) {
        UserInformation->exec();
    } else {
        TUserInformation dialog(parent);
        dialog.exec();
    }
    return !ProjectInfoCancelled;
}
