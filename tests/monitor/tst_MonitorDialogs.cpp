// The Signal Scaling dialog and the Report Information dialog as a user works them: keys,
// leaving the field, Enter, the accelerator, and every way of closing.

#include "KeyInput.h"
#include "LinearGauge.h"
#include "ModalHelper.h"
#include "MonitorFixture.h"
#include "Scl.h"
#include "SlidingScale.h"
#include "UserInfo2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ScalingDialogTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        Show();
        // The screen's own activation must not arrive after the dialog's, or the dialog's
        // fields lose no focus when the test moves it.
        moni->activateWindow();
        EXPECT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == moni.get(); }))
            << "active: " << ActiveWindowName();
    }
    void TearDown() override
    {
        InitNumberFormat();
        MonitorTest::TearDown();
    }
    // Opens the dialog for meter n; act works it while it is shown.
    void Work(int n, const std::function<void(TScale *)> &act)
    {
        WhenModal<TScale>([act](TScale *dialog) {
            // Focus moves, fields are left and accelerators work only in the active window.
            // A dialog counts as active while its parent screen still holds the activation, so
            // waiting for the window to be active can return before the dialog's own activation
            // arrives: wait until the dialog itself is the application's active window.
            dialog->activateWindow();
            EXPECT_TRUE(WaitUntil([dialog] { return QApplication::activeWindow() == dialog; }))
                << "active: " << ActiveWindowName();
            act(dialog);
        });
        moni->ScaleClick(n);
    }
    // The window that has the keyboard, as a failure names it.
    static std::string ActiveWindowName()
    {
        const QWidget *active = QApplication::activeWindow();
        return active ? active->metaObject()->className() + std::string(" \"") + active->windowTitle().toStdString() + '"'
                      : std::string("none");
    }
    static void Type(QWidget *target, const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(target, c.toLatin1());
    }
};

} // namespace

TEST_F(ScalingDialogTest, TheMaximumIsClampedWhenLeavingTheFieldOnEnterAndOnAccept)
{
    struct Case {
        const char *name;
        const char *typed;
        std::function<void(TScale *)> finish; // how the user ends the entry
        const char *shown;
    };
    const Case cases[] = {
        {"leaving the field", "5000", [](TScale *d) { d->CB1->setFocus(); }, "2,000.00"},
        {"Enter", "5000", [](TScale *d) { QTest::keyClick(d->MaxL, Qt::Key_Return); }, "2,000.00"},
        {"leaving with 0", "0", [](TScale *d) { d->CB1->setFocus(); }, "1.00"},
        {"Enter with nothing", "", [](TScale *d) { QTest::keyClick(d->MaxL, Qt::Key_Enter); }, "1.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        Work(3, [&](TScale *dialog) {
            dialog->MaxL->setFocus();
            dialog->MaxL->clear();
            Type(dialog->MaxL, QString::fromLatin1(c.typed));
            c.finish(dialog);
            shown = dialog->MaxL->text();
            EXPECT_TRUE(dialog->isVisible()) << "Enter does not close the dialog";
            dialog->CANCEL->click();
        });
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(Monitor.Scaling[2].maximum, Currency::fromInt(100)) << "Cancel changes nothing";
    }
}

TEST_F(ScalingDialogTest, TheAcceleratorAcceptsWithinTheLimitsAndStoresThePlainText)
{
    Work(2, [&](TScale *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Monitor Signal 2 Scaling"));
        EXPECT_EQ(dialog->MaxL->text(), QStringLiteral("100.00"));
        EXPECT_FALSE(dialog->CB1->isChecked());
        dialog->MaxL->setFocus();
        dialog->MaxL->clear();
        Type(dialog->MaxL, QStringLiteral("9999"));
        dialog->CB1->setChecked(true);
        dialog->MaxL->setFocus();
        QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier); // "&Accept" without leaving the field
    });
    EXPECT_EQ(Monitor.Scaling[1].maximum, Currency::fromInt(2000));
    EXPECT_TRUE(Monitor.Scaling[1].active);
    EXPECT_EQ(Stored(ScaleSettingsPath, ScaleSettingsSection, QStringLiteral("MSCALE2")), QStringLiteral("2000.00"));

    // Shown again with the locale's separators; read back by a new program run.
    Work(2, [&](TScale *dialog) {
        EXPECT_EQ(dialog->MaxL->text(), QStringLiteral("2,000.00"));
        EXPECT_TRUE(dialog->CB1->isChecked());
        dialog->CANCEL->click();
    });
    Monitor = MonitorPanelState();
    moni.reset();
    Show();
    EXPECT_EQ(Monitor.Scaling[1].maximum, Currency::fromInt(2000));
    EXPECT_FALSE(Monitor.Scaling[1].active) << "scaling starts off at every program start";
}

TEST_F(ScalingDialogTest, OnlyDigitsAndTheDecimalSeparatorAreTyped)
{
    Work(1, [&](TScale *dialog) {
        dialog->MaxL->setFocus();
        dialog->MaxL->clear();
        Type(dialog->MaxL, QStringLiteral("1a2,-3.5x"));
        EXPECT_EQ(dialog->MaxL->text(), QStringLiteral("123.5"));
        QTest::keyClick(dialog->MaxL, Qt::Key_Backspace);
        EXPECT_EQ(dialog->MaxL->text(), QStringLiteral("123."));
        Type(dialog->MaxL, QStringLiteral("123456789"));
        EXPECT_EQ(dialog->MaxL->text().size(), 8);
        dialog->CANCEL->click();
    });
}

TEST_F(ScalingDialogTest, AcceptedScalingIsUsedAtTheMetersNextDrawing)
{
    Work(1, [&](TScale *dialog) {
        dialog->MaxL->setText(QStringLiteral("250"));
        dialog->CB1->setChecked(true);
        dialog->OKBTN->click();
    });
    MeterReading reading;
    reading.value = Currency::fromInt(30);
    reading.text = QStringLiteral("30");
    reading.maximum = 60;
    moni->ShowMeterValue(1, reading);
    EXPECT_EQ(moni->meter(1).LN->maximum(), 250);
    EXPECT_EQ(moni->meter(1).LS->span(), 500);
}

namespace {

class ReportInfoDialogTest : public MonitorTest {};

} // namespace

TEST_F(ReportInfoDialogTest, EditingOrReadingByTheReadOnlyFlag)
{
    struct Case {
        bool readOnly;
        const char *button; // pressed to close
    };
    for (const Case &c : {Case{false, "F3OK"}, Case{false, "ESCCANCEL"}, Case{true, "CloseB"}}) {
        SCOPED_TRACE(c.button);
        ReportInfo.ReportInfoReadOnly = c.readOnly;
        ReportInfo.Text = QStringLiteral("first line");
        WhenModal<TUserInformation2>([&](TUserInformation2 *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Report Information"));
            EXPECT_EQ(!dialog->F3OK->isHidden(), !c.readOnly);
            EXPECT_EQ(!dialog->ESCCANCEL->isHidden(), !c.readOnly);
            EXPECT_EQ(!dialog->CloseB->isHidden(), c.readOnly);
            EXPECT_EQ(dialog->USERBLOCK->isReadOnly(), c.readOnly);
            EXPECT_EQ(dialog->USERBLOCK->toPlainText(), QStringLiteral("first line"));
            if (!c.readOnly)
                dialog->USERBLOCK->appendPlainText(QStringLiteral("second line"));
            dialog->findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
        });
        ShowReportInformation(nullptr);
        // Accept and Cancel alike keep what the memo holds.
        EXPECT_EQ(ReportInfoLines(), c.readOnly ? QStringList{"first line"} : QStringList({"first line", "second line"}));
    }
}

TEST_F(ReportInfoDialogTest, TheScreenChoosesTheCommandAndTheCaption)
{
    QWidget screen;
    QAction *command = ReportInformationCommand(&screen, QStringLiteral("Trend Information"),
                                                QKeySequence(Qt::ALT | Qt::Key_I));
    EXPECT_EQ(command->text(), QStringLiteral("Trend Information"));
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::ALT | Qt::Key_I));
    ReportInfo.ReportInfoReadOnly = true;
    WhenModal<TUserInformation2>([&](TUserInformation2 *dialog) {
        EXPECT_FALSE(dialog->USERBLOCK->isReadOnly()) << "the command opens it for editing";
        // What a user pastes ends at the memo's limit.
        QGuiApplication::clipboard()->setText(QString(2000, QLatin1Char('x')));
        dialog->USERBLOCK->paste();
        EXPECT_EQ(dialog->USERBLOCK->toPlainText().size(), ReportInfoMaxCharacters);
        dialog->reject(); // the window's close box or Escape
    });
    command->trigger();
    EXPECT_EQ(ReportInfo.Text.size(), ReportInfoMaxCharacters);

    UserInformation2(&screen)->setCaption(QStringLiteral("Trend Report Information"));
    WhenModal<TUserInformation2>([&](TUserInformation2 *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Trend Report Information"));
        dialog->CloseB->click();
    });
    UserInformation2()->exec();
    WhenModal<TUserInformation2>([&](TUserInformation2 *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Report Information"));
        dialog->accept();
    });
    ShowReportInformation(&screen);
}

// What a paste or a drop brings beyond the memo's limit, counted in UTF-16 units, goes from its
// end between characters as the user sees them: a surrogate pair, or a letter with its
// combining mark, stays whole or goes whole, and the memo never holds half of a pair.
TEST_F(ReportInfoDialogTest, ACutAtTheLimitKeepsEveryCharacterWhole)
{
    const QString grin = QStringLiteral("\U0001F600");
    const QString accented = QStringLiteral("e\u0301");
    const struct {
        int held; // units the memo holds
        QString entered;
        QString added;
    } cases[] = {
        {ReportInfoMaxCharacters - 2, grin + grin, grin},
        {ReportInfoMaxCharacters - 1, grin + grin, {}},
        {ReportInfoMaxCharacters - 1, accented, {}},
        {ReportInfoMaxCharacters - 2, accented, accented},
        {ReportInfoMaxCharacters - 3, QStringLiteral("ab") + accented, QStringLiteral("ab")},
        {ReportInfoMaxCharacters, grin, {}},
    };
    TUserInformation2 dialog;
    QPlainTextEdit *memo = dialog.USERBLOCK;
    for (const TextEntryWay way : {TextEntryWay::Pasted, TextEntryWay::Dropped}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(TextEntryWayName(way)) + " at " + std::to_string(c.held) + ": "
                         + c.entered.toStdString());
            FocusField(memo);
            memo->setPlainText(QString(c.held, u'r'));
            memo->moveCursor(QTextCursor::End);
            EnterText(memo, way, c.entered);
            QString text = memo->toPlainText();
            EXPECT_EQ(text.size(), c.held + c.added.size());
            EXPECT_EQ(text.remove(u'r').toStdString(), c.added.toStdString());
            const QString all = memo->toPlainText();
            for (qsizetype i = 0; i < all.size(); ++i) {
                const bool paired = all[i].isHighSurrogate() ? i + 1 < all.size() && all[i + 1].isLowSurrogate()
                                    : all[i].isLowSurrogate() ? i > 0 && all[i - 1].isHighSurrogate()
                                                              : true;
                EXPECT_TRUE(paired) << "half of a pair at " << i;
            }
        }
    }
}
