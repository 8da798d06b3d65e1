#include "XMLModelCreator.h"

#include "Diagnostics.h"
#include "ResourceIcon.h"
#include "xmldb.h"

#include <QObject>
#include <QStandardItem>

namespace {

QString fromLocal8Bit(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

const QString groupIcon = QStringLiteral(":/images/fixture_group");
const QString filterIcon = QStringLiteral(":/symbols/filter");
const QString activeIcon = QStringLiteral(":/symbols/status_active");
const QString inactiveIcon = QStringLiteral(":/symbols/status_inactive");
const QString brokenIcon = QStringLiteral(":/symbols/status_broken");
const QString undefinedIcon = QStringLiteral(":/symbols/status_undefined");

} // namespace

StandardItemModelCreator::StandardItemModelCreator(std::shared_ptr<CXmlDB> database)
    : XMLVisitorBase(std::move(database))
{}

QIcon StandardItemModelCreator::statusIcon(const CCncDB_Elem::fixture::Ptr& fixture) const
{
    return resourceIcon(statusIconPath(fixture));
}

const QString& StandardItemModelCreator::statusIconPath(const CCncDB_Elem::fixture::Ptr& fixture)
{
    using Status = CCncDB_Elem::mixin::MachineComponent;
    const std::string status = fixture->getStatus();
    if (status == Status::status_active())
        return activeIcon;
    if (status == Status::status_inactive())
        return inactiveIcon;
    if (status == Status::status_broken())
        return brokenIcon;
    return undefinedIcon;
}

QString StandardItemModelCreator::filterText(const CXmlDB::Member& member)
{
    // The database's keys are no words for the user; an unknown one is shown as it is.
    static const std::pair<const char*, const char*> labels[] = {
        { "identno", QT_TRANSLATE_NOOP("QObject", "Ident number.txt") },
        { "name", QT_TRANSLATE_NOOP("QObject", "Name.txt") },
        { "xquery", QT_TRANSLATE_NOOP("QObject", "Query.txt") },
    };
    QString key = fromLocal8Bit(member.first);
    for (const auto& [databaseKey, label] : labels) {
        if (member.first == databaseKey)
            key = QObject::tr(label);
    }
    return key + QStringLiteral(" = ") + fromLocal8Bit(member.second);
}

void StandardItemModelCreator::pushParent(QStandardItem* item)
{
    parents_.append(item);
}

void StandardItemModelCreator::popParent()
{
    if (!parents_.isEmpty())
        parents_.removeLast();
}

QStandardItem* StandardItemModelCreator::currentParent() const
{
    return parents_.isEmpty() ? nullptr : parents_.constLast();
}

QStandardItem* StandardItemModelCreator::appendRow(const QList<QStandardItem*>& row)
{
    QStandardItem* parent = currentParent();
    if (!parent) {
        qDeleteAll(row);
        return nullptr;
    }
    parent->appendRow(row);
    return row.constFirst();
}

XMLModelCreator::XMLModelCreator(QStandardItem* root, std::shared_ptr<CXmlDB> database)
    : StandardItemModelCreator(std::move(database))
{
    MASSERT(root != nullptr, "Invalid root item");
    pushParent(root);
}

void XMLModelCreator::visitMember(std::string key, std::string value, int index)
{
    QList<QStandardItem*> row;
    if (key != "id") {
        QStandardItem* filter = firstItem(filterIcon, index);
        filter->setText(filterText({ key, value }));
        filter->setData(fromLocal8Bit(key), MemberKeyRole);
        filter->setData(fromLocal8Bit(value), MemberValueRole);
        row = { filter, textItem(QString()), typeItem("filter") };
    } else if (const CXmlDB::Elem::Ptr element = existingElement(value)) {
        const std::string typeId = element->getTypeId();
        if (typeId == CCncDB_Elem::group::sTypeID())
            row = elementRow(*element, groupIcon, typeId, index);
        else if (typeId == CCncDB_Elem::fixture::sTypeID())
            row = elementRow(*element, statusIconPath(xmldb::toFixture(element)), typeId, index);
    } else {
        const QString id = QString::fromStdString(value);
        QStandardItem* missing = firstItem(QString(), index);
        missing->setText(QObject::tr("Missing element: it no longer exists.txt"));
        missing->setData(id, MemberValueRole);
        row = { missing, textItem(id), textItem(QString()) };
    }
    if (!row.isEmpty())
        appendRow(row);
}

CXmlDB::Elem::Ptr XMLModelCreator::existingElement(const std::string& id) const
{
    const std::shared_ptr<CXmlDB> db = getDatabase();
    try {
        return xmldb::getById(db, id);
    } catch (const CXmlDB::Exception& e) {
        // With a handle, looking an id up fails only when it names no element.
        if (!db)
            throw;
        FM_TRACE(3, "A group member names no element: %s", e.what());
        return nullptr;
    }
}

void XMLModelCreator::visitGroup(const CCncDB_Elem::group::Ptr& group)
{
    pushParent(appendRow(elementRow(*group, groupIcon, group->getTypeId())));
}

void XMLModelCreator::visitFixture(const CCncDB_Elem::fixture::Ptr& fixture)
{
    appendRow(elementRow(*fixture, statusIconPath(fixture), fixture->getTypeId()));
}

void XMLModelCreator::leaveGroup(const CCncDB_Elem::group::Ptr&)
{
    popParent();
}

QList<QStandardItem*> XMLModelCreator::elementRow(const CXmlDB::Elem& element, const QString& iconPath,
                                                  const std::string& typeId, int position)
{
    const QString id = QString::fromStdString(element.getId());
    QStandardItem* name = firstItem(iconPath, position);
    name->setText(fromLocal8Bit(element.getName()));
    name->setData(id, MemberValueRole);
    return { name, textItem(id), typeItem(typeId) };
}

QStandardItem* XMLModelCreator::firstItem(const QString& iconPath, int position)
{
    std::unique_ptr<QStandardItem>& prototype = firstItems_[{ iconPath, position }];
    if (!prototype) {
        prototype.reset(textItem(QString()));
        if (!iconPath.isEmpty())
            prototype->setIcon(resourceIcon(iconPath));
        prototype->setData(QStringLiteral("id"), MemberKeyRole);
        prototype->setData(QString(), MemberValueRole);
        if (position >= 0)
            prototype->setData(position, MemberPositionRole);
    }
    return prototype->clone();
}

QStandardItem* XMLModelCreator::textItem(const QString& text)
{
    if (!textItem_) {
        textItem_ = std::make_unique<QStandardItem>(QString());
        textItem_->setEditable(false);
    }
    QStandardItem* item = textItem_->clone();
    item->setText(text);
    return item;
}

QStandardItem* XMLModelCreator::typeItem(const std::string& typeId)
{
    std::unique_ptr<QStandardItem>& prototype = typeItems_[typeId];
    if (!prototype)
        prototype.reset(textItem(QString::fromStdString(typeId)));
    return prototype->clone();
}
