#pragma once

// The xmldb:: functions of the machine database and the element-type casts.
// Every write is all-or-nothing and visible to its handle at once; commit() on the handle (or
// releasing the handle) makes it durable. See CXmlDB.h for the rules.
// All functions throw CXmlDB::Exception on failure (a null handle, an unknown id, an index out of
// range, a value holding characters that XML cannot carry or text that is not UTF-8, …).

#include "CCncDB.h"

#if defined(__GNUG__)
#include <cxxabi.h>
#endif
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace xmldb {

using DbPtr = std::shared_ptr<CXmlDB>;

// --- element-type casts ----------------------------------------------------------------------

// The demangled C++ name of a type, e.g. "CCncDB_Elem::group".
inline std::string typeName(const std::type_info& type)
{
#if defined(__GNUG__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && demangled) ? std::string(demangled) : std::string(type.name());
    std::free(demangled);
    return result;
#else
    std::string result = type.name(); // MSVC: "class CCncDB_Elem::group"
    for (const char* prefix : { "class ", "struct " })
        if (result.rfind(prefix, 0) == 0)
            result.erase(0, std::char_traits<char>::length(prefix));
    return result;
#endif
}

// Narrows an element to kind T (CCncDB_Elem::element, fixture, group, media). A wrong kind throws
// CXmlDB::Exception with the text:
//   "<name> - bad cast to <T> Pointer - Type is: <dynamic type>"
// e.g. "Clamp 7 - bad cast to CCncDB_Elem::group Pointer - Type is: CCncDB_Elem::fixture".
// A null pointer throws "null - bad cast to <T> Pointer - Type is: null".
template<class T>
std::shared_ptr<T> elem_cast(const CXmlDB::Elem::Ptr& elem)
{
    if (!elem)
        throw CXmlDB::Exception("null - bad cast to " + typeName(typeid(T)) + " Pointer - Type is: null");
    std::shared_ptr<T> result = std::dynamic_pointer_cast<T>(elem);
    if (!result) {
        const CXmlDB::Elem& ref = *elem;
        throw CXmlDB::Exception(elem->getName() + " - bad cast to " + typeName(typeid(T))
                                + " Pointer - Type is: " + typeName(typeid(ref)));
    }
    return result;
}

inline CCncDB_Elem::group::Ptr toGroup(const CXmlDB::Elem::Ptr& e)
{
    return elem_cast<CCncDB_Elem::group>(e);
}
inline CCncDB_Elem::fixture::Ptr toFixture(const CXmlDB::Elem::Ptr& e)
{
    return elem_cast<CCncDB_Elem::fixture>(e);
}
inline CCncDB_Elem::media::Ptr toMedia(const CXmlDB::Elem::Ptr& e)
{
    return elem_cast<CCncDB_Elem::media>(e);
}
inline CCncDB_Elem::element::Ptr toElement(const CXmlDB::Elem::Ptr& e)
{
    return elem_cast<CCncDB_Elem::element>(e);
}

// --- reading ---------------------------------------------------------------------------------

// The element with this id. An empty id or one that names nothing throws.
QUINTELMDB_EXPORT CXmlDB::Elem::Ptr getById(const DbPtr& db, const std::string& id);

// All elements of a type id ("" = every element), in document order.
QUINTELMDB_EXPORT CXmlDB::ElemList getElements(const DbPtr& db, const std::string& typeId = std::string());

// The groups in document order. name: only groups of that name ("" = all); groupType: only
// groups that hold this kind, e.g. "fixture" ("" = all). Each entry is a CCncDB_Elem::group.
QUINTELMDB_EXPORT CXmlDB::ElemList getGroups(const DbPtr& db, const std::string& name, const std::string& groupType);

// The fixture of this name (fixture names are unique), or nullptr when there is none.
QUINTELMDB_EXPORT CCncDB_Elem::fixture::Ptr getFixture(const DbPtr& db, const std::string& name);

// The fixture currently loaded on the machine, or nullptr when none is loaded.
QUINTELMDB_EXPORT CCncDB_Elem::fixture::Ptr getCurrentFixture(const DbPtr& db);

// --- groups ----------------------------------------------------------------------------------

// A new, empty group appended to the document. groupType: what it holds, e.g. "fixture".
QUINTELMDB_EXPORT CCncDB_Elem::group::Ptr createGroup(const DbPtr& db, const std::string& name,
                                                      const std::string& groupType);

// Gives the group a new name; other groups may have the same one. A name that is the group's
// own already changes nothing.
QUINTELMDB_EXPORT void renameGroup(const DbPtr& db, const CXmlDB::Elem::Ptr& group, const std::string& name);

// Appends the member (key, value) last. key is "id" (value: uuid of an existing element) or a
// filter key "identno", "name", "xquery". The group must be a group of this database.
QUINTELMDB_EXPORT void addToGroup(const DbPtr& db, const CXmlDB::Elem::Ptr& group, const std::string& key,
                                  const std::string& value);

// Removes the member at index (0-based); later members move up.
QUINTELMDB_EXPORT void removeFromGroup(const DbPtr& db, const CXmlDB::Elem::Ptr& group, int index);

// Exchanges the members at i and j (i == j does nothing).
QUINTELMDB_EXPORT void swapGroupMembers(const DbPtr& db, const CXmlDB::Elem::Ptr& group, int i, int j);

// Replaces the member at index in place.
QUINTELMDB_EXPORT void updateGroupMember(const DbPtr& db, const CXmlDB::Elem::Ptr& group, int index,
                                         const std::string& key, const std::string& value);

// Deletes the element with its content (a group's member list). Elements that a group
// references are not deleted (they may belong to other groups), but every "id" member naming
// the deleted element is removed from all groups, and a deleted current fixture is unloaded.
// parent: an optional group the element is a member of (may be null; it is only checked to be a
// group). Deleting an element that no longer exists does nothing.
QUINTELMDB_EXPORT void delRecursive(const DbPtr& db, const CXmlDB::Elem::Ptr& elem, const CXmlDB::Elem::Ptr& parent);

// --- fixtures (the host's fixture commands) ---------------------------------------------------

struct QUINTELMDB_EXPORT FixtureData
{
    std::string name; // required, unique among fixtures
    std::string identNo;
    std::string serialNo;          // factory ID
    std::string status = "active"; // MachineComponent::status_active() / _inactive() / _broken() or other
    std::string imagePath;
    int calibrationStatus = 0;                                // 0 not calibrated, 1 calibrated, 2 expired
    std::string calibrationDate;                              // "yyyy-MM-dd" or empty
    std::string expirationDate;                               // "yyyy-MM-dd" or empty
    double x = 0, y = 0, z = 0, yaw = 0, pitch = 0, roll = 0; // finite numbers

    bool operator==(const FixtureData& o) const;
    bool operator!=(const FixtureData& o) const { return !(*this == o); }
};

// All values of a fixture.
QUINTELMDB_EXPORT FixtureData fixtureData(const CXmlDB::Elem::Ptr& fixture);

// A new fixture appended to the document. Throws when the name is empty or a fixture of that
// name exists.
QUINTELMDB_EXPORT CCncDB_Elem::fixture::Ptr createFixture(const DbPtr& db, const FixtureData& data);

// Replaces a fixture's values (a rename must keep names unique). Only the values that differ
// are written, so concurrent changes of other values by other handles are kept.
QUINTELMDB_EXPORT void updateFixture(const DbPtr& db, const CXmlDB::Elem::Ptr& fixture, const FixtureData& data);

// Deletes a fixture (as delRecursive: group references to it are removed, a loaded fixture is
// unloaded).
QUINTELMDB_EXPORT void deleteFixture(const DbPtr& db, const CXmlDB::Elem::Ptr& fixture);

// Marks the fixture as loaded on the machine; nullptr unloads.
QUINTELMDB_EXPORT void setCurrentFixture(const DbPtr& db, const CXmlDB::Elem::Ptr& fixture);
QUINTELMDB_EXPORT void clearCurrentFixture(const DbPtr& db);

// --- other elements --------------------------------------------------------------------------

// A new plain element ("element") or media element ("media"; path: its "path" field).
QUINTELMDB_EXPORT CXmlDB::Elem::Ptr createElement(const DbPtr& db, const std::string& typeId, const std::string& name,
                                                  const std::string& identNo, const std::string& path = std::string());

// --- query texts -----------------------------------------------------------------------------

// text as an XQuery string literal: in apostrophes, apostrophes doubled, '&' as "&amp;",
// carriage returns as "&#13;".
QUINTELMDB_EXPORT std::string xqueryStringLiteral(const std::string& text);

// The query of an "identno" or "name" filter: "$qdoc//mdb:Element[ mdb:<key>=<literal> ]";
// for "xquery" the value itself; for any other key an empty string.
QUINTELMDB_EXPORT std::string filterQuery(const std::string& key, const std::string& value);

} // namespace xmldb
