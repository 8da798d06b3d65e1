#pragma once

#include "XMLVisitorBase.h"

#include <QIcon>
#include <QList>
#include <QStandardItem>
#include <QString>

#include <map>
#include <memory>
#include <string>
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
    XMLModelCreator(QStandardItem* root, std::shared_ptr<CXmlDB> database);

private:
    void visitMember(std::string key, std::string value, int index) override;
    // The element with the id, or nullptr when there is none.
    CXmlDB::Elem::Ptr existingElement(const std::string& id) const;
    void visitGroup(const CCncDB_Elem::group::Ptr& group) override;
    void visitFixture(const CCncDB_Elem::fixture::Ptr& fixture) override;
    void leaveGroup(const CCncDB_Elem::group::Ptr& group) override;

    // The row of an element; a member row (position not negative) also
    // carries its stored position.
    QList<QStandardItem*> elementRow(const CXmlDB::Elem& element, const QString& iconPath, const std::string& typeId,
                                     int position = -1);
    // A new first item of a row with the text and member value, the icon
    // (none for an empty path), the member key "id" for the caller to replace
    // and, on a member row (position not negative), the position.
    QStandardItem* firstItem(const QString& iconPath, int position, const QString& text, const QString& value);
    QStandardItem* textItem(const QString& text);
    QStandardItem* typeItem(const std::string& typeId);

    // A tree has tens of thousands of items. Each shares the roles of a
    // prototype of its kind, which holds every role but the text and the
    // member value, instead of growing a role list of its own role by role.
    // By icon and position, which repeat from group to group.
    std::map<std::pair<QString, int>, std::unique_ptr<QStandardItem>> firstItems_;
    std::unique_ptr<QStandardItem> textItem_;
    std::map<std::string, std::unique_ptr<QStandardItem>> typeItems_;
};
