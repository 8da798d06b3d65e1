#include "DatabaseWatcher.h"

#include "CCncDB.h"
#include "Diagnostics.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Long enough to take a burst of commits together, short enough for the views to follow
// within about a second.
constexpr int settleMilliseconds = 250;

} // namespace

DatabaseWatcher::DatabaseWatcher(QObject* parent)
    : QObject(parent)
    , path_(CCncDB::databasePath())
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &DatabaseWatcher::check);
    // The timer runs from the first change of a burst, not the last: a program that
    // commits all the time still has its changes shown.
    const auto changeSeen = [this] {
        if (!settle_.isActive())
            settle_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changeSeen);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changeSeen);
    markSeen();
    watch();
}

void DatabaseWatcher::markSeen()
{
    seen_ = outsideChanges();
}

void DatabaseWatcher::watch()
{
    const QFileInfo file(path_);
    if (watcher_.directories().isEmpty() && file.absoluteDir().exists())
        watcher_.addPath(file.absolutePath());
    if (watcher_.files().isEmpty() && file.exists())
        watcher_.addPath(file.absoluteFilePath());
}

void DatabaseWatcher::check()
{
    // A save has replaced the file the watch was on.
    watch();
    const std::uint64_t now = outsideChanges();
    if (now == seen_)
        return;
    seen_ = now;
    emit changed();
}

std::uint64_t DatabaseWatcher::outsideChanges() const
{
    try {
        const std::shared_ptr<CXmlDB> db = CCncDB::create();
        return db->outsideChanges();
    } catch (const std::exception& e) {
        // A file that does not parse is no state to show; the views keep the last one.
        FM_TRACE(2, "The machine database could not be read: %s", e.what());
        return seen_;
    }
}
