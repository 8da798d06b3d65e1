#pragma once

#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <memory>

class FixtureGroupModel;
class QModelIndex;
class QStandardItem;

// Brings the rows of the group tree up to what the database holds. A load reads the tree in the
// background and puts its groups into the emptied tree a few at a time, so that the GUI stays
// fluid while a large tree fills in; a refresh reads it in the background too but changes the
// rows in place, as reading one group again does, so that views keep their selection, expansion
// and place.
class FixtureGroupLoader : public QObject
{
    Q_OBJECT

public:
    explicit FixtureGroupLoader(FixtureGroupModel* model);

    // A newer load replaces one still under way.
    void load();
    bool isLoading() const { return loading_; }
    // Gives up the load under way, if any, for a tree read at once, and tells whether there was
    // one.
    bool dropLoad();
    // See the model's functions of the same names.
    void refresh();
    void reloadGroup(const QModelIndex& index);
    void takeOverGroup(const QModelIndex& index, QStandardItem* freshParent, int freshRow);
    // Called for each commit made here, so that a tree read before it is read again.
    void countCommit() { ++commits_; }

signals:
    // The load has put in its last group.
    void finished();
    void failed(const std::exception& exception);

private:
    // The groups' rows under a root item of their own, apart from any model,
    // so that they can be read in any thread.
    static std::shared_ptr<QStandardItem> readGroups();
    void onGroupsRead();
    void insertSlice();
    void onRefreshRead();
    // Makes the member rows of the group those of `fresh`, the group's first
    // item built anew: the rows at the start and at the end that show the same
    // members stay, with their new positions, the rows between take the new
    // members in place, and only rows the group gained or lost are inserted or
    // removed, so that views keep what they know of the others.
    static void replaceMembers(QStandardItem* group, QStandardItem* fresh);

    FixtureGroupModel* model_;
    QFutureWatcher<std::shared_ptr<QStandardItem>> loadWatcher_;
    QFutureWatcher<std::shared_ptr<QStandardItem>> refreshWatcher_;
    // Commits made here, and their number when the refresh under way began reading.
    int commits_ = 0;
    int commitsBeforeRefresh_ = 0;
    // The groups of a load not yet put into the tree.
    std::shared_ptr<QStandardItem> arriving_;
    bool loading_ = false;
};
