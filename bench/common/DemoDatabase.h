#pragma once

#include "CCncDB.h"
#include "MdbDemo.h"

#include <QFile>
#include <QTemporaryDir>

// Makes a demo database of that many fixtures, with a tenth as many groups of
// `membersPerGroup` members, the machine database; each size is written once per run.
inline void useDemoDatabase(int fixtures, int membersPerGroup)
{
    static QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("demo-%1.mdb.xml").arg(fixtures));
    if (!QFile::exists(file)) {
        mdbdemo::Options options;
        options.fixtures = fixtures;
        options.groups = fixtures / 10;
        options.membersPerGroup = membersPerGroup;
        mdbdemo::writeDemo(file, options);
    }
    CCncDB::setDatabasePath(file);
}
