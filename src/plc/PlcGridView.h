#pragma once
// The ladder grid's widget: a table view of 80 rungs and 9 columns (the left rail with the
// rung number, the seven cells, the right rail) over the widget-free TPlcGrid, whose cells a
// delegate paints. The view only paints and forwards its input to the editor window.

#include "PlcGrid.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

class TPlcGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TPlcGridModel(Plc::TPlcGrid &grid, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Display: the label and the symbol on two lines; tool tip: the same for a cell.
    QVariant data(const QModelIndex &index, int role) const override;
    // The rung labels (column 0) are no place for the cursor: a click there selects nothing.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Plc::TPlcGrid &grid() { return m_grid; }
    // Everything may have changed (after any command): repaint the whole grid.
    void refresh();

private:
    Plc::TPlcGrid &m_grid;
};

class TPlcCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TPlcCellDelegate(Plc::TPlcGrid &grid, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Plc::TPlcGrid &m_grid;
};

class TPlcGridView : public QTableView {
    Q_OBJECT
public:
    explicit TPlcGridView(Plc::TPlcGrid &grid, QWidget *parent = nullptr);

    TPlcGridModel *gridModel() const { return m_model; }
    // Moves the view's current cell to the grid's cursor.
    void showCursor();
    // The column widths of a shown editor: the rails narrow, the cells 60 pixels.
    void setRailWidths(int width);

signals:
    // A key the grid handles itself; `handled` set to true consumes it.
    void gridKey(Plc::GridKey key, bool shift, bool &handled);
    void cellDoubleClicked();
    void cellSelected(int row, int column);
    void contextMenuAt(const QPoint &globalPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    Plc::TPlcGrid &m_grid;
    TPlcGridModel *m_model = nullptr;
    bool m_syncing = false;
};
