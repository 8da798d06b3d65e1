#include "FixtureListView.h"

FixtureListView::FixtureListView(QWidget* parent)
    : QListView(parent)
{
    setUniformItemSizes(true);
}

void FixtureListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // The list shows one column: a row changed in several columns is still
    // that one row, and a single row is repainted alone.
    QAbstractItemView::dataChanged(topLeft.siblingAtColumn(modelColumn()), bottomRight.siblingAtColumn(modelColumn()),
                                   roles);
}
