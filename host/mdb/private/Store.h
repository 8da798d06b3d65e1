#pragma once

// The shared state of one database file (Store) and the per-handle transaction state (Session).

#include "Model.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mdb_detail {

// What identifies a version of the file on disk.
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

// One in-process store per database file, shared by all handles on it.
class Store
{
public:
    // The store of a file (created on first use; kept while the process runs, so that the file is
    // read once per change and not once per handle).
    static std::shared_ptr<Store> forPath(const QString& filePath);

    explicit Store(QString filePath);

    const QString& path() const { return path_; }

    // The newest committed state.
    ConstSnapPtr committed() const;

    // Re-reads the file if it changed on disk since it was last read or written (or was never
    // read). Throws CXmlDB::Exception when it cannot be read or parsed.
    void refreshFromDisk();

    // Makes a handle's writes the new committed state and writes the file atomically.
    // pending: the handle's private snapshot, made from `base`; ops: the handle's writes, checked
    // for conflicts and re-applied if another writer committed meanwhile.
    ConstSnapPtr commit(const SnapPtr& pending, const ConstSnapPtr& base, const std::vector<Op>& ops);

private:
    void refreshLocked(); // writeMutex_ held
    // The file that saving replaces: the path with symbolic links followed.
    QString targetPath() const;
    // Throws when the file or its folder may not or cannot be written.
    void checkWritable(const QString& target) const;
    void writeAtomically(const QString& target, const QByteArray& bytes); // writeMutex_ and the lock file held
    static DiskState stat(const QString& path);

    const QString path_;
    mutable std::mutex mutex_; // guards committed_, disk_, loaded_
    std::mutex writeMutex_;    // serialises loading and committing
    ConstSnapPtr committed_;
    DiskState disk_;
    bool loaded_ = false;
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
