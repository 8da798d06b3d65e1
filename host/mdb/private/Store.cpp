// Storage: the file of a database, read when it changed and written atomically under a lock between
// processes, and the transaction of each handle on it.

#include "Store.h"

#include "XmlIO.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mdb_detail {

namespace {

// The lock between processes that write the same file. On Unix an flock() on "<file>.lock": the
// kernel releases it when its process dies, however it dies (a QLockFile can be left empty by a
// process killed while creating it, and is then only broken by age). flock() needs no write
// permission, so the lock file is opened read-only: one made by another user serves as well. A
// symbolic link in its place is not followed (a committing process would make the file it names)
// but refused, as is anything else that is not a regular file. Elsewhere a QLockFile.
class InterProcessLock
{
public:
    enum Result { Locked, Busy, Failed };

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

    // Failed: the lock file cannot be opened or made, or is no regular file (errorString() says
    // why, naming the lock file).
    Result lock(int timeoutMs)
    {
#ifdef Q_OS_UNIX
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                     0644);
        struct ::stat st;
        if (fd_ < 0 && errno == ELOOP) {
            error_ = QStringLiteral("the lock file \"%1\" is a symbolic link.").arg(path_);
            return Failed;
        }
        if ((fd_ < 0 && errno == EISDIR) || (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)))) {
            error_ = QStringLiteral("the lock file \"%1\" is not a regular file.").arg(path_);
            return Failed;
        }
        if (fd_ < 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(" (lock file \"%1\")").arg(path_);
            return Failed;
        }
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return Locked;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error_ =
                    QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(" (lock file \"%1\")").arg(path_);
                return Failed;
            }
            if (timer.elapsed() > timeoutMs)
                return Busy;
            QThread::usleep(2000);
        }
#else
        lock_ = std::make_unique<QLockFile>(path_);
        if (lock_->tryLock(timeoutMs))
            return Locked;
        if (lock_->error() == QLockFile::LockFailedError)
            return Busy;
        error_ = QStringLiteral("the lock file \"%1\" cannot be made").arg(path_);
        return Failed;
#endif
    }

    const QString& errorString() const
    {
        return error_;
    }

private:
    QString path_;
    QString error_;
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    std::unique_ptr<QLockFile> lock_;
#endif
};

[[noreturn]] void cannotWrite(const QString& path, const QString& why)
{
    throw mdb::Exception("The machine database \"" + path.toStdString() + "\" cannot be written: " + why.toStdString());
}

#ifdef Q_OS_UNIX
[[noreturn]] void cannotWrite(const QString& path, int error)
{
    cannotWrite(path, QString::fromLocal8Bit(std::strerror(error)));
}

// A temporary file is named "<file>.saving-" and six letters or digits, which mkostemp() puts in
// place of its "XXXXXX".
const char kSaving[] = ".saving-";

bool isTemporaryName(const char* name, const QByteArray& prefix)
{
    if (std::strncmp(name, prefix.constData(), static_cast<size_t>(prefix.size())) != 0)
        return false;
    const char* rest = name + prefix.size();
    int n = 0;
    for (; rest[n]; ++n) {
        const char c = rest[n];
        if (n == 6 || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return n == 6;
}

// Removes the temporary files of writers that died while saving: each writer holds an flock()
// on its own temporary file, so one that nobody holds is left over. Only regular files named as
// this library names its temporary files are touched (no link is followed). Called with the lock
// file held; failures are left alone (the next commit tries again).
void removeStaleTemporaryFiles(const QString& target)
{
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray prefix = QFile::encodeName(info.fileName()) + kSaving;
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct ::stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}
#endif

#ifdef Q_OS_UNIX
DiskState stateOf(const struct ::stat& st)
{
    DiskState s;
    s.exists = true;
    s.size = st.st_size;
    s.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}
#endif

// What makes a commit's revision unique: the number alone may repeat in a file that was put
// back from a copy.
std::string newNonce()
{
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0').toStdString();
}

// Longer heads are not ours: the file is then compared whole.
constexpr int kHeadLimit = 1024;

} // namespace

// --- DiskFile ----------------------------------------------------------------------------------

// The database file opened for reading: its DiskState and its bytes, read as far as asked for.
// A handle is made for every host command, and each checks the file: on Unix this costs an open(),
// an fstat(), one read() of the head and a close().
class DiskFile
{
public:
    explicit DiskFile(const QString& path)
        : path_(path)
    {
#ifdef Q_OS_UNIX
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                failed("opened", QString::fromLocal8Bit(std::strerror(errno)));
            return; // missing: an empty database
        }
        struct ::stat st; // the state of the very file that is read
        if (::fstat(fd_, &st) != 0)
            failed("opened", QString::fromLocal8Bit(std::strerror(errno)));
        state_ = stateOf(st);
#else
        file_.setFileName(path);
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            if (QFileInfo::exists(path))
                failed("opened", file_.errorString());
            return;
        }
        const QFileInfo info(path);
        state_.exists = true;
        state_.size = info.size();
        state_.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000LL;
#endif
    }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;
    ~DiskFile()
    {
#ifdef Q_OS_UNIX
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }

    const DiskState& state() const
    {
        return state_;
    }

#ifdef Q_OS_UNIX
    // Hands the open file over to the caller, who closes it; -1 for a missing file.
    int release()
    {
        return std::exchange(fd_, -1);
    }
#endif

    QByteArray head()
    {
        if (bytes_.isEmpty())
            read(kHeadLimit);
        return documentHead(bytes_);
    }

    const QByteArray& readAll()
    {
        if (state_.exists)
            read(-1);
        return bytes_;
    }

private:
    // Appends up to `limit` bytes (-1: all that are left) to bytes_.
    void read(qint64 limit)
    {
#ifdef Q_OS_UNIX
        const qint64 end = limit < 0 ? qMax(state_.size + 1, bytes_.size() + qint64(4096)) : bytes_.size() + limit;
        int at = bytes_.size();
        bytes_.resize(static_cast<int>(end));
        for (;;) {
            const ssize_t n = ::read(fd_, bytes_.data() + at, static_cast<size_t>(bytes_.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed("read", QString::fromLocal8Bit(std::strerror(errno)));
            at += static_cast<int>(n);
            if (n == 0 || (limit >= 0 && at == bytes_.size()))
                break;
            if (at == bytes_.size()) // the file grew meanwhile
                bytes_.resize(bytes_.size() * 2);
        }
        bytes_.resize(at);
#else
        bytes_ += limit < 0 ? file_.readAll() : file_.read(limit);
        if (file_.error() != QFileDevice::NoError)
            failed("read", file_.errorString());
#endif
    }

    [[noreturn]] void failed(const char* how, const QString& why) const
    {
        throw mdb::Exception("The machine database \"" + path_.toStdString() + "\" cannot be " + how + ": "
                             + why.toStdString());
    }

    QString path_;
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    QFile file_;
#endif
    DiskState state_;
    QByteArray bytes_;
};

// --- Store -------------------------------------------------------------------------------------

std::shared_ptr<Store> Store::forPath(const QString& filePath)
{
    static std::mutex registryMutex;
    static std::map<QString, std::shared_ptr<Store>> registry;
    // A handle is made for every lookup, nearly always on the same absolute
    // path, whose cleaning would cost more than the lookup itself.
    static QString lastPath;
    static std::shared_ptr<Store> lastStore;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        if (lastStore && filePath == lastPath)
            return lastStore;
    }

    const QString key = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    std::lock_guard<std::mutex> lock(registryMutex);
    std::shared_ptr<Store> store;
    if (const auto it = registry.find(key); it != registry.end()) {
        store = it->second;
    } else {
        if (registry.size() >= 32) { // drop the stores of files nobody has open (tests use many)
            for (auto i = registry.begin(); i != registry.end();)
                i = (i->second.use_count() == 1) ? registry.erase(i) : std::next(i);
        }
        store = std::make_shared<Store>(key);
        registry.emplace(key, store);
    }
    if (QDir::isAbsolutePath(filePath)) {
        lastPath = filePath;
        lastStore = store;
    }
    return store;
}

Store::Store(QString filePath)
    : path_(std::move(filePath))
    , committed_(std::make_shared<Snapshot>())
{}

std::uint64_t Store::outsideChanges() const
{
    return outsideChanges_;
}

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
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        s = stateOf(st);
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

Store::~Store()
{
#ifdef Q_OS_UNIX
    if (heldFd_ >= 0)
        ::close(heldFd_);
#endif
}

void Store::refreshFromDisk()
{
    if (isHeldAndKnown())
        return;
    {
        DiskFile file(path_);
        if (isKnown(file))
            return;
    }
    std::lock_guard<std::mutex> write(writeMutex_);
    refreshLocked();
}

bool Store::isHeldAndKnown() const
{
#ifdef Q_OS_UNIX
    // The path still names the file held open, so its head is read through the descriptor that
    // is already there instead of opening the file again: a check for every handle.
    const DiskState now = stat(path_);
    char head[kHeadLimit];
    ssize_t n = -1;
    QByteArray known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!loaded_ || heldFd_ < 0 || now != disk_)
            return false;
        do
            n = ::pread(heldFd_, head, sizeof head, 0);
        while (n < 0 && errno == EINTR);
        known = diskBytes_;
    }
    if (n < 0)
        return false;
    const QByteArray read = documentHead(QByteArray::fromRawData(head, static_cast<int>(n)));
    return headHasRevision(read) && known.startsWith(read);
#else
    return false;
#endif
}

void Store::hold(int fd)
{
#ifdef Q_OS_UNIX
    // mutex_ held
    if (heldFd_ >= 0)
        ::close(heldFd_);
    heldFd_ = fd;
#else
    Q_UNUSED(fd)
#endif
}

bool Store::isKnown(DiskFile& file) const
{
    QByteArray known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!loaded_ || file.state() != disk_)
            return false;
        known = diskBytes_;
    }
    if (!file.state().exists)
        return true;
    const QByteArray head = file.head();
    if (headHasRevision(head))
        return known.startsWith(head);
    return file.readAll() == known;
}

void Store::refreshLocked()
{
    DiskFile file(path_);
    if (isKnown(file))
        return;
    const QByteArray bytes = file.readAll();
    const SnapPtr snap = file.state().exists ? parse(bytes, path_) : std::make_shared<Snapshot>();
    std::lock_guard<std::mutex> lock(mutex_);
    // The earlier bytes are freed with the earlier state, before its records: so the next reading
    // finds their memory in one piece and does not fault in fresh pages.
    diskBytes_ = bytes;
    committed_ = snap;
    disk_ = file.state();
#ifdef Q_OS_UNIX
    hold(file.release());
#endif
    if (loaded_)
        ++outsideChanges_;
    loaded_ = true;
}

QString Store::targetPath() const
{
#ifdef Q_OS_UNIX
    QString path = path_;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return path;
        path = info.symLinkTarget();
    }
    cannotWrite(path_, ELOOP);
#else
    return path_;
#endif
}

void Store::checkWritable(const QString& target) const
{
#ifdef Q_OS_UNIX
    // Replacing the file needs only the folder's permission; a file that its owner protected
    // against writing is still not to be replaced.
    const QByteArray file = QFile::encodeName(target);
    struct ::stat st;
    if (::stat(file.constData(), &st) == 0) {
        if ((st.st_mode & 0222) == 0)
            throw mdb::Exception("The machine database \"" + path_.toStdString() + "\" is read-only.");
        if (::access(file.constData(), W_OK) != 0)
            cannotWrite(path_, errno);
    }
    if (::access(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), W_OK) != 0)
        cannotWrite(path_, errno);
#else
    const QFileInfo info(target);
    if (info.exists() && !info.isWritable())
        throw mdb::Exception("The machine database \"" + path_.toStdString() + "\" is read-only.");
#endif
}

int Store::writeAtomically(const QString& target, const QByteArray& bytes)
{
#ifdef Q_OS_UNIX
    // Write a temporary file next to the database, sync it and rename it over the database: a
    // crash at any moment leaves the old or the new document. The temporary file has a name of
    // its own and is flock()ed while it exists, so that a leftover one is known as such. mkostemp()
    // makes it with O_EXCL, which follows no symbolic link in its place.
    const QByteArray targetName = QFile::encodeName(target);
    QByteArray temp = targetName + kSaving + "XXXXXX";
    mode_t mode = 0644;
    struct ::stat st;
    if (::stat(targetName.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        cannotWrite(path_, errno);
    const auto failed = [&](int error) {
        ::unlink(temp.constData());
        ::close(fd);
        cannotWrite(path_, error);
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, mode) != 0)
        failed(errno);
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed(errno);
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        failed(errno);
    if (::rename(temp.constData(), targetName.constData()) != 0)
        failed(errno);
    // make the rename itself durable
    const int dir =
        ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // It is a temporary file no more.
    ::flock(fd, LOCK_UN);
    return fd;
#else
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path_, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        cannotWrite(path_, why);
    }
    if (!file.commit()) // flushes, syncs and renames over the old file
        cannotWrite(path_, file.errorString());
    return -1;
#endif
}

ConstSnapPtr Store::commit(const SnapPtr& pending, const ConstSnapPtr& base, const std::vector<Op>& ops)
{
    std::lock_guard<std::mutex> write(writeMutex_);

    const QString target = targetPath();
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw mdb::Exception("The folder of the machine database \"" + path_.toStdString() + "\" cannot be created.");
    checkWritable(target);

    const QString lockPath = target + QStringLiteral(".lock");
    InterProcessLock lockFile(lockPath);
    switch (lockFile.lock(20000)) {
    case InterProcessLock::Locked:
        break;
    case InterProcessLock::Busy:
        throw mdb::Exception("The machine database \"" + path_.toStdString()
                             + "\" is locked by another process (lock file \"" + lockPath.toStdString() + "\").");
    case InterProcessLock::Failed:
        cannotWrite(path_, lockFile.errorString());
    }
#ifdef Q_OS_UNIX
    removeStaleTemporaryFiles(target);
#endif

    refreshLocked(); // another process may have written meanwhile; a broken file stops us here

    const ConstSnapPtr latest = committed();
    SnapPtr result;
    if (latest->gen == base->gen) {
        result = pending.use_count() > 1 ? pending->clone() : pending; // a reader of the view keeps it as it is
    } else {
        for (const Op& op : ops)
            checkConflict(*base, *latest, op);
        result = latest->clone();
        for (const Op& op : ops)
            apply(*result, op, false);
        result->touch();
    }
    result->revision = latest->revision + 1;
    result->nonce = newNonce();

    std::shared_ptr<const Document> doc = serialize(*result, latest.get());
    const int written = writeAtomically(target, doc->bytes);
    const DiskState now = stat(path_);
    result->setDocument(doc);
    std::lock_guard<std::mutex> lock(mutex_);
    committed_ = result;
    disk_ = now;
    hold(written);
    diskBytes_ = doc->bytes;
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
    ConstSnapPtr result = store_->commit(pending_, base_, ops_);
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

std::uint64_t Session::revision() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return base_->revision;
}

void Session::moveToNewest()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_)
        base_ = store_->committed();
}

} // namespace mdb_detail
