/*
 * Keeps an index from uuids to the column-0 items of the group model's rows, and gathers the
 * model's changes into one treeChanged per pass of the event loop. The model's signals drive both.
 * Signals sent before rows or columns go or move mark the index stale, and the next rowsWithId
 * rebuilds it. Inserted rows are added in place while the index is current. Each change records
 * either its top-level group or the whole tree, and a single queued call then reports them unless
 * dropPendingChanges cancelled it first.
 */
#include "FixtureGroupTreeWatcher.h"

#include "FixtureGroupViewModel.h"

#include <QStandardItem>

#include <utility>

FixtureGroupTreeWatcher::FixtureGroupTreeWatcher(FixtureGroupModel* model)
    : model_(model)
{
    // Item pointers of the id index die with their rows, so it is marked stale
    // before rows go.
    const auto reshaping = [this] { rowsByIdStale_ = true; };
    // After a move, a layout change or a reset any group may look different, so the whole tree is
    // announced.
    const auto reshaped = [this] {
        rowsByIdStale_ = true;
        scheduleTreeChanged();
    };
    // Rows or columns under a group change that group alone: the order of the
    // groups does not depend on their members.
    const auto changedUnder = [this](const QModelIndex& parent) { scheduleTreeChanged(parent); };
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, reshaping);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, reshaping);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, reshaping);
    connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this, reshaping);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, reshaping);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, reshaping);
    // Rows come in slices while the tree loads, as details arrive: the index
    // takes them in instead of being built again for each batch of details.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        // A stale index is rebuilt from scratch on the next lookup, so new rows need not be added
        // to it.
        if (!rowsByIdStale_) {
            QStandardItem* parentItem = parent.isValid() ? model_->itemFromIndex(parent) : model_->invisibleRootItem();
            for (int row = first; row <= last; ++row)
                indexRow(parentItem, row);
        }
        // An insertion at the top level has an invalid parent and so announces the whole tree.
        scheduleTreeChanged(parent);
    });
    // Nor does a group that went change the others.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
        // A top-level group that went announces nothing; its entries were already marked stale
        // before the rows went.
        if (parent.isValid())
            scheduleTreeChanged(parent);
    });
    connect(model, &QAbstractItemModel::rowsMoved, this, reshaped);
    connect(model, &QAbstractItemModel::columnsInserted, this, changedUnder);
    connect(model, &QAbstractItemModel::columnsRemoved, this, changedUnder);
    connect(model, &QAbstractItemModel::columnsMoved, this, reshaped);
    connect(model, &QAbstractItemModel::layoutChanged, this, reshaped);
    connect(model, &QAbstractItemModel::modelReset, this, reshaped);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&, const QVector<int>& roles) {
                // A change that names its roles but neither text role, such as a new icon, touches
                // neither the index nor the order.
                if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole))
                    return;
                // A range starting at column 0 or 1 may cover the uuid column that keys the index.
                if (topLeft.column() <= 1)
                    rowsByIdStale_ = true;
                scheduleTreeChanged(topLeft.parent());
            });
}

void FixtureGroupTreeWatcher::dropPendingChanges()
{
    treeChangePending_ = false;
    wholeTreeChanged_ = false;
    changedGroups_.clear();
}

void FixtureGroupTreeWatcher::scheduleTreeChanged(const QModelIndex& changed)
{
    if (!changed.isValid()) {
        wholeTreeChanged_ = true;
    } else {
        // A member row is reduced to its group's column-0 row, and each group is listed once
        // however many changes it had.
        const QPersistentModelIndex group = model_->topLevelIndex(changed).siblingAtColumn(0);
        if (!changedGroups_.contains(group))
            changedGroups_ << group;
    }
    // A call is already queued for this pass and will report what was just recorded. For example,
    // three rows inserted under two groups give one treeChanged with those two groups.
    if (treeChangePending_)
        return;
    treeChangePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A load's end has taken the change over.
            if (!std::exchange(treeChangePending_, false))
                return;
            // A whole-tree change outweighs the groups gathered with it; both are cleared either
            // way.
            const bool whole = std::exchange(wholeTreeChanged_, false);
            QList<QPersistentModelIndex> groups;
            for (const QPersistentModelIndex& group : std::exchange(changedGroups_, {})) {
                // A group removed after it was recorded has an invalid persistent index and is
                // left out.
                if (group.isValid())
                    groups << group;
            }
            if (whole)
                emit treeChanged({});
            else if (!groups.isEmpty())
                emit treeChanged(groups);
        },
        Qt::QueuedConnection);
}

void FixtureGroupTreeWatcher::indexRow(QStandardItem* parent, int row)
{
    QStandardItem* first = parent->child(row, 0);
    if (!first)
        return;
    const QStandardItem* idItem = parent->child(row, 1);
    // Rows without an id are not listed; an element that appears in several groups gets one entry
    // per row.
    if (idItem && !idItem->text().isEmpty())
        rowsById_[idItem->text()].append(first);
    for (int child = 0; child < first->rowCount(); ++child)
        indexRow(first, child);
}

const QVector<QStandardItem*>& FixtureGroupTreeWatcher::rowsWithId(const QString& id)
{
    if (rowsByIdStale_) {
        rowsById_.clear();
        QStandardItem* root = model_->invisibleRootItem();
        for (int row = 0; row < root->rowCount(); ++row)
            indexRow(root, row);
        rowsByIdStale_ = false;
    }
    // An unknown id gets a shared empty vector instead of a new entry in the hash.
    static const QVector<QStandardItem*> none;
    const auto found = rowsById_.constFind(id);
    return found == rowsById_.constEnd() ? none : *found;
}
