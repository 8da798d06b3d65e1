#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <cstdint>

// Tells when another user or program has changed the machine database. Saving replaces the
// file, which ends a watch on the file itself, so its folder is watched as well. Changes come
// in bursts (a save is a write and a rename, and programs commit several times in a row): they
// are taken together a moment after the first. This program's own commits do not count: the
// database library tells how often it found the file written by someone else.
class DatabaseWatcher : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseWatcher(QObject* parent = nullptr);

    // What the database holds now is taken as shown: only later changes are reported.
    void markSeen();

signals:
    void changed();

private:
    void watch();
    void check();
    // How often this program has found the file changed by someone else, which reading it
    // now brings up to date; the last known figure when it cannot be read.
    std::uint64_t outsideChanges() const;

    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString path_;
    std::uint64_t seen_ = 0;
};
