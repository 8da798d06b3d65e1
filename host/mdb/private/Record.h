#pragma once

// One element of the database as the document holds it: the type names of the document and the
// record of an element's fields, which the format reads and writes and the model shares.

#include "MdbTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mdb_detail {

extern const std::string kTypeElement; // "element"
extern const std::string kTypeFixture; // "fixture"
extern const std::string kTypeGroup;   // "group"
extern const std::string kTypeMedia;   // "media"

// One element. Immutable once shared: a write replaces the record by a changed copy.
struct Record
{
    std::uint64_t seq = 0; // document order key, ascending in every snapshot
    std::string id, type, name, identno;
    // fixture
    std::string serialNo, status, image, calDate, expDate;
    int calStatus = 0;
    double x = 0, y = 0, z = 0, yaw = 0, pitch = 0, roll = 0;
    // group
    std::string groupType;
    std::vector<mdb::Member> members;
    // further simple fields (local name, text), kept in document order
    std::vector<std::pair<std::string, std::string>> extra;

    bool isFixture() const { return type == kTypeFixture; }
    bool isGroup() const { return type == kTypeGroup; }
    // A field's text as the document has it; empty for a field the element lacks.
    std::string field(const std::string& localName) const;
};
using RecPtr = std::shared_ptr<const Record>;

} // namespace mdb_detail
