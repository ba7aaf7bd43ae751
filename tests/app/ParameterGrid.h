#pragma once
// A parameter's row in the parameter overview's grid, found as a user finds it.

#include "PrmOverview.h"

#include <QAbstractItemModel>
#include <QPoint>
#include <QTableView>

// The cell of parameter n in column; invalid when the grid shows no row of it.
inline QModelIndex ParameterCell(const QAbstractItemModel *model, int n, int column)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data(TParameterOverviewModel::ParameterRole).toInt() == n)
            return model->index(r, column);
    }
    return {};
}

// The middle of parameter n's title, scrolled into view, in the grid's viewport; a null point
// when the grid shows no row of it.
inline QPoint ParameterTitlePoint(QTableView *grid, int n)
{
    const QModelIndex title = ParameterCell(grid->model(), n, TParameterOverviewModel::colTitle);
    if (!title.isValid())
        return {};
    grid->scrollTo(title);
    return grid->visualRect(title).center();
}
