/*
 * Builds the Information panel's widgets once and refills them for each cell. ShowCell asks
 * DescribeCell for the cell's description and pushes its letter, caption, number, symbol and
 * settings lines into the labels, the LCD display and the read-only text editor. The settings
 * lines go through AddPanelHeading and AddPanelLine, which share the m_lines count: the first line
 * after a clear writes into the document's existing block instead of opening a new one. clear()
 * and clearSettings() reset that count together with the widgets. A position with no description
 * empties the whole panel.
 */
#include "CellInfoPanel.h"

#include "PLCEDIT3.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QStackedLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Plc;

TCellInfoPanel::TCellInfoPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CellInfoPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *head = new QHBoxLayout;
    SymbolBlock = new QLabel(QStringLiteral("-"), this);
    SymbolBlock->setObjectName(QStringLiteral("SymbolBlock"));
    QFont big = SymbolBlock->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2.4);
    SymbolBlock->setFont(big);
    // The symbol label never narrows below two letters' width in the enlarged font plus 8 pixels,
    // so the header row keeps its layout from cell to cell.
    SymbolBlock->setMinimumWidth(SymbolBlock->fontMetrics().horizontalAdvance(QStringLiteral("MD")) + 8);
    CellInfoType = new QLabel(QStringLiteral("-"), this);
    CellInfoType->setObjectName(QStringLiteral("CellInfoType"));
    QFont bold = CellInfoType->font();
    bold.setBold(true);
    CellInfoType->setFont(bold);
    CellInfoType->setWordWrap(true);
    ContactNumber = NewPlcNumberDisplay(this, QStringLiteral("ContactNumber"), QSize(52, 34));
    head->addWidget(SymbolBlock);
    head->addWidget(CellInfoType, 1);
    head->addWidget(ContactNumber);
    layout->addLayout(head);

    auto *type = new QGroupBox(QStringLiteral("Type"), this);
    auto *typeLayout = new QStackedLayout(type);
    // StackAll shows both layers at once, so the empty-cell text lies over the picture; ShowCell
    // only toggles EmptyLabel's visibility.
    typeLayout->setStackingMode(QStackedLayout::StackAll);
    ImageCellInfo = new QLabel(type);
    ImageCellInfo->setObjectName(QStringLiteral("ImageCellInfo"));
    ImageCellInfo->setAlignment(Qt::AlignCenter);
    ImageCellInfo->setMinimumHeight(56);
    EmptyLabel = new QLabel(EmptyCellText(), type);
    EmptyLabel->setObjectName(QStringLiteral("EmptyLabel"));
    EmptyLabel->setAlignment(Qt::AlignCenter);
    typeLayout->addWidget(ImageCellInfo);
    typeLayout->addWidget(EmptyLabel);
    layout->addWidget(type);

    auto *symbolRow = new QHBoxLayout;
    symbolRow->addWidget(new QLabel(QStringLiteral("Symbol:"), this));
    CellInfoContactSymbol = new QLabel(QStringLiteral("-"), this);
    CellInfoContactSymbol->setObjectName(QStringLiteral("CellInfoContactSymbol"));
    CellInfoContactSymbol->setTextInteractionFlags(Qt::TextSelectableByMouse);
    symbolRow->addWidget(CellInfoContactSymbol, 1);
    layout->addLayout(symbolRow);

    auto *settings = new QGroupBox(QStringLiteral("Settings"), this);
    auto *settingsLayout = new QVBoxLayout(settings);
    Editor = new QTextEdit(settings);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setReadOnly(true);
    Editor->setMinimumHeight(150);
    settingsLayout->addWidget(Editor);
    layout->addWidget(settings, 1);
    // One line fills the settings at construction, which moves m_lines to 1, and EmptyLabel starts
    // hidden until a cell without information is shown.
    AddPanelLine(QStringLiteral("Drive Multi-function Input"));
    EmptyLabel->hide();
}

namespace {

// A line of its own in the given weight; the first line fills the cleared document's block.
void AppendLine(QTextEdit *editor, const QString &text, QFont::Weight weight, bool first)
{
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    // A cleared document still holds one empty block, so only later lines open a new one. For
    // example, a heading and two lines give three blocks, not a blank block followed by three.
    if (!first)
        cursor.insertBlock();
    QTextCharFormat format;
    format.setFontWeight(weight);
    // The block's own character format takes the weight as well as the inserted text.
    cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
}

} // namespace

void TCellInfoPanel::AddPanelHeading(const QString &text)
{
    // The post-increment compares the old count, so first is true only for the first line since
    // construction or clearSettings.
    AppendLine(Editor, text, QFont::Bold, m_lines++ == 0);
}

void TCellInfoPanel::AddPanelLine(const QString &text)
{
    AppendLine(Editor, text, QFont::Normal, m_lines++ == 0);
}

void TCellInfoPanel::clearSettings()
{
    // Both must reset together; clearing the editor without zeroing m_lines would put an empty
    // first block above the next line.
    Editor->clear();
    m_lines = 0;
}

QString TCellInfoPanel::settingsText() const
{
    return Editor->toPlainText();
}

void TCellInfoPanel::clear()
{
    SymbolBlock->clear();
    CellInfoType->clear();
    // An empty string blanks the LCD display instead of showing 0.
    ContactNumber->display(QString());
    ImageCellInfo->clear();
    EmptyLabel->hide();
    CellInfoContactSymbol->clear();
    clearSettings();
}

std::optional<CellInformation> TCellInfoPanel::ShowCell(const TPlcGrid &grid, int rung, int column)
{
    // The description is read from the ladder alone; for a position without a cell it is empty,
    // and the panel is cleared and that empty result returned.
    const auto info = DescribeCell(grid.model().PlcLadder, rung, column);
    if (!info) {
        clear();
        return info;
    }
    const PlcCell &cell = grid.model().cell(rung, column);
    const Picture picture = grid.picture(rung, column);
    // Picture::None gives an empty pixmap, which removes the previous cell's image; any other
    // picture is drawn with the cell's code.
    ImageCellInfo->setPixmap(picture == Picture::None ? QPixmap() : PlcPicturePixmap(picture, cell.code()));
    EmptyLabel->setVisible(!info->hasInformation);
    // The letter is set only when the description carries one; otherwise the label is left as it
    // is.
    if (info->letter)
        SymbolBlock->setText(*info->letter);
    CellInfoType->setText(info->typeCaption);
    // The settings are rebuilt from scratch each time: headings bold, other lines normal.
    clearSettings();
    for (const PanelLine &line : info->settings) {
        if (line.heading)
            AddPanelHeading(line.text);
        else
            AddPanelLine(line.text);
    }
    ContactNumber->display(info->number);
    CellInfoContactSymbol->setText(info->symbol);
    return info;
}
