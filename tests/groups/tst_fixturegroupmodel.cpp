/*
 * Tests the tree model of fixture groups: its rows are read from a machine database file, and a
 * fixture list model supplies the fixtures' status icons. init gives every test a new TestDatabase
 * filled by writeGroups, a fake fixture service with one record per fixture, the list model, the
 * tree model read once, and a sorting proxy that is invalidated on each treeChanged, with a
 * QAbstractItemModelTester on both models. cleanup releases these in reverse dependency order.
 * Each operation (insert, add, remove, move, replace a filter) is checked three ways: treeLines
 * against the expected lines, storedGroups against the file read through a new handle, and a fresh
 * model's read of the same file. Failing operations must rethrow, leave exactly one level-2 trace
 * where traced, and leave both file and tree as they were.
 */
#include "FixtureGroupSortFilterProxyModel.h"
#include "FixtureGroupViewModel.h"
#include "FixtureListTestSupport.h"
#include "FixtureViewModel.h"
#include "GroupTestSupport.h"
#include "Quinteluser.h"
#include "TraceCapture.h"
#include "Translations.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTextCodec>
#include <QThreadPool>
#include <QtTest>

#include <functional>
#include <memory>

using Operation = std::function<void(FixtureGroupModel&, TestDatabase&)>;
// QFETCH needs every column type registered as a metatype, so that data rows can carry a
// std::function run on the model and the database.
Q_DECLARE_METATYPE(Operation)

namespace {

// The refusal texts as the model gives them with no language loaded: the untranslated keys, ".txt"
// included, which textsAreTranslated shows turning into German once a language is loaded.
const QString alreadyContained = QStringLiteral("The group already contains this item..txt");
const QString containsItself = QStringLiteral("A group must not contain itself..txt");

// Searches only the top-level rows of column 0, because match without Qt::MatchRecursive stays
// among the siblings of the start index, so member rows are never hit; on the fixture list it
// finds a fixture's row by name. value(0) gives an invalid index when nothing matches.
QModelIndex groupRow(const QAbstractItemModel& model, const QString& name)
{
    const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    return found.value(0);
}

// The member rows hang off column 0 of their group; when the group is not found the parent is
// invalid and the lookup falls to the top level.
QModelIndex memberRow(const QAbstractItemModel& model, const QString& group, int row)
{
    return model.index(row, 0, groupRow(model, group));
}

// The id of a tagged element, or the text itself when it starts with no "#".
QString idOf(const TestDatabase& db, const QString& text)
{
    // Data rows name elements by tag because ids are made anew for each database: "#Gamma" becomes
    // Gamma's id, while "ID-7", "O'Neil & Co" or "" come back unchanged.
    return text.startsWith(QLatin1Char('#')) ? QString::fromStdString(db.id(text.mid(1))) : text;
}

// Every role the tree sets, and the flags, of every cell, one line per row.
QStringList cellLines(const QAbstractItemModel& model, const TestDatabase& db,
                      const QModelIndex& parent = QModelIndex(), int level = 0)
{
    // Compares more than treeLines does: the text, icon, member key and value, member position and
    // flags of each cell, so a re-read that differs in any role or flag from a fresh read shows
    // up.
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex cell = model.index(row, column, parent);
            // One cell reads "text [icon] key=value @position flags"; the flags go in as a number
            // so that any changed flag bit changes the line.
            cells << QStringLiteral("%1 [%2] %3=%4 @%5 %6")
                         .arg(cell.data().toString(), iconName(cell.data(Qt::DecorationRole).value<QIcon>()),
                              cell.data(MemberKeyRole).toString(), cell.data(MemberValueRole).toString(),
                              cell.data(MemberPositionRole).toString())
                         .arg(int(model.flags(cell)));
        }
        // db.readable turns ids back into "#tag", so lines stay equal across runs; each level
        // indents two more spaces.
        lines << db.readable(QString(2 * level, QLatin1Char(' ')) + cells.join(QStringLiteral(" | ")));
        // Depth first: a row's children follow its line directly, and children are sought only
        // under column 0.
        lines << cellLines(model, db, model.index(row, 0, parent), level + 1);
    }
    return lines;
}

QString message(const std::exception& e)
{
    // The refusal texts hold non-ASCII letters, so what() is decoded as UTF-8 to compare with
    // QString literals.
    return QString::fromUtf8(e.what());
}

QStringList failureTraces(const TraceCapture& capture, const TestDatabase& db)
{
    // Only lines of kind Trace at level 2 count; the tests expect one per traced failure and none
    // after a success.
    QStringList lines;
    for (const auto& line : capture.lines()) {
        if (line.kind == quintel::trace::Line::Trace && line.level == 2)
            lines << db.readable(line.text);
    }
    return lines;
}

} // namespace

// Qt runs the private slots in declaration order, each between init and cleanup, so every test
// starts from the database of writeGroups.
class FixtureGroupModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readDataBuildsTheTree();
    void readDataFailureKeepsTheRows();
    void readingAgainGivesTheTreeOfAFreshRead_data();
    void readingAgainGivesTheTreeOfAFreshRead();
    void insertGroupAppendsARow();
    void addItemToGroup_data();
    void addItemToGroup();
    void removeItem_data();
    void removeItem();
    void moveMember_data();
    void moveMember();
    void moveToItsOwnRowStillReloadsTheGroup();
    void statusIconsFollowTheFixtureList();
    void canAddToGroup_data();
    void canAddToGroup();
    void replaceFilter_data();
    void replaceFilter();
    void itemTypeAndMember_data();
    void itemTypeAndMember();
    void itemTypeIgnoresLetterCase();
    void failuresAreTracedAndRethrown_data();
    void failuresAreTracedAndRethrown();
    void treeChangedComesOncePerPassAndNotForIcons();
    void operationsRebuildOnlyTheirGroups_data();
    void operationsRebuildOnlyTheirGroups();
    void membersWithoutRowsKeepTheirPlace_data();
    void membersWithoutRowsKeepTheirPlace();
    void danglingMemberShowsAsMissing();
    void failedSaveLeavesTheTreeAsStored_data();
    void failedSaveLeavesTheTreeAsStored();
    // Last: it switches the language for the rest of the run.
    void textsAreTranslated();

private:
    // Fills the fixture list from the fake service and waits for every record.
    void loadFixtureList();
    // Turns a short text from a data row into an index of the tree, the fixture list or another
    // model.
    QModelIndex locate(const QString& locator) const;
    // The tree of writeGroups with the group's members replaced.
    QStringList treeWith(const QString& group, const QStringList& members) const;
    // Appends to Gamma a member whose id names no element, and returns the id.
    QString addDanglingMember();

    // Its icon table holds the statuses writeGroups stores; tests copy it to expect other icons.
    const ExpectedTree tree_;
    const QList<ExpectedTree::Group> initialMembers_ = { { "Beta", { "Clamp 2", "Clamp 1" } },
                                                         { "Gamma", { "Jig", "Clamp 1" } },
                                                         { "Alpha", { "Vise", "Clamp 1", "Beta", "identno=ID-7" } },
                                                         { "Empty", {} } };
    // Members are built in declaration order, so tree_ and initialMembers_ must stay declared
    // above this line for it to be filled.
    const QStringList initialTree_ = tree_(initialMembers_);
    // What storedGroups gives for the database of writeGroups, group by group in document order.
    const QStringList initialGroups_ = { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                                         "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7", "Empty: " };

    // Held by unique_ptr so init can make them anew and cleanup can destroy them in a set order.
    std::unique_ptr<TestDatabase> db_;
    std::shared_ptr<FakeFixtureService> service_;
    std::unique_ptr<FixtureViewModel> fixtures_;
    std::unique_ptr<FixtureGroupModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
    // The search proxy follows every change, as in the main dialog.
    std::unique_ptr<FixtureGroupSortFilterProxyModel> proxy_;
    // Reports any model rule the proxy breaks while it follows the tree's changes.
    std::unique_ptr<QAbstractItemModelTester> proxyTester_;
    // Gives the "other" locator a row that belongs to neither the tree nor the fixture list;
    // cleanup clears it so each init appends one row again.
    QStandardItemModel otherModel_;
};

void FixtureGroupModelTest::init()
{
    // A new file per test, so no test sees another's changes.
    db_ = std::make_unique<TestDatabase>();
    writeGroups(*db_);
    service_ = std::make_shared<FakeFixtureService>();
    // The same statuses writeGroups stores, so the list's icons and the database's agree until a
    // test changes one.
    const QList<QPair<QString, int>> fixtures = { { "Clamp 1", FixtureStatus::Active },
                                                  { "Clamp 2", FixtureStatus::Inactive },
                                                  { "Vise", FixtureStatus::Broken },
                                                  { "Jig", FixtureStatus::Active } };
    QStringList names;
    for (const auto& [name, status] : fixtures) {
        Fixture record = FakeFixtureService::defaultRecord(name);
        // The tree matches list rows to its fixtures by this uuid; statusIconsFollowTheFixtureList
        // gives a record another uuid to show that a name alone does not match.
        record.uuid = QString::fromStdString(db_->id(name));
        record.status = status;
        service_->setRecord(record);
        names << name;
    }
    service_->setNames(names);
    // The tree model holds a plain pointer to this list, which is why cleanup destroys the model
    // first.
    fixtures_ = std::make_unique<FixtureViewModel>(service_);
    model_ = std::make_unique<FixtureGroupModel>(fixtures_.get());
    // Checks the model's rules after each change and fails the running test on a breach.
    tester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    otherModel_.appendRow(new QStandardItem(QStringLiteral("elsewhere")));
    // The tree is read before the proxy is attached, so the proxy starts from the full tree.
    model_->readData();
    proxy_ = std::make_unique<FixtureGroupSortFilterProxyModel>();
    proxy_->setSourceModel(model_.get());
    // With dynamic sorting off the proxy only re-sorts when treeChanged invalidates it below, as
    // the main dialog does.
    proxy_->setDynamicSortFilter(false);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy_->sort(0, Qt::AscendingOrder);
    connect(model_.get(), &FixtureGroupModel::treeChanged, proxy_.get(), &QSortFilterProxyModel::invalidate);
    proxyTester_ = std::make_unique<QAbstractItemModelTester>(proxy_.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Testers and proxy go before the model they watch, and the model before the list it points to.
void FixtureGroupModelTest::cleanup()
{
    proxyTester_.reset();
    proxy_.reset();
    tester_.reset();
    model_.reset();
    fixtures_.reset();
    // Work still queued on the global thread pool, such as a reload of the fixture list, finishes
    // before the service it was given is released.
    QThreadPool::globalInstance()->waitForDone();
    service_.reset();
    otherModel_.clear();
    // Last, since the models and their data were read from this database.
    db_.reset();
}

void FixtureGroupModelTest::loadFixtureList()
{
    // The reload runs asynchronously, so the list is only full once the poll below succeeds.
    fixtures_->reload();
    // QTRY_VERIFY runs the lambda again, processing events in between, until it is true or times
    // out: the list must reach five rows, one more than init's four fixtures, and each row from 1
    // on must carry its uuid.
    QTRY_VERIFY([this] {
        for (int row = 1; row < fixtures_->rowCount(); ++row) {
            if (fixtures_->fixture(fixtures_->index(row, 0)).uuid.isEmpty())
                return false;
        }
        return fixtures_->rowCount() == 5;
    }());
}

// "group:Alpha", "member:Alpha/2", "fixture:Jig" (a row of the fixture list),
// "other" (a row of another model), or "" for an invalid index.
QModelIndex FixtureGroupModelTest::locate(const QString& locator) const
{
    // Splits at the first ':' only, so "member:Alpha/2" gives kind "member" and "Alpha/2"; an
    // empty or unknown kind gives an invalid index.
    const QString kind = locator.section(QLatin1Char(':'), 0, 0);
    const QString where = locator.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("group"))
        return groupRow(*model_, where);
    if (kind == QLatin1String("member"))
        return memberRow(*model_, where.section(QLatin1Char('/'), 0, 0), where.section(QLatin1Char('/'), 1).toInt());
    if (kind == QLatin1String("fixture"))
        return groupRow(*fixtures_, where);
    if (kind == QLatin1String("other"))
        return otherModel_.index(0, 0);
    return QModelIndex();
}

QStringList FixtureGroupModelTest::treeWith(const QString& group, const QStringList& members) const
{
    // A group name not in initialMembers_ leaves the expected tree as first built.
    QList<ExpectedTree::Group> groups = initialMembers_;
    for (ExpectedTree::Group& entry : groups) {
        if (entry.first == group)
            entry.second = members;
    }
    return tree_(groups);
}

QString FixtureGroupModelTest::addDanglingMember()
{
    // A real fixture is added first because the library only stores members whose ids exist; its
    // id is then swapped for one that names nothing.
    const std::string ghost = db_->fixture("Ghost");
    db_->add(db_->id("Gamma"), "id", ghost);
    db_->commit();
    // The library refuses to store such a member; another program's file may hold one.
    const QString dangling = QStringLiteral("{00000000-0000-4000-8000-00000000dead}");
    // The file is edited directly so Gamma's third member, written as an mdb:value, holds the
    // dangling id; any failure to read or write returns an empty string, which every caller
    // checks.
    QFile file(db_->path());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray document = file.readAll();
    file.close();
    document.replace("<mdb:value>" + QByteArray::fromStdString(ghost) + "</mdb:value>",
                     "<mdb:value>" + dangling.toUtf8() + "</mdb:value>");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document) != document.size())
        return QString();
    file.close();
    // Reopening makes the handle read the edited file rather than what it held before.
    db_->reopen();
    return dangling;
}

void FixtureGroupModelTest::readDataBuildsTheTree()
{
    // The initial tree matches the expected lines built from initialMembers_.
    QCOMPARE(treeLines(*model_, *db_), initialTree_);
    // Four columns: name, UUID, type and an unnamed fourth, which group rows leave empty.
    QCOMPARE(model_->columnCount(), 4);
    QStringList headers;
    for (int column = 0; column < model_->columnCount(); ++column)
        headers << model_->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList { "Name.txt", "UUID.txt", "Type.txt", "" }));

    // Another handle changes the database; reading again replaces every row.
    db_->reopen();
    // Through the new handle Alpha is deleted and Empty gets a filter, so the re-read loses a
    // group and changes another's members.
    xmldb::delRecursive(db_->handle(), db_->get("Alpha"), nullptr);
    db_->add(db_->id("Empty"), "name", "Vise");
    db_->commit();
    // The spy counts how the re-read reports changed cells to views.
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    model_->readData();

    QCOMPARE(
        treeLines(*model_, *db_),
        tree_(
            { { "Beta", { "Clamp 2", "Clamp 1" } }, { "Gamma", { "Jig", "Clamp 1" } }, { "Empty", { "name=Vise" } } }));
    // One signal covers the whole re-read: rows 0 to 2 are the three groups left of four, and
    // columns 0 to 2 the cells that carry text.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model_->index(0, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model_->index(2, 2));
}

void FixtureGroupModelTest::readDataFailureKeepsTheRows()
{
    QFile file(db_->path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An unclosed root element, which the loader refuses with CXmlDB::Exception.
    file.write("<mdb:Database");
    file.close();
    TraceCapture capture;

    QVERIFY_EXCEPTION_THROWN(model_->readData(), CXmlDB::Exception);

    // The failed read keeps the rows it had, and reports the failure as exactly one trace before
    // rethrowing.
    QCOMPARE(treeLines(*model_, *db_), initialTree_);
    const QStringList traces = failureTraces(capture, *db_);
    QCOMPARE(traces.size(), 1);
    QVERIFY2(traces.at(0).startsWith("An exception occured while reading the model: Quintel Exception - "),
             qPrintable(traces.at(0)));
}

void FixtureGroupModelTest::readingAgainGivesTheTreeOfAFreshRead_data()
{
    using Status = CCncDB_Elem::mixin::MachineComponent;
    // Each row changes the database through another handle after the model was read; the test then
    // checks that reading again matches a fresh model.
    QTest::addColumn<Operation>("change");

    const auto group = [](TestDatabase& db, const QString& tag) { return db.get(tag); };
    QTest::newRow("nothing changed") << Operation([](FixtureGroupModel&, TestDatabase&) {});
    QTest::newRow("fixture member becomes a filter") << Operation([group](FixtureGroupModel&, TestDatabase& db) {
        // Beta's first member, Clamp 2, becomes the filter name=Clamp*.
        xmldb::updateGroupMember(db.handle(), group(db, "Beta"), 0, "name", "Clamp*");
    });
    QTest::newRow("filter becomes a group member") << Operation([group](FixtureGroupModel&, TestDatabase& db) {
        // Alpha's identno filter at position 3 becomes a member naming Gamma.
        xmldb::updateGroupMember(db.handle(), group(db, "Alpha"), 3, "id", db.id("Gamma"));
    });
    QTest::newRow("status and name of a fixture") << Operation([](FixtureGroupModel&, TestDatabase& db) {
        xmldb::FixtureData data = xmldb::fixtureData(db.get("Clamp 1"));
        data.status = Status::status_broken();
        // Quotes, non-ASCII letters and markup in a name must be shown as stored.
        data.name = "Clamp 1 \"Größe\" <b>";
        xmldb::updateFixture(db.handle(), db.get("Clamp 1"), data);
    });
    QTest::newRow("members move, go and come") << Operation([group](FixtureGroupModel&, TestDatabase& db) {
        // Alpha's places 0 and 2 swap, Gamma loses Jig, and the empty group gets a fixture and a
        // query filter.
        xmldb::swapGroupMembers(db.handle(), group(db, "Alpha"), 0, 2);
        xmldb::removeFromGroup(db.handle(), group(db, "Gamma"), 0);
        db.add(db.id("Empty"), "id", db.id("Jig"));
        db.add(db.id("Empty"), "xquery", "//fixture");
    });
    QTest::newRow("first group goes") << Operation([group](FixtureGroupModel&, TestDatabase& db) {
        xmldb::delRecursive(db.handle(), group(db, "Beta"), nullptr);
    });
    QTest::newRow("groups replaced by others") << Operation([](FixtureGroupModel&, TestDatabase& db) {
        for (const char* tag : { "Beta", "Gamma", "Alpha", "Empty" })
            xmldb::delRecursive(db.handle(), db.get(tag), nullptr);
        db.group("Omega");
        db.add(db.id("Omega"), "xquery", "//fixture");
        db.add(db.id("Omega"), "id", db.id("Clamp 2"));
    });
    QTest::newRow("every group goes") << Operation([](FixtureGroupModel&, TestDatabase& db) {
        for (const char* tag : { "Beta", "Gamma", "Alpha", "Empty" })
            xmldb::delRecursive(db.handle(), db.get(tag), nullptr);
    });
    // Changes nothing here; the test body adds the dangling member when it sees this row's tag.
    QTest::newRow("member names no element") << Operation([](FixtureGroupModel&, TestDatabase&) {});
}

void FixtureGroupModelTest::readingAgainGivesTheTreeOfAFreshRead()
{
    QFETCH(Operation, change);
    // A row the user's operations put in the tree in the meantime is read again as well.
    model_->insertGroup(QStringLiteral("Added"));
    // The dangling member needs the file rewritten, which addDanglingMember does itself before the
    // other handle opens.
    if (QByteArray(QTest::currentDataTag()) == "member names no element")
        QVERIFY(!addDanglingMember().isEmpty());
    // The change runs on a new handle, as another program's would, and is committed before the
    // model reads.
    db_->reopen();
    change(*model_, *db_);
    db_->commit();

    model_->readData();

    // A model built fresh from the same file and list gives the expected result of a first read.
    FixtureGroupModel fresh(fixtures_.get());
    fresh.readData();
    // Every role and flag must match, so rows kept from before the re-read may not carry stale
    // data.
    QCOMPARE(cellLines(*model_, *db_), cellLines(fresh, *db_));
    QCOMPARE(model_->columnCount(), 4);
}

void FixtureGroupModelTest::insertGroupAppendsARow()
{
    model_->insertGroup(QStringLiteral("Operator's Größe"));

    // The new group's id is made at insert, so it is read back from the UUID column of row 4, the
    // row after the four groups.
    const QString id = model_->index(4, 1).data().toString();
    // The new group is appended last, with no members and an empty fourth column.
    QCOMPARE(treeLines(*model_, *db_).mid(initialTree_.size()),
             QStringList { "Operator's Größe [fixture_group] | " + id + " | group |  | id=" + id });
    // It is stored after the existing groups as well.
    QCOMPARE(storedGroups(*db_), initialGroups_ + QStringList { "Operator's Größe: " });
}

void FixtureGroupModelTest::addItemToGroup_data()
{
    // A row either succeeds, giving the stored position of the new member and the group's expected
    // members, or names the refusal, with no members.
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("members");

    QTest::newRow("fixture") << "Gamma"
                             << "id"
                             << "#Vise" << 2 << "" << QStringList { "Jig", "Clamp 1", "Vise" };
    QTest::newRow("subgroup") << "Gamma"
                              << "id"
                              << "#Alpha" << 2 << "" << QStringList { "Jig", "Clamp 1", "Alpha" };
    QTest::newRow("filter") << "Empty"
                            << "name"
                            << "O'Neil & Co" << 0 << "" << QStringList { "name=O'Neil & Co" };
    // Alpha holds identno=ID-7, but name=ID-7 is another member, so it is appended at position 4.
    QTest::newRow("same value, other key")
        << "Alpha"
        << "name"
        << "ID-7" << 4 << "" << QStringList { "Vise", "Clamp 1", "Beta", "identno=ID-7", "name=ID-7" };
    QTest::newRow("fixture twice") << "Beta"
                                   << "id"
                                   << "#Clamp 1" << -1 << alreadyContained << QStringList();
    QTest::newRow("filter twice") << "Alpha"
                                  << "identno"
                                  << "ID-7" << -1 << alreadyContained << QStringList();
    QTest::newRow("group into itself") << "Gamma"
                                       << "id"
                                       << "#Gamma" << -1 << containsItself << QStringList();
    // The group's own id is refused as a value under any key, not only under "id".
    QTest::newRow("own id under a filter key") << "Gamma"
                                               << "name"
                                               << "#Gamma" << -1 << containsItself << QStringList();
    // A fixture passed as the group fails in the library's cast, and that message is rethrown as
    // it stands.
    QTest::newRow("id of a fixture as the group")
        << "Vise"
        << "id"
        << "#Jig" << -1
        << "Quintel Exception - Vise - bad cast to CCncDB_Elem::group Pointer - Type is: CCncDB_Elem::fixture"
        << QStringList();
}

void FixtureGroupModelTest::addItemToGroup()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, position);
    QFETCH(QString, error);
    QFETCH(QStringList, members);
    // The group is passed by id, the same way the model's callers pass it.
    const QString groupId = idOf(*db_, "#" + group);
    // The capture must exist before the call to see the trace the failure leaves.
    TraceCapture capture;

    if (!error.isEmpty()) {
        try {
            model_->addItemToGroup(groupId, key, idOf(*db_, value));
            QFAIL("The member was added.");
        } catch (const std::exception& e) {
            QCOMPARE(message(e), error);
        }
        // The trace names key, value and group; readable turns the ids in it back into "#tag", so
        // the data row's own texts fit.
        QCOMPARE(failureTraces(capture, *db_),
                 QStringList { QStringLiteral("An exception occured while adding key \"%1\" with value \"%2\" to group "
                                              "with id \"#%3\" : %4")
                                   .arg(key, value, group, error) });
        // A refused member is neither stored nor shown.
        QCOMPARE(storedGroups(*db_), initialGroups_);
        QCOMPARE(treeLines(*model_, *db_), initialTree_);
        return;
    }

    // On success the return value is the stored position of the new member.
    QCOMPARE(model_->addItemToGroup(groupId, key, idOf(*db_, value)), position);
    // The items stay as they were until the caller rebuilds the group's row.
    QCOMPARE(treeLines(*model_, *db_), initialTree_);
    // Reloading works from any column of the group's row; here the type column is given.
    model_->reloadGroup(groupRow(*model_, group).siblingAtColumn(2));

    QCOMPARE(treeLines(*model_, *db_), treeWith(group, members));
    // A model read without a fixture list must show the same tree, icons taken from the database.
    FixtureGroupModel reread(nullptr);
    reread.readData();
    QCOMPARE(treeLines(reread, *db_), treeWith(group, members));
    // A successful add leaves no failure trace.
    QCOMPARE(failureTraces(capture, *db_), QStringList());
}

void FixtureGroupModelTest::removeItem_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("tree");

    // Removing Alpha's row 1 takes Clamp 1 out of Alpha only; Beta and Gamma keep theirs.
    QTest::newRow("fixture member") << Operation(
        [](FixtureGroupModel& model, TestDatabase&) { model.removeItem(memberRow(model, "Alpha", 1)); })
                                    << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                                                     "Alpha: #Vise, #Beta, identno=ID-7", "Empty: " }
                                    << treeWith("Alpha", { "Vise", "Beta", "identno=ID-7" });
    QTest::newRow("filter member, by its type column")
        << Operation([](FixtureGroupModel& model, TestDatabase&) {
               // A member can be named by its type column as well as by its name.
               model.removeItem(memberRow(model, "Alpha", 3).siblingAtColumn(2));
           })
        << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1", "Alpha: #Vise, #Clamp 1, #Beta",
                         "Empty: " }
        << treeWith("Alpha", { "Vise", "Clamp 1", "Beta" });
    // Deleting a group also takes it out of the groups that list it.
    QTest::newRow("group") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // Deleting Beta also removes it from Alpha, which listed it at position 2.
        model.removeItem(groupRow(model, "Beta"));
    }) << QStringList { "Gamma: #Jig, #Clamp 1", "Alpha: #Vise, #Clamp 1, identno=ID-7", "Empty: " }
                           << tree_({ { "Gamma", { "Jig", "Clamp 1" } },
                                      { "Alpha", { "Vise", "Clamp 1", "identno=ID-7" } },
                                      { "Empty", {} } });
    QTest::newRow("invalid index") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // An invalid index changes nothing, stored or shown.
        model.removeItem(QModelIndex());
    }) << initialGroups_ << initialTree_;
    QTest::newRow("member of a row without an id") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // A row appended straight to the model, with no id, and a child under it: removing the
        // child changes nothing stored, and the loose row is removed after so the tree can match
        // the initial one.
        auto* loose = new QStandardItem(QStringLiteral("Loose"));
        loose->appendRow(new QStandardItem(QStringLiteral("Orphan")));
        model.appendRow(loose);
        model.removeItem(model.index(0, 0, model.indexFromItem(loose)));
        model.removeRow(loose->row());
    }) << initialGroups_ << initialTree_;
}

void FixtureGroupModelTest::removeItem()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, tree);

    // Each operation runs on the model alone; the file and the tree are compared afterwards.
    operation(*model_, *db_);

    QCOMPARE(treeLines(*model_, *db_), tree);
    QCOMPARE(storedGroups(*db_), groups);
}

void FixtureGroupModelTest::moveMember_data()
{
    // targetPosition is the member's place in the target group after the move; a refusal row gives
    // the start of the expected message and keeps the initial groups.
    QTest::addColumn<QString>("sourceGroup");
    QTest::addColumn<int>("sourceRow");
    QTest::addColumn<QString>("targetGroup");
    QTest::addColumn<int>("targetPosition");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("down within a group") << "Alpha" << 0 << "Alpha" << 2 << ""
                                         << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                                                          "Alpha: #Clamp 1, #Beta, #Vise, identno=ID-7", "Empty: " };
    // Alpha's row 3, the identno filter, moved to place 0 pushes the others one place down.
    QTest::newRow("up within a group") << "Alpha" << 3 << "Alpha" << 0 << ""
                                       << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                                                        "Alpha: identno=ID-7, #Vise, #Clamp 1, #Beta", "Empty: " };
    QTest::newRow("into another group, first place")
        << "Beta" << 0 << "Gamma" << 0 << ""
        << QStringList { "Beta: #Clamp 1", "Gamma: #Clamp 2, #Jig, #Clamp 1",
                         "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7", "Empty: " };
    // Clamp 2 leaves Beta and takes place 2 in Alpha, before Beta and the filter.
    QTest::newRow("into another group, middle")
        << "Beta" << 0 << "Alpha" << 2 << ""
        << QStringList { "Beta: #Clamp 1", "Gamma: #Jig, #Clamp 1",
                         "Alpha: #Vise, #Clamp 1, #Clamp 2, #Beta, identno=ID-7", "Empty: " };
    // Alpha holds four members, so place 4 appends Jig.
    QTest::newRow("into another group, last place")
        << "Gamma" << 0 << "Alpha" << 4 << ""
        << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Clamp 1",
                         "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7, #Jig", "Empty: " };
    QTest::newRow("a filter into an empty group")
        << "Alpha" << 3 << "Empty" << 0 << ""
        << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1", "Alpha: #Vise, #Clamp 1, #Beta",
                         "Empty: identno=ID-7" };
    // The member already left its group when the target refuses it: the
    // rollback puts it back.
    QTest::newRow("refused, the target holds it") << "Beta" << 1 << "Alpha" << 0 << alreadyContained << initialGroups_;
    // Alpha's row 2 is Beta, and Beta may not contain itself.
    QTest::newRow("refused, a group into itself") << "Alpha" << 2 << "Beta" << 0 << containsItself << initialGroups_;
    // Gamma holds two members, so place 5 lies beyond its end and the library refuses it.
    QTest::newRow("refused, beyond the last place")
        << "Beta" << 0 << "Gamma" << 5 << "Quintel Exception - " << initialGroups_;
}

void FixtureGroupModelTest::moveMember()
{
    QFETCH(QString, sourceGroup);
    QFETCH(int, sourceRow);
    QFETCH(QString, targetGroup);
    QFETCH(int, targetPosition);
    QFETCH(QString, error);
    QFETCH(QStringList, groups);
    // The moved member's text is read before the move changes the rows.
    const QString moved = memberRow(*model_, sourceGroup, sourceRow).data().toString();
    TraceCapture capture;

    if (error.isEmpty()) {
        // The move returns the member's new index: same text, under the target group, at the
        // target place, which here equals the row since every member has a row.
        const QModelIndex result = model_->moveMember(memberRow(*model_, sourceGroup, sourceRow),
                                                      groupRow(*model_, targetGroup), targetPosition);
        QCOMPARE(result.data().toString(), moved);
        QCOMPARE(result.parent().data().toString(), targetGroup);
        QCOMPARE(result.row(), targetPosition);
    } else {
        try {
            model_->moveMember(memberRow(*model_, sourceGroup, sourceRow), groupRow(*model_, targetGroup),
                               targetPosition);
            QFAIL("The member was moved.");
        } catch (const std::exception& e) {
            // Only the start is compared, since the library's message goes on after it.
            QVERIFY2(message(e).startsWith(error), e.what());
        }
        // A refused move shows the tree as it was, the member back in its source group.
        QCOMPARE(treeLines(*model_, *db_), initialTree_);
    }

    QCOMPARE(storedGroups(*db_), groups);
    // The tree shows what is stored.
    FixtureGroupModel reread(nullptr);
    // The model's tree is compared to a fresh read of the stored groups.
    reread.readData();
    QCOMPARE(treeLines(*model_, *db_), treeLines(reread, *db_));
    // Refused moves are thrown without a failure trace.
    QCOMPARE(failureTraces(capture, *db_), QStringList());
}

void FixtureGroupModelTest::moveToItsOwnRowStillReloadsTheGroup()
{
    // Another handle adds a filter to Alpha that the model has not read.
    db_->reopen();
    db_->add(db_->id("Alpha"), "name", "Vise");
    db_->commit();

    // Clamp 1 moved to its own place still reloads Alpha, so the filter added elsewhere shows as
    // row 4.
    const QModelIndex result = model_->moveMember(memberRow(*model_, "Alpha", 1), groupRow(*model_, "Alpha"), 1);

    QCOMPARE(result, memberRow(*model_, "Alpha", 1));
    QCOMPARE(treeLines(*model_, *db_), treeWith("Alpha", { "Vise", "Clamp 1", "Beta", "identno=ID-7", "name=Vise" }));
}

void FixtureGroupModelTest::statusIconsFollowTheFixtureList()
{
    // A group named like a fixture, listed in Gamma: its rows are no fixture rows.
    const std::string jigGroup = db_->group("Jig", "Jig group");
    // Gamma lists a group named Jig, tagged "Jig group", beside the fixture Jig; the group's rows
    // must keep the group icon whatever Jig's status.
    db_->add(db_->id("Gamma"), "id", jigGroup);
    db_->commit();
    model_->readData();
    // The Jig group shows last under Gamma, just above Alpha's line, and as a top-level row after
    // Empty, with the empty fourth column of group rows.
    const auto withJigGroup = [](QStringList tree) {
        const QString line = "Jig [fixture_group] | #Jig group | group";
        tree.insert(tree.indexOf(QRegularExpression("Alpha .*")), "  " + line + " | id=#Jig group");
        tree << line + " |  | id=#Jig group";
        return tree;
    };
    // The list's Clamp 2 is another fixture of the same name.
    Fixture otherClamp = service_->getFixtureInfo(QStringLiteral("Clamp 2"));
    // A record with Clamp 2's name but another uuid and status broken; the tree's Clamp 2 keeps
    // its inactive icon because it matches by uuid.
    otherClamp.uuid = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
    otherClamp.status = FixtureStatus::Broken;
    service_->setRecord(otherClamp);
    Fixture jig = service_->getFixtureInfo(QStringLiteral("Jig"));
    // Jig's status in the list differs from the database's, so the fixture Jig shows undefined
    // once the list reports.
    jig.status = FixtureStatus::Undefined;
    service_->setRecord(jig);
    // The tree follows changes of the list's cells through this slot.
    connect(fixtures_.get(), &QAbstractItemModel::dataChanged, model_.get(), &FixtureGroupModel::updateFixtureItem);

    // Loading the list reports each record, which sets the tree's icons.
    loadFixtureList();

    ExpectedTree expected = tree_;
    expected.icons.insert(QStringLiteral("Jig"), QStringLiteral("status_undefined"));
    QCOMPARE(treeLines(*model_, *db_), withJigGroup(expected(initialMembers_)));

    // Rows rebuilt by a move are found.
    const QModelIndex vise = groupRow(*fixtures_, "Vise").siblingAtColumn(FixtureViewModel::StatusColumn);
    // The status cell of Vise is taken from the list before the move, and the status is changed
    // after the move rebuilt the rows.
    model_->moveMember(memberRow(*model_, "Alpha", 0), groupRow(*model_, "Empty"), 0);
    QVERIFY(fixtures_->setData(vise, FixtureStatus::Inactive));

    expected.icons.insert(QStringLiteral("Vise"), QStringLiteral("status_inactive"));
    const QList<ExpectedTree::Group> moved = { { "Beta", { "Clamp 2", "Clamp 1" } },
                                               { "Gamma", { "Jig", "Clamp 1" } },
                                               { "Alpha", { "Clamp 1", "Beta", "identno=ID-7" } },
                                               { "Empty", { "Vise" } } };
    QCOMPARE(treeLines(*model_, *db_), withJigGroup(expected(moved)));

    // So are rows of a full read, which shows the database's statuses until
    // the list reports again.
    const QModelIndex clamp = groupRow(*fixtures_, "Clamp 1").siblingAtColumn(FixtureViewModel::StatusColumn);
    // A full read goes back to the database statuses: Jig active and Vise broken again, until the
    // list's next change to Clamp 1.
    model_->readData();
    QVERIFY(fixtures_->setData(clamp, FixtureStatus::Broken));

    expected = tree_;
    expected.icons.insert(QStringLiteral("Clamp 1"), QStringLiteral("status_broken"));
    QCOMPARE(treeLines(*model_, *db_), withJigGroup(expected(moved)));

    // So are rows that come after a lookup, as they do while the tree loads.
    QStandardItem* empty = model_->itemFromIndex(groupRow(*model_, "Empty"));
    // A fixture row appended after the lookups, as rows are while the tree loads, gets its icon
    // once the list reports Jig's status.
    empty->appendRow({ new QStandardItem(jig.name), new QStandardItem(jig.uuid), new QStandardItem("fixture") });
    QVERIFY(fixtures_->setData(groupRow(*fixtures_, "Jig").siblingAtColumn(FixtureViewModel::StatusColumn),
                               FixtureStatus::Active));
    QCOMPARE(iconName(empty->child(empty->rowCount() - 1)->icon()), QStringLiteral("status_active"));
}

void FixtureGroupModelTest::canAddToGroup_data()
{
    // Locators as locate reads them: a member row as target stands for its group.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("no item") << ""
                             << "group:Alpha" << false;
    QTest::newRow("no target") << "fixture:Jig"
                               << "" << false;
    QTest::newRow("the target itself") << "group:Alpha"
                                       << "group:Alpha" << false;
    // An empty group takes a fixture from the list, and also a row of another model, which Alpha
    // refuses below.
    QTest::newRow("empty group, a fixture") << "fixture:Clamp 1"
                                            << "group:Empty" << true;
    QTest::newRow("empty group, a row of another model") << "other"
                                                         << "group:Empty" << true;
    // Alpha's row 3 is a filter, so the target is Alpha, which already holds Clamp 1.
    QTest::newRow("listed fixture, held") << "fixture:Clamp 1"
                                          << "member:Alpha/3" << false;
    QTest::newRow("listed fixture, not held") << "fixture:Jig"
                                              << "group:Alpha" << true;
    QTest::newRow("fixture row, held") << "member:Beta/1"
                                       << "group:Alpha" << false;
    // Beta's row 0 is Clamp 2, which Alpha does not hold.
    QTest::newRow("fixture row, not held") << "member:Beta/0"
                                           << "member:Alpha/0" << true;
    QTest::newRow("group, held") << "group:Beta"
                                 << "group:Alpha" << false;
    QTest::newRow("group, not held") << "group:Gamma"
                                     << "group:Alpha" << true;
    // A filter held by its own group is refused; onto Beta it is allowed.
    QTest::newRow("filter, held") << "member:Alpha/3"
                                  << "member:Alpha/0" << false;
    QTest::newRow("filter, not held") << "member:Alpha/3"
                                      << "group:Beta" << true;
    QTest::newRow("row of another model") << "other"
                                          << "group:Alpha" << false;
}

void FixtureGroupModelTest::canAddToGroup()
{
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(bool, allowed);
    // The list must be full, so "fixture:" locators find rows that carry their uuids.
    loadFixtureList();

    QCOMPARE(model_->canAddToGroup(locate(item), locate(target)), allowed);
}

void FixtureGroupModelTest::replaceFilter_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("replaced");

    // A query string with a doubled quote and an ampersand, stored and shown as given.
    const QString query = "$qdoc//mdb:Element[mdb:name='O''Neil & Co']";
    QTest::newRow("by name") << "member:Alpha/3"
                             << "name"
                             << "Vise"
                             << "name=Vise";
    QTest::newRow("by query") << "member:Alpha/3"
                              << "xquery" << query << "xquery=" + query;
    // A key of "id" does not replace the filter: Alpha keeps identno=ID-7.
    QTest::newRow("key id") << "member:Alpha/3"
                            << "id"
                            << "#Jig"
                            << "identno=ID-7";
    // An empty value leaves the filter as it was, as does an invalid index below.
    QTest::newRow("empty value") << "member:Alpha/3"
                                 << "identno"
                                 << ""
                                 << "identno=ID-7";
    QTest::newRow("invalid index") << ""
                                   << "name"
                                   << "Vise"
                                   << "identno=ID-7";
}

void FixtureGroupModelTest::replaceFilter()
{
    QFETCH(QString, locator);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, replaced);

    // The value goes through idOf, so "#Jig" becomes Jig's id.
    model_->replaceFilter(locate(locator), { key.toStdString(), idOf(*db_, value).toStdString() });

    QCOMPARE(treeLines(*model_, *db_), treeWith("Alpha", { "Vise", "Clamp 1", "Beta", replaced }));
    // Alpha is the third stored group, so it is entry 2.
    QCOMPARE(storedGroups(*db_).at(2), "Alpha: #Vise, #Clamp 1, #Beta, " + replaced);
}

void FixtureGroupModelTest::itemTypeAndMember_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("group");
    QTest::addColumn<Qt::ItemFlags>("flags");

    // Rows are never edited in place: every change goes through the database.
    const Qt::ItemFlags row = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Member rows never have children; group rows may.
    const Qt::ItemFlags member = row | Qt::ItemNeverHasChildren;
    QTest::newRow("group") << "group:Alpha" << int(FixtureGroupModel::GroupItem) << "id=#Alpha"
                           << "#Alpha" << row;
    QTest::newRow("fixture member") << "member:Alpha/0" << int(FixtureGroupModel::FixtureItem) << "id=#Vise"
                                    << "#Alpha" << member;
    QTest::newRow("filter member") << "member:Alpha/3" << int(FixtureGroupModel::FilterItem) << "identno=ID-7"
                                   << "#Alpha" << member;
    // A group listed as a member has the group type, like a top-level group.
    QTest::newRow("subgroup member") << "member:Alpha/2" << int(FixtureGroupModel::GroupItem) << "id=#Beta"
                                     << "#Alpha" << member;
    // An invalid index is of no type and no group, with an empty key and value, and takes only
    // drops.
    QTest::newRow("invalid index") << "" << int(FixtureGroupModel::OtherItem) << "="
                                   << "" << Qt::ItemFlags(Qt::ItemIsDropEnabled);
}

void FixtureGroupModelTest::itemTypeAndMember()
{
    QFETCH(QString, locator);
    QFETCH(int, type);
    QFETCH(QString, member);
    QFETCH(QString, group);
    QFETCH(Qt::ItemFlags, flags);
    const QModelIndex index = locate(locator);

    // The name column and the type column of a row must give the same answers.
    for (const QModelIndex& cell : { index, index.siblingAtColumn(2) }) {
        QCOMPARE(model_->flags(cell), flags);
        QCOMPARE(int(FixtureGroupModel::itemType(cell)), type);
        const FixtureGroupModel::Member pair = FixtureGroupModel::itemMember(cell);
        QCOMPARE(db_->readable(QString::fromStdString(pair.first + "=" + pair.second)), member);
        QCOMPARE(db_->readable(model_->groupIdOf(cell)), group);
        // Both group and member cells lead to Alpha's top-level row, compared in column 0.
        QCOMPARE(model_->topLevelIndex(cell).siblingAtColumn(0),
                 index.isValid() ? groupRow(*model_, "Alpha") : QModelIndex());
    }
}

void FixtureGroupModelTest::itemTypeIgnoresLetterCase()
{
    QStandardItemModel model;
    // The type is read from the text of column 2 whatever its letter case; "media" and an empty
    // text give OtherItem.
    const QStringList types = { "FILTER", "Group", "fiXture", "media", "" };
    for (const QString& type : types)
        model.appendRow({ new QStandardItem(), new QStandardItem(), new QStandardItem(type) });

    QList<int> found;
    for (int row = 0; row < model.rowCount(); ++row)
        found << FixtureGroupModel::itemType(model.index(row, 0));
    QCOMPARE(found,
             (QList<int> { FixtureGroupModel::FilterItem, FixtureGroupModel::GroupItem, FixtureGroupModel::FixtureItem,
                           FixtureGroupModel::OtherItem, FixtureGroupModel::OtherItem }));
}

void FixtureGroupModelTest::failuresAreTracedAndRethrown_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("trace");

    QTest::newRow("insertGroup") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // A group name with a control character is refused by the library; the trace shows the
        // name as given.
        model.insertGroup(QStringLiteral("Bell\x07"));
    }) << "An exception occured while adding a new group \"Bell\x07\": Quintel Exception - ";
    QTest::newRow("removeItem, group")
        << Operation([](FixtureGroupModel& model, TestDatabase& db) {
               // Each row deletes or changes through another handle what the model's rows still
               // show, so the operation meets a database that no longer agrees with the tree.
               db.reopen();
               xmldb::delRecursive(db.handle(), db.get("Gamma"), nullptr);
               db.commit();
               model.removeItem(groupRow(model, "Gamma"));
           })
        << "An exception occured while removing group with uuid \"#Gamma\" : \"Gamma\" was deleted by another user or "
           "program. Nothing was saved..txt";
    QTest::newRow("removeItem, member")
        << Operation([](FixtureGroupModel& model, TestDatabase& db) {
               db.reopen();
               xmldb::removeFromGroup(db.handle(), db.get("Alpha"), 3);
               db.commit();
               // Alpha's position 3 was removed elsewhere, so the model's row 3 names a member
               // that is gone.
               model.removeItem(memberRow(model, "Alpha", 3));
           })
        << "An exception occured while removing element \"3\" from group with uuid \"#Alpha\" : The group no longer "
           "holds this item..txt";
    QTest::newRow("replaceFilter")
        << Operation([](FixtureGroupModel& model, TestDatabase& db) {
               db.reopen();
               xmldb::delRecursive(db.handle(), db.get("Alpha"), nullptr);
               db.commit();
               model.replaceFilter(memberRow(model, "Alpha", 3), { "name", "Bäcker's" });
           })
        << "An exception occured replacing the filter name with Bäcker's : \"Alpha\" was deleted by another user or "
           "program. Nothing was saved..txt";
}

void FixtureGroupModelTest::failuresAreTracedAndRethrown()
{
    QFETCH(Operation, operation);
    QFETCH(QString, trace);
    TraceCapture capture;

    // The failure is rethrown to the caller after it is traced.
    QVERIFY_EXCEPTION_THROWN(operation(*model_, *db_), std::exception);

    const QStringList traces = failureTraces(capture, *db_);
    QCOMPARE(traces.size(), 1);
    // Only the start is compared, since the trace may go on after the message.
    QVERIFY2(traces.at(0).startsWith(trace), qPrintable(traces.at(0)));
}

void FixtureGroupModelTest::treeChangedComesOncePerPassAndNotForIcons()
{
    loadFixtureList();
    // Signals still pending from the list's loading are delivered before the spy starts counting.
    QCoreApplication::processEvents();
    QSignalSpy treeChanged(model_.get(), &FixtureGroupModel::treeChanged);
    connect(fixtures_.get(), &QAbstractItemModel::dataChanged, model_.get(), &FixtureGroupModel::updateFixtureItem);

    // Status icons alone leave the tree's shape and texts as they were.
    for (const char* name : { "Clamp 1", "Vise", "Jig" })
        fixtures_->setData(groupRow(*fixtures_, name).siblingAtColumn(FixtureViewModel::StatusColumn),
                           int(FixtureStatus::Inactive));
    // Icon changes alone do not count as a change of the tree.
    QCoreApplication::processEvents();
    QCOMPARE(treeChanged.count(), 0);
    // Icons are compared through their images, since QIcon objects have no value equality.
    QCOMPARE(memberRow(*model_, "Alpha", 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(),
             QIcon(":/symbols/status_inactive").pixmap(16).toImage());

    // Three operations in a row, all before the event loop runs again.
    model_->insertGroup(QStringLiteral("Delta"));
    model_->moveMember(memberRow(*model_, "Beta", 0), groupRow(*model_, "Delta"), 0);
    model_->replaceFilter(memberRow(*model_, "Alpha", 3), { "name", "Vise" });
    // treeChanged is delayed to the event loop, so none has come yet.
    QCOMPARE(treeChanged.count(), 0);
    // The three operations give one signal together.
    QTRY_COMPARE(treeChanged.count(), 1);
    QCoreApplication::processEvents();
    // No second signal follows once the events are processed.
    QCOMPARE(treeChanged.count(), 1);

    // A full read is a pass of its own and gives one more signal.
    model_->readData();
    QTRY_COMPARE(treeChanged.count(), 2);
}

void FixtureGroupModelTest::operationsRebuildOnlyTheirGroups_data()
{
    QTest::addColumn<Operation>("operation");
    // The names of the groups treeChanged reports, sorted by name.
    QTest::addColumn<QStringList>("changed");
    // Rows ("member:Group/row" or "group:Group") that keep their items.
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("remove a member") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // Alpha's rows 0, 2 and 3 keep their items though their rows shift, and the other groups'
        // rows are left alone.
        model.removeItem(memberRow(model, "Alpha", 1));
    }) << QStringList { "Alpha" }
                                     << QStringList { "group:Alpha",    "member:Alpha/0", "member:Alpha/2",
                                                      "member:Alpha/3", "group:Beta",     "member:Beta/0",
                                                      "member:Beta/1",  "member:Gamma/1" };
    QTest::newRow("move within a group") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // A move within Alpha keeps every one of its member items.
        model.moveMember(memberRow(model, "Alpha", 0), groupRow(model, "Alpha"), 1);
    }) << QStringList { "Alpha" } << QStringList { "group:Alpha",    "member:Alpha/0", "member:Alpha/1",
                                                   "member:Alpha/2", "member:Alpha/3", "member:Beta/0",
                                                   "member:Gamma/1" };
    QTest::newRow("move into another group")
        << Operation([](FixtureGroupModel& model, TestDatabase&) {
               // Clamp 1 goes from Beta to Empty; Beta and Empty are reported, while Gamma's and
               // Alpha's Clamp 1 rows keep their items.
               model.moveMember(memberRow(model, "Beta", 1), groupRow(model, "Empty"), 0);
           })
        << QStringList { "Beta", "Empty" }
        << QStringList { "member:Beta/0", "group:Empty", "member:Gamma/0", "member:Alpha/1" };
    QTest::newRow("add") << Operation([](FixtureGroupModel& model, TestDatabase& db) {
        model.addItemToGroup(idOf(db, "#Gamma"), "id", idOf(db, "#Vise"));
        // The add only shows once the group is reloaded, which reports Gamma alone.
        model.reloadGroup(groupRow(model, "Gamma"));
    }) << QStringList { "Gamma" }
                         << QStringList { "group:Gamma", "member:Gamma/0", "member:Gamma/1", "member:Beta/1" };
    // Deleting Beta also takes it out of Alpha.
    QTest::newRow("delete a group") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // Beta's own row is gone, so only Alpha, which listed it, is reported.
        model.removeItem(groupRow(model, "Beta"));
    }) << QStringList { "Alpha" } << QStringList { "group:Alpha",    "member:Alpha/0", "member:Alpha/1",
                                                   "member:Alpha/3", "group:Gamma",    "member:Gamma/0" };
}

void FixtureGroupModelTest::operationsRebuildOnlyTheirGroups()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, kept);
    // Pending signals are delivered before the rows are recorded and the spy starts.
    QCoreApplication::processEvents();
    // A persistent index follows its row when rows shift; the item pointer tells whether the row
    // was rebuilt.
    QList<QPair<QPersistentModelIndex, const QStandardItem*>> rows;
    for (const QString& locator : kept)
        rows.append({ locate(locator), model_->itemFromIndex(locate(locator)) });
    QSignalSpy treeChanged(model_.get(), &FixtureGroupModel::treeChanged);

    operation(*model_, *db_);

    FixtureGroupModel reread(nullptr);
    reread.readData();
    QCOMPARE(treeLines(*model_, *db_), treeLines(reread, *db_));
    for (int row = 0; row < rows.size(); ++row) {
        // The row must still exist after the operation, wherever it moved.
        QVERIFY2(rows.at(row).first.isValid(), qPrintable(kept.at(row)));
        // The same item object means the row was kept, not built anew.
        QVERIFY2(model_->itemFromIndex(rows.at(row).first) == rows.at(row).second, qPrintable(kept.at(row)));
    }
    // One signal for the whole operation.
    QTRY_COMPARE(treeChanged.count(), 1);
    QStringList reported;
    // The signal carries the rebuilt groups as persistent indexes; their texts are compared as
    // names.
    for (const QPersistentModelIndex& group :
         treeChanged.constFirst().constFirst().value<QList<QPersistentModelIndex>>())
        reported << group.data().toString();
    // The order of the reported groups is not fixed, so they are sorted first.
    reported.sort();
    QCOMPARE(reported, changed);
}

void FixtureGroupModelTest::textsAreTranslated()
{
    // A language is chosen and its translations loaded; the change stays for the rest of the run.
    quintel::user::setLanguage(QStringLiteral("DE"));
    QVERIFY(quintel::translations::load());
    // The error box reads the refusals as UTF-8, whatever the system's 8-bit encoding.
    QTextCodec* const systemCodec = QTextCodec::codecForLocale();
    // A Latin-1 locale makes a wrong decoding of the UTF-8 refusals show; the guard restores the
    // system codec however the test ends.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    const auto restoreCodec = qScopeGuard([systemCodec] { QTextCodec::setCodecForLocale(systemCodec); });

    // The tree is read again so its texts are in the new language.
    model_->readData();

    QCOMPARE(model_->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Typ"));
    QVERIFY(!addDanglingMember().isEmpty());
    model_->readData();
    // Gamma's third row is the dangling member, shown with the translated missing text.
    QCOMPARE(memberRow(*model_, "Gamma", 2).data().toString(),
             QStringLiteral("Fehlendes Element: Es existiert nicht mehr."));
    const QString beta = QString::fromStdString(db_->id("Beta"));
    // Beta into itself, Clamp 2 which Beta holds, and Alpha, which holds Beta and so would make
    // Beta contain itself; the message names the cycle.
    const std::pair<const char*, QString> refusals[] = {
        { "Beta", QStringLiteral("Eine Gruppe darf sich nicht selbst enthalten.") },
        { "Clamp 2", QStringLiteral("Die Gruppe enth\u00e4lt dieses Element bereits.") },
        { "Alpha",
          QStringLiteral("Wird die Gruppe \"Alpha\" in \"Beta\" aufgenommen, enth\u00e4lt \"Beta\" sich selbst: "
                         "Beta \u2192 Alpha \u2192 Beta.") },
    };
    for (const auto& [member, refusal] : refusals) {
        try {
            // Each must be refused; QFAIL names the member that was accepted.
            model_->addItemToGroup(beta, "id", QString::fromStdString(db_->id(member)));
            QFAIL(member);
        } catch (const std::exception& e) {
            QCOMPARE(message(e), refusal);
        }
    }
}

void FixtureGroupModelTest::membersWithoutRowsKeepTheirPlace_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("groups");

    // Shelf: Manual (media), Vise, Table (plain element), identno = ID-2, Clamp 1;
    // the tree shows Vise, the filter and Clamp 1 as rows 0 to 2.
    const auto shelf = [](const QString& members, const QString& empty = QString()) {
        // Only Shelf changes between rows; a second argument gives Empty's members.
        return QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                             "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7", "Empty: " + empty, "Shelf: " + members };
    };
    QTest::newRow("remove") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // Row 0 is Vise at stored place 1; Manual and Table stay where they are.
        model.removeItem(memberRow(model, "Shelf", 0));
    }) << shelf("#Manual, #Table, identno=ID-2, #Clamp 1");
    QTest::newRow("replace a filter") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // Row 1 is the filter at place 3, replaced in place.
        model.replaceFilter(memberRow(model, "Shelf", 1), { "name", "Jig" });
    }) << shelf("#Manual, #Vise, #Table, name=Jig, #Clamp 1");
    QTest::newRow("move up to the place of the row above") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        // Row 2 is Clamp 1 at place 4; the filter of row 1 sits at place 3, so Clamp 1 moves
        // before it.
        model.moveMember(memberRow(model, "Shelf", 2), groupRow(model, "Shelf"),
                         memberRow(model, "Shelf", 1).data(MemberPositionRole).toInt());
    }) << shelf("#Manual, #Vise, #Table, #Clamp 1, identno=ID-2");
    QTest::newRow("move into another group") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        model.moveMember(memberRow(model, "Shelf", 0), groupRow(model, "Empty"), 0);
    }) << shelf("#Manual, #Table, identno=ID-2, #Clamp 1", "#Vise");
    QTest::newRow("move last into another group")
        << Operation([](FixtureGroupModel& model, TestDatabase&) {
               // Place -1 appends the filter after Alpha's last member.
               model.moveMember(memberRow(model, "Shelf", 1), groupRow(model, "Alpha"), -1);
           })
        << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                         "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7, identno=ID-2",
                         "Empty: ", "Shelf: #Manual, #Vise, #Table, #Clamp 1" };
    QTest::newRow("add") << Operation([](FixtureGroupModel& model, TestDatabase& db) {
        // The returned place is the stored one, 5, and memberIndex finds the row that shows it.
        const int position = model.addItemToGroup(idOf(db, "#Shelf"), "id", idOf(db, "#Jig"));
        model.reloadGroup(groupRow(model, "Shelf"));
        QCOMPARE(model.memberIndex(groupRow(model, "Shelf"), position).data().toString(), QStringLiteral("Jig"));
    }) << shelf("#Manual, #Vise, #Table, identno=ID-2, #Clamp 1, #Jig");
}

void FixtureGroupModelTest::membersWithoutRowsKeepTheirPlace()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, groups);
    // Shelf holds a media element and a plain element that get no rows, so the rows' places differ
    // from their row numbers.
    const std::string shelf = db_->group("Shelf");
    db_->add(shelf, "id", db_->element("media", "Manual"));
    db_->add(shelf, "id", db_->id("Vise"));
    db_->add(shelf, "id", db_->element("element", "Table"));
    db_->add(shelf, "identno", "ID-2");
    db_->add(shelf, "id", db_->id("Clamp 1"));
    db_->commit();
    // The model reads Shelf before the operation.
    model_->readData();

    operation(*model_, *db_);

    QCOMPARE(storedGroups(*db_), groups);
    FixtureGroupModel reread(nullptr);
    reread.readData();
    // The changed tree must match a fresh read.
    QCOMPARE(treeLines(*model_, *db_), treeLines(reread, *db_));
    // Every member row names the place of its member.
    for (int group = 0; group < model_->rowCount(); ++group) {
        // For each member row, its position role, memberIndex and the stored member must agree.
        const QModelIndex groupIndex = model_->index(group, 0);
        for (int row = 0; row < model_->rowCount(groupIndex); ++row) {
            const QModelIndex member = model_->index(row, 0, groupIndex);
            const int position = member.data(MemberPositionRole).toInt();
            // memberIndex maps a stored place back to the row that shows it.
            QCOMPARE(model_->memberIndex(groupIndex, position), member);
            // The member stored at that place in the row's group is the one the row shows.
            const CXmlDB::Member stored =
                xmldb::toGroup(xmldb::getById(db_->handle(), model_->groupIdOf(member).toStdString()))
                    ->getMember(position);
            QCOMPARE(stored, FixtureGroupModel::itemMember(member));
        }
    }
}

void FixtureGroupModelTest::danglingMemberShowsAsMissing()
{
    const QString dangling = addDanglingMember();
    QVERIFY(!dangling.isEmpty());
    QStringList tree = initialTree_;
    // The missing member is the last row under Gamma, just above Alpha's line: no icon, and an
    // empty type column.
    tree.insert(tree.indexOf(QRegularExpression("Alpha .*")),
                "  Missing element: it no longer exists.txt | " + dangling + " |  | id=" + dangling);
    TraceCapture capture;

    model_->readData();

    QCOMPARE(treeLines(*model_, *db_), tree);
    // A dangling member is no failure, so it leaves no trace.
    QCOMPARE(failureTraces(capture, *db_), QStringList());
    const QModelIndex missing = memberRow(*model_, "Gamma", 2);
    QCOMPARE(int(FixtureGroupModel::itemType(missing)), int(FixtureGroupModel::OtherItem));
    // It is of no type and may not be added to another group.
    QVERIFY(!model_->canAddToGroup(missing, groupRow(*model_, "Empty")));

    // Removing it deletes the dangling member from Gamma, so tree and file are as at the start.
    model_->removeItem(missing);

    QCOMPARE(treeLines(*model_, *db_), initialTree_);
    QCOMPARE(storedGroups(*db_), initialGroups_);
}

void FixtureGroupModelTest::failedSaveLeavesTheTreeAsStored_data()
{
    QTest::addColumn<Operation>("operation");

    // Each operation must save, which the read-only file refuses.
    QTest::newRow("insertGroup") << Operation(
        [](FixtureGroupModel& model, TestDatabase&) { model.insertGroup(QStringLiteral("Delta")); });
    QTest::newRow("replaceFilter") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        model.replaceFilter(memberRow(model, "Alpha", 3), { "name", "Vise" });
    });
    QTest::newRow("addItemToGroup") << Operation([](FixtureGroupModel& model, TestDatabase& db) {
        model.addItemToGroup(idOf(db, "#Empty"), "id", idOf(db, "#Vise"));
    });
    QTest::newRow("removeItem, member") << Operation(
        [](FixtureGroupModel& model, TestDatabase&) { model.removeItem(memberRow(model, "Alpha", 1)); });
    QTest::newRow("removeItem, group") << Operation(
        [](FixtureGroupModel& model, TestDatabase&) { model.removeItem(groupRow(model, "Beta")); });
    QTest::newRow("moveMember") << Operation([](FixtureGroupModel& model, TestDatabase&) {
        model.moveMember(memberRow(model, "Beta", 0), groupRow(model, "Empty"), 0);
    });
}

void FixtureGroupModelTest::failedSaveLeavesTheTreeAsStored()
{
    QFETCH(Operation, operation);
    QFile file(db_->path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes are kept so they can be compared after the failed save.
    const QByteArray before = file.readAll();
    file.close();
    const QFile::Permissions permissions = file.permissions();
    // Write permission goes, so each save fails.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    try {
        operation(*model_, *db_);
        QFAIL("The operation was reported as done.");
    } catch (const std::exception& e) {
        // Each operation rethrows the failed save, whose message ends "is read-only.".
        QVERIFY2(message(e).endsWith(QStringLiteral("is read-only.")), e.what());
    }

    QVERIFY(file.open(QIODevice::ReadOnly));
    // Nothing was written to the file.
    QCOMPARE(file.readAll(), before);
    file.close();
    // Permissions are restored before the tree is checked and a later save is tried.
    QVERIFY(file.setPermissions(permissions));
    QCOMPARE(treeLines(*model_, *db_), initialTree_);
    // Nothing is left for a later save either.
    model_->insertGroup(QStringLiteral("Later"));
    // The later save stores only the new group, so nothing of the failed operation remained
    // pending.
    QCOMPARE(storedGroups(*db_), initialGroups_ + QStringList { "Later: " });
}

QTEST_MAIN(FixtureGroupModelTest)
#include "tst_fixturegroupmodel.moc"
