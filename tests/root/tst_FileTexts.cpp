// Every entry whose text goes into one of the program's text files, found through the rule it
// refuses characters by: typed, pasted or composed by an input method, it keeps only what the
// file gives back and tells the user, naming the file's kind, which characters it refused. An
// entry that gets a rule and no row here fails the table.
#include "DeskWindowsFixture.h"
#include "FileTextEntry.h"
#include "KeyInput.h"
#include "Oscil.h"
#include "TrendData.h"
#include "UserInfo.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FileTextRow {
    const char *name;
    std::function<bool(QWidget *)> holds; // the entries of the row
    const char *fileKind;                 // named in the message
};

class FileTexts : public DeskWindowsTest {
protected:
    void SetUp() override
    {
        DeskWindowsTest::SetUp();
        Trend = {};
        ProjectInfoViewOnly = false;
    }
    void TearDown() override
    {
        DeskWindowsTest::TearDown();
        Trend = {};
        CurrentProjectName.clear();
        CurrentUserName.clear();
        ProjectInfoLines = {};
    }
};

TEST_F(FileTexts, EveryEntryKeepsWhatItsFileHoldsAndNamesWhatItRefused)
{
    auto *projectInformation = make<TUserInformation>();
    const PlcWindows plc = makePlcWindows();
    auto *recorder = make<TTrender>();
    QApplication::processEvents();

    const auto one = [](QWidget *field) { return [field](QWidget *f) { return f == field; }; };
    const FileTextRow rows[] = {
        {"Project name", one(projectInformation->ProjectName), "project file"},
        {"Project user name", one(projectInformation->username), "project file"},
        {"Project information", one(projectInformation->USERBLOCK), "project file"},
        {"PLC project name", one(plc.information->ProjectName), "PLC file"},
        {"PLC user name", one(plc.information->username), "PLC file"},
        {"PLC information", one(plc.information->USERBLOCK), "PLC file"},
        {"PLC symbols", [&plc](QWidget *f) { return plc.holdsSymbol(f); }, "PLC file"},
        {"Trend recorder units",
         [recorder](QWidget *f) {
             return std::find(recorder->SIGUNIT.begin(), recorder->SIGUNIT.end(), f) != recorder->SIGUNIT.end();
         },
         "trend file"},
    };

    // Every entry with a rule has exactly one row, and every row has an entry.
    const QList<QWidget *> entries = FileTextFields();
    const std::vector<const FileTextRow *> rowOf = RowOfEachField(entries, rows, "an entry");

    // Three characters, so that they fit the shortest entry (a unit).
    const QString kept = QStringLiteral("\u00E9\u20AC\u00FC");
    for (qsizetype f = 0; f < entries.size(); ++f) {
        QWidget *field = entries[f];
        const FileTextRow *row = rowOf[size_t(f)];
        if (!row)
            continue;
        const QString kind = QString::fromLatin1(row->fileKind);
        for (const TextEntryWay way : {TextEntryWay::Typed, TextEntryWay::Pasted, TextEntryWay::Composed}) {
            SCOPED_TRACE(std::string(row->name) + " / " + field->objectName().toStdString() + ", "
                         + TextEntryWayName(way));
            Reveal(field);
            SetFieldText(field, QString());
            FocusField(field);
            answers.clear();
            EnterText(field, way, QStringLiteral("\u03A9"));
            EnterText(field, way, QStringLiteral("\u2713\u03A9"));
            EnterText(field, way, kept);
            EXPECT_EQ(FieldText(field), kept);
            EXPECT_EQ(answers.texts(), (QStringList{"\"\u03A9\" cannot be saved in a " + kind + ".",
                                                    "\"\u2713\" and \"\u03A9\" cannot be saved in a " + kind + "."}));
            for (const MessageRequest &request : answers.requests())
                EXPECT_EQ(request.kind, MessageKind::Information);
        }
    }
}

} // namespace
