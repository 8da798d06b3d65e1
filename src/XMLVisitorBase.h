#pragma once

#include "CCncDB.h"

#include <exception>
#include <memory>
#include <string>

// Walks elements of the machine database down to a given depth and reports each
// element and each group member to one hook per kind. Subclasses override the
// hooks they need; the others do nothing.
//
// Visitors live for one walk on the stack and are destroyed as their own type,
// so the destructor is protected and not virtual.
class XMLVisitorBase
{
public:
    explicit XMLVisitorBase(std::shared_ptr<CXmlDB> database);
    XMLVisitorBase(const XMLVisitorBase&) = delete;
    XMLVisitorBase& operator=(const XMLVisitorBase&) = delete;

    // Depth 0 visits nothing. Depth 1 visits the element and, for a group, its
    // members as pairs, or none when they are resolved; each further level walks
    // one more level of resolved members. A filter whose query fails while members
    // are resolved is reported to visitFailedFilter after the resolved elements;
    // other database failures leave the walk as exceptions, after the hooks
    // already called.
    void traverse(const CXmlDB::Elem::Ptr& element, int depth);
    void traverseAll(CXmlDB::ElemList elements, int depth);

    std::shared_ptr<CXmlDB> getDatabase() const;

    // When set, a group's members are resolved to the elements they denote and
    // walked as such; otherwise each member is reported as its (key, value) pair.
    bool resolveMembers = false;

protected:
    ~XMLVisitorBase() = default;

    virtual void visitMember(std::string key, std::string value, int index);
    virtual void visitFailedFilter(std::string key, std::string value, const std::exception& error);
    virtual void visitMedia(const CCncDB_Elem::media::Ptr& media);
    virtual void visitGroup(const CCncDB_Elem::group::Ptr& group);
    virtual void visitFixture(const CCncDB_Elem::fixture::Ptr& fixture);
    virtual void visitElement(const CCncDB_Elem::element::Ptr& element);
    virtual void leaveGroup(const CCncDB_Elem::group::Ptr& group);

private:
    void traverseGroup(const CCncDB_Elem::group::Ptr& group, int depth);

    std::shared_ptr<CXmlDB> database_;
};
