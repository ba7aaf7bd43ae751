/*
 * Shows the ladder grid through Qt's model/view classes. The model exposes rungs as rows with text
 * for display and tool tips, the delegate paints the rails and the cells from the grid's pictures,
 * and the view turns keys, double clicks, context menus and cursor moves into signals. The view
 * and TPlcGrid each keep a cursor: user moves are pushed into the grid in currentChanged, and
 * showCursor pulls the grid's cursor back, with m_syncing stopping the echo. Column 0 is disabled,
 * so it never becomes the cursor.
 */
#include "PlcGridView.h"

#include "PlcPictures.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using namespace Plc;

// --- Model ---------------------------------------------------------------------------------

TPlcGridModel::TPlcGridModel(TPlcGrid &grid, QObject *parent)
    : QAbstractTableModel(parent), m_grid(grid)
{
}

int TPlcGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : RungCount;
}

int TPlcGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridColumnCount;
}

QVariant TPlcGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // Rows are 0-based and rungs 1-based, so row 0 is rung 1.
    const int rung = index.row() + 1, column = index.column();
    if (column == 0)
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("\r\r %1").arg(rung)) : QVariant();
    if (!IsCellIndex(column))
        return {};
    const PlcCell &cell = m_grid.model().cell(rung, column);
    const QString label = CellLabel(cell, column == OutputCell);
    // An empty cell has neither text nor tool tip.
    if (label.isEmpty())
        return {};
    const QString symbol = CellSymbol(cell);
    return symbol.isEmpty() ? label : label + u'\n' + symbol;
}

Qt::ItemFlags TPlcGridModel::flags(const QModelIndex &index) const
{
    // Disabling column 0 keeps the cursor off the rung labels; currentChanged and the mouse
    // handlers test this flag.
    if (!index.isValid() || index.column() == 0)
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index);
}

void TPlcGridModel::refresh()
{
    // One signal covers every index, so the view repaints all rungs at once.
    emit dataChanged(index(0, 0), index(RungCount - 1, GridColumnCount - 1));
}

// --- Delegate ------------------------------------------------------------------------------

TPlcCellDelegate::TPlcCellDelegate(TPlcGrid &grid, QObject *parent)
    : QStyledItemDelegate(parent), m_grid(grid)
{
}

QSize TPlcCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Both rails ask for the rail width and every cell for the cell width.
    const bool rail = index.column() == 0 || index.column() == RightRailColumn;
    return {rail ? PlcRailWidth : PlcCellWidth, PlcCellHeight};
}

void TPlcCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int rung = index.row() + 1, column = index.column();
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    // Saved and restored, so the pen and brush set here do not carry over to the next cell.
    painter->save();
    // Selected cells get a light blue fill and the others white, before the contents are drawn
    // over it.
    painter->fillRect(rect, selected ? QColor(205, 225, 250) : QColor(Qt::white));

    if (column == 0)
        DrawPlcRungRail(*painter, rect, rung, option.font);
    else if (column == RightRailColumn)
        DrawPlcRightRail(*painter, rect);
    else
        DrawPlcCell(*painter, rect, m_grid.picture(rung, column), m_grid.model().cell(rung, column), rung, column,
                    option.font);
    // The focus frame is inset by one pixel so the 2-pixel pen stays inside the cell.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(QColor(30, 90, 200), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

// --- View ----------------------------------------------------------------------------------

TPlcGridView::TPlcGridView(TPlcGrid &grid, QWidget *parent)
    : QTableView(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("PLCGRID"));
    m_model = new TPlcGridModel(grid, this);
    setModel(m_model);
    setItemDelegate(new TPlcCellDelegate(grid, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed sections: the user cannot resize rows or columns, and every column has the cell width
    // until setRailWidths changes the rails.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(PlcCellHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(PlcCellWidth);
    setRailWidths(PlcCellWidth);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editing in place; a double click is turned into cellDoubleClicked.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid instead of moving between cells.
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Each scroll step is a third of a rung.
    verticalScrollBar()->setSingleStep(PlcCellHeight / 3);
    // As wide as the rung with its rails and the scroll bar: the grid never scrolls sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TPlcGridView::setRailWidths(int width)
{
    setColumnWidth(0, width);
    setColumnWidth(RightRailColumn, width);
    // Fixed width: two rails, GridColumnCount - 2 cells, the vertical scroll bar and both frame
    // edges. Example: 9 columns with 60-pixel cells and 20-pixel rails give 40 + 420, plus the bar
    // and the frames.
    setFixedWidth(2 * width + (GridColumnCount - 2) * PlcCellWidth + verticalScrollBar()->sizeHint().width() +
                  2 * frameWidth());
}

void TPlcGridView::showCursor()
{
    // Grid rungs are 1-based and view rows 0-based.
    const QModelIndex index = m_model->index(m_grid.row() - 1, m_grid.column());
    // When the view is already there, nothing is set and nothing scrolls.
    if (currentIndex() == index)
        return;
    // m_syncing stops currentChanged from writing the cursor back into the grid and emitting
    // cellSelected.
    m_syncing = true;
    setCurrentIndex(index);
    scrollTo(index);
    m_syncing = false;
}

void TPlcGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    if (!(m_model->flags(current) & Qt::ItemIsEnabled)) {
        // Set from outside onto a rung label: the cursor stays where it was.
        showCursor();
        return;
    }
    // A user's move sets the grid's cursor first, then tells listeners, with the rung 1-based.
    m_grid.setCurrent(current.row() + 1, current.column());
    emit cellSelected(current.row() + 1, current.column());
}

void TPlcGridView::keyPressEvent(QKeyEvent *event)
{
    GridKey key = GridKey::Other;
    switch (event->key()) {
    case Qt::Key_Delete:
        key = GridKey::Delete;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = GridKey::Enter;
        break;
    case Qt::Key_Insert:
        key = GridKey::Insert;
        break;
    case Qt::Key_Up:
        key = GridKey::Up;
        break;
    case Qt::Key_Down:
        key = GridKey::Down;
        break;
    case Qt::Key_Left:
        key = GridKey::Left;
        break;
    case Qt::Key_Right:
        key = GridKey::Right;
        break;
    default:
        break;
    }
    bool handled = false;
    // Only the mapped keys are offered; `handled` can be set only by receivers connected directly,
    // since it is passed by reference.
    if (key != GridKey::Other)
        emit gridKey(key, event->modifiers() & Qt::ShiftModifier, handled);
    if (handled) {
        event->accept();
        return;
    }
    // Shift+arrows the grid does not draw with move the cursor as plain arrows do.
    if (key != GridKey::Other && key != GridKey::Delete && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text());
        QTableView::keyPressEvent(&plain);
        return;
    }
    QTableView::keyPressEvent(event);
}

void TPlcGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // A rung label edits nothing.
    if (!(m_model->flags(index) & Qt::ItemIsEnabled)) {
        event->accept();
        return;
    }
    // The clicked cell becomes current first, which runs currentChanged and moves the grid's
    // cursor before the handler acts.
    setCurrentIndex(index);
    emit cellDoubleClicked();
    event->accept();
}

void TPlcGridView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Accepted in every case, so the event never reaches the parent widgets.
    event->accept();
    // The menu's commands act on the cursor's cell and rung, never on another rung's label.
    if (index.isValid() && !(m_model->flags(index) & Qt::ItemIsEnabled))
        return;
    // Outside any cell the menu still opens, for the current cell.
    if (index.isValid())
        setCurrentIndex(index);
    emit contextMenuAt(event->globalPos());
}
