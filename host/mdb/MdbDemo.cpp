// Writes the demo database: made-up fixtures, groups and filters through the xmldb:: functions.

#include "MdbDemo.h"

#include "xmldb.h"

#include <QDate>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <vector>

namespace mdbdemo {

namespace {

const char* const kKinds[] = { "Vise",    "Clamp",      "Pallet",         "Chuck",
                               "Jig",     "Base plate", "Angle plate",    "Zero-point",
                               "V-block", "Tombstone",  "Magnetic plate", "Vacuum table" };
// Some names carry apostrophes, ampersands, quotes and non-ASCII letters on purpose.
const char* const kSuffixes[] = { " (Prüfstand)", " O'Neil & Söhne", " \"short\"", " Ø40 <rev B>",
                                  " Grundkörper", " Étau",           " 治具" };
const char* const kGroupNames[] = { "Line 1 – Milling",     "Line 2 – Turning", "Cell A",        "Cell B",
                                    "Customer Müller & Co", "Engine blocks",    "Gear housings", "Calibration due",
                                    "Spare fixtures",       "Night shift",      "Prototype",     "Operator's choice" };
const char* const kQueries[] = {
    "$qdoc//mdb:Element[mdb:type='fixture' and mdb:status='broken']",
    "$qdoc//mdb:Element[mdb:type='fixture' and mdb:calibrationstatus='2']",
    "$qdoc//mdb:Element[mdb:type='fixture' and starts-with(mdb:name, 'Vise')]",
    "$qdoc//mdb:Element[mdb:type='fixture' and mdb:status='inactive' and mdb:image != '']",
};

double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

} // namespace

// Builds the whole database in memory and writes it with a single commit at the end. With the same
// seed and options the random picks repeat, so names, statuses and members come out the same on
// every run; only the calibration dates move with today's date.
Summary writeDemo(const QString& file, const Options& options)
{
    // The check runs before anything is created, so an existing file is never opened or changed.
    if (QFileInfo::exists(file))
        throw CXmlDB::Exception("The file \"" + file.toStdString()
                                + "\" exists already; the demo database is only written to a new file.");
    QRandomGenerator rng(options.seed);
    // Returns an integer in [0, n). For example, pick(10) yields 0 to 9.
    auto pick = [&](int n) { return static_cast<int>(rng.bounded(n)); };
    const QDate today = QDate::currentDate();

    auto db = CCncDB::create(file);
    Summary summary;

    // The template fixture: the model for new fixtures.
    xmldb::FixtureData templ;
    templ.name = "Template";
    templ.serialNo = CCncDB_Elem::fixture::templateSerialNo();
    templ.identNo = "ID-000000";
    templ.status = CCncDB_Elem::mixin::MachineComponent::status_inactive();
    xmldb::createFixture(db, templ);
    // The template is counted as well, so summary.fixtures ends up as options.fixtures + 1.
    ++summary.fixtures;

    std::vector<std::string> fixtureIds, names, identNos;
    std::vector<std::string> activeIds;
    for (int i = 1; i <= options.fixtures; ++i) {
        xmldb::FixtureData d;
        const char* kind = kKinds[pick(static_cast<int>(std::size(kKinds)))];
        // The number is zero-padded to four digits: fixture 7 of kind "Vise" becomes "Vise 0007".
        d.name = QStringLiteral("%1 %2").arg(QString::fromUtf8(kind)).arg(i, 4, 10, QLatin1Char('0')).toStdString();
        // Every 37th fixture gets a suffix. For i = 37 the index is 1, giving " O'Neil & Söhne";
        // for i = 259 the index is 7 % 7 = 0, giving " (Prüfstand)".
        if (i % 37 == 0)
            d.name += kSuffixes[(i / 37) % std::size(kSuffixes)];
        // Variants share an ident number now and then.
        const int ident = (i % 10 == 0) ? 100000 + i - 1 : 100000 + i;
        d.identNo = "ID-" + std::to_string(ident);
        // The year lies in 2015 to 2024 and the number in 10000 to 99999.
        d.serialNo = "SN" + std::to_string(2015 + pick(10)) + "-" + std::to_string(10000 + pick(90000));
        const int s = pick(100);
        // The split is 78 % active (s 0 to 77), 12 % inactive (78 to 89) and 10 % broken (90 to
        // 99).
        d.status = s < 78 ? "active" : s < 90 ? "inactive" : "broken";
        // About one fixture in ten is never calibrated and leaves both dates as FixtureData sets
        // them.
        if (pick(10) == 0) {
            d.calibrationStatus = 0; // never calibrated
        } else {
            const QDate calibrated = today.addDays(-pick(730));
            const QDate expires = calibrated.addDays(365);
            d.calibrationDate = calibrated.toString(Qt::ISODate).toStdString();
            d.expirationDate = expires.toString(Qt::ISODate).toStdString();
            // The calibration goes back at most 729 days and expires a year later. Calibrated 400
            // days ago means it expired 35 days ago, so the status is 2 (expired).
            d.calibrationStatus = expires < today ? 2 : 1;
        }
        // Coordinates lie in [-500, 500), [-400, 400) and [0, 300) and are rounded to three
        // decimals.
        d.x = round3(rng.generateDouble() * 1000.0 - 500.0);
        d.y = round3(rng.generateDouble() * 800.0 - 400.0);
        d.z = round3(rng.generateDouble() * 300.0);
        // About a third of the fixtures get a rotation; the rest keep the yaw, pitch and roll that
        // FixtureData gives them.
        if (pick(3) == 0) {
            d.yaw = round3(rng.generateDouble() * 360.0 - 180.0);
            d.pitch = round3(rng.generateDouble() * 2.0 - 1.0);
            d.roll = round3(rng.generateDouble() * 2.0 - 1.0);
        }
        if (pick(10) < 3) {
            // A "Base plate" fixture number 12 gets "images/fixtures/base_plate_12.png".
            d.imagePath = QStringLiteral("images/fixtures/%1_%2.png")
                              .arg(QString::fromUtf8(kind).toLower().replace(QLatin1Char(' '), QLatin1Char('_')))
                              .arg(i)
                              .toStdString();
        }
        auto f = xmldb::createFixture(db, d);
        // fixtureIds, names and identNos share one index per fixture, and group members are drawn
        // from them.
        fixtureIds.push_back(f->getId());
        names.push_back(d.name);
        identNos.push_back(d.identNo);
        if (d.status == "active")
            activeIds.push_back(f->getId());
        ++summary.fixtures;
    }
    // A random active fixture becomes the loaded one; with no active fixture, none is loaded.
    if (!activeIds.empty())
        xmldb::setCurrentFixture(
            db, xmldb::getById(db, activeIds[static_cast<std::size_t>(pick(static_cast<int>(activeIds.size())))]));

    xmldb::createElement(db, "media", "Fixture catalogue 2024", "DOC-1", "documents/fixture_catalogue_2024.pdf");
    xmldb::createElement(db, "element", "Machine table", "MT-1");
    summary.otherElements = 2;

    std::vector<std::string> groupIds;
    for (int g = 0; g < options.groups; ++g) {
        std::string name = kGroupNames[g % std::size(kGroupNames)];
        if (g >= static_cast<int>(std::size(kGroupNames)))
            name += " " + std::to_string(g / std::size(kGroupNames) + 1);
        auto group = xmldb::createGroup(db, name, "fixture");
        // With membersPerGroup at 0 the count lies between 3 and 12.
        const int count = options.membersPerGroup > 0 ? options.membersPerGroup : 3 + pick(10);
        // Keeps a (key, value) pair from appearing twice within one group; different groups may
        // share pairs.
        std::set<std::pair<std::string, std::string>> used;
        // Every kind of member occurs: filters of each kind in the first group, a subgroup in the second.
        std::vector<std::pair<std::string, std::string>> forced;
        if (g == 0 && !fixtureIds.empty()) {
            forced.push_back({ "id", fixtureIds.front() });
            // These values differ from the id member: the middle fixture's ident number and the
            // last fixture's name.
            forced.push_back({ "identno", identNos[identNos.size() / 2] });
            forced.push_back({ "name", names.back() });
            forced.push_back({ "xquery", kQueries[0] });
        } else if (g == 1) {
            // Group 0 is pushed onto groupIds before group 1 starts, so front() is the first
            // group, added here as a subgroup.
            forced.push_back({ "id", groupIds.front() });
        }
        for (const auto& m : forced) {
            // The bound is never below forced.size(), so every forced member is added even when
            // count is smaller. For example, count 2 with four forced members still adds all four.
            if (static_cast<int>(used.size()) >= std::max(count, static_cast<int>(forced.size())))
                break;
            used.insert(m);
            xmldb::addToGroup(db, group, m.first, m.second);
            ++summary.members;
        }
        int attempts = 0;
        // The cap of 20 tries per wanted member ends the loop when duplicates keep coming up, so a
        // group may end up with fewer than count members.
        while (static_cast<int>(used.size()) < count && attempts++ < count * 20) {
            std::pair<std::string, std::string> m;
            // Shares: 80 % fixture ids, 5 % subgroups, 5 % ident numbers, 5 % names, 5 % queries.
            const int r = pick(100);
            if (r < 80 || fixtureIds.empty()) {
                // Without fixtures, names and identNos are empty as well, so the loop stops here
                // instead of picking from them.
                if (fixtureIds.empty())
                    break;
                m = { "id", fixtureIds[static_cast<std::size_t>(pick(static_cast<int>(fixtureIds.size())))] };
            } else if (r < 85) {
                // Only groups created earlier can be picked, so no group contains itself or a
                // later group. The skipped draw still counts as an attempt.
                if (groupIds.empty())
                    continue;
                m = { "id", groupIds[static_cast<std::size_t>(pick(static_cast<int>(groupIds.size())))] };
            } else if (r < 90) {
                m = { "identno", identNos[static_cast<std::size_t>(pick(static_cast<int>(identNos.size())))] };
            } else if (r < 95) {
                m = { "name", names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))] };
            } else {
                m = { "xquery", kQueries[pick(static_cast<int>(std::size(kQueries)))] };
            }
            if (!used.insert(m).second)
                continue;
            xmldb::addToGroup(db, group, m.first, m.second);
            ++summary.members;
        }
        // The id is pushed only after filling, so a group cannot be drawn as its own member.
        groupIds.push_back(group->getId());
        ++summary.groups;
    }
    db->commit();
    return summary;
}

} // namespace mdbdemo
