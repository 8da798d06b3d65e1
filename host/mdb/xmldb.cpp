// The xmldb:: functions: reading the handle's view and writing to it as logged operations.

#include "xmldb.h"

#include "private/Access.h"
#include "private/Model.h"
#include "private/Store.h"
#include "private/Text.h"

#include <cmath>

using namespace mdb_detail;

namespace xmldb {

namespace {

// Every xmldb function starts here: a null handle throws, and otherwise the handle's session is
// returned, which gives views for reading and write for changes.
const std::shared_ptr<Session>& sessionOf(const DbPtr& db)
{
    if (!db)
        throw CXmlDB::Exception("No machine database handle given.");
    return Access::session(*db);
}

// A null element throws an exception that names the kind expected, e.g. "No group given."
std::string idOf(const CXmlDB::Elem::Ptr& e, const char* what)
{
    if (!e)
        throw CXmlDB::Exception(std::string("No ") + what + " given.");
    return e->getId();
}

// Always throws; an empty id gets its own message instead of "No element with id ''".
[[noreturn]] void noElement(const std::string& id)
{
    if (id.empty())
        throw CXmlDB::Exception("An empty id names no element of the machine database.");
    throw CXmlDB::Exception("No element with id '" + id + "' in the machine database.");
}

// Looks the id up in the given snapshot, not in the current view. It throws when the id is absent
// or names something other than a group. The reference lives as long as that snapshot.
const Record& groupIn(const Snapshot& v, const std::string& id)
{
    const RecPtr* r = v.find(id);
    if (!r)
        noElement(id);
    if (!(*r)->isGroup())
        throw CXmlDB::Exception("The element '" + (*r)->name + "' (" + id + ") is no group.");
    return **r;
}

// Valid indexes are 0 to size-1: a group with 3 members accepts 0, 1 and 2 and throws on 3 or -1.
void checkIndex(const Record& g, int index)
{
    if (index < 0 || index >= static_cast<int>(g.members.size()))
        throw CXmlDB::Exception("Member index " + std::to_string(index) + " out of range for group '" + g.name
                                + "' with " + std::to_string(g.members.size()) + " members.");
}

// An id value must name an element of this snapshot. Identno, name and xquery values are only
// checked as text, so a broken xquery is accepted here.
void checkMember(const Snapshot& v, const std::string& key, const std::string& value)
{
    checkText(key, "member key");
    checkText(value, "member value");
    if (key == "id") {
        if (!v.find(value))
            noElement(value);
    } else if (key != "identno" && key != "name" && key != "xquery") {
        throw CXmlDB::Exception("Unknown member key '" + key + "' (expected id, identno, name or xquery).");
    }
}

// The element is built from the current view and carries that view's gen.
CXmlDB::Elem::Ptr fetch(const std::shared_ptr<Session>& s, const std::string& id)
{
    ConstSnapPtr v = s->view();
    const RecPtr* r = v->find(id);
    if (!r)
        noElement(id);
    return Access::make(*r, s, v->gen);
}

// A name is required, the text fields must pass checkText, and all six transformation values must
// be finite, so NaN and infinity are refused.
void checkFixtureData(const FixtureData& d)
{
    if (d.name.empty())
        throw CXmlDB::Exception("A fixture needs a name.");
    checkText(d.name, "fixture name");
    checkText(d.identNo, "ident number");
    checkText(d.serialNo, "factory ID");
    checkText(d.status, "status");
    checkText(d.imagePath, "image path");
    checkText(d.calibrationDate, "calibration date");
    checkText(d.expirationDate, "expiration date");
    for (double v : { d.x, d.y, d.z, d.yaw, d.pitch, d.roll })
        if (!std::isfinite(v))
            throw CXmlDB::Exception("The transformation of fixture '" + d.name
                                    + "' holds a value that is no finite number.");
}

// Copies every FixtureData field into the record and leaves its id and type as they are.
void fill(Record& r, const FixtureData& d)
{
    r.name = d.name;
    r.identno = d.identNo;
    r.serialNo = d.serialNo;
    r.status = d.status;
    r.image = d.imagePath;
    r.calStatus = d.calibrationStatus;
    r.calDate = d.calibrationDate;
    r.expDate = d.expirationDate;
    r.x = d.x;
    r.y = d.y;
    r.z = d.z;
    r.yaw = d.yaw;
    r.pitch = d.pitch;
    r.roll = d.roll;
}

// Gives one bit per field that differs, and 0 when nothing does. A change to the name and x alone
// gives FName|FX. Doubles are compared exactly; checkFixtureData has already refused NaN in `d`.
std::uint32_t diff(const Record& r, const FixtureData& d)
{
    std::uint32_t m = 0;
    if (r.name != d.name)
        m |= FName;
    if (r.identno != d.identNo)
        m |= FIdentNo;
    if (r.serialNo != d.serialNo)
        m |= FSerialNo;
    if (r.status != d.status)
        m |= FStatus;
    if (r.image != d.imagePath)
        m |= FImage;
    if (r.calStatus != d.calibrationStatus)
        m |= FCalStatus;
    if (r.calDate != d.calibrationDate)
        m |= FCalDate;
    if (r.expDate != d.expirationDate)
        m |= FExpDate;
    if (r.x != d.x)
        m |= FX;
    if (r.y != d.y)
        m |= FY;
    if (r.z != d.z)
        m |= FZ;
    if (r.yaw != d.yaw)
        m |= FYaw;
    if (r.pitch != d.pitch)
        m |= FPitch;
    if (r.roll != d.roll)
        m |= FRoll;
    return m;
}

const Record& fixtureIn(const Snapshot& v, const std::string& id)
{
    const RecPtr* r = v.find(id);
    if (!r)
        noElement(id);
    if (!(*r)->isFixture())
        throw CXmlDB::Exception("The element '" + (*r)->name + "' (" + id + ") is no fixture.");
    return **r;
}

} // namespace

// Every field is compared exactly, the six doubles included.
bool FixtureData::operator==(const FixtureData& o) const
{
    return name == o.name && identNo == o.identNo && serialNo == o.serialNo && status == o.status
        && imagePath == o.imagePath && calibrationStatus == o.calibrationStatus && calibrationDate == o.calibrationDate
        && expirationDate == o.expirationDate && x == o.x && y == o.y && z == o.z && yaw == o.yaw && pitch == o.pitch
        && roll == o.roll;
}

// --- reading -----------------------------------------------------------------------------------------

CXmlDB::Elem::Ptr getById(const DbPtr& db, const std::string& id)
{
    return fetch(sessionOf(db), id);
}

// An empty typeId matches every element; the result follows the view's order.
CXmlDB::ElemList getElements(const DbPtr& db, const std::string& typeId)
{
    const auto& s = sessionOf(db);
    ConstSnapPtr v = s->view();
    CXmlDB::ElemList out;
    for (const RecPtr& r : v->order)
        if (typeId.empty() || r->type == typeId)
            out.push_back(Access::make(r, s, v->gen));
    return out;
}

// An empty name or groupType matches any group.
CXmlDB::ElemList getGroups(const DbPtr& db, const std::string& name, const std::string& groupType)
{
    const auto& s = sessionOf(db);
    ConstSnapPtr v = s->view();
    CXmlDB::ElemList out;
    for (const RecPtr& r : v->order)
        if (r->isGroup() && (name.empty() || r->name == name) && (groupType.empty() || r->groupType == groupType))
            out.push_back(Access::make(r, s, v->gen));
    return out;
}

// Uses the view's name lookup and returns the first fixture among the records with that name, or
// null when there is none.
CCncDB_Elem::fixture::Ptr getFixture(const DbPtr& db, const std::string& name)
{
    const auto& s = sessionOf(db);
    ConstSnapPtr v = s->view();
    for (const RecPtr& r : v->lookup("name", name))
        if (r->isFixture())
            return std::static_pointer_cast<CCncDB_Elem::fixture>(Access::make(r, s, v->gen));
    return nullptr;
}

// Null both when no current fixture is set and when the stored id no longer names a fixture, for
// example after it was erased.
CCncDB_Elem::fixture::Ptr getCurrentFixture(const DbPtr& db)
{
    const auto& s = sessionOf(db);
    ConstSnapPtr v = s->view();
    if (v->currentFixture.empty())
        return nullptr;
    const RecPtr* r = v->find(v->currentFixture);
    if (!r || !(*r)->isFixture())
        return nullptr;
    return std::static_pointer_cast<CCncDB_Elem::fixture>(Access::make(*r, s, v->gen));
}

// --- groups --------------------------------------------------------------------------------------------

CCncDB_Elem::group::Ptr createGroup(const DbPtr& db, const std::string& name, const std::string& groupType)
{
    const auto& s = sessionOf(db);
    checkText(name, "group name");
    checkText(groupType, "group type");
    auto rec = std::make_shared<Record>();
    rec->id = newUuid();
    rec->type = kTypeGroup;
    rec->name = name;
    rec->groupType = groupType;
    // write is given a function that builds the operation from a snapshot it passes in. Inserts
    // need nothing from that snapshot.
    s->write([&](const Snapshot&) {
        Op op;
        op.kind = Op::Insert;
        op.rec = rec;
        return op;
    });
    // Read back through fetch after the write, so the returned element carries the view that
    // includes the new group.
    return std::static_pointer_cast<CCncDB_Elem::group>(fetch(s, rec->id));
}

void renameGroup(const DbPtr& db, const CXmlDB::Elem::Ptr& group, const std::string& name)
{
    const auto& s = sessionOf(db);
    const std::string gid = idOf(group, "group");
    checkText(name, "group name");
    // An unchanged name writes no operation. groupIn runs again inside the write, because the
    // group is checked against the snapshot passed in there.
    if (groupIn(*s->view(), gid).name == name)
        return;
    // The values record carries only the new name, and the mask FName picks that one field from
    // it.
    auto values = std::make_shared<Record>();
    values->name = name;
    s->write([&](const Snapshot& v) {
        groupIn(v, gid);
        Op op;
        op.kind = Op::UpdateFields;
        op.id = gid;
        op.mask = FName;
        op.rec = values;
        return op;
    });
}

void addToGroup(const DbPtr& db, const CXmlDB::Elem::Ptr& group, const std::string& key, const std::string& value)
{
    const auto& s = sessionOf(db);
    const std::string gid = idOf(group, "group");
    // All checks are made inside the write, against the snapshot it supplies.
    s->write([&](const Snapshot& v) {
        groupIn(v, gid);
        checkMember(v, key, value);
        Op op;
        op.kind = Op::AddMember;
        op.id = gid;
        op.a = { key, value };
        return op;
    });
}

void removeFromGroup(const DbPtr& db, const CXmlDB::Elem::Ptr& group, int index)
{
    const auto& s = sessionOf(db);
    const std::string gid = idOf(group, "group");
    s->write([&](const Snapshot& v) {
        const Record& g = groupIn(v, gid);
        checkIndex(g, index);
        Op op;
        op.kind = Op::RemoveMember;
        op.id = gid;
        op.i = index;
        // The operation carries the removed member as well as its index.
        op.a = g.members[static_cast<std::size_t>(index)];
        return op;
    });
}

void swapGroupMembers(const DbPtr& db, const CXmlDB::Elem::Ptr& group, int i, int j)
{
    const auto& s = sessionOf(db);
    const std::string gid = idOf(group, "group");
    {
        ConstSnapPtr v = s->view();
        const Record& g = groupIn(*v, gid);
        checkIndex(g, i);
        checkIndex(g, j);
        if (i == j)
            return;
    }
    s->write([&](const Snapshot& v) {
        const Record& g = groupIn(v, gid);
        checkIndex(g, i);
        checkIndex(g, j);
        Op op;
        op.kind = Op::SwapMembers;
        op.id = gid;
        op.i = i;
        op.j = j;
        // Both members are recorded along with their indexes.
        op.a = g.members[static_cast<std::size_t>(i)];
        op.b = g.members[static_cast<std::size_t>(j)];
        return op;
    });
}

void updateGroupMember(const DbPtr& db, const CXmlDB::Elem::Ptr& group, int index, const std::string& key,
                       const std::string& value)
{
    const auto& s = sessionOf(db);
    const std::string gid = idOf(group, "group");
    s->write([&](const Snapshot& v) {
        const Record& g = groupIn(v, gid);
        checkIndex(g, index);
        checkMember(v, key, value);
        Op op;
        op.kind = Op::UpdateMember;
        op.id = gid;
        op.i = index;
        // The old member goes in a and the new one in b.
        op.a = g.members[static_cast<std::size_t>(index)];
        op.b = { key, value };
        return op;
    });
}

void delRecursive(const DbPtr& db, const CXmlDB::Elem::Ptr& elem, const CXmlDB::Elem::Ptr& parent)
{
    const auto& s = sessionOf(db);
    const std::string id = idOf(elem, "element");
    // A parent, when given, must be a group; the element itself may be of any type.
    if (parent && parent->getTypeId() != kTypeGroup)
        throw CXmlDB::Exception("The parent '" + parent->getName() + "' of '" + elem->getName() + "' is no group.");
    // An id that is already gone writes nothing and throws nothing, so deleting twice does no
    // harm.
    if (!s->view()->find(id))
        return;
    s->write([&](const Snapshot&) {
        Op op;
        op.kind = Op::Erase;
        op.id = id;
        return op;
    });
}

// --- fixtures ------------------------------------------------------------------------------------------

FixtureData fixtureData(const CXmlDB::Elem::Ptr& fixture)
{
    auto f = toFixture(fixture);
    // Reads the fields back from the record that the fixture element holds; this is the reverse of
    // fill.
    RecPtr r = Access::record(*f);
    FixtureData d;
    d.name = r->name;
    d.identNo = r->identno;
    d.serialNo = r->serialNo;
    d.status = r->status;
    d.imagePath = r->image;
    d.calibrationStatus = r->calStatus;
    d.calibrationDate = r->calDate;
    d.expirationDate = r->expDate;
    d.x = r->x;
    d.y = r->y;
    d.z = r->z;
    d.yaw = r->yaw;
    d.pitch = r->pitch;
    d.roll = r->roll;
    return d;
}

CCncDB_Elem::fixture::Ptr createFixture(const DbPtr& db, const FixtureData& data)
{
    const auto& s = sessionOf(db);
    checkFixtureData(data);
    auto rec = std::make_shared<Record>();
    rec->id = newUuid();
    rec->type = kTypeFixture;
    fill(*rec, data);
    s->write([&](const Snapshot&) {
        Op op;
        op.kind = Op::Insert;
        op.rec = rec;
        return op;
    });
    return std::static_pointer_cast<CCncDB_Elem::fixture>(fetch(s, rec->id));
}

void updateFixture(const DbPtr& db, const CXmlDB::Elem::Ptr& fixture, const FixtureData& data)
{
    const auto& s = sessionOf(db);
    const std::string id = idOf(fixture, "fixture");
    checkFixtureData(data);
    // Nothing is written when no field differs. Inside the write the mask is worked out again
    // against the snapshot passed in, and `values` holds every field, with the mask choosing which
    // ones apply.
    if (diff(fixtureIn(*s->view(), id), data) == 0)
        return;
    auto values = std::make_shared<Record>();
    fill(*values, data);
    s->write([&](const Snapshot& v) {
        Op op;
        op.kind = Op::UpdateFields;
        op.id = id;
        op.mask = diff(fixtureIn(v, id), data);
        op.rec = values;
        return op;
    });
}

void deleteFixture(const DbPtr& db, const CXmlDB::Elem::Ptr& fixture)
{
    const auto& s = sessionOf(db);
    const std::string id = idOf(fixture, "fixture");
    // Refuses an id that is missing or names something other than a fixture, before delRecursive,
    // which would let a missing id pass silently.
    fixtureIn(*s->view(), id);
    delRecursive(db, fixture, nullptr);
}

void setCurrentFixture(const DbPtr& db, const CXmlDB::Elem::Ptr& fixture)
{
    const auto& s = sessionOf(db);
    // A null fixture stands for the empty id, which clears the current fixture.
    const std::string id = fixture ? fixture->getId() : std::string();
    if (s->view()->currentFixture == id)
        return;
    s->write([&](const Snapshot& v) {
        // Only a non-empty id has to name a fixture in the write's snapshot; clearing needs no
        // check.
        if (!id.empty())
            fixtureIn(v, id);
        Op op;
        op.kind = Op::SetCurrent;
        op.id = id;
        return op;
    });
}

void clearCurrentFixture(const DbPtr& db)
{
    setCurrentFixture(db, nullptr);
}

// --- other elements --------------------------------------------------------------------------------------

CXmlDB::Elem::Ptr createElement(const DbPtr& db, const std::string& typeId, const std::string& name,
                                const std::string& identNo, const std::string& path)
{
    const auto& s = sessionOf(db);
    // Only the "element" and "media" types are made here; groups and fixtures have their own
    // functions.
    if (typeId != kTypeElement && typeId != kTypeMedia)
        throw CXmlDB::Exception("createElement makes elements of type \"element\" or \"media\", not \"" + typeId
                                + "\".");
    checkText(name, "element name");
    checkText(identNo, "ident number");
    checkText(path, "path");
    auto rec = std::make_shared<Record>();
    rec->id = newUuid();
    rec->type = typeId;
    rec->name = name;
    rec->identno = identNo;
    // A path is stored as an extra "path" entry only when it is not empty.
    if (!path.empty())
        rec->extra.emplace_back("path", path);
    s->write([&](const Snapshot&) {
        Op op;
        op.kind = Op::Insert;
        op.rec = rec;
        return op;
    });
    return fetch(s, rec->id);
}

// --- query texts ----------------------------------------------------------------------------------------

std::string xqueryStringLiteral(const std::string& text)
{
    // Wraps the text in single quotes and doubles each quote inside it. & and CR become character
    // references, and every other byte is copied as it is. "it's" gives 'it''s' and "a&b" gives
    // 'a&amp;b'.
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        switch (c) {
        case '\'':
            out += "''";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    out += '\'';
    return out;
}

// For identno or name the result selects the elements whose child of that name equals the quoted
// value, e.g. name "A" gives $qdoc//mdb:Element[ mdb:name='A' ]. An xquery value is returned
// unchanged, and any other key, id included, gives an empty string.
std::string filterQuery(const std::string& key, const std::string& value)
{
    if (key == "identno" || key == "name")
        return "$qdoc//mdb:Element[ mdb:" + key + "=" + xqueryStringLiteral(value) + " ]";
    if (key == "xquery")
        return value;
    return std::string();
}

} // namespace xmldb
