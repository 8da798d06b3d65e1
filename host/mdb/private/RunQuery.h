#pragma once

// How a query on one state of the database is answered: an equality query from the snapshot's
// index where the engine would give the same, any other query by the engine in the helper
// process; each answer is cached with its snapshot.

#include "Model.h"

#include <memory>
#include <string>
#include <vector>

namespace mdb_detail {

// The records that a user's query text selects in the snapshot, in document order, each once.
// useIndex: an equality query may be answered from the index; rewritePaths: see prepareQuery.
// Throws mdb::QueryError.
std::shared_ptr<const std::vector<RecPtr>> runQuery(const Snapshot& snap, const std::string& text, bool useIndex,
                                                    bool rewritePaths);

} // namespace mdb_detail
