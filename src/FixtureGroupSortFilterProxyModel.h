#pragma once

#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QVector>

// Narrows the group tree to the rows that match the search text, orders the
// groups by name while members keep their stored order, and turns the moves of
// a member up or down, also across group boundaries, into member moves of the
// group model.
//
// A group stays visible when its name or any of its members matches; each
// member is still tested on its own.
class FixtureGroupSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSearchText(QString text);
    // Held, the proxy shows no rows: a tree still being built is neither whole nor sorted. Let
    // go, it sorts and filters the tree at once.
    void holdRows(bool hold);
    // Shows the row of the group model whatever the search text, until the
    // text changes, so that an item just added stays in sight. The caller
    // invalidates the proxy.
    void showRegardless(const QModelIndex& sourceIndex);
    // Moves the member one shown place up or down; from the first or last
    // shown place of its group it moves to the last or first place of the
    // neighbouring shown group.
    // Returns the member's new index; a group, or a member without a
    // neighbouring group in that direction, comes back unchanged.
    QModelIndex moveItem(const QModelIndex& index, bool down);

signals:
    void filteringDone();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QVector<QPersistentModelIndex> shownRegardless_;
    bool rowsHeld_ = false;
    // The order the rows take when they are let go.
    int heldSortColumn_ = -1;
    Qt::SortOrder heldSortOrder_ = Qt::AscendingOrder;
};
