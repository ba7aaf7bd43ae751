// The editor window itself: its settings, the usage display, the side panels, the tools that
// follow the selected column, and the live pictures drawn from the live states.

#include "PlcEditorFixture.h"
#include "PlcPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace Plc;

namespace {

TEST_F(PlcEditorTest, FirstShowingWithAnEmptySettingsStore)
{
    TPLCForm1 &form = Show();
    EXPECT_TRUE(form.AutoAdvanceHorizontal->isChecked());
    EXPECT_TRUE(form.AutoAdvanceVertical->isChecked());
    EXPECT_TRUE(form.Live_IO_Status->isChecked());
    EXPECT_TRUE(form.Live_Signal_Update->isChecked());
    EXPECT_EQ(form.PLC_OPTIONS->currentIndex(), PageInformation);
    for (QAction *item : form.HIS)
        EXPECT_FALSE(item->isVisible()) << "no recent file";
    EXPECT_EQ(form.PLCGRID->columnWidth(0), 30);
    EXPECT_EQ(form.PLCGRID->columnWidth(8), 30);
    EXPECT_EQ(form.PLCGRID->columnWidth(3), 60);
    EXPECT_EQ(form.PLCGRID->rowHeight(0), 90);
    EXPECT_EQ(form.PLCGRID->model()->rowCount(), 80);
    // The ampersand is Qt's mnemonic marker, so the caption is compared with it in place.
    EXPECT_EQ(form.OLN->text(), QStringLiteral("&OFFLINE"));
}

// Closing writes each option to the SETUP section as "0" or "1" and the shown page as its index,
// and showing again reads them back, except the page.
TEST_F(PlcEditorTest, SettingsAreKeptInTheSettingsStore)
{
    // A recent file is shown while it exists.
    const QString mixer = m_dir.filePath(QStringLiteral("mixer.K730PLC"));
    // The file is left empty: only its existing decides whether the recent item shows.
    QFile file(mixer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Stored as P2, the path shows as the second item, HIS[1], while PlcRecentFiles is read at
    // index 2 for it.
    storeSetting("PHIS", "P2", mixer);
    TPLCForm1 &form = Show();
    EXPECT_TRUE(form.HIS[1]->isVisible());
    EXPECT_EQ(form.HIS[1]->text(), mixer);
    EXPECT_EQ(VarPlc.PlcRecentFiles[2], mixer);
    form.AutoAdvanceHorizontal->setChecked(false);
    form.Live_Signal_Update->setChecked(false);
    // The usage page is what comes back below as MENU_SELECT "3".
    form.PLC_OPTIONS->setCurrentIndex(PageUsage);
    form.close();
    EXPECT_EQ(settingsValue("SETUP", "AH"), QStringLiteral("0"));
    EXPECT_EQ(settingsValue("SETUP", "AV"), QStringLiteral("1"));
    EXPECT_EQ(settingsValue("SETUP", "LIVEIO"), QStringLiteral("1"));
    EXPECT_EQ(settingsValue("SETUP", "LIVESIGNAL"), QStringLiteral("0"));
    EXPECT_EQ(settingsValue("SETUP", "MENU_SELECT"), QStringLiteral("3"));
    // Closing also clears PlcFormActive.
    EXPECT_FALSE(PlcFormActive);

    // Shown again: the stored values come back; the editor opens on the information page.
    form.AutoAdvanceHorizontal->setChecked(true);
    Show();
    EXPECT_FALSE(form.AutoAdvanceHorizontal->isChecked());
    // The grid's own flag follows the box as it is read back.
    EXPECT_FALSE(form.grid().autoAdvanceHorizontal);
    EXPECT_FALSE(form.Live_Signal_Update->isChecked());
    // The page was stored as 3, yet showing always starts on the information page.
    EXPECT_EQ(form.PLC_OPTIONS->currentIndex(), PageInformation);
    form.close();

    // A stored page that names no page is read as 0 and written back as what was shown.
    storeSetting("SETUP", "MENU_SELECT", "9");
    Show();
    form.close();
    EXPECT_EQ(settingsValue("SETUP", "MENU_SELECT"), QStringLiteral("0"));
}

// The count display starts in its available mode, where a kind with nothing left is drawn red; the
// second radio button switches it to the used counts, drawn green.
TEST_F(PlcEditorTest, UsageDisplayCountsTheBlocksOfEachKind)
{
    for (int n = 1; n <= 8; ++n)
        put(n, 7, 0x20, n);
    for (int n = 1; n <= 4; ++n)
        put(10 + n, 7, 0xB0, n);
    TPLCForm1 &form = Show();
    // Both calls come before any count is read; the counts checked below come from the cells put
    // straight into the ladder above.
    form.grid().RedrawAll();
    form.ShowFunctionUsage();
    EXPECT_EQ(form.UsageCounts[0]->intValue(), 0);
    EXPECT_EQ(form.UsageCounts[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(form.UsageCounts[4]->intValue(), 4) << "no add/subtract block placed";
    EXPECT_EQ(form.UsageCounts[5]->intValue(), 0);
    EXPECT_EQ(form.UsedLabel->text(), QStringLiteral("Available Functions"));
    form.RadioButton2->click();
    // The eight blocks put on rungs 1 to 8 all count as used, where the available mode showed 0
    // left.
    EXPECT_EQ(form.UsageCounts[0]->intValue(), 8);
    EXPECT_EQ(form.UsageCounts[0]->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(form.UsedLabel->text(), QStringLiteral("Used Functions"));

    // Deleting timer 2 from the grid frees it at once.
    form.RadioButton2->setChecked(false);
    form.FuncAvailable->click();
    select(2, 7);
    key(Qt::Key_Delete);
    EXPECT_EQ(form.UsageCounts[0]->intValue(), 1);
}

TEST_F(PlcEditorTest, SymbolPanelsShowTheirKindsAndStoreWhatIsTyped)
{
    // Rungs 1 to 4 get the codes 0x00, 0x40, 0x80 and 0xC0 in the output column, each with the
    // number 10.
    for (int r = 1; r <= 4; ++r)
        put(r, 7, uint8_t(0x40 * (r - 1)), 10);
    TPLCForm1 &form = Show();
    form.PLC_OPTIONS->setCurrentIndex(PageInputSymbols);
    // isVisibleTo the edit's parent counts what the chosen kind shows, whether or not the page
    // itself is on screen.
    auto shown = [](const auto &edits) {
        int count = 0;
        for (QLineEdit *edit : edits)
            count += edit->isVisibleTo(edit->parentWidget()) ? 1 : 0;
        return count;
    };
    // Kinds 1, 2 and 7 show 2, 15 and 1 of the input edits.
    form.Contact_Input_Symbol_Selection->setCurrentIndex(1);
    EXPECT_EQ(shown(form.C_Label), 2);
    form.Contact_Input_Symbol_Selection->setCurrentIndex(2);
    EXPECT_EQ(shown(form.C_Label), 15);
    form.Contact_Input_Symbol_Selection->setCurrentIndex(7);
    EXPECT_EQ(shown(form.C_Label), 1);

    // A letter typed into the list changes nothing.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, QStringLiteral("I"));
    QApplication::sendEvent(form.Contact_Input_Symbol_Selection, &letter);
    EXPECT_EQ(form.Contact_Input_Symbol_Selection->currentIndex(), 7);

    form.PLC_OPTIONS->setCurrentIndex(PageOutputSymbols);
    form.Contact_Output_Symbol_Selection->setCurrentIndex(0);
    // The second edit of kind 0 holds entry [0][2] of the output symbols.
    QLineEdit *output2 = form.O_Label[1];
    output2->setFocus();
    output2->setText(QString());
    // Each character goes in as a key event with key 0 and the character as its text, so it passes
    // through the edit's own key handling.
    for (QChar c : QStringLiteral("Fan")) {
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(output2, &typed);
    }
    EXPECT_EQ(VarPlc.PlcOutputSymbols[0][2], QStringLiteral("Fan"));
    // What a PLC file cannot hold is refused as "," and ";" are.
    for (const QString &refused : {QStringLiteral("\u03A9"), QStringLiteral("\u2713"), QStringLiteral(";")}) {
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, refused);
        QApplication::sendEvent(output2, &typed);
    }
    EXPECT_EQ(output2->text(), QStringLiteral("Fan"));
    EXPECT_EQ(VarPlc.PlcOutputSymbols[0][2], QStringLiteral("Fan"));
    EXPECT_TRUE(CellSymbol(cell(1, 7)).isEmpty()) << "the cells wait until the edit is left";
    // Emitted directly, in place of moving the focus away.
    emit output2->editingFinished();
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(CellSymbol(cell(r, 7)), QStringLiteral("Fan")) << r;
    // Model row 2 is rung 3; its output cell reads as two lines, the block's name and then the
    // symbol.
    EXPECT_EQ(form.PLCGRID->model()->data(form.PLCGRID->model()->index(2, 7)).toString(),
              QStringLiteral("Q2(R)\nFan"));

    form.Contact_Output_Symbol_Selection->setCurrentIndex(7);
    // Kind 7 shows four output edits.
    EXPECT_EQ(shown(form.O_Label), 4);
}

// A page button switches to its page, and clicked while that page already shows, asks a message
// instead of switching.
TEST_F(PlcEditorTest, PageButtonsSwitchOrSayTheyAreShown)
{
    TPLCForm1 &form = Show();
    form.InputSymbolButton->click();
    EXPECT_EQ(form.PLC_OPTIONS->currentIndex(), PageInputSymbols);
    // answers holds the text of every message the editor asked; empty means none yet.
    EXPECT_TRUE(answers.texts().isEmpty());
    form.InputSymbolButton->click();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("The input contact symbol overview is currently visible on "
                                                          "the right hand side of this window.")});
    EXPECT_EQ(form.PLC_OPTIONS->currentIndex(), PageInputSymbols);
    form.UsageButton->click();
    EXPECT_EQ(form.PLC_OPTIONS->currentIndex(), PageUsage);
    form.CellInfoButton->click();
    EXPECT_EQ(form.PLC_OPTIONS->currentIndex(), PageInformation);
}

// Columns 3, 4, 7 and 8 each enable, hide or show a different set of the tools beside and above
// the grid.
TEST_F(PlcEditorTest, ToolsFollowTheSelectedColumn)
{
    TPLCForm1 &form = Show();
    select(5, 3);
    EXPECT_TRUE(form.Contact_NO->isEnabled());
    EXPECT_TRUE(form.Horizontal_Line_right->isVisibleTo(&form));
    EXPECT_FALSE(form.Output_block->isVisibleTo(&form));
    EXPECT_FALSE(form.Vertical_Line_up->isEnabled());
    EXPECT_TRUE(form.FunctionPanel->isVisibleTo(&form));
    select(5, 4);
    EXPECT_FALSE(form.Contact_NO->isEnabled());
    EXPECT_TRUE(form.Vertical_Line_up->isEnabled());
    select(5, 7);
    EXPECT_FALSE(form.Horizontal_Line_left->isEnabled());
    EXPECT_TRUE(form.Output_block->isVisibleTo(&form));
    // The function panel hides on column 7 and shows on 3 and 8.
    EXPECT_FALSE(form.FunctionPanel->isVisibleTo(&form));
    select(5, 8);
    EXPECT_TRUE(form.FunctionPanel->isVisibleTo(&form));
    EXPECT_TRUE(form.Output_block->isVisibleTo(&form));
}

// The share of a cell's pixels in the live display's green.
double GreenShare(const QImage &image)
{
    // A pixel counts as green when green is over 120, red under 200 and green beats red by more
    // than 40; (60,180,60) counts, while grey (200,200,200) and white fail.
    int green = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            green += c.green() > 120 && c.red() < 200 && c.green() > c.red() + 40 ? 1 : 0;
        }
    }
    return double(green) / (image.width() * image.height());
}

TEST_F(PlcEditorTest, LivePicturesAreDrawnFromTheLiveStates)
{
    put(1, 1, 0x10, 1); // I1 open
    put(1, 3, 0x90, 1); // I1 closed
    put(2, 1, 0x90, 2); // I2 closed
    put(2, 7, 0x00, 9); // Q1 coil
    TPLCForm1 &form = Show();
    form.grid().RedrawAll();
    // Input 1 and coil Q1 are set on before the grid is asked to paint the live states.
    VarPlc.PlcLiveState.set(LiveKind::I, 1, true);
    VarPlc.PlcLiveCoilState.set(LiveKind::Q, 1, true);
    EXPECT_TRUE(form.grid().PaintLiveStates(true));
    // The model is refreshed so that the view repaints the cells with their new pictures before
    // they are grabbed.
    form.PLCGRID->gridModel()->refresh();
    select(40, 4); // the cursor's highlight away from the cells looked at
    // Scrolled to the top so that rungs 1 and 2 lie inside the viewport that is grabbed.
    form.PLCGRID->scrollToTop();
    QApplication::processEvents();
    // The rung counts from 1 and the model's rows from 0, so rung 1 is row 0; the column is used
    // as it stands.
    auto cellImage = [&](int rung, int column) {
        const QRect rect = form.PLCGRID->visualRect(form.PLCGRID->model()->index(rung - 1, column));
        return form.PLCGRID->viewport()->grab(rect).toImage();
    };
    EXPECT_EQ(form.grid().picture(1, 1), Picture::ContactOpenActive);
    EXPECT_GT(GreenShare(cellImage(1, 1)), 0.02) << "an active contact is drawn green";
    // Under 0.5% green: this cell shows its ordinary picture though its input is on.
    EXPECT_EQ(form.grid().picture(1, 3), Picture::ContactOpen) << "a closed contact whose input is on conducts";
    EXPECT_LT(GreenShare(cellImage(1, 3)), 0.005);
    EXPECT_EQ(form.grid().picture(2, 1), Picture::ContactClosedActive);
    EXPECT_GT(GreenShare(cellImage(2, 1)), 0.02);
    EXPECT_EQ(form.grid().picture(2, 7), Picture::RelayActive);
    EXPECT_GT(GreenShare(cellImage(2, 7)), 0.02);

    // Offline every cell takes its ordinary picture.
    form.grid().PaintLiveStates(false);
    form.PLCGRID->gridModel()->refresh();
    QApplication::processEvents();
    EXPECT_LT(GreenShare(cellImage(1, 1)), 0.005);
    EXPECT_LT(GreenShare(cellImage(2, 7)), 0.005);
}

// Rung 1's text is drawn dark with no red pixel, rung 2's red with no dark one.
TEST_F(PlcEditorTest, RungTextsAlternateBlackAndRed)
{
    put(1, 1, 0x10, 1);
    put(2, 1, 0x10, 1);
    TPLCForm1 &form = Show();
    form.grid().RedrawAll();
    form.PLCGRID->gridModel()->refresh();
    select(40, 4);
    form.PLCGRID->scrollToTop();
    QApplication::processEvents();
    auto labelColours = [&](int rung) {
        const QRect rect = form.PLCGRID->visualRect(form.PLCGRID->model()->index(rung - 1, 1));
        // Only the top 18 pixels of the rung's column-1 cell are sampled.
        const QImage image = form.PLCGRID->viewport()->grab(QRect(rect.topLeft(), QSize(rect.width(), 18))).toImage();
        int red = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Strong red with little green and blue counts as red; all three channels under 70
                // count as dark.
                red += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
                dark += c.red() < 70 && c.green() < 70 && c.blue() < 70 ? 1 : 0;
            }
        }
        return std::pair{red, dark};
    };
    const auto [odRed, oddDark] = labelColours(1);
    const auto [evenRed, evenDark] = labelColours(2);
    EXPECT_EQ(odRed, 0);
    EXPECT_GT(oddDark, 5);
    EXPECT_GT(evenRed, 5);
    EXPECT_EQ(evenDark, 0);
}

// Escape is sent to the grid, a symbol edit, the kind list, an option box and the window itself;
// after each, the window is still shown and its result stays 0.
TEST_F(PlcEditorTest, EscapeNeverClosesTheEditor)
{
    TPLCForm1 &form = Show();
    form.PLC_OPTIONS->setCurrentIndex(PageInputSymbols);
    form.Contact_Input_Symbol_Selection->setCurrentIndex(2);
    QApplication::processEvents();
    const QList<QWidget *> fields{form.PLCGRID, form.C_Label[0], form.Contact_Input_Symbol_Selection,
                                  form.AutoAdvanceHorizontal, &form};
    for (QWidget *field : fields) {
        field->setFocus();
        // The key event carries the escape character as its text as well as the key.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QApplication::sendEvent(field, &escape);
        QApplication::processEvents();
        EXPECT_TRUE(form.isVisible()) << field->objectName().toStdString();
        EXPECT_EQ(form.result(), 0);
    }
}

} // namespace
