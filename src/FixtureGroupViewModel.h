#pragma once

#include "CXmlDB.h"
#include "FixtureGroupLoader.h"
#include "FixtureGroupTreeWatcher.h"

#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QVector>

#include <exception>
#include <memory>
#include <string>

class FixtureViewModel;

// The fixture groups of the machine database as a two-level tree: groups at
// the top, their members below in stored order (fixtures, subgroups as
// childless rows, filters, and members naming an element that no longer
// exists). Columns: 0 name, 1 uuid, 2 type id or "filter"; column 0 carries
// the member pair in MemberKeyRole and MemberValueRole and, on member rows, the
// stored position in MemberPositionRole. Members of other kinds have no row,
// so operations on a member go by its stored position, never by its row.
//
// Every change is written to the database at once, and the affected rows are
// then rebuilt from it. Failures reach the caller as exceptions; adds and moves
// roll the database back first, so that it never keeps half of one.
class FixtureGroupModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum ItemType { FixtureItem = 0, GroupItem = 1, FilterItem = 2, OtherItem = 3 };

    // (key, value): "id" with an element's uuid, or a filter key with its text.
    using Member = CXmlDB::Member;

    FixtureGroupModel(FixtureViewModel* fixtureModel, QObject* parent = nullptr);

    // Creates the group and appends its row once the file holds it.
    void insertGroup(const QString& name);
    // Gives the group of a top-level row a new name, in its row and wherever it is a member.
    void renameGroup(const QModelIndex& group, const QString& name);
    // Deletes a group with its content, or removes a member from its group.
    void removeItem(const QModelIndex& index);
    // Appends the member to the group and returns its stored position; the
    // caller rebuilds the group's row with reloadGroup and finds the member's
    // row with memberIndex.
    int addItemToGroup(const QString& groupId, const QString& key, const QString& value);
    // Appends a member for each value in one step, all or none, and returns
    // their positions.
    QVector<int> addItemsToGroup(const QString& groupId, const QString& key, const QStringList& values);
    // Whether the item (a row of this model or of the fixture list) may join
    // the group of the target without appearing in it twice and without making
    // a group contain itself.
    bool canAddToGroup(QModelIndex item, QModelIndex target) const;
    // Why the group `item` may not join the group of `target`: it contains that
    // group, directly or through subgroups. The message names the cycle the
    // addition would make; empty when there is none or the item is no group.
    QString cycleMessage(const QModelIndex& item, const QModelIndex& target) const;
    // The same for a fixture known by its uuid, as a dragged fixture is.
    bool canAddFixtureToGroup(const QString& uuid, const QModelIndex& target) const;
    // Reads the group of the top-level row again; a group that another user or program has
    // deleted leaves the tree with the next refresh.
    void reloadGroup(const QModelIndex& index);
    // The group row takes the texts and members of the row `freshRow` of `freshParent`, built
    // anew.
    void takeOverGroup(const QModelIndex& index, QStandardItem* freshParent, int freshRow);
    // Reads again the groups that list the element, after it was deleted with the references to
    // it: its rows go, the rest of the tree stays as it is.
    void reloadGroupsListing(const QString& id);
    // Replaces the filter of the member row; the row changes once the file
    // holds the new filter.
    void replaceFilter(const QModelIndex& index, const Member& member);
    // Moves the member row within its group or into the group targetParent, to
    // the stored position targetPosition there (-1: last), and returns its new
    // index.
    QModelIndex moveMember(const QModelIndex& member, const QModelIndex& targetParent, int targetPosition);
    // The row of the group's member at the stored position; invalid when the
    // member has no row.
    QModelIndex memberIndex(const QModelIndex& group, int position) const;
    QString groupIdOf(const QModelIndex& index) const;
    QModelIndex topLevelIndex(const QModelIndex& index) const;

    // Every row may be selected, dragged and dropped on, none edited in
    // place; members never have rows below them. The answer comes from the
    // index alone: a view laying out the tree asks it of each of tens of
    // thousands of rows, and looking at their items would cost a cache miss
    // each.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static ItemType itemType(const QModelIndex& index);
    // The row's member pair in the local 8-bit encoding.
    static Member itemMember(const QModelIndex& index);

    // Reads the tree in the background and puts its groups in a few at a time,
    // each handful within a frame; loaded follows once all are in. A newer load,
    // or readData, replaces one still under way.
    void load();
    // Whether the tree is all there: it has been read, and no load is under way.
    bool isLoaded() const { return asked_ && !loader_.isLoading(); }
    // Reads the tree in the background and brings the rows up to it: groups that went are
    // removed, new ones appended, and the others take their texts and members in place, so
    // that views keep their selection, expansion and place.
    void refresh();

signals:
    // A load has put in its last group, readData has taken its place, or it has
    // failed after loadFailed. A change of the tree that the load made is not
    // announced again by treeChanged.
    void loaded();
    void loadFailed(const std::exception& exception);
    // Emitted once per pass of the event loop after rows came, went or were
    // rearranged or a text changed; new status icons alone do not count, nor
    // do groups that went.
    // `groups` are the groups whose members alone changed. It is empty when
    // groups came, were rearranged or renamed: the whole tree has to be
    // sorted and filtered again.
    // Re-expanding, re-sorting and re-filtering the tree take time in
    // proportion to the whole tree, so views do that on this signal rather than
    // on every dataChanged.
    void treeChanged(const QList<QPersistentModelIndex>& groups);

public slots:
    void readData();
    // Follows the fixture list's dataChanged: sets the status icon of every row
    // of each changed fixture.
    void updateFixtureItem(const QModelIndex& indexFrom, const QModelIndex& indexTo);

private:
    // The three columns with their titles.
    void setHeaders();
    // The element of the id as the file holds it now; one deleted by another user or program
    // meanwhile is reported by the name the tree shows for it.
    CXmlDB::Elem::Ptr storedElement(const std::shared_ptr<CXmlDB>& db, const QString& id) const;
    QString shownName(const QString& id) const;
    // Called in the handler of a failed change: the tree is read again, so that it shows what
    // is stored, and a conflict with another user or program is told in the user's words.
    [[noreturn]] void rethrowFailedChange();
    // Commits the handle's writes and counts them, so that a tree read before is read again.
    void commit(const std::shared_ptr<CXmlDB>& db);
    int addMember(const std::shared_ptr<CXmlDB>& db, const QString& groupId, const QString& key,
                  const QString& value) const;
    // Where the group stores the member of the row. The row's position is
    // checked against the member pair, so that a group changed by another
    // process meanwhile is not edited at the wrong place.
    static int storedPosition(const CXmlDB::Elem::Ptr& group, const QModelIndex& member);
    void emitGroupsChanged();
    // Ends a load: what it changed needs no treeChanged of its own.
    void finishLoad();
    // The groups with a row for the element.
    QVector<QPersistentModelIndex> groupsListing(const QString& id);

    FixtureViewModel* fixtureModel_;
    FixtureGroupTreeWatcher treeWatcher_;
    FixtureGroupLoader loader_;
    // readData or load has been called.
    bool asked_ = false;
};
