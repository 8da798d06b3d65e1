// libFuzzer harness of the machine database's loader: any bytes either load or are refused with
// CXmlDB::Exception, what loads is written and read back to the very same document, and a writing
// that copies unchanged elements gives the document written whole.

#include "CXmlDB.h"
#include "private/Model.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace mdb_detail;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    SnapPtr snap;
    try {
        snap = parse(bytes, QStringLiteral("fuzz.mdb.xml"));
    } catch (const CXmlDB::Exception&) {
        return 0;
    }
    const QByteArray written = serialize(*snap)->bytes;
    SnapPtr again;
    try {
        again = parse(written, QStringLiteral("written.mdb.xml"));
    } catch (const CXmlDB::Exception& e) {
        std::fprintf(stderr, "a loaded document does not load again after writing: %s\n", e.what());
        std::abort();
    }
    if (serialize(*again)->bytes != written) {
        std::fprintf(stderr, "a loaded document changes when written and read again\n");
        std::abort();
    }
    // Written after a change of one element, the others are copied from the earlier writing.
    if (!again->order.empty()) {
        again->setDocument(serialize(*again));
        const SnapPtr changed = again->clone();
        auto rec = std::make_shared<Record>(*changed->order[changed->order.size() / 2]);
        rec->name += '*';
        changed->replace(rec);
        if (serialize(*changed, again.get())->bytes != serialize(*changed)->bytes) {
            std::fprintf(stderr, "a document with copied elements differs from the one written whole\n");
            std::abort();
        }
    }
    return 0;
}
