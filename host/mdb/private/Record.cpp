// The records of the document's elements.

#include "Record.h"

#include "Text.h"

namespace mdb_detail {

// The type names that a record's type field holds; isFixture and isGroup compare against these.
const std::string kTypeElement = "element";
const std::string kTypeFixture = "fixture";
const std::string kTypeGroup = "group";
const std::string kTypeMedia = "media";

// Common fields first, then fixture fields only on a fixture, grouptype only on a group; any other
// name, including a fixture field asked of a group, falls through to extra, else gives an empty
// string.
std::string Record::field(const std::string& n) const
{
    if (n == "id")
        return id;
    if (n == "type")
        return type;
    if (n == "name")
        return name;
    if (n == "identno")
        return identno;
    if (isFixture()) {
        if (n == "serialno")
            return serialNo;
        if (n == "status")
            return status;
        if (n == "image")
            return image;
        // The int is given as its decimal text, e.g. 3 gives "3".
        if (n == "calibrationstatus")
            return std::to_string(calStatus);
        if (n == "calibrationdate")
            return calDate;
        if (n == "expirationdate")
            return expDate;
        if (n == "x")
            return formatDouble(x);
        if (n == "y")
            return formatDouble(y);
        if (n == "z")
            return formatDouble(z);
        if (n == "yaw")
            return formatDouble(yaw);
        if (n == "pitch")
            return formatDouble(pitch);
        if (n == "roll")
            return formatDouble(roll);
    }
    if (isGroup() && n == "grouptype")
        return groupType;
    // A name repeated in extra gives its first value in document order.
    for (const auto& f : extra)
        if (f.first == n)
            return f.second;
    return std::string();
}

} // namespace mdb_detail
