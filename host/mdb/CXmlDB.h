#pragma once

// The machine database of the host (stand-in for the host's fixture database library):
// one XML document on disk, an in-memory model as the source of truth,
// transactions per handle, crash-safe saving and a real XQuery 1.0 engine (QtXmlPatterns).
//
// Headers: CXmlDB.h (handle, element base, exception), CCncDB.h (element kinds, CCncDB::create,
// database path), xmldb.h (the xmldb:: functions and the element-type casts), MdbTypes.h (the
// document schema, the exceptions and the member type underneath them). README.md shows the
// library's layers. All std::string values of this API are UTF-8.
//
// ---------------------------------------------------------------------------------------------
// Handles and transactions:
//  - CCncDB::create() gives a handle (std::shared_ptr<CXmlDB>). All handles on one file share
//    one in-process store (the committed state, read from disk once per change).
//  - A handle reads from a stable snapshot: the committed state when the handle was created
//    (or last committed/rolled back), plus its own writes. It never sees another handle's
//    uncommitted writes. commit() and rollback() also move a handle to the newest state.
//  - Each write (the xmldb:: functions) is all-or-nothing and visible to its handle at once.
//    commit() makes the handle's writes durable (atomic file replace) and visible to handles
//    created afterwards; rollback() discards every write since the handle's last commit.
//    Releasing the last reference to a handle commits what it still holds (errors there are
//    reported with qWarning, never thrown).
//  - Writers are serialised (a mutex in the process; between processes an flock() on the lock
//    file "<file>.lock", which the kernel releases when a writer dies). No committed change is
//    lost: the first committer wins. When another handle or process committed in between, and it
//    changed something that this handle's writes touch (a field it writes, the member list of a
//    group it edits, an element it deletes or adds as a member, the loaded fixture, the name of a
//    fixture it names), commit() throws CXmlDB::Conflict ("… was changed by another process;
//    nothing was saved"), writes nothing and keeps the handle's writes (rollback() and doing
//    the work again on the newest state is the way on). Writes that touch other things are
//    re-applied as operations on the newest state.
//  - Saving writes a temporary file "<file>.saving-XXXXXX" next to the file, syncs it and renames
//    it over the file (then syncs the folder): a crash at any moment leaves the old or the new
//    document, never a torn one. Temporary files of crashed writers are removed by the next
//    commit. A symbolic link is followed: the link's target is saved, in its own folder, and the
//    lock file is the target's. A file without write permission is never replaced: commit()
//    throws "… is read-only"; a folder or file system that cannot be written is reported with
//    its cause ("… cannot be written: Read-only file system").
//  - A document changed on disk by another process is re-read (checked when a handle is
//    created, before each commit, and on query() with QueryRefresh). The file's place, size and
//    time alone may repeat (an inode given out again, a commit that keeps the size, a clock of
//    whole seconds): the file counts as unchanged only when its revision is the same too (a file
//    without one: when its bytes are). revision() tells which commit a handle's view is based on.
//  - Queries see what the library holds: fields that a file of another writer lacks (an element
//    without <mdb:identno>, say) are there, empty, as in the file the next commit writes.
//  - A missing file is an empty database (written on the first commit). A file that does not
//    parse makes create() throw CXmlDB::Exception naming the file and the line; it is never
//    overwritten.
//  - Elements (CXmlDB::Elem) are fetched through a handle and follow that handle's view: after
//    a write through the handle (e.g. xmldb::addToGroup) the element shows the new values.
//    They may be used on any thread; handles may be used from several threads.
// ---------------------------------------------------------------------------------------------

#include "MdbGlobal.h"
#include "MdbTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mdb_detail {
struct Record;
class Session;
struct Access;
class ElemKey; // only the library can make one
} // namespace mdb_detail

class QUINTELMDB_EXPORT CXmlDB
{
public:
    // The library's exception: what() gives "Quintel Exception - " + text.
    using Exception = mdb::Exception;
    // commit() found that another handle or process changed what this handle's writes touch.
    using Conflict = mdb::Conflict;
    // query() or a filter of resolveGroup() could not be run: the reason, the engine's message
    // and its place in the query text, for a program to say in its user's words.
    using QueryError = mdb::QueryError;

    // A database element. Kinds (CCncDB_Elem::element, fixture, group, media; CCncDB.h) are told
    // apart by getTypeId() == Kind::sTypeID() and narrowed by a dynamic cast or xmldb::elem_cast.
    class QUINTELMDB_EXPORT Elem
    {
    public:
        using Ptr = std::shared_ptr<Elem>;

        virtual ~Elem();
        Elem(const Elem&) = delete;
        Elem& operator=(const Elem&) = delete;

        std::string getTypeId() const; // "element", "fixture", "group" or "media"
        std::string getName() const;
        std::string getId() const; // uuid, e.g. "{0f8fad5b-d9cb-469f-a165-70867728950e}"
        std::string getIdentNo() const;
        // Any field by its local name ("name", "status", "x", "grouptype", a kept extra field…);
        // empty when the element has no such field. Group members are not fields.
        std::string getField(const std::string& localName) const;

        // Elements are made by the library only (the key cannot be made elsewhere).
        Elem(const mdb_detail::ElemKey&, std::shared_ptr<const mdb_detail::Record> record,
             std::weak_ptr<mdb_detail::Session> session, std::uint64_t generation);

    protected:
        // The element's record in its handle's current view (the last known one when the element
        // has been deleted or its handle released).
        std::shared_ptr<const mdb_detail::Record> record() const;

    private:
        friend struct mdb_detail::Access;
        mutable std::mutex mutex_;
        mutable std::shared_ptr<const mdb_detail::Record> record_;
        mutable std::uint64_t generation_;
        std::weak_ptr<mdb_detail::Session> session_;
    };

    using ElemList = std::vector<Elem::Ptr>;
    using Member = mdb::Member; // (key, value)
    using MemberList = mdb::MemberList;

    // Options of query() (bit flags).
    enum QueryOption {
        QueryDefault = 0,
        // 1: before querying, re-read the file if another process changed it and, when this
        // handle holds no uncommitted writes, move the handle to the newest committed state.
        QueryRefresh = 1,
        // 2: always evaluate with the XQuery engine (no answer from the name/identno index).
        QueryNoIndex = 2,
        // 4: give the engine "$qdoc//mdb:Element" as written (see query()).
        QueryNoRewrite = 4,
    };

    ~CXmlDB(); // commits pending writes; never throws (failures go to qWarning)
    CXmlDB(const CXmlDB&) = delete;
    CXmlDB& operator=(const CXmlDB&) = delete;

    // Runs an XQuery 1.0 text with $qdoc bound to the document node and the prefix "mdb"
    // declared (the text has no prolog). Result: the matched elements in document order, each
    // once; a result node inside an element (e.g. an mdb:name) stands for its mdb:Element.
    // A malformed or failing query, or one whose result holds a value that is not a node
    // (e.g. count(...)), throws QueryError with the engine's message as plain text and its
    // place in the given text.
    // The query reads the database document and nothing else: any other document (fn:doc,
    // fn:doc-available; files, network) is refused, and the error names the refused URI. The
    // engine runs in a helper process ("mdb-query-helper", see private/QueryHelper.h); a query
    // that has not finished within CCncDB::queryTimeLimit() is stopped there and throws
    // QueryError::TooSlow, "The query is too slow: it did not finish within … and was
    // stopped."; one that needs too much memory is stopped as well.
    // Equality queries "$qdoc//mdb:Element[ mdb:name='…' ]" (also identno, id, type) are
    // answered from an index, in this process, when the engine would give the same result (the
    // text is valid XML text and the literal's escapes are known). Results are cached per state.
    // A character reference beyond U+FFFF in a string ("&#x1F600;") is given to the engine as the
    // character it names, which the engine reads right (the reference it would cut to 16 bits).
    // Extension: C-style comments "/* … */" are accepted as XQuery comments "(: … :)" when the
    // "/*" follows whitespace, '[', '(' or ',' or starts the text and is not followed by '/'
    // (so the filter dialog's default text "…[mdb:type='fixture' /*and …*/]" runs).
    // Speed: "$qdoc//mdb:Element" is evaluated as the equivalent "$qdoc/descendant::mdb:Element"
    // (all elements are children of the root, so nodes and positions are the same), which the
    // engine runs several times faster; not when the text binds a variable $qdoc itself.
    ElemList query(const std::string& xquery, int options = QueryDefault);

    // The elements that a group's members denote, in member order, each once: an "id" member
    // its element (dangling ids are skipped), an "identno" or "name" filter the elements whose
    // field equals the text (run as a query with the text as an escaped string literal), an
    // "xquery" filter the elements its query returns. Throws if `group` is no group.
    ElemList resolveGroup(const Elem::Ptr& group);
    // The same, but a filter whose query fails (malformed, refused, too slow) does not fail the
    // whole: it selects nothing, and `failed` is called with its member index and the error.
    using MemberFailure = std::function<void(int index, const QueryError& error)>;
    ElemList resolveGroup(const Elem::Ptr& group, const MemberFailure& failed);

    void commit();   // makes this handle's writes durable and visible; moves to newest state
    void rollback(); // discards this handle's writes since its last commit; moves to newest state

    bool hasPendingChanges() const;
    QString filePath() const;
    // The commit number of the document the handle's view is based on: each commit adds one; 0
    // for a document that carries none. The view moves on with commit(), rollback() and
    // query(…, QueryRefresh), so a caller tells its own commit from other programs' by reading it
    // before and after: one more means nobody else committed in between.
    std::uint64_t revision() const;
    // How often this process has found the file changed by another program and read it again
    // (each re-read of a changed file counts one; this process's own commits never count). A
    // program compares the figure to tell whether someone else changed the database since.
    std::uint64_t outsideChanges() const;

private:
    friend class CCncDB;
    friend struct mdb_detail::Access;
    explicit CXmlDB(std::shared_ptr<mdb_detail::Session> session);
    std::shared_ptr<mdb_detail::Session> session_;
};
