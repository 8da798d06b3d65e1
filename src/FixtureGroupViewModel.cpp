/*
 * Holds the fixture groups read from the XML database as a tree. Each top-level row is a group and
 * its children are the group's members; columns 0 to 2 hold name, uuid and type, and item roles
 * hold the member's key, value and stored position. Every edit opens its own database handle,
 * writes, commits through commit(), and then updates the affected rows in place or has the loader
 * reload the affected groups. On failure the handle is rolled back, and rethrowFailedChange()
 * refreshes the tree and rethrows, turning a storage conflict into a message for the user. The
 * tree watcher supplies uuid lookups and relays treeChanged; the loader reports the end of a load
 * through finished or failed.
 */
#include "FixtureGroupViewModel.h"

#include "Diagnostics.h"
#include "FixtureViewModel.h"
#include "ResourceIcon.h"
#include "UserFacingError.h"
#include "XMLModelCreator.h"
#include "xmldb.h"

#include <QHash>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Names, keys and values go to the library in the local 8-bit encoding, unlike ids.
std::string toLocal8Bit(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// The library's ids are UTF-8.
std::string toUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Rolls back what the handle wrote. A failure of the rollback itself is only
// traced, so that the caller rethrows the failure that made it roll back.
void rollBack(const std::shared_ptr<CXmlDB>& db)
{
    // The handle is null when opening it was what failed, so there is nothing to roll back.
    if (!db)
        return;
    try {
        db->rollback();
    } catch (const EQuintelException& e) {
        FM_TRACE(3, "Error while trying to rollback the database : %s", e.what());
    }
}

// The groups along a chain of subgroups from the group `from` down to the
// group `to`, both included (just `from` when the two are one); empty when
// `from` does not contain `to`. The shortest chain is found, and a cycle
// already stored ends the search instead of running it forever.
QStringList containmentChain(const QString& from, const QString& to,
                             const std::function<QStringList(const QString&)>& subgroupsOf)
{
    // Breadth-first search. Each group reached maps to the group it was reached from, and `from`
    // maps to an empty string, which ends the walk back. Example: with A containing B and B
    // containing C, the search from A to C queues A, B, C, and walking back from C prepends C, B,
    // A.
    QHash<QString, QString> reachedFrom { { from, QString() } };
    QVector<QString> queue { from };
    for (int next = 0; next < queue.size(); ++next) {
        const QString id = queue.at(next);
        if (id == to) {
            QStringList chain;
            for (QString step = id; !step.isEmpty(); step = reachedFrom.value(step))
                chain.prepend(step);
            return chain;
        }
        for (const QString& subgroup : subgroupsOf(id)) {
            // A group already reached is not queued again, which also keeps duplicate members from
            // growing the queue.
            if (!reachedFrom.contains(subgroup)) {
                reachedFrom.insert(subgroup, id);
                queue.append(subgroup);
            }
        }
    }
    return {};
}

// Refuses to add the group `candidateId` to `groupId` when it contains that
// group; the message shows the cycle from the target round to the target.
QString cycleMessageFor(const QString& candidateId, const QString& groupId,
                        const std::function<QStringList(const QString&)>& subgroupsOf,
                        const std::function<QString(const QString&)>& nameOf)
{
    const QStringList chain = containmentChain(candidateId, groupId, subgroupsOf);
    if (chain.isEmpty())
        return QString();
    // The target comes first so the message reads as a loop. Adding B to C when B already contains
    // C gives the chain B, C and the names C → B → C.
    QStringList names { nameOf(groupId) };
    for (const QString& id : chain)
        names << nameOf(id);
    return FixtureGroupModel::tr("Adding the group \"%1\" to \"%2\" would make it contain itself: %3..txt")
        .arg(nameOf(candidateId), nameOf(groupId), names.join(QStringLiteral(" \u2192 ")));
}

} // namespace

FixtureGroupModel::FixtureGroupModel(FixtureViewModel* fixtureModel, QObject* parent)
    : QStandardItemModel(parent)
    , fixtureModel_(fixtureModel)
    , treeWatcher_(this)
    , loader_(this)
{
    // Registers the list type that treeChanged carries, so that connections to it can also be
    // queued.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    connect(&treeWatcher_, &FixtureGroupTreeWatcher::treeChanged, this, &FixtureGroupModel::treeChanged);
    connect(&loader_, &FixtureGroupLoader::finished, this, [this] {
        setHeaders();
        emitGroupsChanged();
        finishLoad();
    });
    connect(&loader_, &FixtureGroupLoader::failed, this, [this](const std::exception& exception) {
        // loaded follows a failure too, so whoever waits for the load is released either way.
        emit loadFailed(exception);
        emit loaded();
    });
}

void FixtureGroupModel::readData()
{
    asked_ = true;
    try {
        const std::shared_ptr<CXmlDB> db = CCncDB::create();
        const CXmlDB::ElemList groups = xmldb::getGroups(db, "", "fixture");
        // dropLoad reports whether a background load was under way; if it was, this read takes its
        // place and finishes it below.
        const bool tookOver = loader_.dropLoad();
        {
            // The new tree is built into the items of the old one, as one
            // reset rather than row by row.
            beginResetModel();
            // The guard ends the reset even when building throws. It is declared before the
            // blocker, so it runs after the blocker is gone and modelReset still reaches the
            // views.
            const auto endReset = qScopeGuard([this] { endResetModel(); });
            const QSignalBlocker quiet(this);
            // With signals blocked the watcher sees none of the rows built here, so its index must
            // be rebuilt on the next lookup.
            treeWatcher_.markRowsStale();
            XMLModelCreator creator(invisibleRootItem(), db, XMLModelCreator::ReuseRows);
            creator.traverseAll(groups, 2);
            creator.removeRowsLeftOver();
            setHeaders();
        }
        // Sent once signals flow again; because it spans the top-level rows without naming roles,
        // the watcher takes it as a change of the whole tree.
        emitGroupsChanged();
        // Finishing drops the changes the watcher gathered during this read, because loaded
        // announces them instead.
        if (tookOver)
            finishLoad();
    } catch (const std::exception& e) {
        FM_TRACE(2, "An exception occured while reading the model: %s", e.what());
        throw;
    }
}

void FixtureGroupModel::load()
{
    asked_ = true;
    loader_.load();
}

void FixtureGroupModel::setHeaders()
{
    setColumnCount(3);
    setHorizontalHeaderLabels({ tr("Name.txt"), tr("UUID.txt"), tr("Type.txt"), QString() });
}

void FixtureGroupModel::finishLoad()
{
    // The queued treeChanged then finds nothing pending and stays silent.
    treeWatcher_.dropPendingChanges();
    emit loaded();
}

void FixtureGroupModel::insertGroup(const QString& name)
{
    std::shared_ptr<CXmlDB> db;
    try {
        db = CCncDB::create();
        const CCncDB_Elem::group::Ptr group = xmldb::createGroup(db, toLocal8Bit(name), "fixture");
        commit(db);
        // Only the new group's row is built under the root, instead of reading the whole tree
        // again.
        XMLModelCreator creator(invisibleRootItem(), db);
        creator.traverse(group, 2);
        emitGroupsChanged();
    } catch (const std::exception& e) {
        FM_TRACE(2, "An exception occured while adding a new group \"%s\": %s", name.toUtf8().constData(), e.what());
        rollBack(db);
        rethrowFailedChange();
    }
}

void FixtureGroupModel::renameGroup(const QModelIndex& group, const QString& name)
{
    // Only top-level rows are groups that can be renamed; a member row or an invalid index is
    // ignored.
    if (!group.isValid() || group.parent().isValid())
        return;
    const QString groupId = groupIdOf(group);
    std::shared_ptr<CXmlDB> db;
    try {
        const QPersistentModelIndex row = group.siblingAtColumn(0);
        db = CCncDB::create();
        xmldb::renameGroup(db, storedElement(db, groupId), toLocal8Bit(name));
        commit(db);
        // The group's own row is updated in place. The groups that list it as a member are
        // reloaded so their member rows show the new name.
        setData(row, name, Qt::EditRole);
        reloadGroupsListing(groupId);
    } catch (const std::exception& e) {
        FM_TRACE(2, "An exception occured while renaming group with uuid \"%s\" to \"%s\" : %s",
                 groupId.toUtf8().constData(), name.toUtf8().constData(), e.what());
        rollBack(db);
        rethrowFailedChange();
    }
}

void FixtureGroupModel::removeItem(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString groupId = groupIdOf(index);
    std::shared_ptr<CXmlDB> db;
    if (!index.parent().isValid()) {
        try {
            // The file drops the group from every group that lists it too.
            const QVector<QPersistentModelIndex> listing = groupsListing(groupId);
            const QPersistentModelIndex group = index.siblingAtColumn(0);
            db = CCncDB::create();
            xmldb::delRecursive(db, storedElement(db, groupId), nullptr);
            commit(db);
            removeRow(group.row());
            for (const QPersistentModelIndex& other : qAsConst(listing))
                reloadGroup(other);
        } catch (const std::exception& e) {
            FM_TRACE(2, "An exception occured while removing group with uuid \"%s\" : %s", groupId.toUtf8().constData(),
                     e.what());
            rollBack(db);
            rethrowFailedChange();
        }
        return;
    }
    // A member whose group row has no uuid has no stored group to be removed from.
    if (groupId.isEmpty())
        return;
    try {
        const QPersistentModelIndex groupRow = topLevelIndex(index);
        db = CCncDB::create();
        const CXmlDB::Elem::Ptr group = storedElement(db, groupId);
        // The stored position is checked against the row's key and value, so the member removed is
        // the one the row shows even if storage has shifted.
        xmldb::removeFromGroup(db, group, storedPosition(group, index));
        commit(db);
        reloadGroup(groupRow);
    } catch (const std::exception& e) {
        FM_TRACE(2, "An exception occured while removing element \"%d\" from group with uuid \"%s\" : %s",
                 index.siblingAtColumn(0).data(MemberPositionRole).toInt(), groupId.toUtf8().constData(), e.what());
        rollBack(db);
        rethrowFailedChange();
    }
}

int FixtureGroupModel::addItemToGroup(const QString& groupId, const QString& key, const QString& value)
{
    // The failure path always throws, so constFirst is reached only with the single position.
    return addItemsToGroup(groupId, key, { value }).constFirst();
}

QVector<int> FixtureGroupModel::addItemsToGroup(const QString& groupId, const QString& key, const QStringList& values)
{
    std::shared_ptr<CXmlDB> db;
    // All values share one handle and one commit: if any of them is refused, the rollback leaves
    // none of them stored. Positions come back in the order of the values.
    try {
        db = CCncDB::create();
        QVector<int> positions;
        for (const QString& value : values)
            positions << addMember(db, groupId, key, value);
        commit(db);
        return positions;
    } catch (const std::exception& e) {
        FM_TRACE(2, "An exception occured while adding key \"%s\" with value \"%s\" to group with id \"%s\" : %s",
                 key.toUtf8().constData(), values.join(QStringLiteral(", ")).toUtf8().constData(),
                 groupId.toUtf8().constData(), e.what());
        rollBack(db);
        rethrowFailedChange();
    }
}

int FixtureGroupModel::addMember(const std::shared_ptr<CXmlDB>& db, const QString& groupId, const QString& key,
                                 const QString& value) const
{
    const CCncDB_Elem::group::Ptr group = xmldb::toGroup(storedElement(db, groupId));
    const std::string memberKey = toLocal8Bit(key);
    const std::string memberValue = toLocal8Bit(value);
    // Checks run in order: an exact duplicate of key and value, then the group itself as the
    // value, then, for ids, a chain of subgroups leading back to the group.
    for (const CXmlDB::Member& member : group->getMembers()) {
        if (member.first == memberKey && member.second == memberValue)
            throw UserFacingError(tr("The group already contains this item..txt"));
    }
    if (value == groupId)
        throw UserFacingError(tr("A group must not contain itself..txt"));
    if (key == QLatin1String("id")) {
        QHash<QString, CCncDB_Elem::group::Ptr> groups;
        // The cycle search works on the groups as stored, not on the rows of the tree.
        for (const CXmlDB::Elem::Ptr& element : xmldb::getGroups(db, "", ""))
            groups.insert(QString::fromStdString(element->getId()), xmldb::toGroup(element));
        const auto subgroupsOf = [&groups](const QString& id) {
            QStringList subgroups;
            if (const CCncDB_Elem::group::Ptr subgroup = groups.value(id)) {
                for (const CXmlDB::Member& member : subgroup->getMembers()) {
                    const QString memberId = QString::fromStdString(member.second);
                    // Only id members that name a stored group lead further down; other members
                    // end the chain there.
                    if (member.first == "id" && groups.contains(memberId))
                        subgroups << memberId;
                }
            }
            return subgroups;
        };
        const auto nameOf = [&groups](const QString& id) {
            const CCncDB_Elem::group::Ptr named = groups.value(id);
            return named ? QString::fromStdString(named->getName()) : id;
        };
        const QString cycle = cycleMessageFor(value, groupId, subgroupsOf, nameOf);
        if (!cycle.isEmpty())
            throw UserFacingError(cycle);
    }
    // An id member must still name a stored element; storedElement turns a missing one into a
    // message naming it.
    if (key == QLatin1String("id"))
        storedElement(db, value);
    xmldb::addToGroup(db, group, memberKey, memberValue);
    // The new member is appended. Example: a group with members 0 to 3 gets the new one at 4, and
    // the count 5 less one returns 4.
    return group->getMemberCount() - 1;
}

bool FixtureGroupModel::canAddToGroup(QModelIndex item, QModelIndex target) const
{
    // Refused up front: invalid indexes, an item dropped on itself, and a group that would come to
    // contain itself.
    if (!item.isValid() || !target.isValid() || item == target || !cycleMessage(item, target).isEmpty())
        return false;
    const bool fromTree = qobject_cast<const FixtureGroupModel*>(item.model()) != nullptr;
    // Such as a member naming no element.
    if (fromTree && itemType(item) == OtherItem)
        return false;
    // A member target stands for its group, and a group without members accepts anything that
    // passed the checks above.
    const QModelIndex group = topLevelIndex(target);
    if (!hasChildren(group))
        return true;

    QString id;
    int column = 1;
    // Filters carry no uuid, so they are compared by their text in column 0. Other tree items, and
    // fixtures from the fixture list, are compared by the uuid in column 1.
    if (fromTree) {
        const bool filter = itemType(item) == FilterItem;
        id = filter ? item.data().toString() : item.sibling(item.row(), 1).data().toString();
        column = filter ? 0 : 1;
    } else if (const auto* fixtures = qobject_cast<const FixtureViewModel*>(item.model())) {
        id = fixtures->fixture(item).uuid;
    } else {
        return false;
    }
    // match looks only at the group's direct children in that column. With no match-type flag it
    // compares exactly, and any hit means the item is already there.
    return match(index(0, column, group), Qt::DisplayRole, id, 1, Qt::MatchWrap).isEmpty();
}

QString FixtureGroupModel::cycleMessage(const QModelIndex& item, const QModelIndex& target) const
{
    // Only a group row of this tree dropped on this tree can close a cycle; anything else gets no
    // message.
    if (item.model() != this || itemType(item) != GroupItem || target.model() != this)
        return QString();
    const QString groupId = groupIdOf(target);
    if (groupId.isEmpty())
        return QString();
    // Every group has its own top-level row with its members; a subgroup among
    // them is a row without children.
    QHash<QString, int> rowOfGroup;
    // Maps each group's uuid to its top-level row, so the search follows the tree rather than
    // storage.
    for (int row = 0; row < rowCount(); ++row)
        rowOfGroup.insert(index(row, 1).data().toString(), row);
    const auto subgroupsOf = [this, &rowOfGroup](const QString& id) {
        QStringList subgroups;
        const auto row = rowOfGroup.constFind(id);
        if (row == rowOfGroup.cend())
            return subgroups;
        const QModelIndex group = index(*row, 0);
        for (int member = 0; member < rowCount(group); ++member) {
            const QModelIndex child = index(member, 0, group);
            if (itemType(child) == GroupItem)
                subgroups << child.sibling(member, 1).data().toString();
        }
        return subgroups;
    };
    const auto nameOf = [this, &rowOfGroup](const QString& id) {
        const auto row = rowOfGroup.constFind(id);
        return row == rowOfGroup.cend() ? id : index(*row, 0).data().toString();
    };
    return cycleMessageFor(item.sibling(item.row(), 1).data().toString(), groupId, subgroupsOf, nameOf);
}

bool FixtureGroupModel::canAddFixtureToGroup(const QString& uuid, const QModelIndex& target) const
{
    const QModelIndex group = topLevelIndex(target);
    if (!group.isValid() || uuid.isEmpty())
        return false;
    // The same duplicate test as canAddToGroup, for a uuid given directly. An invalid target or an
    // empty uuid is refused.
    return !hasChildren(group) || match(index(0, 1, group), Qt::DisplayRole, uuid, 1, Qt::MatchWrap).isEmpty();
}

void FixtureGroupModel::reloadGroup(const QModelIndex& index)
{
    loader_.reloadGroup(index);
}

void FixtureGroupModel::takeOverGroup(const QModelIndex& index, QStandardItem* freshParent, int freshRow)
{
    loader_.takeOverGroup(index, freshParent, freshRow);
}

void FixtureGroupModel::refresh()
{
    loader_.refresh();
}

void FixtureGroupModel::replaceFilter(const QModelIndex& index, const Member& member)
{
    const std::string& key = member.first;
    const std::string& value = member.second;
    // Only filter members with a non-empty value are replaced; anything else leaves both storage
    // and the row untouched.
    if (!index.isValid() || (key != "identno" && key != "name" && key != "xquery") || value.empty())
        return;
    std::shared_ptr<CXmlDB> db;
    try {
        db = CCncDB::create();
        const CXmlDB::Elem::Ptr group = storedElement(db, groupIdOf(index));
        xmldb::updateGroupMember(db, group, storedPosition(group, index), key, value);
        commit(db);
        // The row is updated in place instead of reloading the group: its shown text, plus the key
        // and value roles that later lookups compare with storage.
        QStandardItem* item = itemFromIndex(index.sibling(index.row(), 0));
        item->setData(StandardItemModelCreator::filterText(member), Qt::EditRole);
        item->setData(QString::fromStdString(key), MemberKeyRole);
        item->setData(QString::fromStdString(value), MemberValueRole);
        emit dataChanged(index, index);
    } catch (const std::exception& e) {
        FM_TRACE(2, "An exception occured replacing the filter %s with %s : %s",
                 QString::fromLocal8Bit(key.c_str()).toUtf8().constData(),
                 QString::fromLocal8Bit(value.c_str()).toUtf8().constData(), e.what());
        rollBack(db);
        rethrowFailedChange();
    }
}

QModelIndex FixtureGroupModel::moveMember(const QModelIndex& member, const QModelIndex& targetParent,
                                          int targetPosition)
{
    const QModelIndex sourceParent = member.parent();
    const QString sourceGroupId = groupIdOf(member);
    const QString targetGroupId = targetParent.sibling(targetParent.row(), 1).data().toString();
    const bool acrossGroups = sourceParent != targetParent;
    std::shared_ptr<CXmlDB> db;
    try {
        db = CCncDB::create();
        const CXmlDB::Elem::Ptr sourceGroup = storedElement(db, sourceGroupId);
        int position = storedPosition(sourceGroup, member);
        // Within one group the member is only swapped into place. Across groups it is first
        // removed from its group and appended to the target, going through the same checks as a
        // new member.
        if (acrossGroups) {
            xmldb::removeFromGroup(db, sourceGroup, position);
            const QModelIndex moved = member.siblingAtColumn(0);
            position = addMember(db, targetGroupId, moved.data(MemberKeyRole).toString(),
                                 moved.data(MemberValueRole).toString());
        }
        // A negative target position keeps the member where it lands: at the end of the target
        // group, or unmoved within its own.
        if (targetPosition < 0)
            targetPosition = position;
        const int step = position < targetPosition ? 1 : -1;
        const CXmlDB::Elem::Ptr targetGroup = storedElement(db, targetGroupId);
        // Each swap moves the member one place. Example: from position 1 to 4 it swaps 1 with 2,
        // then 2 with 3, then 3 with 4.
        for (; position != targetPosition; position += step)
            xmldb::swapGroupMembers(db, targetGroup, position, position + step);
        commit(db);
        // The rows are reloaded only once the commit has succeeded.
        if (acrossGroups)
            reloadGroup(sourceParent);
        reloadGroup(targetParent);
    } catch (const std::exception&) {
        rollBack(db);
        rethrowFailedChange();
    }
    // The member is looked up by the position it now holds; the index is invalid if no row of the
    // target shows that position.
    return memberIndex(targetParent, targetPosition);
}

void FixtureGroupModel::commit(const std::shared_ptr<CXmlDB>& db)
{
    // Every write in this file commits through here, so the loader counts each commit.
    db->commit();
    loader_.countCommit();
}

CXmlDB::Elem::Ptr FixtureGroupModel::storedElement(const std::shared_ptr<CXmlDB>& db, const QString& id) const
{
    try {
        // Ids are looked up as UTF-8. The library's exception on lookup becomes a message that
        // uses the element's shown name.
        return xmldb::getById(db, toUtf8(id));
    } catch (const CXmlDB::Exception&) {
        throw UserFacingError(
            tr("\"%1\" was deleted by another user or program. Nothing was saved..txt").arg(shownName(id)));
    }
}

QString FixtureGroupModel::shownName(const QString& id) const
{
    // The uuid is searched in column 1 throughout the tree, members included, and the first hit
    // gives the name.
    const QModelIndexList rows = match(index(0, 1), Qt::DisplayRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (!rows.isEmpty())
        return rows.constFirst().siblingAtColumn(0).data().toString();
    // Otherwise the fixture list is searched from its second row. If both fail, the id itself is
    // shown.
    for (int row = 1; row < fixtureModel_->rowCount(); ++row) {
        const Fixture fixture = fixtureModel_->fixture(fixtureModel_->index(row, 0));
        if (fixture.uuid == id)
            return fixture.name;
    }
    return id;
}

void FixtureGroupModel::rethrowFailedChange()
{
    // Must be called inside a catch block, because the bare throw rethrows the exception being
    // handled. The tree is refreshed first so it shows what storage now holds. A conflict becomes
    // a message for the user, and any other exception propagates unchanged.
    refresh();
    try {
        throw;
    } catch (const CXmlDB::Conflict&) {
        throw UserFacingError(tr("The fixture groups were changed by another user or program. Nothing was "
                                 "saved; what is stored now is shown..txt"));
    }
}

QModelIndex FixtureGroupModel::memberIndex(const QModelIndex& group, int position) const
{
    for (int row = 0; row < rowCount(group); ++row) {
        const QModelIndex member = index(row, 0, group);
        // Rows are matched by the stored position they carry, not by their row number.
        if (member.data(MemberPositionRole) == position)
            return member;
    }
    return QModelIndex();
}

int FixtureGroupModel::storedPosition(const CXmlDB::Elem::Ptr& group, const QModelIndex& member)
{
    const CXmlDB::MemberList members = xmldb::toGroup(group)->getMembers();
    const Member pair = itemMember(member);
    // The row's shown position is used only if storage holds the same key and value there;
    // otherwise the first stored member with that pair is taken. Example: the row shows 2, but a
    // member was stored before it, so the pair now sits at 3 and 3 is returned.
    const QVariant shown = member.siblingAtColumn(0).data(MemberPositionRole);
    const int position = shown.isValid() ? shown.toInt() : -1;
    if (position >= 0 && position < static_cast<int>(members.size()) && members[position] == pair)
        return position;
    const auto found = std::find(members.cbegin(), members.cend(), pair);
    // A row without a shown position, or a pair no longer stored, means the member is gone.
    if (!shown.isValid() || found == members.cend())
        throw UserFacingError(tr("The group no longer holds this item..txt"));
    return static_cast<int>(found - members.cbegin());
}

void FixtureGroupModel::updateFixtureItem(const QModelIndex& indexFrom, const QModelIndex& indexTo)
{
    constexpr int statusColumn = FixtureViewModel::StatusColumn;
    // Reacts only to changes of the fixture model given at construction, and only to ranges that
    // span the status column.
    if (!fixtureModel_ || indexFrom.model() != fixtureModel_ || indexFrom.column() > statusColumn
        || indexTo.column() < statusColumn)
        return;
    for (int row = indexFrom.row(); row <= indexTo.row(); ++row) {
        const Fixture fixture = fixtureModel_->fixture(fixtureModel_->index(row, 0));
        // Without its details a row names no element the tree could show.
        if (fixture.uuid.isEmpty())
            continue;
        const QIcon icon = resourceIcon(statusSymbolPath(fixture.status));
        // rowsWithId finds the fixture's row in every group that lists it, without walking the
        // tree. Only rows that show the fixture's current name take the icon.
        for (QStandardItem* item : treeWatcher_.rowsWithId(fixture.uuid)) {
            // Setting an icon announces a change even when it is the same one,
            // and views answer each change with work of their own.
            if (item->text() == fixture.name && item->icon().cacheKey() != icon.cacheKey())
                item->setIcon(icon);
        }
    }
}

QString FixtureGroupModel::groupIdOf(const QModelIndex& index) const
{
    // Groups and members alike resolve to the uuid of their top-level group row; an invalid index
    // gives an empty string.
    const QModelIndex group = topLevelIndex(index);
    if (!group.isValid())
        return QString();
    return group.sibling(group.row(), 1).data().toString();
}

QModelIndex FixtureGroupModel::topLevelIndex(const QModelIndex& index) const
{
    QModelIndex top = index;
    while (top.parent().isValid())
        top = top.parent();
    return top;
}

Qt::ItemFlags FixtureGroupModel::flags(const QModelIndex& index) const
{
    // Indexes of other models, such as fixtures dragged in, get the base flags.
    if (!index.isValid() || index.model() != this)
        return QStandardItemModel::flags(index);
    const Qt::ItemFlags row = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Members never have children, so views draw no expander for them. Groups and members both
    // accept drops.
    return index.parent().isValid() ? row | Qt::ItemNeverHasChildren : row;
}

FixtureGroupModel::ItemType FixtureGroupModel::itemType(const QModelIndex& index)
{
    if (!index.isValid())
        return OtherItem;
    // The type is read from column 2 and compared without case, against the word for filters or
    // the library's type ids.
    const QString type = index.sibling(index.row(), 2).data().toString();
    if (type.compare(QLatin1String("filter"), Qt::CaseInsensitive) == 0)
        return FilterItem;
    if (type.compare(QString::fromStdString(CCncDB_Elem::group::sTypeID()), Qt::CaseInsensitive) == 0)
        return GroupItem;
    if (type.compare(QString::fromStdString(CCncDB_Elem::fixture::sTypeID()), Qt::CaseInsensitive) == 0)
        return FixtureItem;
    return OtherItem;
}

FixtureGroupModel::Member FixtureGroupModel::itemMember(const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    const QModelIndex first = index.sibling(index.row(), 0);
    // Converted to local 8-bit so the pair compares directly with the members stored by the
    // library.
    return { toLocal8Bit(first.data(MemberKeyRole).toString()), toLocal8Bit(first.data(MemberValueRole).toString()) };
}

void FixtureGroupModel::emitGroupsChanged()
{
    // An empty model emits nothing, since there would be no valid range.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 2));
}

QVector<QPersistentModelIndex> FixtureGroupModel::groupsListing(const QString& id)
{
    QVector<QPersistentModelIndex> groups;
    for (const QStandardItem* row : treeWatcher_.rowsWithId(id)) {
        // Top-level rows have no parent item and are skipped, so only groups that list the element
        // as a member are returned. Each group appears once, even when it lists the element twice.
        if (const QStandardItem* parent = row->parent()) {
            const QPersistentModelIndex group = indexFromItem(parent);
            if (!groups.contains(group))
                groups << group;
        }
    }
    return groups;
}

void FixtureGroupModel::reloadGroupsListing(const QString& id)
{
    for (const QPersistentModelIndex& group : groupsListing(id))
        reloadGroup(group);
}
