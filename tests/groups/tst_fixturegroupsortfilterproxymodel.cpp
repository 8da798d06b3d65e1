/*
 * Tests the sort/filter proxy over the fixture group model, using a test database holding four
 * groups. init gives each test a fresh database, model and proxy, with a QAbstractItemModelTester
 * on both models. cleanup tears them down in reverse order. The tests check three things: group
 * order, filtering through setSearchText and its filteringDone signal, and moveItem across group
 * boundaries. Outcomes are checked against the groups stored in the database and against a freshly
 * read model that is given the same proxy setup.
 */
#include "FixtureGroupSortFilterProxyModel.h"
#include "FixtureGroupViewModel.h"
#include "GroupTestSupport.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

namespace {

// Searches only the top level from row 0, column 0, because no recursive match flag is given. When
// nothing matches, value(0) returns a default, invalid index, as in the "no index" row where the
// name is empty.
QModelIndex groupRow(const QAbstractItemModel& model, const QString& name)
{
    return model.match(model.index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0);
}

// The proxy as the main dialog sets it up over the group model.
void setUp(FixtureGroupSortFilterProxyModel& proxy, QAbstractItemModel* source)
{
    proxy.setSourceModel(source);
    // With dynamic sorting off, the proxy does not re-sort or refilter on source changes by
    // itself; init connects treeChanged to invalidate for that.
    proxy.setDynamicSortFilter(false);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Sorting column 0 ascending puts groups in name order; the expected trees assume this.
    proxy.sort(0, Qt::AscendingOrder);
}

} // namespace

class FixtureGroupProxyTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void groupsByNameMembersAsStored();
    void search_data();
    void search();
    void moveItem_data();
    void moveItem();
    void moveItemNeedsTheGroupModel();

private:
    // Called with pairs of a group name and its member list; its result is compared with
    // treeLines, so both must produce lines in the same form.
    const ExpectedTree tree_;
    // The stored groups that every case compares against when nothing moved. They are in stored
    // order (Beta, Gamma, Alpha, Empty), not name order.
    const QStringList initialGroups_ = { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                                         "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7", "Empty: " };

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<FixtureGroupModel> model_;
    std::unique_ptr<FixtureGroupSortFilterProxyModel> proxy_;
    std::unique_ptr<QAbstractItemModelTester> modelTester_;
    std::unique_ptr<QAbstractItemModelTester> proxyTester_;
};

void FixtureGroupProxyTest::init()
{
    db_ = std::make_unique<TestDatabase>();
    writeGroups(*db_);
    model_ = std::make_unique<FixtureGroupModel>(nullptr);
    model_->readData();
    proxy_ = std::make_unique<FixtureGroupSortFilterProxyModel>();
    setUp(*proxy_, model_.get());
    // Without this link, inserts and moves in the model would leave the proxy's order and filter
    // stale, because dynamic sorting is off.
    connect(model_.get(), &FixtureGroupModel::treeChanged, proxy_.get(), &QSortFilterProxyModel::invalidate);
    modelTester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxyTester_ = std::make_unique<QAbstractItemModelTester>(proxy_.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// The testers go first so they never watch a model being destroyed; the proxy goes before its
// source model.
void FixtureGroupProxyTest::cleanup()
{
    proxyTester_.reset();
    modelTester_.reset();
    proxy_.reset();
    model_.reset();
    db_.reset();
}

void FixtureGroupProxyTest::groupsByNameMembersAsStored()
{
    // Only the groups are sorted by name; members keep their stored order, e.g. Alpha lists Vise
    // before Clamp 1.
    const QStringList sorted = tree_({ { "Alpha", { "Vise", "Clamp 1", "Beta", "identno=ID-7" } },
                                       { "Beta", { "Clamp 2", "Clamp 1" } },
                                       { "Empty", {} },
                                       { "Gamma", { "Jig", "Clamp 1" } } });
    QCOMPARE(treeLines(*proxy_, *db_), sorted);

    // A new group takes its place by name once the tree has settled.
    model_->insertGroup(QStringLiteral("Bravo"));
    const auto groups = [this] {
        QStringList names;
        for (int row = 0; row < proxy_->rowCount(); ++row)
            names << proxy_->index(row, 0).data().toString();
        return names;
    };
    // QTRY_COMPARE keeps processing events and retrying until a timeout, so the check waits for
    // treeChanged to re-sort the proxy.
    QTRY_COMPARE(groups(), (QStringList { "Alpha", "Beta", "Bravo", "Empty", "Gamma" }));
}

void FixtureGroupProxyTest::search_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tree");

    const QStringList all = tree_({ { "Alpha", { "Vise", "Clamp 1", "Beta", "identno=ID-7" } },
                                    { "Beta", { "Clamp 2", "Clamp 1" } },
                                    { "Empty", {} },
                                    { "Gamma", { "Jig", "Clamp 1" } } });
    QTest::newRow("empty text shows all") << ""
                                          << "" << all;
    // Empty comes back in its place, not at the end.
    QTest::newRow("empty text after a search") << "clamp"
                                               << "" << all;
    QTest::newRow("one member, any case") << ""
                                          << "VISE" << tree_({ { "Alpha", { "Vise" } } });
    QTest::newRow("a member of several groups")
        << ""
        << "clamp 1" << tree_({ { "Alpha", { "Clamp 1" } }, { "Beta", { "Clamp 1" } }, { "Gamma", { "Clamp 1" } } });
    QTest::newRow("a filter's text") << ""
                                     << "id-7" << tree_({ { "Alpha", { "identno=ID-7" } } });
    // Beta's members do not match; Alpha shows for its subgroup member.
    QTest::newRow("a group name") << ""
                                  << "beta" << tree_({ { "Alpha", { "Beta" } }, { "Beta", {} } });
    QTest::newRow("nothing") << ""
                             << "Pallet" << QStringList();
}

void FixtureGroupProxyTest::search()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QStringList, tree);
    proxy_->setSearchText(before);
    // The spy is created after the first search, so only the signal from the second setSearchText
    // is counted; exactly one emission is expected.
    QSignalSpy done(proxy_.get(), &FixtureGroupSortFilterProxyModel::filteringDone);

    proxy_->setSearchText(text);

    QCOMPARE(done.count(), 1);
    QCOMPARE(treeLines(*proxy_, *db_), tree);
}

void FixtureGroupProxyTest::moveItem_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row"); // -1: the group row itself
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("result"); // "group/row", "same" or "invalid"
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("groups");

    // Shown: Alpha (Vise, Clamp 1, Beta, identno = ID-7), Beta (Clamp 2,
    // Clamp 1), Empty, Gamma (Jig, Clamp 1).
    QTest::newRow("down within a group") << ""
                                         << "Alpha" << 1 << true << "Alpha/2"
                                         << ""
                                         << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                                                          "Alpha: #Vise, #Beta, #Clamp 1, identno=ID-7", "Empty: " };
    QTest::newRow("up within a group") << ""
                                       << "Alpha" << 1 << false << "Alpha/0"
                                       << ""
                                       << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                                                        "Alpha: #Clamp 1, #Vise, #Beta, identno=ID-7", "Empty: " };
    // Past a group's last member the item goes to the next group in shown (name) order, not stored
    // order: Alpha row 3 becomes Beta/0.
    QTest::newRow("last down, first of the next group")
        << ""
        << "Alpha" << 3 << true << "Beta/0"
        << ""
        << QStringList { "Beta: identno=ID-7, #Clamp 2, #Clamp 1", "Gamma: #Jig, #Clamp 1",
                         "Alpha: #Vise, #Clamp 1, #Beta", "Empty: " };
    // Beta row 0 (Clamp 2) moved up becomes the fifth member of Alpha, at Alpha/4.
    QTest::newRow("first up, last of the previous group")
        << ""
        << "Beta" << 0 << false << "Alpha/4"
        << ""
        << QStringList { "Beta: #Clamp 1", "Gamma: #Jig, #Clamp 1",
                         "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7, #Clamp 2", "Empty: " };
    QTest::newRow("last down into an empty group")
        << ""
        << "Beta" << 1 << true << "Empty/0"
        << ""
        << QStringList { "Beta: #Clamp 2", "Gamma: #Jig, #Clamp 1", "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7",
                         "Empty: #Clamp 1" };
    QTest::newRow("first up into an empty group")
        << ""
        << "Gamma" << 0 << false << "Empty/0"
        << ""
        << QStringList { "Beta: #Clamp 2, #Clamp 1", "Gamma: #Clamp 1", "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7",
                         "Empty: #Jig" };
    // At the edges of the first and last shown groups, and for a group row, moveItem returns the
    // same index and stores nothing.
    QTest::newRow("first of the first group up") << ""
                                                 << "Alpha" << 0 << false << "same"
                                                 << "" << initialGroups_;
    QTest::newRow("last of the last group down") << ""
                                                 << "Gamma" << 1 << true << "same"
                                                 << "" << initialGroups_;
    QTest::newRow("a group") << ""
                             << "Beta" << -1 << true << "same"
                             << "" << initialGroups_;
    QTest::newRow("no index") << ""
                              << "" << 0 << true << "invalid"
                              << "" << initialGroups_;
    // While searching "clamp", Empty is hidden and Gamma follows Beta; Gamma
    // holds Clamp 1 already.
    QTest::newRow("refused by the next shown group") << "clamp"
                                                     << "Beta" << 1 << true << ""
                                                     << "The group already contains this item..txt" << initialGroups_;
}

void FixtureGroupProxyTest::moveItem()
{
    QFETCH(QString, search);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(bool, down);
    QFETCH(QString, result);
    QFETCH(QString, error);
    QFETCH(QStringList, groups);
    proxy_->setSearchText(search);
    const QModelIndex parent = groupRow(*proxy_, group);
    // An empty group name gives an invalid index, a negative row gives the group row itself, and
    // any other row gives that member of the group.
    const QModelIndex index = group.isEmpty() ? QModelIndex() : row < 0 ? parent : proxy_->index(row, 0, parent);
    // Read before the move, because the index may no longer point at the moved item afterwards.
    const QString moved = index.data().toString();

    if (!error.isEmpty()) {
        // When an error is expected, moveItem must throw a std::exception whose what() text
        // matches exactly.
        try {
            proxy_->moveItem(index, down);
            QFAIL("The member was moved.");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromLocal8Bit(e.what()), error);
        }
    } else {
        const QModelIndex moveResult = proxy_->moveItem(index, down);
        if (result == QLatin1String("same")) {
            QCOMPARE(moveResult, index);
        } else if (result == QLatin1String("invalid")) {
            QVERIFY(!moveResult.isValid());
        } else {
            // The returned index must belong to the proxy, and it must show the same item under
            // the expected group and row.
            QCOMPARE(moveResult.model(), proxy_.get());
            QCOMPARE(moveResult.data().toString(), moved);
            QCOMPARE(moveResult.parent().data().toString() + "/" + QString::number(moveResult.row()), result);
        }
    }

    // Checked in every branch, so a refused or unchanged move must also leave the database
    // untouched.
    QCOMPARE(storedGroups(*db_), groups);
    // Once settled, the proxy shows the stored groups by name.
    proxy_->setSearchText(QString());
    // A second model read from the database with the same proxy setup gives the order a fresh
    // start would show; the live proxy must match it once the search is cleared.
    FixtureGroupModel reread(nullptr);
    reread.readData();
    FixtureGroupSortFilterProxyModel expected;
    setUp(expected, &reread);
    QCOMPARE(treeLines(*proxy_, *db_), treeLines(expected, *db_));
}

void FixtureGroupProxyTest::moveItemNeedsTheGroupModel()
{
    // A plain item model as the source: moveItem returns an invalid index for a member and the
    // same index for the group row.
    QStandardItemModel plain;
    auto* group = new QStandardItem(QStringLiteral("Group"));
    group->appendRows({ new QStandardItem(QStringLiteral("first")), new QStandardItem(QStringLiteral("second")) });
    plain.appendRow(group);
    FixtureGroupSortFilterProxyModel proxy;
    setUp(proxy, &plain);
    const QModelIndex first = proxy.index(0, 0, proxy.index(0, 0));

    QVERIFY(!proxy.moveItem(first, true).isValid());
    QCOMPARE(proxy.moveItem(proxy.index(0, 0), true), proxy.index(0, 0));
}

QTEST_MAIN(FixtureGroupProxyTest)
#include "tst_fixturegroupsortfilterproxymodel.moc"
