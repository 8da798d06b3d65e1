/*
 * Checks how XMLVisitorBase walks database elements and how XMLModelCreator turns that walk into
 * rows of a QStandardItemModel. initTestCase builds one shared TestDatabase of fixtures, a media,
 * a plain element and four groups, and every test reads from it. RecordingVisitor overrides each
 * hook to append one text line, so visitOrder and the malformed-filter test compare exact call
 * sequences for each combination of resolveMembers and depth. groupTree renders the built model
 * with treeLines and also requires that no item is editable. The last test captures the error log
 * to check the assertion texts written when the root item or the database is missing.
 */
#include "InspectionTestSupport.h"
#include "TraceCapture.h"
#include "XMLModelCreator.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Alpha's query member: it selects every element whose type is fixture, so resolving it brings in
// the fixtures that the earlier members have not yet given.
const QString fixtureQuery = QStringLiteral("$qdoc//mdb:Element[mdb:type='fixture']");
// The predicate bracket is left open, so evaluating this query fails; the "Broken query" group
// carries it to produce a failed filter.
const QString malformedQuery = QStringLiteral("$qdoc//mdb:Element[");

// Writes each hook call as one line.
class RecordingVisitor final : public XMLVisitorBase
{
public:
    // Holds a reference to the database for readable(); the database must outlive the visitor.
    RecordingVisitor(const TestDatabase& db)
        : XMLVisitorBase(db.handle())
        , db_(db)
    {}

    // One line per hook call, in the order the traversal made them; the tests compare this whole
    // list.
    QStringList calls;

private:
    // The text goes through db_.readable, so an id value appears as "#" plus the element's name,
    // as in the expected "member 0 id=#Clamp 1".
    void visitMember(std::string key, std::string value, int index) override
    {
        calls << db_.readable(QStringLiteral("member %1 %2=%3")
                                  .arg(index)
                                  .arg(QString::fromStdString(key), QString::fromStdString(value)));
    }
    void visitMedia(const CCncDB_Elem::media::Ptr& media) override { record("media", *media); }
    void visitGroup(const CCncDB_Elem::group::Ptr& group) override { record("group", *group); }
    void visitFixture(const CCncDB_Elem::fixture::Ptr& fixture) override { record("fixture", *fixture); }
    void visitElement(const CCncDB_Elem::element::Ptr& element) override { record("element", *element); }
    // Only the part of the error text before its first colon is kept. "Quintel Exception - The
    // query failed: ..." becomes "Quintel Exception - The query failed", so the engine's varying
    // details do not enter the comparison.
    void visitFailedFilter(std::string key, std::string value, const std::exception& error) override
    {
        calls << QStringLiteral("failed %1=%2: %3")
                     .arg(QString::fromStdString(key), QString::fromStdString(value),
                          QString::fromUtf8(error.what()).section(QLatin1Char(':'), 0, 0));
    }
    void leaveGroup(const CCncDB_Elem::group::Ptr& group) override { record("leave", *group); }

    // Shared by every element hook and by leaveGroup: the hook's label, one space, then the
    // element's name.
    void record(const char* hook, const CXmlDB::Elem& element)
    {
        calls << QLatin1String(hook) + QLatin1Char(' ') + QString::fromStdString(element.getName());
    }

    // Not owned; the test keeps the database alive for as long as the visitor exists.
    const TestDatabase& db_;
};

// Returns the display text of every item in the whole tree whose flags include Qt::ItemIsEditable.
// groupTree expects this list to be empty, so every row the creator builds must be read-only.
QStringList editableItems(const QStandardItemModel& model)
{
    QStringList result;
    // Held in a std::function because the lambda calls itself to descend into child rows, and a
    // lambda cannot name itself.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex index = model.index(row, column, parent);
                if (model.flags(index) & Qt::ItemIsEditable)
                    result << index.data().toString();
            }
            // Children hang under the column-0 item of a row, so only that index is descended
            // into. Other columns are checked for editability but are not walked.
            walk(model.index(row, 0, parent));
        }
    };
    walk(QModelIndex());
    return result;
}

} // namespace

class XMLModelCreatorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void visitOrder_data();
    void visitOrder();
    void malformedFilterOfAResolvedGroupIsReported();
    void groupTree_data();
    void groupTree();
    void missingRootOrDatabaseIsRecorded();

private:
    // Looks up each name in the order given, so traverseAll sees the elements in exactly that
    // order.
    CXmlDB::ElemList elements(const QStringList& tags) const;

    // Created in initTestCase and released in cleanupTestCase; every test uses this one instance.
    std::unique_ptr<TestDatabase> db_;
};

// Vise and Plate share the ident number ID-1 with Clamp 1, so Alpha's "identno=ID-1" filter
// matches three elements and adds only Vise, the one not yet seen. Bäcker's & Co is both matched
// by the fixture query and listed as Alpha's last id member, so it appears once, at the point
// where the query finds it.
void XMLModelCreatorTest::initTestCase()
{
    using Status = CCncDB_Elem::mixin::MachineComponent;
    db_ = std::make_unique<TestDatabase>();
    TestDatabase& db = *db_;
    const std::string clamp1 = db.fixture("Clamp 1", "ID-1", Status::status_active());
    const std::string clamp2 = db.fixture("Clamp 2", "ID-2", Status::status_inactive());
    const std::string vise = db.fixture("Vise", "ID-1", Status::status_broken());
    // "retired" is none of the MachineComponent status constants; groupTree expects this fixture's
    // row to show "[status_undefined]".
    const std::string baecker = db.fixture("Bäcker's & Co", "ID-3", "retired");
    const std::string manual = db.element("media", "Manual");
    const std::string plate = db.element("element", "Plate", "ID-1");
    const std::string alpha = db.group("Alpha");
    const std::string beta = db.group("Beta");
    // A group with no members; it gives a childless row and still needs the database when it is
    // resolved.
    db.group("Empty");
    const std::string broken = db.group("Broken query");

    // The order of the calls fixes the member indices that visitOrder expects: ids at 0 to 3, the
    // three filters at 4 to 6, and Bäcker at 7.
    for (const std::string& id : { clamp1, beta, manual, plate })
        db.add(alpha, "id", id);
    db.add(alpha, "identno", "ID-1");
    // An empty name filter matches no element.
    db.add(alpha, "name", "");
    db.add(alpha, "xquery", fixtureQuery.toStdString());
    db.add(alpha, "id", baecker);
    db.add(beta, "id", clamp2);
    db.add(beta, "id", vise);
    // One plain id member placed before the failing query, so the test sees Clamp 1 visited before
    // the failure is reported.
    db.add(broken, "id", clamp1);
    db.add(broken, "xquery", malformedQuery.toStdString());
    db.commit();
}

void XMLModelCreatorTest::cleanupTestCase()
{
    // Releases the database before the test application ends.
    db_.reset();
}

CXmlDB::ElemList XMLModelCreatorTest::elements(const QStringList& tags) const
{
    CXmlDB::ElemList result;
    for (const QString& tag : tags)
        result.push_back(db_->get(tag));
    return result;
}

// At depth 0 nothing is visited. Without resolveMembers, depth 1 and depth 2 give the same list,
// because raw members are reported by visitMember and never descended into. With resolving, depth
// 1 gives only the group's enter and leave, and each further level opens one more level of
// resolved elements. At depth 3, Clamp 2 and Vise appear twice, once inside Beta and once from
// Alpha's own filters: each element is reported once per group, not once per walk.
void XMLModelCreatorTest::visitOrder_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("resolve");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("calls");

    const QStringList alphaMembers = {
        "group Alpha",
        "member 0 id=#Clamp 1",
        "member 1 id=#Beta",
        "member 2 id=#Manual",
        "member 3 id=#Plate",
        "member 4 identno=ID-1",
        "member 5 name=",
        "member 6 xquery=" + fixtureQuery,
        "member 7 id=#Bäcker's & Co",
        "leave Alpha",
    };
    QTest::newRow("depth 0") << "Alpha" << false << 0 << QStringList();
    QTest::newRow("members, depth 1") << "Alpha" << false << 1 << alphaMembers;
    QTest::newRow("members, depth 2") << "Alpha" << false << 2 << alphaMembers;
    QTest::newRow("resolved, depth 1") << "Alpha" << true << 1 << QStringList { "group Alpha", "leave Alpha" };
    // Each element once, in member order: the ident number filter adds only Vise,
    // the empty name selects nothing, the query adds the fixtures not yet seen.
    QTest::newRow("resolved, depth 2") << "Alpha" << true << 2
                                       << QStringList { "group Alpha",  "fixture Clamp 1", "group Beta",
                                                        "leave Beta",   "media Manual",    "element Plate",
                                                        "fixture Vise", "fixture Clamp 2", "fixture Bäcker's & Co",
                                                        "leave Alpha" };
    QTest::newRow("resolved, depth 3") << "Alpha" << true << 3
                                       << QStringList { "group Alpha",     "fixture Clamp 1",       "group Beta",
                                                        "fixture Clamp 2", "fixture Vise",          "leave Beta",
                                                        "media Manual",    "element Plate",         "fixture Vise",
                                                        "fixture Clamp 2", "fixture Bäcker's & Co", "leave Alpha" };
    // A non-group element produces only its own hook call, whatever the depth or the
    // resolveMembers setting.
    QTest::newRow("fixture") << "Clamp 1" << false << 1 << QStringList { "fixture Clamp 1" };
    QTest::newRow("media") << "Manual" << false << 1 << QStringList { "media Manual" };
    QTest::newRow("plain element") << "Plate" << true << 2 << QStringList { "element Plate" };
}

void XMLModelCreatorTest::visitOrder()
{
    QFETCH(QString, element);
    QFETCH(bool, resolve);
    QFETCH(int, depth);
    QFETCH(QStringList, calls);

    RecordingVisitor visitor(*db_);
    // Selects between reporting a group's raw member entries and visiting the elements those
    // entries resolve to.
    visitor.resolveMembers = resolve;
    visitor.traverse(db_->get(element), depth);

    QCOMPARE(visitor.calls, calls);
}

// The failing filter is reported after the group's other elements, and the walk goes on.
void XMLModelCreatorTest::malformedFilterOfAResolvedGroupIsReported()
{
    // Clamp 2 and Vise surround the broken group in the list, so the expected calls show that the
    // elements after a failed filter are still visited.
    RecordingVisitor visitor(*db_);
    visitor.resolveMembers = true;
    visitor.traverseAll(elements({ "Clamp 2", "Broken query", "Vise" }), 2);
    QCOMPARE(visitor.calls,
             (QStringList { "fixture Clamp 2", "group Broken query", "fixture Clamp 1",
                            "failed xquery=$qdoc//mdb:Element[: Quintel Exception - The query failed",
                            "leave Broken query", "fixture Vise" }));
}

// Each expected line is one model row as treeLines renders it, with two more leading spaces for
// each level of nesting. Filter members appear as rows of their own, with an empty second field.
void XMLModelCreatorTest::groupTree_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<bool>("resolve");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("tree");

    const QStringList all = { "Alpha", "Beta", "Empty", "Broken query" };
    const QString clamp1 = "Clamp 1 [status_active] | #Clamp 1 | fixture | id=#Clamp 1";
    const QString clamp2 = "Clamp 2 [status_inactive] | #Clamp 2 | fixture | id=#Clamp 2";
    const QString vise = "Vise [status_broken] | #Vise | fixture | id=#Vise";
    // The "retired" status that initTestCase gave this fixture is shown as status_undefined.
    const QString baecker = "Bäcker's & Co [status_undefined] | #Bäcker's & Co | fixture | id=#Bäcker's & Co";
    const QString alpha = "Alpha [fixture_group] | #Alpha | group | id=#Alpha";
    const QString beta = "Beta [fixture_group] | #Beta | group | id=#Beta";
    const QString empty = "Empty [fixture_group] | #Empty | group | id=#Empty";
    const QString indent = "  ";

    // Members show without descent: the subgroup Beta is one childless row, the
    // media and plain element members add nothing.
    const QStringList members = {
        alpha,
        indent + clamp1,
        indent + beta,
        "  Ident number.txt = ID-1 [filter] |  | filter | identno=ID-1",
        "  Name.txt =  [filter] |  | filter | name=",
        "  Query.txt = " + fixtureQuery + " [filter] |  | filter | xquery=" + fixtureQuery,
        indent + baecker,
        beta,
        indent + clamp2,
        indent + vise,
        empty,
        "Broken query [fixture_group] | #Broken query | group | id=#Broken query",
        indent + clamp1,
        "  Query.txt = " + malformedQuery + " [filter] |  | filter | xquery=" + malformedQuery,
    };
    // At depth 0 the creator adds no rows at all.
    QTest::newRow("depth 0") << all << false << 0 << QStringList();
    QTest::newRow("depth 1") << all << false << 1 << members;
    QTest::newRow("depth 2") << all << false << 2 << members;

    // Broken query is left out of the resolved rows; only these three groups are traversed with
    // resolving on.
    const QStringList resolvable = { "Alpha", "Beta", "Empty" };
    // At depth 1 only the groups themselves become rows, with no children.
    QTest::newRow("resolved, depth 1") << resolvable << true << 1 << QStringList { alpha, beta, empty };
    // The fixtures under Alpha follow the resolved order (Clamp 1, Vise, Clamp 2, Bäcker). Beta is
    // a childless row, and Manual and Plate produce no rows.
    QTest::newRow("resolved, depth 2") << resolvable << true << 2
                                       << QStringList { alpha,         indent + clamp1, indent + beta,
                                                        indent + vise, indent + clamp2, indent + baecker,
                                                        beta,          indent + clamp2, indent + vise,
                                                        empty };
}

void XMLModelCreatorTest::groupTree()
{
    QFETCH(QStringList, groups);
    QFETCH(bool, resolve);
    QFETCH(int, depth);
    QFETCH(QStringList, tree);

    QStandardItemModel model;
    // Checks the model's consistency on every change while the creator builds it, and reports any
    // violation as a QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The creator adds its top-level rows under the model's invisible root item.
    XMLModelCreator creator(model.invisibleRootItem(), db_->handle());
    creator.resolveMembers = resolve;
    creator.traverseAll(elements(groups), depth);

    QCOMPARE(treeLines(model, *db_), tree);
    // The creator must leave every item non-editable.
    QCOMPARE(editableItems(model), QStringList());
}

void XMLModelCreatorTest::missingRootOrDatabaseIsRecorded()
{
    // Collects the trace lines written while it lives; they are read at the end of the test.
    TraceCapture capture;
    {
        // A null root: both elements are traversed, yet only one root-missing entry is expected in
        // the log, and no rows can be built.
        XMLModelCreator creator(nullptr, db_->handle());
        creator.traverseAll(elements({ "Alpha", "Beta" }), 2);
    }

    QStandardItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    {
        // A null database: a fixture's row needs no lookup and is built, while Beta's id members
        // must be looked up, so that traverse throws.
        XMLModelCreator creator(model.invisibleRootItem(), nullptr);
        creator.traverse(db_->get("Clamp 1"), 1);
        // A group's "id" members are looked up in the database; the rows built so
        // far stay.
        QVERIFY_EXCEPTION_THROWN(creator.traverse(db_->get("Beta"), 1), CXmlDB::Exception);
    }
    {
        XMLModelCreator creator(model.invisibleRootItem(), nullptr);
        creator.resolveMembers = true;
        // Even the memberless Empty group throws when it is resolved without a database, and its
        // row stays in the model.
        QVERIFY_EXCEPTION_THROWN(creator.traverse(db_->get("Empty"), 2), CXmlDB::Exception);
    }
    // The rows left by the two creators that had no database: Clamp 1, then the rows of Beta and
    // Empty that were built before each throw.
    QCOMPARE(treeLines(model, *db_),
             (QStringList { "Clamp 1 [status_active] | #Clamp 1 | fixture | id=#Clamp 1",
                            "Beta [fixture_group] | #Beta | group | id=#Beta",
                            "Empty [fixture_group] | #Empty | group | id=#Empty" }));

    // The pattern allows any directory in front of the source file name and any line number, so
    // the check does not depend on the build layout.
    const QString rootMissing = "^Assertion failed: 'root != nullptr', file \\S*XMLModelCreator\\.cpp, line \\d+: "
                                "Invalid root item$";
    const QString databaseMissing = "^Assertion failed: 'database_', file \\S*XMLVisitorBase\\.cpp, line \\d+: "
                                    "XMLDB pointer is invalid$";
    // One root entry, then one database entry for each of the two traverse calls that threw.
    const QStringList expected = { rootMissing, databaseMissing, databaseMissing };
    const QStringList entries = capture.texts(quintel::trace::Line::ErrorLog);
    // The sizes are compared first, so the loop below reads only valid indices.
    QCOMPARE(entries.size(), expected.size());
    // On a mismatch, QVERIFY2 prints the log entry that did not match.
    for (int i = 0; i < entries.size(); ++i)
        QVERIFY2(QRegularExpression(expected.at(i)).match(entries.at(i)).hasMatch(), qPrintable(entries.at(i)));
}

QTEST_MAIN(XMLModelCreatorTest)
#include "tst_xmlmodelcreator.moc"
