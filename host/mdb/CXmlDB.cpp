// The handle, its elements and the database factory: the public faces over the store and the
// queries.

#include "CXmlDB.h"

#include "CCncDB.h"
#include "private/Access.h"
#include "private/Model.h"
#include "private/QueryHelper.h"
#include "private/RunQuery.h"
#include "private/Store.h"
#include "xmldb.h"

#include <QDir>
#include <QtGlobal>

#include <unordered_set>

using namespace mdb_detail;

// --- CXmlDB::Elem ------------------------------------------------------------------------------------

CXmlDB::Elem::Elem(const ElemKey&, std::shared_ptr<const Record> record, std::weak_ptr<Session> session,
                   std::uint64_t generation)
    : record_(std::move(record))
    , generation_(generation)
    , session_(std::move(session))
{}

CXmlDB::Elem::~Elem() = default;

// Locks the element's own mutex, because record_ and generation_ are mutable and several threads
// may read one element. While the handle's session is alive, the id, the generation the record
// belongs to and the record itself are passed to the session's refresh. Once the handle is
// released the weak pointer fails and the last known record is returned unchanged.
std::shared_ptr<const Record> CXmlDB::Elem::record() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto session = session_.lock())
        session->refresh(record_->id, generation_, record_);
    return record_;
}

// Each getter calls record() anew, so two getters read in a row may see two different views when
// the handle writes between them; take record() once to read several fields together.
std::string CXmlDB::Elem::getTypeId() const
{
    return record()->type;
}
std::string CXmlDB::Elem::getName() const
{
    return record()->name;
}
std::string CXmlDB::Elem::getId() const
{
    return record()->id;
}
std::string CXmlDB::Elem::getIdentNo() const
{
    return record()->identno;
}
std::string CXmlDB::Elem::getField(const std::string& localName) const
{
    return record()->field(localName);
}

// --- element kinds ---------------------------------------------------------------------------------

namespace CCncDB_Elem {

const std::string& element::sTypeID()
{
    return kTypeElement;
}
const std::string& media::sTypeID()
{
    return kTypeMedia;
}
const std::string& fixture::sTypeID()
{
    return kTypeFixture;
}
const std::string& group::sTypeID()
{
    return kTypeGroup;
}

std::string media::getPath() const
{
    return record()->field("path");
}

const std::string& fixture::templateSerialNo()
{
    static const std::string s = "TEMPLATE";
    return s;
}
std::string fixture::getImagePath() const
{
    return record()->image;
}
// Exact, case-sensitive comparison: a serial number of "template" is not the template.
bool fixture::isTemplate() const
{
    return record()->serialNo == templateSerialNo();
}
// Both mixins get the same record from here, so status, serial number and metrology values all
// follow the same refresh path as the element's own getters.
std::shared_ptr<const Record> fixture::componentRecord() const
{
    return record();
}
std::shared_ptr<const Record> fixture::metrologyRecord() const
{
    return record();
}

CXmlDB::MemberList group::getMembers() const
{
    return record()->members;
}
int group::getMemberCount() const
{
    return static_cast<int>(record()->members.size());
}
CXmlDB::Member group::getMember(int index) const
{
    // The record is fetched once so the bounds check and the indexing see the same member list.
    // With 3 members, indexes 0 to 2 succeed, while 3 or -1 throw with the group's name and the
    // count 3.
    auto r = record();
    if (index < 0 || index >= static_cast<int>(r->members.size()))
        throw CXmlDB::Exception("Member index " + std::to_string(index) + " out of range for group '" + r->name
                                + "' with " + std::to_string(r->members.size()) + " members.");
    return r->members[static_cast<std::size_t>(index)];
}
std::string group::getGroupType() const
{
    return record()->groupType;
}

namespace mixin {

MachineComponent::~MachineComponent() = default;
const std::string& MachineComponent::status_active()
{
    static const std::string s = "active";
    return s;
}
const std::string& MachineComponent::status_inactive()
{
    static const std::string s = "inactive";
    return s;
}
const std::string& MachineComponent::status_broken()
{
    static const std::string s = "broken";
    return s;
}
std::string MachineComponent::getStatus() const
{
    return componentRecord()->status;
}
std::string MachineComponent::getSerialNo() const
{
    return componentRecord()->serialNo;
}

Metrology::~Metrology() = default;
// Maps by exact value: 2 gives "expired", while 3, -1 or any other number gives "unknown".
std::string Metrology::getCalibrationStatusString(int calibrationStatus)
{
    switch (calibrationStatus) {
    case 0:
        return "not calibrated";
    case 1:
        return "calibrated";
    case 2:
        return "expired";
    default:
        return "unknown";
    }
}
std::string Metrology::getCalibrationStatusString() const
{
    return getCalibrationStatusString(getCalibrationStatus());
}
int Metrology::getCalibrationStatus() const
{
    return metrologyRecord()->calStatus;
}
std::string Metrology::getCalibrationDate() const
{
    return metrologyRecord()->calDate;
}
std::string Metrology::getExpirationDate() const
{
    return metrologyRecord()->expDate;
}
double Metrology::getX() const
{
    return metrologyRecord()->x;
}
double Metrology::getY() const
{
    return metrologyRecord()->y;
}
double Metrology::getZ() const
{
    return metrologyRecord()->z;
}
double Metrology::getYaw() const
{
    return metrologyRecord()->yaw;
}
double Metrology::getPitch() const
{
    return metrologyRecord()->pitch;
}
double Metrology::getRoll() const
{
    return metrologyRecord()->roll;
}

} // namespace mixin
} // namespace CCncDB_Elem

// --- Access ------------------------------------------------------------------------------------------

namespace mdb_detail {

// Picks the concrete class from the record's type string; a type outside the four kinds becomes
// OtherElem. The session is held only weakly, so elements never keep a released handle's session
// alive.
CXmlDB::Elem::Ptr Access::make(const RecPtr& rec, const std::shared_ptr<Session>& session, std::uint64_t gen)
{
    const ElemKey key;
    std::weak_ptr<Session> weak = session;
    if (rec->type == kTypeFixture)
        return std::make_shared<CCncDB_Elem::fixture>(key, rec, std::move(weak), gen);
    if (rec->type == kTypeGroup)
        return std::make_shared<CCncDB_Elem::group>(key, rec, std::move(weak), gen);
    if (rec->type == kTypeMedia)
        return std::make_shared<CCncDB_Elem::media>(key, rec, std::move(weak), gen);
    if (rec->type == kTypeElement)
        return std::make_shared<CCncDB_Elem::element>(key, rec, std::move(weak), gen);
    return std::make_shared<OtherElem>(key, rec, std::move(weak), gen);
}

// Keeps the order of recs, and stamps every element with the same generation, the one of the
// snapshot the records came from.
CXmlDB::ElemList Access::makeAll(const std::vector<RecPtr>& recs, const std::shared_ptr<Session>& session,
                                 std::uint64_t gen)
{
    CXmlDB::ElemList out;
    out.reserve(recs.size());
    for (const RecPtr& r : recs)
        out.push_back(make(r, session, gen));
    return out;
}

} // namespace mdb_detail

// --- CXmlDB ------------------------------------------------------------------------------------------

CXmlDB::CXmlDB(std::shared_ptr<Session> session)
    : session_(std::move(session))
{}

// Destructors may not throw without terminating the program, so every failure is caught and
// reported with the store's path. Only std::exception carries a message; any other exception is
// logged without one.
CXmlDB::~CXmlDB()
{
    try {
        if (session_->hasPending())
            session_->commit();
    } catch (const std::exception& e) {
        qWarning("Machine database \"%s\": the changes of a released handle could not be committed: %s",
                 qUtf8Printable(session_->store()->path()), e.what());
    } catch (...) {
        qWarning("Machine database \"%s\": the changes of a released handle could not be committed.",
                 qUtf8Printable(session_->store()->path()));
    }
}

// A text of only spaces, tabs, CR or LF (or an empty one) throws QueryError::Empty before the
// store or the engine is touched.
CXmlDB::ElemList CXmlDB::query(const std::string& xquery, int options)
{
    if (xquery.find_first_not_of(" \t\r\n") == std::string::npos)
        throw QueryError(QueryError::Empty, std::string());
    if (options & QueryRefresh) {
        session_->store()->refreshFromDisk();
        session_->moveToNewest();
    }
    // The snapshot is taken once, after any refresh, so the query and the elements' generation
    // come from the same state. The option bits are negated: QueryNoIndex set means the index is
    // not used.
    ConstSnapPtr snap = session_->view();
    const auto found = runQuery(*snap, xquery, !(options & QueryNoIndex), !(options & QueryNoRewrite));
    return Access::makeAll(*found, session_, snap->gen);
}

// Without a callback the first failing filter's QueryError propagates and no result is returned.
CXmlDB::ElemList CXmlDB::resolveGroup(const Elem::Ptr& group)
{
    return resolveGroup(group, nullptr);
}

CXmlDB::ElemList CXmlDB::resolveGroup(const Elem::Ptr& group, const MemberFailure& failed)
{
    if (!group)
        throw Exception("resolveGroup: no group given.");
    // The group is looked up by id in the handle's current view, not through the element's cached
    // record, so members added by this handle's writes count.
    ConstSnapPtr snap = session_->view();
    const std::string id = group->getId();
    const RecPtr* g = snap->find(id);
    if (!g)
        throw Exception("No element with id '" + id + "' in the machine database.");
    if (!(*g)->isGroup())
        throw Exception("The element '" + (*g)->name + "' (" + id + ") is no group.");
    // The local copy keeps the group record alive while its members are iterated, even if the
    // snapshot's entry were to change.
    const RecPtr groupRec = *g; // keep it while resolving

    std::vector<RecPtr> out;
    // Duplicates are detected by record identity within the one snapshot, and the first occurrence
    // fixes the place. For example, members [id A, name "X"] where "X" matches B and A give A, B.
    std::unordered_set<const Record*> seen;
    auto add = [&](const RecPtr& r) {
        if (seen.insert(r.get()).second)
            out.push_back(r);
    };
    for (std::size_t index = 0; index < groupRec->members.size(); ++index) {
        const Member& m = groupRec->members[index];
        // Keys other than id, identno, name and xquery are skipped without error; ids with no
        // element in the snapshot are skipped too.
        if (m.first == "id") {
            if (const RecPtr* r = snap->find(m.second))
                add(*r);
        } else if (m.first == "identno" || m.first == "name" || m.first == "xquery") {
            std::shared_ptr<const std::vector<RecPtr>> found;
            try {
                found = runQuery(*snap, xmldb::filterQuery(m.first, m.second), true, true);
            } catch (const QueryError& e) {
                // Only QueryError is handed to the callback; other exceptions always propagate.
                // After the callback the member selects nothing and the loop goes on with the next
                // member.
                if (!failed)
                    throw;
                failed(static_cast<int>(index), e);
                continue;
            }
            for (const RecPtr& r : *found)
                add(r);
        }
    }
    return Access::makeAll(out, session_, snap->gen);
}

void CXmlDB::commit()
{
    session_->commit();
}
void CXmlDB::rollback()
{
    session_->rollback();
}
bool CXmlDB::hasPendingChanges() const
{
    return session_->hasPending();
}
std::uint64_t CXmlDB::revision() const
{
    return session_->revision();
}
QString CXmlDB::filePath() const
{
    return session_->store()->path();
}

// Counted by the store, which the header says all handles on the file share, so every handle on
// one file reports the same figure.
std::uint64_t CXmlDB::outsideChanges() const
{
    return session_->store()->outsideChanges();
}

// --- CCncDB --------------------------------------------------------------------------------------------

namespace {
// Guards configuredPath, which setDatabasePath and databasePath may touch from different threads.
std::mutex pathMutex;
QString configuredPath;
} // namespace

std::shared_ptr<CXmlDB> CCncDB::create()
{
    return create(databasePath());
}

// The store is read from disk before the session is made, so the new handle's view starts from the
// file's current state.
std::shared_ptr<CXmlDB> CCncDB::create(const QString& filePath)
{
    if (filePath.isEmpty())
        throw CXmlDB::Exception("No machine database file given.");
    auto store = Store::forPath(filePath);
    store->refreshFromDisk();
    return Access::newHandle(std::make_shared<Session>(store));
}

void CCncDB::setDatabasePath(const QString& filePath)
{
    std::lock_guard<std::mutex> lock(pathMutex);
    configuredPath = filePath;
}

// The lock is released before the default is computed; an empty configured path falls back to the
// default, which is computed anew on each call.
QString CCncDB::databasePath()
{
    {
        std::lock_guard<std::mutex> lock(pathMutex);
        if (!configuredPath.isEmpty())
            return configuredPath;
    }
    return defaultDatabasePath();
}

// qEnvironmentVariable gives an empty string both when QUINTEL_DATA is unset and when it is empty,
// so both use the current directory. With QUINTEL_DATA=/srv/q the result is
// /srv/q/machine.mdb.xml.
QString CCncDB::defaultDatabasePath()
{
    const QString folder = qEnvironmentVariable("QUINTEL_DATA");
    const QDir dir = folder.isEmpty() ? QDir::current() : QDir(folder);
    return dir.absoluteFilePath(QStringLiteral("machine.mdb.xml"));
}

// Only forwards the value; the header's 1 ms floor is not applied here.
void CCncDB::setQueryTimeLimit(int milliseconds)
{
    mdb_detail::setQueryTimeLimit(milliseconds);
}

int CCncDB::queryTimeLimit()
{
    return mdb_detail::queryTimeLimit();
}
