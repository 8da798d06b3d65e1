// The in-memory model: snapshots and their indexes, and the write operations on them.

#include "Model.h"

#include <QUuid>

#include <algorithm>
#include <atomic>

namespace mdb_detail {

// The counter is process-wide and starts at 1. Relaxed order suffices because only uniqueness
// matters.
std::uint64_t newGeneration()
{
    static std::atomic<std::uint64_t> counter { 1 };
    return counter.fetch_add(1, std::memory_order_relaxed);
}

std::string newUuid()
{
    // QUuid::toString gives the braced form that the schema shows for mdb:id.
    return QUuid::createUuid().toString().toStdString();
}

// --- Snapshot ----------------------------------------------------------------------------------

Snapshot::Snapshot()
    : gen(newGeneration())
{}

// Indexes and record pointers are copied, but the document and query caches are not. The
// generation is kept, so a clone counts as the same state until touch gives it a new one. Records
// are shared between snapshots and their string_view keys point into the records' own strings, so
// the write operations copy a record and replace it instead of changing it in place.
std::shared_ptr<Snapshot> Snapshot::clone() const
{
    auto s = std::make_shared<Snapshot>();
    s->gen = gen;
    s->order = order;
    s->byId = byId;
    s->byName = byName;
    s->byIdentNo = byIdentNo;
    s->currentFixture = currentFixture;
    s->revision = revision;
    s->nonce = nonce;
    return s;
}

// The pointer refers into byId and holds only until the map changes.
const RecPtr* Snapshot::find(const std::string& id) const
{
    auto it = byId.find(std::string_view(id));
    return it == byId.end() ? nullptr : &it->second;
}

// Names and ident numbers can repeat, so only the entry pointing at this very record is removed.
static void eraseFrom(std::unordered_multimap<std::string_view, RecPtr>& map, const std::string& key, const Record* rec)
{
    auto range = map.equal_range(std::string_view(key));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.get() == rec) {
            map.erase(it);
            return;
        }
    }
}

// Returns false when the id is already indexed; the document reader gets this result through
// SnapshotIndexer::take.
bool Snapshot::index(const RecPtr& rec)
{
    byName.emplace(std::string_view(rec->name), rec);
    byIdentNo.emplace(std::string_view(rec->identno), rec);
    return byId.emplace(std::string_view(rec->id), rec).second;
}

void Snapshot::append(RecPtr rec)
{
    order.push_back(rec);
    index(rec);
}

// A binary search by seq, which needs order sorted by seq: apply gives each insert nextSeq, and
// replace and erase keep positions. Returns end when the entry found at that seq is a different
// record.
static std::vector<RecPtr>::iterator positionOf(std::vector<RecPtr>& order, const Record* rec)
{
    auto it = std::lower_bound(order.begin(), order.end(), rec->seq,
                               [](const RecPtr& r, std::uint64_t seq) { return r->seq < seq; });
    return (it != order.end() && it->get() == rec) ? it : order.end();
}

void Snapshot::replace(const RecPtr& rec)
{
    auto idIt = byId.find(std::string_view(rec->id));
    if (idIt == byId.end())
        return;
    // Holding old keeps the record, and the strings that its index keys view, alive after its slot
    // in order is overwritten.
    RecPtr old = idIt->second;
    auto pos = positionOf(order, old.get());
    if (pos != order.end())
        *pos = rec;
    eraseFrom(byName, old->name, old.get());
    eraseFrom(byIdentNo, old->identno, old.get());
    // The old id entry has to go first; otherwise index would refuse the same id.
    byId.erase(idIt);
    index(rec);
}

void Snapshot::erase(const std::string& id)
{
    auto idIt = byId.find(std::string_view(id));
    if (idIt == byId.end())
        return;
    RecPtr old = idIt->second;
    auto pos = positionOf(order, old.get());
    if (pos != order.end())
        order.erase(pos);
    eraseFrom(byName, old->name, old.get());
    eraseFrom(byIdentNo, old->identno, old.get());
    byId.erase(idIt);
}

// "id" gives at most one record, and "type" scans in document order. Any field other than id, type
// and name is looked up in the ident number index. The multimap returns equal keys in no set
// order, so the result is sorted by seq back into document order.
std::vector<RecPtr> Snapshot::lookup(const std::string& field, const std::string& value) const
{
    std::vector<RecPtr> out;
    if (field == "id") {
        if (const RecPtr* r = find(value))
            out.push_back(*r);
        return out;
    }
    if (field == "type") {
        for (const RecPtr& r : order)
            if (r->type == value)
                out.push_back(r);
        return out;
    }
    const auto& map = (field == "name") ? byName : byIdentNo;
    auto range = map.equal_range(std::string_view(value));
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    std::sort(out.begin(), out.end(), [](const RecPtr& a, const RecPtr& b) { return a->seq < b->seq; });
    return out;
}

// A new generation, and no cached document or query result of the earlier state survives; apply
// calls this after every change it makes.
void Snapshot::touch()
{
    gen = newGeneration();
    std::lock_guard<std::mutex> lock(cacheMutex_);
    document_.reset();
    results_.clear();
    cachedRecords_ = 0;
}

std::shared_ptr<const QByteArray> Snapshot::xml() const
{
    std::shared_ptr<const Document> doc = document();
    if (!doc) {
        // Serializing happens outside the lock so that other threads are not held up. If another
        // thread stored a document meanwhile, that one wins, so all callers share a single copy.
        doc = serialize(*this);
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (document_)
            doc = document_;
        else
            document_ = doc;
    }
    // The aliasing pointer hands out the bytes while keeping the whole Document alive.
    return std::shared_ptr<const QByteArray>(doc, &doc->bytes);
}

std::shared_ptr<const Document> Snapshot::document() const
{
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return document_;
}

void Snapshot::setDocument(std::shared_ptr<const Document> document) const
{
    std::lock_guard<std::mutex> lock(cacheMutex_);
    document_ = std::move(document);
}

std::shared_ptr<const QueryCacheEntry> Snapshot::cachedResult(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = results_.find(key);
    return it == results_.end() ? nullptr : it->second;
}

void Snapshot::cacheResult(const std::string& key, std::shared_ptr<const QueryCacheEntry> entry) const
{
    std::lock_guard<std::mutex> lock(cacheMutex_);
    // bounded: at most 512 results and about 200,000 records in all
    if (results_.size() >= 512 || cachedRecords_ + entry->size() > 200000) {
        results_.clear();
        cachedRecords_ = 0;
    }
    cachedRecords_ += entry->size();
    results_[key] = std::move(entry);
}

// --- documents ---------------------------------------------------------------------------------

std::shared_ptr<const Document> serialize(const Snapshot& snap, const Snapshot* earlier)
{
    // Passes the earlier snapshot and its cached document, if any, on to writeDocument.
    return writeDocument(snap, earlier, earlier ? earlier->document().get() : nullptr);
}

namespace {

// Indexes the records of a snapshot as the document is read.
class SnapshotIndexer : public RecordSink
{
public:
    explicit SnapshotIndexer(Snapshot& snap)
        : snap_(snap)
    {}

    void reserve(std::size_t records) override
    {
        snap_.byId.reserve(records);
        snap_.byName.reserve(records);
        snap_.byIdentNo.reserve(records);
    }
    // Indexes each record as soon as it is read, so taken can find records that came earlier in
    // the same document.
    bool take(const RecPtr& rec) override { return snap_.index(rec); }
    const Record* taken(const std::string& id) const override
    {
        const RecPtr* rec = snap_.find(id);
        return rec ? rec->get() : nullptr;
    }

private:
    Snapshot& snap_;
};

} // namespace

SnapPtr parse(const QByteArray& bytes, const QString& fileName)
{
    auto snap = std::make_shared<Snapshot>();
    SnapshotIndexer indexer(*snap);
    Reading reading = readDocument(bytes, fileName, indexer);
    // Only the Content part is assigned, so the indexes built while reading stay in place.
    static_cast<Content&>(*snap) = std::move(reading.content);
    // Caching the bytes just read means xml() does not serialize this state again.
    snap->setDocument(std::move(reading.document));
    return snap;
}

// --- operations --------------------------------------------------------------------------------

namespace {

[[noreturn]] void fail(const std::string& text)
{
    throw mdb::Exception(text);
}

// With strict set, a missing id throws. Otherwise the function returns a static empty Record with
// found false, so callers must check found before using the result.
const Record& target(Snapshot& snap, const std::string& id, bool strict, bool& found)
{
    static const Record none;
    const RecPtr* r = snap.find(id);
    found = r != nullptr;
    if (!r) {
        if (strict)
            fail("No element with id '" + id + "' in the machine database.");
        return none;
    }
    return **r;
}

const Record* groupTarget(Snapshot& snap, const std::string& id, bool strict)
{
    bool found = false;
    const Record& r = target(snap, id, strict, found);
    if (!found)
        return nullptr;
    if (!r.isGroup()) {
        if (strict)
            fail("The element '" + r.name + "' (" + id + ") is no group.");
        return nullptr;
    }
    return &r;
}

void checkIndex(const Record& g, int index, const char* what)
{
    if (index < 0 || index >= static_cast<int>(g.members.size()))
        fail(std::string("Member index ") + std::to_string(index) + " out of range for " + what + " of group '" + g.name
             + "' with " + std::to_string(g.members.size()) + " members.");
}

// The hint index is tried first, then the first equal member. If an earlier member was removed
// meanwhile, the hint 3 no longer matches and the scan finds the member at 2.
int findMember(const Record& g, const mdb::Member& m, int hint)
{
    if (hint >= 0 && hint < static_cast<int>(g.members.size()) && g.members[hint] == m)
        return hint;
    for (int k = 0; k < static_cast<int>(g.members.size()); ++k)
        if (g.members[k] == m)
            return k;
    return -1;
}

// exceptId lets a fixture keep its own name. Strict mode reports an ordinary error; otherwise the
// name was taken by a commit replayed meanwhile, which is a Conflict.
void checkFixtureNameFree(const Snapshot& snap, const std::string& name, const std::string& exceptId, bool strict)
{
    auto range = snap.byName.equal_range(std::string_view(name));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->isFixture() && it->second->id != exceptId) {
            if (strict)
                fail("A fixture named '" + name + "' already exists.");
            throw mdb::Conflict("A fixture named '" + name + "' was added by another process; nothing was saved.");
        }
    }
}

// Only "id" members are removed; name, identno and xquery filters stay. Copies are collected first
// and replaced after the scan, because replace rewrites entries of order.
void removeReferences(Snapshot& snap, const std::string& id)
{
    std::vector<RecPtr> changed;
    for (const RecPtr& r : snap.order) {
        if (!r->isGroup())
            continue;
        bool refers = false;
        for (const auto& m : r->members)
            if (m.first == "id" && m.second == id) {
                refers = true;
                break;
            }
        if (!refers)
            continue;
        auto copy = std::make_shared<Record>(*r);
        copy->members.erase(std::remove_if(copy->members.begin(), copy->members.end(),
                                           [&](const mdb::Member& m) { return m.first == "id" && m.second == id; }),
                            copy->members.end());
        changed.push_back(copy);
    }
    for (const RecPtr& r : changed)
        snap.replace(r);
}

void applyFields(Record& r, const Record& from, std::uint32_t mask)
{
    if (mask & FName)
        r.name = from.name;
    if (mask & FIdentNo)
        r.identno = from.identno;
    if (mask & FSerialNo)
        r.serialNo = from.serialNo;
    if (mask & FStatus)
        r.status = from.status;
    if (mask & FImage)
        r.image = from.image;
    if (mask & FCalStatus)
        r.calStatus = from.calStatus;
    if (mask & FCalDate)
        r.calDate = from.calDate;
    if (mask & FExpDate)
        r.expDate = from.expDate;
    if (mask & FX)
        r.x = from.x;
    if (mask & FY)
        r.y = from.y;
    if (mask & FZ)
        r.z = from.z;
    if (mask & FYaw)
        r.yaw = from.yaw;
    if (mask & FPitch)
        r.pitch = from.pitch;
    if (mask & FRoll)
        r.roll = from.roll;
}

// Only the fields in mask are compared; ~0u compares all of them.
bool sameFields(const Record& a, const Record& b, std::uint32_t mask)
{
    return (!(mask & FName) || a.name == b.name) && (!(mask & FIdentNo) || a.identno == b.identno)
        && (!(mask & FSerialNo) || a.serialNo == b.serialNo) && (!(mask & FStatus) || a.status == b.status)
        && (!(mask & FImage) || a.image == b.image) && (!(mask & FCalStatus) || a.calStatus == b.calStatus)
        && (!(mask & FCalDate) || a.calDate == b.calDate) && (!(mask & FExpDate) || a.expDate == b.expDate)
        && (!(mask & FX) || a.x == b.x) && (!(mask & FY) || a.y == b.y) && (!(mask & FZ) || a.z == b.z)
        && (!(mask & FYaw) || a.yaw == b.yaw) && (!(mask & FPitch) || a.pitch == b.pitch)
        && (!(mask & FRoll) || a.roll == b.roll);
}

bool sameRecord(const Record& a, const Record& b)
{
    // seq is not compared, so the same content at another position still counts as unchanged.
    return a.id == b.id && a.type == b.type && sameFields(a, b, ~0u) && a.groupType == b.groupType
        && a.members == b.members && a.extra == b.extra;
}

[[noreturn]] void conflict(const Record& changed)
{
    const char* kind = changed.isFixture() ? "fixture" : changed.isGroup() ? "group" : "element";
    throw mdb::Conflict(std::string("The ") + kind + " '" + changed.name
                        + "' was changed by another process; nothing was saved.");
}

// The element as the handle saw it, and as it is now (null when deleted meanwhile); false when
// the handle created it itself.
bool bothStates(const Snapshot& base, const Snapshot& latest, const std::string& id, const Record*& before,
                const Record*& now)
{
    const RecPtr* b = base.find(id);
    if (!b)
        return false;
    const RecPtr* l = latest.find(id);
    before = b->get();
    now = l ? l->get() : nullptr;
    return true;
}

// A member naming an element that was deleted meanwhile would dangle.
void checkReferenced(const Snapshot& base, const Snapshot& latest, const mdb::Member& member)
{
    const Record *before = nullptr, *now = nullptr;
    if (member.first == "id" && bothStates(base, latest, member.second, before, now) && !now)
        conflict(*before);
}

} // namespace

// base is the snapshot the handle's operation was made on, and latest is the state it is about to
// be replayed onto. Throws Conflict when another writer changed what the operation relies on.
void checkConflict(const Snapshot& base, const Snapshot& latest, const Op& op)
{
    const Record *before = nullptr, *now = nullptr;
    switch (op.kind) {
    case Op::Insert:
        return; // a new id; a fixture name taken meanwhile is found when it is applied
    case Op::Erase:
        // deleted meanwhile as well: what the handle wanted holds
        if (bothStates(base, latest, op.id, before, now) && now && !sameRecord(*before, *now))
            conflict(*before);
        return;
    case Op::AddMember:
    case Op::RemoveMember:
    case Op::SwapMembers:
    case Op::UpdateMember:
        // Any change to the member list counts, even to other members, because the operation's
        // indexes refer to the old list.
        if (bothStates(base, latest, op.id, before, now) && (!now || now->members != before->members))
            conflict(*before);
        if (op.kind == Op::AddMember)
            checkReferenced(base, latest, op.a);
        else if (op.kind == Op::UpdateMember)
            checkReferenced(base, latest, op.b);
        return;
    case Op::UpdateFields:
        // Only the fields being written are compared, so changes others made to other fields are
        // kept.
        if (bothStates(base, latest, op.id, before, now) && (!now || !sameFields(*before, *now, op.mask)))
            conflict(*before);
        return;
    case Op::SetCurrent:
        if (base.currentFixture != latest.currentFixture)
            throw mdb::Conflict("The loaded fixture was changed by another process; nothing was saved.");
        if (!op.id.empty() && bothStates(base, latest, op.id, before, now) && !now)
            conflict(*before);
        return;
    }
}

// With strict set, a missing or wrong target throws mdb::Exception; otherwise the operation is
// skipped quietly. Early returns leave the generation unchanged.
void apply(Snapshot& snap, const Op& op, bool strict)
{
    switch (op.kind) {
    case Op::Insert: {
        if (snap.find(op.rec->id)) {
            if (strict)
                fail("An element with id '" + op.rec->id + "' already exists.");
            return;
        }
        if (op.rec->isFixture())
            checkFixtureNameFree(snap, op.rec->name, op.rec->id, strict);
        auto rec = std::make_shared<Record>(*op.rec);
        // A fresh seq on a copy of the operation's record keeps order sorted by seq, which
        // positionOf depends on.
        rec->seq = snap.nextSeq();
        snap.append(rec);
        break;
    }
    case Op::Erase: {
        if (!snap.find(op.id)) {
            return; // already gone: nothing to do, also in a live write
        }
        snap.erase(op.id);
        // Groups that listed the element by id lose that member, and a loaded fixture that was
        // deleted is unloaded.
        removeReferences(snap, op.id);
        if (snap.currentFixture == op.id)
            snap.currentFixture.clear();
        break;
    }
    case Op::AddMember: {
        const Record* g = groupTarget(snap, op.id, strict);
        if (!g)
            return;
        auto copy = std::make_shared<Record>(*g);
        copy->members.push_back(op.a);
        snap.replace(copy);
        break;
    }
    case Op::RemoveMember: {
        const Record* g = groupTarget(snap, op.id, strict);
        if (!g)
            return;
        int index = op.i;
        // A strict write trusts the index. A replay finds the member again by value, since other
        // commits may have shifted it.
        if (strict) {
            checkIndex(*g, index, "removal");
        } else {
            index = findMember(*g, op.a, op.i);
            if (index < 0)
                return;
        }
        auto copy = std::make_shared<Record>(*g);
        copy->members.erase(copy->members.begin() + index);
        snap.replace(copy);
        break;
    }
    case Op::SwapMembers: {
        const Record* g = groupTarget(snap, op.id, strict);
        if (!g)
            return;
        int i = op.i, j = op.j;
        if (strict) {
            checkIndex(*g, i, "swap");
            checkIndex(*g, j, "swap");
        } else {
            i = findMember(*g, op.a, op.i);
            j = findMember(*g, op.b, op.j);
            if (i < 0 || j < 0)
                return;
        }
        // Swapping a member with itself changes nothing, so there is no copy and no new
        // generation.
        if (i == j)
            return;
        auto copy = std::make_shared<Record>(*g);
        std::swap(copy->members[i], copy->members[j]);
        snap.replace(copy);
        break;
    }
    case Op::UpdateMember: {
        const Record* g = groupTarget(snap, op.id, strict);
        if (!g)
            return;
        int index = op.i;
        if (strict) {
            checkIndex(*g, index, "update");
        } else {
            index = findMember(*g, op.a, op.i);
            if (index < 0)
                return;
        }
        auto copy = std::make_shared<Record>(*g);
        copy->members[index] = op.b;
        snap.replace(copy);
        break;
    }
    case Op::UpdateFields: {
        bool found = false;
        const Record& r = target(snap, op.id, strict, found);
        if (!found)
            return;
        if (r.isFixture() && (op.mask & FName))
            checkFixtureNameFree(snap, op.rec->name, op.id, strict);
        auto copy = std::make_shared<Record>(r);
        applyFields(*copy, *op.rec, op.mask);
        snap.replace(copy);
        break;
    }
    case Op::SetCurrent: {
        if (!op.id.empty()) {
            bool found = false;
            const Record& r = target(snap, op.id, strict, found);
            if (!found)
                return;
            if (!r.isFixture()) {
                if (strict)
                    fail("The element '" + r.name + "' is no fixture and cannot be loaded.");
                return;
            }
        }
        // An empty id unloads the current fixture.
        snap.currentFixture = op.id;
        break;
    }
    }
    snap.touch();
}

} // namespace mdb_detail
