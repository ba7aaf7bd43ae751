// The parameter overview page on real widgets, offscreen: tree, views, colours, search and
// the edit command's messages.

#include "OverviewFixture.h"
#include "ParameterGrid.h"
#include "PrmGrp2.h"
#include "PrmOverview.h"
#include "VarDriveTexts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace {

// Fixture that builds a fresh overview page for each test and destroys it before the shared
// teardown.
class PrmOverviewTest : public OverviewTest {
protected:
    void SetUp() override
    {
        OverviewTest::SetUp();
        page = std::make_unique<TParameterOverview>();
        // Runs once after construction so each test starts from the page's rebuilt grid and tree.
        page->RefreshAfterTableRebuild();
    }
    void TearDown() override
    {
        // The page is destroyed first, while the state the base fixture restores in its own
        // TearDown still stands.
        page.reset();
        OverviewTest::TearDown();
    }

    // The list positions of the rows the grid shows now.
    QList<int> ShownRows() const
    {
        // Reads ParameterRole from column 0 of each row in the view's model, so the list follows
        // the active filter and sort.
        QList<int> rows;
        const QAbstractItemModel *m = page->PRMGRID->model();
        for (int r = 0; r < m->rowCount(); ++r)
            rows.append(m->index(r, 0).data(TParameterOverviewModel::ParameterRole).toInt());
        return rows;
    }
    QModelIndex Cell(int n, int column) const { return ParameterCell(page->PRMGRID->model(), n, column); }
    // Making the title cell current is how a row gets selected. EditCommandMessages shows that
    // this sets SelectedParameterIndex.
    void SelectRow(int n) { page->PRMGRID->setCurrentIndex(Cell(n, TParameterOverviewModel::colTitle)); }

    std::unique_ptr<TParameterOverview> page;
};

using Col = TParameterOverviewModel;

} // namespace

TEST_F(PrmOverviewTest, TreeHasTheRootEveryGroupAndModifiedLast)
{
    // The cast relies on the tree's model being a QStandardItemModel.
    const auto *tree = static_cast<QStandardItemModel *>(page->ParameterGroupTree->model());
    ASSERT_EQ(tree->rowCount(), 1);
    const QStandardItem *root = tree->item(0);
    EXPECT_EQ(root->text(), "K730 Parameters");
    const QStringList groups = OverviewGroupTitles(ParameterList);
    // The root holds one child per group plus the Modified node, so the count is the group count
    // plus one.
    ASSERT_EQ(root->rowCount(), groups.size() + 1);
    EXPECT_EQ(root->child(0)->text(), ParameterGroupTitle("a1"));
    EXPECT_EQ(root->child(root->rowCount() - 1)->text(), "Modified");
    // The page opens on the root and shows every overview parameter, which is more than 300 rows.
    EXPECT_EQ(page->selectedGroup(), TreeRootIndex);
    EXPECT_EQ(ShownRows(), OverviewParameters(ParameterList));
    EXPECT_GT(ShownRows().size(), 300);
}

TEST_F(PrmOverviewTest, GroupNodesShowTheirGroupAndModifiedShowsModifiedRowsOfAllGroups)
{
    const QStringList groups = OverviewGroupTitles(ParameterList);
    // Checks groups 1, 2 and the last one. Selecting a group keeps the Program filter and shows
    // only rows whose intTreeMainIndex equals it.
    for (int group : {1, 2, int(groups.size())}) {
        page->selectGroup(group);
        EXPECT_EQ(OverviewFilterMode, ofmProgram);
        const QList<int> rows = ShownRows();
        ASSERT_FALSE(rows.isEmpty()) << group;
        for (int n : rows)
            EXPECT_EQ(ParameterList[n]->intTreeMainIndex, group);
    }
    const int first = PlainNumberParameter();
    // Takes a second plain parameter from a different group, which the next assertion requires, so
    // the Modified node shows that it gathers rows across groups.
    const int second = PlainNumberParameter(40);
    ASSERT_NE(ParameterList[first]->intTreeMainIndex, ParameterList[second]->intTreeMainIndex);
    SetProgram(first, Default(first) + Currency::fromInt(1));
    SetProgram(second, Default(second) + Currency::fromInt(2));
    page->selectGroup(TreeModifiedIndex);
    EXPECT_EQ(OverviewFilterMode, ofmModified);
    EXPECT_EQ(ShownRows(), (QList<int>{first, second}));

    // An edit back to the default takes the row out at the next refresh.
    SetProgram(first, Default(first));
    // After the edit back to default, the Modified view still lists the row until
    // RefreshChangedRows runs.
    page->RefreshChangedRows();
    EXPECT_EQ(ShownRows(), QList<int>{second});
    // MemorySettings1Click returns to the root node and its full list.
    page->MemorySettings1Click();
    EXPECT_EQ(page->selectedGroup(), TreeRootIndex);
    EXPECT_EQ(ShownRows().size(), OverviewParameters(ParameterList).size());
}

TEST_F(PrmOverviewTest, ModifiedCommandSelectsTheModifiedNode)
{
    const int n = PlainNumberParameter();
    SetProgram(n, Default(n) + Currency::fromInt(1));
    int requested = 0;
    // Counts the signal to show that the command also asks for the parameter screen, exactly once.
    QObject::connect(page.get(), &TParameterOverview::parameterScreenRequested, [&] { ++requested; });
    page->ModifiedParametersClick();
    EXPECT_EQ(page->selectedGroup(), TreeModifiedIndex);
    EXPECT_EQ(ShownRows(), QList<int>{n});
    EXPECT_EQ(requested, 1);
}

TEST_F(PrmOverviewTest, ColoursMarkModifiedReadOnlyAndDriveDifferences)
{
    const int modified = PlainNumberParameter();
    const int driveOnly = PlainNumberParameter(1);
    const int readOnly = ReadOnlyParameter();
    ASSERT_GT(readOnly, 0);
    SetProgram(modified, Default(modified) + Currency::fromInt(1));
    // The copy makes the drive match the program everywhere, so only the next line creates a
    // difference.
    CopyProgramToTransferColumn();
    // The drive holds another value while the program setting equals the default.
    SetParameterValue(ParameterList, driveOnly, TransferColumn, false, Default(driveOnly) + Currency::fromInt(1));
    // The comparison view unhides both drive columns.
    page->ShowComparison();
    EXPECT_EQ(OverviewFilterMode, ofmComparison);
    EXPECT_FALSE(page->PRMGRID->isColumnHidden(Col::colDrive));
    EXPECT_FALSE(page->PRMGRID->isColumnHidden(Col::colDriveInfo));

    const QModelIndex program = Cell(modified, Col::colProgram);
    // The modified program cell is red with white text. Its drive cell stays plain because the
    // drive holds the same value after the copy.
    EXPECT_EQ(program.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(program.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_FALSE(Cell(modified, Col::colDrive).data(Qt::BackgroundRole).isValid());

    EXPECT_FALSE(Cell(driveOnly, Col::colProgram).data(Qt::BackgroundRole).isValid());
    // A drive value that differs while the program equals the default is yellow with black text,
    // and the program cell stays uncoloured.
    EXPECT_EQ(Cell(driveOnly, Col::colDrive).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    EXPECT_EQ(Cell(driveOnly, Col::colDrive).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));

    // A read-only row is grey in the number, title and program columns, shows "--" as its default
    // and is never marked red.
    for (int column : {Col::colNumber, Col::colTitle, Col::colProgram})
        EXPECT_EQ(Cell(readOnly, column).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
    EXPECT_EQ(Cell(readOnly, Col::colDefault).data().toString(), "--");
    EXPECT_FALSE(Cell(readOnly, Col::colProgram).data(Qt::BackgroundRole).isValid());

    // Leaving the comparison view hides the drive columns again.
    page->MemorySettings1Click();
    EXPECT_TRUE(page->PRMGRID->isColumnHidden(Col::colDrive));
    EXPECT_TRUE(page->PRMGRID->isColumnHidden(Col::colDriveInfo));
}

TEST_F(PrmOverviewTest, SearchIsCaseInsensitiveContainsAndDropsTheWildcards)
{
    const int n = PlainNumberParameter();
    const QString title = ParameterList[n]->Title;
    page->SearchEdit->setFocus();  // the focus alone keeps the view
    EXPECT_EQ(OverviewFilterMode, ofmProgram);
    // A real mouse press on the box switches the page into search mode, which the focus alone does
    // not do.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(page->SearchEdit, &click);
    EXPECT_EQ(OverviewFilterMode, ofmSearch);
    // A lower-case title still finds the row, and every shown row's search text contains the title
    // regardless of case.
    page->SearchEdit->setText(title.toLower());
    EXPECT_EQ(OverviewFilterMode, ofmSearch);
    EXPECT_TRUE(ShownRows().contains(n));
    for (int shown : ShownRows()) {
        TOverviewRow row;
        FillOverviewRow(ParameterList, shown, row);
        EXPECT_TRUE(row.search.contains(title, Qt::CaseInsensitive));
    }

    page->SearchEdit->clear();
    // The keys '#' and '_' are dropped when typed, and pasted text loses them too: "mo#to_r"
    // becomes "motor".
    for (const QString &typed : {QStringLiteral("#"), QStringLiteral("_")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(page->SearchEdit, &press);
    }
    EXPECT_EQ(page->SearchEdit->text(), "");
    page->SearchEdit->setText("mo#to_r");  // pasted
    EXPECT_EQ(page->SearchEdit->text(), "motor");

    page->SearchEdit->clear();
    // An empty search shows every overview parameter again.
    EXPECT_EQ(ShownRows().size(), OverviewParameters(ParameterList).size());

    // SearchFor puts the identifier into the box. It matches few rows (under 10) and includes n.
    page->SearchFor(ParameterList[n]->PARAMETER_ID);
    EXPECT_EQ(page->SearchEdit->text(), ParameterList[n]->PARAMETER_ID);
    EXPECT_TRUE(ShownRows().contains(n));
    EXPECT_LT(ShownRows().size(), 10);
}

TEST_F(PrmOverviewTest, EditCommandMessages)
{
    // With no row selected, the command only shows the prompt.
    page->Edit_ParameterClick();
    EXPECT_EQ(messages.texts(), QStringList{"Please select parameter from overview."});
    messages.clear();

    const int readOnly = ReadOnlyParameter();
    SelectRow(readOnly);
    EXPECT_EQ(SelectedParameterIndex, readOnly);
    page->Edit_ParameterClick();
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].text, "The selected parameter is read-only and cannot be modified.");
    // A read-only row gives a single Information message instead of opening the dialog.
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Information);
}

TEST_F(PrmOverviewTest, EditOpensTheDialogAndShowsTheSavedValue)
{
    const int n = PlainNumberParameter();
    SelectRow(n);
    const Currency wanted = Default(n) + Currency::fromInt(1);
    // Runs while the dialog is modal. It sets the edit column and its text directly, then saves,
    // which ends exec.
    WhenModal<TGroupPrm2>([n, wanted](TGroupPrm2 *dialog) {
        auto *edit = dialog->PrmEdits.value(0).EditBox;
        if (!edit) {
            ADD_FAILURE() << "no edit box";
            // Rejecting ends exec so the test fails instead of hanging.
            dialog->reject();
            return;
        }
        SetParameterValue(ParameterList, n, EditColumn, false, wanted);
        edit->setText(ParameterValueText(ParameterList, n, EditColumn, false));
        dialog->SavePrmButtonClick();
    });
    page->Edit_ParameterClick();
    EXPECT_EQ(Program(n), wanted);
    // Once the dialog returns, the saved value is the program setting and the grid marks it
    // modified in red.
    EXPECT_EQ(Cell(n, Col::colProgram).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
}

namespace {

TEST_F(PrmOverviewTest, TheReportPanelIsTallerForTheMailPageAndHoldsEachPage)
{
    // The export page sits between the two panel heights, and page 2 raises the panel to at least
    // the mail height.
    page->resize(1500, 900);
    page->show();
    page->btnExportClick();
    const int exportHeight = page->ReportSelection->height();
    EXPECT_GE(exportHeight, TParameterOverview::ReportPanelHeight);
    EXPECT_LT(exportHeight, TParameterOverview::ReportMailPanelHeight);
    page->ReportSelection->setCurrentIndex(2);
    EXPECT_GE(page->ReportSelection->height(), TParameterOverview::ReportMailPanelHeight);
    // Each page is given at least its minimum size hint height, and going back to page 1 restores
    // the export height.
    for (int index = 0; index < page->ReportSelection->count(); ++index) {
        page->ReportSelection->setCurrentIndex(index);
        QWidget *content = page->ReportSelection->currentWidget();
        EXPECT_GE(content->height(), content->minimumSizeHint().height()) << index;
    }
    page->ReportSelection->setCurrentIndex(1);
    EXPECT_EQ(page->ReportSelection->height(), exportHeight);
}

TEST_F(PrmOverviewTest, TheGroupTreeShowsEveryGroupNameWhole)
{
    page->resize(1000, 700);
    page->show();
    page->btnExportClick(); // the widest panel beside the tree
    // Lets the pending layout run before the geometry is measured.
    QApplication::processEvents();
    const QTreeView *tree = page->ParameterGroupTree;
    const QModelIndex root = tree->model()->index(0, 0);
    ASSERT_GT(tree->model()->rowCount(root), 10);
    // Every group node's text must end within the viewport: its left edge plus the text's advance
    // width is at most the viewport width.
    for (int r = 0; r < tree->model()->rowCount(root); ++r) {
        const QModelIndex node = tree->model()->index(r, 0, root);
        const QRect item = tree->visualRect(node);
        const int textWidth = tree->fontMetrics().horizontalAdvance(node.data().toString());
        EXPECT_LE(item.left() + textWidth, tree->viewport()->width()) << node.data().toString().toStdString();
    }
}

} // namespace
