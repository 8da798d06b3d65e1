// The answers to queries: from the index, from the cache, or from the engine in the helper.

#include "RunQuery.h"

#include "Query.h"
#include "QueryHelper.h"

#include <algorithm>
#include <unordered_set>

namespace mdb_detail {

std::shared_ptr<const std::vector<RecPtr>> runQuery(const Snapshot& snap, const std::string& text, bool useIndex,
                                                    bool rewritePaths)
{
    std::string field, value;
    if (useIndex && parseEqualityQuery(text, field, value))
        return std::make_shared<const std::vector<RecPtr>>(snap.lookup(field, value));

    // The rewriting (not the index) may change what the engine makes of a text: each text is
    // cached once per way of running it.
    const std::string cacheKey = (rewritePaths ? "r" : "n") + text;
    if (auto cached = snap.cachedResult(cacheKey))
        return cached;

    const std::vector<std::string> ids = evaluateInHelper(snap, text, rewritePaths);
    auto records = std::make_shared<std::vector<RecPtr>>();
    std::unordered_set<const Record*> seen;
    for (const std::string& id : ids) {
        const RecPtr* r = snap.find(id);
        if (r && seen.insert(r->get()).second)
            records->push_back(*r);
    }
    std::sort(records->begin(), records->end(), [](const RecPtr& a, const RecPtr& b) { return a->seq < b->seq; });
    snap.cacheResult(cacheKey, records);
    return records;
}

} // namespace mdb_detail
