// The dialog open while another program changes the same user folder: what the other
// program stores is shown without a reload, and nothing it stored is overwritten unseen.
#include "CCncDB.h"
#include "FixtureCommands.h"
#include "FixtureGroupViewModel.h"
#include "FixtureManager.h"
#include "FixtureManagerDialog.h"
#include "FixtureViewModel.h"
#include "GroupTestSupport.h"
#include "ModalAnswerer.h"
#include "Quinteluser.h"
#include "Translations.h"
#include "Uad.h"
#include "xmldb.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTreeView>
#include <QtTest>

// Tests that the fixture manager dialog, open on a fresh temporary user folder, follows what a
// second process stores in the same database. Each test selects something in the dialog, runs the
// second program through elsewhere(), and then polls with QTRY_ checks until the dialog shows the
// stored state. init() sets the folder, language, translations and user facts, writes the test
// groups and registers the fixture commands before it builds the dialog. A ModalAnswerer records
// every message box, so a test can require that none appeared or read the text of exactly one.
// cleanup() undoes init() in reverse order.
class TwoProgramsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changeElsewhereIsShownKeepingTheSelection();
    void changeOnAnOldStateIsRefused();
    void fixtureDeletedElsewhereLeavesTheList();
    void addToAGroupDeletedElsewhereIsRefused();

private:
    // Runs the other program with the change ("status Vise active", ...) and waits for it.
    void elsewhere(const QStringList& change) const;
    // Looks a child up by its object name. A missing name ends the whole run with qFatal instead
    // of returning null, so callers use the result directly.
    template<typename Widget>
    Widget* widget(const char* name) const
    {
        auto* found = dialog_->findChild<Widget*>(QLatin1String(name));
        if (!found)
            qFatal("The dialog has no %s", name);
        return found;
    }
    QListView* list() const { return widget<QListView>("listViewAvailableFixtures"); }
    QComboBox* statusBox() const { return widget<QComboBox>("comboBoxStatus"); }
    QStringList listedNames() const;
    // Gives an empty string when no row is current, because an invalid index has no data.
    QString currentName() const { return list()->currentIndex().data().toString(); }
    void select(const QString& name) const;
    std::string storedStatus(const std::string& name) const;

    // Each of these is reset one by one in cleanup(), so every test starts with a new folder,
    // database, dialog and model tester.
    std::unique_ptr<QTemporaryDir> userFolder_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<FixtureManagerDialog> dialog_;
    // Checks the fixture list's model on every change it signals and reports any breach of the
    // model rules as a QtTest failure.
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

void TwoProgramsTest::init()
{
    userFolder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(userFolder_->isValid());
    // The dialog reads these settings, so they are set before the test database is created, the
    // groups are written and the commands are registered, and all of that happens before the
    // dialog is built.
    quintel::user::setUserFolder(userFolder_->path());
    quintel::user::setLanguage(QStringLiteral("EN"));
    quintel::translations::load();
    quintel::uad::setFacts(true, 1, 1);
    quintel::uad::setPasswordPrompt({});
    db_ = std::make_unique<TestDatabase>();
    writeGroups(*db_);
    quintel::commands::registerFixtureCommands();

    // The dialog gets a new FixtureManager and no parent; dialog_ owns it.
    dialog_ = std::make_unique<FixtureManagerDialog>(std::make_shared<FixtureManager>(), nullptr);
    // The tester is attached before show(), so it also checks the first load of the list.
    tester_ = std::make_unique<QAbstractItemModelTester>(list()->model(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    dialog_->show();
    const auto* tree = qobject_cast<QSortFilterProxyModel*>(widget<QTreeView>("treeViewGroups")->model());
    const auto* groups = qobject_cast<FixtureGroupModel*>(tree->sourceModel());
    // The list fills after show() returns. This polls until the group model reports loaded, four
    // fixtures are listed and the uuid column of the last row is filled, and every test starts
    // from that state.
    QTRY_VERIFY(groups->isLoaded() && listedNames().size() == 4
                && !list()->model()->index(3, FixtureViewModel::UuidColumn).data().toString().isEmpty());
}

void TwoProgramsTest::cleanup()
{
    tester_.reset();
    dialog_.reset();
    // Work the dialog started on the global pool must finish before the commands are unregistered
    // and the database and folder are dropped.
    QThreadPool::globalInstance()->waitForDone();
    quintel::commands::unregisterFixtureCommands();
    db_.reset();
    userFolder_.reset();
}

void TwoProgramsTest::elsewhere(const QStringList& change) const
{
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    // The first argument is the folder that holds this test's database; the change words follow
    // it, for example "status", "Vise", "active".
    other.start(QStringLiteral(FM_SECOND_PROGRAM),
                QStringList { QFileInfo(CCncDB::databasePath()).absolutePath() } + change);
    // Waits up to 60 seconds. Output is merged, so on failure the message is whatever the other
    // program printed.
    QVERIFY2(other.waitForFinished(60000), "the other program did not finish");
    const QByteArray output = other.readAll();
    QVERIFY2(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0, output.constData());
}

QStringList TwoProgramsTest::listedNames() const
{
    QStringList names;
    for (int row = 0; row < list()->model()->rowCount(); ++row)
        names << list()->model()->index(row, 0).data().toString();
    return names;
}

void TwoProgramsTest::select(const QString& name) const
{
    const QAbstractItemModel* shown = list()->model();
    // Finds the first exact display match starting from row 0. If there is no match, value(0)
    // gives an invalid index and the QCOMPARE below fails.
    list()->setCurrentIndex(shown->match(shown->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0));
    QCOMPARE(currentName(), name);
}

std::string TwoProgramsTest::storedStatus(const std::string& name) const
{
    // Reads the database again through CCncDB::create() rather than through the dialog. It reports
    // "(deleted)" when no fixture has that name.
    const auto fixture = xmldb::getFixture(CCncDB::create(), name);
    return fixture ? fixture->getField("status") : std::string("(deleted)");
}

void TwoProgramsTest::changeElsewhereIsShownKeepingTheSelection()
{
    select(QStringLiteral("Vise"));
    QCOMPARE(statusBox()->currentIndex(), int(FixtureStatus::Broken));
    // The answerer is created before the other program runs, so any box raised while the change
    // arrives is counted.
    const ModalAnswerer answerer;

    elsewhere({ QStringLiteral("status"), QStringLiteral("Vise"), QStringLiteral("active") });
    elsewhere({ QStringLiteral("define"), QStringLiteral("Anvil") });

    // Polls because the dialog picks up the stored change without a reload.
    QTRY_COMPARE(statusBox()->currentIndex(), int(FixtureStatus::Active));
    // The new fixture is listed in name order, so "Anvil" comes first among the five names.
    QTRY_COMPARE(listedNames(), (QStringList { "Anvil", "Clamp 1", "Clamp 2", "Jig", "Vise" }));
    QCOMPARE(currentName(), QStringLiteral("Vise"));
    // Exactly one row stays selected after the list is refreshed.
    QCOMPARE(list()->selectionModel()->selectedIndexes().size(), 1);
    QVERIFY(answerer.boxes().isEmpty());
}

// The other program's change is stored before this dialog has seen it; a change made here on
// what the dialog still shows is refused, and what the other program stored stays.
void TwoProgramsTest::changeOnAnOldStateIsRefused()
{
    select(QStringLiteral("Jig"));
    QCOMPARE(statusBox()->currentIndex(), int(FixtureStatus::Active));
    // The other program stores "broken" while the dialog still shows Active.
    elsewhere({ QStringLiteral("status"), QStringLiteral("Jig"), QStringLiteral("broken") });
    const ModalAnswerer answerer;

    statusBox()->setFocus();
    // Key_Down moves the combo box to the next status. That tries to save a change based on the
    // state the dialog still shows.
    QTest::keyClick(statusBox(), Qt::Key_Down);

    QTRY_COMPARE(answerer.boxes().size(), 1);
    const QString text = answerer.boxes().constFirst().text;
    QVERIFY2(text.contains(QStringLiteral("The fixture \"Jig\" was changed by another user or program. Nothing was "
                                          "saved; what is stored now is shown.")),
             qPrintable(text));
    // The message is in the user's words and does not contain the command name.
    QVERIFY2(!text.contains(QStringLiteral("SET FIXTURE INFO")), qPrintable(text));
    // The stored value is still the one the other program wrote.
    QCOMPARE(storedStatus("Jig"), std::string("broken"));
    QCOMPARE(statusBox()->currentIndex(), int(FixtureStatus::Broken));
    QCOMPARE(currentName(), QStringLiteral("Jig"));
}

void TwoProgramsTest::fixtureDeletedElsewhereLeavesTheList()
{
    select(QStringLiteral("Clamp 2"));
    const ModalAnswerer answerer;

    elsewhere({ QStringLiteral("delete"), QStringLiteral("Clamp 2") });

    // The deleted fixture leaves the list: four names become three.
    QTRY_COMPARE(listedNames(), (QStringList { "Clamp 1", "Jig", "Vise" }));
    // Its neighbour takes its place.
    QCOMPARE(currentName(), QStringLiteral("Jig"));
    QCOMPARE(list()->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(statusBox()->currentIndex(), int(FixtureStatus::Active));
    // The groups that listed it show it gone.
    const QAbstractItemModel* tree = widget<QTreeView>("treeViewGroups")->model();
    // MatchRecursive also searches the fixtures listed under each group node.
    QTRY_VERIFY(tree->match(tree->index(0, 0), Qt::DisplayRole, QStringLiteral("Clamp 2"), 1,
                            Qt::MatchExactly | Qt::MatchRecursive)
                    .isEmpty());
    QVERIFY(answerer.boxes().isEmpty());
}

// The group is deleted before this dialog has seen it: adding to it says so in the user's
// words, writes nothing, and the group leaves the tree.
void TwoProgramsTest::addToAGroupDeletedElsewhereIsRefused()
{
    // Group editing is on the second tab, which has its own fixture list.
    widget<QTabWidget>("tabWidget")->setCurrentWidget(widget<QWidget>("tabFixtureGroups"));
    auto* candidates = widget<QListView>("listViewAvailableFixtures2");
    const QAbstractItemModel* listed = candidates->model();
    candidates->setCurrentIndex(
        listed->match(listed->index(0, 0), Qt::DisplayRole, QStringLiteral("Jig"), 1, Qt::MatchExactly).value(0));
    auto* tree = widget<QTreeView>("treeViewGroups");
    const QAbstractItemModel* groups = tree->model();
    // Groups are top-level rows, so a match without MatchRecursive finds "Beta".
    tree->setCurrentIndex(
        groups->match(groups->index(0, 0), Qt::DisplayRole, QStringLiteral("Beta"), 1, Qt::MatchExactly).value(0));
    // Before the deletion, the dialog still allows adding to Beta.
    QVERIFY(widget<QPushButton>("pushButtonAddToGroup")->isEnabled());
    elsewhere({ QStringLiteral("delete-group"), QStringLiteral("Beta") });
    // The file is captured after the other program has finished, so any later write by the dialog
    // would change these bytes.
    const QByteArray before = [] {
        QFile file(CCncDB::databasePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const ModalAnswerer answerer;

    widget<QPushButton>("pushButtonAddToGroup")->click();

    QTRY_COMPARE(answerer.boxes().size(), 1);
    const QString text = answerer.boxes().constFirst().text;
    QVERIFY2(text.contains(QStringLiteral("\"Beta\" was deleted by another user or program. Nothing was saved.")),
             qPrintable(text));
    // Neither raw exception text nor a brace may reach the user.
    QVERIFY2(!text.contains(QStringLiteral("Quintel Exception")) && !text.contains(QLatin1Char('{')), qPrintable(text));
    QFile file(CCncDB::databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must be byte for byte the same as before the click.
    QCOMPARE(file.readAll(), before);
    // The tree drops the group only after the refused add, so this polls.
    QTRY_VERIFY(
        groups->match(groups->index(0, 0), Qt::DisplayRole, QStringLiteral("Beta"), 1, Qt::MatchExactly).isEmpty());
}

QTEST_MAIN(TwoProgramsTest)
#include "tst_twoprograms.moc"
