#pragma once

#include "ResourceIcon.h"
#include "XMLModelCreator.h"
#include "xmldb.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

// A fresh machine database in a temporary folder, used as the module's database
// while it lives. Elements are created through the library and remembered by a
// tag, so that trees can show "#tag" in place of ids that differ in every run.
class TestDatabase
{
public:
    TestDatabase()
    {
        CCncDB::setDatabasePath(path());
        db_ = CCncDB::create();
    }
    ~TestDatabase() { CCncDB::setDatabasePath(QString()); }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString path() const { return dir_.filePath(QStringLiteral("machine.mdb.xml")); }
    const std::shared_ptr<CXmlDB>& handle() const { return db_; }

    static xmldb::FixtureData sample(const std::string& name, const std::string& identNo, const std::string& status)
    {
        xmldb::FixtureData data;
        data.name = name;
        data.identNo = identNo;
        data.serialNo = "SN-" + name;
        data.status = status;
        data.calibrationStatus = 1;
        data.calibrationDate = "2024-01-15";
        data.expirationDate = "2025-01-15";
        data.x = 1.5;
        data.y = -2.25;
        data.z = 100;
        data.yaw = 0.1;
        data.pitch = 0.000000123;
        data.roll = 1234567.891;
        return data;
    }

    std::string fixture(const xmldb::FixtureData& data, const QString& tag = QString())
    {
        return remember(xmldb::createFixture(db_, data)->getId(), tag.isEmpty() ? data.name : tag.toStdString());
    }
    std::string fixture(const std::string& name, const std::string& identNo = std::string(),
                        const std::string& status = CCncDB_Elem::mixin::MachineComponent::status_active())
    {
        return fixture(sample(name, identNo, status));
    }
    std::string group(const std::string& name, const QString& tag = QString())
    {
        return remember(xmldb::createGroup(db_, name, "fixture")->getId(), tag.isEmpty() ? name : tag.toStdString());
    }
    std::string element(const std::string& typeId, const std::string& name, const std::string& identNo = std::string())
    {
        return remember(xmldb::createElement(db_, typeId, name, identNo)->getId(), name);
    }
    void add(const std::string& groupId, const std::string& key, const std::string& value)
    {
        xmldb::addToGroup(db_, xmldb::getById(db_, groupId), key, value);
    }
    void commit() { db_->commit(); }
    // A new handle, which sees what was written to the file meanwhile.
    void reopen() { db_ = CCncDB::create(); }

    CXmlDB::Elem::Ptr get(const QString& tag) const { return xmldb::getById(db_, id(tag)); }
    std::string id(const QString& tag) const { return ids_.value(tag).toStdString(); }

    // The text with every remembered id replaced by "#" and its tag.
    QString readable(QString text) const
    {
        for (auto it = ids_.cbegin(); it != ids_.cend(); ++it)
            text.replace(it.value(), QLatin1Char('#') + it.key());
        return text;
    }

private:
    std::string remember(const std::string& id, const std::string& tag)
    {
        ids_.insert(QString::fromStdString(tag), QString::fromStdString(id));
        return id;
    }

    QTemporaryDir dir_;
    std::shared_ptr<CXmlDB> db_;
    QHash<QString, QString> ids_; // tag -> id
};

// The query time limit until the returned guard goes.
inline auto limitQueryTime(int milliseconds)
{
    const int previous = CCncDB::queryTimeLimit();
    CCncDB::setQueryTimeLimit(milliseconds);
    return qScopeGuard([previous] { CCncDB::setQueryTimeLimit(previous); });
}

// The resource name of one of the module's icons; the module makes one icon per path.
inline QString iconName(const QIcon& icon)
{
    if (icon.isNull())
        return QString();
    static const QStringList known = {
        QStringLiteral(":/images/fixture_group"),  QStringLiteral(":/symbols/filter"),
        QStringLiteral(":/symbols/status_active"), QStringLiteral(":/symbols/status_inactive"),
        QStringLiteral(":/symbols/status_broken"), QStringLiteral(":/symbols/status_undefined"),
    };
    for (const QString& path : known) {
        if (resourceIcon(path).cacheKey() == icon.cacheKey())
            return path.section(QLatin1Char('/'), -1);
    }
    return QStringLiteral("unknown icon");
}

// One line per row, indented by two spaces per level: the column texts joined by
// " | ", the icon of column 0 in brackets and the member roles as key=value.
inline QStringList treeLines(const QAbstractItemModel& model, const TestDatabase& db,
                             const QModelIndex& parent = QModelIndex(), int level = 0)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString line = QString(2 * level, QLatin1Char(' ')) + index.data().toString();
        const QString icon = iconName(index.data(Qt::DecorationRole).value<QIcon>());
        if (!icon.isEmpty())
            line += QStringLiteral(" [") + icon + QLatin1Char(']');
        for (int column = 1; column < model.columnCount(parent); ++column)
            line += QStringLiteral(" | ") + model.index(row, column, parent).data().toString();
        const QVariant key = index.data(MemberKeyRole);
        if (key.isValid())
            line += QStringLiteral(" | ") + key.toString() + QLatin1Char('=') + index.data(MemberValueRole).toString();
        lines << db.readable(line);
        lines << treeLines(model, db, index, level + 1);
    }
    return lines;
}
