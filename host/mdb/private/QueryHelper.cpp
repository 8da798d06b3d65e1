// The helper process of the queries: the parent's side, which starts it, sends it documents and
// queries and stops it when a query runs too long, and the helper's own loop; where there is no
// helper process, the engine runs in this process.

#include "QueryHelper.h"

#include "Query.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#if defined(__SANITIZE_ADDRESS__)
#define MDB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MDB_ADDRESS_SANITIZER 1
#endif
#endif

namespace mdb_detail {

namespace {

std::atomic<int> timeLimitMs { 5000 };

std::string seconds(qint64 milliseconds)
{
    return QString::number(static_cast<double>(milliseconds) / 1000.0, 'g', 4).toStdString() + " s";
}

[[noreturn]] void tooSlow(int limitMs)
{
    throw mdb::QueryError(mdb::QueryError::TooSlow, std::string(), 0, 0, limitMs);
}

[[noreturn]] void unavailable(const std::string& why)
{
    throw mdb::QueryError(mdb::QueryError::Unavailable, why);
}

// The text of a library exception without the prefix that EQuintelException adds.
std::string plainText(const std::exception& e)
{
    static const std::string prefix = "Quintel Exception - ";
    const std::string what = e.what();
    return what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
}

} // namespace

void setQueryTimeLimit(int milliseconds)
{
    timeLimitMs = milliseconds > 0 ? milliseconds : 1;
}

int queryTimeLimit()
{
    return timeLimitMs;
}

#ifdef Q_OS_UNIX

namespace {

// --- the protocol: a kind byte, a 32-bit length, the payload ---------------------------------------

enum Kind : char {
    LoadDocument = 'L',  // parent: generation (64 bits), the document's bytes
    RunQuery = 'Q',      // parent: generation, time limit in ms (32 bits), rewrite flag (8 bits), text
    Loaded = 'K',        // helper: the document is ready
    Found = 'R',         // helper: the ids, each as a 32-bit length and its bytes
    Failed = 'E',        // helper: the error message
    FailedAndEnded = 'X' // helper: the error message; the helper ends after it
};

// How many documents the helper keeps; the parent mirrors the helper's choice.
constexpr std::size_t kDocumentsKept = 2;

// The helper's memory: a base for the engine and the program, plus room for each parsed
// document (the engine's tree takes several times the document's bytes).
constexpr qint64 kMemoryBase = 512ll << 20;
constexpr qint64 kMemoryPerDocumentByte = 24;

// Loading a document is our own work, not the user's; it gets a generous time of its own.
constexpr int kLoadTimeLimitMs = 120000;

const char kHelperName[] = "mdb-query-helper";

template<typename T>
void put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template<typename T>
bool take(const QByteArray& in, int& pos, T& value)
{
    if (pos < 0 || in.size() - pos < static_cast<int>(sizeof value))
        return false;
    std::memcpy(&value, in.constData() + pos, sizeof value);
    pos += static_cast<int>(sizeof value);
    return true;
}

// A query error as the helper sends it: reason (8 bits), line, column, milliseconds (32 bits
// each), the detail.
QByteArray encode(const mdb::QueryError& error)
{
    QByteArray out;
    put(out, static_cast<quint8>(error.reason));
    put(out, static_cast<qint32>(error.line));
    put(out, static_cast<qint32>(error.column));
    put(out, static_cast<qint32>(error.milliseconds));
    out.append(error.detail.data(), static_cast<int>(error.detail.size()));
    return out;
}

// False when the bytes are no query error.
bool decode(const QByteArray& in, mdb::QueryError& error)
{
    int pos = 0;
    quint8 reason = 0;
    qint32 line = 0, column = 0, milliseconds = 0;
    if (!take(in, pos, reason) || !take(in, pos, line) || !take(in, pos, column) || !take(in, pos, milliseconds)
        || reason > mdb::QueryError::Unavailable)
        return false;
    error = mdb::QueryError(static_cast<mdb::QueryError::Reason>(reason),
                            std::string(in.constData() + pos, static_cast<std::size_t>(in.size() - pos)), line, column,
                            milliseconds);
    return true;
}

// Reads exactly n bytes; false at the end of the stream or when the deadline passed (timedOut).
bool readExact(int fd, char* data, qint64 n, const QDeadlineTimer& deadline, bool& timedOut)
{
    timedOut = false;
    while (n > 0) {
        if (!deadline.isForever()) {
            pollfd p { fd, POLLIN, 0 };
            const int ready = ::poll(&p, 1, static_cast<int>(deadline.remainingTime()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                timedOut = true;
                return false;
            }
        }
        const ssize_t got = ::read(fd, data, static_cast<size_t>(n));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        n -= got;
    }
    return true;
}

bool writeAll(int fd, const char* data, qint64 n)
{
    while (n > 0) {
        const ssize_t done = ::send(fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        n -= done;
    }
    return true;
}

bool writeMessage(int fd, char kind, const QByteArray& payload)
{
    QByteArray header;
    header.append(kind);
    put(header, static_cast<quint32>(payload.size()));
    return writeAll(fd, header.constData(), header.size()) && writeAll(fd, payload.constData(), payload.size());
}

bool readMessage(int fd, char& kind, QByteArray& payload, const QDeadlineTimer& deadline, bool& timedOut)
{
    char header[5];
    if (!readExact(fd, header, sizeof header, deadline, timedOut))
        return false;
    kind = header[0];
    quint32 size = 0;
    std::memcpy(&size, header + 1, sizeof size);
    payload.resize(static_cast<int>(size));
    return readExact(fd, payload.data(), size, deadline, timedOut);
}

// --- the parent's side ---------------------------------------------------------------------------

QString findHelper()
{
    const QString configured = qEnvironmentVariable("QUINTEL_MDB_QUERY_HELPER");
    if (!configured.isEmpty())
        return configured;
    QStringList folders;
    Dl_info library;
    if (::dladdr(reinterpret_cast<void*>(&queryHelperMain), &library) && library.dli_fname) {
        const QString folder = QFileInfo(QFile::decodeName(library.dli_fname)).absolutePath();
        folders << folder << folder + QStringLiteral("/../bin") << folder + QStringLiteral("/../libexec");
    }
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    for (const QString& folder : folders) {
        const QFileInfo candidate(folder + QLatin1Char('/') + QLatin1String(kHelperName));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    unavailable(std::string("its helper program \"") + kHelperName
                + "\" was not found next to the machine database library or the application ("
                + folders.join(QStringLiteral(", ")).toStdString()
                + "); the environment variable QUINTEL_MDB_QUERY_HELPER may name it.");
}

class HelperProcess
{
public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess() { stop(); }

    std::vector<std::string> evaluate(const Snapshot& snap, const std::string& text, bool rewritePaths)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pid_ < 0)
            start();
        if (std::find(docs_.begin(), docs_.end(), snap.gen) == docs_.end())
            load(snap);

        const int limit = queryTimeLimit();
        QByteArray request;
        put(request, snap.gen);
        put(request, static_cast<quint32>(limit));
        put(request, static_cast<quint8>(rewritePaths ? 1 : 0));
        request.append(text.data(), static_cast<int>(text.size()));
        QByteArray answer;
        const char kind = exchange(RunQuery, request, QDeadlineTimer(limit), answer, [limit] { tooSlow(limit); });
        if (kind != Found)
            protocolError();
        std::vector<std::string> ids;
        int pos = 0;
        quint32 size = 0;
        while (pos < answer.size()) {
            if (!take(answer, pos, size) || answer.size() - pos < static_cast<int>(size))
                protocolError();
            ids.emplace_back(answer.constData() + pos, size);
            pos += static_cast<int>(size);
        }
        return ids;
    }

private:
    void start()
    {
        const QByteArray program = QFile::encodeName(findHelper());
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            cannotStart(errno);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, sockets[1], 0); // the helper's one channel
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int sig : { SIGPIPE, SIGXCPU, SIGTERM, SIGINT })
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        char* argv[] = { const_cast<char*>(program.constData()), nullptr };
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, program.constData(), &files, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        ::close(sockets[1]);
        if (error != 0) {
            ::close(sockets[0]);
            cannotStart(error);
        }
        pid_ = pid;
        fd_ = sockets[0];
    }

    [[noreturn]] static void cannotStart(int error)
    {
        unavailable(std::string("its helper program cannot be started: ") + std::strerror(error));
    }

    void load(const Snapshot& snap)
    {
        const auto xml = snap.xml();
        QByteArray request;
        request.reserve(xml->size() + 8);
        put(request, snap.gen);
        request.append(*xml);
        QByteArray answer;
        const char kind = exchange(LoadDocument, request, QDeadlineTimer(kLoadTimeLimitMs), answer, [] {
            unavailable("the machine database could not be prepared for queries within " + seconds(kLoadTimeLimitMs)
                        + ".");
        });
        if (kind != Loaded)
            protocolError();
        docs_.push_back(snap.gen);
        if (docs_.size() > kDocumentsKept)
            docs_.pop_front();
    }

    // Sends a request and waits for its answer until the deadline; an error answer is thrown
    // (the helper stays unless it said it ends), the deadline and a lost helper stop it.
    template<typename OnTimeout>
    char exchange(char kind, const QByteArray& request, const QDeadlineTimer& deadline, QByteArray& answer,
                  OnTimeout onTimeout)
    {
        if (!writeMessage(fd_, kind, request))
            lost();
        char answerKind = 0;
        bool timedOut = false;
        if (!readMessage(fd_, answerKind, answer, deadline, timedOut)) {
            if (!timedOut)
                lost();
            stop(); // the work ends with the helper
            onTimeout();
        }
        if (answerKind == Failed || answerKind == FailedAndEnded) {
            if (answerKind == FailedAndEnded)
                stop();
            mdb::QueryError error(mdb::QueryError::Unavailable, std::string());
            if (!decode(answer, error))
                protocolError();
            throw error;
        }
        return answerKind;
    }

    // The helper ended by itself (a crash, or its processor time ran out).
    [[noreturn]] void lost()
    {
        int status = 0;
        ::close(fd_);
        fd_ = -1;
        const pid_t pid = pid_;
        pid_ = -1;
        docs_.clear();
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
            tooSlow(queryTimeLimit());
        const std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                    : "exit code " + std::to_string(WEXITSTATUS(status));
        unavailable("its helper program ended unexpectedly (" + how + ").");
    }

    [[noreturn]] void protocolError()
    {
        stop();
        unavailable("its helper program gave an answer that cannot be read.");
    }

    void stop()
    {
        if (pid_ < 0)
            return;
        ::kill(pid_, SIGKILL);
        ::close(fd_);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        fd_ = -1;
        docs_.clear();
    }

    std::mutex mutex_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::deque<std::uint64_t> docs_; // generations of the documents the helper holds, oldest first
};

// --- the helper's side ---------------------------------------------------------------------------

void limitMemory(std::size_t documentBytes)
{
#ifndef MDB_ADDRESS_SANITIZER // the sanitizer reserves address space far beyond any such limit
    rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    limit.rlim_cur = static_cast<rlim_t>(kMemoryBase + kMemoryPerDocumentByte * static_cast<qint64>(documentBytes));
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
#else
    (void)documentBytes;
#endif
}

// The helper ends with its parent, however the parent ends: the parent's end of the channel is
// closed then, which a thread of its own watches while the main thread may be deep in a query.
// (The signal that Linux sends on a parent's death comes when the parent's thread that started
// the helper ends, which for a query made on a worker thread is long before the parent ends.)
void endWithParent(int channel)
{
    std::thread([channel] {
        pollfd p { channel, 0, 0 }; // a hang-up is reported without being asked for
        while (::poll(&p, 1, -1) < 0) {
            if (errno != EINTR)
                return;
        }
        if (p.revents & (POLLHUP | POLLERR))
            ::_exit(0);
    }).detach();
}

// A last bound on a query's processor time, should the helper miss its parent's end.
void limitProcessorTime(quint32 milliseconds)
{
    rusage usage {};
    rlimit limit {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0 || ::getrlimit(RLIMIT_CPU, &limit) != 0)
        return;
    const rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
    limit.rlim_cur = used + milliseconds / 1000 + 2;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_CPU, &limit);
}

} // namespace

std::vector<std::string> evaluateInHelper(const Snapshot& snap, const std::string& text, bool rewritePaths)
{
    static HelperProcess helper;
    return helper.evaluate(snap, text, rewritePaths);
}

int queryHelperMain(int in, int out)
{
    endWithParent(in);
    std::map<std::uint64_t, std::unique_ptr<QueryDoc>> docs;
    std::deque<std::uint64_t> order;
    for (;;) {
        char kind = 0;
        QByteArray request;
        bool timedOut = false;
        if (!readMessage(in, kind, request, QDeadlineTimer(QDeadlineTimer::Forever), timedOut))
            return 0; // the parent is gone
        int pos = 0;
        std::uint64_t gen = 0;
        try {
            if (!take(request, pos, gen))
                return 2;
            if (kind == LoadDocument) {
                auto xml = std::make_shared<const QByteArray>(request.mid(pos));
                limitMemory(static_cast<std::size_t>(xml->size()) * kDocumentsKept);
                docs[gen] = std::make_unique<QueryDoc>(std::move(xml));
                order.push_back(gen);
                if (order.size() > kDocumentsKept) {
                    docs.erase(order.front());
                    order.pop_front();
                }
                writeMessage(out, Loaded, QByteArray());
            } else if (kind == RunQuery) {
                quint32 limit = 0;
                quint8 rewrite = 0;
                if (!take(request, pos, limit) || !take(request, pos, rewrite))
                    return 2;
                const auto doc = docs.find(gen);
                if (doc == docs.end())
                    return 2;
                limitProcessorTime(limit);
                const std::string text(request.constData() + pos, static_cast<std::size_t>(request.size() - pos));
                QByteArray answer;
                for (const std::string& id : evaluateUserQuery(*doc->second, text, rewrite != 0)) {
                    put(answer, static_cast<quint32>(id.size()));
                    answer.append(id.data(), static_cast<int>(id.size()));
                }
                writeMessage(out, Found, answer);
            } else {
                return 2;
            }
        } catch (const std::bad_alloc&) {
            // The engine's state is not to be trusted after this: tell and end.
            writeMessage(out, FailedAndEnded, encode(mdb::QueryError(mdb::QueryError::TooLarge, std::string())));
            return 3;
        } catch (const mdb::QueryError& e) {
            writeMessage(out, Failed, encode(e));
        } catch (const std::exception& e) {
            writeMessage(out, Failed, encode(mdb::QueryError(mdb::QueryError::Unavailable, plainText(e))));
        }
    }
}

#else // no helper process: the engine runs in this process, confined but without a time limit

std::vector<std::string> evaluateInHelper(const Snapshot& snap, const std::string& text, bool rewritePaths)
{
    static std::mutex mutex;
    static std::uint64_t gen = 0;
    static std::unique_ptr<QueryDoc> doc;
    std::lock_guard<std::mutex> lock(mutex);
    if (!doc || gen != snap.gen) {
        doc.reset();
        doc = std::make_unique<QueryDoc>(snap.xml());
        gen = snap.gen;
    }
    return evaluateUserQuery(*doc, text, rewritePaths);
}

int queryHelperMain(int, int)
{
    return 1;
}

#endif

} // namespace mdb_detail
