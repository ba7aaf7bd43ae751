// What the editor shows after the drive's program came in, by "Read PLC Logic" or by the backup
// after going online: every cell as opening the same program from a file draws it (with the
// live states and without), cells the read emptied blank, the cursor on rung 1, column 1 with
// the information panel and the tools following it, and the report's ladder pages alike.
#include "PlcSimFixture.h"

#include "CellInfoPanel.h"
#include "FILEPLC.h"
#include "PlcFileCommands.h"
#include "PlcGridView.h"
#include "PlcProgramBuilder.h"
#include "PlcReport.h"
#include "SaveFileDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QToolButton>

#include <tuple>

using namespace Plc;
namespace R = Plc::Registers;

namespace {

// Everything a user sees of the program and the selected cell.
struct Shown {
    std::array<std::array<Picture, CellsPerRung>, RungCount> pictures{};
    QStringList texts;
    QList<QImage> pages;
    QString information;
    QList<bool> tools;
};

// The drive's program: every element in rungs 1 to 40, rungs 41 to 80 empty.
PlcLadderCells DriveProgram()
{
    PlcLadderCells program = PlcTest::EveryElementProgram();
    const PlcLadderCells empty = EmptyLadder();
    for (int r = 41; r <= RungCount; ++r)
        program[size_t(r - 1)] = empty[size_t(r - 1)];
    return program;
}

// The program the user had open: the same elements, with symbols, in rungs 41 to 80, where the
// drive's program has nothing.
PlcLadderCells OtherProgram()
{
    const PlcLadderCells every = PlcTest::EveryElementProgram();
    PlcLadderCells program = EmptyLadder();
    for (int r = 41; r <= RungCount; ++r) {
        program[size_t(r - 1)] = every[size_t(r - 41)];
        for (int c = FirstCell; c <= OutputCell; ++c)
            SetCellSymbol(program[size_t(r - 1)][size_t(c)], QStringLiteral("Old %1").arg(r));
    }
    return program;
}

enum class Start { FreshEditor, OtherProgramOpen };
enum class Transfer { Read, Backup };

std::string CaseName(const std::tuple<Start, bool, Transfer> &c)
{
    return std::string(std::get<0>(c) == Start::FreshEditor ? "Fresh" : "OtherOpen") +
           (std::get<1>(c) ? "IoOn" : "IoOff") + (std::get<2>(c) == Transfer::Read ? "Read" : "Backup");
}

class PlcEditorAfterRead : public PlcSimEditorTest,
                           public ::testing::WithParamInterface<std::tuple<Start, bool, Transfer>> {
protected:
    Shown shown()
    {
        Shown s;
        for (int r = 1; r <= RungCount; ++r) {
            for (int c = FirstCell; c <= OutputCell; ++c) {
                s.pictures[size_t(r - 1)][size_t(c)] = editor->grid().picture(r, c);
                s.texts << editor->PLCGRID->model()->index(r - 1, c).data().toString();
            }
        }
        for (int page = 1; page <= PlcLadderPageCount; ++page)
            s.pages << BuildLadderPageImage(editor->grid(), page, 1);
        const TCellInfoPanel &panel = *editor->CellInfoPanel;
        s.information = panel.CellInfoType->text() + u'|' + QString::number(panel.ContactNumber->intValue()) + u'|' +
                        panel.SymbolBlock->text() + u'|' + panel.settingsText();
        s.tools = {editor->Contact_NO->isEnabled(),        editor->Horizontal_Line_right->isHidden(),
                   editor->Output_block->isHidden(),       editor->Vertical_Line_up->isEnabled(),
                   editor->FunctionPanel->isHidden(),      editor->Horizontal_Line_left->isEnabled()};
        return s;
    }
    void transfer(Transfer how)
    {
        if (how == Transfer::Read) {
            editor->command(QStringLiteral("Read PLC Logic"))->trigger();
        } else {
            // The backup's save dialog cancelled: the program read stays in the editor.
            const SaveFileHandler previous = SetSaveFileHandler([](QWidget *, const SaveFileRequest &) { return QString(); });
            editor->drive().BackupDrivePlc();
            SetSaveFileHandler(previous);
        }
        QApplication::processEvents();
        pass();
    }
};

TEST_P(PlcEditorAfterRead, TheGridShowsWhatOpeningTheSameProgramFromAFileShows)
{
    const auto [start, ioStatus, how] = GetParam();
    const PlcLadderCells program = DriveProgram();
    driveHolds(program);
    runningPlc();
    show();
    // The passes the test runs only: one of the status timer's own would park the read's click
    // and run it on its next tick, or repaint while the pictures are taken.
    ASSERT_TRUE(stopStatusPasses());
    editor->Live_IO_Status->setChecked(ioStatus);
    if (start == Start::OtherProgramOpen) {
        const QString other = storeDir.filePath(QStringLiteral("other.K730PLC"));
        ASSERT_TRUE(WritePlcFile(other, OtherProgram(), nullptr, nullptr));
        ASSERT_TRUE(editor->files().OpenPlcFileByName(other)) << answers.texts().join(u'|').toStdString();
    }
    // The cursor elsewhere, on an output cell: the read must bring it and the panels back.
    editor->grid().setCurrent(44, OutputCell);
    editor->refreshGrid();
    pass();
    ASSERT_EQ(editor->Output_block->isHidden(), false);

    transfer(how);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
    const Shown afterRead = shown();

    PlcLadderCells expected = EmptyLadder();
    DecodeDriveImage(EncodeDriveImage(program, 0).image, expected);
    for (int r = 1; r <= RungCount; ++r) {
        for (int c = FirstCell; c <= OutputCell; ++c) {
            ASSERT_EQ(VarPlc.cell(r, c).code(), expected[size_t(r - 1)][size_t(c)].code()) << r << "," << c;
            if (!expected[size_t(r - 1)][size_t(c)].isEmpty())
                continue;
            EXPECT_EQ(afterRead.pictures[size_t(r - 1)][size_t(c)], Picture::None) << r << "," << c;
            EXPECT_TRUE(afterRead.texts[(r - 1) * OutputCell + c - 1].isEmpty()) << r << "," << c;
        }
    }
    EXPECT_EQ(editor->grid().row(), 1);
    EXPECT_EQ(editor->grid().column(), FirstCell);
    EXPECT_EQ(editor->PLCGRID->currentIndex(), editor->PLCGRID->model()->index(0, FirstCell));
    // Column 1: contacts and horizontal lines, no vertical line, no function buttons.
    EXPECT_EQ(afterRead.tools, (QList<bool>{true, false, true, false, false, true}));
    EXPECT_FALSE(editor->drive().PanelHide->isVisible());

    // The oracle: the same program opened from a file.
    const QString same = storeDir.filePath(QStringLiteral("same.K730PLC"));
    ASSERT_TRUE(WritePlcFile(same, VarPlc.PlcLadder, nullptr, nullptr));
    answers.answer(MessageButton::No);   // the program read counts as modified
    ASSERT_TRUE(editor->files().OpenPlcFileByName(same));
    editor->refreshGrid();
    pass();
    const Shown afterOpen = shown();
    for (int r = 1; r <= RungCount; ++r)
        EXPECT_EQ(afterRead.pictures[size_t(r - 1)], afterOpen.pictures[size_t(r - 1)]) << "rung " << r;
    EXPECT_EQ(afterRead.texts, afterOpen.texts);
    for (int page = 0; page < PlcLadderPageCount; ++page)
        EXPECT_TRUE(afterRead.pages[page] == afterOpen.pages[page]) << "ladder page " << page + 1;
    EXPECT_EQ(afterRead.information, afterOpen.information);
    EXPECT_EQ(afterRead.tools, afterOpen.tools);
}

INSTANTIATE_TEST_SUITE_P(EveryStart, PlcEditorAfterRead,
                         ::testing::Combine(::testing::Values(Start::FreshEditor, Start::OtherProgramOpen),
                                            ::testing::Bool(), ::testing::Values(Transfer::Read, Transfer::Backup)),
                         [](const ::testing::TestParamInfo<std::tuple<Start, bool, Transfer>> &info) {
                             return CaseName(info.param);
                         });

} // namespace
