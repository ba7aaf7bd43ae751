#pragma once
// Tests of the coil and function-block dialog, the information page and the cell data view in
// the editor window: the English number style, cells built by the block codecs, and helpers
// that open the dialog on a rung and act in it as a user does.

#include "PlcEditorFixture.h"

#include "ModalHelper.h"
#include "PLCEDIT2.h"
#include "PlcBlocks.h"
#include "PlcNumberStyle.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <optional>

class PlcBlockDialogTest : public PlcEditorTest {
protected:
    void SetUp() override
    {
        PlcEditorTest::SetUp();
        m_numbers.emplace();
    }
    void TearDown() override
    {
        PlcEditorTest::TearDown();
        m_numbers.reset();
    }

    // An output cell written by a codec's store, its block marked used, as a file load leaves it.
    static void place(int rung, const std::function<bool(Plc::PlcCell &)> &store, const QString &symbol = {})
    {
        Plc::PlcCell &out = cell(rung, Plc::OutputCell);
        out = {};
        out[0] = Plc::Empty;
        ASSERT_TRUE(store(out));
        Plc::SetCellSymbol(out, symbol);
        Plc::MarkBlock(Plc::VarPlc.PlcBlockUsage, out.code(), out.number(), true);
    }

    // Acts in the dialog once it is shown; a dialog still open afterwards is cancelled.
    static void whenDialog(std::function<void(TPLCEDITFORM2 &)> act, bool *ran)
    {
        WhenModal<TPLCEDITFORM2>([act, ran](TPLCEDITFORM2 *dialog) {
            *ran = true;
            act(*dialog);
            if (dialog->isVisible())
                dialog->CancelButton->click();
        });
    }
    // The output cell of `rung` double-clicked.
    void edit(int rung, std::function<void(TPLCEDITFORM2 &)> act)
    {
        bool ran = false;
        whenDialog(std::move(act), &ran);
        doubleClick(rung, Plc::OutputCell);
        EXPECT_TRUE(ran) << "the dialog opened";
    }
    // The function button of `page` on the output cell of `rung`: a new element.
    void insert(int rung, int page, std::function<void(TPLCEDITFORM2 &)> act)
    {
        bool ran = false;
        whenDialog(std::move(act), &ran);
        select(rung, Plc::OutputCell);
        editor->FunctionButtonClick(page);
        EXPECT_TRUE(ran) << "the dialog opened";
    }

    // A list chosen with the mouse.
    static void choose(QComboBox *list, int position)
    {
        list->setCurrentIndex(position);
        emit list->activated(position);
    }
    // Characters typed one by one at the end of the text (key filters apply).
    static void type(QWidget *widget, const QString &text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }
    // Focus moves from the field to another control of the window.
    static void leave(QLineEdit *field)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }
    // Bytes first..last of a cell as "00 7B".
    static QString Hex(const Plc::PlcCell &c, int first, int last)
    {
        QByteArray bytes;
        for (int i = first; i <= last; ++i)
            bytes.append(char(c[i]));
        return QString::fromLatin1(bytes.toHex(' ').toUpper());
    }

private:
    std::optional<ScopedEnglishNumberStyle> m_numbers;
};
