/*
 * A dialog that edits the project name, user name and information lines held in a TVarPlc model.
 * Each show the program asks for reloads the entries from the model. Accept checks that every text
 * can be written to the project file, copies the texts back cut to their lengths, and marks the
 * model modified if anything differs. Cancel, Escape and a refused close leave the model as it
 * was. The button, show and close handlers run through RunInfoDialogHandler, which turns an
 * escaping exception into an error message. m_cancelled is reset on each show and lets a cancelled
 * dialog close without the text check.
 */
#include "Userinfo_PLC.h"

#include "Messages.h"
#include "PlcSymbolEdit.h"
#include "TypedLength.h"
#include "Win1252.h"
#include "ZorShared.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <exception>

using namespace Plc;

// The shared dialog pointer, null until it is assigned.
TUserInformation_PLC *UserInformation_PLC = nullptr;

void RunInfoDialogHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        // The exception's what() text is decoded as local 8-bit text.
        ShowMessageDialog(QStringLiteral("EXCEPTION ERROR : ") + QString::fromLocal8Bit(error.what()), MessageKind::Error);
    } catch (...) {
        ShowMessageDialog(QStringLiteral("EXCEPTION ERROR : unknown exception"), MessageKind::Error);
    }
}

TUserInformation_PLC::TUserInformation_PLC(TVarPlc &model, QWidget *parent)
    : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("UserInformation_PLC"));
    setWindowTitle(QStringLiteral("PLC Project Information"));
    ProjectName = new QLineEdit(this);
    ProjectName->setObjectName(QStringLiteral("ProjectName"));
    // Each line edit refuses characters the file cannot hold and stops typing at the field's
    // stored length.
    LimitToFileText(ProjectName, PlcInfoTextRule());
    LimitTypedLength(ProjectName, ProjectNameLength);
    username = new QLineEdit(this);
    username->setObjectName(QStringLiteral("username"));
    LimitToFileText(username, PlcInfoTextRule());
    LimitTypedLength(username, UserNameLength);
    USERBLOCK = new TFileTextMemo<QTextEdit>(PlcInfoTextRule(), this);
    USERBLOCK->setObjectName(QStringLiteral("USERBLOCK"));
    USERBLOCK->setAcceptRichText(false);
    // A fixed-pitch font wrapped at the line length: the lines shown are the lines stored.
    USERBLOCK->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    USERBLOCK->setLineWrapMode(QTextEdit::FixedColumnWidth);
    USERBLOCK->setLineWrapColumnOrWidth(InfoLineLength);
    USERBLOCK->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    USERBLOCK->setTabChangesFocus(true);
    // A change that would leave a line beyond those Accept keeps, or more characters, is
    // refused whole: nothing typed is dropped later, nothing the memo had is cut.
    LimitTypedWrappedLines(USERBLOCK, InfoLineCount, InfoLineLength, PlcInfoMemoMaxCharacters);
    F3OK = new QPushButton(QStringLiteral("&Accept"), this);
    F3OK->setObjectName(QStringLiteral("F3OK"));
    F3OK->setToolTip(QStringLiteral("Accept user information"));
    F3OK->setDefault(true);
    ESCCANCEL = new QPushButton(QStringLiteral("&Cancel"), this);
    ESCCANCEL->setObjectName(QStringLiteral("ESCCANCEL"));
    ESCCANCEL->setToolTip(QStringLiteral("Discard changes"));

    auto *form = new QFormLayout;
    auto *projectLabel = new QLabel(QStringLiteral("PLC Logic Project Name"), this);
    projectLabel->setBuddy(ProjectName);
    auto *userLabel = new QLabel(QStringLiteral("User Name"), this);
    userLabel->setBuddy(username);
    form->addRow(projectLabel, ProjectName);
    form->addRow(userLabel, username);
    auto *memoLabel = new QLabel(QStringLiteral("Information"), this);
    memoLabel->setBuddy(USERBLOCK);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(F3OK);
    buttons->addWidget(ESCCANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(memoLabel);
    layout->addWidget(USERBLOCK, 1);
    layout->addLayout(buttons);
    // Room for a whole information line and the 20 lines.
    const QFontMetrics memoMetrics(USERBLOCK->font());
    // The width fits InfoLineLength + 2 'M' characters plus 24 pixels, and the height is twelve
    // line spacings.
    USERBLOCK->setMinimumSize(memoMetrics.horizontalAdvance(QString(InfoLineLength + 2, u'M')) + 24,
                              memoMetrics.lineSpacing() * 12);

    connect(F3OK, &QPushButton::clicked, this, [this] { RunInfoDialogHandler([this] { OKBTNClick(); }); });
    connect(ESCCANCEL, &QPushButton::clicked, this, [this] { RunInfoDialogHandler([this] { CANCELClick(); }); });
}

PlcProjectSections TUserInformation_PLC::sections() const
{
    // The memo is split into lines of InfoLineLength, so the checked lines are the same ones
    // Accept stores.
    return {ProjectName->text(), username->text(), BrokenTextLines(USERBLOCK->toPlainText(), InfoLineLength)};
}

QString TUserInformation_PLC::refusedText() const
{
    const PlcProjectSections texts = sections();
    // The project name is checked first, then the user name, then each information line. The first
    // text IsValidInfoText rejects is returned.
    for (const QString &text : QStringList{texts.projectName, texts.userName} + texts.infoLines) {
        if (!IsValidInfoText(text))
            return text;
    }
    // A default QString is null, which checkTexts reads as every text passing.
    return {};
}

bool TUserInformation_PLC::checkTexts()
{
    const QString refused = refusedText();
    if (refused.isNull())
        return true;
    // The error shows the first refused text, trimmed, through ReadAsSectionHeaderText for the PLC
    // file kind.
    ShowMessageDialog(ReadAsSectionHeaderText(refused.trimmed(), PlcFileKind), MessageKind::Error, MessageButton::Ok);
    return false;
}

void TUserInformation_PLC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for reloads the texts. A spontaneous show from the window
    // system keeps what the user has typed.
    if (!event->spontaneous())
        RunInfoDialogHandler([this] { FormShow(); });
}

void TUserInformation_PLC::FormShow()
{
    m_cancelled = false;
    USERBLOCK->clear();
    const auto &lines = m_model.PlcInfoLines;
    // When every line is empty the memo stays cleared rather than filled with line breaks.
    // Otherwise all lines are joined with newlines, trailing empty ones included.
    const bool anyLine = std::any_of(lines.begin(), lines.end(), [](const QString &line) { return !line.isEmpty(); });
    if (anyLine)
        USERBLOCK->setPlainText(QStringList(lines.begin(), lines.end()).join(QLatin1Char('\n')));
    USERBLOCK->moveCursor(QTextCursor::Start);
    ProjectName->setText(m_model.PlcProjectName);
    username->setText(m_model.PlcUserName);
    setWindowTitle(QStringLiteral("PLC Project Information"));
    USERBLOCK->setReadOnly(false);
    ProjectName->setFocus();
}

void TUserInformation_PLC::OKBTNClick()
{
    if (!checkTexts())
        return;
    // Lines past InfoLineCount are dropped, and each line and both names are cut to their lengths
    // before the comparison. Unchanged texts therefore do not mark the model modified.
    const QStringList memo = BrokenTextLines(USERBLOCK->toPlainText(), InfoLineLength);
    std::array<QString, InfoLineCount> lines;
    for (int i = 0; i < InfoLineCount && i < memo.size(); ++i)
        lines[size_t(i)] = memo[i].left(InfoLineLength);
    const QString project = ProjectName->text().left(ProjectNameLength);
    const QString user = username->text().left(UserNameLength);
    // Information that differs from the saved file is a change of the program's file.
    if (lines != m_model.PlcInfoLines || project != m_model.PlcProjectName || user != m_model.PlcUserName)
        m_model.PlcModified = true;
    m_model.PlcInfoLines = lines;
    m_model.PlcProjectName = project;
    m_model.PlcUserName = user;
    accept();
}

void TUserInformation_PLC::CANCELClick()
{
    // m_cancelled stays true until the next show, so a later close is not checked.
    m_cancelled = true;
    reject();
}

void TUserInformation_PLC::closeEvent(QCloseEvent *event)
{
    // The close box leaves the texts to a file being saved: they must be ones it can hold.
    bool allowed = true;
    // A cancelled dialog closes unchecked. Otherwise failing texts keep it open after the message.
    // If the check throws, allowed stays true and the dialog closes.
    RunInfoDialogHandler([&] { allowed = m_cancelled || checkTexts(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TUserInformation_PLC::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape cancels here, through CANCELClick so that m_cancelled is set. Escape with
    // modifiers goes to QDialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        RunInfoDialogHandler([this] { CANCELClick(); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
