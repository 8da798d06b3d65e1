#pragma once

// The Fixture groups tab of the fixture manager: the group tree with its search, read in the
// background and opened as the user left it; the fixtures and groups that may be added to a
// group, with their search; the group operations (add and delete groups, add members by button
// or by dragging, remove and move them, add and edit filters).

#include <QCoreApplication>
#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

class FixtureGroupModel;
class FixtureGroupSortFilterProxyModel;
class FixtureSortFilterProxyModel;
class FixtureViewModel;
class GroupTreeExpansion;
class PageSupport;
class QAbstractItemView;
class QAction;
class QLabel;
class QPoint;
class QWidget;

namespace Ui {
class FixtureManagerDialog;
}

class GroupsPage : public QObject
{
    // Its texts are the dialog's, in the dialog's translation context, as are the texts of
    // the form the page works on.
    Q_DECLARE_TR_FUNCTIONS(FixtureManagerDialog)

public:
    // Works on the groups tab's controls of the dialog's form.
    GroupsPage(Ui::FixtureManagerDialog& ui, FixtureViewModel* fixtureModel, FixtureGroupModel* groupModel,
               PageSupport& support, QWidget* dialog);

    // Enables the buttons that depend on the tree's current item and on what may be added to
    // its group.
    void updateButtons();
    // Opens the groups of the tree as the user left them, a slice at a time.
    void refreshGroupTree();
    // The user comes to the tab: the tree is read now if it is due, the rights are read again
    // and, for a user logged in automatically, the password is asked before group editing is
    // allowed.
    void enter();
    // Reads the group tree once the fixtures are in, or now when its tab is
    // shown.
    void loadGroupsSoon();
    // The tree is all there and no newer one is due: the groups may be changed.
    bool groupsReady() const;

    void addGroup();
    // F2, a double click or the context menu: a new name for the tree's current group.
    void renameSelectedGroup();
    void deleteSelectedGroup();
    void addSelectedItemToGroup();
    void removeSelectedItemFromGroup();
    void moveSelectedItem(bool down);
    // Adds a filter to the group of the tree's current item, or edits the
    // current filter.
    void editFilter(bool edit);

private:
    void setUpIcons();
    // Insert, Delete and the names of the shortcuts in the tool tips.
    void setUpKeyboard();
    void gateWidgets();
    void setUpViews();
    void connectSignals();
    void loadDueGroups();
    // While the tree is read, its place says so and shows nothing else.
    void showLoading(bool loading);
    // A search that leaves the tree empty says so.
    void showWhetherAnythingMatches();
    // The fixtures or the group that the add-to-group button would add: the
    // selection of the list the inner tab shows, as indexes of its own model.
    QModelIndexList groupCandidates() const;
    // Adds the elements to the group of the target in one step, then selects
    // and shows them.
    void addToGroup(const QStringList& ids, const QModelIndex& target);
    // Selects the rows of the group model in the tree and scrolls to the last,
    // shown whatever the search.
    void selectInTree(const QModelIndexList& items);
    // Removes a group or member; the tree keeps its scroll position, and the
    // row that takes the item's place becomes current.
    void removeKeepingPlace(const QModelIndex& item, const QString& failureText);
    void showStructureMenu(QAbstractItemView* view, const QPoint& position);
    // Asks for a group's name, starting from `name`; empty when cancelled or unchanged. A name
    // that another group than `renamed` has already is taken only when the user confirms it.
    QString askGroupName(const QString& title, const QString& name, const QModelIndex& renamed);

    Ui::FixtureManagerDialog& ui;
    FixtureViewModel* const fixtureModel;
    FixtureGroupModel* const groupModel;
    PageSupport& support;
    QWidget* const dialog;
    FixtureGroupSortFilterProxyModel* groupProxy = nullptr;
    // The groups of the tab's group list, which the tree's search leaves alone.
    FixtureGroupSortFilterProxyModel* groupListProxy = nullptr;
    // The search of the tab's fixture list; it hides the empty row.
    FixtureSortFilterProxyModel* fixtureProxy = nullptr;
    GroupTreeExpansion* expansion = nullptr;
    // Shown in place of the group tree until it has been read.
    QLabel* groupsLoading = nullptr;
    QLabel* groupsNoMatch = nullptr;
    QAction* renameGroupAction = nullptr;
    // The group tree is to be read, once the fixtures are in or its tab is shown.
    bool groupsDue = false;
    // The uuids of the fixtures whose rows the list is removing.
    QStringList removedFixtureIds;
};
