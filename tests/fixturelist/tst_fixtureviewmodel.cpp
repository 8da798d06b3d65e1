/*
 * Tests the fixture view model against a fake fixture service. The name list arrives and is sorted
 * behind a fixed empty row 0, and then the details of each fixture are read and fill its row.
 * Edits, loads, deletes, refreshes and row operations must reach both the service and the table as
 * expected. Rows are compared as "|"-joined display texts built by the helpers below, and service
 * traffic is compared as the call names the fake records. Tests that need intermediate states
 * close the fake's gate and pass calls one by one. Failures are injected per call, and the texts
 * shown to the user are collected by a CaughtExceptions watcher.
 */
#include "FixtureListTestSupport.h"
#include "FixtureViewModel.h"
#include "Quinteluser.h"
#include "ShownDate.h"
#include "TraceCapture.h"
#include "Translations.h"

#include <QAbstractItemModelTester>
#include <QThreadPool>
#include <QtTest>

#include <functional>
#include <memory>

using Operation = std::function<void(FixtureViewModel&)>;
// Registers the operation type so that QTest data columns can hold it.
Q_DECLARE_METATYPE(Operation)

namespace {

// One row as its fourteen display values, separated by "|".
QString rowText(const QAbstractItemModel& model, int row)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.index(row, column).data().toString();
    return cells.join(QLatin1Char('|'));
}

QStringList rows(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << rowText(model, row);
    return result;
}

// A row whose details have not arrived: the name, empty texts and dates, status
// 3 and zeros.
QString nameOnly(const QString& name)
{
    return name + QStringLiteral("||||||3|0|0|0|0|0|0|");
}

// A row with the details the fake service gives by default.
QString detailed(const QString& name)
{
    // Column 1 holds "F-" plus the name and column 6 the status 0. Columns 7 to 12 hold zeros,
    // while columns 2 to 5 and 13 stay empty.
    return name + QStringLiteral("|F-") + name + QStringLiteral("|||||0|0|0|0|0|0|0|");
}

// Row 0 comes before every fixture and shows as a name-only row with an empty name.
const QString emptyRow = nameOnly(QString());

QStringList detailRequests(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names)
        result << QStringLiteral("getFixtureInfo ") + name;
    return result;
}

void settle()
{
    // Drains the pooled service work and then delivers the results it queued. The second pass
    // delivers events that were posted while the first batch was being handled.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class FixtureViewModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listArrivesSortedThenDetailsFillIn_data();
    void listArrivesSortedThenDetailsFillIn();
    void detailsForAnUnlistedNameBecomeTheLastRow();
    void arrivingDetailsFindTheirRowAfterRemovalsAndRenames();
    void duplicateNamesAreLoggedAndTheFirstRowWins();
    void failuresWhileLoading_data();
    void failuresWhileLoading();
    void setData_data();
    void setData();
    void changesBeforeTheDetailsReadTheRecord_data();
    void changesBeforeTheDetailsReadTheRecord();
    void deletedFixturesDetailsAreDropped_data();
    void deletedFixturesDetailsAreDropped();
    void failingOperationsReportAndChangeNothing_data();
    void failingOperationsReportAndChangeNothing();
    void loadUnloadAddAndDelete();
    void changesOnARecordChangedElsewhere_data();
    void changesOnARecordChangedElsewhere();
    void refreshTakesWhatIsStoredKeepingTheRows();
    void detailsReadBeforeAWriteDoNotUndoIt();
    void insertAndRemoveRows_data();
    void insertAndRemoveRows();
    void dataAndHeaders();
    void textsAreTranslatedInTheirOwnContexts();
    void datesFollowTheLanguage_data();
    void datesFollowTheLanguage();

private:
    // Loads the names with every detail at once and waits until all are there.
    void loadAll(const QStringList& names, const QString& current = QString());

    std::shared_ptr<FakeFixtureService> service_;
    std::unique_ptr<FixtureViewModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

void FixtureViewModelTest::init()
{
    service_ = std::make_shared<FakeFixtureService>();
    model_ = std::make_unique<FixtureViewModel>(service_);
    tester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void FixtureViewModelTest::cleanup()
{
    // Lets held calls finish and settles before the teardown, so no queued result reaches a
    // destroyed model. The tester is dropped before the model it watches.
    service_->openGate();
    settle();
    tester_.reset();
    model_.reset();
    service_.reset();
}

void FixtureViewModelTest::loadAll(const QStringList& names, const QString& current)
{
    service_->setNames(names);
    service_->setCurrentFixture(current);
    model_->reload();
    // Details count as arrived when the row count equals the names plus row 0 and every fixture
    // row has a factory ID. That field stays empty until the row's details have been read.
    const auto detailsArrived = [this, &names] {
        if (model_->rowCount() != names.size() + 1)
            return false;
        for (int row = 1; row < model_->rowCount(); ++row) {
            if (model_->index(row, FixtureViewModel::FactoryIdColumn).data().toString().isEmpty())
                return false;
        }
        return true;
    };
    QTRY_VERIFY(detailsArrived());
    settle();
    // Clearing the calls means each test sees only the traffic that its own steps cause.
    service_->clearCalls();
}

void FixtureViewModelTest::listArrivesSortedThenDetailsFillIn_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("sorted");
    QTest::addColumn<int>("loadedRow");
    const QStringList names { "beta", "Alpha", "gamma" };
    const QStringList sorted { "Alpha", "beta", "gamma" };
    // loadedRow is the row that the loaded-fixture signal should point to. 0 is row 0, meaning no
    // fixture is loaded. 3 is "gamma", after row 0, "Alpha" and "beta".
    QTest::newRow("nothing loaded") << names << "" << sorted << 0;
    QTest::newRow("loaded fixture listed") << names << "gamma" << sorted << 3;
    // The loaded fixture index keeps its value and nothing is announced.
    QTest::newRow("loaded fixture not listed") << QStringList { "beta" } << "omega" << QStringList { "beta" } << -1;
    // With no fixtures, the announced range still spans row 0 across all columns.
    QTest::newRow("no fixtures") << QStringList() << "" << QStringList() << 0;
}

void FixtureViewModelTest::listArrivesSortedThenDetailsFillIn()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QStringList, sorted);
    QFETCH(int, loadedRow);
    service_->setNames(names);
    service_->setCurrentFixture(current);
    service_->closeGate();
    QSignalSpy loaded(model_.get(), &FixtureViewModel::loadedFixtureModelIndexChanged);
    QSignalSpy changed(model_.get(), &FixtureViewModel::dataChanged);
    QSignalSpy reset(model_.get(), &FixtureViewModel::modelReset);
    QSignalSpy inserted(model_.get(), &FixtureViewModel::rowsInserted);

    model_->reload();
    // Before the list call passes, only row 0 exists.
    QCOMPARE(rows(*model_), QStringList { emptyRow });

    service_->pass(QStringLiteral("listFixtures"));
    // The current fixture is asked for after the names are in, so this call shows that the list
    // has been applied.
    QTRY_VERIFY(service_->calls().contains(QStringLiteral("getCurrentFixture")));
    QStringList expected { emptyRow };
    for (const QString& name : qAsConst(sorted))
        expected << nameOnly(name);
    QCOMPARE(rows(*model_), expected);
    QCOMPARE(loaded.count(), loadedRow < 0 ? 0 : 1);
    if (loadedRow >= 0)
        QCOMPARE(loaded.constFirst().constFirst().value<QModelIndex>(), model_->index(loadedRow, 0));
    // The whole table is announced once the names are in.
    const QModelIndex bottomRight = changed.constLast().at(1).value<QModelIndex>();
    QCOMPARE(changed.constLast().constFirst().value<QModelIndex>(), model_->index(0, 0));
    QCOMPARE(bottomRight, model_->index(sorted.size(), FixtureViewModel::ColumnCount - 1));

    service_->openGate();
    expected = QStringList { emptyRow };
    for (const QString& name : qAsConst(sorted))
        expected << detailed(name);
    // Once the gate opens, details fill every row. The call list shows them read in sorted order,
    // after the list and the loaded fixture.
    QTRY_COMPARE(rows(*model_), expected);
    settle();
    const QStringList expectedCalls = QStringList { "listFixtures", "getCurrentFixture" } + detailRequests(sorted);
    QCOMPARE(service_->calls(), expectedCalls);
    // The rows appear without a model reset or a row insertion being announced.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(inserted.count(), 0);
}

void FixtureViewModelTest::detailsForAnUnlistedNameBecomeTheLastRow()
{
    service_->setNames({ "a", "b" });
    service_->closeGate();
    model_->reload();
    service_->pass(QStringLiteral("listFixtures"));
    // Waits until the first detail read has been requested, so that the reads for "a" and "b" are
    // pending behind the closed gate.
    QTRY_VERIFY(service_->calls().contains(QStringLiteral("getFixtureInfo a")));

    // A reload drops "a" and "b" while their details are still queued.
    service_->setNames({ "c" });
    model_->reload();
    service_->pass(QStringLiteral("listFixtures"));
    QTRY_COMPARE(rows(*model_), (QStringList { emptyRow, nameOnly("c") }));

    service_->openGate();
    // The late details find no row with their name, so each is appended after "c" in the order it
    // was requested.
    QTRY_COMPARE(rows(*model_), (QStringList { emptyRow, detailed("c"), detailed("a"), detailed("b") }));
}

void FixtureViewModelTest::arrivingDetailsFindTheirRowAfterRemovalsAndRenames()
{
    service_->setNames({ "a", "b", "c", "d" });
    service_->closeGate();
    model_->reload();
    service_->pass(QStringLiteral("listFixtures"));
    QTRY_COMPARE(model_->rowCount(), 5);

    // Removes "a" and "b", leaving "c" at row 1 and "d" at row 2.
    QVERIFY(model_->removeRows(1, 2));
    // The rename reads the record first.
    service_->pass(QStringLiteral("getFixtureInfo c"));
    QVERIFY(model_->setData(model_->index(1, FixtureViewModel::NameColumn), QStringLiteral("c2")));
    // The renamed row keeps the details that were read for "c"; only the name column changes.
    const QString renamed = QStringLiteral("c2|F-c|||||0|0|0|0|0|0|0|");
    QCOMPARE(rows(*model_), (QStringList { emptyRow, renamed, nameOnly("d") }));

    service_->openGate();
    // The pending reads for "a", "b" and "c" find no row with that name, because "c" is now "c2".
    // Each one therefore becomes a new last row.
    const QStringList expected { emptyRow, renamed, detailed("d"), detailed("a"), detailed("b"), detailed("c") };
    QTRY_COMPARE(rows(*model_), expected);
}

void FixtureViewModelTest::duplicateNamesAreLoggedAndTheFirstRowWins()
{
    TraceCapture capture;
    service_->setNames({ "x", "y", "x" });
    model_->reload();

    // Both "x" rows sort before "y". Only the first "x" row receives the details, and the second
    // keeps its name-only values.
    QTRY_COMPARE(rows(*model_), (QStringList { emptyRow, detailed("x"), nameOnly("x"), detailed("y") }));
    settle();
    const QStringList logged = capture.texts(quintel::trace::Line::ErrorLog);
    // Two error log entries are expected, each carrying the text of the failed check on how many
    // rows share one name.
    QCOMPARE(logged.size(), 2);
    for (const QString& entry : logged) {
        QVERIFY2(entry.startsWith(QLatin1String("Assertion failed: 'fixtureIndices.size() <= 1', file ")),
                 qPrintable(entry));
        QVERIFY2(entry.endsWith(QLatin1String(": Different fixtures share the same name.")), qPrintable(entry));
    }
}

void FixtureViewModelTest::failuresWhileLoading_data()
{
    QTest::addColumn<QString>("failingCall");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("calls");
    const QStringList fetched = QStringList { "getCurrentFixture" } + detailRequests({ "a", "b", "c" });
    // Each data row gives the failing call, the reported texts as "message | cause", the rows left
    // afterwards and the full call list.
    QTest::newRow("name list") << "listFixtures"
                               << QStringList { "The fixture list could not be loaded..txt | host failure" }
                               << QStringList { emptyRow } << QStringList { "listFixtures" };
    // A failure to get the loaded fixture still lets every detail be read.
    QTest::newRow("loaded fixture") << "getCurrentFixture"
                                    << QStringList { "The fixture list could not be updated.txt | host failure" }
                                    << QStringList { emptyRow, detailed("a"), detailed("b"), detailed("c") }
                                    << QStringList { "listFixtures" } + fetched;
    // Only the fixture whose read failed keeps its name-only row.
    QTest::newRow("details of the middle one")
        << "getFixtureInfo b"
        << QStringList { "An error ocurred while retrieving informations about fixture \"b\".txt | host failure" }
        << QStringList { emptyRow, detailed("a"), nameOnly("b"), detailed("c") }
        << QStringList { "listFixtures" } + fetched;
}

void FixtureViewModelTest::failuresWhileLoading()
{
    QFETCH(QString, failingCall);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, calls);
    service_->fail(failingCall, QStringLiteral("host failure"));
    service_->setNames({ "c", "a", "b" });
    const CaughtExceptions caught(model_.get());

    model_->reload();

    // ::rows selects the helper function, which the fetched local variable of the same name hides.
    QTRY_COMPARE(::rows(*model_), rows);
    QTRY_COMPARE(caught.texts(), texts);
    // The texts are compared again after settling, so a late second report would fail the test.
    settle();
    QCOMPARE(service_->calls(), calls);
    QCOMPARE(caught.texts(), texts);
}

void FixtureViewModelTest::setData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("serviceFails");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("rowAfter");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("texts");

    // Row -1 stands for an invalid index, row 9 for an index that outlived its row.
    const QString a = detailed("a");
    const QStringList none;
    // A written record is read once more, for the fields the write does not send.
    const QStringList written { "setFixtureInfo a", "getFixtureInfo a" };
    // Row 0 refuses edits and stays empty.
    QTest::newRow("empty row") << 0 << 1 << QVariant("F-9") << false << false << emptyRow << none << none;
    QTest::newRow("invalid index") << -1 << 1 << QVariant("F-9") << false << false << a << none << none;
    QTest::newRow("row beyond the list") << 9 << 1 << QVariant("F-9") << false << false << a << none << none;
    // Writing the value already shown succeeds without any service call or any announcement.
    QTest::newRow("same value") << 1 << 1 << QVariant("F-a") << false << true << a << none << none;
    // Column 7 of "a" shows 0. "abc" converts to zero, which equals the stored value, so nothing
    // is written.
    QTest::newRow("number that does not convert, zero")
        << 1 << 7 << QVariant("abc") << false << true << a << none << none;
    QTest::newRow("new factory ID") << 1 << 1 << QVariant("F-9") << false << true << "a|F-9|||||0|0|0|0|0|0|0|"
                                    << written << none;
    QTest::newRow("status from text") << 1 << 6 << QVariant("2") << false << true << "a|F-a|||||2|0|0|0|0|0|0|"
                                      << written << none;
    // Undefined and -1 are both accepted, but neither is written, so the stored status stays.
    QTest::newRow("undefined status keeps the stored one")
        << 1 << 6 << QVariant(int(FixtureStatus::Undefined)) << false << true << a << none << none;
    QTest::newRow("no status chosen keeps the stored one")
        << 1 << 6 << QVariant(-1) << false << true << a << none << none;
    QTest::newRow("rotation") << 1 << 12 << QVariant(1.5) << false << true << "a|F-a|||||0|0|0|0|0|0|1.5|" << written
                              << none;
    // The row is read again and announced, so that a control that took the value shows the
    // stored one.
    QTest::newRow("service fails") << 1 << 1 << QVariant("F-9") << true << false << a
                                   << QStringList { "setFixtureInfo a", "getFixtureInfo a" }
                                   << QStringList { "The fixture information could not be updated..txt | read only" };
}

void FixtureViewModelTest::setData()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, serviceFails);
    QFETCH(bool, result);
    QFETCH(QString, rowAfter);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, texts);
    loadAll({ "a", "b" });
    // For the stale index, the index of row 2 ("b") is taken before that row is removed, so it no
    // longer refers to an existing row.
    QModelIndex index = model_->index(row, column);
    if (row == 9) {
        index = model_->index(2, column);
        QVERIFY(model_->removeRow(2));
    }
    if (serviceFails)
        service_->fail(QStringLiteral("setFixtureInfo"), QStringLiteral("read only"));
    const CaughtExceptions caught(model_.get());
    QSignalSpy changed(model_.get(), &FixtureViewModel::dataChanged);

    QCOMPARE(model_->setData(index, value), result);

    // The row-0 case checks row 0, and every other case checks row 1 ("a"). Checking again after
    // settling catches changes that arrive late and asynchronously.
    QCOMPARE(rowText(*model_, row == 0 ? 0 : 1), rowAfter);
    settle();
    QCOMPARE(rowText(*model_, row == 0 ? 0 : 1), rowAfter);
    QCOMPARE(service_->calls(), calls);
    QCOMPARE(caught.texts(), texts);
    // A single dataChanged follows any service call. On success it covers only the edited cell;
    // when the write fails and the row is read again, it spans the whole row.
    QCOMPARE(changed.count(), calls.isEmpty() ? 0 : 1);
    if (changed.count() == 1) {
        const int lastColumn = FixtureViewModel::ColumnCount - 1;
        QCOMPARE(changed.constFirst().at(0).value<QModelIndex>(), serviceFails ? index.siblingAtColumn(0) : index);
        QCOMPARE(changed.constFirst().at(1).value<QModelIndex>(),
                 serviceFails ? index.siblingAtColumn(lastColumn) : index);
    }
}

void FixtureViewModelTest::changesBeforeTheDetailsReadTheRecord_data()
{
    QTest::addColumn<Operation>("change");
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<QString>("rowAfter");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("texts");

    // Each change targets row 2, fixture "b", whose details have not arrived yet.
    const Operation status = [](FixtureViewModel& model) {
        model.setData(model.index(2, FixtureViewModel::StatusColumn), int(FixtureStatus::Broken));
    };
    // A change on a row without details reads the record before writing it.
    const QStringList readAndWritten { "getFixtureInfo b", "setFixtureInfo b" };
    QTest::newRow("status") << status << false << "b|F-b|||||2|0|0|0|0|0|0|" << readAndWritten << QStringList();
    QTest::newRow("picture") << Operation([](FixtureViewModel& model) {
        model.setFixtureImage(model.index(2, FixtureViewModel::NameColumn), QStringLiteral("/b.png"));
    }) << false << "b|F-b||/b.png|||0|0|0|0|0|0|0|"
                             << readAndWritten << QStringList();
    // Once the read shows that the value is already stored, no write follows.
    QTest::newRow("value that was stored already") << Operation([](FixtureViewModel& model) {
        model.setData(model.index(2, FixtureViewModel::FactoryIdColumn), QStringLiteral("F-b"));
    }) << false << detailed("b") << QStringList { "getFixtureInfo b" }
                                                   << QStringList();
    // When the read fails, the row keeps its name-only values, nothing is written and hasDetails
    // stays false.
    QTest::newRow("record that cannot be read")
        << status << true << nameOnly("b") << QStringList { "getFixtureInfo b" }
        << QStringList { "The fixture information could not be updated..txt | there is no fixture" };
}

void FixtureViewModelTest::changesBeforeTheDetailsReadTheRecord()
{
    QFETCH(Operation, change);
    QFETCH(bool, readFails);
    QFETCH(QString, rowAfter);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, texts);
    service_->setNames({ "a", "b" });
    service_->closeGate();
    model_->reload();
    service_->pass(QStringLiteral("listFixtures"));
    // Once the read for "a" has been requested, the calls are cleared so that only the change's
    // own traffic is compared.
    QTRY_VERIFY(service_->calls().contains(QStringLiteral("getFixtureInfo a")));
    service_->clearCalls();
    QVERIFY(!model_->hasDetails(model_->index(2, 0)));
    if (readFails)
        service_->fail(QStringLiteral("getFixtureInfo b"), QStringLiteral("there is no fixture"));
    // Letting one read of "b" through allows the change to read the record while the gate stays
    // closed.
    service_->pass(QStringLiteral("getFixtureInfo b"));
    const CaughtExceptions caught(model_.get());

    change(*model_);

    QCOMPARE(rowText(*model_, 2), rowAfter);
    QCOMPARE(service_->calls(), calls);
    QCOMPARE(caught.texts(), texts);
    QCOMPARE(model_->hasDetails(model_->index(2, 0)), !readFails);
}

void FixtureViewModelTest::deletedFixturesDetailsAreDropped_data()
{
    QTest::addColumn<QString>("victim");
    QTest::addColumn<QStringList>("rowsAfter");
    // "a" is deleted after its read has been requested, and "b" while its read is still waiting
    // its turn.
    QTest::newRow("details being fetched") << "a" << QStringList { emptyRow, detailed("b"), detailed("c") };
    QTest::newRow("details waiting") << "b" << QStringList { emptyRow, detailed("a"), detailed("c") };
}

void FixtureViewModelTest::deletedFixturesDetailsAreDropped()
{
    QFETCH(QString, victim);
    QFETCH(QStringList, rowsAfter);
    service_->setNames({ "a", "b", "c" });
    service_->closeGate();
    model_->reload();
    service_->pass(QStringLiteral("listFixtures"));
    QTRY_VERIFY(service_->calls().contains(QStringLiteral("getFixtureInfo a")));
    const CaughtExceptions caught(model_.get());
    // The victim's read is made to fail. No text is expected, so a failure for a deleted fixture
    // is not reported.
    service_->fail(QStringLiteral("getFixtureInfo ") + victim, QStringLiteral("there is no fixture"));

    // "a" is row 1 and "b" is row 2.
    model_->deleteFixture(model_->index(victim == QLatin1String("a") ? 1 : 2, 0));
    service_->openGate();

    QTRY_COMPARE(rows(*model_), rowsAfter);
    settle();
    QCOMPARE(rows(*model_), rowsAfter);
    QCOMPARE(caught.texts(), QStringList());
    // A deleted fixture whose read was still waiting is never asked for. When "a" is deleted
    // instead, "b" is read exactly once.
    QCOMPARE(service_->calls().count(QStringLiteral("getFixtureInfo b")), victim == QLatin1String("b") ? 0 : 1);
}

void FixtureViewModelTest::failingOperationsReportAndChangeNothing_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("failingCall");
    QTest::addColumn<QString>("text");
    // Row 2 is "b" and "a" is the loaded fixture, so loading "b" is a real change.
    QTest::newRow("load") << Operation([](FixtureViewModel& model) { model.loadFixture(model.index(2, 0)); })
                          << "loadFixture"
                          << "The fixture could not be loaded..txt";
    QTest::newRow("unload") << Operation([](FixtureViewModel& model) { model.unloadFixture(); }) << "unloadFixture"
                            << "The fixture could not be unloaded..txt";
    QTest::newRow("delete") << Operation([](FixtureViewModel& model) { model.deleteFixture(model.index(2, 0)); })
                            << "deleteFixture"
                            << "The fixture could not be deleted..txt";
    // addFixture gives an invalid index here, and it does so on success too, so the failure shows
    // only in the reported text.
    QTest::newRow("add") << Operation([](FixtureViewModel& model) { QVERIFY(!model.addFixture().isValid()); })
                         << "defineFixture"
                         << "The fixture could not be added..txt";
    QTest::newRow("set image") << Operation([](FixtureViewModel& model) {
        model.setFixtureImage(model.index(2, 0), QStringLiteral("/b.png"));
    }) << "setFixtureInfo"
                               << "The fixture information could not be updated..txt";
    QTest::newRow("refresh") << Operation([](FixtureViewModel& model) { model.refreshFixture(model.index(2, 0)); })
                             << "getFixtureInfo"
                             << "An error ocurred while retrieving informations about fixture \"b\".txt";
}

void FixtureViewModelTest::failingOperationsReportAndChangeNothing()
{
    QFETCH(Operation, operation);
    QFETCH(QString, failingCall);
    QFETCH(QString, text);
    loadAll({ "a", "b" }, QStringLiteral("a"));
    service_->fail(failingCall, QStringLiteral("host failure"));
    const CaughtExceptions caught(model_.get());
    QSignalSpy loaded(model_.get(), &FixtureViewModel::loadedFixtureModelIndexChanged);
    const QStringList before = rows(*model_);

    operation(*model_);

    // Each failure yields exactly one text, leaves every row as it was and does not move the
    // loaded fixture.
    QCOMPARE(caught.texts(), QStringList { text + QStringLiteral(" | host failure") });
    QCOMPARE(rows(*model_), before);
    QCOMPARE(loaded.count(), 0);
}

void FixtureViewModelTest::loadUnloadAddAndDelete()
{
    loadAll({ "a", "b", "c" });
    QSignalSpy loaded(model_.get(), &FixtureViewModel::loadedFixtureModelIndexChanged);
    QSignalSpy removed(model_.get(), &FixtureViewModel::rowsRemoved);
    // Takes the oldest loaded-fixture signal off the spy and returns the row it points to.
    const auto loadedRow = [&loaded] { return loaded.takeFirst().constFirst().value<QModelIndex>().row(); };

    model_->loadFixture(model_->index(2, 0));
    // A load asks for the current fixture before loading.
    QCOMPARE(service_->calls(), (QStringList { "getCurrentFixture", "loadFixture b" }));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loadedRow(), 2);

    // Loading the loaded fixture again does nothing.
    service_->clearCalls();
    model_->loadFixture(model_->index(2, 0));
    QCOMPARE(service_->calls(), QStringList { "getCurrentFixture" });
    QCOMPARE(loaded.count(), 0);

    // Deleting the loaded fixture unloads it first.
    service_->clearCalls();
    model_->deleteFixture(model_->index(2, 0));
    QCOMPARE(service_->calls(), (QStringList { "getCurrentFixture", "unloadFixture", "deleteFixture b" }));
    QCOMPARE(loaded.count(), 1);
    // Row 0 stands for no loaded fixture. The removed row is announced once.
    QCOMPARE(loadedRow(), 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(rows(*model_), (QStringList { emptyRow, detailed("a"), detailed("c") }));

    // After the delete, row 2 is "c".
    model_->loadFixture(model_->index(2, 0));
    service_->clearCalls();
    loaded.clear();
    model_->unloadFixture();
    // Unloading does not query the current fixture first.
    QCOMPARE(service_->calls(), QStringList { "unloadFixture" });
    QCOMPARE(loadedRow(), 0);

    service_->setNames({ "a", "c", "n" });
    service_->clearCalls();
    // After defining the fixture, the model lists the names again, which picks up "n" from the
    // service.
    QVERIFY(!model_->addFixture().isValid());
    QTRY_COMPARE(rows(*model_), (QStringList { emptyRow, detailed("a"), detailed("c"), detailed("n") }));
    QCOMPARE(service_->calls().mid(0, 2), (QStringList { "defineFixture", "listFixtures" }));
}

void FixtureViewModelTest::changesOnARecordChangedElsewhere_data()
{
    QTest::addColumn<Operation>("elsewhere");
    QTest::addColumn<Operation>("change");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QString>("text");

    // This operation does nothing, but it is not empty, and that alone selects a change of the
    // stored record.
    const Operation brokenElsewhere = [](FixtureViewModel&) {};
    const Operation setInactive = [](FixtureViewModel& model) {
        model.setData(model.index(1, FixtureViewModel::StatusColumn), int(FixtureStatus::Inactive));
    };
    const QString broken = QStringLiteral("a|F-a|||||2|0|0|0|0|0|0|");
    // The refused change leaves the row showing the stored Broken status.
    QTest::newRow("status changed elsewhere, then changed here")
        << brokenElsewhere << setInactive << QStringList { emptyRow, broken, detailed("b") }
        << "The fixture information could not be updated..txt | The fixture \"a\" was changed by another user or "
           "program. Nothing was saved; what is stored now is shown..txt";
    const QString deleted =
        QStringLiteral(" | The fixture \"a\" was deleted by another user or program. Nothing was saved..txt");
    // A fixture found deleted elsewhere loses its row, whether the change made here was an edit or
    // a load.
    QTest::newRow("deleted elsewhere, then changed here")
        << Operation() << setInactive << QStringList { emptyRow, detailed("b") }
        << "The fixture information could not be updated..txt" + deleted;
    QTest::newRow("deleted elsewhere, then loaded here")
        << Operation() << Operation([](FixtureViewModel& model) { model.loadFixture(model.index(1, 0)); })
        << QStringList { emptyRow, detailed("b") } << "The fixture could not be loaded..txt" + deleted;
}

// Another program changes or deletes the fixture after this model read it: the change made here
// is refused in the user's words, and the list shows what is stored.
void FixtureViewModelTest::changesOnARecordChangedElsewhere()
{
    QFETCH(Operation, elsewhere);
    QFETCH(Operation, change);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QString, text);
    loadAll({ "a", "b" });
    // The operation is never run. Whether it is empty decides whether the service marks "a" broken
    // or deletes it.
    if (elsewhere) {
        Fixture brokenRecord = FakeFixtureService::defaultRecord(QStringLiteral("a"));
        brokenRecord.status = FixtureStatus::Broken;
        service_->setRecord(brokenRecord);
    } else {
        service_->deleteElsewhere(QStringLiteral("a"));
    }
    const CaughtExceptions caught(model_.get());

    change(*model_);

    QCOMPARE(caught.texts(), QStringList { text });
    QCOMPARE(rows(*model_), rowsAfter);
    // Comparing again after settling makes sure that no late read restores or alters the rows.
    settle();
    QCOMPARE(rows(*model_), rowsAfter);
}

void FixtureViewModelTest::refreshTakesWhatIsStoredKeepingTheRows()
{
    loadAll({ "a", "c", "d", "e" }, QStringLiteral("c"));
    // Persistent indices follow their rows. Before the refresh, "a" is at row 1, "c" at 2 and "e"
    // at 4.
    const QPersistentModelIndex a = model_->index(1, 0);
    const QPersistentModelIndex c = model_->index(2, 0);
    const QPersistentModelIndex e = model_->index(4, 0);
    Fixture brokenC = FakeFixtureService::defaultRecord(QStringLiteral("c"));
    brokenC.status = FixtureStatus::Broken;
    service_->setRecord(brokenC);
    service_->deleteElsewhere(QStringLiteral("d"));
    // The refresh will find "d" gone, "B" and "f" new, "c" broken and "e" loaded.
    service_->setNames({ "a", "B", "c", "e", "f" });
    service_->setCurrentFixture(QStringLiteral("e"));
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy loaded(model_.get(), &FixtureViewModel::loadedFixtureModelIndexChanged);

    model_->refresh();

    const QString brokenRow = QStringLiteral("c|F-c|||||2|0|0|0|0|0|0|");
    // "B" sorts between "a" and "c", so the order does not follow character codes alone.
    QTRY_COMPARE(rows(*model_),
                 (QStringList { emptyRow, detailed("a"), detailed("B"), brokenRow, detailed("e"), detailed("f") }));
    settle();
    // "c" moves down one row for "B", while "e" stays at 4 because "d" left above it.
    QCOMPARE(a.row(), 1);
    QCOMPARE(c.row(), 3);
    QCOMPARE(e.row(), 4);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.constFirst().at(0).value<QModelIndex>(), QModelIndex(e));
    // Records read again unchanged are not announced.
    for (const QList<QVariant>& signal : qAsConst(changed)) {
        const int first = signal.at(0).value<QModelIndex>().row();
        const int last = signal.at(1).value<QModelIndex>().row();
        // Every announced range starts below row 1 and leaves out row 4. So neither "a" nor "e",
        // which were read back unchanged, is announced.
        QVERIFY2(first > 1 && !(first <= 4 && last >= 4), qPrintable(QStringLiteral("%1-%2").arg(first).arg(last)));
    }
}

// A read of the fixture that began before the write answers after it: the row keeps what was
// written.
void FixtureViewModelTest::detailsReadBeforeAWriteDoNotUndoIt()
{
    loadAll({ "a", "b" });
    service_->closeGate();
    model_->refresh();
    service_->pass(QStringLiteral("listFixtures"));
    // The refresh's read of "a" has been requested but is held, so the write below happens while
    // that read is outstanding.
    QTRY_VERIFY(service_->calls().contains(QStringLiteral("getFixtureInfo a")));

    QVERIFY(model_->setData(model_->index(1, FixtureViewModel::StatusColumn), int(FixtureStatus::Broken)));
    const QString broken = QStringLiteral("a|F-a|||||2|0|0|0|0|0|0|");
    service_->pass(QStringLiteral("getFixtureInfo a"));
    service_->pass(QStringLiteral("getFixtureInfo b"));
    // The record is read once more after the write, once the earlier answers are in.
    QTRY_COMPARE(service_->calls().count(QStringLiteral("getFixtureInfo a")), 2);
    QCOMPARE(rows(*model_), (QStringList { emptyRow, broken, detailed("b") }));
    service_->openGate();
    settle();
    // With the gate open and everything settled, nothing reverts the written status.
    QCOMPARE(rows(*model_), (QStringList { emptyRow, broken, detailed("b") }));
}

void FixtureViewModelTest::insertAndRemoveRows_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("names");
    // Rows are listed by name with row 0's empty name first. Row 0 cannot be removed on its own.
    QTest::newRow("remove row 0 alone") << false << 0 << 1 << false << ",a,b,c,d,e";
    // Removing three rows from row 0 leaves a list that still begins with the empty row and lacks
    // "a" and "b".
    QTest::newRow("remove from row 0") << false << 0 << 3 << true << ",c,d,e";
    QTest::newRow("remove from row 2") << false << 2 << 2 << true << ",a,d,e";
    QTest::newRow("remove the last row") << false << 5 << 1 << true << ",a,b,c,d";
    // Rows 4 to 6 would run past the last row, 5, so nothing is removed.
    QTest::newRow("remove beyond the end") << false << 4 << 3 << false << ",a,b,c,d,e";
    QTest::newRow("remove below the list") << false << 6 << 1 << false << ",a,b,c,d,e";
    QTest::newRow("remove no row") << false << 1 << 0 << false << ",a,b,c,d,e";
    QTest::newRow("remove a negative row") << false << -1 << 1 << false << ",a,b,c,d,e";
    // The blank rows go in after row 0, pushing "a" down to row 3.
    QTest::newRow("insert blank rows") << true << 1 << 2 << true << ",,,a,b,c,d,e";
    // Row 6 equals the row count, so the blank row is appended. Row 7 lies beyond that and is
    // refused.
    QTest::newRow("insert at the end") << true << 6 << 1 << true << ",a,b,c,d,e,";
    QTest::newRow("insert beyond the end") << true << 7 << 1 << false << ",a,b,c,d,e";
}

void FixtureViewModelTest::insertAndRemoveRows()
{
    QFETCH(bool, insert);
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(QString, names);
    loadAll({ "a", "b", "c", "d", "e" });

    QCOMPARE(insert ? model_->insertRows(row, count) : model_->removeRows(row, count), result);

    QStringList actual;
    for (int r = 0; r < model_->rowCount(); ++r)
        actual << model_->index(r, 0).data().toString();
    QCOMPARE(actual.join(QLatin1Char(',')), names);
    // Inserting or removing rows never calls the service.
    QCOMPARE(service_->calls(), QStringList());
}

void FixtureViewModelTest::dataAndHeaders()
{
    Fixture dated = FakeFixtureService::defaultRecord(QStringLiteral("a"));
    dated.calibrationDate = QDate(2024, 3, 5);
    service_->setRecord(dated);
    loadAll({ "a" });
    const QModelIndex calibration = model_->index(1, FixtureViewModel::CalibrationDateColumn);

    // The date is shown through shownDate, and the edit role gives the same text as the display
    // role. An unset date shows as empty.
    QCOMPARE(calibration.data().toString(), shownDate(QDate(2024, 3, 5)));
    QCOMPARE(calibration.data(Qt::EditRole), calibration.data(Qt::DisplayRole));
    QCOMPARE(model_->index(1, FixtureViewModel::ExpirationDateColumn).data().toString(), QString());
    QVERIFY(!model_->index(1, 0).data(Qt::ToolTipRole).isValid());
    // fixture() returns the record for any column of its row. For an invalid index, the record's
    // status is Undefined.
    QCOMPARE(model_->fixture(model_->index(1, 5)).calibrationDate, QDate(2024, 3, 5));
    QCOMPARE(model_->fixture(QModelIndex()).status, int(FixtureStatus::Undefined));
    // Row 0 is not editable, while fixture rows are editable in any column.
    QVERIFY(!model_->isEditableRow(model_->index(0, 0)));
    QVERIFY(model_->isEditableRow(model_->index(1, 3)));

    QCOMPARE(model_->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Fixture name.txt"));
    QCOMPARE(model_->headerData(10, Qt::Horizontal).toString(), QStringLiteral("A.txt"));
    QCOMPARE(model_->headerData(13, Qt::Horizontal).toString(), QStringLiteral("UUID.txt"));
    // Vertical headers number rows from 1, so row 4 shows 5.
    QCOMPARE(model_->headerData(4, Qt::Vertical).toInt(), 5);

    // Reachable through the meta-object with the parent left out.
    int count = 0;
    QVERIFY(QMetaObject::invokeMethod(model_.get(), "rowCount", Q_RETURN_ARG(int, count)));
    // Row 0 plus "a" gives two rows.
    QCOMPARE(count, 2);
}

void FixtureViewModelTest::textsAreTranslatedInTheirOwnContexts()
{
    // With German loaded, both the header and the reported error use their translated texts.
    quintel::user::setLanguage(QStringLiteral("DE"));
    QVERIFY(quintel::translations::load());
    service_->fail(QStringLiteral("listFixtures"), QStringLiteral("host failure"));
    const CaughtExceptions caught(model_.get());

    model_->reload();

    QCOMPARE(model_->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Vorrichtungsname"));
    QTRY_COMPARE(caught.texts(), QStringList { "Die Vorrichtungsliste konnte nicht geladen werden. | host failure" });
}

void FixtureViewModelTest::datesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("date");
    QTest::newRow("English") << "EN"
                             << "3/5/2024";
    QTest::newRow("German") << "DE"
                            << "05.03.2024";
}

void FixtureViewModelTest::datesFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, date);
    // The same date, 5 March 2024, shows month first in English and day first with dots in German.
    quintel::user::setLanguage(language);
    quintel::translations::load();
    Fixture dated = FakeFixtureService::defaultRecord(QStringLiteral("a"));
    dated.calibrationDate = QDate(2024, 3, 5);
    service_->setRecord(dated);
    loadAll({ "a" });

    QCOMPARE(model_->index(1, FixtureViewModel::CalibrationDateColumn).data().toString(), date);
}

QTEST_MAIN(FixtureViewModelTest)
#include "tst_fixtureviewmodel.moc"
