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
};
