/*
 * Dispatches each element of the database, by its type id, to one virtual hook. Group elements go
 * through traverseGroup, which brackets the group's content between visitGroup and leaveGroup.
 * That content is either the stored member pairs or, with resolveMembers set and depth to spare,
 * the resolved elements walked one level deeper and then the filters that failed.
 */
#include "XMLVisitorBase.h"

#include "Diagnostics.h"
#include "xmldb.h"

#include <utility>
#include <vector>

XMLVisitorBase::XMLVisitorBase(std::shared_ptr<CXmlDB> database)
    : database_(std::move(database))
{
    // traverseGroup checks the handle again before resolving, and throws if it is null.
    MASSERT(database_, "XMLDB pointer is invalid");
}

void XMLVisitorBase::traverse(const CXmlDB::Elem::Ptr& element, int depth)
{
    // Each resolved level passes depth - 1, so the walk stops here. A negative depth never reaches
    // 0 and acts like depth 1.
    if (depth == 0)
        return;
    const std::string typeId = element->getTypeId();
    // An element with none of these four type ids reaches no hook.
    if (typeId == CCncDB_Elem::element::sTypeID())
        visitElement(xmldb::toElement(element));
    else if (typeId == CCncDB_Elem::fixture::sTypeID())
        visitFixture(xmldb::toFixture(element));
    else if (typeId == CCncDB_Elem::group::sTypeID())
        traverseGroup(xmldb::toGroup(element), depth);
    else if (typeId == CCncDB_Elem::media::sTypeID())
        visitMedia(xmldb::toMedia(element));
}

void XMLVisitorBase::traverseAll(CXmlDB::ElemList elements, int depth)
{
    // Each element of the list is walked at the same depth.
    for (const CXmlDB::Elem::Ptr& element : elements)
        traverse(element, depth);
}

std::shared_ptr<CXmlDB> XMLVisitorBase::getDatabase() const
{
    return database_;
}

void XMLVisitorBase::traverseGroup(const CCncDB_Elem::group::Ptr& group, int depth)
{
    visitGroup(group);
    // Without resolving, members go to visitMember even at depth 1, each with its index in the
    // stored list.
    if (!resolveMembers) {
        const CXmlDB::MemberList members = group->getMembers();
        for (int index = 0; index < static_cast<int>(members.size()); ++index)
            visitMember(members[index].first, members[index].second, index);
    } else if (depth > 1) {
        // Resolving runs the group's filter queries, so it is done only when the
        // resolved elements are walked at all.
        if (!database_)
            throw CXmlDB::Exception("XMLDB pointer is invalid");
        // A filter that fails (malformed, too slow) shows as such; the rest of the group still does.
        std::vector<std::pair<CXmlDB::Member, CXmlDB::QueryError>> failures;
        const CXmlDB::ElemList elements =
            database_->resolveGroup(group, [&](int index, const CXmlDB::QueryError& error) {
                // The failures are only collected here; the hooks hear of them after every
                // resolved element. With depth 2, a group holding one fixture and one failing
                // filter calls visitGroup, visitFixture, visitFailedFilter, then leaveGroup.
                failures.emplace_back(group->getMember(index), error);
            });
        for (const CXmlDB::Elem::Ptr& element : elements)
            traverse(element, depth - 1);
        for (const auto& failure : failures)
            visitFailedFilter(failure.first.first, failure.first.second, failure.second);
    }
    // An exception from resolveGroup or from a hook leaves before this, so leaveGroup is not
    // called for that group.
    leaveGroup(group);
}

// The default hooks do nothing, so a visitor overrides only the kinds it shows.
void XMLVisitorBase::visitMember(std::string, std::string, int) {}
void XMLVisitorBase::visitFailedFilter(std::string, std::string, const std::exception&) {}
void XMLVisitorBase::visitMedia(const CCncDB_Elem::media::Ptr&) {}
void XMLVisitorBase::visitGroup(const CCncDB_Elem::group::Ptr&) {}
void XMLVisitorBase::visitFixture(const CCncDB_Elem::fixture::Ptr&) {}
void XMLVisitorBase::visitElement(const CCncDB_Elem::element::Ptr&) {}
void XMLVisitorBase::leaveGroup(const CCncDB_Elem::group::Ptr&) {}
