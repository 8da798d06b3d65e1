#pragma once

// In-memory model of the machine database: snapshots of the records with indexes, and the
// logical write operations that a handle logs so that they can be re-applied on a newer state.

#include "MdbTypes.h"
#include "Record.h"
#include "XmlIO.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mdb_detail {

// Bits naming the fields of a fixture (and a group's type) for field-wise updates.
enum FieldBit : std::uint32_t {
    FName = 1u << 0,
    FIdentNo = 1u << 1,
    FSerialNo = 1u << 2,
    FStatus = 1u << 3,
    FImage = 1u << 4,
    FCalStatus = 1u << 5,
    FCalDate = 1u << 6,
    FExpDate = 1u << 7,
    FX = 1u << 8,
    FY = 1u << 9,
    FZ = 1u << 10,
    FYaw = 1u << 11,
    FPitch = 1u << 12,
    FRoll = 1u << 13,
};

// The cached result of a query on one snapshot (records in document order).
using QueryCacheEntry = std::vector<RecPtr>;

// One state of the whole database: a document's content with its indexes. Committed snapshots
// are immutable; a handle's private snapshot is changed in place only while the handle is its
// sole owner.
class Snapshot : public Content
{
public:
    Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::shared_ptr<Snapshot> clone() const; // without caches, same generation

    std::uint64_t gen; // unique per state (new on every change)
    std::unordered_map<std::string_view, RecPtr> byId;
    std::unordered_multimap<std::string_view, RecPtr> byName;
    std::unordered_multimap<std::string_view, RecPtr> byIdentNo;

    const RecPtr* find(const std::string& id) const;
    std::uint64_t nextSeq() const { return order.empty() ? 1 : order.back()->seq + 1; }
    // Adds the record to the indexes; false when its id is indexed already.
    bool index(const RecPtr& rec);
    // Appends a record (its seq must be above all others).
    void append(RecPtr rec);
    // Replaces the record with the same id, keeping its position.
    void replace(const RecPtr& rec);
    // Removes the record with this id.
    void erase(const std::string& id);
    // Records whose name (identno, id, type) equals the value, in document order.
    std::vector<RecPtr> lookup(const std::string& field, const std::string& value) const;

    // Marks a change: new generation, caches dropped.
    void touch();

    // Caches (thread-safe; built lazily once per state).
    std::shared_ptr<const QByteArray> xml() const;    // serialised document
    std::shared_ptr<const Document> document() const; // null until made or set
    void setDocument(std::shared_ptr<const Document> document) const;
    std::shared_ptr<const QueryCacheEntry> cachedResult(const std::string& key) const;
    void cacheResult(const std::string& key, std::shared_ptr<const QueryCacheEntry> entry) const;

private:
    mutable std::mutex cacheMutex_;
    mutable std::shared_ptr<const Document> document_;
    mutable std::unordered_map<std::string, std::shared_ptr<const QueryCacheEntry>> results_;
    mutable std::size_t cachedRecords_ = 0;
};
using SnapPtr = std::shared_ptr<Snapshot>;
using ConstSnapPtr = std::shared_ptr<const Snapshot>;

// The document of a snapshot. Elements that it shares with `earlier` are copied from the
// earlier snapshot's document when that one was written here.
std::shared_ptr<const Document> serialize(const Snapshot& snap, const Snapshot* earlier = nullptr);

// The snapshot of a document (readDocument). Its document is the bytes read when they hold every
// field that the records hold.
SnapPtr parse(const QByteArray& bytes, const QString& fileName);

std::uint64_t newGeneration();

// A logical write, applied to the handle's private snapshot at once and re-applied on a newer
// committed state at commit time if another writer committed in between.
struct Op
{
    enum Kind { Insert, Erase, AddMember, RemoveMember, SwapMembers, UpdateMember, UpdateFields, SetCurrent };
    Kind kind = Insert;
    std::string id;         // target element (SetCurrent: the fixture id or empty)
    RecPtr rec;             // Insert: the new record; UpdateFields: holds the new values
    std::uint32_t mask = 0; // UpdateFields: which values
    mdb::Member a, b;       // members concerned (the expected ones for index-based ops)
    int i = 0, j = 0;       // indexes
};

// Applies an operation. strict (a live write): validates and throws mdb::Exception without
// changing anything. Otherwise (replay on a newer state that checkConflict accepted): operations
// whose target has gone are skipped, index-based member operations find their member by value;
// a fixture name that became taken throws mdb::Conflict.
void apply(Snapshot& snap, const Op& op, bool strict);

// First committer wins: throws mdb::Conflict when `latest` (the newest committed state)
// differs from `base` (the state the handle wrote on) in what the operation touches: the fields it
// writes, the member list of its group, the element it deletes or refers to, the loaded fixture.
// Elements that the handle created itself are not in `base` and never conflict.
void checkConflict(const Snapshot& base, const Snapshot& latest, const Op& op);

std::string newUuid();

} // namespace mdb_detail
