// Every multi-line field a user can type into, found among all the widgets of the windows made
// here: a paste of a clipboard that offers no format (its owner has gone) or only an image,
// and a drop of data without a format, leave it as it was and the program running. A field a
// user can type into that no row names, or one that is not a memo, fails the table.
#include "DeskWindowsFixture.h"
#include "KeyInput.h"
#include "Memo.h"
#include "PrmOverview.h"
#include "ReportInfo.h"
#include "UserInfo.h"
#include "UserInfo2.h"
#include "ZorAutoUpdate.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct MemoRow {
    const char *name;
    std::function<bool(QWidget *)> holds; // the fields of the row
};

// What a user does to the field, which has the focus.
struct MemoWay {
    const char *name;
    std::function<void(QWidget *)> act;
};

void PasteKey(QWidget *field)
{
    PressKey(field, Qt::Key_V, Qt::ControlModifier);
}

bool TypedInto(const QWidget *widget)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return false;
}

class Memos : public DeskWindowsTest {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        DeskWindowsTest::TearDown();
        ReportInfo = {};
    }
};

TEST_F(Memos, APasteOrDropWithoutTextLeavesEveryMemoAsItWas)
{
    ReportInfo = {}; // the report memo editable
    auto *projectInformation = make<TUserInformation>();
    const PlcWindows plc = makePlcWindows();
    auto *reportInformation = make<TUserInformation2>();
    auto *overview = make<TParameterOverview>();
    make<TUpdateAvailableDialog>();
    QApplication::processEvents();

    const auto one = [](QWidget *field) { return [field](QWidget *f) { return f == field; }; };
    const MemoRow rows[] = {
        {"Project information", one(projectInformation->USERBLOCK)},
        {"PLC project information", one(plc.information->USERBLOCK)},
        {"Report information", one(reportInformation->USERBLOCK)},
        {"Parameter report mail message", one(overview->MailMessage)},
    };
    const MemoWay ways[] = {
        {"Ctrl+V, the clipboard offers no format",
         [](QWidget *field) {
             QGuiApplication::clipboard()->setMimeData(new QMimeData);
             PasteKey(field);
         }},
        {"Ctrl+V, only an image on the clipboard",
         [](QWidget *field) {
             QImage image(8, 8, QImage::Format_RGB32);
             image.fill(Qt::red);
             QGuiApplication::clipboard()->setImage(image);
             PasteKey(field);
         }},
        {"a drop of data without a format", [](QWidget *field) { DropData(field, QMimeData()); }},
    };

    // Every field a user can type into has exactly one row, and every row has a field.
    QList<QWidget *> fields;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (TypedInto(widget))
            fields << widget;
    }
    const std::vector<const MemoRow *> rowOf = RowOfEachField(fields, rows, "a multi-line field");

    const QString kept = QStringLiteral("first line\nsecond line");
    for (qsizetype f = 0; f < fields.size(); ++f) {
        QWidget *field = fields[f];
        const MemoRow *row = rowOf[size_t(f)];
        if (!row)
            continue;
        SCOPED_TRACE(std::string(row->name) + " / " + field->objectName().toStdString());
        // A field that is no memo is not tried: the paste would end this test program.
        if (!IsMemo(field)) {
            ADD_FAILURE() << field->metaObject()->className() << " is no memo";
            continue;
        }
        for (const MemoWay &way : ways) {
            SCOPED_TRACE(way.name);
            Reveal(field);
            SetFieldText(field, kept);
            FocusField(field);
            way.act(field);
            QApplication::processEvents();
            EXPECT_EQ(FieldText(field), kept);
        }
    }
}

} // namespace
