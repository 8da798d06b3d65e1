#pragma once

// The seam between the public faces and the library's records and sessions: it makes elements
// and handles, and reaches a handle's session and an element's record, which CXmlDB keeps
// private. Only the .cpp files of the public faces (CXmlDB.cpp, xmldb.cpp) include it, so that
// neither a public header nor a lower layer depends on the faces' insides (tools/check-layers).

#include "CCncDB.h"
#include "Record.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace mdb_detail {

class ElemKey
{
    ElemKey() = default;
    friend struct Access;
};

// An element of a type that the library has no class for.
class OtherElem : public CXmlDB::Elem
{
public:
    using CXmlDB::Elem::Elem;
};

struct Access
{
    static CXmlDB::Elem::Ptr make(const RecPtr& rec, const std::shared_ptr<Session>& session, std::uint64_t gen);
    static CXmlDB::ElemList makeAll(const std::vector<RecPtr>& recs, const std::shared_ptr<Session>& session,
                                    std::uint64_t gen);
    static const std::shared_ptr<Session>& session(const CXmlDB& db) { return db.session_; }
    static RecPtr record(const CXmlDB::Elem& e) { return e.record(); }
    static std::shared_ptr<CXmlDB> newHandle(std::shared_ptr<Session> session)
    {
        return std::shared_ptr<CXmlDB>(new CXmlDB(std::move(session)));
    }
};

} // namespace mdb_detail
