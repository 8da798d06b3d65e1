#pragma once

// The shared state of one database file (Store) and the per-handle transaction state (Session).

#include "Model.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mdb_detail {

// Where the file is and when it was written. Not enough to tell its versions apart: an inode is
// given out again once freed, a commit may keep the size, and some file systems keep the time in
// whole seconds; the revision that every commit writes into the document does that (Store).
struct DiskState
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const DiskState& o) const
    {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && inode == o.inode && device == o.device;
    }
    bool operator!=(const DiskState& o) const { return !(*this == o); }
};

class DiskFile; // Store.cpp

// One in-process store per database file, shared by all handles on it.
class Store
{
public:
    // The store of a file (created on first use; kept while the process runs, so that the file is
    // read once per change and not once per handle).
    static std::shared_ptr<Store> forPath(const QString& filePath);

    explicit Store(QString filePath);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const QString& path() const { return path_; }

    // The newest committed state.
    ConstSnapPtr committed() const;

    // How often the file was found changed by someone else and read again.
    std::uint64_t outsideChanges() const;

    // Re-reads the file if it changed on disk since it was last read or written (or was never
    // read). Throws mdb::Exception when it cannot be read or parsed. The check reads only the
    // head of a file that carries a revision.
    void refreshFromDisk();

    // Makes a handle's writes the new committed state and writes the file atomically.
    // pending: the handle's private snapshot, made from `base`; ops: the handle's writes, checked
    // for conflicts and re-applied if another writer committed meanwhile.
    ConstSnapPtr commit(const SnapPtr& pending, const ConstSnapPtr& base, const std::vector<Op>& ops);

private:
    void refreshLocked(); // writeMutex_ held
    // Whether the file is the one last read or written here: the same DiskState and the same
    // revision (in a file without one: the same bytes).
    bool isKnown(DiskFile& file) const;
    // The same check on the file held open, when the path still names it; false when it cannot
    // tell, and then the file is opened anew.
    bool isHeldAndKnown() const;
    // Keeps the file last read or written open (mutex_ held); closes the one held before.
    void hold(int fd);
    // The file that saving replaces: the path with symbolic links followed.
    QString targetPath() const;
    // Throws when the file or its folder may not or cannot be written.
    void checkWritable(const QString& target) const;
    // Returns the written file, open (-1 where it cannot be held). writeMutex_ and the lock file held.
    int writeAtomically(const QString& target, const QByteArray& bytes);
    static DiskState stat(const QString& path);

    const QString path_;
    mutable std::mutex mutex_; // guards committed_, disk_, diskBytes_, loaded_
    std::mutex writeMutex_;    // serialises loading and committing
    ConstSnapPtr committed_;
    DiskState disk_;
    QByteArray diskBytes_; // the file's bytes as last read or written
    bool loaded_ = false;
    std::atomic<std::uint64_t> outsideChanges_ { 0 };
    // The file of disk_, held open, so that its inode is not taken by another file while it is
    // known here (mutex_); -1 when none is held.
    int heldFd_ = -1;
};

// The transaction state of one handle.
class Session
{
public:
    explicit Session(std::shared_ptr<Store> store);

    const std::shared_ptr<Store>& store() const { return store_; }

    // The handle's current view: its private snapshot, or the committed state it reads from.
    ConstSnapPtr view() const;

    // The newest record of `id` in the view, if the view changed since generation `gen`.
    // Returns false when nothing changed or the element is not in the view (then rec and gen
    // keep their values).
    bool refresh(const std::string& id, std::uint64_t& gen, RecPtr& rec) const;

    // One write: build the operation from the current view (validating, may throw), then
    // apply it to the private snapshot (all-or-nothing).
    void write(const std::function<Op(const Snapshot& view)>& build);

    void commit();
    void rollback();
    bool hasPending() const;
    // The revision number of the committed state the handle's view is based on.
    std::uint64_t revision() const;
    // Picks up the newest committed state when the handle holds no writes.
    void moveToNewest();

private:
    std::shared_ptr<Store> store_;
    mutable std::mutex mutex_;
    ConstSnapPtr base_;
    SnapPtr pending_;
    std::vector<Op> ops_;
};

} // namespace mdb_detail
