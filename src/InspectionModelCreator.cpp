/*
 * Turns the elements that the base creator's walk visits into rows of text under a given root
 * item. Each fixture becomes one named row holding its labelled values and two sub-headings,
 * transformation and calibration. Each group becomes a row with its identity and a heading for its
 * resolved members, and a failed filter becomes a single row. The constructor pushes the root as
 * the first parent. Each visitGroup pushes its heading and the matching leaveGroup pops it, so the
 * rows appended between those two calls land beneath that group.
 */
#include "InspectionModelCreator.h"

#include "Diagnostics.h"
#include "EQuintelException.h"
#include "ErrorText.h"
#include "ResourceIcon.h"
#include "ShownDate.h"

#include <QDate>
#include <QObject>
#include <QStandardItem>

namespace {

QString fromUtf8(const std::string& text)
{
    // Passing the size reads exactly the string's bytes instead of stopping at the first zero
    // byte.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The database's own words for states and kinds, as the user reads them; an
// unknown word is shown as it is.
QString word(const std::string& value)
{
    // QT_TRANSLATE_NOOP only marks each text for translation in the QObject context, so that
    // QObject::tr(key) below finds its translation at run time.
    static const std::pair<const char*, const char*> words[] = {
        { "active", QT_TRANSLATE_NOOP("QObject", "Active.txt") },
        { "inactive", QT_TRANSLATE_NOOP("QObject", "Inactive.txt") },
        { "broken", QT_TRANSLATE_NOOP("QObject", "Broken.txt") },
        { "undefined", QT_TRANSLATE_NOOP("QObject", "Undefined.txt") },
        { "not calibrated", QT_TRANSLATE_NOOP("QObject", "Not calibrated.txt") },
        { "calibrated", QT_TRANSLATE_NOOP("QObject", "Calibrated.txt") },
        { "expired", QT_TRANSLATE_NOOP("QObject", "Expired.txt") },
        { "unknown", QT_TRANSLATE_NOOP("QObject", "Unknown.txt") },
        { "fixture", QT_TRANSLATE_NOOP("QObject", "Fixture.txt") },
        { "group", QT_TRANSLATE_NOOP("QObject", "Group.txt") },
    };
    // The comparison is exact and case-sensitive: "active" shows translated, while "Active"
    // matches nothing and shows as it is.
    for (const auto& [databaseWord, key] : words) {
        if (value == databaseWord)
            return QObject::tr(key);
    }
    return fromUtf8(value);
}

// A date of the database in the user's language; a text that is no date stays.
QString date(const std::string& value)
{
    // Only the ISO year-month-day form parses; any other text, the empty one included, is shown
    // unchanged.
    const QDate parsed = QDate::fromString(fromUtf8(value), Qt::ISODate);
    return parsed.isValid() ? shownDate(parsed) : fromUtf8(value);
}

QString number(double value)
{
    // Six significant digits: 12.3456789 shows as "12.3457" and 1234567 as "1.23457e+06".
    return QString::number(value, 'g', 6);
}

// Each value is read in its own step: one the database cannot give is traced
// and its line left out, so that the rest of the element still shows.
template<typename Text>
void appendLine(QList<QStandardItem*>& lines, Text text)
{
    // Only EQuintelException is caught here; any other exception leaves appendLine and the visit
    // that called it.
    try {
        lines.append(new QStandardItem(text()));
    } catch (const EQuintelException& e) {
        FM_TRACE(5, "Exception : %s", e.what());
    }
}

// An empty name and a failing getName both give the nameless text.
QString nameOrDefault(const CXmlDB::Elem& element, const QString& nameless)
{
    try {
        const QString name = fromUtf8(element.getName());
        if (!name.isEmpty())
            return name;
    } catch (const EQuintelException& e) {
        FM_TRACE(5, "Exception : %s", e.what());
    }
    return nameless;
}

} // namespace

InspectionModelCreator::InspectionModelCreator(QStandardItem* root, std::shared_ptr<CXmlDB> database)
    : StandardItemModelCreator(std::move(database))
{
    // The root becomes the first parent, so top-level elements land directly under it.
    MASSERT(root != nullptr, "Invalid root item");
    pushParent(root);
}

void InspectionModelCreator::visitGroup(const CCncDB_Elem::group::Ptr& group)
{
    auto* item = new QStandardItem(nameOrDefault(*group, QObject::tr("Nameless group.txt")));
    QList<QStandardItem*> lines;
    appendLine(lines, [&] { return QObject::tr("UUID=%1.txt").arg(fromUtf8(group->getId())); });
    appendLine(lines, [&] { return QObject::tr("Type=%1.txt").arg(word(group->getTypeId())); });
    // The heading is always added, even when the group resolves to nothing.
    auto* resolved = new QStandardItem(QObject::tr("Group items(resolved).txt"));
    lines.append(resolved);
    item->appendRows(lines);
    // A parent is pushed in either case, the heading when appendRow returns true and null
    // otherwise, so the popParent in leaveGroup always has a push to match.
    pushParent(appendRow({ item }) ? resolved : nullptr);
}

void InspectionModelCreator::visitFixture(const CCncDB_Elem::fixture::Ptr& fixture)
{
    // The template fixture adds no row and pushes nothing, so nothing needs undoing later.
    if (fixture->getSerialNo() == CCncDB_Elem::fixture::templateSerialNo())
        return;

    auto* item = new QStandardItem(statusIcon(fixture), nameOrDefault(*fixture, QObject::tr("Nameless fixture.txt")));
    QList<QStandardItem*> lines;
    appendLine(lines, [&] { return QObject::tr("UUID=%1.txt").arg(fromUtf8(fixture->getId())); });
    appendLine(lines, [&] { return QObject::tr("Type=%1.txt").arg(word(fixture->getTypeId())); });
    appendLine(lines, [&] { return QObject::tr("Ident number=%1.txt").arg(fromUtf8(fixture->getIdentNo())); });
    appendLine(lines, [&] { return QObject::tr("Factory ID=%1.txt").arg(fromUtf8(fixture->getSerialNo())); });
    appendLine(lines, [&] { return QObject::tr("Status=%1.txt").arg(word(fixture->getStatus())); });

    // The heading stays even if every value fails, because appendRows is then given an empty list.
    auto* transformation = new QStandardItem(QObject::tr("Transformation.txt"));
    QList<QStandardItem*> values;
    appendLine(values, [&] { return QObject::tr("x=%1.txt").arg(number(fixture->getX())); });
    appendLine(values, [&] { return QObject::tr("y=%1.txt").arg(number(fixture->getY())); });
    appendLine(values, [&] { return QObject::tr("z=%1.txt").arg(number(fixture->getZ())); });
    appendLine(values, [&] { return QObject::tr("Yaw=%1.txt").arg(number(fixture->getYaw())); });
    appendLine(values, [&] { return QObject::tr("Pitch=%1.txt").arg(number(fixture->getPitch())); });
    appendLine(values, [&] { return QObject::tr("Roll=%1.txt").arg(number(fixture->getRoll())); });
    transformation->appendRows(values);
    lines.append(transformation);

    auto* calibration = new QStandardItem(QObject::tr("Calibration.txt"));
    // The list can be reused because the items it held were handed over to the transformation
    // heading by appendRows.
    values.clear();
    appendLine(values, [&] { return QObject::tr("Status=%1.txt").arg(word(fixture->getCalibrationStatusString())); });
    appendLine(values, [&] { return QObject::tr("Date=%1.txt").arg(date(fixture->getCalibrationDate())); });
    appendLine(values, [&] { return QObject::tr("Expiration date=%1.txt").arg(date(fixture->getExpirationDate())); });
    calibration->appendRows(values);
    lines.append(calibration);

    item->appendRows(lines);
    appendRow({ item });
}

// The row goes under the current parent, which is the group's resolved heading while that group's
// members are being walked.
void InspectionModelCreator::visitFailedFilter(std::string key, std::string value, const std::exception& error)
{
    auto* item = new QStandardItem(
        resourceIcon(QStringLiteral(":/symbols/filter")),
        QObject::tr("Filter \"%1\" failed: %2.txt").arg(filterText({ key, value }), errorText(error)));
    appendRow({ item });
}

void InspectionModelCreator::leaveGroup(const CCncDB_Elem::group::Ptr&)
{
    popParent();
}
