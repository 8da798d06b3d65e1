#pragma once

// A realistic demo machine database (used by the `mdb demo` tool, the tests and the benchmarks).

#include "MdbGlobal.h"

#include <QString>

namespace mdbdemo {

struct Options
{
    int fixtures = 300;
    int groups = 30;
    int membersPerGroup = 0; // 0: between 3 and 12 per group
    unsigned seed = 20240601;
};

struct Summary
{
    int fixtures = 0; // including the template fixture
    int groups = 0;
    int members = 0;
    int otherElements = 0; // media and plain elements
};

// Writes the demo database to `file`, which must not exist yet (throws CXmlDB::Exception
// otherwise). Content: fixtures with names (some with apostrophes, '&' and non-ASCII letters),
// ident numbers (some shared), factory IDs, mixed statuses, calibration and expiration dates
// (some expired, some never calibrated), transformations, image paths for some; one template
// fixture; one loaded (current) fixture; a media and a plain element; groups whose members are
// fixtures, subgroups and filters of each kind (identno, name, xquery).
QUINTELMDB_EXPORT Summary writeDemo(const QString& file, const Options& options);

} // namespace mdbdemo
