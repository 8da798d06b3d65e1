/*
 * Qt Test cases that drive the groups tab of FixtureManagerDialog and check the tree it shows
 * against what the machine database holds. Before each case, init builds a throwaway user folder
 * and a TestDatabase with the groups Alpha, Beta, Empty and Gamma. openDialog then builds the
 * dialog and waits until the group tree and the fixture list have loaded. Each case acts through
 * buttons, keys, context menus or synthetic drag events, and a WindowHandler answers the modal
 * windows that open. The case then compares shownGroups with expected lines, and storedAsShown
 * confirms that a fresh read of the database agrees. The path helpers turn "Group/member" strings
 * into tree indexes, and cleanup releases everything in the reverse order of its making.
 */
#include "AddFilterDialog.h"
#include "FixtureCommands.h"
#include "FixtureGroupViewModel.h"
#include "FixtureManager.h"
#include "FixtureManagerDialog.h"
#include "FixtureViewModel.h"
#include "GroupTestSupport.h"
#include "Quinteluser.h"
#include "Translations.h"
#include "Uad.h"
#include "WindowHandler.h"

#include <QAbstractItemModelTester>
#include <QCompleter>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

// The wait, in milliseconds, for loading and expanding trees of hundreds of groups, and for the
// first model load while QAbstractItemModelTester checks every row.
constexpr int largeTreeTimeoutMs = 30000;

// Looks at a widget each time it is about to be painted: what the user is about to see.
class PaintWatch : public QObject
{
public:
    // Keeps the callback that runs for each paint event of the watched object.
    explicit PaintWatch(std::function<void()> look)
        : look_(std::move(look))
    {}
    // Always returns false, so the paint still reaches the widget. The callback therefore runs
    // just before each real repaint, while the model already holds what is about to be drawn.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            look_();
        return false;
    }

private:
    // Called with no arguments, so whatever it inspects must be captured by the lambda the caller
    // passes.
    std::function<void()> look_;
};

// Sets the filter dialog to a kind ("identno", "name" or "xquery") and value
// and accepts it.
void defineFilter(QWidget* window, const QString& kind, const QString& value)
{
    // For a query, the extra options are switched on before the query radio button and text are
    // set. addsTheFilterTheDialogShows shows that hiding those options leaves the ident number
    // kind selected instead.
    if (kind == QLatin1String("xquery")) {
        window->findChild<QPushButton*>(QStringLiteral("pushButton_ExtraOptions"))->setChecked(true);
        window->findChild<QRadioButton*>(QStringLiteral("radioButton_Query"))->setChecked(true);
        window->findChild<QPlainTextEdit*>(QStringLiteral("textEdit_Query"))->setPlainText(value);
    } else {
        // Only "name" picks the Name widgets. Any other kind, "identno" included, ends up in
        // radioButton_Identno and lineEdit_Identno.
        const QString suffix = kind == QLatin1String("name") ? QStringLiteral("Name") : QStringLiteral("Identno");
        window->findChild<QRadioButton*>(QStringLiteral("radioButton_") + suffix)->setChecked(true);
        window->findChild<QLineEdit*>(QStringLiteral("lineEdit_") + suffix)->setText(value);
    }
    // OK goes last, after the kind and value are in place. If the dialog keeps OK disabled,
    // click() on a disabled QPushButton does nothing and the dialog stays open.
    window->findChild<QPushButton*>(QStringLiteral("pushButton_OK"))->click();
}

} // namespace

// Every test function runs against its own fresh database and dialog. QtTest calls init and
// cleanup around each function and around each data row.
class GroupOperationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. Fixtures and groups added by a test after this call
    // must be committed before openDialog reads them.
    void init();
    // Undoes init in reverse order, so the dialog and its model tester are gone before the
    // database and folder they use.
    void cleanup();

    void addsToGroup_data();
    void addsToGroup();
    void groupNeverJoinsItself();
    void groupNeverJoinsAGroupItContains_data();
    void groupNeverJoinsAGroupItContains();
    void addsGroup_data();
    void addsGroup();
    void renamesGroups_data();
    void renamesGroups();
    void addToGroupSaysWhyItCannot();
    void deletesGroupOnlyWhenConfirmed_data();
    void deletesGroupOnlyWhenConfirmed();
    void removesWithoutConfirmation();
    void movesMembers_data();
    void movesMembers();
    void operationsActOnTheSelectedMember_data();
    void operationsActOnTheSelectedMember();
    void searchKeepsTheTreeExpanded();
    void largeTreeOpensAsTheUserLeftIt();
    void treeShowsOnlyWhenWholeWithItsNamesWhole();
    void searchesSayWhenNothingMatches_data();
    void searchesSayWhenNothingMatches();
    void filterDialogOffersEachFixtureOnce();
    void addsAndEditsFilters_data();
    void addsAndEditsFilters();
    void addsTheFilterTheDialogShows();
    void groupStructureMenus();
    void failingDatabaseIsReported_data();
    void failingDatabaseIsReported();
    void addsSeveralFixturesAtOnce();
    void addsEveryFixtureSelectedByKeyOnce();
    void treeShowsTheNamesAloneAndDeletesByThem();
    void insertOnTheGroupsTabAddsAGroup();
    void dropsFixturesOntoAGroup_data();
    void dropsFixturesOntoAGroup();
    void addedItemStaysInSightWhileSearching_data();
    void addedItemStaysInSightWhileSearching();
    void removingKeepsTheTreeAsItWas_data();
    void removingKeepsTheTreeAsItWas();
    void deleteKeyRemovesFromTheTree_data();
    void deleteKeyRemovesFromTheTree();
    void deletedFixtureLeavesTheGroupsThatListedIt();

private:
    // Builds the dialog and returns only once the group model reports it has loaded and every
    // fixture row carries a uuid. Tests that change the database must do so before calling it.
    void openDialog();
    QTreeView* tree() const { return widget<QTreeView>("treeViewGroups"); }
    QPushButton* button(const char* name) const { return widget<QPushButton>(name); }
    // Looks up a child of the dialog by object name. A missing name stops the whole run with
    // qFatal rather than letting a test dereference null.
    template<typename Widget>
    Widget* widget(const char* name) const
    {
        auto* found = dialog_->findChild<Widget*>(QLatin1String(name));
        if (!found)
            qFatal("The dialog has no %s", name);
        return found;
    }
    // A tree row by "Group" or "Group/member text".
    QModelIndex treeItem(const QString& path) const;
    // An unknown path gives an invalid index, and setting that clears the tree's current row.
    void selectInTree(const QString& path) const { tree()->setCurrentIndex(treeItem(path)); }
    // Takes "fixture <name>" or "group <name>", switches to the tab that lists that kind and makes
    // the named row current there.
    void chooseCandidate(const QString& candidate) const;
    // One line per group as the tree shows it, in its order, "Alpha: #Vise,
    // #Clamp 1, identno=ID-7", for comparison with storedGroups.
    QStringList shownGroups() const;
    // The database, read anew, holds what the tree shows.
    bool storedAsShown() const;
    // The groups the tree shows closed, in its order.
    QStringList collapsedGroups() const;
    // "Group" for a group row and "Group/member" for a member row, read from column 0 whatever the
    // current column is; empty when nothing is current.
    QString currentPath() const;
    // The selected rows of the tree, as currentPath names them, in tree order.
    QStringList selectedPaths() const;
    // Selects the fixtures of the groups tab's list, as with Ctrl and clicks.
    void selectFixtures(const QStringList& names) const;
    // Drags the fixtures from that list over the tree row and drops them
    // there; whether the tree took the move and the drop.
    QPair<bool, bool> dragAndDrop(const QStringList& names, const QString& target) const;

    // The temporary folder the user settings point to; it is deleted when reset.
    std::unique_ptr<QTemporaryDir> userFolder_;
    // The database the dialog reads. Tests also read it back through storedGroups and change it
    // directly.
    std::unique_ptr<TestDatabase> db_;
    // Created by openDialog, or directly in treeShowsOnlyWhenWholeWithItsNamesWhole, and dropped
    // in cleanup.
    std::unique_ptr<FixtureManagerDialog> dialog_;
    // Watches the tree's proxy model for the whole test and reports model-contract violations as
    // QtTest failures.
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

void GroupOperationsTest::init()
{
    // A fresh folder per test, so settings such as expanded groups or window state do not carry
    // over between tests.
    userFolder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(userFolder_->isValid());
    quintel::user::setUserFolder(userFolder_->path());
    quintel::user::setLanguage(QStringLiteral("EN"));
    quintel::translations::load();
    // Tests that need the rows named "without the right to edit groups" call setFacts again with 0
    // as the second value before opening the dialog.
    quintel::uad::setFacts(true, 1, 1);
    quintel::uad::setPasswordPrompt({});
    db_ = std::make_unique<TestDatabase>();
    // After this and the identno filter added to Beta below, the tree shows "Alpha: #Vise, #Clamp
    // 1, #Beta, identno=ID-7", "Beta: #Clamp 2, #Clamp 1, identno=ID-7", "Empty: " and "Gamma:
    // #Jig, #Clamp 1", as movesMembers_data lists.
    writeGroups(*db_);
    // Beta ends with the same filter as Alpha, so Alpha's last member cannot
    // move down into it.
    db_->add(db_->id(QStringLiteral("Beta")), "identno", "ID-7");
    // Written before the dialog opens, since the dialog reads the database itself and never sees
    // uncommitted changes.
    db_->commit();
    // Registered for every test and unregistered in cleanup, so each test starts with one
    // registration.
    quintel::commands::registerFixtureCommands();
}

void GroupOperationsTest::cleanup()
{
    // The tester watches the tree's model, so it is released before the dialog that holds the
    // tree.
    tester_.reset();
    dialog_.reset();
    // Waits for any task still queued on the global thread pool, so none of them runs against the
    // database or folder released below.
    QThreadPool::globalInstance()->waitForDone();
    quintel::commands::unregisterFixtureCommands();
    db_.reset();
    userFolder_.reset();
}

void GroupOperationsTest::openDialog()
{
    // The dialog has no parent, so dialog_ alone owns it.
    dialog_ = std::make_unique<FixtureManagerDialog>(std::make_shared<FixtureManager>(), nullptr);
    // Attached before the first load, so every row the model inserts while loading is checked.
    tester_ = std::make_unique<QAbstractItemModelTester>(tree()->model(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModel* fixtures = widget<QListView>("listViewAvailableFixtures2")->model();
    // The number of fixture elements in the database, which the fixture list must reach.
    const int count = static_cast<int>(xmldb::getElements(CCncDB::create(), "fixture").size());
    // The tree shows a sort/filter proxy whose source is the FixtureGroupModel; the casts depend
    // on that layering.
    const auto* groups =
        qobject_cast<FixtureGroupModel*>(qobject_cast<QSortFilterProxyModel*>(tree()->model())->sourceModel());
    // A large tree under the sanitizers, with the model tester watching every
    // row, takes longer than the usual wait.
    QTRY_VERIFY_WITH_TIMEOUT(groups->isLoaded(), largeTreeTimeoutMs);
    // The candidates need their uuids, which come with the details.
    QVERIFY(QTest::qWaitFor([&] {
        // qWaitFor's default limit of five seconds applies here. A list still short of fixtures,
        // or with any empty uuid cell, keeps the wait going.
        if (fixtures->rowCount() != count)
            return false;
        for (int row = 0; row < count; ++row) {
            if (fixtures->index(row, FixtureViewModel::UuidColumn).data().toString().isEmpty())
                return false;
        }
        return true;
    }));
}

// Resolves each path part among the children of the previous match, starting at the top level.
// "Gamma/Jig" finds Gamma among the groups, then Jig among Gamma's rows. match without
// Qt::MatchRecursive searches only the one level it starts on.
QModelIndex GroupOperationsTest::treeItem(const QString& path) const
{
    const QAbstractItemModel* model = tree()->model();
    QModelIndex item;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        // Takes the first exact display-text match. For two groups of the same name, such as after
        // adding a second "Beta", this is whichever the proxy puts first.
        item = model->match(model->index(0, 0, item), Qt::DisplayRole, part, 1, Qt::MatchExactly).value(0);
        if (!item.isValid())
            qWarning("The tree has no %s", qPrintable(path));
    }
    return item;
}

void GroupOperationsTest::chooseCandidate(const QString& candidate) const
{
    // The first word is the kind and the rest is the name, so "fixture Clamp 2" gives the kind
    // "fixture" and the name "Clamp 2".
    const QString kind = candidate.section(QLatin1Char(' '), 0, 0);
    const QString name = candidate.section(QLatin1Char(' '), 1);
    auto* inner = widget<QTabWidget>("tabWidgetFixturesGroups");
    // Any kind other than "fixture" uses the groups list.
    auto* list = widget<QListView>(kind == QLatin1String("fixture") ? "listViewAvailableFixtures2" : "listViewGroups");
    // The tab is switched first, so the list whose row becomes current is also the one the dialog
    // treats as the visible candidate list.
    inner->setCurrentWidget(widget<QWidget>(kind == QLatin1String("fixture") ? "tabAvailableFixtures" : "tabGroups"));
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    // A failure here is recorded for the test, but QVERIFY2 returns only from this helper, so the
    // caller goes on with no candidate chosen.
    QVERIFY2(!found.isEmpty(), qPrintable(candidate));
    list->setCurrentIndex(found.constFirst());
}

// Builds one line per top-level row, in the proxy's order, from the member key and value roles
// rather than the display text. The rows therefore compare with stored data even where the tree
// shows "Ident number = ID-7".
QStringList GroupOperationsTest::shownGroups() const
{
    const QAbstractItemModel* model = tree()->model();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        QStringList members;
        for (int child = 0; child < model->rowCount(group); ++child) {
            const QModelIndex member = model->index(child, 0, group);
            const QString key = member.data(MemberKeyRole).toString();
            const QString value = member.data(MemberValueRole).toString();
            // Members stored by id appear as the bare id; any other key becomes "key=value", such
            // as "identno=ID-7".
            members << (key == QLatin1String("id") ? value : key + QLatin1Char('=') + value);
        }
        // An empty group joins to nothing, giving "Empty: " with its trailing space. db_->readable
        // then turns ids into the "#name" form that the expected lines in the tests use.
        lines << db_->readable(group.data().toString() + QStringLiteral(": ") + members.join(QStringLiteral(", ")));
    }
    return lines;
}

// Passes when, within qWaitFor's limit, the group names are in ascending order and the sorted
// lines of tree and database are equal. On time-out it logs both listings before returning false.
bool GroupOperationsTest::storedAsShown() const
{
    // Read from the database at the start, so the loop below waits only on the tree catching up.
    QStringList stored = storedGroups(*db_);
    stored.sort();
    // The tree is sorted by group name again on the pass of the event loop
    // after a change; groups of the same name may come in either order.
    const auto sameAsStored = [&] {
        QStringList shown = shownGroups();
        QStringList names;
        for (const QString& line : shown)
            names << line.section(QLatin1Char(':'), 0, 0);
        shown.sort();
        // is_sorted allows equal neighbours, so two groups named "Beta" in either order still
        // pass, while a tree not yet resorted does not.
        return std::is_sorted(names.cbegin(), names.cend()) && shown == stored;
    };
    if (QTest::qWaitFor(sameAsStored))
        return true;
    qWarning("Stored:\n%s\nShown:\n%s", qPrintable(stored.join(QLatin1Char('\n'))),
             qPrintable(shownGroups().join(QLatin1Char('\n'))));
    return false;
}

// Checks only top-level rows, in the order the proxy shows them.
QStringList GroupOperationsTest::collapsedGroups() const
{
    QStringList collapsed;
    for (int row = 0; row < tree()->model()->rowCount(); ++row) {
        const QModelIndex group = tree()->model()->index(row, 0);
        if (!tree()->isExpanded(group))
            collapsed << group.data().toString();
    }
    return collapsed;
}

QString GroupOperationsTest::currentPath() const
{
    const QModelIndex current = tree()->currentIndex();
    if (!current.isValid())
        return QString();
    // Column 0 of the current row, so a current index in another column, as
    // treeShowsTheNamesAloneAndDeletesByThem sets, still gives the name.
    const QString text = current.sibling(current.row(), 0).data().toString();
    return current.parent().isValid() ? current.parent().data().toString() + QLatin1Char('/') + text : text;
}

// selectedRows returns only rows with every column selected. These are ordered by their drawn
// position, because the selection model keeps them in the order they were selected.
QStringList GroupOperationsTest::selectedPaths() const
{
    QModelIndexList rows = tree()->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return tree()->visualRect(a).top() < tree()->visualRect(b).top();
    });
    QStringList paths;
    for (const QModelIndex& row : qAsConst(rows))
        paths << (row.parent().isValid() ? row.parent().data().toString() + QLatin1Char('/') : QString())
                + row.data().toString();
    return paths;
}

// The current index moves to each name in turn with the Select flag, so each row adds to the
// selection and the last name becomes current.
void GroupOperationsTest::selectFixtures(const QStringList& names) const
{
    widget<QTabWidget>("tabWidgetFixturesGroups")->setCurrentWidget(widget<QWidget>("tabAvailableFixtures"));
    auto* list = widget<QListView>("listViewAvailableFixtures2");
    // Cleared first, so only the given names end up selected.
    list->clearSelection();
    for (const QString& name : names) {
        const QModelIndex found =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0);
        QVERIFY2(found.isValid(), qPrintable(name));
        list->selectionModel()->setCurrentIndex(found, QItemSelectionModel::Select);
    }
}

// Plays a drag from the fixture list onto the centre of the target row by sending the enter, move
// and drop events to the viewport in that order. It returns whether the move event and the drop
// event were each accepted.
QPair<bool, bool> GroupOperationsTest::dragAndDrop(const QStringList& names, const QString& target) const
{
    selectFixtures(names);
    auto* list = widget<QListView>("listViewAvailableFixtures2");
    // The mime data comes from the list's own model, as a real drag would carry it. It is freed
    // when this helper returns, after the drop event has used it.
    const std::unique_ptr<QMimeData> data(list->model()->mimeData(list->selectionModel()->selectedIndexes()));
    // When the model gives no data for the selection, nothing is sent and both results are false.
    if (!data)
        return { false, false };
    QWidget* viewport = tree()->viewport();
    // visualRect is in viewport coordinates, which is where the events are sent.
    const QPoint position = tree()->visualRect(treeItem(target)).center();
    // Each event proposes Qt::CopyAction with the left button held; whether it is accepted is read
    // back from the event object after sendEvent.
    QDragEnterEvent enter(position, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(position, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(position, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return { move.isAccepted(), drop.isAccepted() };
}

// Each row gives the tree row to select, the candidate to add, whether to add by Ctrl+R, the group
// line expected afterwards, and the path expected to be current.
void GroupOperationsTest::addsToGroup_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("byShortcut");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("member");
    QTest::newRow("fixture to an empty group") << "Empty"
                                               << "fixture Jig" << false << "Empty: #Jig"
                                               << "Empty/Jig";
    // Selecting a member adds to that member's group, at its end: Vise follows Jig and Clamp 1 in
    // Gamma.
    QTest::newRow("fixture behind a member's group") << "Gamma/Clamp 1"
                                                     << "fixture Vise" << false << "Gamma: #Jig, #Clamp 1, #Vise"
                                                     << "Gamma/Vise";
    QTest::newRow("group from the groups list") << "Gamma"
                                                << "group Beta" << false << "Gamma: #Jig, #Clamp 1, #Beta"
                                                << "Gamma/Beta";
    // The same add through the keyboard shortcut, which needs the dialog shown and active.
    QTest::newRow("by Ctrl+R on the groups tab") << "Empty"
                                                 << "fixture Clamp 2" << true << "Empty: #Clamp 2"
                                                 << "Empty/Clamp 2";
}

// After the add, checks the group line, that the database matches, that no fixture was created, a
// single treeChanged, and that the new member is current with its whole row selected. Finally it
// checks that the same candidate cannot be added twice.
void GroupOperationsTest::addsToGroup()
{
    QFETCH(QString, target);
    QFETCH(QString, candidate);
    QFETCH(bool, byShortcut);
    QFETCH(QString, group);
    QFETCH(QString, member);
    openDialog();
    // A key press reaches the dialog's shortcut only when the window is active with the groups tab
    // current; the button path needs neither.
    if (byShortcut) {
        widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    }
    chooseCandidate(candidate);
    selectInTree(target);
    QVERIFY(button("pushButtonAddToGroup")->isEnabled());
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(tree()->model());
    // Counts treeChanged from the source model, which the test expects exactly once per add.
    QSignalSpy treeChanged(qobject_cast<FixtureGroupModel*>(proxy->sourceModel()), &FixtureGroupModel::treeChanged);
    const int fixtureCount = static_cast<int>(xmldb::getElements(CCncDB::create(), "fixture").size());

    if (byShortcut)
        QTest::keyClick(dialog_.get(), Qt::Key_R, Qt::ControlModifier);
    else
        button("pushButtonAddToGroup")->click();

    QTRY_VERIFY(shownGroups().contains(group));
    QVERIFY(storedAsShown());
    // Adding to a group must not create or remove fixture elements.
    QCOMPARE(static_cast<int>(xmldb::getElements(CCncDB::create(), "fixture").size()), fixtureCount);
    // Still so once the tree has been sorted and expanded again.
    QTRY_COMPARE(treeChanged.count(), 1);
    QCOMPARE(currentPath(), member);
    QList<int> selectedColumns;
    // Each selected index must lie in the current row, and together they must cover columns 0, 1
    // and 2 exactly once.
    for (const QModelIndex& selected : tree()->selectionModel()->selectedIndexes()) {
        QCOMPARE(selected.row(), tree()->currentIndex().row());
        QCOMPARE(selected.parent(), tree()->currentIndex().parent());
        selectedColumns << selected.column();
    }
    std::sort(selectedColumns.begin(), selectedColumns.end());
    QCOMPARE(selectedColumns, (QList<int> { 0, 1, 2 }));
    // The same candidate again would be a duplicate.
    selectInTree(group.section(QLatin1Char(':'), 0, 0));
    // The group now holds the candidate still chosen, so the button refuses a second copy.
    QVERIFY(!button("pushButtonAddToGroup")->isEnabled());
}

// Beta is chosen as the candidate while a member of Beta is selected. The button stays disabled,
// and calling addSelectedItemToGroup directly must show one error box and change nothing.
void GroupOperationsTest::groupNeverJoinsItself()
{
    openDialog();
    chooseCandidate(QStringLiteral("group Beta"));
    selectInTree(QStringLiteral("Beta/Clamp 1"));
    QVERIFY(!button("pushButtonAddToGroup")->isEnabled());
    const QStringList before = shownGroups();

    // Any window that opens is answered with OK; seen() records it so the exact error text can be
    // compared.
    WindowHandler handler([](QWidget* window) { WindowHandler::click(window, QStringLiteral("OK")); });
    // Called directly because the disabled button would not act.
    dialog_->addSelectedItemToGroup();
    QCOMPARE(handler.seen(),
             QStringList { QStringLiteral("Error | The item could not be added to the group.\n\n"
                                          "A group must not contain itself.") });
    QCOMPARE(shownGroups(), before);
    QVERIFY(storedAsShown());
}

// Each row names the group to add, the tree row to add it to, and the explanation expected in both
// the tooltip and the error box.
void GroupOperationsTest::groupNeverJoinsAGroupItContains_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cycle");
    // Alpha holds Beta; Gamma is first given Alpha.
    QTest::newRow("directly") << "Alpha"
                              << "Beta/Clamp 1"
                              << "Adding the group \"Alpha\" to \"Beta\" would make it contain itself: "
                                 "Beta \u2192 Alpha \u2192 Beta.";
    // Gamma holds Alpha after the test's first step, and Alpha holds Beta. Adding Gamma to Beta
    // would close the loop Beta → Gamma → Alpha → Beta.
    QTest::newRow("through a subgroup") << "Gamma"
                                        << "Beta"
                                        << "Adding the group \"Gamma\" to \"Beta\" would make it contain itself: "
                                           "Beta \u2192 Gamma \u2192 Alpha \u2192 Beta.";
}

// Alpha is first added to Gamma through the button, so the second row has a two-step chain to
// detect. Then the refused add must show its reason in the tooltip and in the error box, and
// change nothing.
void GroupOperationsTest::groupNeverJoinsAGroupItContains()
{
    QFETCH(QString, candidate);
    QFETCH(QString, target);
    QFETCH(QString, cycle);
    openDialog();
    chooseCandidate(QStringLiteral("group Alpha"));
    selectInTree(QStringLiteral("Gamma"));
    QVERIFY(button("pushButtonAddToGroup")->isEnabled());
    button("pushButtonAddToGroup")->click();
    QTRY_VERIFY(shownGroups().contains(QStringLiteral("Gamma: #Jig, #Clamp 1, #Alpha")));

    chooseCandidate(QStringLiteral("group ") + candidate);
    selectInTree(target);
    QPushButton* add = button("pushButtonAddToGroup");
    QVERIFY(!add->isEnabled());
    // The tooltip keeps the button's normal text and adds the reason after a blank line.
    QCOMPARE(add->toolTip(), QStringLiteral("Add the item to the currently selected group. (Ctrl+R)\n\n") + cycle);
    const QStringList before = shownGroups();

    WindowHandler handler(WindowHandler::clicking(QStringLiteral("OK")));
    dialog_->addSelectedItemToGroup();
    QCOMPARE(handler.seen(),
             QStringList { QStringLiteral("Error | The item could not be added to the group.\n\n") + cycle });
    QCOMPARE(shownGroups(), before);
    QVERIFY(storedAsShown());
}

// answer is the button to press in the "already exists" box; an empty answer means no such box is
// expected. groups is the list of group names expected in tree order.
void GroupOperationsTest::addsGroup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("groups");
    const QStringList existing { "Alpha", "Beta", "Empty", "Gamma" };
    QTest::newRow("confirmed") << "Delta" << true << "" << QStringList { "Alpha", "Beta", "Delta", "Empty", "Gamma" };
    // "&Yes" keeps a second group of the same name, so Beta appears twice, next to itself after
    // sorting.
    QTest::newRow("same name as another, added")
        << "Beta" << true << "&Yes" << QStringList { "Alpha", "Beta", "Beta", "Empty", "Gamma" };
    QTest::newRow("same name as another, refused") << "Beta" << true << "&No" << existing;
    QTest::newRow("cancelled") << "Delta" << false << "" << existing;
    // An accepted empty name adds nothing and raises no further box.
    QTest::newRow("empty name") << "" << true << "" << existing;
}

// Drives the "add group" input dialog with the row's name and accept or reject. It checks the
// windows seen, the dialog's title and label, the resulting names in tree and database, and the
// groups list's row count.
void GroupOperationsTest::addsGroup()
{
    QFETCH(QString, name);
    QFETCH(bool, confirmed);
    QFETCH(QString, answer);
    QFETCH(QStringList, groups);
    openDialog();
    QString title;
    QString label;
    WindowHandler handler([&](QWidget* window) {
        if (qobject_cast<QMessageBox*>(window)) {
            // With no answer given, any message box is refused with "&No", so a box no row expects
            // leaves the groups unchanged and shows up in seen().
            WindowHandler::click(window, answer.isEmpty() ? QStringLiteral("&No") : answer);
            return;
        }
        auto* input = qobject_cast<QInputDialog*>(window);
        QVERIFY(input);
        title = input->windowTitle();
        label = input->labelText();
        // Set before accept or reject, so the cancelled row also proves a typed name is dropped.
        input->setTextValue(name);
        if (confirmed)
            input->accept();
        else
            input->reject();
    });
    button("pushButtonAddGroup")->click();
    // The input dialog is always seen first; the name-in-use box follows only when the row expects
    // an answer.
    QStringList seen { QStringLiteral("Please enter a name for the new group") };
    if (!answer.isEmpty())
        seen << QStringLiteral("Please enter a name for the new group | A group named \"%1\" already exists here. "
                               "Add another?")
                    .arg(name);
    QCOMPARE(handler.seen(), seen);
    QCOMPARE(title, QStringLiteral("Please enter a name for the new group"));
    QCOMPARE(label, QStringLiteral("Group name:"));

    QStringList shown;
    for (const QString& line : shownGroups())
        shown << line.section(QLatin1Char(':'), 0, 0);
    QCOMPARE(shown, groups);
    QVERIFY(storedAsShown());
    // The candidate groups list must follow the tree's group count, duplicates included.
    QCOMPARE(widget<QListView>("listViewGroups")->model()->rowCount(), groups.size());
}

// way picks F2, a double click or the context menu. answer is for the name-in-use box. groups is
// the sorted list of names expected afterwards.
void GroupOperationsTest::renamesGroups_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("mayEditGroups");
    QTest::addColumn<QStringList>("groups");
    const QStringList renamed { "Alpha", "Delta", "Empty", "Gamma" };
    const QStringList unchanged { "Alpha", "Beta", "Empty", "Gamma" };
    QTest::newRow("F2") << "F2"
                        << "Delta"
                        << "" << true << renamed;
    QTest::newRow("double click") << "double click"
                                  << "Delta"
                                  << "" << true << renamed;
    QTest::newRow("context menu") << "menu"
                                  << "Delta"
                                  << "" << true << renamed;
    QTest::newRow("name in use, taken") << "F2"
                                        << "Gamma"
                                        << "&Yes" << true << QStringList { "Alpha", "Empty", "Gamma", "Gamma" };
    QTest::newRow("name in use, refused") << "F2"
                                          << "Gamma"
                                          << "&No" << true << unchanged;
    // Renaming Beta to its own name raises no name-in-use box and leaves everything as it was.
    QTest::newRow("name kept") << "F2"
                               << "Beta"
                               << "" << true << unchanged;
    // Without the right, the rename dialog never opens, whichever way is used.
    QTest::newRow("without the right to edit groups") << "F2"
                                                      << "Delta"
                                                      << "" << false << unchanged;
}

// Beta, which Alpha holds, is renamed: its row, its place among the sorted
// groups and its name as Alpha's member follow, and the file holds the name.
void GroupOperationsTest::renamesGroups()
{
    QFETCH(QString, way);
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(bool, mayEditGroups);
    QFETCH(QStringList, groups);
    // Set before openDialog, so the dialog is built under these rights.
    quintel::uad::setFacts(true, mayEditGroups ? 1 : 0, 1);
    openDialog();
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    selectInTree(QStringLiteral("Beta"));
    // F2 goes to the focused widget, so the tree takes focus before the key is sent.
    tree()->setFocus();
    QStringList offered;
    WindowHandler handler([&](QWidget* window) {
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            // Queued rather than sent at once, so the keys reach the menu after it has opened.
            // Down then Return picks the first entry, "Rename group...".
            QTimer::singleShot(0, menu, [menu] {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            });
        } else if (auto* input = qobject_cast<QInputDialog*>(window)) {
            // Records the text the rename dialog proposes, which must be the old name, Beta.
            offered << input->textValue();
            input->setTextValue(name);
            input->accept();
        } else {
            // The only other window is the name-in-use box, answered with the row's answer or
            // "&No".
            WindowHandler::click(window, answer.isEmpty() ? QStringLiteral("&No") : answer);
        }
    });
    const QRect beta = tree()->visualRect(treeItem(QStringLiteral("Beta")));
    if (way == QLatin1String("F2")) {
        QTest::keyClick(tree(), Qt::Key_F2);
    } else if (way == QLatin1String("double click")) {
        // A single click comes first, as a real double click begins with one; mouseDClick alone
        // sends only the double-click event.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, beta.center());
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, beta.center());
    } else {
        // The context menu request uses viewport coordinates plus the matching global position, as
        // a right click would supply.
        QContextMenuEvent request(QContextMenuEvent::Mouse, beta.center(),
                                  tree()->viewport()->mapToGlobal(beta.center()));
        QApplication::sendEvent(tree()->viewport(), &request);
    }

    // The windows expected, in order: the menu, only for the menu way; the rename dialog, when
    // allowed; the name-in-use box, when the row answers one.
    QStringList seen;
    if (way == QLatin1String("menu"))
        seen << QStringLiteral("menu | Rename group...,,Show item structure");
    if (mayEditGroups)
        seen << QStringLiteral("Rename group");
    if (!answer.isEmpty())
        seen << QStringLiteral("Rename group | A group named \"%1\" already exists here. Rename this one anyway?")
                    .arg(name);
    QTRY_COMPARE(handler.seen(), seen);
    QCOMPARE(offered, mayEditGroups ? QStringList { QStringLiteral("Beta") } : QStringList());
    QStringList shown;
    for (const QString& line : shownGroups())
        shown << line.section(QLatin1Char(':'), 0, 0);
    shown.sort();
    QCOMPARE(shown, groups);
    // Rows that leave the names unchanged keep Beta; the others carry the new name. For "name in
    // use, taken", groups is Alpha, Empty, Gamma, Gamma, so Alpha must now hold a member called
    // Gamma.
    const QString newName = groups == QStringList { "Alpha", "Beta", "Empty", "Gamma" } ? QStringLiteral("Beta") : name;
    QVERIFY(treeItem(QStringLiteral("Alpha/") + newName).isValid());
    QVERIFY(storedAsShown());
    // The current row follows the group under its new name.
    QCOMPARE(currentPath(), newName);
}

// Gamma already holds Jig, so the button is disabled and its tooltip ends with the reason.
// Choosing Vise enables it and the reason goes away.
void GroupOperationsTest::addToGroupSaysWhyItCannot()
{
    openDialog();
    selectInTree(QStringLiteral("Gamma"));
    chooseCandidate(QStringLiteral("fixture Jig"));
    QPushButton* add = button("pushButtonAddToGroup");
    QVERIFY(!add->isEnabled());
    QVERIFY2(add->toolTip().endsWith(QStringLiteral("\n\nThe group already contains this item.")),
             qPrintable(add->toolTip()));
    chooseCandidate(QStringLiteral("fixture Vise"));
    QVERIFY(add->isEnabled());
    QVERIFY2(!add->toolTip().contains(QStringLiteral("already contains")), qPrintable(add->toolTip()));
}

// The Escape row leaves answer empty, which the test turns into pressing Escape on the
// confirmation box.
void GroupOperationsTest::deletesGroupOnlyWhenConfirmed_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("groups");
    const QStringList all { "Alpha", "Beta", "Empty", "Gamma" };
    QTest::newRow("Delete") << "Delete" << QStringList { "Alpha", "Beta", "Empty" };
    QTest::newRow("Cancel") << "Cancel" << all;
    QTest::newRow("Escape") << "" << all;
}

// Deleting Gamma always asks once. Only the Delete answer removes it; Cancel and Escape must leave
// tree and database unchanged.
void GroupOperationsTest::deletesGroupOnlyWhenConfirmed()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, groups);
    openDialog();
    selectInTree(QStringLiteral("Gamma"));
    WindowHandler handler([&](QWidget* window) {
        // An empty answer means pressing Escape on the box rather than clicking a button.
        if (answer.isEmpty())
            QTest::keyClick(window, Qt::Key_Escape);
        else
            WindowHandler::click(window, answer);
    });
    button("pushButtonDeleteGroup")->click();
    QCOMPARE(handler.seen(),
             QStringList { QStringLiteral("Confirmation required | Please confirm the deletion of group \"Gamma\".") });
    QVERIFY(storedAsShown());
    QStringList shown;
    for (const QString& line : shownGroups())
        shown << line.section(QLatin1Char(':'), 0, 0);
    QCOMPARE(shown, groups);
}

// Removing Beta from Alpha must raise no window, and the group Beta must remain on its own. The
// handler would press Escape on any window that did open, and seen() would show it.
void GroupOperationsTest::removesWithoutConfirmation()
{
    openDialog();
    selectInTree(QStringLiteral("Alpha/Beta"));
    WindowHandler handler([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
    button("pushButtonRemoveFromGroup")->click();
    QCOMPARE(handler.seen(), QStringList());
    QVERIFY(shownGroups().contains(QStringLiteral("Alpha: #Vise, #Clamp 1, identno=ID-7")));
    // The group itself lives on.
    QVERIFY(treeItem(QStringLiteral("Beta")).isValid());
    QVERIFY(storedAsShown());
}

// Each row gives the member to select, the direction, the group lines expected in order Alpha,
// Beta, Empty, Gamma, and the path expected to be current after the move.
void GroupOperationsTest::movesMembers_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("current");
    // Shown in this order: Alpha, Beta, Empty, Gamma.
    const QStringList unchanged { "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7",
                                  "Beta: #Clamp 2, #Clamp 1, identno=ID-7", "Empty: ", "Gamma: #Jig, #Clamp 1" };
    // Copies the unchanged lines and replaces those whose index (0 for Alpha up to 3 for Gamma)
    // appears in changes. Rows with no changes expect nothing to move.
    const auto row = [&](const char* name, const char* item, bool down, QMap<int, QString> changes,
                         const char* current) {
        QStringList groups = unchanged;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            groups[it.key()] = it.value();
        QTest::newRow(name) << QString(item) << down << groups << QString(current);
    };
    row("down within a group", "Alpha/Vise", true, { { 0, "Alpha: #Clamp 1, #Vise, #Beta, identno=ID-7" } },
        "Alpha/Vise");
    row("up within a group", "Beta/Clamp 1", false, { { 1, "Beta: #Clamp 1, #Clamp 2, identno=ID-7" } },
        "Beta/Clamp 1");
    // The first member of Beta, moved up, joins the end of Alpha and stays current there as
    // Alpha/Clamp 2.
    row("first member up into the group above", "Beta/Clamp 2", false,
        { { 0, "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-7, #Clamp 2" }, { 1, "Beta: #Clamp 1, identno=ID-7" } },
        "Alpha/Clamp 2");
    // Beta's last member, the identno filter, moves down into Empty as its only member.
    row("last member down into an empty group", "Beta/Ident number = ID-7", true,
        { { 1, "Beta: #Clamp 2, #Clamp 1" }, { 2, "Empty: identno=ID-7" } }, "Empty/Ident number = ID-7");
    row("first member up into an empty group", "Gamma/Jig", false, { { 2, "Empty: #Jig" }, { 3, "Gamma: #Clamp 1" } },
        "Empty/Jig");
    // The buttons are disabled; pressed anyway, the move changes nothing or is
    // refused with an error box.
    row("first member of the first group up", "Alpha/Vise", false, {}, "Alpha/Vise");
    row("last member of the last group down", "Gamma/Clamp 1", true, {}, "Gamma/Clamp 1");
    // Moving Alpha's filter down would put it into Beta, which already holds identno=ID-7, so the
    // move is refused with an error box.
    row("last member down into a group holding it", "Alpha/Ident number = ID-7", true, {}, "Alpha/Ident number = ID-7");
}

// Checks that the button is enabled exactly when the row expects a change, that the tooltip names
// the new group exactly when the member leaves its group, and what the move does to the lines, the
// database, the current row and any error box.
void GroupOperationsTest::movesMembers()
{
    QFETCH(QString, item);
    QFETCH(bool, down);
    QFETCH(QStringList, groups);
    QFETCH(QString, current);
    openDialog();
    const QStringList before = shownGroups();
    selectInTree(item);
    QPushButton* move = button(down ? "pushButtonMoveDown" : "pushButtonMoveUp");
    // A row whose expected lines equal the starting lines is one where the move button must be
    // disabled.
    const bool possible = groups != before;
    QCOMPARE(move->isEnabled(), possible);
    // A member that leaves its group: the button says where it goes.
    const QString into = current.section(QLatin1Char('/'), 0, 0);
    // The member leaves its group when the group part of the expected current path differs from
    // its own. For "Beta/Clamp 2" moving up, into is "Alpha", and the tooltip must end by naming
    // Alpha.
    const bool leaves = into != item.section(QLatin1Char('/'), 0, 0);
    QCOMPARE(move->toolTip().endsWith(QStringLiteral("\n\nMove into group \"%1\"").arg(into)), leaves);

    WindowHandler handler([](QWidget* window) { WindowHandler::click(window, QStringLiteral("OK")); });
    // Disabled buttons ignore clicks, so impossible moves are requested through moveSelectedItem
    // to prove the dialog itself refuses them.
    if (possible)
        move->click();
    else
        dialog_->moveSelectedItem(down);

    QCOMPARE(shownGroups(), groups);
    QVERIFY(storedAsShown());
    QCOMPARE(currentPath(), current);
    QVERIFY(tree()->selectionModel()->isSelected(tree()->currentIndex()));
    // Of all rows, only Alpha's filter moving down raises a box, because Beta already holds that
    // filter.
    const bool refused = item == QLatin1String("Alpha/Ident number = ID-7");
    QCOMPARE(handler.seen(),
             refused ? QStringList { QStringLiteral("Error | The item could not be moved.\n\n"
                                                    "The group already contains this item.") }
                     : QStringList());
}

// These rows use a database rebuilt in the test: A holds Vise and Clamp 1; Clamp box holds Jig; G
// holds the media element Manual, Vise, Clamp 2, Clamp 1 and identno=ID-7. groups is the expected
// stored order, which includes Manual.
void GroupOperationsTest::operationsActOnTheSelectedMember_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("current");
    // The search "clamp" hides Vise, Jig and the filter; Manual, a media
    // element, never has a row.
    const QString a = QStringLiteral("A: #Vise, #Clamp 1");
    const QString box = QStringLiteral("Clamp box: #Jig");
    const QString g = QStringLiteral("G: #Manual, #Vise, #Clamp 2, #Clamp 1, identno=ID-7");
    // Clamp 1 is A's last shown row. Moving down puts it first in the next group, before Jig,
    // while A keeps the hidden Vise.
    QTest::newRow("down into the next group past a hidden member")
        << "clamp"
        << "A/Clamp 1"
        << ""
        << "pushButtonMoveDown" << QStringList { "A: #Vise", "Clamp box: #Clamp 1, #Jig", g } << "Clamp box/Clamp 1";
    QTest::newRow("up within a group past hidden members")
        << "clamp"
        << "G/Clamp 1"
        << ""
        << "pushButtonMoveUp" << QStringList { a, box, "G: #Manual, #Vise, #Clamp 1, #Clamp 2, identno=ID-7" }
        << "G/Clamp 1";
    // Clamp 2 is G's first shown row, with Manual and Vise hidden before it. Moving up appends it
    // to the end of Clamp box.
    QTest::newRow("up into the group above past hidden members")
        << "clamp"
        << "G/Clamp 2"
        << ""
        << "pushButtonMoveUp"
        << QStringList { a, "Clamp box: #Jig, #Clamp 2", "G: #Manual, #Vise, #Clamp 1, identno=ID-7" }
        << "Clamp box/Clamp 2";
    // After removing Clamp 1, the current row becomes G/Clamp 2, the nearest remaining shown
    // member.
    QTest::newRow("remove while searching")
        << "clamp"
        << "G/Clamp 1"
        << ""
        << "pushButtonRemoveFromGroup" << QStringList { a, box, "G: #Manual, #Vise, #Clamp 2, identno=ID-7" }
        << "G/Clamp 2";
    // With no search, Ident number = ID-7 is edited to name=Jig in place, at G's end, even though
    // Manual before it has no row.
    QTest::newRow("edit a filter behind a member without a row")
        << ""
        << "G/Ident number = ID-7"
        << ""
        << "pushButtonEditFilter" << QStringList { a, box, "G: #Manual, #Vise, #Clamp 2, #Clamp 1, name=Jig" }
        << "G/Name = Jig";
    QTest::newRow("add a filter next to a member")
        << ""
        << "G/Vise"
        << ""
        << "pushButtonAddFilter" << QStringList { a, box, g + ", name=Jig" } << "G/Name = Jig";
    QTest::newRow("add a fixture next to a member")
        << ""
        << "G/Vise"
        << "fixture Jig"
        << "pushButtonAddToGroup" << QStringList { a, box, g + ", #Jig" } << "G/Jig";
}

// Replaces init's groups with A, Clamp box and G, opens the dialog, optionally chooses a
// candidate, applies the row's search, then presses the row's button on the selected member. It
// checks the stored order directly, then the tree once the search is cleared.
void GroupOperationsTest::operationsActOnTheSelectedMember()
{
    QFETCH(QString, search);
    QFETCH(QString, item);
    QFETCH(QString, candidate);
    QFETCH(QString, button);
    QFETCH(QStringList, groups);
    QFETCH(QString, current);
    // The database is reopened before deleting, and the four groups init wrote are removed with
    // everything under them.
    db_->reopen();
    for (const char* group : { "Alpha", "Beta", "Gamma", "Empty" })
        xmldb::delRecursive(db_->handle(), db_->get(QLatin1String(group)), nullptr);
    const std::string a = db_->group("A");
    db_->add(a, "id", db_->id("Vise"));
    db_->add(a, "id", db_->id("Clamp 1"));
    db_->add(db_->group("Clamp box"), "id", db_->id("Jig"));
    const std::string g = db_->group("G");
    // A media element joins G; the tree never gives it a row, while storedGroups still lists it as
    // "#Manual".
    db_->add(g, "id", db_->element("media", "Manual"));
    for (const char* member : { "Vise", "Clamp 2", "Clamp 1" })
        db_->add(g, "id", db_->id(QLatin1String(member)));
    db_->add(g, "identno", "ID-7");
    db_->commit();
    openDialog();
    if (!candidate.isEmpty())
        chooseCandidate(candidate);
    // The search is set before selecting, so the paths name rows of the filtered tree.
    widget<QLineEdit>("lineEditSearch")->setText(search);
    selectInTree(item);
    // The QString named button shadows the member function, so the member is reached through this.
    QPushButton* operation = this->button(qPrintable(button));
    QVERIFY(operation->isEnabled());

    // Only the filter rows open a window, and it is filled as a name filter for Jig.
    WindowHandler handler([](QWidget* window) { defineFilter(window, QStringLiteral("name"), QStringLiteral("Jig")); });
    operation->click();

    // Compared with the database directly, in stored order; storedAsShown would not match while
    // the search hides rows and Manual has no row.
    QCOMPARE(storedGroups(*db_), groups);
    QCOMPARE(currentPath(), current);
    QVERIFY(tree()->selectionModel()->isSelected(tree()->currentIndex()));
    // With the search cleared, the tree must list what is stored, minus Manual. replaceInStrings
    // changes groups in place, so "#Manual, " is dropped from G's line before the comparison.
    widget<QLineEdit>("lineEditSearch")->clear();
    // The tree shows what is stored, but for the media element.
    QTRY_COMPARE(shownGroups(), groups.replaceInStrings(QStringLiteral("#Manual, "), QString()));
}

void GroupOperationsTest::searchKeepsTheTreeExpanded()
{
    openDialog();
    auto* search = widget<QLineEdit>("lineEditSearch");
    auto* groupList = widget<QListView>("listViewGroups");
    const auto allExpanded = [this] {
        for (int row = 0; row < tree()->model()->rowCount(); ++row) {
            if (!tree()->isExpanded(tree()->model()->index(row, 0)))
                return false;
        }
        return true;
    };

    // The search matches regardless of case: "cLAMP 2" leaves only Beta, showing only Clamp 2.
    QTest::keyClicks(search, QStringLiteral("cLAMP 2"));
    QCOMPARE(shownGroups(), QStringList { QStringLiteral("Beta: #Clamp 2") });
    // The groups to add stay all there: the tree's search is not theirs.
    QCOMPARE(groupList->model()->rowCount(), 4);
    // Every group row left by the search stays expanded, and the tree shows column 0 alone without
    // a header.
    QVERIFY(allExpanded());
    QVERIFY(tree()->isHeaderHidden());
    QVERIFY(tree()->isColumnHidden(1) && tree()->isColumnHidden(2));

    search->clear();
    // After clearing, all four groups return in name order, still expanded, and matching the
    // database.
    QCOMPARE(shownGroups().size(), 4);
    QVERIFY(shownGroups().constFirst().startsWith(QStringLiteral("Alpha:")));
    QVERIFY(allExpanded());
    QVERIFY(storedAsShown());
}

void GroupOperationsTest::largeTreeOpensAsTheUserLeftIt()
{
    // Enough groups that the tree opens up over several passes of the event loop.
    for (int group = 1; group <= 150; ++group) {
        // Names are zero-padded to three digits, so name order equals number order, from "Zeta
        // 001" to "Zeta 150".
        const std::string id = db_->group(QStringLiteral("Zeta %1").arg(group, 3, 10, QLatin1Char('0')).toStdString());
        // Ten identno filters per group give 1500 member rows, enough that the tree expands over
        // several passes of the event loop.
        for (int member = 1; member <= 10; ++member)
            db_->add(id, "identno", QStringLiteral("ID-%1").arg(member).toStdString());
    }
    db_->commit();
    openDialog();
    // Waits until the tree has opened every group before the user's two groups are collapsed.
    QTRY_COMPARE_WITH_TIMEOUT(collapsedGroups(), QStringList(), largeTreeTimeoutMs);
    tree()->collapse(treeItem(QStringLiteral("Zeta 001")));
    tree()->collapse(treeItem(QStringLiteral("Zeta 150")));

    // A search that shows every group opens them all; the search cleared
    // before that has ended closes the user's groups again.
    auto* search = widget<QLineEdit>("lineEditSearch");
    // "ID-" matches every group; the search is cleared at once, before the expansion it starts has
    // run its course.
    search->setText(QStringLiteral("ID-"));
    search->clear();
    QTRY_COMPARE_WITH_TIMEOUT(collapsedGroups(), (QStringList { "Zeta 001", "Zeta 150" }), largeTreeTimeoutMs);
}

void GroupOperationsTest::treeShowsOnlyWhenWholeWithItsNamesWhole()
{
    // Stored against their order by name, with names longer than a column's first width, and
    // enough that the tree comes in over several passes of the event loop.
    for (int group = 300; group >= 1; --group) {
        // Added from 300 down to 1, against name order, with names too long for column 0's
        // starting width. Each group holds one filter.
        const QString name = QStringLiteral("Calibration due in hall %1").arg(group, 3, 10, QLatin1Char('0'));
        db_->add(db_->group(name.toStdString()), "identno", "ID-1");
    }
    db_->commit();
    // Built here rather than through openDialog, so the paint watch is in place before the tree's
    // first rows arrive.
    dialog_ = std::make_unique<FixtureManagerDialog>(std::make_shared<FixtureManager>(), nullptr);
    tester_ = std::make_unique<QAbstractItemModelTester>(tree()->model(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    auto* loading = widget<QLabel>("labelGroupsLoading");
    // The number of fixture groups stored, which every non-empty picture of the tree must show in
    // full.
    const int groups = static_cast<int>(xmldb::getGroups(CCncDB::create(), "", "fixture").size());

    // What each picture of the tree showed that it should not have.
    QStringList amiss;
    // Records each kind of problem once, however many paints show it.
    const auto note = [&amiss](const QString& fault) {
        if (!amiss.contains(fault))
            amiss << fault;
    };
    // On each paint with rows, notes rows drawn while the loading label is visible, fewer rows
    // than groups, groups out of name order, and a column 0 narrower than the widest visible row
    // needs.
    PaintWatch paints([&] {
        const QAbstractItemModel* shown = tree()->model();
        if (shown->rowCount() == 0)
            return;
        if (!loading->isHidden())
            note(QStringLiteral("rows under the placeholder"));
        if (shown->rowCount() != groups)
            note(QStringLiteral("part of the tree"));
        QString previous;
        int needed = 0;
        const int indentation = tree()->indentation();
        // Walks rows from the top left of the viewport through indexBelow until a row starts below
        // the viewport, so only rows actually drawn are judged.
        for (QModelIndex row = tree()->indexAt(QPoint(1, 1)); row.isValid(); row = tree()->indexBelow(row)) {
            if (tree()->visualRect(row).top() >= tree()->viewport()->height())
                break;
            const bool group = !row.parent().isValid();
            if (group && row.data().toString() < previous)
                note(QStringLiteral("groups out of order"));
            if (group)
                previous = row.data().toString();
            // A row needs its size hint plus one indentation for a group and two for a member. The
            // widest such width over the visible rows must fit in column 0.
            needed = std::max(needed, tree()->sizeHintForIndex(row).width() + (group ? 1 : 2) * indentation);
        }
        if (tree()->columnWidth(0) < needed)
            note(QStringLiteral("names cut"));
    });
    // Installed on the viewport, which is the widget that receives the tree's paint events.
    tree()->viewport()->installEventFilter(&paints);
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    QTRY_VERIFY_WITH_TIMEOUT(loading->isHidden(), largeTreeTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(collapsedGroups(), QStringList(), largeTreeTimeoutMs);
    // One final synchronous paint runs after loading and expanding have finished, so the finished
    // tree is judged too. The watch is then removed, since its lambda captures locals of this
    // function.
    tree()->viewport()->repaint();
    tree()->viewport()->removeEventFilter(&paints);
    QCOMPARE(tree()->model()->rowCount(), groups);
    QCOMPARE(amiss, QStringList());
}

void GroupOperationsTest::searchesSayWhenNothingMatches_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("text");
    // What the tab's views say in place of rows.
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("shownGroups");
    QTest::addColumn<int>("listedFixtures");
    // "alp" matches Alpha only, so the tree shows one group while the fixture list keeps its four
    // rows.
    QTest::newRow("groups, a match") << "lineEditSearch"
                                     << "alp" << QStringList() << 1 << 4;
    QTest::newRow("groups, no match") << "lineEditSearch"
                                      << "Omega" << QStringList { "No group or member matches \"Omega\"." } << 0 << 4;
    QTest::newRow("fixtures, a match") << "lineEditFixtureSearch2"
                                       << "clamp" << QStringList() << 4 << 2;
    QTest::newRow("fixtures, no match") << "lineEditFixtureSearch2"
                                        << "Omega" << QStringList { "No fixture matches \"Omega\"." } << 4 << 0;
}

// The groups list, which has no search of its own, keeps all groups whatever the tree's search.
void GroupOperationsTest::searchesSayWhenNothingMatches()
{
    // Types into the row's search field, then compares the visible notices inside the three views,
    // the row counts of the tree and the fixture list, and the groups list's count of 4. Clearing
    // the field must remove the notices and bring back all four groups.
    QFETCH(QString, search);
    QFETCH(QString, text);
    QFETCH(QStringList, notices);
    QFETCH(int, shownGroups);
    QFETCH(int, listedFixtures);
    openDialog();
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    // Collects the text of each visible QLabel inside the viewports of the tree, the fixture list
    // and the groups list.
    const auto said = [this] {
        QStringList texts;
        for (const char* view : { "treeViewGroups", "listViewAvailableFixtures2", "listViewGroups" }) {
            for (const QLabel* label : widget<QAbstractItemView>(view)->viewport()->findChildren<QLabel*>()) {
                if (!label->isHidden())
                    texts << label->text();
            }
        }
        return texts;
    };
    auto* field = widget<QLineEdit>(qPrintable(search));
    QTest::keyClicks(field, text);
    QCOMPARE(said(), notices);
    QCOMPARE(tree()->model()->rowCount(), shownGroups);
    QCOMPARE(widget<QListView>("listViewAvailableFixtures2")->model()->rowCount(), listedFixtures);
    QCOMPARE(widget<QListView>("listViewGroups")->model()->rowCount(), 4);

    field->clear();
    QCOMPARE(said(), QStringList());
    QCOMPARE(tree()->model()->rowCount(), 4);
}

void GroupOperationsTest::filterDialogOffersEachFixtureOnce()
{
    // A lower-case name sorts after the upper-case ones; an ident number used
    // twice is offered once.
    db_->fixture("anvil", "ID-1");
    // Adds "anvil" with the ident number ID-1, which an existing fixture already uses.
    db_->commit();
    openDialog();
    selectInTree(QStringLiteral("Empty"));
    QStringList names;
    QStringList identNumbers;
    bool completersFit = false;
    WindowHandler handler([&](QWidget* window) {
        // A field without a completer gives an empty list rather than failing here.
        const auto proposals = [window](const char* field) {
            QCompleter* completer = window->findChild<QLineEdit*>(QLatin1String(field))->completer();
            return completer ? qobject_cast<QStringListModel*>(completer->model())->stringList() : QStringList();
        };
        names = proposals("lineEdit_Name");
        identNumbers = proposals("lineEdit_Identno");
        completersFit = true;
        // Both completers must belong to the filter dialog and complete case-insensitively,
        // matching the start of entries in an unfiltered popup.
        for (const char* field : { "lineEdit_Name", "lineEdit_Identno" }) {
            QCompleter* completer = window->findChild<QLineEdit*>(QLatin1String(field))->completer();
            completersFit = completersFit && completer->parent() == window
                && completer->caseSensitivity() == Qt::CaseInsensitive
                && completer->completionMode() == QCompleter::UnfilteredPopupCompletion
                && completer->filterMode() == Qt::MatchStartsWith;
        }
        WindowHandler::click(window, QStringLiteral("Cancel"));
    });
    button("pushButtonAddFilter")->click();
    QCOMPARE(handler.seen(), QStringList { QStringLiteral("Add filter") });
    // The empty row of the fixture list has an empty name and ident number.
    QCOMPARE(names, (QStringList { "", "Clamp 1", "Clamp 2", "Jig", "Vise", "anvil" }));
    // Duplicate ident numbers appear once, so the list stays at ID-1 to ID-4 after "anvil" reuses
    // ID-1. Names sort with upper case first, so "anvil" comes last.
    QCOMPARE(identNumbers, (QStringList { "", "ID-1", "ID-2", "ID-3", "ID-4" }));
    QVERIFY(completersFit);
    QVERIFY(storedAsShown());
}

void GroupOperationsTest::addsAndEditsFilters_data()
{
    // item is the tree row to select; edit picks the edit button over the add button; kind and
    // value go to defineFilter; group is the line expected afterwards.
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("group");
    const QString query = QStringLiteral("$qdoc//mdb:Element[mdb:type='fixture' and mdb:name='Jig']");
    QTest::newRow("add by ident number") << "Empty" << false << "identno"
                                         << "ID-4"
                                         << "Empty: identno=ID-4";
    // A member is selected, so the new filter goes to that member's group, Gamma, at its end.
    QTest::newRow("add by name to a member's group") << "Gamma/Jig" << false << "name"
                                                     << "Vise"
                                                     << "Gamma: #Jig, #Clamp 1, name=Vise";
    QTest::newRow("add by query") << "Empty" << false << "xquery" << query << "Empty: xquery=" + query;
    // Editing replaces Alpha's identno=ID-7 in its own place, at the end of Alpha.
    QTest::newRow("edit to another ident number") << "Alpha/Ident number = ID-7" << true << "identno"
                                                  << "ID-2"
                                                  << "Alpha: #Vise, #Clamp 1, #Beta, identno=ID-2";
    QTest::newRow("edit to a name") << "Alpha/Ident number = ID-7" << true << "name"
                                    << "Jig"
                                    << "Alpha: #Vise, #Clamp 1, #Beta, name=Jig";
    QTest::newRow("edit to a query") << "Alpha/Ident number = ID-7" << true << "xquery" << query
                                     << "Alpha: #Vise, #Clamp 1, #Beta, xquery=" + query;
}

// Opens the add or edit filter dialog, records the filter it offers and the text of its group
// label, fills it through defineFilter, then checks the dialog's title, the offered filter, the
// label and the resulting group line.
void GroupOperationsTest::addsAndEditsFilters()
{
    QFETCH(QString, item);
    QFETCH(bool, edit);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, group);
    openDialog();
    selectInTree(item);
    QPushButton* filterButton = button(edit ? "pushButtonEditFilter" : "pushButtonAddFilter");
    QVERIFY(filterButton->isEnabled());
    CXmlDB::Member offered;
    QString said;
    WindowHandler handler([&](QWidget* window) {
        // When editing, filter() must already hold the member being edited, identno ID-7.
        offered = qobject_cast<AddFilterDialog*>(window)->filter();
        if (const auto* target = window->findChild<QLabel*>(QStringLiteral("labelGroup")))
            said = target->text();
        defineFilter(window, kind, value);
    });
    filterButton->click();
    QCOMPARE(handler.seen(), QStringList { edit ? QStringLiteral("Edit filter") : QStringLiteral("Add filter") });
    if (edit)
        QCOMPARE(offered, CXmlDB::Member("identno", "ID-7"));
    // The dialog names the group that the filter goes to, a member's own group.
    const QString groupName = group.section(QLatin1Char(':'), 0, 0);
    // If the dialog had no labelGroup, said stays empty and this comparison fails.
    QCOMPARE(said,
             (edit ? QStringLiteral("Changes a filter of group \"%1\".")
                   : QStringLiteral("Adds the filter to group \"%1\"."))
                 .arg(groupName));
    QTRY_VERIFY(shownGroups().contains(group));
    QVERIFY(storedAsShown());
}

// A query previewed and then hidden with the extended options is not what OK
// saves: the ident number kind it leaves selected is empty, and OK waits for
// the ident number the user then enters.
void GroupOperationsTest::addsTheFilterTheDialogShows()
{
    // In the dialog: pick the query kind, enter and preview a query, then hide the extra options.
    // At that point OK must be disabled and the preview empty.
    openDialog();
    selectInTree(QStringLiteral("Empty"));
    QStringList afterCollapsing;
    WindowHandler handler([&](QWidget* window) {
        window->findChild<QRadioButton*>(QStringLiteral("radioButton_Query"))->click();
        window->findChild<QPlainTextEdit*>(QStringLiteral("textEdit_Query"))
            ->setPlainText(QStringLiteral("$qdoc//mdb:Element[mdb:name='Jig']"));
        window->findChild<QPushButton*>(QStringLiteral("pushButton_PreviewFilterResults"))->click();
        window->findChild<QPushButton*>(QStringLiteral("pushButton_ExtraOptions"))->click();
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("pushButton_OK"));
        const auto* preview = window->findChild<QListWidget*>(QStringLiteral("listWidget_FilterPreview"));
        afterCollapsing << (ok->isEnabled() ? QStringLiteral("OK enabled") : QStringLiteral("OK disabled"))
                        << QStringLiteral("%1 previewed").arg(preview->count());
        // This first click is on a disabled button and does nothing; only the click after the
        // ident number is entered saves.
        ok->click();
        window->findChild<QLineEdit*>(QStringLiteral("lineEdit_Identno"))->setText(QStringLiteral("ID-2"));
        ok->click();
    });
    button("pushButtonAddFilter")->click();

    QCOMPARE(handler.seen(), QStringList { QStringLiteral("Add filter") });
    // Recorded straight after hiding the options, before either OK click.
    QCOMPARE(afterCollapsing, (QStringList { "OK disabled", "0 previewed" }));
    QTRY_VERIFY(shownGroups().contains(QStringLiteral("Empty: identno=ID-2")));
    QVERIFY(storedAsShown());
}

void GroupOperationsTest::groupStructureMenus()
{
    // Opens the dialog at a set size, then requests context menus from the groups list and the
    // tree, first on empty space and then on rows. The last request reads a damaged database and
    // must end in an error box.
    openDialog();
    dialog_->resize(1073, 1000);
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    bool damaged = false;
    // Menus get Down then Return, queued until they are open, which picks the first entry "Show
    // item structure". Other windows are closed through their reject slot.
    WindowHandler handler([&damaged](QWidget* window) {
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            QTimer::singleShot(0, menu, [menu] {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            return;
        }
        // The inspection of a damaged database closes itself to report why.
        if (damaged && !qobject_cast<QMessageBox*>(window))
            return;
        // invokeMethod calls reject by name on whatever window opened, whether a details dialog or
        // a message box.
        QMetaObject::invokeMethod(window, "reject");
    });
    const auto requestMenu = [](QAbstractItemView* view, const QPoint& position) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, position, view->viewport()->mapToGlobal(position));
        QApplication::sendEvent(view->viewport(), &request);
    };
    auto* groupList = widget<QListView>("listViewGroups");
    widget<QTabWidget>("tabWidgetFixturesGroups")->setCurrentWidget(widget<QWidget>("tabGroups"));

    const QRect lastGroup = groupList->visualRect(groupList->model()->index(3, 0));
    // A point below the last row of each view hits no item, so no menu may open.
    requestMenu(groupList, QPoint(lastGroup.center().x(), lastGroup.bottom() + 10));
    const QRect lastRow = tree()->visualRect(treeItem(QStringLiteral("Gamma/Clamp 1")));
    requestMenu(tree(), QPoint(lastRow.center().x(), lastRow.bottom() + 10));
    QCOMPARE(handler.seen(), QStringList());

    const QString menu = QStringLiteral("menu | Show item structure");
    // Row 1 of the groups list is Beta; its menu leads to the details dialog for Beta.
    requestMenu(groupList, groupList->visualRect(groupList->model()->index(1, 0)).center());
    QTRY_COMPARE(handler.seen(), (QStringList { menu, QStringLiteral("Details of element \"Beta\"") }));
    requestMenu(tree(), tree()->visualRect(treeItem(QStringLiteral("Gamma/Jig"))).center());
    // Each request here opens two windows, the menu and a dialog, so the count grows by two.
    QTRY_COMPARE(handler.seen().size(), 4);
    requestMenu(tree(), tree()->visualRect(treeItem(QStringLiteral("Alpha/Ident number = ID-7"))).center());
    QTRY_COMPARE(handler.seen().size(), 6);
    QCOMPARE(handler.seen().mid(2),
             (QStringList { menu, QStringLiteral("Details of element \"Jig\""), menu,
                            QStringLiteral("Elements of filter \"Ident number = ID-7\"") }));

    // A filter's elements are read once its dialog is open.
    QFile database(db_->path());
    // The file is cut down to an unfinished opening tag, so the next read of the database fails.
    QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    database.write("<mdb:Database");
    database.close();
    // From here on only message boxes are rejected, so the filter dialog reports the failure
    // itself.
    damaged = true;
    requestMenu(tree(), tree()->visualRect(treeItem(QStringLiteral("Alpha/Ident number = ID-7"))).center());
    // The dialog may close before it was seen.
    QTRY_VERIFY(handler.seen().constLast().startsWith(QStringLiteral("Error | ")));
    // The seventh window seen is the menu for the filter; the last must be the error box.
    QCOMPARE(handler.seen().at(6), menu);
    const QString box = handler.seen().constLast();
    QVERIFY2(box.startsWith(QStringLiteral("Error | The item structure could not be shown. | Quintel Exception - The "
                                           "machine database \"")),
             qPrintable(box));
}

void GroupOperationsTest::failingDatabaseIsReported_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<bool>("readOnly");
    // Each entry holds the row name, the tree row to select (empty for none), the button and the
    // explanation the error box must give. Looped over two file states, this gives 14 rows such as
    // "move, read-only file".
    const QList<std::array<const char*, 4>> operations = {
        { "add group", "", "pushButtonAddGroup", "The group could not be created." },
        { "delete group", "Gamma", "pushButtonDeleteGroup", "The group could not be deleted." },
        { "add to group", "Empty", "pushButtonAddToGroup", "The item could not be added to the group." },
        { "remove from group", "Gamma/Jig", "pushButtonRemoveFromGroup",
          "The item could not be removed from the group." },
        { "move", "Gamma/Jig", "pushButtonMoveDown", "The item could not be moved." },
        { "add filter", "Gamma", "pushButtonAddFilter", "Could not add filter." },
        { "edit filter", "Alpha/Ident number = ID-7", "pushButtonEditFilter", "Could not edit filter." },
    };
    // A damaged file fails the operation at once; a read-only one only when
    // it is saved.
    for (const bool readOnly : { false, true }) {
        // Structured bindings unpack each std::array into its four strings.
        for (const auto& [name, item, button, explanation] : operations) {
            QTest::newRow(qPrintable(QString::fromLatin1(name) + (readOnly ? ", read-only file" : ", damaged file")))
                << QString(item) << QString(button) << QString(explanation) << readOnly;
        }
    }
}

// Selects the row and candidate, then damages or write-protects the database file and runs the
// operation, answering each window it opens. The last window must be an error box with the
// explanation and the database's own message, and neither the tree nor the file may change.
void GroupOperationsTest::failingDatabaseIsReported()
{
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QString, explanation);
    QFETCH(bool, readOnly);
    openDialog();
    // Jig is chosen for every row so the add-to-group button on Empty is enabled.
    chooseCandidate(QStringLiteral("fixture Jig"));
    if (!item.isEmpty())
        selectInTree(item);
    QPushButton* operation = this->button(qPrintable(button));
    QVERIFY(operation->isEnabled());
    const QStringList before = shownGroups();

    QFile database(db_->path());
    // Read-only permissions let the file be read, so the failure comes only on saving; truncation
    // fails the first read instead.
    if (readOnly) {
        QVERIFY(database.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
        QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
        database.write("<mdb:Database");
        database.close();
    }
    // The file's bytes after the change, compared at the end to prove the failed operation wrote
    // nothing.
    QVERIFY(database.open(QIODevice::ReadOnly));
    const QByteArray stored = database.readAll();
    database.close();
    // Name prompts get "Delta", filter dialogs a name filter for Vise. Boxes titled "Error" get
    // OK, and any other box, such as the delete confirmation, gets Delete.
    WindowHandler handler([](QWidget* window) {
        if (auto* input = qobject_cast<QInputDialog*>(window)) {
            input->setTextValue(QStringLiteral("Delta"));
            input->accept();
        } else if (qobject_cast<AddFilterDialog*>(window)) {
            defineFilter(window, QStringLiteral("name"), QStringLiteral("Vise"));
        } else if (qobject_cast<QMessageBox*>(window)) {
            WindowHandler::click(window,
                                 window->windowTitle() == QLatin1String("Error") ? QStringLiteral("OK")
                                                                                 : QStringLiteral("Delete"));
        }
    });
    operation->click();

    // Each of these operations must have shown at least one window, the error box being the last.
    QVERIFY(!handler.seen().isEmpty());
    // The user's words in the box, the database's own text in its details.
    const QString box = handler.seen().constLast();
    // seen() splits the box into " | " parts: title and explanation first, then the details
    // holding the database's own text.
    QCOMPARE(box.section(QStringLiteral(" | "), 0, 1), QStringLiteral("Error | ") + explanation);
    QVERIFY2(box.section(QStringLiteral(" | "), 2).contains(QStringLiteral("The machine database \"")),
             qPrintable(box));
    QCOMPARE(shownGroups(), before);
    QVERIFY(database.open(QIODevice::ReadOnly));
    QCOMPARE(database.readAll(), stored);
}

void GroupOperationsTest::addsSeveralFixturesAtOnce()
{
    openDialog();
    // Gamma holds Jig and Clamp 1 already.
    selectFixtures({ "Vise", "Jig", "Clamp 2" });
    // Gamma already holds Jig and Clamp 1, so of Vise, Jig and Clamp 2 only Vise and Clamp 2 are
    // new.
    selectInTree(QStringLiteral("Gamma"));
    QVERIFY(button("pushButtonAddToGroup")->isEnabled());
    button("pushButtonAddToGroup")->click();

    // The new members arrive in list order, Clamp 2 before Vise, not in the order they were
    // selected; Jig is not added twice.
    QVERIFY(shownGroups().contains(QStringLiteral("Gamma: #Jig, #Clamp 1, #Clamp 2, #Vise")));
    QVERIFY(storedAsShown());
    // Only the members just added are selected, and the last of them is current.
    QCOMPARE(selectedPaths(), (QStringList { "Gamma/Clamp 2", "Gamma/Vise" }));
    QCOMPARE(currentPath(), QStringLiteral("Gamma/Vise"));
    // Nothing of the selection is left to add.
    selectInTree(QStringLiteral("Gamma"));
    // Every selected fixture is now in Gamma, so the button disables.
    QVERIFY(!button("pushButtonAddToGroup")->isEnabled());
}

void GroupOperationsTest::addsEveryFixtureSelectedByKeyOnce()
{
    openDialog();
    widget<QTabWidget>("tabWidgetFixturesGroups")->setCurrentWidget(widget<QWidget>("tabAvailableFixtures"));
    auto* list = widget<QListView>("listViewAvailableFixtures2");
    // Select-all selects every column of the fixture model, not only the one the list shows.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    // The expected members are every listed fixture once, in list order, each written as "#name".
    QStringList members;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        members << QLatin1Char('#') + list->model()->index(row, 0).data().toString();
    selectInTree(QStringLiteral("Empty"));
    // Any window, such as an error about duplicates, would be closed with Escape and still appear
    // in seen(), which must stay empty.
    WindowHandler handler([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
    button("pushButtonAddToGroup")->click();
    QCOMPARE(handler.seen(), QStringList());
    QVERIFY2(shownGroups().contains(QStringLiteral("Empty: ") + members.join(QStringLiteral(", "))),
             qPrintable(shownGroups().join(QLatin1Char('\n'))));
    QVERIFY(storedAsShown());
}

void GroupOperationsTest::treeShowsTheNamesAloneAndDeletesByThem()
{
    openDialog();
    // From column 1 onward, every column of the tree's model must be hidden.
    for (int column = 1; column < tree()->model()->columnCount(); ++column)
        QVERIFY2(tree()->isColumnHidden(column), qPrintable(QString::number(column)));
    // A row made current in another column, as a click beside the names once did.
    tree()->setCurrentIndex(treeItem(QStringLiteral("Gamma")).siblingAtColumn(3));
    // The delete must name Gamma even though the current index is in column 3. Cancel then keeps
    // the group.
    WindowHandler handler([](QWidget* window) { WindowHandler::click(window, QStringLiteral("Cancel")); });
    button("pushButtonDeleteGroup")->click();
    QCOMPARE(handler.seen(),
             QStringList { QStringLiteral("Confirmation required | Please confirm the deletion of group \"Gamma\".") });
    QVERIFY(treeItem(QStringLiteral("Gamma")).isValid());
}

void GroupOperationsTest::insertOnTheGroupsTabAddsAGroup()
{
    openDialog();
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    tree()->setFocus();
    WindowHandler handler([](QWidget* window) {
        if (auto* input = qobject_cast<QInputDialog*>(window)) {
            input->setTextValue(QStringLiteral("Delta"));
            input->accept();
        } else {
            QTest::keyClick(window, Qt::Key_Escape);
        }
    });
    // Insert on the focused tree opens the same name prompt as the add-group button; any other
    // window is closed with Escape.
    QTest::keyClick(tree(), Qt::Key_Insert);
    QTRY_COMPARE(handler.seen(), QStringList { QStringLiteral("Please enter a name for the new group") });
    QVERIFY(treeItem(QStringLiteral("Delta")).isValid());
    QVERIFY(storedAsShown());
}

void GroupOperationsTest::dropsFixturesOntoAGroup_data()
{
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("mayEditGroups");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("selected");
    // Each row gives the fixtures dragged, the drop row, the editing right, the group line
    // expected (empty for a drop that must be refused) and the rows expected selected afterwards.
    QTest::newRow("onto an empty group") << QStringList { "Jig", "Vise" } << "Empty" << true << "Empty: #Jig, #Vise"
                                         << QStringList { "Empty/Jig", "Empty/Vise" };
    // Dropped on a member, the fixtures join that member's group. Clamp 1, already in Beta, is
    // skipped, so only Jig and Vise are added and selected.
    QTest::newRow("onto a member: into its group, without what it holds")
        << QStringList { "Clamp 1", "Jig", "Vise" } << "Beta/Clamp 1" << true
        << "Beta: #Clamp 2, #Clamp 1, identno=ID-7, #Jig, #Vise" << QStringList { "Beta/Jig", "Beta/Vise" };
    // Jig is already in Gamma, so the drop has nothing to add and must be refused.
    QTest::newRow("nothing new for the group") << QStringList { "Jig" } << "Gamma" << true << "" << QStringList();
    QTest::newRow("without the right to edit groups")
        << QStringList { "Jig" } << "Empty" << false << "" << QStringList();
}

// Drops the fixtures with the events of dragAndDrop. Both the move and the drop must be accepted
// exactly when a change is expected; otherwise nothing may change.
void GroupOperationsTest::dropsFixturesOntoAGroup()
{
    QFETCH(QStringList, dragged);
    QFETCH(QString, target);
    QFETCH(bool, mayEditGroups);
    QFETCH(QString, group);
    QFETCH(QStringList, selected);
    if (!mayEditGroups)
        quintel::uad::setFacts(true, 0, 1);
    openDialog();
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    const QStringList before = shownGroups();

    const QPair<bool, bool> accepted = dragAndDrop(dragged, target);
    // An empty group line marks a drop that must be refused at both the move and the drop stage.
    QCOMPARE(accepted.first, !group.isEmpty());
    QCOMPARE(accepted.second, !group.isEmpty());

    if (group.isEmpty()) {
        // A short wait lets any queued work from a wrongly taken drop show up before the tree is
        // compared.
        QTest::qWait(50);
        QCOMPARE(shownGroups(), before);
        return;
    }
    QTRY_VERIFY(shownGroups().contains(group));
    QVERIFY(storedAsShown());
    // Waited for, since the new rows are selected after the tree has been resorted.
    QTRY_COMPARE(selectedPaths(), selected);
    QCOMPARE(currentPath(), selected.constLast());
}

void GroupOperationsTest::addedItemStaysInSightWhileSearching_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a fixture by the button") << "button"
                                             << "Beta: #Clamp 2, #Clamp 1, #Jig";
    QTest::newRow("a fixture dropped") << "drop"
                                       << "Beta: #Clamp 2, #Clamp 1, #Jig";
    QTest::newRow("a new group") << "group"
                                 << "Delta: ";
    QTest::newRow("a filter") << "filter"
                              << "Beta: #Clamp 2, #Clamp 1, name=Vise";
}

void GroupOperationsTest::addedItemStaysInSightWhileSearching()
{
    QFETCH(QString, how);
    QFETCH(QString, shown);
    openDialog();
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    auto* search = widget<QLineEdit>("lineEditSearch");
    // "clamp" hides Jig, the filters and the group names that do not match, so every added item
    // below would normally be filtered out.
    QTest::keyClicks(search, QStringLiteral("clamp"));
    selectInTree(QStringLiteral("Beta/Clamp 1"));
    // Name prompts get "Delta", and the filter dialog gets a name filter for Vise; adds through
    // the button or a drop open no window.
    WindowHandler handler([](QWidget* window) {
        if (auto* input = qobject_cast<QInputDialog*>(window)) {
            input->setTextValue(QStringLiteral("Delta"));
            input->accept();
        } else if (qobject_cast<AddFilterDialog*>(window)) {
            defineFilter(window, QStringLiteral("name"), QStringLiteral("Vise"));
        }
    });
    QString added;
    if (how == QLatin1String("button")) {
        selectFixtures({ "Jig" });
        button("pushButtonAddToGroup")->click();
        added = QStringLiteral("Beta/Jig");
    } else if (how == QLatin1String("drop")) {
        QVERIFY(dragAndDrop({ "Jig" }, QStringLiteral("Beta")).second);
        added = QStringLiteral("Beta/Jig");
    } else if (how == QLatin1String("group")) {
        button("pushButtonAddGroup")->click();
        added = QStringLiteral("Delta");
    } else {
        button("pushButtonAddFilter")->click();
        added = QStringLiteral("Beta/Name = Vise");
    }

    // The added item becomes current even though it does not match the search.
    QTRY_COMPARE(currentPath(), added);
    // The search stays, and so does the new item, until the search changes.
    QCOMPARE(search->text(), QStringLiteral("clamp"));
    QTRY_VERIFY(shownGroups().contains(shown));
    QVERIFY(tree()->selectionModel()->isSelected(tree()->currentIndex()));
    // The new item must lie at least partly inside the viewport, scrolled into view if need be.
    QVERIFY(tree()->viewport()->rect().intersects(tree()->visualRect(tree()->currentIndex())));
    // Backspace changes the search to "clam", which must drop the added item, as it does not
    // match.
    QTest::keyClick(search, Qt::Key_Backspace);
    QVERIFY(!treeItem(added).isValid());
}

void GroupOperationsTest::removingKeepsTheTreeAsItWas_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("next");
    // Removing a member moves the current row to the next member of the same group.
    QTest::newRow("a member") << "Gamma/Jig"
                              << "Gamma/Clamp 1";
    // When the removed member is the last of its group, the previous member becomes current.
    QTest::newRow("the last member") << "Gamma/Clamp 1"
                                     << "Gamma/Jig";
    // Deleting Empty makes the next group, Gamma, current.
    QTest::newRow("a group") << "Empty"
                             << "Gamma";
}

// Adds twelve more groups so the tree scrolls, collapses two groups, scrolls to 3 and removes the
// row. It then checks the current row, the scroll position and the collapsed groups, both at once
// and after the tree is rebuilt.
void GroupOperationsTest::removingKeepsTheTreeAsItWas()
{
    QFETCH(QString, item);
    QFETCH(QString, next);
    // Enough groups that the tree scrolls.
    for (int group = 1; group <= 12; ++group)
        db_->add(db_->group(QStringLiteral("Zeta %1").arg(group, 2, 10, QLatin1Char('0')).toStdString()), "id",
                 db_->id(QStringLiteral("Jig")));
    // Each "Zeta NN" group holds Jig; the names are padded to two digits so they sort in number
    // order.
    db_->commit();
    openDialog();
    // A fixed size, so the tree is short enough to need scrolling.
    dialog_->resize(900, 500);
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    // Alpha and Zeta 03 are the collapsed groups the removal must leave closed.
    tree()->collapse(treeItem(QStringLiteral("Alpha")));
    tree()->collapse(treeItem(QStringLiteral("Zeta 03")));
    QScrollBar* scrollBar = tree()->verticalScrollBar();
    // There must be room to scroll to 3 with more below, or the scroll position check would prove
    // nothing.
    QVERIFY(scrollBar->maximum() > 4);
    scrollBar->setValue(3);
    selectInTree(item);
    // Only the group deletion asks, and is confirmed with Delete; member removals ask nothing.
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("Delete")));
    // A path with a slash is a member and is removed from its group; a plain name is a group and
    // is deleted.
    button(item.contains(QLatin1Char('/')) ? "pushButtonRemoveFromGroup" : "pushButtonDeleteGroup")->click();

    QVERIFY(!treeItem(item).isValid());
    QCOMPARE(currentPath(), next);
    // Also after the tree has been rebuilt on the next pass of the event loop.
    QTest::qWait(20);
    // The scroll position must survive the rebuild.
    QCOMPARE(scrollBar->value(), 3);
    QCOMPARE(currentPath(), next);
    QStringList collapsed;
    for (int row = 0; row < tree()->model()->rowCount(); ++row) {
        const QModelIndex group = tree()->model()->index(row, 0);
        if (!tree()->isExpanded(group))
            collapsed << group.data().toString();
    }
    QCOMPARE(collapsed, (QStringList { "Alpha", "Zeta 03" }));
    QVERIFY(storedAsShown());
}

void GroupOperationsTest::deleteKeyRemovesFromTheTree_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("mayEditGroups");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("gone");
    const QString question = QStringLiteral("Confirmation required | Please confirm the deletion of group \"Gamma\".");
    // gone is the path that must disappear, or empty when nothing may change.
    QTest::newRow("a member, without asking") << "Gamma/Jig" << true << QStringList() << "Gamma/Jig";
    QTest::newRow("a group, once confirmed") << "Gamma" << true << QStringList { question } << "Gamma";
    // Without the right to edit groups, the Delete key does nothing and asks nothing.
    QTest::newRow("nothing without the right") << "Gamma/Jig" << false << QStringList() << "";
}

void GroupOperationsTest::deleteKeyRemovesFromTheTree()
{
    QFETCH(QString, item);
    QFETCH(bool, mayEditGroups);
    QFETCH(QStringList, asked);
    QFETCH(QString, gone);
    if (!mayEditGroups)
        quintel::uad::setFacts(true, 0, 1);
    openDialog();
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    selectInTree(item);
    tree()->setFocus();
    const QStringList before = shownGroups();
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("Delete")));
    // Delete on the focused tree behaves like the remove button for a member and like the delete
    // button for a group.
    QTest::keyClick(tree(), Qt::Key_Delete);
    QCOMPARE(handler.seen(), asked);
    // An empty gone means the tree must match its state before the key.
    if (gone.isEmpty())
        QCOMPARE(shownGroups(), before);
    else
        QVERIFY(!treeItem(gone).isValid());
    QVERIFY(storedAsShown());
}

void GroupOperationsTest::deletedFixtureLeavesTheGroupsThatListedIt()
{
    // Deletes the fixture Clamp 1 from the fixtures tab. Every group listing it must lose the
    // member, while untouched groups keep their rows and the model is never reset.
    openDialog();
    auto* groups =
        qobject_cast<FixtureGroupModel*>(qobject_cast<QSortFilterProxyModel*>(tree()->model())->sourceModel());
    // Counts resets of the source model; a reset would also invalidate the persistent index below.
    QSignalSpy resets(groups, &QAbstractItemModel::modelReset);
    // Only the groups that list the fixture are read again; the others keep their rows.
    const QPersistentModelIndex untouched = treeItem(QStringLiteral("Empty"));
    // The list on the fixtures tab, which has its own delete button, not the groups tab's list.
    auto* list = widget<QListView>("listViewAvailableFixtures");
    list->setCurrentIndex(
        list->model()
            ->match(list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Clamp 1"), 1, Qt::MatchExactly)
            .value(0));
    // The deletion asks for confirmation, which is answered with Delete.
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("Delete")));
    button("pushButtonDeleteFixture")->click();

    // The fixture must be gone from the database itself, not only from the list.
    QVERIFY(!xmldb::getFixture(CCncDB::create(), "Clamp 1"));
    QCOMPARE(shownGroups(),
             (QStringList { "Alpha: #Vise, #Beta, identno=ID-7", "Beta: #Clamp 2, identno=ID-7",
                            "Empty: ", "Gamma: #Jig" }));
    QVERIFY(storedAsShown());
    // Empty's persistent index stays valid only if its row was neither removed nor reset.
    QVERIFY(untouched.isValid());
    QCOMPARE(resets.count(), 0);
}

// QTEST_MAIN creates the application object the widgets need. The moc include below supplies the
// meta-object for the Q_OBJECT class defined in this file.
QTEST_MAIN(GroupOperationsTest)

#include "tst_groupoperations.moc"
