#pragma once

#include "XMLVisitorBase.h"

#include <QIcon>
#include <QList>
#include <QStandardItem>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

// Item data roles of the group tree and the database views, set on column 0:
// the member pair (key, value) that a row stands for and, on member rows, the
// member's position in its group's stored list. Members such as media show no
// row, so a row number is no stored position.
enum MemberRole {
    MemberKeyRole = Qt::UserRole + 1,
    MemberValueRole = Qt::UserRole + 2,
    MemberPositionRole = Qt::UserRole + 3
};

// A visitor that appends the rows of its hooks to a stack of parent items, the
// last of which is the current parent. The items belong to the model once they
// are appended; the creator owns none of them.
class StandardItemModelCreator : public XMLVisitorBase
{
public:
    explicit StandardItemModelCreator(std::shared_ptr<CXmlDB> database);

    QIcon statusIcon(const CCncDB_Elem::fixture::Ptr& fixture) const;
    // "key = value", with the label of a known key in the user's language.
    static QString filterText(const CXmlDB::Member& member);

protected:
    ~StandardItemModelCreator() = default;

    void pushParent(QStandardItem* item);
    void popParent();
    QStandardItem* currentParent() const;

    // Appends the row to the current parent and returns its first item. Without
    // a parent (the creator was given no root) the row is deleted and nullptr
    // returned; pushing that nullptr keeps the stack balanced.
    QStandardItem* appendRow(const QList<QStandardItem*>& row);

    // The resource path of the fixture's status icon.
    static const QString& statusIconPath(const CCncDB_Elem::fixture::Ptr& fixture);

private:
    QList<QStandardItem*> parents_;
};

// Builds the rows of the fixture group tree: groups with their members as
// children, fixtures, and filters, three non-editable columns each (name, uuid,
// type id). A group listed as a member of another group shows as one row
// without its own members. A member naming an element that no longer exists
// shows as a row saying so, with the id and no type, so that it can be
// removed.
class XMLModelCreator final : public StandardItemModelCreator
{
public:
    // Appends the rows after those the root already has; with ReuseRows the
    // rows are built in place of the root's rows instead, see
    // removeRowsLeftOver.
    enum Placement { AppendRows, ReuseRows };

    XMLModelCreator(QStandardItem* root, std::shared_ptr<CXmlDB> database, Placement placement = AppendRows);

    // Removes the rows under the current parent (the root, once the walk is
    // over) that no new row took the place of. Reading a tree of tens of
    // thousands of items again then makes and frees items only for the rows
    // it gained or lost; freeing the items of a whole tree before building it
    // again costs as much as the building.
    void removeRowsLeftOver();

    // Makes an item of a row show what `fresh`, the same cell of a row built
    // anew, shows, and tells the model. Both items are a creator's.
    static void takeOver(QStandardItem* item, const QStandardItem& fresh);

private:
    // What a cell of a row is made of: the item whose roles it shares, and its
    // own text and member value.
    struct Cell
    {
        const QStandardItem* prototype;
        QString text;
        QVariant value;
    };
    using Row = std::array<Cell, 3>;

    void visitMember(std::string key, std::string value, int index) override;
    // The element with the id, or nullptr when there is none.
    CXmlDB::Elem::Ptr existingElement(const std::string& id) const;
    void visitGroup(const CCncDB_Elem::group::Ptr& group) override;
    void visitFixture(const CCncDB_Elem::fixture::Ptr& fixture) override;
    void leaveGroup(const CCncDB_Elem::group::Ptr& group) override;

    // Whether the rows below a row are placed by the visit that follows (a
    // group's members) or the row has none.
    enum Below { NoRowsBelow, RowsBelow };
    // Puts the row at the next place under the current parent, into the items
    // there or as a new row, and returns its first item.
    QStandardItem* placeRow(const Row& row, Below below = NoRowsBelow);

    // The row of an element; a member row (position not negative) also
    // carries its stored position.
    Row elementRow(const CXmlDB::Elem& element, const QString& iconPath, const std::string& typeId, int position = -1);
    // The first cell of a row with the text and member value, the icon (none
    // for an empty path), the member key and, on a member row (position not
    // negative), the position.
    Cell firstCell(const QString& iconPath, int position, const QString& key, const QString& text,
                   const QString& value);
    Cell textCell(const QString& text);
    Cell typeCell(const std::string& typeId);

    // A tree has tens of thousands of items. Each shares the roles of a
    // prototype of its kind, which holds every role but the text and the
    // member value, instead of growing a role list of its own role by role.
    // By icon, position and member key, which repeat from group to group.
    std::map<std::tuple<QString, int, QString>, std::unique_ptr<QStandardItem>> firstItems_;
    std::unique_ptr<QStandardItem> textItem_;
    std::map<std::string, QString> typeTexts_;
    // The next place of a row under each parent of the stack.
    QVector<int> nextPlaces_;
};
