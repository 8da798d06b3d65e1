#pragma once

// User queries run in a helper process ("mdb-query-helper"), one per process that queries, kept
// running while that process lives. The helper holds the parsed documents of the last two states
// that were queried (each sent to it once) and evaluates the queries with the confined engine of
// Query.h. A query that has not finished within the time limit (CCncDB::setQueryTimeLimit) is
// stopped by killing the helper, which is started again for the next query; the helper's memory
// is bounded (RLIMIT_AS). Should this process die meanwhile, the helper ends as soon as its channel
// is closed (and its processor time is bounded too, RLIMIT_CPU). So a runaway query costs its time
// limit and nothing after it.
//
// The helper is found through the environment variable QUINTEL_MDB_QUERY_HELPER, else next to
// the library (its folder, "../bin", "../libexec"), else in the application's folder.

#include "MdbGlobal.h"
#include "Model.h"

#include <string>
#include <vector>

namespace mdb_detail {

// The ids that the user's text gives on the snapshot's document, in the engine's order (see
// evaluateUserQuery). Throws mdb::QueryError (also when the query is too slow, or the helper
// cannot be started).
std::vector<std::string> evaluateInHelper(const Snapshot& snap, const std::string& text, bool rewritePaths);

// The time limit of a query in milliseconds (CCncDB::setQueryTimeLimit).
void setQueryTimeLimit(int milliseconds);
int queryTimeLimit();

// The helper program's main loop: requests on `in`, answers on `out`, until `in` ends. The
// helper is started with its channel (a socket) as standard input; it needs a QCoreApplication.
QUINTELMDB_EXPORT int queryHelperMain(int in, int out);

} // namespace mdb_detail
