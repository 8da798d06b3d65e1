/*
 * Turns a walk of the machine database into rows of a QStandardItem tree, three cells per row.
 * Each cell is a TreeItem that copies the roles of a cached prototype and keeps only its own text
 * and member value. StandardItemModelCreator keeps the stack of parent items, and XMLModelCreator
 * pairs it with nextPlaces_, one counter per stack level. placeRow writes the next row into the
 * items already at that place, or appends a new row. visitGroup pushes a level; leaveGroup trims
 * the rows no new row reached and pops the level, so every visit must be matched by a leave. When
 * the walk is over, the caller trims the root the same way.
 */
#include "XMLModelCreator.h"

#include "Diagnostics.h"
#include "Fixture.h"
#include "ResourceIcon.h"
#include "xmldb.h"

#include <QObject>
#include <QStandardItem>

namespace {

// Passes the byte count, so the conversion does not stop at an embedded null byte.
QString fromLocal8Bit(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

// An item of the group tree whose text and member value are its own while its
// other roles stay shared with the prototype it was made from. A tree has tens
// of thousands of items: a role list of its own would cost each of them an
// allocation, and more memory than the rest of the item.
class TreeItem final : public QStandardItem
{
public:
    // The base copy constructor takes the prototype's role data and flags, so the item starts with
    // the icon, keys and position of its kind.
    TreeItem(const QStandardItem& prototype, QString text, QVariant value = QVariant())
        : QStandardItem(prototype)
        , text_(std::move(text))
        , value_(std::move(value))
    {}

    // Display and edit roles both answer from text_. The member value comes from value_ only when
    // the item has one; otherwise the role falls through to the base data, which the prototypes
    // never fill.
    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return text_;
        if (role == MemberValueRole && value_.isValid())
            return value_;
        return QStandardItem::data(role);
    }

    // An unchanged text or value returns before emitDataChanged, so the model reports no change
    // for it.
    void setData(const QVariant& value, int role) override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (value.toString() == text_)
                return;
            text_ = value.toString();
        } else if (role == MemberValueRole && value_.isValid()) {
            if (value == value_)
                return;
            value_ = value;
        } else {
            // The base setData notifies the model itself, hence the return before the second
            // notification below.
            QStandardItem::setData(value, role);
            return;
        }
        emitDataChanged();
    }

    // Copies text_ and value_ with the base data, so a clone shows what the original shows.
    QStandardItem* clone() const override { return new TreeItem(*this); }

    // Makes the item what a new one from the prototype, text and value would
    // be, without telling the model: the caller resets it.
    void assign(const QStandardItem& prototype, QString text, QVariant value)
    {
        // Base assignment replaces data and flags but keeps the item's children; placeRow removes
        // those itself when the new row has none.
        QStandardItem::operator=(prototype);
        text_ = std::move(text);
        value_ = std::move(value);
    }

    // Shows what the other item shows, and tells the model.
    void takeOver(const TreeItem& other)
    {
        // assign tells the model nothing, so the change is announced here once the item is
        // complete.
        assign(other, other.text_, other.value_);
        emitDataChanged();
    }

private:
    QString text_;
    // Invalid on items that stand for no member.
    QVariant value_;
};

// These paths are part of the prototype key in firstItems_, so every group row shares one
// prototype per member position, and so does every filter row.
const QString groupIcon = QStringLiteral(":/images/fixture_group");
const QString filterIcon = QStringLiteral(":/symbols/filter");

} // namespace

StandardItemModelCreator::StandardItemModelCreator(std::shared_ptr<CXmlDB> database)
    : XMLVisitorBase(std::move(database))
{}

QIcon StandardItemModelCreator::statusIcon(const CCncDB_Elem::fixture::Ptr& fixture) const
{
    return resourceIcon(statusIconPath(fixture));
}

// Compares the stored status text with the three known statuses; any other text, the empty one
// included, gets the Undefined symbol.
const QString& StandardItemModelCreator::statusIconPath(const CCncDB_Elem::fixture::Ptr& fixture)
{
    using Status = CCncDB_Elem::mixin::MachineComponent;
    const std::string status = fixture->getStatus();
    if (status == Status::status_active())
        return statusSymbolPath(FixtureStatus::Active);
    if (status == Status::status_inactive())
        return statusSymbolPath(FixtureStatus::Inactive);
    if (status == Status::status_broken())
        return statusSymbolPath(FixtureStatus::Broken);
    return statusSymbolPath(FixtureStatus::Undefined);
}

QString StandardItemModelCreator::filterText(const CXmlDB::Member& member)
{
    // The database's keys are no words for the user; an unknown one is shown as it is.
    static const std::pair<const char*, const char*> labels[] = {
        { "identno", QT_TRANSLATE_NOOP("QObject", "Ident number.txt") },
        { "name", QT_TRANSLATE_NOOP("QObject", "Name.txt") },
        { "xquery", QT_TRANSLATE_NOOP("QObject", "Query.txt") },
    };
    // Starts from the raw key, so an unknown key such as "color" gives "color = red"; a match
    // below replaces it with the translated label, which QObject::tr looks up in the same
    // "QObject" context QT_TRANSLATE_NOOP marked.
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
    // Popping an empty stack does nothing, so an extra leave cannot remove a parent below the
    // root.
    if (!parents_.isEmpty())
        parents_.removeLast();
}

QStandardItem* StandardItemModelCreator::currentParent() const
{
    return parents_.isEmpty() ? nullptr : parents_.constLast();
}

// The row must hold at least one item, since its first is returned. Once appended, the items
// belong to the parent.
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

// Without a root the stack holds nullptr, so every placeRow returns nullptr and builds nothing.
// With AppendRows and a root of 5 rows, the first place is 5 and every row is appended as row 5, 6
// and so on; with ReuseRows it starts at 0 and overwrites.
XMLModelCreator::XMLModelCreator(QStandardItem* root, std::shared_ptr<CXmlDB> database, Placement placement)
    : StandardItemModelCreator(std::move(database))
{
    MASSERT(root != nullptr, "Invalid root item");
    pushParent(root);
    nextPlaces_.append(root && placement == AppendRows ? root->rowCount() : 0);
}

// A non-id member is a filter row: key and "key = value" text, the raw value as member value, an
// empty uuid column and the type text "filter". An id naming a group or fixture gives that
// element's row with the member's index; an id naming any other type places no row, so the place
// does not advance.
void XMLModelCreator::visitMember(std::string key, std::string value, int index)
{
    if (key != "id") {
        placeRow({ firstCell(filterIcon, index, fromLocal8Bit(key), filterText({ key, value }), fromLocal8Bit(value)),
                   textCell(QString()), typeCell("filter") });
    } else if (const CXmlDB::Elem::Ptr element = existingElement(value)) {
        const std::string typeId = element->getTypeId();
        if (typeId == CCncDB_Elem::group::sTypeID())
            placeRow(elementRow(*element, groupIcon, typeId, index));
        else if (typeId == CCncDB_Elem::fixture::sTypeID())
            placeRow(elementRow(*element, statusIconPath(xmldb::toFixture(element)), typeId, index));
    } else {
        // The lookup failed, so the row carries the id as both member value and uuid, no icon, and
        // an empty type column.
        const QString id = QString::fromStdString(value);
        placeRow({ firstCell(QString(), index, QStringLiteral("id"),
                             QObject::tr("Missing element: it no longer exists.txt"), id),
                   textCell(id), textCell(QString()) });
    }
}

CXmlDB::Elem::Ptr XMLModelCreator::existingElement(const std::string& id) const
{
    // The handle is fetched once, so the check in the handler sees the same one the lookup used.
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
    // RowsBelow keeps the children of a reused row: the members visited next overwrite them in
    // place and leaveGroup trims the rest. When there is no parent, nullptr is pushed, which keeps
    // both stacks the same height.
    pushParent(placeRow(elementRow(*group, groupIcon, group->getTypeId()), RowsBelow));
    nextPlaces_.append(0);
}

void XMLModelCreator::visitFixture(const CCncDB_Elem::fixture::Ptr& fixture)
{
    // NoRowsBelow: a reused row that held a group's members loses them, since a fixture row has
    // none.
    placeRow(elementRow(*fixture, statusIconPath(fixture), fixture->getTypeId()));
}

void XMLModelCreator::leaveGroup(const CCncDB_Elem::group::Ptr&)
{
    // Must run before popParent, because it trims under the current parent at the current counter.
    removeRowsLeftOver();
    popParent();
    nextPlaces_.removeLast();
}

// place refers to the counter of the current level and is advanced by the return. With 3 rows
// under the parent, place 1 refills row 1 and leaves place at 2; place 3 appends row 3 and leaves
// place at 4.
QStandardItem* XMLModelCreator::placeRow(const Row& row, Below below)
{
    QStandardItem* parent = currentParent();
    if (!parent)
        return nullptr;
    int& place = nextPlaces_.last();
    if (place >= parent->rowCount()) {
        QList<QStandardItem*> items;
        for (const Cell& cell : row)
            items << new TreeItem(*cell.prototype, cell.text, cell.value);
        parent->appendRow(items);
    } else {
        for (int column = 0; column < static_cast<int>(row.size()); ++column) {
            const Cell& cell = row[column];
            // Only items a creator made can be refilled in place; any other item is replaced by a
            // new TreeItem. The refill does not notify the model, so a view over a reused tree
            // needs a reset by the model's user.
            if (auto* item = dynamic_cast<TreeItem*>(parent->child(place, column)))
                item->assign(*cell.prototype, cell.text, cell.value);
            else
                parent->setChild(place, column, new TreeItem(*cell.prototype, cell.text, cell.value));
        }
        QStandardItem* first = parent->child(place);
        if (below == NoRowsBelow && first->hasChildren())
            first->removeRows(0, first->rowCount());
    }
    // Returns the item just placed, then moves the counter past it.
    return parent->child(place++);
}

void XMLModelCreator::removeRowsLeftOver()
{
    QStandardItem* parent = currentParent();
    const int place = nextPlaces_.last();
    // With 10 rows and 7 placed, rows 7 to 9 go. With AppendRows the place is never below the
    // count, so nothing is removed.
    if (parent && place < parent->rowCount())
        parent->removeRows(place, parent->rowCount() - place);
}

XMLModelCreator::Row XMLModelCreator::elementRow(const CXmlDB::Elem& element, const QString& iconPath,
                                                 const std::string& typeId, int position)
{
    const QString id = QString::fromStdString(element.getId());
    // The name is converted from local 8-bit while the id is read as UTF-8; the id is also the
    // member value.
    return { firstCell(iconPath, position, QStringLiteral("id"), fromLocal8Bit(element.getName()), id), textCell(id),
             typeCell(typeId) };
}

void XMLModelCreator::takeOver(QStandardItem* item, const QStandardItem& fresh)
{
    // Both static casts hold only for items a creator made, as the declaration requires.
    static_cast<TreeItem*>(item)->takeOver(static_cast<const TreeItem&>(fresh));
}

XMLModelCreator::Cell XMLModelCreator::firstCell(const QString& iconPath, int position, const QString& key,
                                                 const QString& text, const QString& value)
{
    // operator[] inserts an empty pointer for a new key, which is filled once below; later calls
    // with the same key get the same prototype. TreeItem copies the prototype's data, so the
    // prototype only has to live while rows are built.
    std::unique_ptr<QStandardItem>& prototype = firstItems_[{ iconPath, position, key }];
    if (!prototype) {
        prototype = std::make_unique<QStandardItem>();
        prototype->setEditable(false);
        // An empty path, as on the missing-element row, leaves the item without an icon.
        if (!iconPath.isEmpty())
            prototype->setIcon(resourceIcon(iconPath));
        prototype->setData(key, MemberKeyRole);
        // Only member rows carry a position; negative means an element shown for itself.
        if (position >= 0)
            prototype->setData(position, MemberPositionRole);
    }
    return { prototype.get(), text, value };
}

XMLModelCreator::Cell XMLModelCreator::textCell(const QString& text)
{
    // One non-editable item with no other role serves as prototype for every uuid and type cell.
    if (!textItem_) {
        textItem_ = std::make_unique<QStandardItem>();
        textItem_->setEditable(false);
    }
    return { textItem_.get(), text, QVariant() };
}

XMLModelCreator::Cell XMLModelCreator::typeCell(const std::string& typeId)
{
    QString& text = typeTexts_[typeId];
    // A newly inserted entry is null, so each type id is converted once, and later rows share that
    // QString.
    if (text.isNull())
        text = QString::fromStdString(typeId);
    return textCell(text);
}
