// Every field of the program with a length limit, found through the limit itself: a longer
// text the program sets stays whole in the field and is stored as the field's window stores
// it; what a user types stops at the limit. A field that gets a limit and no row here fails
// the table, and so does a field cut by the plain line-edit limit.
#include "DeskWindowsFixture.h"
#include "DriveParameters.h"
#include "FileDrive.h"
#include "KeyInput.h"
#include "LinkSettings.h"
#include "MonitorSettings.h"
#include "Oscil.h"
#include "PLCEDIT.h"
#include "PLCEDIT2.h"
#include "PLCEDIT3.h"
#include "PLCForm.h"
#include "Passw.h"
#include "PlcServices.h"
#include "PlcSymbolPanels.h"
#include "PrmEdit.h"
#include "PrmGrp2.h"
#include "ReportInfo.h"
#include "Sampler.h"
#include "Scl.h"
#include "Serial.h"
#include "Setup.h"
#include "TrendData.h"
#include "Trigger.h"
#include "TypedLength.h"
#include "UserInfo.h"
#include "UserInfo2.h"
#include "Userinfo_PLC.h"
#include "VarDrive.h"
#include "VarDriveTexts.h"
#include "VarPlc.h"
#include "ZorAutoUpdate.h"
#include "ZorWebUpdate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

void MoveToEnd(QWidget *field)
{
    // Puts the cursor after the last character, so that typed text is appended. Line edits,
    // plain-text memos and rich-text edits are handled; any other widget keeps its cursor where it
    // is.
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->end(false);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        memo->moveCursor(QTextCursor::End);
    else if (auto *wrapping = qobject_cast<QTextEdit *>(field))
        wrapping->moveCursor(QTextCursor::End);
}

// Twenty full information lines, the first longer than a line of the memo (as a trend file's
// information may be): the limit binds each line.
QString FullInformationLines()
{
    // Twenty lines, each of its own letter ('a' to 't'), so a line that moved into another shows
    // up in a compare. The first line has 120 characters and the others 80, which gives 120 +
    // 19*80 + 19 newlines = 1659 characters.
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QString(i == 0 ? 120 : 80, QChar(u'a' + i));
    return lines.join(QLatin1Char('\n'));
}

// One row per kind of limited field; a row can cover several widgets, such as one per trend
// channel.
struct LimitRow {
    const char *name;
    std::function<bool(QWidget *)> holds; // the fields of the row
    int limit;
    QString programText; // longer than the limit
    QChar typed;         // a character the field takes
    // Runs the window's way of storing the field and checks what it stored; empty when the
    // window stores nothing of it.
    std::function<void(QWidget *)> stored;
};

class FieldLengths : public DeskWindowsTest {
protected:
    // Trend and ReportInfo are shared state that the rows' storing steps write. They are reset
    // before and after each test so no value carries over into the next one.
    void SetUp() override
    {
        DeskWindowsTest::SetUp();
        Trend = {};
        ReportInfo = {};
        ProjectInfoViewOnly = false;
    }
    void TearDown() override
    {
        DeskWindowsTest::TearDown();
        Trend = {};
        ReportInfo = {};
    }
};

TEST_F(FieldLengths, AProgramTextLongerThanTheLimitStaysWholeAndTypingStopsAtIt)
{
    // Kept in the fixture's setup member because storedLink and the address row reach it through
    // this.
    setup = std::make_unique<TSerialSetup>(link);
    auto *properties = make<TPSetup>();
    auto *password = make<TPasswordDlg>();
    auto *update = make<TUpdateAvailableDialog>();
    // The parameter's index. Zero or less means the parameter was not found, and then the edit
    // window would show nothing.
    const int accel = ParameterNumbered("00-14");
    ASSERT_GT(accel, 0);
    auto *edit = make<TGroupPrm2>();
    edit->FillControls(accel, 0);
    auto *rate = make<TSmp>();
    auto *recorder = make<TTrender>();
    auto *scaling = make<TScale>();
    const PlcWindows plc = makePlcWindows();
    auto *plcInformation = plc.information;
    // The project information lines must be filled before TUserInformation is made, so the window
    // opens showing them. Indexes past the 20 split lines get empty strings from value(i).
    ProjectInfoLines = {};
    const QStringList information = FullInformationLines().split(QLatin1Char('\n'));
    for (int i = 0; i < ProjectInfoLineCount; ++i)
        ProjectInfoLines[size_t(i)].LINE = information.value(i);
    auto *projectInformation = make<TUserInformation>();
    // Set before TUserInformation2 is made, so its memo opens with the 1700 characters.
    ReportInfo.Text = QString(1700, QLatin1Char('r'));
    auto *reportInformation = make<TUserInformation2>();
    // Lets the events queued by the new windows run before their fields are looked up.
    QApplication::processEvents();

    // Field matchers for LimitRow::holds: one matches a single widget, among matches a list, and
    // editIn matches any line edit of the given window.
    const auto one = [](QWidget *field) { return [field](QWidget *f) { return f == field; }; };
    const auto among = [](QList<QWidget *> fields) { return [fields](QWidget *f) { return fields.contains(f); }; };
    const auto editIn = [](QWidget *window) {
        return [window](QWidget *f) { return f->window() == window && qobject_cast<QLineEdit *>(f); };
    };
    QList<QWidget *> commDelays{setup->Transmit_Delay, setup->Response, setup->Transmit_Delay_Ip,
                                setup->Response_Delay_Ip};
    QList<QWidget *> minima, maxima, units;
    // channelOf gives a 0-based channel index, but the recorder's exit handlers and channelUnit
    // take a 1-based channel, hence the k + 1 calls below.
    for (int k = 0; k < TrendChannelCount; ++k) {
        minima << recorder->MINL[size_t(k)];
        maxima << recorder->MAXL[size_t(k)];
        units << recorder->SIGUNIT[size_t(k)];
    }
    const auto channelOf = [](const QList<QWidget *> &fields, QWidget *field) { return int(fields.indexOf(field)); };

    // The stored link settings: each number within its range, the host as it was.
    const auto storedLink = [this](QWidget *field) {
        // Save_Baud writes the link settings, and StoredLinkChoice reads them back. An over-long
        // number such as "123456" in a delay field must come back as its range's MaxValue, while
        // the IP address comes back as the field shows it.
        setup->Save_Baud();
        const TLinkChoice stored = StoredLinkChoice();
        using namespace CommSettings;
        const struct {
            QWidget *field;
            QString text;
            int maximum;
        } numbers[] = {
            {setup->Transmit_Delay, stored.transmitDelayText, Integers[TransmissionDelay].MaxValue},
            {setup->Response, stored.responseText, Integers[ResponseDelay].MaxValue},
            {setup->Transmit_Delay_Ip, stored.transmitDelayIpText, Integers[TcpRequestDelay].MaxValue},
            {setup->Response_Delay_Ip, stored.responseDelayIpText, Integers[TcpResponseTimeout].MaxValue},
            {setup->FixedPort502, stored.tcpPortText, Integers[CommSettings::TcpPort].MaxValue},
        };
        for (const auto &n : numbers) {
            if (n.field == field) {
                EXPECT_EQ(n.text, QString::number(n.maximum));
            }
        }
        if (field == setup->IpAddr) {
            EXPECT_EQ(stored.ipAddress, FieldText(field));
        }
    };
    // Turns the proxy on, accepts, and checks that the update client took the field's text
    // unchanged.
    const auto storedProxy = [update](QWidget *field, const std::function<QString()> &used) {
        update->UseProxy->setChecked(true);
        const QString text = FieldText(field);
        update->ProxyAcceptButton->click();
        EXPECT_EQ(used(), text);
    };

    const LimitRow rows[] = {
        {"Communication Setup delays and time-outs", among(commDelays), 4, "123456", u'1', storedLink},
        {"Communication Setup port", one(setup->FixedPort502), 5, "1234567", u'1', storedLink},
        {"Communication Setup IP address", one(setup->IpAddr), 20, "0192.0168.0100.0200.0", u'1', storedLink},
        {"Communication Setup address", one(setup->Address), 3, "1234", u'1',
         [this](QWidget *) {
             // Out of range: refused with its message, the address in force shown again.
             DriveAddress = 1;
             // DriveAddress is set to 1 first so the address shown again is known. "1234" is
             // outside 1 to 254, so OK refuses it, and the field and DriveAddress keep 1.
             setup->OkBtn->click();
             EXPECT_EQ(answers.texts().value(0), QStringLiteral("Address ranges from 1 - 254"));
             EXPECT_EQ(setup->Address->text(), QStringLiteral("1"));
             EXPECT_EQ(DriveAddress, 1);
         }},
        {"Program Properties nodes to scan", one(properties->SCANNODE), 3, "1000", u'1',
         [properties](QWidget *) {
             // "1000" nodes: the saved option must equal MaxScanNode.
             properties->SaveSetupClick();
             EXPECT_EQ(OptionMaxScanNode, MaxScanNode);
         }},
        {"Password", one(password->Password), 20, "a password of more than 20", u'a', {}}, // compared only
        {"Proxy address", one(update->ProxyAddress), 60, QString(70, u'p') + QStringLiteral(".example"), u'a',
         [&](QWidget *f) { storedProxy(f, [update] { return update->WebUpdate1->Proxy; }); }},
        {"Proxy port", one(update->ProxyPort), 5, "0008100", u'1',
         [update](QWidget *) {
             // "0008100" is stored as the number 8100: the leading zeros go in the conversion.
             update->UseProxy->setChecked(true);
             update->ProxyAcceptButton->click();
             EXPECT_EQ(update->WebUpdate1->Port, 8100);
         }},
        {"Proxy user name", one(update->ProxyUserName), 60, QString(65, u'u'), u'a',
         [&](QWidget *f) { storedProxy(f, [update] { return update->WebUpdate1->ProxyUserID; }); }},
        {"Proxy password", one(update->ProxyPassword), 60, QString(65, u'w'), u'a',
         [&](QWidget *f) { storedProxy(f, [update] { return update->WebUpdate1->ProxyPassword; }); }},
        {"Parameter edit value", editIn(edit), 6, "1,234.5", u'1',
         [edit, accel](QWidget *) {
             // The thousands separator is accepted, so "1,234.5" is saved as 1234.5.
             edit->SavePrmButton->click();
             EXPECT_EQ(ParameterValue(ParameterList, accel, ValueColumn, false), Currency::fromDouble(1234.5));
         }},
        {"Sample rate", one(rate->SAMPLER), 4, "12345", u'1',
         [rate](QWidget *) {
             // The rate typed as "12345" is stored as 9999.
             rate->AcceptButton->click();
             EXPECT_EQ(CustomSampleRate, 9999);
         }},
        {"Trend recorder trigger level", one(recorder->Trigger1->TRIGGERLEV), 10, "1,234,567.89", u'1',
         [recorder](QWidget *f) {
             // The exit handler parses the level with its separators and writes it back in the
             // same form.
             recorder->Trigger1->TRIGGERLEVExit();
             EXPECT_EQ(Trend.Trigger.level, Currency::fromDouble(1234567.89));
             EXPECT_EQ(FieldText(f), QStringLiteral("1,234,567.89"));
         }},
        {"Trend recorder scale minima", among(minima), 8, "-1,234.00", u'1',
         [recorder, minima, channelOf](QWidget *f) {
             const int k = channelOf(minima, f);
             recorder->MINLExit(k + 1);
             EXPECT_EQ(Trend.ScaleMinimum[size_t(k)], Currency::fromInt(-1234));
         }},
        {"Trend recorder scale maxima", among(maxima), 8, "1,999.500", u'1',
         [recorder, maxima, channelOf](QWidget *f) {
             const int k = channelOf(maxima, f);
             recorder->MAXLExit(k + 1);
             EXPECT_EQ(Trend.ScaleMaximum[size_t(k)], Currency::fromDouble(1999.5));
         }},
        {"Trend recorder units", among(units), 3, "V DC", u'V',
         [recorder, units, channelOf](QWidget *f) {
             const int k = channelOf(units, f);
             // Checking the channel's box makes channelUnit report the whole "V DC", though the
             // field's limit is 3.
             recorder->CB[size_t(k)]->setChecked(true);
             EXPECT_EQ(recorder->channelUnit(k + 1), QStringLiteral("V DC"));
         }},
        {"Signal Scaling maximum", one(scaling->MaxL), 8, "1,999.500", u'1',
         [scaling](QWidget *) {
             scaling->OKBTN->click();
             EXPECT_EQ(Monitor.Scaling[0].maximum, Currency::fromDouble(1999.5));
         }},
        {"PLC project name", one(plcInformation->ProjectName), Plc::ProjectNameLength, QString(70, u'n'), u'a',
         [plcInformation](QWidget *) {
             // The project name is cut to 60 characters on OK.
             plcInformation->F3OK->click();
             EXPECT_EQ(Plc::VarPlc.PlcProjectName, QString(60, u'n')); // a PLC file's name field
         }},
        {"PLC user name", one(plcInformation->username), Plc::UserNameLength, QString(70, u'u'), u'a',
         [plcInformation](QWidget *) {
             plcInformation->F3OK->click();
             EXPECT_EQ(Plc::VarPlc.PlcUserName, QString(60, u'u'));
         }},
        {"PLC project information", one(plcInformation->USERBLOCK), PlcInfoMemoMaxCharacters, QString(1700, u'i'), u'a',
         [plcInformation](QWidget *) {
             plcInformation->F3OK->click();
             // The 1700-character memo is stored as InfoLineCount lines of InfoLineLength
             // characters each.
             for (int i = 0; i < Plc::InfoLineCount; ++i)
                 EXPECT_EQ(Plc::VarPlc.PlcInfoLines[size_t(i)], QString(Plc::InfoLineLength, u'i')) << i;
         }},
        {"PLC symbols", [&plc](QWidget *f) { return plc.holdsSymbol(f); }, Plc::SymbolMax, QString(30, u's'), u'a', {}},
        {"Project information", one(projectInformation->USERBLOCK), ProjectInfoLineLength,
         FullInformationLines(), u'a',
         [projectInformation, information](QWidget *) {
             // Each stored line must match its source line, including the 120-character first
             // line.
             projectInformation->F3OK->click();
             for (int i = 0; i < ProjectInfoLineCount; ++i)
                 EXPECT_EQ(ProjectInfoLines[size_t(i)].LINE, information.value(i)) << i;
         }},
        {"Report information", one(reportInformation->USERBLOCK), ReportInfoMaxCharacters,
         QString(1700, QLatin1Char('r')), u'a',
         [reportInformation](QWidget *) {
             // The report text is stored whole, past ReportInfoMaxCharacters.
             reportInformation->F3OK->click();
             EXPECT_EQ(ReportInfo.Text, QString(1700, QLatin1Char('r')));
         }},
    };

    // Every limited field has exactly one row, and every row has a field.
    const QList<QWidget *> limited = TypedLengthLimitedFields();
    // Gives, in the same order as limited, the row that holds each field, or null where none does.
    const std::vector<const LimitRow *> rowOf = RowOfEachField(limited, rows, "a limited field");
    // No field cuts with the line edit's own limit.
    const int noLimit = QLineEdit().maxLength();
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            EXPECT_EQ(line->maxLength(), noLimit)
                << line->window()->metaObject()->className() << " " << line->objectName().toStdString();
        }
    }

    for (qsizetype f = 0; f < limited.size(); ++f) {
        QWidget *field = limited[f];
        const LimitRow *row = rowOf[size_t(f)];
        // A field with no row has already been reported by RowOfEachField and has nothing to
        // check.
        if (!row)
            continue;
        SCOPED_TRACE(std::string(row->name) + " / " + field->objectName().toStdString());
        ASSERT_GT(row->programText.size(), row->limit);
        EXPECT_EQ(TypedLengthLimit(field), row->limit);
        // Brings the field into view before it is set and typed into.
        Reveal(field);
        answers.clear();

        // The program's text, whole in the field and in what the window stores.
        SetFieldText(field, row->programText);
        EXPECT_EQ(FieldText(field), row->programText);
        if (row->stored) {
            row->stored(field);
            // Revealed again, because the storing step may have clicked OK or Accept on the
            // field's window.
            Reveal(field);
        }

        // Typed at its end: no longer; shortened: as the user does it.
        SetFieldText(field, row->programText);
        FocusField(field);
        MoveToEnd(field);
        // Typing at the end of an over-long text adds nothing, and one Backspace removes just its
        // last character.
        TypeText(field, QString(row->typed));
        EXPECT_EQ(FieldText(field), row->programText);
        PressBackspace(field);
        EXPECT_EQ(FieldText(field), row->programText.chopped(1));

        // Typed into the emptied field: up to the limit.
        SetFieldText(field, QString());
        FocusField(field);
        // With a limit of 4, six typed '1's leave "1111".
        TypeText(field, QString(row->limit + 2, row->typed));
        EXPECT_EQ(FieldText(field), QString(row->limit, row->typed));
    }
}

} // namespace
