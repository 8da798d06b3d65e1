// libFuzzer harness of the query path: any text given to CXmlDB::query gives elements or throws
// CXmlDB::Exception (malformed, refused, too slow), and the index never answers a text otherwise
// than the engine does. The first byte chooses the options; the database is a small demo.

#include "MdbDemo.h"
#include "xmldb.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

std::shared_ptr<CXmlDB> db;

enum Outcome { Threw, TooSlow, Found };

Outcome run(const std::string& text, int options, std::vector<std::string>& ids)
{
    ids.clear();
    try {
        for (const auto& e : db->query(text, options))
            ids.push_back(e->getId());
        return Found;
    } catch (const CXmlDB::Exception& e) {
        return std::string(e.what()).find("too slow") != std::string::npos ? TooSlow : Threw;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fuzz.mdb.xml"));
    mdbdemo::Options options;
    options.fixtures = 40;
    options.groups = 4;
    mdbdemo::writeDemo(file, options);
    db = CCncDB::create(file);
    CCncDB::setQueryTimeLimit(2000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int options = data[0] & (CXmlDB::QueryNoIndex | CXmlDB::QueryNoRewrite);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> ids, engineIds;
    const Outcome outcome = run(text, options, ids);
    if (options & CXmlDB::QueryNoIndex)
        return 0;
    const Outcome engine = run(text, options | CXmlDB::QueryNoIndex, engineIds);
    if (outcome != TooSlow && engine != TooSlow && (outcome != engine || ids != engineIds)) {
        std::fprintf(stderr, "the index and the engine disagree on this query\n");
        std::abort();
    }
    return 0;
}
