#pragma once

#include "InspectionTestSupport.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QStringList>

// The groups every test starts from, in document order (members in stored
// order):
//   Beta:  Clamp 2, Clamp 1
//   Gamma: Jig, Clamp 1
//   Alpha: Vise, Clamp 1, Beta, identno = ID-7
//   Empty
// Clamp 1 is active, Clamp 2 inactive, Vise broken, Jig active. The document
// order differs from the order by name on purpose.
inline void writeGroups(TestDatabase& db)
{
    using Status = CCncDB_Elem::mixin::MachineComponent;
    const std::string clamp1 = db.fixture("Clamp 1", "ID-1", Status::status_active());
    const std::string clamp2 = db.fixture("Clamp 2", "ID-2", Status::status_inactive());
    const std::string vise = db.fixture("Vise", "ID-3", Status::status_broken());
    const std::string jig = db.fixture("Jig", "ID-4", Status::status_active());
    const std::string beta = db.group("Beta");
    const std::string gamma = db.group("Gamma");
    const std::string alpha = db.group("Alpha");
    db.group("Empty");
    db.add(beta, "id", clamp2);
    db.add(beta, "id", clamp1);
    db.add(gamma, "id", jig);
    db.add(gamma, "id", clamp1);
    db.add(alpha, "id", vise);
    db.add(alpha, "id", clamp1);
    db.add(alpha, "id", beta);
    db.add(alpha, "identno", "ID-7");
    db.commit();
}

// The groups as stored, read through a new handle: one line per group,
// "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7".
inline QStringList storedGroups(TestDatabase& db)
{
    db.reopen();
    QStringList lines;
    for (const CXmlDB::Elem::Ptr& element : xmldb::getGroups(db.handle(), "", "fixture")) {
        QStringList members;
        for (const CXmlDB::Member& member : xmldb::toGroup(element)->getMembers()) {
            members << (member.first == "id" ? QString::fromStdString(member.second)
                                             : QString::fromStdString(member.first + "=" + member.second));
        }
        lines << db.readable(QString::fromStdString(element->getName()) + QStringLiteral(": ")
                             + members.join(QStringLiteral(", ")));
    }
    return lines;
}

// The lines treeLines gives for groups with the members named by tag: fixtures
// and groups of writeGroups, or a filter written "key=value", which the tree shows
// with the label of its key in the loaded language.
class ExpectedTree
{
public:
    using Group = QPair<QString, QStringList>;

    // The status icons of the fixtures, by tag.
    QHash<QString, QString> icons = {
        { QStringLiteral("Clamp 1"), QStringLiteral("status_active") },
        { QStringLiteral("Clamp 2"), QStringLiteral("status_inactive") },
        { QStringLiteral("Vise"), QStringLiteral("status_broken") },
        { QStringLiteral("Jig"), QStringLiteral("status_active") },
    };

    QStringList operator()(const QList<Group>& groups) const
    {
        QStringList lines;
        for (const Group& group : groups) {
            // Group rows have the fourth, empty column of the header.
            lines << groupLine(group.first).replace(QStringLiteral(" | id="), QStringLiteral(" |  | id="));
            for (const QString& member : group.second)
                lines << QStringLiteral("  ") + memberLine(member);
        }
        return lines;
    }

private:
    QString memberLine(const QString& member) const
    {
        if (member.contains(QLatin1Char('='))) {
            const QString key = member.section(QLatin1Char('='), 0, 0);
            const QString value = member.section(QLatin1Char('='), 1);
            return label(key) + QStringLiteral(" = ") + value + QStringLiteral(" [filter] |  | filter | ") + member;
        }
        if (icons.contains(member)) {
            return member + QStringLiteral(" [") + icons.value(member) + QStringLiteral("] | #") + member
                + QStringLiteral(" | fixture | id=#") + member;
        }
        return groupLine(member);
    }

    static QString label(const QString& key)
    {
        const QHash<QString, const char*> labels = {
            { QStringLiteral("identno"), "Ident number.txt" },
            { QStringLiteral("name"), "Name.txt" },
            { QStringLiteral("xquery"), "Query.txt" },
        };
        return labels.contains(key) ? QObject::tr(labels.value(key)) : key;
    }

    static QString groupLine(const QString& tag)
    {
        return tag + QStringLiteral(" [fixture_group] | #") + tag + QStringLiteral(" | group | id=#") + tag;
    }
};
