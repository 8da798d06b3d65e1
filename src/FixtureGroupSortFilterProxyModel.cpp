/*
 * Filters and sorts the fixture group tree for its views. A row shows when it matches the search,
 * was marked to show regardless, or has a descendant that passes. Only top-level groups are
 * sorted. All rows can be held back while the tree is rebuilt, and the sort is restored
 * afterwards. Members move among the shown rows by their stored positions in the source model.
 */
#include "FixtureGroupSortFilterProxyModel.h"

#include "FixtureGroupViewModel.h"
#include "XMLModelCreator.h"

void FixtureGroupSortFilterProxyModel::setSearchText(QString text)
{
    // A new search drops the rows kept visible for the one before.
    shownRegardless_.clear();
    setFilterFixedString(text);
    // Without dynamic sorting, groups that a wider search lets back in are
    // appended at the end; sorting again puts them in their place.
    sort(sortColumn(), sortOrder());
    emit filteringDone();
}

void FixtureGroupSortFilterProxyModel::holdRows(bool hold)
{
    // With equal calls ignored, a second hold cannot record the sort of a view that is already
    // held and empty.
    if (hold == rowsHeld_)
        return;
    rowsHeld_ = hold;
    if (hold) {
        heldSortColumn_ = sortColumn();
        heldSortOrder_ = sortOrder();
        // While held, every row fails the filter, so the views see an empty tree.
        invalidateFilter();
        return;
    }
    invalidateFilter();
    // A tree emptied meanwhile has taken the sort column along.
    sort(-1);
    sort(heldSortColumn_, heldSortOrder_);
}

void FixtureGroupSortFilterProxyModel::showRegardless(const QModelIndex& sourceIndex)
{
    // Kept as a persistent index of column 0, so it follows its row as the source changes;
    // filterAcceptsRow compares its row and parent.
    shownRegardless_.append(sourceIndex.sibling(sourceIndex.row(), 0));
}

QModelIndex FixtureGroupSortFilterProxyModel::moveItem(const QModelIndex& index, bool down)
{
    if (!index.isValid())
        return QModelIndex();
    const QModelIndex parent = index.parent();
    // A top-level group does not move, and its own index comes back.
    if (!parent.isValid())
        return index;
    auto* groupModel = qobject_cast<FixtureGroupModel*>(sourceModel());
    if (!groupModel)
        return QModelIndex();
    // The member takes the stored place of the shown neighbour, so that
    // members the search hides keep their order around it.
    const int step = down ? 1 : -1;
    const QModelIndex neighbour = this->index(index.row() + step, 0, parent);
    QModelIndex targetParent = parent;
    int targetPosition = -1;
    if (neighbour.isValid()) {
        // Moving down past a shown neighbour stored at position 5 asks for position 5, whatever
        // hidden members lie between.
        targetPosition = mapToSource(neighbour).data(MemberPositionRole).toInt();
    } else {
        // At the edge of its group, the member goes into the neighbouring shown group; going down
        // it is asked in at position 0.
        targetParent = this->index(parent.row() + step, 0, parent.parent());
        if (!targetParent.isValid())
            return index;
        if (down)
            targetPosition = 0;
    }
    return mapFromSource(groupModel->moveMember(mapToSource(index), mapToSource(targetParent), targetPosition));
}

bool FixtureGroupSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (rowsHeld_)
        return false;
    if (QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return true;
    // Rows shown regardless pass even when they do not match the search.
    for (const QPersistentModelIndex& shown : shownRegardless_) {
        if (shown.row() == sourceRow && shown.parent() == sourceParent)
            return true;
    }
    const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!source.isValid())
        return false;
    // A row passes when any row under it passes, through every level, so matching members keep
    // their group visible.
    for (int row = 0; row < sourceModel()->rowCount(source); ++row) {
        if (filterAcceptsRow(row, source))
            return true;
    }
    return false;
}

bool FixtureGroupSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Member rows compare as equal and so keep their source order; only top-level groups are
    // sorted.
    if (left.parent().isValid() || right.parent().isValid())
        return false;
    return QSortFilterProxyModel::lessThan(left, right);
}
