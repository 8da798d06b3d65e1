#pragma once

// Keeps the group tree open as the user left it: groups the user closed stay closed when the
// tree is built again (while searching, every match is open), a whole tree is opened a slice at
// a time so that the dialog stays fluid, and the column widens to show the rows whole.

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

class FixtureGroupSortFilterProxyModel;
class QLineEdit;
class QTreeView;

class GroupTreeExpansion : public QObject
{
    Q_OBJECT

public:
    // The search field tells whether the tree shows the matches of a search.
    GroupTreeExpansion(QTreeView* tree, FixtureGroupSortFilterProxyModel* groupProxy, const QLineEdit* search);

    // Opens the groups of the whole tree anew and fits its column to the rows as they open; a
    // newer refresh takes over from one under way.
    void refresh();
    // After the members of the groups changed: opens them unless the user closed them, and
    // widens the column to their rows.
    void refreshGroups(const QList<QPersistentModelIndex>& groups);

private:
    // One slice of the refresh counted `refresh`, from the group at the row on.
    void expandGroupsFrom(int row, int refresh);

    QTreeView* const tree;
    FixtureGroupSortFilterProxyModel* const groupProxy;
    const QLineEdit* const search;
    // The ids of the groups the user has closed.
    QSet<QString> collapsedGroups;
    // Counts the refreshes, so that a slice of an older one stops.
    int treeRefresh = 0;
};
