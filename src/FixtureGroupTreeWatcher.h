#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QVector>

class FixtureGroupModel;
class QStandardItem;

// Follows the rows of the group tree as they change: finds an element's rows by its uuid without
// walking the tree, and tells once per pass of the event loop what the changes of that pass
// were, so that views sort and filter the tree again once rather than on every change.
class FixtureGroupTreeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit FixtureGroupTreeWatcher(FixtureGroupModel* model);

    // The column-0 items of the element's rows.
    const QVector<QStandardItem*>& rowsWithId(const QString& id);
    // The rows were rebuilt with the model's signals blocked.
    void markRowsStale() { rowsByIdStale_ = true; }
    // The changes so far are announced otherwise, such as by the end of the load that made them.
    void dropPendingChanges();

signals:
    // See FixtureGroupModel::treeChanged.
    void treeChanged(const QList<QPersistentModelIndex>& groups);

private:
    // The group of the index changed, or the whole tree when it is invalid.
    void scheduleTreeChanged(const QModelIndex& changed = QModelIndex());
    // Adds the row and the rows below it to the id index.
    void indexRow(QStandardItem* parent, int row);

    FixtureGroupModel* model_;
    // The column-0 item of every row by the uuid in its column 1. Rows that come are added; it
    // is rebuilt on the first lookup after rows went or moved or their texts changed.
    QHash<QString, QVector<QStandardItem*>> rowsById_;
    bool rowsByIdStale_ = true;
    bool treeChangePending_ = false;
    // What the pending treeChanged reports: the whole tree, or these groups.
    bool wholeTreeChanged_ = false;
    QList<QPersistentModelIndex> changedGroups_;
};
