#include "FixtureGroupSortFilterProxyModel.h"

#include "FixtureGroupViewModel.h"

void FixtureGroupSortFilterProxyModel::setSearchText(QString text)
{
    shownRegardless_.clear();
    setFilterFixedString(text);
    // Without dynamic sorting, groups that a wider search lets back in are
    // appended at the end; sorting again puts them in their place.
    sort(sortColumn(), sortOrder());
    emit filteringDone();
}

void FixtureGroupSortFilterProxyModel::showRegardless(const QModelIndex& sourceIndex)
{
    shownRegardless_.append(sourceIndex.sibling(sourceIndex.row(), 0));
}

QModelIndex FixtureGroupSortFilterProxyModel::moveItem(const QModelIndex& index, bool down)
{
    if (!index.isValid())
        return QModelIndex();
    const int step = down ? 1 : -1;
    int newRow = index.row() + step;
    QModelIndex targetParent = index.parent();
    if (newRow < 0 || newRow >= rowCount(targetParent)) {
        const QModelIndex parent = index.parent();
        if (!parent.isValid())
            return index;
        targetParent = this->index(parent.row() + step, 0, parent.parent());
        newRow = down ? 0 : rowCount(targetParent);
    }
    if (!targetParent.isValid())
        return index;
    auto* groupModel = qobject_cast<FixtureGroupModel*>(sourceModel());
    if (!groupModel)
        return QModelIndex();
    return mapFromSource(
        groupModel->moveMember(mapToSource(index.parent()), index.row(), mapToSource(targetParent), newRow));
}

bool FixtureGroupSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return true;
    for (const QPersistentModelIndex& shown : shownRegardless_) {
        if (shown.row() == sourceRow && shown.parent() == sourceParent)
            return true;
    }
    const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!source.isValid())
        return false;
    for (int row = 0; row < sourceModel()->rowCount(source); ++row) {
        if (filterAcceptsRow(row, source))
            return true;
    }
    return false;
}

bool FixtureGroupSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (left.parent().isValid() || right.parent().isValid())
        return false;
    return QSortFilterProxyModel::lessThan(left, right);
}
