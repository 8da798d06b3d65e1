#include "FixtureGroupLoader.h"

#include "Diagnostics.h"
#include "FixtureGroupViewModel.h"
#include "PoolTask.h"
#include "XMLModelCreator.h"
#include "xmldb.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <utility>

namespace {

// A slice of a load puts groups into the tree for this long.
constexpr qint64 sliceNanoseconds = 8'000'000;

} // namespace

FixtureGroupLoader::FixtureGroupLoader(FixtureGroupModel* model)
    : model_(model)
{
    connect(&loadWatcher_, &QFutureWatcher<std::shared_ptr<QStandardItem>>::finished, this,
            &FixtureGroupLoader::onGroupsRead);
    connect(&refreshWatcher_, &QFutureWatcher<std::shared_ptr<QStandardItem>>::finished, this,
            &FixtureGroupLoader::onRefreshRead);
}

void FixtureGroupLoader::load()
{
    loading_ = true;
    arriving_.reset();
    loadWatcher_.setFuture(runInPool(&FixtureGroupLoader::readGroups));
}

bool FixtureGroupLoader::dropLoad()
{
    arriving_.reset();
    return std::exchange(loading_, false);
}

std::shared_ptr<QStandardItem> FixtureGroupLoader::readGroups()
{
    const std::shared_ptr<CXmlDB> db = CCncDB::create();
    auto root = std::make_shared<QStandardItem>();
    XMLModelCreator creator(root.get(), db);
    creator.traverseAll(xmldb::getGroups(db, "", "fixture"), 2);
    return root;
}

void FixtureGroupLoader::onGroupsRead()
{
    // readData has taken over.
    if (!loading_)
        return;
    try {
        arriving_ = loadWatcher_.result();
    } catch (const std::exception& e) {
        FM_TRACE(2, "An exception occured while reading the model: %s", e.what());
        loading_ = false;
        emit failed(e);
        return;
    }
    model_->clear();
    insertSlice();
}

void FixtureGroupLoader::insertSlice()
{
    // A newer load or readData has dropped the groups of this one.
    if (!arriving_)
        return;
    // The end of the load comes in a pass of its own: views lay out the whole
    // tree on loaded.
    if (arriving_->rowCount() == 0) {
        arriving_.reset();
        loading_ = false;
        emit finished();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (arriving_->rowCount() > 0 && clock.nsecsElapsed() < sliceNanoseconds)
        model_->appendRow(arriving_->takeRow(0));
    QTimer::singleShot(0, this, [this, groups = arriving_] {
        if (groups == arriving_)
            insertSlice();
    });
}

void FixtureGroupLoader::reloadGroup(const QModelIndex& index)
{
    const QString id = index.sibling(index.row(), 1).data().toString();
    if (id.isEmpty())
        return;
    const std::shared_ptr<CXmlDB> db = CCncDB::create();
    CXmlDB::Elem::Ptr group;
    try {
        group = xmldb::getById(db, id.toUtf8().toStdString());
    } catch (const CXmlDB::Exception&) {
        // Deleted by another user or program: the tree read again leaves its row out.
        refresh();
        return;
    }
    QStandardItem scratch;
    XMLModelCreator creator(&scratch, db);
    creator.traverse(group, 1);
    if (scratch.rowCount() == 0)
        return;
    takeOverGroup(index, &scratch, 0);
}

void FixtureGroupLoader::takeOverGroup(const QModelIndex& index, QStandardItem* freshParent, int freshRow)
{
    // The group's own items stay, so that views keep its place, expansion
    // and selection; they take the texts and the member pair read anew.
    QStandardItem* first = model_->itemFromIndex(index.siblingAtColumn(0));
    QStandardItem* fresh = freshParent->child(freshRow, 0);
    for (const int role : { int(Qt::DisplayRole), int(MemberKeyRole), int(MemberValueRole) })
        first->setData(fresh->data(role), role);
    for (int column = 1; column < freshParent->columnCount(); ++column)
        model_->itemFromIndex(index.siblingAtColumn(column))->setText(freshParent->child(freshRow, column)->text());
    replaceMembers(first, fresh);
}

void FixtureGroupLoader::refresh()
{
    commitsBeforeRefresh_ = commits_;
    refreshWatcher_.setFuture(runInPool(&FixtureGroupLoader::readGroups));
}

void FixtureGroupLoader::onRefreshRead()
{
    std::shared_ptr<QStandardItem> fresh;
    try {
        fresh = refreshWatcher_.result();
    } catch (const std::exception& e) {
        FM_TRACE(2, "An exception occured while reading the model: %s", e.what());
        return;
    }
    // A load under way or still to come shows the newest tree anyway.
    if (!model_->isLoaded())
        return;
    // What was read may not hold a change made here since.
    if (commitsBeforeRefresh_ != commits_) {
        refresh();
        return;
    }
    QHash<QString, int> freshRows;
    for (int row = 0; row < fresh->rowCount(); ++row)
        freshRows.insert(fresh->child(row, 1)->text(), row);
    for (int row = model_->rowCount() - 1; row >= 0; --row) {
        if (!freshRows.contains(model_->index(row, 1).data().toString()))
            model_->removeRow(row);
    }
    for (int row = 0; row < model_->rowCount(); ++row)
        takeOverGroup(model_->index(row, 0), fresh.get(), freshRows.take(model_->index(row, 1).data().toString()));
    // The groups left are new; taken from the bottom up, so that the rows above keep their
    // numbers, and appended in their stored order.
    QVector<int> arriving = freshRows.values().toVector();
    std::sort(arriving.begin(), arriving.end());
    QVector<QList<QStandardItem*>> groups;
    for (auto row = arriving.crbegin(); row != arriving.crend(); ++row)
        groups.prepend(fresh->takeRow(*row));
    for (const QList<QStandardItem*>& group : qAsConst(groups))
        model_->appendRow(group);
}

void FixtureGroupLoader::replaceMembers(QStandardItem* group, QStandardItem* fresh)
{
    const auto sameMember = [group, fresh](int row, int freshRow) {
        for (int column = 0; column < 3; ++column) {
            const QStandardItem* item = group->child(row, column);
            const QStandardItem* freshItem = fresh->child(freshRow, column);
            if (!item || !freshItem || item->text() != freshItem->text())
                return false;
        }
        const QStandardItem* item = group->child(row);
        const QStandardItem* freshItem = fresh->child(freshRow);
        return item->data(MemberKeyRole) == freshItem->data(MemberKeyRole)
            && item->data(MemberValueRole) == freshItem->data(MemberValueRole);
    };
    const int rows = group->rowCount();
    const int freshRows = fresh->rowCount();
    int same = 0;
    while (same < rows && same < freshRows && sameMember(same, same))
        ++same;
    int sameAtEnd = 0;
    while (sameAtEnd < rows - same && sameAtEnd < freshRows - same
           && sameMember(rows - 1 - sameAtEnd, freshRows - 1 - sameAtEnd))
        ++sameAtEnd;
    for (int row = 0; row < same; ++row)
        group->child(row)->setData(fresh->child(row)->data(MemberPositionRole), MemberPositionRole);
    for (int row = 0; row < sameAtEnd; ++row)
        group->child(rows - 1 - row)
            ->setData(fresh->child(freshRows - 1 - row)->data(MemberPositionRole), MemberPositionRole);
    // Rows between take the new members in place, as far as there are as many: a view repaints
    // them, where removing or inserting rows makes it lay out the whole tree again.
    const int between = std::min(rows, freshRows) - same - sameAtEnd;
    for (int row = same; row < same + between; ++row) {
        for (int column = 0; column < 3; ++column)
            XMLModelCreator::takeOver(group->child(row, column), *fresh->child(row, column));
    }
    const int start = same + between;
    if (rows - start - sameAtEnd > 0)
        group->removeRows(start, rows - start - sameAtEnd);
    for (int row = start; row < freshRows - sameAtEnd; ++row)
        group->insertRow(row, fresh->takeRow(start));
}
