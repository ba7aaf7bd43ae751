/*
 * Shows an always-on-top tool window with the contents of the ladder cell at the grid's current
 * row and column: row, column, block id, number, twelve data bytes in hex and binary, and the
 * symbol text. While the window is shown, a 100 ms timer re-reads the cell through
 * CellDataViewTexts, so the labels follow the grid's current cell. CellView is a global pointer to
 * the view and is null at start.
 */
#include "CellData.h"

#include "Menu2.h"
#include "PlcCellInfo.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>

using namespace Plc;

TCellView *CellView = nullptr;

TCellView::TCellView(const TPlcGrid &grid, QWidget *parent)
    : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("CellView"));
    setWindowTitle(QStringLiteral("Cell Information Data"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    // Showing the view leaves the focus in the window that had it.
    setAttribute(Qt::WA_ShowWithoutActivating);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto value = [this, &fixed](const QString &name) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        label->setFont(fixed);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Each value label gets a minimum width equal to the sample "B0000 0000" in the fixed font
        // plus 4 pixels.
        label->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("B0000 0000")) + 4);
        return label;
    };
    auto caption = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        return label;
    };

    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(12);
    RW1 = value(QStringLiteral("RW1"));
    CL1 = value(QStringLiteral("CL1"));
    layout->addWidget(caption(QStringLiteral("ROW")), 0, 0);
    layout->addWidget(RW1, 0, 1);
    layout->addWidget(caption(QStringLiteral("COL")), 0, 2);
    layout->addWidget(CL1, 0, 3);
    Block_id_Field = value(QStringLiteral("Block_id_Field"));
    Number_Field = value(QStringLiteral("Number_Field"));
    layout->addWidget(caption(QStringLiteral("Block ID:")), 1, 0);
    layout->addWidget(Block_id_Field, 1, 1);
    layout->addWidget(caption(QStringLiteral("Number field:")), 2, 0);
    layout->addWidget(Number_Field, 2, 1);
    auto *data = caption(QStringLiteral("Block Data:"));
    QFont bold = data->font();
    bold.setBold(true);
    data->setFont(bold);
    layout->addWidget(data, 3, 0, 1, 4);
    // Rows 4 to 15 hold bytes 1 to 12. The number is zero-padded to two digits (B01..B12,
    // D01..D12), the hex label sits in column 1 and the binary label spans columns 2 and 3.
    for (int i = 0; i < 12; ++i) {
        const QString n = QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0'));
        B[size_t(i)] = value(QStringLiteral("B") + n);
        D[size_t(i)] = value(QStringLiteral("D") + n);
        layout->addWidget(caption(QStringLiteral("Byte %1:").arg(n)), 4 + i, 0);
        layout->addWidget(B[size_t(i)], 4 + i, 1);
        layout->addWidget(D[size_t(i)], 4 + i, 2, 1, 2);
    }
    Info_String = value(QStringLiteral("Info_String"));
    layout->addWidget(caption(QStringLiteral("Info String:")), 16, 0);
    layout->addWidget(Info_String, 16, 1, 1, 3);
    // SymbolMax copies of the wide glyph 'W' set the width reserved for the symbol text.
    Info_String->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(SymbolMax, u'W')));
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TCellView::Timer1Timer);
    // Filled once now so the labels hold values before the first show.
    Timer1Timer();
}

void TCellView::ShowView()
{
    // Only the first call places the window, centred on MainForm or else on the parent when that
    // is visible; later calls leave it where it is.
    if (!m_placed) {
        m_placed = true;
        adjustSize();
        const QWidget *centre = MainForm ? static_cast<const QWidget *>(MainForm) : parentWidget();
        if (centre && centre->isVisible())
            move(centre->frameGeometry().center() - rect().center());
    }
    show();
    raise();
}

void TCellView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refreshed at once, then every 100 ms while shown.
    Timer1Timer();
    Timer1->start();
}

void TCellView::hideEvent(QHideEvent *event)
{
    // A hidden view has nothing to refresh.
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TCellView::Timer1Timer()
{
    const auto texts = CellDataViewTexts(m_grid.model().PlcLadder, m_grid.row(), m_grid.column());
    // The rails hold no cell: nothing is shown there.
    const CellDataTexts shown = texts.value_or(CellDataTexts{});
    RW1->setText(shown.row);
    CL1->setText(shown.column);
    Block_id_Field->setText(shown.blockId);
    Number_Field->setText(shown.number);
    // Each byte row takes its hex and binary texts from the same index.
    for (size_t i = 0; i < 12; ++i) {
        B[i]->setText(shown.dataHex[i]);
        D[i]->setText(shown.dataBinary[i]);
    }
    Info_String->setText(shown.symbol);
}
