#pragma once

// Internal access to the handle's session and to element records.

#include "CCncDB.h"
#include "Model.h"
#include "Store.h"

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
    // Runs a query on a given view of a session.
    static std::shared_ptr<const std::vector<RecPtr>> query(const ConstSnapPtr& snap, const std::string& text,
                                                            int options);
};

} // namespace mdb_detail
