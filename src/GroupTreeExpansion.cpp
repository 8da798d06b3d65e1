#include "GroupTreeExpansion.h"

#include "FixtureGroupSortFilterProxyModel.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// A slice of expanding the group tree takes about this long, so that the
// dialog stays fluid while a large tree opens up.
constexpr qint64 treeSliceNanoseconds = 6'000'000;

} // namespace

GroupTreeExpansion::GroupTreeExpansion(QTreeView* tree, FixtureGroupSortFilterProxyModel* groupProxy,
                                       const QLineEdit* search)
    : QObject(tree)
    , tree(tree)
    , groupProxy(groupProxy)
    , search(search)
{
    connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!index.parent().isValid())
            collapsedGroups.insert(index.sibling(index.row(), 1).data().toString());
    });
    connect(tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!index.parent().isValid())
            collapsedGroups.remove(index.sibling(index.row(), 1).data().toString());
    });
}

void GroupTreeExpansion::refresh()
{
    // The tree lays out what it shows at once, so that expanding goes group
    // by group from here on rather than in one layout of the whole tree.
    tree->doItemsLayout();
    expandGroupsFrom(0, ++treeRefresh);
}

void GroupTreeExpansion::expandGroupsFrom(int row, int refresh)
{
    const bool searching = !search->text().isEmpty();
    QElapsedTimer clock;
    clock.start();
    {
        // Only what the user opens or closes counts as the user's.
        const QSignalBlocker quiet(tree);
        for (; row < groupProxy->rowCount() && clock.nsecsElapsed() < treeSliceNanoseconds; ++row) {
            const QModelIndex group = groupProxy->index(row, 0);
            tree->setExpanded(group, searching || !collapsedGroups.contains(group.sibling(row, 1).data().toString()));
        }
    }
    // The rows in sight show whole from the first slice on, not only once the whole tree is open.
    tree->resizeColumnToContents(0);
    if (row < groupProxy->rowCount() || clock.nsecsElapsed() >= treeSliceNanoseconds) {
        QTimer::singleShot(0, this, [this, row, refresh] {
            if (refresh == treeRefresh)
                expandGroupsFrom(row, refresh);
        });
    }
}

void GroupTreeExpansion::refreshGroups(const QList<QPersistentModelIndex>& groups)
{
    int width = tree->columnWidth(0);
    const int indentation = tree->indentation();
    {
        const QSignalBlocker quiet(tree);
        for (const QPersistentModelIndex& changed : groups) {
            const QModelIndex group = groupProxy->mapFromSource(changed);
            if (!group.isValid())
                continue;
            if (!collapsedGroups.contains(group.sibling(group.row(), 1).data().toString()))
                tree->expand(group);
            // The column grows to show the group's rows whole; it shrinks only
            // when the whole tree is laid out again.
            width = std::max(width, tree->sizeHintForIndex(group).width() + indentation);
            for (int member = 0; member < groupProxy->rowCount(group); ++member)
                width = std::max(width,
                                 tree->sizeHintForIndex(groupProxy->index(member, 0, group)).width() + 2 * indentation);
        }
    }
    tree->setColumnWidth(0, width);
}
