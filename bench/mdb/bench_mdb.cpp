// Benchmarks of the machine database library on a demo database of 10,000 fixtures and 1,000
// groups of 20 members. Each library figure is paired with the plain work underneath it, measured
// in the same run, and the ratios are printed at the end:
//   open the database            vs  reading the file and running QXmlStreamReader over it
//   a handle on the unchanged    vs  the stat() of the file that tells whether it changed
//     file (one per host command)
//   getById                      vs  a std::unordered_map lookup of the same ids
//   getGroups + resolve all      vs  the same resolution with plain hash maps (warm), or
//     (after a change: cold)     vs  QtXmlPatterns parsing the document and evaluating the
//                                    distinct xquery filters
//   query (name, identno, other) vs  QtXmlPatterns alone evaluating the same text on an
//                                    already parsed document, as written (the library
//                                    evaluates "$qdoc//mdb:Element" as the equivalent, faster
//                                    "$qdoc/descendant::mdb:Element"); and, for the library's
//                                    own overhead, QueryGeneral_NoRewrite against the exact text
//                                    the library sends without that rewriting ("Wrapped")
//   commit after one change      vs  QXmlStreamWriter writing the same document, then a
//                                    temporary file, fsync, rename
//
// Usage: bench_mdb [--fixtures N] [--groups M] [--members K] [google benchmark options]

#include "MdbDemo.h"
#include "xmldb.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlNamePool>
#include <QXmlQuery>
#include <QXmlResultItems>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Shared state that main fills once, after writing the demo database and before any benchmark
// runs. Every benchmark reads it, because a benchmark function receives only its State.
struct Env
{
    // Owns the temporary directory that holds the database file, so the file stays in place for as
    // long as env lives.
    std::unique_ptr<QTemporaryDir> dir;
    QString file;
    // Benchmarks pick entries as index modulo size, so this list and the fixture lists must not be
    // empty.
    std::vector<std::string> ids;      // every element
    std::vector<std::string> names;    // fixtures
    std::vector<std::string> identNos; // fixtures
    // Filled from a std::set in main, so each filter text appears once, in sorted order, and is
    // evaluated once per pass.
    std::vector<std::string> xqueries; // distinct xquery filter texts
    // The first group in element order that has at least one member, because the change benchmarks
    // rewrite member 0.
    std::string groupId;               // a group to change
    mdbdemo::Options options;
};
Env env;

// Gives the file a new access and modification time without changing its bytes. The counter is
// added to the current nanoseconds, so calls within the same clock tick still set different
// values.
void touchFile(const QString& file)
{
    // A new modification time makes the library re-read the file (as after another process wrote it).
    static long long ns = 0;
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    // The modulo keeps tv_nsec in 0..999999999. For example, 999999999 plus 1 gives 0 rather than
    // an invalid value; nothing is carried into the seconds.
    times[0].tv_nsec = (times[0].tv_nsec + (++ns)) % 1000000000L;
    times[1] = times[0];
    utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
}

// Reads the whole file into memory in one call; callers decide whether this read is inside or
// outside the timed loop.
QByteArray readFile(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// QtXmlPatterns alone: a document parsed once, queries bound to it with the shared name pool.
class EngineDoc
{
public:
    // Member order matters here: bytes_ is declared before buffer_, so the buffer is built over
    // the already-copied bytes. The constructor body then parses those bytes once through loader_
    // and keeps the document node in doc_.
    explicit EngineDoc(const QByteArray& bytes)
        : bytes_(bytes)
        , buffer_(&bytes_)
    {
        buffer_.open(QIODevice::ReadOnly);
        // Every later query in this class is also built on pool_, the same name pool as the parsed
        // document bound to it.
        loader_ = std::make_unique<QXmlQuery>(QXmlQuery::XQuery10, pool_);
        loader_->setFocus(&buffer_);
        // With the buffer as focus, "." returns the focus itself, so the first item taken from the
        // result is the document node.
        loader_->setQuery(QStringLiteral("."));
        QXmlResultItems items;
        loader_->evaluateTo(&items);
        doc_ = items.next();
        evaluate("$qdoc//mdb:Element[mdb:type='media']"); // warm up, as the library's benchmarks do
    }
    // The text exactly as the library sends it to the engine (see host/mdb/private/Query.cpp).
    int evaluateWrapped(const std::string& text)
    {
        // Reproduces the library's wrapper around the query text. Each result node is mapped to
        // the id of its nearest enclosing Element, and any non-node result raises an error. The
        // returned count is the number of ids collected.
        QXmlQuery q(QXmlQuery::XQuery10, pool_);
        q.bindVariable(QStringLiteral("qdoc"), doc_);
        q.setQuery(
            QStringLiteral(
                "declare namespace mdb = \"" MDB_NAMESPACE "\"; declare function local:mdb__id($n as item()) "
                "as xs:string { if ($n instance of node()) then string(($n/ancestor-or-self::mdb:Element)[1]/mdb:id)"
                " else error(QName(\"" MDB_NAMESPACE "\", \"mdb:NotANode\"), concat(\"The query result holds a "
                "value that is not a node (\", string($n), \"); a query must select database elements.\")) };\n"
                "for $mdb__result in (\n")
            + QString::fromStdString(text) + QStringLiteral("\n) return local:mdb__id($mdb__result)"));
        QStringList ids;
        q.evaluateTo(&ids);
        return ids.size();
    }
    // Evaluates the bare query text, with only the namespace declaration prefixed so that "mdb:"
    // resolves, and returns how many items it yields.
    int evaluate(const std::string& text)
    {
        QXmlQuery q(QXmlQuery::XQuery10, pool_);
        q.bindVariable(QStringLiteral("qdoc"), doc_);
        q.setQuery(QStringLiteral("declare namespace mdb = \"" MDB_NAMESPACE "\";\n") + QString::fromStdString(text));
        QXmlResultItems items;
        q.evaluateTo(&items);
        int n = 0;
        // Reading items until a null item consumes the whole result, so the full evaluation is
        // inside the measured time.
        for (QXmlItem i = items.next(); !i.isNull(); i = items.next())
            ++n;
        return n;
    }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QXmlNamePool pool_;
    std::unique_ptr<QXmlQuery> loader_;
    QXmlItem doc_;
};

// --- open --------------------------------------------------------------------------------------

void BM_Open(benchmark::State& state)
{
    // The touch happens with timing paused, so only creating the database is measured. The handle
    // is destroyed at the end of each iteration.
    for (auto _ : state) {
        state.PauseTiming();
        touchFile(env.file);
        state.ResumeTiming();
        auto db = CCncDB::create(env.file); // re-reads and parses the changed file
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CreateHandle(benchmark::State& state)
{
    // This handle stays alive across the loop, so every create inside the loop opens a file that
    // has already been read and has not changed since.
    auto first = CCncDB::create(env.file);
    for (auto _ : state) {
        auto db = CCncDB::create(env.file); // the file is unchanged: only its check is done
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(BM_CreateHandle)->Unit(benchmark::kMicrosecond);

void BM_Plain_Stat(benchmark::State& state)
{
    // The name is encoded once outside the loop, so the loop times only the stat call.
    const QByteArray file = QFile::encodeName(env.file);
    for (auto _ : state) {
        struct ::stat st;
        // Passing the return value to DoNotOptimize keeps the call from being removed.
        benchmark::DoNotOptimize(::stat(file.constData(), &st));
    }
}
BENCHMARK(BM_Plain_Stat)->Unit(benchmark::kMicrosecond);

void BM_Plain_XmlReader(benchmark::State& state)
{
    for (auto _ : state) {
        // The file is read inside the loop, so this figure includes the read, as the open it is
        // paired with does.
        const QByteArray bytes = readFile(env.file);
        QXmlStreamReader rd(bytes);
        qint64 chars = 0;
        while (!rd.atEnd()) {
            rd.readNext();
            // Summing text lengths gives the loop a result to keep and touches every text token.
            if (rd.isCharacters())
                chars += rd.text().size();
        }
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_Plain_XmlReader)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// --- getById -------------------------------------------------------------------------------------

void BM_GetById(benchmark::State& state)
{
    auto db = CCncDB::create(env.file);
    std::size_t i = 0;
    for (auto _ : state) {
        // Taking the index modulo size cycles through every element id in turn, so successive
        // lookups hit different elements.
        auto e = xmldb::getById(db, env.ids[i++ % env.ids.size()]);
        // Calling getName uses the returned element. The ids come from the same file, so each
        // lookup finds its element.
        benchmark::DoNotOptimize(e->getName());
    }
}
BENCHMARK(BM_GetById)->Unit(benchmark::kMicrosecond);

void BM_Plain_HashLookup(benchmark::State& state)
{
    // The map is built before timing. The loop then copies the mapped string out, as the library's
    // caller receives a name.
    std::unordered_map<std::string, std::string> map;
    for (const auto& id : env.ids)
        map.emplace(id, "name of " + id);
    std::size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(env.ids[i++ % env.ids.size()]);
        std::string name = it->second;
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BM_Plain_HashLookup)->Unit(benchmark::kMicrosecond);

// --- groups ----------------------------------------------------------------------------------------

std::size_t resolveAll(const std::shared_ptr<CXmlDB>& db)
{
    std::size_t n = 0;
    // Resolves every group returned by getGroups and sums the lengths of the resolved lists; the
    // sum is what the benchmarks keep.
    for (const auto& g : xmldb::getGroups(db, "", "fixture"))
        n += db->resolveGroup(g).size();
    return n;
}

void BM_GroupsResolveAll(benchmark::State& state)
{
    auto db = CCncDB::create(env.file);
    resolveAll(db); // the xquery filters' results are cached per committed state
    // Because resolveAll already ran once above, the loop measures only warm resolutions of an
    // unchanged state.
    for (auto _ : state)
        benchmark::DoNotOptimize(resolveAll(db));
}
BENCHMARK(BM_GroupsResolveAll)->Unit(benchmark::kMillisecond);

void BM_Plain_ResolveAll(benchmark::State& state)
{
    // The same resolution with plain hash maps (member lists copied out; filter results known).
    auto db = CCncDB::create(env.file);
    std::unordered_map<std::string, int> byId;
    // Multimaps are used because several elements may share a name or an identno. The int values
    // are positions in getElements order.
    std::unordered_multimap<std::string, int> byName, byIdent;
    int k = 0;
    for (const auto& e : xmldb::getElements(db)) {
        byId.emplace(e->getId(), k);
        byName.emplace(e->getName(), k);
        byIdent.emplace(e->getIdentNo(), k);
        ++k;
    }
    // Each filter's result is converted to element positions before timing, so the timed loop only
    // copies known results.
    std::map<std::string, std::vector<int>> xq;
    for (const auto& q : env.xqueries)
        for (const auto& e : db->query(q))
            xq[q].push_back(byId[e->getId()]);
    // The member lists are copied out of the library before timing, so the loop touches no library
    // code.
    std::vector<CXmlDB::MemberList> groups;
    for (const auto& g : xmldb::getGroups(db, "", "fixture"))
        groups.push_back(xmldb::toGroup(g)->getMembers());
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& members : groups) {
            std::vector<int> out;
            // seen keeps each element once per group, in first-seen order. For example, if members
            // (id A) and (name N) both reach element A, A is counted once, because insert returns
            // false the second time.
            std::set<int> seen;
            for (const auto& m : members) {
                if (m.first == "id") {
                    auto it = byId.find(m.second);
                    if (it != byId.end() && seen.insert(it->second).second)
                        out.push_back(it->second);
                } else if (m.first == "xquery") {
                    for (int e : xq[m.second])
                        if (seen.insert(e).second)
                            out.push_back(e);
                } else {
                    // Any member kind other than "id", "xquery" or "name" is looked up in the
                    // identno map.
                    auto& map = m.first == "name" ? byName : byIdent;
                    auto range = map.equal_range(m.second);
                    for (auto it = range.first; it != range.second; ++it)
                        if (seen.insert(it->second).second)
                            out.push_back(it->second);
                }
            }
            n += out.size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Plain_ResolveAll)->Unit(benchmark::kMillisecond);

void BM_GroupsResolveAll_AfterChange(benchmark::State& state)
{
    // Cold: the first resolution after a committed change re-parses the document for the engine
    // and evaluates each distinct xquery filter once.
    int i = 0;
    for (auto _ : state) {
        // The change is committed while timing is paused, in its own scope, so the writing handle
        // is gone before the timed open. The counter gives each commit a new text ("changed 1",
        // "changed 2", and so on), so every commit really changes the file.
        state.PauseTiming();
        {
            auto w = CCncDB::create(env.file);
            auto g = xmldb::getById(w, env.groupId);
            xmldb::updateGroupMember(w, g, 0, "name", "changed " + std::to_string(++i));
            w->commit();
        }
        state.ResumeTiming();
        // Only this open and the first resolution after the change are timed.
        auto db = CCncDB::create(env.file);
        benchmark::DoNotOptimize(resolveAll(db));
    }
}
// Fixed at four iterations; each iteration includes a commit done with timing paused.
BENCHMARK(BM_GroupsResolveAll_AfterChange)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_Plain_EngineFilters(benchmark::State& state)
{
    // The bytes are read once. Each iteration builds a new EngineDoc, so the parse and its warm-up
    // query are timed together with the filters.
    const QByteArray bytes = readFile(env.file);
    for (auto _ : state) {
        EngineDoc doc(bytes);
        int n = 0;
        for (const auto& q : env.xqueries)
            n += doc.evaluate(q);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Plain_EngineFilters)->Unit(benchmark::kMillisecond)->Iterations(4);

// --- queries ---------------------------------------------------------------------------------------

// Each query of a run uses another value (also across the repeated runs that Google Benchmark
// makes), so that no result comes from the library's query cache.
std::size_t nextValue = 0;

// The options argument selects the library's query path. The warm-up query runs before timing, so
// the engine's parse is not part of the figure.
void queryBench(benchmark::State& state, const std::vector<std::string>& values, const char* key, int options)
{
    auto db = CCncDB::create(env.file);
    db->query("$qdoc//mdb:Element[mdb:type='media']", CXmlDB::QueryNoIndex); // parse for the engine first
    // A reference to the global counter, so values keep advancing across benchmarks and across
    // repeated runs.
    std::size_t& i = nextValue;
    for (auto _ : state)
        benchmark::DoNotOptimize(db->query(xmldb::filterQuery(key, values[i++ % values.size()]), options));
}

void enginePlainBench(benchmark::State& state, const std::vector<std::string>& values, const char* key)
{
    // The document is parsed once, before timing, so only evaluation is measured.
    EngineDoc doc(readFile(env.file));
    std::size_t& i = nextValue;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.evaluate(xmldb::filterQuery(key, values[i++ % values.size()])));
}

// The Index and Engine variants use the same values and filter text; they differ only in the
// option flag.
void BM_QueryName_Index(benchmark::State& s)
{
    queryBench(s, env.names, "name", CXmlDB::QueryDefault);
}
void BM_QueryName_Engine(benchmark::State& s)
{
    queryBench(s, env.names, "name", CXmlDB::QueryNoIndex);
}
void BM_Plain_EngineName(benchmark::State& s)
{
    enginePlainBench(s, env.names, "name");
}
void BM_QueryIdentNo_Index(benchmark::State& s)
{
    queryBench(s, env.identNos, "identno", CXmlDB::QueryDefault);
}
void BM_QueryIdentNo_Engine(benchmark::State& s)
{
    queryBench(s, env.identNos, "identno", CXmlDB::QueryNoIndex);
}
void BM_Plain_EngineIdentNo(benchmark::State& s)
{
    enginePlainBench(s, env.identNos, "identno");
}
BENCHMARK(BM_QueryName_Index)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryName_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_EngineName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryIdentNo_Index)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryIdentNo_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_EngineIdentNo)->Unit(benchmark::kMillisecond);

// A query that only the engine can answer (a different threshold each time).
std::string generalQuery(std::size_t i)
{
    // Builds a threshold from the index. For example, i = 5 gives 5 % 400 - 200 = -195 and 5 / 400
    // = 0, so "-195.0"; i = 401 gives "-199.1". The pair (i % 400, i / 400) determines i, so each
    // index gives a distinct text.
    return "$qdoc//mdb:Element[mdb:type='fixture' and mdb:status='broken' and xs:double(mdb:x) > "
        + std::to_string(static_cast<int>(i % 400) - 200) + "." + std::to_string(i / 400) + "]";
}
void BM_QueryGeneral(benchmark::State& state)
{
    auto db = CCncDB::create(env.file);
    // The same warm-up as queryBench, so the engine has parsed the document before timing.
    db->query("$qdoc//mdb:Element[mdb:type='media']", CXmlDB::QueryNoIndex);
    std::size_t& i = nextValue;
    for (auto _ : state)
        benchmark::DoNotOptimize(db->query(generalQuery(i++)));
}
void BM_QueryGeneral_NoRewrite(benchmark::State& state)
{
    auto db = CCncDB::create(env.file);
    // QueryNoRewrite makes the library send the text as written; this figure is paired with the
    // Wrapped figure.
    db->query("$qdoc//mdb:Element[mdb:type='media']", CXmlDB::QueryNoIndex);
    std::size_t& i = nextValue;
    for (auto _ : state)
        benchmark::DoNotOptimize(db->query(generalQuery(i++), CXmlDB::QueryNoRewrite));
}
void BM_Plain_EngineGeneral(benchmark::State& state)
{
    // The document is parsed once, before timing; only the unwrapped text is evaluated.
    EngineDoc doc(readFile(env.file));
    std::size_t& i = nextValue;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.evaluate(generalQuery(i++)));
}
BENCHMARK(BM_QueryGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryGeneral_NoRewrite)->Unit(benchmark::kMillisecond);
void BM_Plain_EngineGeneralWrapped(benchmark::State& state)
{
    // Evaluates the wrapper text the library sends, so the ratio against BM_QueryGeneral_NoRewrite
    // shows only the library's own overhead.
    EngineDoc doc(readFile(env.file));
    std::size_t& i = nextValue;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.evaluateWrapped(generalQuery(i++)));
}
BENCHMARK(BM_Plain_EngineGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_EngineGeneralWrapped)->Unit(benchmark::kMillisecond);

// --- commit ----------------------------------------------------------------------------------------

void BM_CommitOneChange(benchmark::State& state)
{
    int i = 0;
    // Everything in the loop is timed: opening the file, the lookup, the change and the commit.
    // The counter gives each commit a new text.
    for (auto _ : state) {
        auto db = CCncDB::create(env.file);
        auto g = xmldb::getById(db, env.groupId);
        xmldb::updateGroupMember(db, g, 0, "name", "commit " + std::to_string(++i));
        db->commit();
    }
}
BENCHMARK(BM_CommitOneChange)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Plain_WriteDocument(benchmark::State& state)
{
    // The plain work of a commit: QXmlStreamWriter writing the same document (from its fields,
    // collected beforehand) and the atomic file replacement (temporary file, fsync, rename).
    struct Leaf
    {
        int depth; // 1: in an element, 2: in a member
        QString name, text;
        // Marks the first field read after an Element or Member start tag, so that the writer
        // knows where to open one.
        bool startElement, startMember;
    };
    std::vector<Leaf> leaves;
    {
        const QByteArray bytes = readFile(env.file);
        QXmlStreamReader rd(bytes);
        // depth counts open tags, starting with the root at 1. For example, a field of an Element
        // under the root is at depth 3 and is stored with depth 1; a field of a Member inside it
        // is at depth 4 and is stored with depth 2.
        int depth = 0;
        bool newElement = false, newMember = false;
        while (!rd.atEnd()) {
            rd.readNext();
            if (rd.isStartElement()) {
                ++depth;
                // Element and Member are tested before the depth check, so they are never stored
                // as fields.
                if (rd.name() == QLatin1String("Element"))
                    newElement = true;
                else if (rd.name() == QLatin1String("Member"))
                    newMember = true;
                else if (depth >= 3) {
                    const QString name = rd.name().toString();
                    // readElementText reads through the field's end tag, so no end event arrives
                    // for it. That is why depth is lowered by hand two lines below.
                    leaves.push_back({ depth - 2, name, rd.readElementText(), newElement, newMember });
                    // Clearing the flags after storing a field means only the first field after a
                    // start tag carries the mark.
                    newElement = newMember = false;
                    --depth;
                }
            } else if (rd.isEndElement()) {
                --depth;
            }
        }
    }
    const QString ns = QStringLiteral(MDB_NAMESPACE);
    // Writes next to the database under another name, so the library's file is never touched by
    // this benchmark.
    const QByteArray target = QFile::encodeName(env.file + QStringLiteral(".plain"));
    const QByteArray temp = QFile::encodeName(env.file + QStringLiteral(".plain.tmp"));
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(1);
        w.writeStartDocument();
        w.writeNamespace(ns, QStringLiteral("mdb"));
        w.writeStartElement(ns, QStringLiteral("Database"));
        // Counts how many of Element and Member are open below the Database root.
        int open = 0; // 1: element open, 2: element and member open
        for (const Leaf& l : leaves) {
            if (l.startElement) {
                // A new Element first closes whatever is open, Member and Element alike.
                while (open-- > 0)
                    w.writeEndElement();
                w.writeStartElement(ns, QStringLiteral("Element"));
                open = 1;
            }
            // An element field that follows member fields closes the Member first.
            if (l.depth == 1 && open == 2) {
                w.writeEndElement();
                open = 1;
            }
            if (l.startMember) {
                // A new Member closes the previous Member if one is open.
                if (open == 2)
                    w.writeEndElement();
                w.writeStartElement(ns, QStringLiteral("Member"));
                open = 2;
            }
            w.writeTextElement(ns, l.name, l.text);
        }
        while (open-- > 0)
            w.writeEndElement();
        w.writeEndDocument();

        // O_TRUNC restarts the temporary file on each iteration. fsync comes before rename, so the
        // bytes are on disk before the target name is replaced; rename replaces the target in one
        // step.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write marks the run as failed, and the reporter then leaves it out of the
        // ratios.
        if (::write(fd, out.constData(), static_cast<size_t>(out.size())) != out.size())
            state.SkipWithError("write failed");
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.constData(), target.constData());
    }
}
BENCHMARK(BM_Plain_WriteDocument)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// --- ratios ----------------------------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keyed by the name without its "/..." suffix. For example, "BM_Open/min_time:1.000" is stored
    // as "BM_Open", so the pair table can use bare names.
    std::map<std::string, double> ns; // real time per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // Only iteration runs are kept, not aggregates such as mean or median. If runs repeat,
            // the last one overwrites the earlier ones.
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            if (slash != std::string::npos)
                name = name.substr(0, slash);
            // Converts the run's own time unit to nanoseconds. For example, 2.5 in milliseconds
            // becomes 2.5 × 1e6 = 2.5e6 ns.
            ns[name] = r.GetAdjustedRealTime() * multiplier(r.time_unit);
        }
        // The normal console table is still printed after recording.
        ConsoleReporter::ReportRuns(runs);
    }

    static double multiplier(benchmark::TimeUnit u)
    {
        switch (u) {
        case benchmark::kNanosecond:
            return 1;
        case benchmark::kMicrosecond:
            return 1e3;
        case benchmark::kMillisecond:
            return 1e6;
        default:
            // Seconds, the remaining unit, fall here.
            return 1e9;
        }
    }
};

// Chooses the unit by size. For example, 2.5e6 gives "2.5 ms", 1234 gives "1.23 us" and 850 gives
// "850 ns".
std::string human(double ns)
{
    char buf[64];
    if (ns >= 1e6)
        std::snprintf(buf, sizeof buf, "%.1f ms", ns / 1e6);
    else if (ns >= 1e3)
        std::snprintf(buf, sizeof buf, "%.2f us", ns / 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.0f ns", ns);
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    // Created before any Qt file, XML or query class is used.
    QCoreApplication app(argc, argv);
    env.options.fixtures = 10000;
    env.options.groups = 1000;
    env.options.membersPerGroup = 20;
    // Keeps argv[0] and every argument not handled here, for Google Benchmark to parse.
    std::vector<char*> rest { argv[0] };
    for (int i = 1; i < argc; ++i) {
        // Reads the next argument, if there is one, and skips past it. At the end of the list the
        // default stays. atoi turns text that is not a number into 0.
        auto number = [&](int& into) { into = (i + 1 < argc) ? std::atoi(argv[++i]) : into; };
        if (!std::strcmp(argv[i], "--fixtures"))
            number(env.options.fixtures);
        else if (!std::strcmp(argv[i], "--groups"))
            number(env.options.groups);
        else if (!std::strcmp(argv[i], "--members"))
            number(env.options.membersPerGroup);
        else
            rest.push_back(argv[i]);
    }
    int restc = static_cast<int>(rest.size());
    // Called after the options of this program are removed, so Google Benchmark sees only its own
    // flags.
    benchmark::Initialize(&restc, rest.data());

    env.dir = std::make_unique<QTemporaryDir>();
    env.file = env.dir->filePath(QStringLiteral("bench.mdb.xml"));
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    // The demo database is written before any benchmark, and the time it took is printed.
    const auto summary = mdbdemo::writeDemo(env.file, env.options);
    std::printf("demo database: %d fixtures, %d groups, %d members, %lld bytes (written in %lld ms)\n",
                summary.fixtures, summary.groups, summary.members, static_cast<long long>(QFile(env.file).size()),
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch() - t0));
    {
        // One pass over the elements. Ids are collected for all elements, names and identnos only
        // for fixtures. The handle is dropped at the end of the scope, before the benchmarks run.
        auto db = CCncDB::create(env.file);
        std::set<std::string> xq;
        for (const auto& e : xmldb::getElements(db)) {
            env.ids.push_back(e->getId());
            if (e->getTypeId() == CCncDB_Elem::fixture::sTypeID()) {
                env.names.push_back(e->getName());
                env.identNos.push_back(e->getIdentNo());
            } else if (e->getTypeId() == CCncDB_Elem::group::sTypeID()) {
                if (env.groupId.empty() && xmldb::toGroup(e)->getMemberCount() > 0)
                    env.groupId = e->getId();
                for (const auto& m : xmldb::toGroup(e)->getMembers())
                    if (m.first == "xquery")
                        xq.insert(m.second);
            }
        }
        // Copying from the set gives sorted, distinct filter texts.
        env.xqueries.assign(xq.begin(), xq.end());
    }

    RatioReporter reporter;
    // Runs every registered benchmark, or only those selected by Google Benchmark flags, through
    // the recording reporter.
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Library figure first, plain work second. The ratio is library time divided by plain time;
    // for example, 30 ms against 10 ms prints 3.00x.
    const std::pair<const char*, const char*> pairs[] = {
        { "BM_Open", "BM_Plain_XmlReader" },
        { "BM_CreateHandle", "BM_Plain_Stat" },
        { "BM_GetById", "BM_Plain_HashLookup" },
        { "BM_GroupsResolveAll", "BM_Plain_ResolveAll" },
        { "BM_GroupsResolveAll_AfterChange", "BM_Plain_EngineFilters" },
        { "BM_QueryName_Index", "BM_Plain_EngineName" },
        { "BM_QueryName_Engine", "BM_Plain_EngineName" },
        { "BM_QueryIdentNo_Index", "BM_Plain_EngineIdentNo" },
        { "BM_QueryIdentNo_Engine", "BM_Plain_EngineIdentNo" },
        { "BM_QueryGeneral", "BM_Plain_EngineGeneral" },
        { "BM_QueryGeneral_NoRewrite", "BM_Plain_EngineGeneralWrapped" },
        { "BM_CommitOneChange", "BM_Plain_WriteDocument" },
    };
    std::printf("\n%-34s %12s   %-30s %12s   %s\n", "library", "time", "plain work", "time", "ratio");
    for (const auto& p : pairs) {
        auto a = reporter.ns.find(p.first), b = reporter.ns.find(p.second);
        // A pair is skipped when either side was filtered out or failed.
        if (a == reporter.ns.end() || b == reporter.ns.end())
            continue;
        std::printf("%-34s %12s   %-30s %12s   %.2fx\n", p.first, human(a->second).c_str(), p.second,
                    human(b->second).c_str(), a->second / b->second);
    }
    // Google Benchmark is shut down before main returns.
    benchmark::Shutdown();
    return 0;
}
