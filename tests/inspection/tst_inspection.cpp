/*
 * Checks the inspection dialog and the model creator behind it against one test database that
 * initTestCase builds and cleanupTestCase releases. Helpers in the anonymous namespace build the
 * expected tree lines (fixtureLines, groupLines, bulkLines), find the dialog's working label and
 * tree view by object name, wait for loading, and drain the global thread pool. The data-driven
 * slots compare treeLines output with those expectations: first for the creator alone, then for
 * dialogs opened on an element's uuid or on a key/value filter, and then for failures and early
 * closing under a shortened query time limit. The German translation slot is declared last, and Qt
 * Test runs slots in declaration order, so every earlier slot expects the untranslated keys.
 */
#include "InspectionDialog.h"
#include "InspectionModelCreator.h"
#include "InspectionTestSupport.h"
#include "Quinteluser.h"
#include "ShownDate.h"
#include "Translations.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QStandardItemModel>
#include <QThreadPool>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The predicate bracket is never closed. The string is 19 characters long, so the expected parse
// error at column 20 points just past its end.
const QString malformedQuery = QStringLiteral("$qdoc//mdb:Element[");
// Summing two billion numbers inside the predicate runs far past the 300 ms limit the tests set,
// so the database stops the query rather than finishing it.
const QString slowQuery = QStringLiteral("$qdoc//mdb:Element[sum(for $i in 1 to 2000000000 return $i) = 0]");

QString indentation(int level)
{
    // Two spaces per level, the same step treeLines uses. For example, level 2 gives four spaces,
    // which places members below a group's two-space property rows.
    return QString(2 * level, QLatin1Char(' '));
}

// The lines of a fixture made from TestDatabase::sample, tagged and named as created.
// Without a catalogue the keys show, the database's words too ("Status=Active.txt.txt").
QStringList fixtureLines(const QString& shown, const QString& tag, const QString& identNo, const QString& status,
                         int level = 0)
{
    const QString in = indentation(level);
    // Lower-casing maps a status to its icon name, for example "Active" to "status_active".
    const QString icon = QStringLiteral("status_") + status.toLower();
    // 17 lines: a heading, 7 property rows one step in, and the Transformation and Calibration
    // values two steps in. The 7 is the child count that topLevelRows reports as "(7)".
    return { in + shown + " [" + icon + "]",
             in + "  UUID=#" + tag + ".txt",
             in + "  Type=Fixture.txt.txt",
             in + "  Ident number=" + identNo + ".txt",
             in + "  Factory ID=SN-" + tag + ".txt",
             in + "  Status=" + status + ".txt.txt",
             in + "  Transformation.txt",
             in + "    x=1.5.txt",
             in + "    y=-2.25.txt",
             in + "    z=100.txt",
             in + "    Yaw=0.1.txt",
             in + "    Pitch=1.23e-07.txt",
             in + "    Roll=1.23457e+06.txt",
             in + "  Calibration.txt",
             in + "    Status=Calibrated.txt.txt",
             in + "    Date=" + shownDate(QDate(2024, 1, 15)) + ".txt",
             in + "    Expiration date=" + shownDate(QDate(2025, 1, 15)) + ".txt" };
}

QStringList groupLines(const QString& shown, const QString& tag, int level = 0)
{
    const QString in = indentation(level);
    // A heading without an icon and 3 child rows, reported as "(3)". Resolved members are expected
    // at level + 2, below the "Group items" row.
    return { in + shown, in + "  UUID=#" + tag + ".txt", in + "  Type=Group.txt.txt",
             in + "  Group items(resolved).txt" };
}

// The top-level rows with their number of children.
QStringList topLevelRows(const QAbstractItemModel* model, const TestDatabase& db)
{
    QStringList rows;
    // A missing model gives an empty list rather than a dereference.
    if (!model)
        return rows;
    for (const QString& line : treeLines(*model, db)) {
        // Only lines without indentation are top-level rows. Their order matches the model's row
        // order, so position `row` in the list can be paired with model row `row` below.
        if (!line.startsWith(QLatin1Char(' ')))
            rows << line;
    }
    for (int row = 0; row < rows.size(); ++row)
        rows[row] += QStringLiteral(" (%1)").arg(model->rowCount(model->index(row, 0)));
    return rows;
}

// More fixtures than go into the tree in one step, all with this ident number.
const int bulkSize = 20;
// Kept as std::string for the database API. It must equal the literal "BULK" in bulkLines and in
// the filter rows.
const std::string bulkIdentNo = "BULK";

QString bulkName(int number)
{
    // Two-digit zero padding, e.g. 7 gives "Bulk 07", so the names sort as strings in the same
    // order as their numbers.
    return QStringLiteral("Bulk %1").arg(number, 2, 10, QLatin1Char('0'));
}

QStringList bulkLines(int level)
{
    QStringList lines;
    for (int number = 1; number <= bulkSize; ++number)
        lines << fixtureLines(bulkName(number), bulkName(number), "BULK", "Active", level);
    return lines;
}

// Says that the dialog reads its tree; none when there is nothing to read.
QLabel* working(const InspectionDialog& dialog)
{
    // Looked up by object name; the result is null when the dialog has no label of that name, as
    // with an empty uuid.
    return dialog.findChild<QLabel*>(QStringLiteral("labelWorking"));
}

QTreeView* treeView(const InspectionDialog& dialog)
{
    return dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
}

// Waits until the dialog has read its tree and put all of it in.
bool loaded(const InspectionDialog& dialog)
{
    QLabel* label = working(dialog);
    // A missing label counts as loaded. Otherwise qWaitFor spins the event loop until the label
    // hides, giving up after its default timeout of 5 seconds, and the result is false in that
    // case.
    return !label || QTest::qWaitFor([label] { return label->isHidden(); });
}

// Lets every read in the pool finish and the GUI thread take what it posted.
void settle()
{
    // Blocks until every task in the global pool has returned. Results they posted to the GUI
    // thread are still queued at that point.
    QThreadPool::globalInstance()->waitForDone();
    // Several passes, because handling one posted event can post further ones.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

QStringList expandedRows(const QTreeView& view, const QModelIndex& parent = QModelIndex())
{
    QStringList result;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return result;
    // Walks depth-first, in display order. It also descends into collapsed rows, so an expanded
    // row below a collapsed parent is still reported.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // Records the display text of each expanded index.
        if (view.isExpanded(index))
            result << index.data().toString();
        result << expandedRows(view, index);
    }
    return result;
}

} // namespace

// The slots share one database and run in declaration order, which the final translation slot
// relies on.
class InspectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void inspectionTree_data();
    void inspectionTree();
    void elementDetails_data();
    void elementDetails();
    void filterElements_data();
    void filterElements();
    void failuresCloseTheDialog_data();
    void failuresCloseTheDialog();
    void failedLookupsLeaveTheConstructor();
    void closingWhileReading_data();
    void closingWhileReading();
    void failingFiltersShowWithTheirError();
    void textsAreTranslatedInTheirContexts();

private:
    // Built once in initTestCase and shared by every slot, which only read it.
    std::unique_ptr<TestDatabase> db_;
};

void InspectionTest::initTestCase()
{
    using Status = CCncDB_Elem::mixin::MachineComponent;
    // Every expectation below depends on the exact set of elements created here and the tags they
    // carry.
    db_ = std::make_unique<TestDatabase>();
    TestDatabase& db = *db_;
    // The id is kept so that Rack and Slow query can name Clamp 1 as a member by id.
    const std::string clamp = db.fixture("Clamp 1", "ID-1", Status::status_active());
    xmldb::FixtureData model = TestDatabase::sample("Template", "ID-1", Status::status_active());
    // The template serial number marks this fixture as a template, which trees and filters are
    // expected to leave out.
    model.serialNo = CCncDB_Elem::fixture::templateSerialNo();
    const std::string templateFixture = db.fixture(model);
    db.fixture("Nameless", "ID-1", Status::status_inactive());
    db.fixture("O'Brien & Co", "ID-2", Status::status_broken());
    // The fixture and the group below are both named ABC but carry different tags, so the name
    // filter finds both.
    db.fixture(TestDatabase::sample("ABC", "ID-9", Status::status_active()), QStringLiteral("ABC fixture"));
    const std::string abcGroup = db.group("ABC", QStringLiteral("ABC group"));
    db.element("element", "ABC");
    // A group with an empty name, so that the dialog's substitute heading for nameless groups is
    // shown.
    const std::string nameless = db.group("", QStringLiteral("Nameless group"));
    const std::string rack = db.group("Rack");
    const std::string broken = db.group("Broken query");
    const std::string slow = db.group("Slow query");
    // Rack pulls in members three ways: by id, by ident number (which brings in O'Brien & Co), and
    // a nested group.
    db.add(rack, "id", clamp);
    db.add(rack, "id", templateFixture);
    db.add(rack, "id", abcGroup);
    db.add(rack, "identno", "ID-2");
    db.add(rack, "id", nameless);
    // This group's only filter is the malformed query, so its tree ends in an error row.
    db.add(broken, "xquery", malformedQuery.toStdString());
    db.add(slow, "id", clamp);
    // The slow group combines a working member with a filter that times out.
    db.add(slow, "xquery", slowQuery.toStdString());
    for (int number = 1; number <= bulkSize; ++number)
        db.fixture(bulkName(number).toStdString(), bulkIdentNo);
    // The group resolves to all 20 bulk fixtures through their shared ident number.
    db.add(db.group("Bulk"), "identno", bulkIdentNo);
    // Committed first, so the file read below holds every element.
    db.commit();

    // The library refuses to create a fixture without a name, but a database
    // written elsewhere may hold one.
    QFile file(db.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    const QByteArray named = "<mdb:name>Nameless</mdb:name>";
    // Exactly one match guarantees that the replace edits only the fixture's name.
    QCOMPARE(content.count(named), 1);
    content.replace(named, "<mdb:name></mdb:name>");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write would leave the file damaged for every later slot.
    QCOMPARE(file.write(content), content.size());
    file.close();
    // Reloads, so the database sees the emptied name.
    db.reopen();
    QCOMPARE(db.get(QStringLiteral("Nameless"))->getName(), std::string());
}

void InspectionTest::cleanupTestCase()
{
    // Releases the database before the application shuts down.
    db_.reset();
}

void InspectionTest::inspectionTree_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("resolve");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("tree");

    const QStringList rack = groupLines("Rack", "Rack");
    // At depth 1 a fixture shows all of its property rows.
    QTest::newRow("fixture") << "Clamp 1" << false << 1 << fixtureLines("Clamp 1", "Clamp 1", "ID-1", "Active");
    QTest::newRow("nameless fixture") << "Nameless" << false << 1
                                      << fixtureLines("Nameless fixture.txt", "Nameless", "ID-1", "Inactive");
    // A template shows nothing, even when members are resolved at depth 2.
    QTest::newRow("template fixture") << "Template" << true << 2 << QStringList();
    QTest::newRow("plain element") << "ABC" << true << 2 << QStringList();
    // These two rows show that members need both resolveMembers and a depth of 2; either one alone
    // gives the heading only.
    QTest::newRow("group, members not resolved") << "Rack" << false << 2 << rack;
    QTest::newRow("group, resolved at depth 1") << "Rack" << true << 1 << rack;
    QTest::newRow("nameless group") << "Nameless group" << false << 1
                                    << groupLines("Nameless group.txt", "Nameless group");
    // Under the heading: the members one level deep, the template fixture left out.
    QTest::newRow("group, resolved at depth 2") << "Rack" << true << 2
                                                << rack + fixtureLines("Clamp 1", "Clamp 1", "ID-1", "Active", 2)
            + groupLines("ABC", "ABC group", 2) + fixtureLines("O'Brien & Co", "O'Brien & Co", "ID-2", "Broken", 2)
            + groupLines("Nameless group.txt", "Nameless group", 2);
}

void InspectionTest::inspectionTree()
{
    QFETCH(QString, element);
    QFETCH(bool, resolve);
    QFETCH(int, depth);
    QFETCH(QStringList, tree);

    QStandardItemModel model;
    // Reports any inconsistency in the model's signals or structure as a QtTest failure while the
    // model is filled.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    InspectionModelCreator creator(model.invisibleRootItem(), db_->handle());
    // Must be set before traverse, which reads it while building the rows.
    creator.resolveMembers = resolve;
    creator.traverse(db_->get(element), depth);

    QCOMPARE(treeLines(model, *db_), tree);
}

void InspectionTest::elementDetails_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("expanded");

    // Without a uuid the title falls back to "InspectionDialog", and nothing is read or expanded.
    QTest::newRow("no uuid") << QString() << "InspectionDialog" << QStringList() << QStringList();
    QTest::newRow("fixture") << "Clamp 1"
                             << "Details of element \"Clamp 1\".txt"
                             << fixtureLines("Clamp 1", "Clamp 1", "ID-1", "Active") << QStringList { "Clamp 1" };
    // The title names the template, but its tree stays empty.
    QTest::newRow("template fixture") << "Template"
                                      << "Details of element \"Template\".txt" << QStringList() << QStringList();
    QTest::newRow("group") << "Rack"
                           << "Details of element \"Rack\".txt"
                           << groupLines("Rack", "Rack") + fixtureLines("Clamp 1", "Clamp 1", "ID-1", "Active", 2)
            + groupLines("ABC", "ABC group", 2) + fixtureLines("O'Brien & Co", "O'Brien & Co", "ID-2", "Broken", 2)
            + groupLines("Nameless group.txt", "Nameless group", 2)
                           << QStringList { "Rack" };
    QTest::newRow("group of more rows than go in at once")
        << "Bulk"
        << "Details of element \"Bulk\".txt" << groupLines("Bulk", "Bulk") + bulkLines(2) << QStringList { "Bulk" };
}

void InspectionTest::elementDetails()
{
    QFETCH(QString, element);
    QFETCH(QString, title);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, expanded);

    // An empty element name stands for an empty uuid.
    const QString uuid = element.isEmpty() ? QString() : QString::fromStdString(db_->id(element));
    const InspectionDialog dialog(uuid);
    const QTreeView* view = treeView(dialog);
    QVERIFY(view);
    std::optional<QAbstractItemModelTester> tester;
    // A tester is attached only if the view has a model to check.
    if (view->model())
        tester.emplace(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The title is there at once; the tree follows.
    QCOMPARE(dialog.windowTitle(), title);
    // The working label exists only when there is a uuid to read.
    QCOMPARE(working(dialog) != nullptr, !element.isEmpty());
    if (working(dialog)) {
        QVERIFY(!working(dialog)->isHidden());
        // A visible label and zero rows right after construction show that reading happens later,
        // not in the constructor.
        QCOMPARE(view->model()->rowCount(), 0);
    }
    QVERIFY(loaded(dialog));
    // The title must not change once the tree has loaded.
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(view->model() ? treeLines(*view->model(), *db_) : QStringList(), tree);
    QCOMPARE(expandedRows(*view), expanded);
    // The tree has no header and is read-only.
    QVERIFY(view->isHeaderHidden());
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void InspectionTest::filterElements_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("name") << "name"
                          << "ABC"
                          << "Elements of filter \"Name.txt = ABC\".txt"
                          << QStringList { "ABC [status_active] (7)", "ABC (3)" };
    QTest::newRow("ident number, template left out")
        << "identno"
        << "ID-1"
        << "Elements of filter \"Ident number.txt = ID-1\".txt"
        << QStringList { "Clamp 1 [status_active] (7)", "Nameless fixture.txt [status_inactive] (7)" };
    QTest::newRow("apostrophe and ampersand")
        << "name"
        << "O'Brien & Co"
        << "Elements of filter \"Name.txt = O'Brien & Co\".txt" << QStringList { "O'Brien & Co [status_broken] (7)" };
    // A value that contains quotes matches no element, which shows it is compared as a whole name
    // rather than joined into the query's condition.
    QTest::newRow("apostrophe does not widen the query")
        << "name"
        << "x' or 'a'='a"
        << "Elements of filter \"Name.txt = x' or 'a'='a\".txt" << QStringList();
    QTest::newRow("nothing matches") << "identno"
                                     << "ID-404"
                                     << "Elements of filter \"Ident number.txt = ID-404\".txt" << QStringList();
    QTest::newRow("query") << "xquery"
                           << "$qdoc//mdb:Element[mdb:type='group']"
                           << "Elements of filter \"Query.txt = $qdoc//mdb:Element[mdb:type='group']\".txt"
                           << QStringList { "ABC (3)",          "Nameless group.txt (3)", "Rack (3)",
                                            "Broken query (3)", "Slow query (3)",         "Bulk (3)" };
    QStringList bulk;
    for (int number = 1; number <= bulkSize; ++number)
        bulk << bulkName(number) + " [status_active] (7)";
    QTest::newRow("more rows than go in at once") << "identno"
                                                  << "BULK"
                                                  << "Elements of filter \"Ident number.txt = BULK\".txt" << bulk;
    // "id" is not a filter key: nothing is read, no label is shown, and no rows appear. The title
    // shows the id readably.
    QTest::newRow("not a filter") << "id" << QString::fromStdString(db_->id("Clamp 1"))
                                  << "Elements of filter \"id = #Clamp 1\".txt" << QStringList();
}

void InspectionTest::filterElements()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);

    const InspectionDialog dialog(key.toStdString(), value.toStdString());
    const QTreeView* view = treeView(dialog);
    QVERIFY(view);
    std::optional<QAbstractItemModelTester> tester;
    if (view->model())
        tester.emplace(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // readable turns the raw title into the comparable form the id row expects, "#Clamp 1".
    QCOMPARE(db_->readable(dialog.windowTitle()), title);
    // Only a filter's query is read, and the tree follows it.
    QCOMPARE(working(dialog) != nullptr, key != "id");
    if (working(dialog)) {
        QVERIFY(!working(dialog)->isHidden());
        QCOMPARE(view->model()->rowCount(), 0);
    }
    QVERIFY(loaded(dialog));
    QCOMPARE(topLevelRows(view->model(), *db_), rows);
    // Filter results start fully collapsed.
    QCOMPARE(expandedRows(*view), QStringList());
}

void InspectionTest::failuresCloseTheDialog_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("reason");

    // Each reason is a prefix; the database's own words follow it.
    QTest::newRow("malformed query") << malformedQuery << false << "Quintel Exception - The query failed: ";
    QTest::newRow("query that is too slow") << slowQuery << false << "Quintel Exception - The query is too slow";
    // %1: the damaged file.
    QTest::newRow("damaged database") << "$qdoc//mdb:Element" << true
                                      << "Quintel Exception - The machine database \"%1\" cannot be read: line";
}

// The dialog closes and hands the database's words to whoever shows them.
void InspectionTest::failuresCloseTheDialog()
{
    QFETCH(QString, query);
    QFETCH(bool, damaged);
    QFETCH(QString, reason);
    // Holds the 300 ms query limit for as long as this object lives.
    const auto limit = limitQueryTime(300);
    // The file is written on every run, but only the damaged case points the database at it.
    QTemporaryDir folder;
    const QString damagedFile = folder.filePath(QStringLiteral("damaged.mdb.xml"));
    QFile file(damagedFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An unfinished root tag, so parsing fails partway through the file.
    file.write("<mdb:Database");
    file.close();
    if (damaged) {
        CCncDB::setDatabasePath(damagedFile);
        reason = reason.arg(damagedFile);
    }
    // Points the database back at the shared file on every exit, including an early return from a
    // failed check.
    const auto restore = qScopeGuard([this] { CCncDB::setDatabasePath(db_->path()); });

    InspectionDialog dialog("xquery", query.toStdString());
    // Set up before any event loop runs, since the failure is delivered later from the pool.
    QSignalSpy finished(&dialog, &QDialog::finished);
    QStringList failures;
    connect(&dialog, &InspectionDialog::failed, this,
            [&failures](const std::exception& e) { failures << QString::fromUtf8(e.what()); });
    QVERIFY(!working(dialog)->isHidden());

    // QTRY_COMPARE spins the event loop until the failure has closed the dialog.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(failures.size(), 1);
    // A prefix match, because the database's message continues after the reason.
    QVERIFY2(failures.constFirst().startsWith(reason), qPrintable(failures.constFirst()));
    QCOMPARE(treeView(dialog)->model()->rowCount(), 0);
}

// Looking an element up happens at once, so its failures leave the constructor for the caller.
void InspectionTest::failedLookupsLeaveTheConstructor()
{
    // An unknown uuid is looked up synchronously, so the exception reaches the caller of the
    // constructor.
    QVERIFY_EXCEPTION_THROWN(InspectionDialog(QStringLiteral("{no-such-element}")), CXmlDB::Exception);
}

void InspectionTest::closingWhileReading_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Whether the dialog is deleted or only rejected.
    QTest::addColumn<bool>("destroyed");
    // Whether closing waits for the first batch of inserted rows or happens at once.
    QTest::addColumn<bool>("whileRowsGoIn");

    QTest::newRow("filter closed before the rows arrive") << QString() << "identno"
                                                          << "BULK" << false << false;
    QTest::newRow("filter closed while the rows go in") << QString() << "identno"
                                                        << "BULK" << false << true;
    QTest::newRow("filter destroyed before the rows arrive") << QString() << "identno"
                                                             << "BULK" << true << false;
    QTest::newRow("group closed while the rows go in") << "Bulk" << QString() << QString() << false << true;
    QTest::newRow("group destroyed before the rows arrive") << "Bulk" << QString() << QString() << true << false;
    QTest::newRow("closed before the failure arrives") << QString() << "xquery" << malformedQuery << false << false;
    QTest::newRow("destroyed before the failure arrives") << QString() << "xquery" << malformedQuery << true << false;
}

// A closed dialog takes no rows and reports no failure that arrive later.
void InspectionTest::closingWhileReading()
{
    QFETCH(QString, element);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, destroyed);
    QFETCH(bool, whileRowsGoIn);
    // Filter rows use key/value; group rows use the element's uuid.
    auto dialog = element.isEmpty() ? std::make_unique<InspectionDialog>(key.toStdString(), value.toStdString())
                                    : std::make_unique<InspectionDialog>(QString::fromStdString(db_->id(element)));
    // Taken before closing, because a destroyed dialog can no longer be asked for its model.
    QAbstractItemModel* model = treeView(*dialog)->model();
    int failures = 0;
    connect(dialog.get(), &InspectionDialog::failed, this, [&failures] { ++failures; });
    // -1 means not closed yet; on close it holds the number of lines shown at that moment.
    int shown = -1;
    const auto close = [&] {
        shown = treeLines(*model, *db_).size();
        if (destroyed)
            dialog.reset();
        else
            dialog->reject();
    };
    if (whileRowsGoIn) {
        // The dialog is the connection's context, so the connection ends when the dialog is
        // deleted. The shown check makes it close only once.
        connect(model, &QAbstractItemModel::rowsInserted, dialog.get(), [&] {
            if (shown < 0)
                close();
        });
    } else {
        // Closes before the event loop has run, so no rows have arrived and shown is 0.
        close();
    }

    // Lets every pending read finish and deliver its results, so late rows or failures would show
    // up now.
    settle();
    QCOMPARE(failures, 0);
    if (destroyed)
        return;
    // No rows were added after closing.
    QCOMPARE(treeLines(*model, *db_).size(), shown);
    // Fewer than 340 lines prove the rows arrive in batches rather than all at once.
    QVERIFY2(shown < bulkLines(0).size(), "The rows went in at once.");
}

// A group whose filter fails still shows, with the filter's error in place of its elements; a
// filter that runs too long is stopped, not waited for.
void InspectionTest::failingFiltersShowWithTheirError()
{
    // With a 300 ms limit, the error row reads 0.3 seconds.
    const auto limit = limitQueryTime(300);
    const InspectionDialog slow(QString::fromStdString(db_->id("Slow query")));
    QVERIFY(loaded(slow));
    QAbstractItemModel* model = treeView(slow)->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The heading, the working member Clamp 1, and then the filter's error as one more member row
    // with the filter icon.
    QCOMPARE(treeLines(*model, *db_),
             groupLines("Slow query", "Slow query") + fixtureLines("Clamp 1", "Clamp 1", "ID-1", "Active", 2)
                 + QStringList { "    Filter \"Query.txt = " + slowQuery
                                 + "\" failed: The query is too slow: it did not finish within 0.3 seconds and was "
                                   "stopped..txt.txt [filter]" });

    const InspectionDialog broken(QString::fromStdString(db_->id("Broken query")));
    QVERIFY(loaded(broken));
    const QStringList lines = treeLines(*treeView(broken)->model(), *db_);
    QCOMPARE(lines.mid(0, 4), groupLines("Broken query", "Broken query"));
    // The four group lines plus exactly one error row, with no members.
    QCOMPARE(lines.size(), 5);
    // Column 20 is just past the 19-character malformed query.
    QVERIFY2(lines.at(4).startsWith("    Filter \"Query.txt = " + malformedQuery
                                    + "\" failed: The query is not valid at line 1, column 20: "),
             qPrintable(lines.at(4)));
}

void InspectionTest::textsAreTranslatedInTheirContexts()
{
    // The language is set before the catalogue is loaded; load reports whether loading succeeded.
    quintel::user::setLanguage(QStringLiteral("DE"));
    QVERIFY(quintel::translations::load());

    // Even the fallback title is translated.
    QCOMPARE(InspectionDialog(QString()).windowTitle(), QStringLiteral("Inspektionsdialog"));
    const InspectionDialog filter("name", "ABC");
    QCOMPARE(filter.windowTitle(), QStringLiteral("Elemente des Filters \"Name = ABC\""));
    QCOMPARE(working(filter)->text(), QStringLiteral("Die Elemente des Filters werden gesucht..."));

    const InspectionDialog dialog(QString::fromStdString(db_->id("Clamp 1")));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Details des Elements \"Clamp 1\""));
    QCOMPARE(working(dialog)->text(), QStringLiteral("Das Element wird gelesen..."));
    QVERIFY(loaded(dialog));
    const QTreeView* view = treeView(dialog);
    QCOMPARE(treeLines(*view->model(), *db_),
             (QStringList { "Clamp 1 [status_active]", "  UUID: #Clamp 1", "  Typ: Vorrichtung", "  Identnummer: ID-1",
                            "  Werks-ID: SN-Clamp 1", "  Status: Aktiv", "  Transformation", "    X: 1.5",
                            "    Y: -2.25", "    Z: 100", "    Gieren: 0.1", "    Nicken: 1.23e-07",
                            "    Rollen: 1.23457e+06", "  Kalibrierung", "    Status: Kalibriert",
                            "    Datum: 15.01.2024", "    Ablaufdatum: 15.01.2025" }));

    // Matches the nameless fixture and the nameless group, both shown with German substitute
    // headings.
    const InspectionDialog nameless("xquery", "$qdoc//mdb:Element[mdb:name='']");
    QVERIFY(loaded(nameless));
    QCOMPARE(topLevelRows(treeView(nameless)->model(), *db_),
             (QStringList { "Namenlose Vorrichtung [status_inactive] (7)", "Namenlose Gruppe (3)" }));

    // The sentence around the database's message, and the number in it.
    const auto limit = limitQueryTime(300);
    const InspectionDialog slow(QString::fromStdString(db_->id("Slow query")));
    QVERIFY(loaded(slow));
    QCOMPARE(treeLines(*treeView(slow)->model(), *db_).constLast(),
             "    Filter \"Abfrage = " + slowQuery
                 + "\" fehlgeschlagen: Die Abfrage ist zu langsam: Sie war nach 0,3 Sekunden nicht fertig und wurde "
                   "abgebrochen. [filter]");
}

// Supplies main with an application object and runs the slots in declaration order.
QTEST_MAIN(InspectionTest)
#include "tst_inspection.moc"
