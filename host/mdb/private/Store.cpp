#include "Store.h"

#include "XmlIO.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <map>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mdb_detail {

namespace {

// The lock between processes that write the same file. On Unix an flock() on "<file>.lock": the
// kernel releases it when its process dies, however it dies (a QLockFile can be left empty by a
// process killed while creating it, and is then only broken by age). Elsewhere a QLockFile.
class InterProcessLock
{
public:
    explicit InterProcessLock(const QString& path)
        : path_(path)
    {}
    InterProcessLock(const InterProcessLock&) = delete;
    InterProcessLock& operator=(const InterProcessLock&) = delete;
    ~InterProcessLock()
    {
#ifdef Q_OS_UNIX
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
#endif
    }

    bool lock(int timeoutMs)
    {
#ifdef Q_OS_UNIX
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            return false;
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (timer.elapsed() > timeoutMs)
                return false;
            QThread::usleep(2000);
        }
#else
        lock_ = std::make_unique<QLockFile>(path_);
        return lock_->tryLock(timeoutMs);
#endif
    }

private:
    QString path_;
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    std::unique_ptr<QLockFile> lock_;
#endif
};

} // namespace

// --- Store -------------------------------------------------------------------------------------

std::shared_ptr<Store> Store::forPath(const QString& filePath)
{
    static std::mutex registryMutex;
    static std::map<QString, std::shared_ptr<Store>> registry;

    const QString key = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = registry.find(key);
    if (it != registry.end())
        return it->second;
    if (registry.size() >= 32) { // drop the stores of files nobody has open (tests use many)
        for (auto i = registry.begin(); i != registry.end();)
            i = (i->second.use_count() == 1) ? registry.erase(i) : std::next(i);
    }
    auto store = std::make_shared<Store>(key);
    registry.emplace(key, store);
    return store;
}

Store::Store(QString filePath)
    : path_(std::move(filePath))
    , committed_(std::make_shared<Snapshot>())
{}

ConstSnapPtr Store::committed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return committed_;
}

DiskState Store::stat(const QString& path)
{
    DiskState s;
#ifdef Q_OS_UNIX
    struct ::stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
#else
    QFileInfo info(path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    s.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000LL;
#endif
    return s;
}

void Store::refreshFromDisk()
{
    const DiskState now = stat(path_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (loaded_ && now == disk_)
            return;
    }
    std::lock_guard<std::mutex> write(writeMutex_);
    refreshLocked();
}

void Store::refreshLocked()
{
    DiskState now = stat(path_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (loaded_ && now == disk_)
            return;
    }
    SnapPtr snap;
    if (!now.exists) {
        snap = std::make_shared<Snapshot>();
    } else {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            if (!QFileInfo::exists(path_)) { // removed just now
                snap = std::make_shared<Snapshot>();
                now = DiskState();
            } else {
                throw CXmlDB::Exception("The machine database \"" + path_.toStdString()
                                        + "\" cannot be opened: " + file.errorString().toStdString());
            }
        } else {
#ifdef Q_OS_UNIX
            struct ::stat st; // the state of the very file we read
            if (::fstat(file.handle(), &st) == 0) {
                now.exists = true;
                now.size = st.st_size;
                now.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
                now.inode = st.st_ino;
                now.device = st.st_dev;
            }
#endif
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw CXmlDB::Exception("The machine database \"" + path_.toStdString()
                                        + "\" cannot be read: " + file.errorString().toStdString());
            snap = parse(bytes, path_);
            snap->setXml(std::make_shared<const QByteArray>(bytes));
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    committed_ = snap;
    disk_ = now;
    loaded_ = true;
}

namespace {

[[noreturn]] void writeError(const QString& path, const QString& what)
{
    throw CXmlDB::Exception("The machine database \"" + path.toStdString()
                            + "\" cannot be saved: " + what.toStdString());
}

} // namespace

void Store::writeAtomically(const QByteArray& bytes)
{
#ifdef Q_OS_UNIX
    // Write a temporary file next to the database, sync it and rename it over the database: a
    // crash at any moment leaves the old or the new document. The temporary file has a fixed
    // name; the lock file is held, so a leftover one is from a crashed writer and is replaced.
    const QByteArray target = QFile::encodeName(path_);
    const QByteArray temp = QFile::encodeName(path_ + QStringLiteral(".saving"));
    mode_t mode = 0644;
    struct ::stat st;
    if (::stat(target.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        writeError(path_, QString::fromLocal8Bit(std::strerror(errno)));
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temp.constData());
            writeError(path_, QString::fromLocal8Bit(std::strerror(err)));
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.constData());
        writeError(path_, QString::fromLocal8Bit(std::strerror(err)));
    }
    ::close(fd);
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        writeError(path_, QString::fromLocal8Bit(std::strerror(err)));
    }
    // make the rename itself durable
    const int dir = ::open(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#else
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        writeError(path_, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        writeError(path_, why);
    }
    if (!file.commit()) // flushes, syncs and renames over the old file
        writeError(path_, file.errorString());
#endif
}

ConstSnapPtr Store::commit(const SnapPtr& pending, std::uint64_t baseGen, const std::vector<Op>& ops)
{
    std::lock_guard<std::mutex> write(writeMutex_);

    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath()))
        throw CXmlDB::Exception("The folder of the machine database \"" + path_.toStdString()
                                + "\" cannot be created.");

    InterProcessLock lockFile(path_ + QStringLiteral(".lock"));
    if (!lockFile.lock(20000))
        throw CXmlDB::Exception("The machine database \"" + path_.toStdString()
                                + "\" is locked by another process (lock file \"" + path_.toStdString() + ".lock\").");

    refreshLocked(); // another process may have written meanwhile; a broken file stops us here

    ConstSnapPtr base = committed();
    SnapPtr result;
    if (base->gen == baseGen) {
        result = pending;
    } else {
        result = base->clone();
        for (const Op& op : ops)
            apply(*result, op, false);
        result->touch();
    }

    auto bytes = std::make_shared<const QByteArray>(serialize(*result));
    writeAtomically(*bytes);
    const DiskState now = stat(path_);
    result->setXml(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    committed_ = result;
    disk_ = now;
    loaded_ = true;
    return result;
}

// --- Session -----------------------------------------------------------------------------------

Session::Session(std::shared_ptr<Store> store)
    : store_(std::move(store))
    , base_(store_->committed())
{}

ConstSnapPtr Session::view() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_)
        return pending_;
    return base_;
}

bool Session::refresh(const std::string& id, std::uint64_t& gen, RecPtr& rec) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Snapshot* snap = pending_ ? pending_.get() : base_.get();
    if (snap->gen == gen)
        return false;
    const RecPtr* r = snap->find(id);
    if (!r)
        return false;
    gen = snap->gen;
    rec = *r;
    return true;
}

void Session::write(const std::function<Op(const Snapshot& view)>& build)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Snapshot& current = pending_ ? *pending_ : *base_;
    Op op = build(current);
    const bool fresh = !pending_;
    if (fresh)
        pending_ = base_->clone();
    else if (pending_.use_count() > 1) // a reader holds it: copy on write
        pending_ = pending_->clone();
    try {
        apply(*pending_, op, true);
    } catch (...) {
        if (fresh)
            pending_.reset();
        throw;
    }
    ops_.push_back(std::move(op));
}

void Session::commit()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_) {
        base_ = store_->committed();
        return;
    }
    ConstSnapPtr result = store_->commit(pending_, base_->gen, ops_);
    base_ = result;
    pending_.reset();
    ops_.clear();
}

void Session::rollback()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.reset();
    ops_.clear();
    base_ = store_->committed();
}

bool Session::hasPending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_ != nullptr;
}

void Session::moveToNewest()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_)
        base_ = store_->committed();
}

} // namespace mdb_detail
