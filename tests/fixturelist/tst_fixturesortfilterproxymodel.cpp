/*
 * Tests the sort-filter proxy over the fixture view model. A search text is trimmed and matched,
 * ignoring case, against each fixture's name, ident number and factory ID, and the view model's
 * empty row 0 is never listed. Each test builds a fresh fake service seeded with four records, a
 * view model reading from it and the proxy on top of that, all watched by an item model tester
 * that fails the test on any breach of the model contract. Tests drive loading through the fake
 * service, closing its gate to hold asynchronous calls and passing them one by one so the proxy
 * can be checked between arrivals.
 */
#include "FixtureListTestSupport.h"
#include "FixtureSortFilterProxyModel.h"
#include "FixtureViewModel.h"

#include <QAbstractItemModelTester>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// Starts from the fake service's default record for the name and overrides only the two fields
// that the searches match besides the name.
Fixture record(const QString& name, const QString& identNumber, const QString& factoryId)
{
    Fixture fixture = FakeFixtureService::defaultRecord(name);
    fixture.identNumber = identNumber;
    fixture.factoryId = factoryId;
    return fixture;
}

} // namespace

class FixtureSortFilterProxyModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filtersByNameIdentNumberAndFactoryId_data();
    void filtersByNameIdentNumberAndFactoryId();
    void followsTheListAsItIsRebuiltAndExtended();
    void rowsMatchAsTheirDetailsArrive();

private:
    // The names the proxy lists, in its order; fails if it lists the empty row.
    QStringList listed() const;
    void loadAll(const QStringList& names);

    std::shared_ptr<FakeFixtureService> service_;
    std::unique_ptr<FixtureViewModel> model_;
    std::unique_ptr<FixtureSortFilterProxyModel> proxy_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

void FixtureSortFilterProxyModelTest::init()
{
    service_ = std::make_shared<FakeFixtureService>();
    service_->setRecord(record(QStringLiteral("Angle plate 7"), QStringLiteral("ID-100007"), QStringLiteral("SN-A7")));
    service_->setRecord(record(QStringLiteral("Clamp 2"), QStringLiteral("ID-100002"), QStringLiteral("SN2019-555")));
    service_->setRecord(record(QStringLiteral("Vise 12"), QStringLiteral("ID-100012"), QStringLiteral("SN2020-777")));
    // The factory ID of "Étau 9" contains "vise", so a search for "vise" matches this fixture
    // through that field rather than through its name.
    service_->setRecord(record(QStringLiteral("Étau 9"), QStringLiteral("ID-100009"), QStringLiteral("SN-vise")));
    model_ = std::make_unique<FixtureViewModel>(service_);
    proxy_ = std::make_unique<FixtureSortFilterProxyModel>();
    proxy_->setSourceModel(model_.get());
    tester_ = std::make_unique<QAbstractItemModelTester>(proxy_.get(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void FixtureSortFilterProxyModelTest::cleanup()
{
    // Opens the gate so any calls a test left held can finish, and waits for the pool before
    // anything is destroyed. The tester goes first because it watches the proxy, and the proxy
    // goes before the model it reads.
    service_->openGate();
    QThreadPool::globalInstance()->waitForDone();
    tester_.reset();
    proxy_.reset();
    model_.reset();
    service_.reset();
}

QStringList FixtureSortFilterProxyModelTest::listed() const
{
    QStringList names;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        // Source row 0 is the view model's empty row. It is replaced by a placeholder so that a
        // wrong listing shows up in the comparison instead of as a blank name.
        const QModelIndex source = proxy_->mapToSource(proxy_->index(row, 0));
        if (source.row() == 0)
            qWarning("The empty row is listed");
        names << (source.row() == 0 ? QStringLiteral("<empty row>") : source.data().toString());
    }
    return names;
}

void FixtureSortFilterProxyModelTest::loadAll(const QStringList& names)
{
    service_->setNames(names);
    model_->reload();
    // Waits for one row per name plus row 0, then for the last row's factory ID, which stays empty
    // until that row's details have arrived. The final pool wait lets any remaining detail reads
    // finish.
    QTRY_COMPARE(model_->rowCount(), names.size() + 1);
    QTRY_VERIFY(!model_->index(model_->rowCount() - 1, FixtureViewModel::FactoryIdColumn).data().toString().isEmpty());
    QThreadPool::globalInstance()->waitForDone();
}

void FixtureSortFilterProxyModelTest::filtersByNameIdentNumberAndFactoryId_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    // Expected lists follow the proxy's order, which puts "Étau 9" after "Vise 12".
    const QStringList all { "Angle plate 7", "Clamp 2", "Vise 12", "Étau 9" };
    QTest::newRow("no search lists every fixture") << "" << all;
    QTest::newRow("spaces alone are no search") << "  " << all;
    QTest::newRow("part of a name, any case") << "PLATE" << QStringList { "Angle plate 7" };
    QTest::newRow("non-ASCII letters") << "éTAU" << QStringList { "Étau 9" };
    QTest::newRow("ident number") << "100012" << QStringList { "Vise 12" };
    QTest::newRow("factory ID") << "sn2019" << QStringList { "Clamp 2" };
    // "Vise 12" matches by its name and "Étau 9" by its factory ID "SN-vise".
    QTest::newRow("name or factory ID") << "vise" << QStringList { "Vise 12", "Étau 9" };
    QTest::newRow("surrounding spaces ignored") << " clamp " << QStringList { "Clamp 2" };
    // Every ident number contains "ID-", so all four fixtures match.
    QTest::newRow("every ident number") << "ID-" << all;
    QTest::newRow("no match") << "Pallet" << QStringList();
}

void FixtureSortFilterProxyModelTest::filtersByNameIdentNumberAndFactoryId()
{
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    // The names are loaded out of order, yet the proxy lists them sorted. Clearing the search
    // afterwards must bring back all four.
    loadAll({ "Vise 12", "Clamp 2", "Étau 9", "Angle plate 7" });
    proxy_->setSearchText(search);
    QCOMPARE(listed(), expected);
    proxy_->setSearchText(QString());
    QCOMPARE(listed().size(), 4);
}

void FixtureSortFilterProxyModelTest::followsTheListAsItIsRebuiltAndExtended()
{
    // A search that is set before anything is loaded still applies once the rows come in.
    proxy_->setSearchText(QStringLiteral("a"));
    QCOMPARE(listed(), QStringList());
    loadAll({ "Vise 12", "Clamp 2", "Angle plate 7" });
    // "Vise 12" has no "a" in its name, ident number or factory ID, so it is left out.
    QTRY_COMPARE(listed(), (QStringList { "Angle plate 7", "Clamp 2" }));

    // Rebuilt silently with fewer rows: no row of the old list survives.
    loadAll({ "Clamp 2" });
    QCOMPARE(listed(), QStringList { "Clamp 2" });
    // Rebuilt silently with more rows, the search still applied.
    loadAll({ "Vise 12", "Clamp 2", "Angle plate 7", "Étau 9", "Pallet 3" });
    QTRY_COMPARE(listed(), (QStringList { "Angle plate 7", "Clamp 2", "Pallet 3", "Étau 9" }));

    // Rows announced by the list itself.
    QVERIFY(model_->removeRows(1, 2));
    // Removing source rows 1 and 2 drops "Angle plate 7" and "Clamp 2". That leaves "Pallet 3",
    // "Vise 12" and "Étau 9", and only two of these contain "a".
    QCOMPARE(listed(), (QStringList { "Pallet 3", "Étau 9" }));
    proxy_->setSearchText(QString());
    // With no search, every row except row 0 is listed.
    QCOMPARE(listed(), (QStringList { "Pallet 3", "Vise 12", "Étau 9" }));
}

void FixtureSortFilterProxyModelTest::rowsMatchAsTheirDetailsArrive()
{
    service_->setNames({ "Vise 12", "Clamp 2" });
    // With the gate closed, only the list call is let through, so each row holds only its name.
    service_->closeGate();
    model_->reload();
    service_->pass(QStringLiteral("listFixtures"));
    QTRY_COMPARE(model_->rowCount(), 3);
    QTRY_COMPARE(listed(), (QStringList { "Clamp 2", "Vise 12" }));

    // Ident numbers are not known before the details.
    proxy_->setSearchText(QStringLiteral("100012"));
    QCOMPARE(listed(), QStringList());
    // Each detail read is passed in turn. Once the ident number of "Vise 12" arrives, the proxy
    // lists that row without a new search being set.
    service_->pass(QStringLiteral("getFixtureInfo Clamp 2"));
    service_->pass(QStringLiteral("getFixtureInfo Vise 12"));
    QTRY_COMPARE(listed(), QStringList { "Vise 12" });
}

QTEST_MAIN(FixtureSortFilterProxyModelTest)
#include "tst_fixturesortfilterproxymodel.moc"
