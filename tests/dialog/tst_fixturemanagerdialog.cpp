/*
 * Drives FixtureManagerDialog against a fresh XML machine database in a temporary user folder,
 * checking what it shows, enables, stores and asks. init sets language, rights, the calibration
 * script and a database of three fixtures and two groups, then registers the fixture commands and
 * wraps the script command in a gate. cleanup opens that gate and waits for the thread pool before
 * the commands and the folder go away. Dialog finds the widgets by object name, WindowHandler
 * answers the modal windows the dialog opens, and DetailsGate and ScriptGate hold background work
 * so a test can observe the dialog in between. Fixture details and the group tree arrive in the
 * background, so most tests wait with waitUntilSettled before reading labels or buttons.
 */
#include "CCncDB.h"
#include "ElidingLabel.h"
#include "FixtureCommands.h"
#include "FixtureGroupViewModel.h"
#include "FixtureManager.h"
#include "FixtureManagerDialog.h"
#include "FixtureViewModel.h"
#include "HelpFile.h"
#include "HtmlHelp.h"
#include "PasswordAnswers.h"
#include "PictureHeader.h"
#include "QuintaskExec.h"
#include "Quinteluser.h"
#include "ShownDate.h"
#include "Translations.h"
#include "Uad.h"
#include "WindowHandler.h"
#include "xmldb.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QGroupBox>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QThreadPool>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

#include <atomic>
#include <functional>
#include <optional>

namespace {

// The sentence the dialog adds to a gated widget's tool tip when a right is missing;
// gatesByPermission and the password test look for it, and it must appear at most once in a tool
// tip.
const QString permissionMessage = QStringLiteral("Your account lacks permission required for this operation.");
// The caption of pushButtonImage while the current fixture has no picture, or one that cannot be
// found; its two lines are split by the newline.
const QString noImageText = QStringLiteral("No image selected.\nClick this button to select an image.");

// Stands in front of the host's script command: every run waits until the test
// lets it pass, then runs the real script or throws something that is no
// standard exception.
class ScriptGate
{
public:
    // RunScript forwards to the host's own command; ThrowNonStandard throws an int, which lets a
    // test see how the dialog reports an exception that is not derived from std::exception.
    enum Outcome { RunScript, ThrowNonStandard };

    // Must run after the fixture commands are registered, since it wraps the command it finds; a
    // failed lookup fails the test through QVERIFY, which returns from install alone.
    void install()
    {
        quintel::exec::Command script = quintel::exec::findCommand("EXECUTE QUINSCRIPT");
        QVERIFY(script);
        // The wrapper holds the real command by value and this gate by pointer, so the gate has to
        // outlive every run still waiting; cleanup releases passes and waits for the pool before
        // resetting it.
        quintel::exec::registerCommand("EXECUTE QUINSCRIPT", [this, script](quintel::exec::Call& call) {
            // Each run takes one pass and blocks its pool thread while none is free, which keeps a
            // calibration going long enough for a test to see the dialog disabled.
            passes_.acquire();
            // The outcome is read once the pass is granted, so a test that sets it before calling
            // pass decides that run.
            if (outcome == ThrowNonStandard)
                throw 42;
            script(call);
        });
    }
    void pass() { passes_.release(); }
    // A thousand passes let this and any later calibration of the test run without further pass
    // calls, and free a run still blocked before cleanup waits for the pool.
    void openForGood() { passes_.release(1000); }

    // Atomic because the test thread writes it while a pool thread reads it inside the command.
    std::atomic<Outcome> outcome { RunScript };

private:
    // Starts with no passes, so the first calibration waits until pass or openForGood.
    QSemaphore passes_;
};

// Holds back the details that the list fetches in the background until it is opened; reads in
// the GUI thread pass.
class DetailsGate
{
public:
    // Wraps the host's details command for the gate's lifetime; it must be made after init, which
    // registers the fixture commands it looks up.
    DetailsGate()
    {
        const quintel::exec::Command details = quintel::exec::findCommand("GET FIXTURE INFO");
        // The semaphore is captured as a copy of the shared pointer, so the wrapper keeps it alive
        // after the gate itself is destroyed.
        quintel::exec::registerCommand("GET FIXTURE INFO", [passes = passes_, details](quintel::exec::Call& call) {
            // Only calls from threads other than the application's wait, so a details read the
            // dialog makes in the GUI thread cannot deadlock the test while the gate is closed.
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                passes->acquire();
            details(call);
        });
    }
    // Opening on destruction frees any background request still held, so the pool can drain when
    // cleanup waits for it.
    ~DetailsGate() { open(); }
    DetailsGate(const DetailsGate&) = delete;
    DetailsGate& operator=(const DetailsGate&) = delete;

    // 1 << 20 is 1,048,576 passes, enough that no later request of the test waits at the gate
    // again.
    void open() { passes_->release(1 << 20); }

private:
    // Shared with the command, which a request still waiting may run after the gate is gone.
    std::shared_ptr<QSemaphore> passes_ = std::make_shared<QSemaphore>();
};

// Derives ident and serial number from the name, e.g. "Beta" gives "ID-Beta" and "SN-Beta"; dates
// are ISO strings, empty for none, and the picture path keeps its default.
xmldb::FixtureData fixtureRecord(const QString& name, const std::string& status, int calibrationStatus,
                                 const std::string& calibrationDate, const std::string& expirationDate)
{
    xmldb::FixtureData data;
    data.name = name.toStdString();
    data.identNo = "ID-" + data.name;
    data.serialNo = "SN-" + data.name;
    data.status = status;
    data.calibrationStatus = calibrationStatus;
    data.calibrationDate = calibrationDate;
    data.expirationDate = expirationDate;
    return data;
}

// Alpha active and loaded, Beta inactive with an expired calibration, Gamma
// broken and never calibrated.
QList<xmldb::FixtureData> standardFixtures()
{
    // Listed by name, the three take rows 1 to 3 of the fixture model after its empty row 0; their
    // statuses give combo indexes 0, 1 and 2 in presentsTheSelectedFixture.
    return { fixtureRecord(QStringLiteral("Alpha"), "active", 1, "2024-01-15", "2099-01-15"),
             fixtureRecord(QStringLiteral("Beta"), "inactive", 2, "2020-03-01", "2021-03-01"),
             fixtureRecord(QStringLiteral("Gamma"), "broken", 0, "", "") };
}

std::string fixtureId(const std::shared_ptr<CXmlDB>& db, const char* name)
{
    // The result of the lookup is used unchecked, so the name must already exist in db.
    return xmldb::getFixture(db, name)->getId();
}

// What a user would find cut off in the window: a label's or a button's text
// wider than its widget, a horizontal scroll bar, a widget reaching beyond the
// widget that holds it.
QStringList clippedIn(QWidget* window)
{
    QStringList clipped;
    // Skips widgets of other top-level windows, such as dialogs parented to this one, and widgets
    // hidden relative to the window, such as the pages of tabs not shown.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        // A widget is reported by its object name, or by its class name when it has none, so each
        // entry can be traced to a widget.
        const auto nameOf = [](const QWidget* named) {
            return named->objectName().isEmpty() ? QString::fromLatin1(named->metaObject()->className())
                                                 : named->objectName();
        };
        const QString name = nameOf(widget);
        if (const auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            // A label that wraps its lines needs the height of all of them.
            if (label->wordWrap()) {
                // heightForWidth gives the height the wrapped text needs at the label's current
                // width; a label shorter than that cuts its last lines.
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height())
                    clipped << QStringLiteral("%1: \"%2\" needs %3 px of %4 in height")
                                   .arg(name, label->text())
                                   .arg(needed)
                                   .arg(label->height());
            } else {
                // The room is the contents width less the margin on both sides; each line of a
                // multi-line text is then measured on its own against it.
                const int room = label->contentsRect().width() - 2 * label->margin();
                // A label for a buddy shows its mnemonic underlined, not as "&".
                const QString shown = label->buddy()
                    ? QString(label->text()).replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"))
                    : label->text();
                for (const QString& line : shown.split(QLatin1Char('\n'))) {
                    const int needed = label->fontMetrics().horizontalAdvance(line);
                    if (needed > room)
                        clipped << QStringLiteral("%1: \"%2\" needs %3 px of %4").arg(name, line).arg(needed).arg(room);
                }
            }
        }
        // A button narrower than its minimum size hint, which covers text, icon and frame, cannot
        // show its whole text.
        if (const auto* button = qobject_cast<QAbstractButton*>(widget);
            button && !button->text().isEmpty() && button->width() < button->minimumSizeHint().width())
            clipped << QStringLiteral("%1: \"%2\" needs %3 px of %4")
                           .arg(name, button->text())
                           .arg(button->minimumSizeHint().width())
                           .arg(button->width());
        // A visible horizontal scroll bar means content wider than its view, which a user would
        // have to scroll to read.
        if (const auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            area && area->horizontalScrollBar()->isVisibleTo(window))
            clipped << name + QStringLiteral(": horizontal scroll bar");
        // What a view scrolls may extend beyond it.
        QWidget* parent = widget->parentWidget();
        // A child of a scroll area's viewport is what the area scrolls and may lie outside the
        // viewport, so the edge check skips it.
        const auto* area = qobject_cast<QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr);
        // Any other widget must lie within its parent's rectangle, e.g. a child at x 600 and 100
        // px wide in a parent 650 px wide ends at 699 and is reported.
        if (parent && !(area && area->viewport() == parent) && !parent->rect().contains(widget->geometry()))
            clipped << name + QStringLiteral(": beyond the edge of ") + nameOf(parent);
    }
    // An empty list means nothing in the window is cut off.
    return clipped;
}

// The dialog over the host's own fixture service, with access to its widgets
// by their object names.
class Dialog
{
public:
    // Each Dialog gets its own FixtureManager and no parent; it reads the database as it is set up
    // at this point, so useDatabase and the gates must come first.
    Dialog()
        : dialog(std::make_shared<FixtureManager>(), nullptr)
    {}

    template<typename Widget>
    Widget* get(const char* name) const
    {
        // qFatal ends the whole run rather than handing back null, so a renamed widget cannot turn
        // into a crash in some later check.
        auto* widget = dialog.findChild<Widget*>(QLatin1String(name));
        if (!widget)
            qFatal("The dialog has no %s", name);
        return widget;
    }
    QListView* list() const { return get<QListView>("listViewAvailableFixtures"); }
    // The fixture model behind the list's search.
    QAbstractItemModel* fixtures() const
    {
        // The list's model has to be a sort/filter proxy; its source holds every fixture
        // regardless of the search text.
        return qobject_cast<QSortFilterProxyModel*>(list()->model())->sourceModel();
    }
    QString text(const char* label) const { return get<QLabel>(label)->text(); }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }

    // Every fixture's details have arrived, and the group tree is there.
    bool settled(int fixtureCount) const
    {
        // The tree view's proxy is unwrapped to ask the group model itself whether it has been
        // loaded.
        const auto* tree = qobject_cast<QSortFilterProxyModel*>(get<QTreeView>("treeViewGroups")->model());
        // The fixture model keeps an empty first row besides the fixtures, hence fixtureCount + 1,
        // e.g. 4 rows for the three standard fixtures.
        if (fixtures()->rowCount() != fixtureCount + 1
            || !qobject_cast<FixtureGroupModel*>(tree->sourceModel())->isLoaded())
            return false;
        // A fixture's details count as arrived once its UUID column is filled; the loop starts at
        // row 1 to pass over the empty row.
        for (int row = 1; row <= fixtureCount; ++row) {
            if (fixtures()->index(row, FixtureViewModel::UuidColumn).data().toString().isEmpty())
                return false;
        }
        return true;
    }
    bool waitUntilSettled(int fixtureCount) const
    {
        // qWaitFor processes events while it polls, so background results get delivered; it
        // returns false when its default timeout passes first.
        return QTest::qWaitFor([&] { return settled(fixtureCount); });
    }
    // "2 loaded AddGroup": the groups in the tree, whether the tab says it is
    // loading, and whether groups may be added.
    QString groupTreeState() const
    {
        // The count comes from the tree's proxy, so an active group search lowers it, as
        // searchFindsAFixture shows.
        return QStringList { QString::number(get<QTreeView>("treeViewGroups")->model()->rowCount()),
                             get<QLabel>("labelGroupsLoading")->isHidden() ? "loaded" : "loading",
                             button("pushButtonAddGroup")->isEnabled() ? "AddGroup" : "-" }
            .join(QLatin1Char(' '));
    }

    int rowOf(const QString& name) const
    {
        // Searches column 0 of the fixture model from row 0 for one exact match of the display
        // text; -1 when no fixture has the name.
        const QModelIndexList found =
            fixtures()->match(fixtures()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.constFirst().row();
    }
    // The fixture's row as the list shows it.
    QModelIndex listed(const QString& name, const char* view = "listViewAvailableFixtures") const
    {
        const QAbstractItemModel* shown = get<QListView>(view)->model();
        // Searches the view's own model, whose rows differ from the fixture model's once a search
        // filters them; value(0) gives an invalid index when nothing matches.
        return shown->match(shown->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0);
    }
    // Setting the current index of the list is what makes the dialog present that fixture; an
    // unknown name clears the current item.
    void select(const QString& name) const { list()->setCurrentIndex(listed(name)); }
    // The current fixture's row in the fixture model, -1 when none is current.
    int currentRow() const
    {
        const QModelIndex current = list()->currentIndex();
        // Mapped to the source, so with a search active the number is the model row and not the
        // listed row, e.g. Gamma listed first is row 3.
        return current.isValid() ? qobject_cast<QSortFilterProxyModel*>(list()->model())->mapToSource(current).row()
                                 : -1;
    }
    QStringList listedNames(const char* view = "listViewAvailableFixtures") const
    {
        QStringList names;
        const QAbstractItemModel* shown = get<QListView>(view)->model();
        // Reads every row of the view's model, so the names follow the search and the order the
        // list shows.
        for (int row = 0; row < shown->rowCount(); ++row)
            names << shown->index(row, 0).data().toString();
        return names;
    }

    void show()
    {
        dialog.show();
        // Waiting until the window is active lets the key clicks and focus checks that follow
        // reach it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

    FixtureManagerDialog dialog;
};

} // namespace

// Each private slot is a test run between init and cleanup; a slot ending in _data supplies the
// rows of the slot of the same name.
class FixtureManagerDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyListShowsNothing();
    void unreadableDatabaseIsReported();
    void presentsTheSelectedFixture_data();
    void presentsTheSelectedFixture();
    void datesShowTheCentury_data();
    void datesShowTheCentury();
    void gatesByPermission_data();
    void gatesByPermission();
    void groupButtonRules_data();
    void groupButtonRules();
    void groupTreeArrivesInTheBackground();
    void groupTreeWaitsForTheFixturesUnlessItsTabIsShown();
    void groupsTabAsksAutomaticUserForPassword();
    void loadsAndUnloads();
    void loadingAsksWhenTheFixtureIsNotReady_data();
    void loadingAsksWhenTheFixtureIsNotReady();
    void deleteMovesTheSelection_data();
    void deleteMovesTheSelection();
    void cancelledDeleteKeepsTheFixture_data();
    void cancelledDeleteKeepsTheFixture();
    void listKeepsTheUsersPlace_data();
    void listKeepsTheUsersPlace();
    void statusIsStoredOnChoiceOnly();
    void failedStatusChangeShowsWhatIsStored();
    void changesWaitForTheDetails();
    void deletingAFixtureBeforeItsDetailsReportsNothing_data();
    void deletingAFixtureBeforeItsDetailsReportsNothing();
    void calibratesOnlyTheLoadedFixture();
    void calibrationDisablesTheDialogAndReports();
    void changesTheImage_data();
    void changesTheImage();
    void detailsShowThePictureOrWhyNot_data();
    void detailsShowThePictureOrWhyNot();
    void shortcutAddsFixture();
    void itemStructureMenuAndInspection();
    void helpOpensTheFirstFileFound_data();
    void helpOpensTheFirstFileFound();
    void helpShowsTheFixtureManagerBesideTheDialog_data();
    void helpShowsTheFixtureManagerBesideTheDialog();
    void helpOpensWhollyOnScreenAndEscapeClosesIt();
    void searchFindsAFixture();
    void operationsActOnTheListedFixture_data();
    void operationsActOnTheListedFixture();
    void remembersSizeAndPlace();
    void ctrlFFocusesTheSearchInSight_data();
    void ctrlFFocusesTheSearchInSight();
    void keysActLikeTheirButtons_data();
    void keysActLikeTheirButtons();
    void toolTipsNameTheShortcuts();
    void tabVisitsEveryWidgetInOrder();
    void layoutsNeverClip_data();
    void layoutsNeverClip();
    void longValuesAreCutAndShownWholeAsToolTip();

private:
    void useDatabase(const QList<xmldb::FixtureData>& fixtures, bool withGroups);
    xmldb::FixtureData stored(const QString& name) const;
    // The stored factory ID, ident number, status and picture, separated by "|".
    QString storedDetails(const QString& name) const;
    QStringList storedNames() const;
    void writeScript(const QByteArray& text) const;
    // A help file of the pages (file name, title, keywords) at help/<language>/quinmeas.chm.
    void writeHelpFile(const QString& language, const QList<QStringList>& pages) const;
    // The members of the stored group, fixtures by name.
    QStringList storedMembers(const char* group) const;

    // Made anew in each init; it serves as the user folder, holding the scripts, databases,
    // pictures, help files and the dialog's settings file.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<ScriptGate> scriptGate_;
    // Never reset, so file numbers keep rising from test to test; each call only needs a name not
    // yet used in the current folder.
    int databases_ = 0;
};

void FixtureManagerDialogTest::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    // Everything the host keeps per user goes to the temporary folder, which cleanup deletes.
    quintel::user::setUserFolder(folder_->path());
    quintel::user::setLanguage(QStringLiteral("EN"));
    // Translations are loaded after the language is set; tests that switch language reload them
    // the same way.
    quintel::translations::load();
    // Logged in, with the calibrate and the change right, as the columns of gatesByPermission name
    // these arguments.
    quintel::uad::setFacts(true, 1, 1);
    // An empty prompt removes any prompt a previous test installed.
    quintel::uad::setPasswordPrompt({});
    QVERIFY(QDir(folder_->path()).mkpath(QStringLiteral("scripts")));
    // calibrate 365 is the working script; gatesByPermission removes the file and
    // calibrationDisablesTheDialogAndReports replaces it with a failing one.
    writeScript("calibrate 365\n");
    // Standard fixtures with groups; a test that needs other data calls useDatabase again, which
    // switches to a new file.
    useDatabase(standardFixtures(), true);
    quintel::commands::registerFixtureCommands();
    // The gate has to follow the command registration, since install looks up and wraps the
    // registered script command.
    scriptGate_ = std::make_unique<ScriptGate>();
    scriptGate_->install();
}

void FixtureManagerDialogTest::cleanup()
{
    // Deleting the help window keeps help a test opened from lingering into the next test;
    // deleting a null pointer does nothing.
    delete quintel::help::window();
    // No calibration may outlive the test's folder.
    scriptGate_->openForGood();
    // Waits for every pool thread, calibrations and details requests among them, before the
    // commands they call and the folder they read are removed.
    QThreadPool::globalInstance()->waitForDone();
    quintel::commands::unregisterFixtureCommands();
    scriptGate_.reset();
    // The database path is cleared before the folder is deleted, so nothing is left pointing at a
    // removed file.
    CCncDB::setDatabasePath(QString());
    folder_.reset();
}

// A fresh database file: the fixtures, Alpha loaded if present, and with the
// groups "First" (Alpha, Beta and the filter name = Gamma) and "Second" (Beta,
// Gamma).
void FixtureManagerDialogTest::useDatabase(const QList<xmldb::FixtureData>& fixtures, bool withGroups)
{
    // Each call writes a new file and points the host's database path at it; the earlier file
    // stays on disk unused.
    const QString path = folder_->filePath(QStringLiteral("machine%1.mdb.xml").arg(++databases_));
    CCncDB::setDatabasePath(path);
    const std::shared_ptr<CXmlDB> db = CCncDB::create();
    for (const xmldb::FixtureData& fixture : fixtures)
        xmldb::createFixture(db, fixture);
    // Alpha is loaded only when present, so lists without it, such as the single Solo fixture, can
    // be used too.
    if (xmldb::getFixture(db, "Alpha"))
        xmldb::setCurrentFixture(db, xmldb::getFixture(db, "Alpha"));
    if (withGroups) {
        // First holds two members by id and one name filter, so the tree shows both kinds of
        // member; the ids can be looked up only because the fixtures were created above.
        const auto first = xmldb::createGroup(db, "First", "fixture");
        xmldb::addToGroup(db, first, "id", fixtureId(db, "Alpha"));
        xmldb::addToGroup(db, first, "id", fixtureId(db, "Beta"));
        xmldb::addToGroup(db, first, "name", "Gamma");
        const auto second = xmldb::createGroup(db, "Second", "fixture");
        xmldb::addToGroup(db, second, "id", fixtureId(db, "Beta"));
        xmldb::addToGroup(db, second, "id", fixtureId(db, "Gamma"));
    }
    // The dialog and the helpers below read the file, so everything has to be committed before the
    // call returns.
    db->commit();
}

xmldb::FixtureData FixtureManagerDialogTest::stored(const QString& name) const
{
    // Each call goes through CCncDB::create and looks the name up anew, so tests check what is
    // stored rather than what the dialog shows.
    return xmldb::fixtureData(xmldb::getFixture(CCncDB::create(), name.toStdString()));
}

QString FixtureManagerDialogTest::storedDetails(const QString& name) const
{
    const xmldb::FixtureData data = stored(name);
    // E.g. "SN-Beta|ID-Beta|inactive|beta.png"; a fixture without a picture leaves the last field
    // empty.
    return QString::fromStdString(data.serialNo + "|" + data.identNo + "|" + data.status + "|" + data.imagePath);
}

void FixtureManagerDialogTest::writeScript(const QByteArray& text) const
{
    // The calibrate command's script in the user's scripts folder; Truncate lets a shorter script
    // replace a longer one completely.
    QFile script(folder_->filePath(QStringLiteral("scripts/FIXTURE calibrate.qsp")));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(text);
}

void FixtureManagerDialogTest::writeHelpFile(const QString& language, const QList<QStringList>& pages) const
{
    // The pages are first written as HTML files under pages/<language> and then packed into the
    // archive.
    const QString source = folder_->filePath(QStringLiteral("pages/") + language);
    QVERIFY(QDir().mkpath(source));
    for (const QStringList& page : pages) {
        // Each page is read with value(), so a list shorter than three entries gives empty strings
        // for the missing ones.
        QFile file(QDir(source).filePath(page.value(0)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The title stands in the head, where the help window's browser takes its document title
        // from, and again in the body.
        file.write(QStringLiteral("<html><head><title>%1</title><meta name=\"keywords\" content=\"%2\"></head>"
                                  "<body><p>%1</p></body></html>")
                       .arg(page.value(1), page.value(2))
                       .toUtf8());
    }
    const QString target = folder_->filePath(QStringLiteral("help/%1/quinmeas.chm").arg(language));
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    QString error;
    // A failed packing fails the test with the writer's own error text.
    QVERIFY2(quintel::help::writeArchive(source, target, &error), qPrintable(error));
}

QStringList FixtureManagerDialogTest::storedNames() const
{
    QStringList names;
    // Every element of kind fixture, in the order the database returns them, which the tests
    // compare against name lists.
    for (const auto& element : xmldb::getElements(CCncDB::create(), "fixture"))
        names << QString::fromStdString(element->getName());
    return names;
}

QStringList FixtureManagerDialogTest::storedMembers(const char* group) const
{
    const std::shared_ptr<CXmlDB> db = CCncDB::create();
    QStringList members;
    // Only the first group of that name is read; id members appear by the name of the element they
    // refer to, other members as key=value, e.g. "name=Gamma".
    for (const CXmlDB::Member& member : xmldb::toGroup(xmldb::getGroups(db, group, "fixture").at(0))->getMembers()) {
        members << (member.first == "id" ? QString::fromStdString(xmldb::getById(db, member.second)->getName())
                                         : QString::fromStdString(member.first + "=" + member.second));
    }
    return members;
}

void FixtureManagerDialogTest::emptyListShowsNothing()
{
    // An empty database without groups, so the fixture model holds nothing but its empty row.
    useDatabase({}, false);
    Dialog d;
    // The model announces the loaded fixture once the list has been read; with no details to wait
    // for, one signal marks the end of loading.
    QSignalSpy listed(qobject_cast<FixtureViewModel*>(d.fixtures()), &FixtureViewModel::loadedFixtureModelIndexChanged);
    QTRY_COMPARE(listed.count(), 1);

    // The one row is the empty placeholder.
    QCOMPARE(d.fixtures()->rowCount(), 1);
    // The empty row is never listed.
    QCOMPARE(d.listedNames(), QStringList());
    QCOMPARE(d.listedNames("listViewAvailableFixtures2"), QStringList());
    // Without a fixture the details are disabled and every value shows a dash.
    QVERIFY(!d.get<QScrollArea>("scrollAreaDetails")->isEnabled());
    for (const char* label :
         { "labelName", "labelFactoryId", "labelIdentNo", "labelDateCalibration", "labelDateExpiration" })
        QCOMPARE(d.text(label), QStringLiteral("-"));
    // -1 means the status box selects no entry at all.
    QCOMPARE(d.get<QComboBox>("comboBoxStatus")->currentIndex(), -1);
    for (const char* button : { "pushButtonLoadFixture", "pushButtonDeleteFixture", "pushButtonInspectFixture",
                                "pushButtonCalibrateFixture", "pushButtonUnloadFixture" })
        QVERIFY2(!d.button(button)->isEnabled(), button);
    // Without a fixture the calibration script is not to blame.
    QVERIFY(!d.button("pushButtonCalibrateFixture")->toolTip().contains(QStringLiteral("script")));
}

void FixtureManagerDialogTest::unreadableDatabaseIsReported()
{
    // An unterminated tag replaces the database, so every read of it fails.
    QFile database(CCncDB::databasePath());
    QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    database.write("<mdb:Database");
    database.close();
    // Clicking OK closes each box, so the second failure can show its own box.
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("OK")));
    // The name list fails in the background while the first box is open; its
    // report must not be lost.
    Dialog d;
    QTRY_COMPARE(handler.seen().size(), 2);
    QStringList explanations;
    for (const QString& box : handler.seen())
        explanations << box.section(QStringLiteral(" | "), 0, 1);
    explanations.sort();
    QCOMPARE(explanations,
             (QStringList { QStringLiteral("Error | The fixture groups could not be loaded."),
                            QStringLiteral("Error | The fixture list could not be loaded.") }));
    // Only the empty row remains after the failed list.
    QCOMPARE(d.fixtures()->rowCount(), 1);
    QVERIFY(!d.get<QScrollArea>("scrollAreaDetails")->isEnabled());
}

void FixtureManagerDialogTest::presentsTheSelectedFixture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("calibrated");
    QTest::addColumn<QString>("expires");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<int>("status");
    // The expected dates come from shownDate, so the rows follow whatever format the current
    // language gives; status is the combo index.
    QTest::newRow("valid calibration") << "Alpha" << shownDate(QDate(2024, 1, 15)) << shownDate(QDate(2099, 1, 15))
                                       << false << 0;
    QTest::newRow("expired calibration in red")
        << "Beta" << shownDate(QDate(2020, 3, 1)) << shownDate(QDate(2021, 3, 1)) << true << 1;
    const QString none = QStringLiteral("-");
    QTest::newRow("no dates") << "Gamma" << none << none << false << 2;
}

void FixtureManagerDialogTest::presentsTheSelectedFixture()
{
    QFETCH(QString, name);
    QFETCH(QString, calibrated);
    QFETCH(QString, expires);
    QFETCH(bool, warned);
    QFETCH(int, status);
    Dialog d;
    // The labels fill only once the fixture's details have arrived.
    QVERIFY(d.waitUntilSettled(3));
    // Coming from the red one shows that the style is restored.
    d.select(QStringLiteral("Beta"));
    d.select(name);

    QVERIFY(d.get<QScrollArea>("scrollAreaDetails")->isEnabled());
    QCOMPARE(d.text("labelName"), name);
    QCOMPARE(d.text("labelFactoryId"), QStringLiteral("SN-") + name);
    QCOMPARE(d.text("labelIdentNo"), QStringLiteral("ID-") + name);
    QCOMPARE(d.text("labelDateCalibration"), calibrated);
    QCOMPARE(d.text("labelDateExpiration"), expires);
    // Only Beta, whose calibration has expired, is styled red and bold; passing through Beta first
    // checks that the style is taken off again.
    QCOMPARE(
        d.get<QLabel>("labelDateExpiration")->styleSheet().contains(QStringLiteral("color : red; font-weight: bold;")),
        warned);
    QCOMPARE(d.get<QComboBox>("comboBoxStatus")->currentIndex(), status);
    // None of the standard fixtures has a picture.
    QCOMPARE(d.button("pushButtonImage")->text(), noImageText);
}

void FixtureManagerDialogTest::gatesByPermission_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("mayCalibrate");
    QTest::addColumn<int>("mayChange");
    QTest::addColumn<bool>("withScript");
    QTest::addColumn<QString>("expected");
    // Each gated widget: + enabled, - disabled; ! the permission message, ? the
    // missing script. The group buttons wait for a selection in the tree.
    QTest::newRow("every right")
        << true << 1 << 1 << true
        << "Calibrate+ Load+ Unload+ AddFixture+ DeleteFixture+ Image+ Status+ AddGroup+ DeleteGroup- AddToGroup- "
           "RemoveFromGroup- MoveDown- MoveUp- AddFilter- EditFilter-";
    // Without the calibrate right, fixture adding and deleting and every group button are gated as
    // well, each naming the permission.
    QTest::newRow("without the calibrate right")
        << true << 0 << 1 << true
        << "Calibrate-! Load+ Unload+ AddFixture-! DeleteFixture-! Image+ Status+ AddGroup-! DeleteGroup-! "
           "AddToGroup-! RemoveFromGroup-! MoveDown-! MoveUp-! AddFilter-! EditFilter-!";
    // The change right gates loading, unloading and the picture button; the status box stays open.
    QTest::newRow("without the change right")
        << true << 1 << 0 << true
        << "Calibrate+ Load-! Unload-! AddFixture+ DeleteFixture+ Image-! Status+ AddGroup+ DeleteGroup- AddToGroup- "
           "RemoveFromGroup- MoveDown- MoveUp- AddFilter- EditFilter-";
    // Only the status box depends on being logged in.
    QTest::newRow("status needs a login")
        << false << 1 << 1 << true
        << "Calibrate+ Load+ Unload+ AddFixture+ DeleteFixture+ Image+ Status-! AddGroup+ DeleteGroup- AddToGroup- "
           "RemoveFromGroup- MoveDown- MoveUp- AddFilter- EditFilter-";
    // A missing script gates calibration alone and names it with its own sentence instead of the
    // permission one.
    QTest::newRow("without the calibration script")
        << true << 1 << 1 << false
        << "Calibrate-? Load+ Unload+ AddFixture+ DeleteFixture+ Image+ Status+ AddGroup+ DeleteGroup- AddToGroup- "
           "RemoveFromGroup- MoveDown- MoveUp- AddFilter- EditFilter-";
    // Both reasons are named in the one tool tip of the calibrate button.
    QTest::newRow("neither calibrate right nor script")
        << true << 0 << 1 << false
        << "Calibrate-!? Load+ Unload+ AddFixture-! DeleteFixture-! Image+ Status+ AddGroup-! DeleteGroup-! "
           "AddToGroup-! RemoveFromGroup-! MoveDown-! MoveUp-! AddFilter-! EditFilter-!";
}

void FixtureManagerDialogTest::gatesByPermission()
{
    QFETCH(bool, loggedIn);
    QFETCH(int, mayCalibrate);
    QFETCH(int, mayChange);
    QFETCH(bool, withScript);
    QFETCH(QString, expected);
    // The rights are set before the dialog exists, so nothing is first shown with the rights init
    // gave.
    quintel::uad::setFacts(loggedIn, mayCalibrate, mayChange);
    if (!withScript)
        QVERIFY(QFile::remove(folder_->filePath(QStringLiteral("scripts/FIXTURE calibrate.qsp"))));
    Dialog d;
    QVERIFY(d.waitUntilSettled(3));
    // Every selection gates the buttons again.
    d.select(QStringLiteral("Beta"));
    d.select(QStringLiteral("Gamma"));
    // Ending on Alpha, the loaded fixture, means calibration is blocked only by rights or the
    // script, not by a fixture that is not on the machine.
    d.select(QStringLiteral("Alpha"));

    const std::pair<const char*, QWidget*> gated[] = {
        { "Calibrate", d.button("pushButtonCalibrateFixture") },
        { "Load", d.button("pushButtonLoadFixture") },
        { "Unload", d.button("pushButtonUnloadFixture") },
        { "AddFixture", d.button("pushButtonAddFixture") },
        { "DeleteFixture", d.button("pushButtonDeleteFixture") },
        { "Image", d.button("pushButtonImage") },
        { "Status", d.get<QComboBox>("comboBoxStatus") },
        { "AddGroup", d.button("pushButtonAddGroup") },
        { "DeleteGroup", d.button("pushButtonDeleteGroup") },
        { "AddToGroup", d.button("pushButtonAddToGroup") },
        { "RemoveFromGroup", d.button("pushButtonRemoveFromGroup") },
        { "MoveDown", d.button("pushButtonMoveDown") },
        { "MoveUp", d.button("pushButtonMoveUp") },
        { "AddFilter", d.button("pushButtonAddFilter") },
        { "EditFilter", d.button("pushButtonEditFilter") },
    };
    const QString scriptMessage = QStringLiteral("The calibration script was not found.");
    QStringList states;
    for (const auto& [name, widget] : gated) {
        const QString toolTip = widget->toolTip();
        // Repeated gating on each selection must not add the same sentence again, so each may
        // occur at most once.
        QVERIFY2(toolTip.count(permissionMessage) <= 1, qPrintable(toolTip));
        QVERIFY2(toolTip.count(scriptMessage) <= 1, qPrintable(toolTip));
        // E.g. "Calibrate-!?" for a disabled button whose tool tip names both the permission and
        // the script.
        QString state = QLatin1String(name) + (widget->isEnabled() ? QLatin1Char('+') : QLatin1Char('-'));
        if (toolTip.contains(permissionMessage))
            state += QLatin1Char('!');
        if (toolTip.contains(scriptMessage))
            state += QLatin1Char('?');
        states << state;
    }
    QCOMPARE(states.join(QLatin1Char(' ')), expected);
    const QString calibrateTip = d.button("pushButtonCalibrateFixture")->toolTip();
    // Whatever reasons are added, the button's own description stays at the start of its tool tip.
    QVERIFY2(calibrateTip.startsWith(QStringLiteral("Calibrate the fixture.")), qPrintable(calibrateTip));
}

void FixtureManagerDialogTest::groupButtonRules_data()
{
    QTest::addColumn<QString>("treeItem");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("enabled");
    // The tree: First (Alpha, Beta, name = Gamma), Second (Beta, Gamma).
    const auto row = [](const char* name, const char* treeItem, const char* candidate, const char* enabled) {
        QTest::newRow(name) << QString(treeItem) << QString(candidate) << QString(enabled);
    };
    row("a group", "First", "", "AddGroup DeleteGroup AddFilter");
    row("first member of the first group", "First/Alpha", "", "AddGroup MoveDown RemoveFromGroup AddFilter");
    // The name filter shows in the tree as "Name = Gamma"; only a selected filter enables
    // EditFilter.
    row("last member, next group takes it", "First/Name = Gamma", "",
        "AddGroup MoveDown MoveUp RemoveFromGroup AddFilter EditFilter");
    row("first member, previous group holds it", "Second/Beta", "", "AddGroup MoveDown RemoveFromGroup AddFilter");
    row("last member of the last group", "Second/Gamma", "", "AddGroup MoveUp RemoveFromGroup AddFilter");
    // Alpha is already a member of First, so AddToGroup stays disabled.
    row("fixture already in the group", "First", "fixture Alpha", "AddGroup DeleteGroup AddFilter");
    row("fixture not yet in the group", "Second/Gamma", "fixture Alpha",
        "AddGroup AddToGroup MoveUp RemoveFromGroup AddFilter");
    // A group cannot be added into itself, so AddToGroup stays off while a member of First is
    // selected and First is the candidate.
    row("group into itself", "First/Beta", "group First", "AddGroup MoveDown MoveUp RemoveFromGroup AddFilter");
    // Selecting the group Second itself lets First be added to it.
    row("group into another", "Second", "group First", "AddGroup DeleteGroup AddToGroup AddFilter");
}

void FixtureManagerDialogTest::groupButtonRules()
{
    QFETCH(QString, treeItem);
    QFETCH(QString, candidate);
    QFETCH(QString, enabled);
    Dialog d;
    QVERIFY(d.waitUntilSettled(3));
    auto* tree = d.get<QTreeView>("treeViewGroups");
    QAbstractItemModel* groups = tree->model();
    QCOMPARE(groups->rowCount(), 2);

    if (!candidate.isEmpty()) {
        const QString kind = candidate.section(QLatin1Char(' '), 0, 0);
        // Section 1 runs to the end of the string, so a name containing spaces stays whole.
        const QString name = candidate.section(QLatin1Char(' '), 1);
        auto* inner = d.get<QTabWidget>("tabWidgetFixturesGroups");
        // A fixture candidate is picked in the groups tab's fixture list, a group candidate in its
        // group list; the inner tab is switched first so the chosen list is the one in sight.
        if (kind == QLatin1String("fixture")) {
            inner->setCurrentWidget(d.get<QWidget>("tabAvailableFixtures"));
            d.get<QListView>("listViewAvailableFixtures2")
                ->setCurrentIndex(d.listed(name, "listViewAvailableFixtures2"));
        } else {
            inner->setCurrentWidget(d.get<QWidget>("tabGroups"));
            auto* list = d.get<QListView>("listViewGroups");
            const QAbstractItemModel* listed = list->model();
            list->setCurrentIndex(
                listed->match(listed->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0));
        }
    }
    QModelIndex item;
    // Descends one level per part, searching among the children of the last match; index(0, 0,
    // item) with an invalid item starts at the top level.
    for (const QString& part : treeItem.split(QLatin1Char('/'))) {
        item = groups->match(groups->index(0, 0, item), Qt::DisplayRole, part, 1, Qt::MatchExactly).value(0);
        // A path that does not match ends the test and names the missing part.
        QVERIFY2(item.isValid(), qPrintable(part));
    }
    tree->setCurrentIndex(item);

    QStringList states;
    for (const char* name : { "AddGroup", "DeleteGroup", "AddToGroup", "MoveDown", "MoveUp", "RemoveFromGroup",
                              "AddFilter", "EditFilter" }) {
        // Each button's object name is "pushButton" followed by the name in the list.
        if (d.button(qPrintable(QStringLiteral("pushButton") + QLatin1String(name)))->isEnabled())
            states << QLatin1String(name);
    }
    QCOMPARE(states.join(QLatin1Char(' ')), enabled);
}

// The fixtures are there at once; the group tree is read in the background, and
// groups cannot be changed until all of it is there.
void FixtureManagerDialogTest::groupTreeArrivesInTheBackground()
{
    Dialog d;
    // Showing the groups tab first makes the tree load without waiting for the fixtures' details.
    d.get<QTabWidget>("tabWidget")->setCurrentWidget(d.get<QWidget>("tabFixtureGroups"));
    // Checked before any event runs: no groups, the loading label shown, AddGroup disabled.
    QCOMPARE(d.groupTreeState(), QStringLiteral("0 loading -"));
    QTRY_COMPARE(d.groupTreeState(), QStringLiteral("2 loaded AddGroup"));

    // Reloading shows that the tree is being read, and nothing else, until it is there.
    d.dialog.reloadAll();
    QCOMPARE(d.groupTreeState(), QStringLiteral("0 loading -"));
    QTRY_COMPARE(d.groupTreeState(), QStringLiteral("2 loaded AddGroup"));
    // The first row of the reloaded tree is still First.
    QCOMPARE(d.get<QTreeView>("treeViewGroups")->model()->index(0, 0).data().toString(), QStringLiteral("First"));
}

// Read beside the fixtures' details, the tree would slow them down.
void FixtureManagerDialogTest::groupTreeWaitsForTheFixturesUnlessItsTabIsShown()
{
    // The gate holds every background details request, so the fixtures tab stays busy with them.
    DetailsGate gate;
    Dialog d;
    QTRY_COMPARE(d.listedNames().size(), 3);
    // Only the details' request, held at the gate, is left in the pool: a
    // tree being read would have come in meanwhile.
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1);
    // Two event passes give any queued start of the tree read its chance to run before the tree is
    // checked still empty.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(d.groupTreeState(), QStringLiteral("0 loading -"));

    // Showing the groups tab starts the tree although the details are still held.
    d.get<QTabWidget>("tabWidget")->setCurrentWidget(d.get<QWidget>("tabFixtureGroups"));
    QTRY_COMPARE(d.groupTreeState(), QStringLiteral("2 loaded AddGroup"));

    // A reload on the groups tab does not wait either; on the fixtures tab it does.
    d.dialog.reloadAll();
    QCOMPARE(d.groupTreeState(), QStringLiteral("0 loading -"));
    QTRY_COMPARE(d.groupTreeState(), QStringLiteral("2 loaded AddGroup"));
    // Index 0 of the main tab widget is the fixtures tab.
    d.get<QTabWidget>("tabWidget")->setCurrentIndex(0);
    d.dialog.reloadAll();
    // After this reload the details are held again, and the tree once more waits behind them.
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(d.groupTreeState(), QStringLiteral("0 loading -"));
    // Opening the gate lets the details finish, after which the tree is read.
    gate.open();
    QTRY_COMPARE(d.groupTreeState(), QStringLiteral("2 loaded AddGroup"));
}

void FixtureManagerDialogTest::groupsTabAsksAutomaticUserForPassword()
{
    // The two extra arguments make the user an automatic-login user whose password is "secret", as
    // in changesTheImage.
    quintel::uad::setFacts(true, 1, 1, true, QStringLiteral("secret"));
    // The first prompt is cancelled, the second answered with the right password.
    QList<std::optional<QString>> answers { std::nullopt, QStringLiteral("secret") };
    int asked = 0;
    quintel::uad::setPasswordPrompt([&](QWidget*) {
        ++asked;
        return answers.takeFirst();
    });
    Dialog d;
    QVERIFY(d.waitUntilSettled(3));
    auto* tabs = d.get<QTabWidget>("tabWidget");
    auto* tree = d.get<QTreeView>("treeViewGroups");
    const auto selectFirstGroup = [&] { tree->setCurrentIndex(tree->model()->index(0, 0)); };

    tabs->setCurrentWidget(d.get<QWidget>("tabFixtureGroups"));
    // The prompt comes when a group is selected on the groups tab; a cancelled prompt leaves the
    // group buttons gated, with the permission sentence closing their tool tips.
    selectFirstGroup();
    QCOMPARE(asked, 1);
    for (const char* button : { "pushButtonAddGroup", "pushButtonDeleteGroup", "pushButtonAddFilter" }) {
        QVERIFY2(!d.button(button)->isEnabled(), button);
        QVERIFY2(d.button(button)->toolTip().endsWith(permissionMessage), button);
    }
    // Fixture work does not depend on the group password.
    QVERIFY(d.button("pushButtonAddFixture")->isEnabled());

    tabs->setCurrentWidget(d.get<QWidget>("tabFixtures"));
    // Leaving the groups tab asks nothing more.
    QCOMPARE(asked, 1);
    tabs->setCurrentWidget(d.get<QWidget>("tabFixtureGroups"));
    // Back on the tab, a new selection asks again, and the right password ungates the group
    // buttons.
    selectFirstGroup();
    QCOMPARE(asked, 2);
    for (const char* button : { "pushButtonAddGroup", "pushButtonDeleteGroup", "pushButtonAddFilter" }) {
        QVERIFY2(d.button(button)->isEnabled(), button);
        QVERIFY2(!d.button(button)->toolTip().contains(permissionMessage), button);
    }
}

void FixtureManagerDialogTest::loadsAndUnloads()
{
    Dialog d;
    QVERIFY(d.waitUntilSettled(3));
    auto* status = d.get<QStackedWidget>("stackedWidgetStatus");
    // Alpha, loaded by useDatabase, is shown as loaded from the start.
    QCOMPARE(d.text("labelLoadedFixtureName"), QStringLiteral("Alpha"));
    // Page 0 of the status stack stands for the active and valid Alpha; broken Gamma shows page 2,
    // and no loaded fixture shows page 3.
    QCOMPARE(status->currentIndex(), 0);

    QCOMPARE(d.text("labelLoadedFixtureStatus"), QStringLiteral("Active"));
    QCOMPARE(d.text("labelLoadedFixtureExpiration"), shownDate(QDate(2099, 1, 15)));

    d.select(QStringLiteral("Gamma"));
    {
        // Gamma is broken, so loading asks first; the scope ends the handler right after the
        // click, so no later window is answered by it.
        WindowHandler confirm(WindowHandler::clicking(QStringLiteral("&Yes")));
        // The click runs the question's own event loop, in which the handler's timer finds and
        // answers the box.
        d.button("pushButtonLoadFixture")->click();
    }
    QCOMPARE(d.text("labelLoadedFixtureName"), QStringLiteral("Gamma"));
    QCOMPARE(d.text("labelLoadedFixtureStatus"), QStringLiteral("Broken"));
    QCOMPARE(d.text("labelLoadedFixtureExpiration"), QStringLiteral("-"));
    QCOMPARE(d.text("labelLoadedFixtureFactoryId"), QStringLiteral("SN-Gamma"));
    QCOMPARE(d.text("labelLoadedFixtureIdentNo"), QStringLiteral("ID-Gamma"));
    QCOMPARE(status->currentIndex(), 2);
    // The database, and not only the dialog, records Gamma as the fixture on the machine.
    QCOMPARE(QString::fromStdString(xmldb::getCurrentFixture(CCncDB::create())->getName()), QStringLiteral("Gamma"));

    QVERIFY(d.button("pushButtonUnloadFixture")->isEnabled());
    // Unloading asks nothing.
    d.button("pushButtonUnloadFixture")->click();
    QCOMPARE(d.text("labelLoadedFixtureName"), QString());
    QCOMPARE(status->currentIndex(), 3);
    QVERIFY(!xmldb::getCurrentFixture(CCncDB::create()));
    QVERIFY(!d.button("pushButtonUnloadFixture")->isEnabled());
}

void FixtureManagerDialogTest::loadingAsksWhenTheFixtureIsNotReady_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("loaded");
    // Both reasons stand in one question, status before calibration, with the date in the English
    // format.
    const QString beta = QStringLiteral("The status of \"Beta\" is \"Inactive\". The calibration of \"Beta\" expired "
                                        "on 3/1/2021. Load it anyway?");
    // A ready fixture opens no window, so the empty answer is never used.
    QTest::newRow("active and calibrated") << "Delta"
                                           << "" << QString() << "Delta";
    QTest::newRow("calibration expired") << "Epsilon"
                                         << "&Yes"
                                         << QStringLiteral(
                                                "The calibration of \"Epsilon\" expired on 3/1/2021. Load it anyway?")
                                         << "Epsilon";
    QTest::newRow("broken") << "Gamma"
                            << "&Yes" << QStringLiteral("The status of \"Gamma\" is \"Broken\". Load it anyway?")
                            << "Gamma";
    QTest::newRow("inactive and expired, loaded") << "Beta"
                                                  << "&Yes" << beta << "Beta";
    QTest::newRow("inactive and expired, refused") << "Beta"
                                                   << "&No" << beta << "Alpha";
    // An empty answer presses Escape, which refuses like No and leaves Alpha loaded.
    QTest::newRow("inactive and expired, Escape") << "Beta"
                                                  << "" << beta << "Alpha";
}

// A fixture that is not ready for measuring is loaded only when the user,
// told why, says so; the loaded box then shows what makes it unready.
void FixtureManagerDialogTest::loadingAsksWhenTheFixtureIsNotReady()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(QString, loaded);
    QList<xmldb::FixtureData> fixtures = standardFixtures();
    // Delta is active with a valid calibration; Epsilon is active but expired.
    fixtures << fixtureRecord(QStringLiteral("Delta"), "active", 1, "2024-01-15", "2099-01-15")
             << fixtureRecord(QStringLiteral("Epsilon"), "active", 2, "2020-03-01", "2021-03-01");
    useDatabase(fixtures, false);
    Dialog d;
    // Five fixtures: the three standard ones, Delta and Epsilon.
    QVERIFY(d.waitUntilSettled(5));
    d.select(name);
    // Installed after the selection, so only the question of the load reaches it.
    WindowHandler handler([&](QWidget* window) {
        if (answer.isEmpty())
            QTest::keyClick(window, Qt::Key_Escape);
        else
            WindowHandler::click(window, answer);
    });
    d.button("pushButtonLoadFixture")->click();

    // The title "Load fixture" comes before the question; a ready fixture leaves the list empty.
    QCOMPARE(handler.seen(),
             question.isEmpty() ? QStringList() : QStringList { QStringLiteral("Load fixture | ") + question });
    QCOMPARE(d.text("labelLoadedFixtureName"), loaded);
    QCOMPARE(QString::fromStdString(xmldb::getCurrentFixture(CCncDB::create())->getName()), loaded);
    // The loaded box marks the expiration red for both expired fixtures, whatever their status.
    const bool expired = loaded == QLatin1String("Beta") || loaded == QLatin1String("Epsilon");
    QCOMPARE(d.get<QLabel>("labelLoadedFixtureExpiration")->styleSheet().contains(QStringLiteral("red")), expired);
}

void FixtureManagerDialogTest::deleteMovesTheSelection_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("victim");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QString>("shown");
    const QStringList three { "Alpha", "Beta", "Gamma" };
    // The model keeps its empty row, so deleting the only fixture leaves nothing current, -1, and
    // a dash for the name.
    QTest::newRow("the only fixture") << QStringList { "Solo" } << "Solo" << -1 << "-";
    // Deleting the last fixture selects the one before it, Beta at row 2.
    QTest::newRow("the last fixture") << three << "Gamma" << 2 << "Beta";
    // Deleting a middle fixture selects the next one, Gamma, which moves up to row 2.
    QTest::newRow("a middle fixture") << three << "Beta" << 2 << "Gamma";
    // Deleting the first fixture selects the new first, Beta at row 1; that Alpha was loaded does
    // not stop its deletion.
    QTest::newRow("the first and loaded fixture") << three << "Alpha" << 1 << "Beta";
}

void FixtureManagerDialogTest::deleteMovesTheSelection()
{
    QFETCH(QStringList, names);
    QFETCH(QString, victim);
    QFETCH(int, currentRow);
    QFETCH(QString, shown);
    QList<xmldb::FixtureData> fixtures;
    // Every fixture is active and valid, so none of them adds a question of its own.
    for (const QString& name : names)
        fixtures << fixtureRecord(name, "active", 1, "2024-01-15", "2099-01-15");
    useDatabase(fixtures, false);
    Dialog d;
    QVERIFY(d.waitUntilSettled(names.size()));
    d.select(victim);

    WindowHandler handler(WindowHandler::clicking(QStringLiteral("Delete")));
    d.button("pushButtonDeleteFixture")->click();

    QCOMPARE(
        handler.seen(),
        QStringList {
            QStringLiteral("Confirmation required | Please confirm the deletion of fixture \"%1\".").arg(victim) });
    QStringList remaining = names;
    remaining.removeOne(victim);
    QCOMPARE(storedNames(), remaining);
    // One row fewer than before: names.size() - 1 fixtures plus the empty row.
    QCOMPARE(d.fixtures()->rowCount(), names.size());
    QCOMPARE(d.currentRow(), currentRow);
    QCOMPARE(d.text("labelName"), shown);
    // The details are enabled exactly when a real fixture row is current; -1 disables them.
    QCOMPARE(d.get<QScrollArea>("scrollAreaDetails")->isEnabled(), currentRow > 0);
    QCOMPARE(d.listedNames(), remaining);
}

void FixtureManagerDialogTest::cancelledDeleteKeepsTheFixture_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void FixtureManagerDialogTest::cancelledDeleteKeepsTheFixture()
{
    QFETCH(bool, escape);
    Dialog d;
    QVERIFY(d.waitUntilSettled(3));
    d.select(QStringLiteral("Beta"));
    WindowHandler handler(escape ? WindowHandler::pressingEscape() : WindowHandler::clicking(QStringLiteral("Cancel")));
    d.button("pushButtonDeleteFixture")->click();
    QCOMPARE(handler.seen().size(), 1);
    QCOMPARE(storedNames(), (QStringList { "Alpha", "Beta", "Gamma" }));
    // Three fixtures and the empty row, so nothing was removed from the model either.
    QCOMPARE(d.fixtures()->rowCount(), 4);
    QCOMPARE(d.text("labelName"), QStringLiteral("Beta"));
}

void FixtureManagerDialogTest::listKeepsTheUsersPlace_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("current");
    // The current fixture expected afterwards: the one selected before, the one after a deleted
    // one, or the new "Fixture 250a", which sorts right after 250.
    QTest::newRow("F5") << "F5"
                        << "Fixture 250";
    QTest::newRow("deleting") << "delete"
                              << "Fixture 251";
    QTest::newRow("cancelled definition") << "cancel"
                                          << "Fixture 250";
    QTest::newRow("definition") << "define"
                                << "Fixture 250a";
}

// A long list scrolled to its middle: what the user looks at stays where it is,
// and a fixture just defined is selected and in sight.
void FixtureManagerDialogTest::listKeepsTheUsersPlace()
{
    QFETCH(QString, operation);
    QFETCH(QString, current);
    // 400 rows make the list scroll; names are padded to three digits, e.g. "Fixture 007", so they
    // sort in number order.
    const int count = 400;
    QList<xmldb::FixtureData> fixtures;
    for (int i = 0; i < count; ++i)
        fixtures << fixtureRecord(QStringLiteral("Fixture %1").arg(i, 3, 10, QLatin1Char('0')), "active", 1,
                                  "2024-01-15", "2099-01-15");
    useDatabase(fixtures, false);
    Dialog d;
    // Shown, so the list has a real size and a scroll bar.
    d.show();
    QVERIFY(d.waitUntilSettled(count));
    QListView* list = d.list();
    d.select(QStringLiteral("Fixture 250"));
    // Centring the current row moves the scroll bar off zero, which the final comparison needs to
    // prove anything.
    list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtCenter);
    const int scrolled = list->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // A message box is the deletion question; any other window is the Define dialog, filled and
    // accepted for a definition and rejected otherwise.
    WindowHandler handler([&](QWidget* window) {
        if (qobject_cast<QMessageBox*>(window)) {
            WindowHandler::click(window, QStringLiteral("Delete"));
        } else if (operation == QLatin1String("define")) {
            window->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(current);
            // Invoked through the meta-object, since the Define dialog is reached only as a
            // QWidget.
            QMetaObject::invokeMethod(window, "accept");
        } else {
            QMetaObject::invokeMethod(window, "reject");
        }
    });
    if (operation == QLatin1String("F5"))
        QTest::keyClick(list, Qt::Key_F5);
    else if (operation == QLatin1String("delete"))
        d.button("pushButtonDeleteFixture")->click();
    else
        d.button("pushButtonAddFixture")->click();

    // The comparisons add as 0 or 1, e.g. 401 rows after a definition and 399 after a deletion.
    const int remaining = count + (operation == QLatin1String("define")) - (operation == QLatin1String("delete"));
    QVERIFY(d.waitUntilSettled(remaining));
    QTRY_COMPARE(d.text("labelName"), current);
    QCOMPARE(list->currentIndex(), d.listed(current));
    QVERIFY(list->selectionModel()->isSelected(list->currentIndex()));
    // A new fixture has to be scrolled into sight; otherwise the scroll bar must be exactly where
    // the user left it.
    if (operation == QLatin1String("define"))
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
    else
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
}

void FixtureManagerDialogTest::statusIsStoredOnChoiceOnly()
{
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    auto* status = d.get<QComboBox>("comboBoxStatus");
    d.select(QStringLiteral("Alpha"));
    QCOMPARE(status->currentIndex(), 0);

    // A key on the focused box is a choice by the user: it is stored at once and the focus leaves
    // the box.
    status->setFocus();
    QVERIFY(status->hasFocus());
    QTest::keyClick(status, Qt::Key_Down);
    QCOMPARE(status->currentIndex(), 1);
    QCOMPARE(stored(QStringLiteral("Alpha")).status, std::string("inactive"));
    QVERIFY(!status->hasFocus());

    // Other rows move the combo box without storing anything, also while it
    // holds the focus.
    status->setFocus();
    // Moving to other fixtures changes the box with the focus on it and must not write Gamma's or
    // Beta's status to Alpha.
    d.select(QStringLiteral("Gamma"));
    QCOMPARE(status->currentIndex(), 2);
    d.select(QStringLiteral("Beta"));
    QCOMPARE(status->currentIndex(), 1);
    QCOMPARE(stored(QStringLiteral("Alpha")).status, std::string("inactive"));
    QCOMPARE(stored(QStringLiteral("Beta")).status, std::string("inactive"));
    QCOMPARE(stored(QStringLiteral("Gamma")).status, std::string("broken"));
}

// A status the file cannot take does not stay in the box as if it were stored.
void FixtureManagerDialogTest::failedStatusChangeShowsWhatIsStored()
{
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    auto* status = d.get<QComboBox>("comboBoxStatus");
    d.select(QStringLiteral("Alpha"));
    QCOMPARE(status->currentIndex(), int(FixtureStatus::Active));
    QFile database(CCncDB::databasePath());
    const QFile::Permissions permissions = database.permissions();
    // A read-only database file makes storing the status fail; the guard restores the permissions
    // however the test ends.
    QVERIFY(database.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const auto restore = qScopeGuard([&] { database.setPermissions(permissions); });
    QStringList boxes;
    // Records text and details of each box, then accepts it.
    WindowHandler handler([&](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            boxes << box->text() << box->detailedText();
            box->accept();
        }
    });

    status->setFocus();
    QTest::keyClick(status, Qt::Key_Down);

    // One box gives two entries, its text and its details.
    QTRY_COMPARE(boxes.size(), 2);
    QCOMPARE(boxes.constFirst(), QStringLiteral("The fixture information could not be updated."));
    QVERIFY2(boxes.constLast().endsWith(QStringLiteral("is read-only.")), qPrintable(boxes.constLast()));
    // The box, the model and the file all still hold Active after the failure.
    QCOMPARE(status->currentIndex(), int(FixtureStatus::Active));
    QCOMPARE(stored(QStringLiteral("Alpha")).status, std::string("active"));
    const QModelIndex alpha = d.fixtures()->index(d.rowOf(QStringLiteral("Alpha")), FixtureViewModel::StatusColumn);
    QCOMPARE(alpha.data().toInt(), int(FixtureStatus::Active));
}

void FixtureManagerDialogTest::changesWaitForTheDetails()
{
    // The template fixture of the demo database.
    xmldb::FixtureData model = fixtureRecord(QStringLiteral("Template"), "inactive", 0, "", "");
    model.serialNo = "TEMPLATE";
    model.identNo = "ID-000000";
    // The standard fixtures plus Template, without groups.
    useDatabase(standardFixtures() << model, false);
    // Made after useDatabase and before the dialog, so the list is read while the background
    // details stay held.
    const DetailsGate gate;
    Dialog d;
    d.show();
    QTRY_COMPARE(d.listedNames().size(), 4);
    auto* status = d.get<QComboBox>("comboBoxStatus");
    auto* image = d.button("pushButtonImage");
    d.select(QStringLiteral("Template"));
    // While the current fixture's details are missing, its status box and picture button are
    // disabled.
    QVERIFY(!status->isEnabled());
    QVERIFY(!image->isEnabled());

    // The focus passing through the details stores nothing.
    d.list()->setFocus();
    // Four Tabs from the list pass through the details; none of the shown values may be written
    // back on the way.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(storedDetails(QStringLiteral("Template")), QStringLiteral("TEMPLATE|ID-000000|inactive|"));

    // Changed all the same, a record is read first.
    auto* fixtures = qobject_cast<FixtureViewModel*>(d.fixtures());
    // The test calls setData from the GUI thread, where the gate lets the details command pass, so
    // this change does not wait for the held background request.
    QVERIFY(fixtures->setData(fixtures->index(d.rowOf(QStringLiteral("Template")), FixtureViewModel::StatusColumn),
                              FixtureStatus::Broken));
    QCOMPARE(storedDetails(QStringLiteral("Template")), QStringLiteral("TEMPLATE|ID-000000|broken|"));
    fixtures->setFixtureImage(fixtures->index(d.rowOf(QStringLiteral("Beta")), FixtureViewModel::NameColumn),
                              folder_->filePath(QStringLiteral("beta.png")));
    QCOMPARE(storedDetails(QStringLiteral("Beta")), QStringLiteral("SN-Beta|ID-Beta|inactive|beta.png"));
    // After the changes the current fixture's widgets are enabled although the gate is still
    // closed.
    QVERIFY(status->isEnabled());
    QVERIFY(image->isEnabled());
}

void FixtureManagerDialogTest::deletingAFixtureBeforeItsDetailsReportsNothing_data()
{
    QTest::addColumn<QString>("victim");
    // Alpha's details are those the first held request is fetching; Gamma's wait behind it.
    QTest::newRow("details being fetched") << "Alpha";
    QTest::newRow("details waiting") << "Gamma";
}

void FixtureManagerDialogTest::deletingAFixtureBeforeItsDetailsReportsNothing()
{
    QFETCH(QString, victim);
    DetailsGate gate;
    Dialog d;
    d.show();
    QTRY_COMPARE(d.listedNames().size(), 3);
    d.select(victim);
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("Delete")));
    d.button("pushButtonDeleteFixture")->click();
    // Only the deletion question has shown so far.
    QCOMPARE(handler.seen().size(), 1);

    // Opening lets the held request finish for a fixture that no longer exists, which must raise
    // no box.
    gate.open();
    QVERIFY(d.waitUntilSettled(2));
    // Waiting for the pool and one more event pass delivers any late result before the boxes are
    // counted again.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(
        handler.seen(),
        QStringList {
            QStringLiteral("Confirmation required | Please confirm the deletion of fixture \"%1\".").arg(victim) });
    QStringList remaining { "Alpha", "Beta", "Gamma" };
    remaining.removeOne(victim);
    QCOMPARE(storedNames(), remaining);
    QCOMPARE(d.listedNames(), remaining);
}

void FixtureManagerDialogTest::calibratesOnlyTheLoadedFixture()
{
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    auto* calibrate = d.button("pushButtonCalibrateFixture");
    const QString loadFirst = QStringLiteral("Load the fixture first to calibrate it.");

    // Alpha is on the machine, Beta is not: the script would measure Alpha.
    d.select(QStringLiteral("Beta"));
    QVERIFY(!calibrate->isEnabled());
    // The tool tip is the button's description, a blank line, then the reason.
    QCOMPARE(calibrate->toolTip(), QStringLiteral("Calibrate the fixture.\n\n") + loadFirst);

    {
        // Beta is inactive and expired, so loading it asks; Yes loads it.
        WindowHandler confirm(WindowHandler::clicking(QStringLiteral("&Yes")));
        d.button("pushButtonLoadFixture")->click();
    }
    // Any box during calibration would be recorded here, and the end of the test checks that none
    // came.
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("OK")));
    QVERIFY(calibrate->isEnabled());
    QCOMPARE(calibrate->toolTip(), QStringLiteral("Calibrate the fixture."));
    calibrate->click();
    // The gated script holds the calibration in a pool thread, which is what keeps the dialog
    // visibly disabled until the pass.
    QTRY_VERIFY(!d.dialog.isEnabled());
    scriptGate_->pass();
    QTRY_VERIFY(d.dialog.isEnabled());
    QTRY_COMPARE(d.text("labelDateCalibration"), shownDate(QDate::currentDate()));
    // Today's date in ISO form goes to Beta's record; Alpha's date stays as it was.
    QCOMPARE(stored(QStringLiteral("Beta")).calibrationDate, QDate::currentDate().toString(Qt::ISODate).toStdString());
    QCOMPARE(stored(QStringLiteral("Alpha")).calibrationDate, std::string("2024-01-15"));
    d.select(QStringLiteral("Alpha"));
    QCOMPARE(d.text("labelDateCalibration"), shownDate(QDate(2024, 1, 15)));

    // With nothing on the machine, nothing can be calibrated.
    d.button("pushButtonUnloadFixture")->click();
    for (const char* name : { "Alpha", "Beta", "Gamma" }) {
        d.select(QLatin1String(name));
        QVERIFY2(!calibrate->isEnabled(), name);
        QVERIFY2(calibrate->toolTip().endsWith(loadFirst), name);
    }
    QCOMPARE(handler.seen(), QStringList());
}

void FixtureManagerDialogTest::calibrationDisablesTheDialogAndReports()
{
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    auto* list = d.get<QListView>("listViewAvailableFixtures");
    // Beta's calibration has expired.
    d.select(QStringLiteral("Beta"));
    {
        WindowHandler confirm(WindowHandler::clicking(QStringLiteral("&Yes")));
        d.button("pushButtonLoadFixture")->click();
    }
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("OK")));
    // Written after loading, so the next calibration runs a script that fails with this message.
    writeScript("fail The probe did not touch the fixture.\n");

    // The script fails; the dialog takes no input meanwhile.
    d.button("pushButtonCalibrateFixture")->click();
    QTRY_VERIFY(!d.dialog.isEnabled());
    QVERIFY(!list->isEnabled());
    QVERIFY(!d.get<QTabWidget>("tabWidget")->isEnabled());
    // A click on Gamma while the dialog is disabled must leave Beta current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(d.listed(QStringLiteral("Gamma"))).center());
    QCOMPARE(d.text("labelName"), QStringLiteral("Beta"));
    scriptGate_->pass();
    QTRY_VERIFY(d.dialog.isEnabled());
    QCOMPARE(handler.seen().size(), 1);
    // The box's text puts a blank line between the failure and its explanation, and the script's
    // message comes as details; splitting at the blank line separates them.
    const QStringList parts = handler.seen().constFirst().split(QStringLiteral("\n\n"));
    QCOMPARE(parts,
             (QStringList { QStringLiteral("Error | Calibration failed."),
                            QStringLiteral("The calibration process was aborted, since an error occurred during the "
                                           "execution of the script. | The probe did not touch the fixture.") }));
    // A failed calibration leaves the shown calibration date unchanged.
    QCOMPARE(d.text("labelDateCalibration"), shownDate(QDate(2020, 3, 1)));

    // The next run throws an int instead of running the script; the box then names an unknown
    // error.
    scriptGate_->outcome = ScriptGate::ThrowNonStandard;
    d.button("pushButtonCalibrateFixture")->click();
    QTRY_VERIFY(!d.dialog.isEnabled());
    scriptGate_->pass();
    QTRY_VERIFY(d.dialog.isEnabled());
    QCOMPARE(handler.seen().value(1), QStringLiteral("Error | Calibration failed.\n\nAn unknown error occurred."));

    scriptGate_->outcome = ScriptGate::RunScript;
    // The working script again: calibrate 365 gives today's date and an expiration 365 days later,
    // no longer shown red.
    writeScript("calibrate 365\n");
    d.button("pushButtonCalibrateFixture")->click();
    QTRY_VERIFY(!d.dialog.isEnabled());
    scriptGate_->pass();
    QTRY_VERIFY(d.dialog.isEnabled());
    QTRY_COMPARE(d.text("labelDateCalibration"), shownDate(QDate::currentDate()));
    QCOMPARE(d.text("labelDateExpiration"), shownDate(QDate::currentDate().addDays(365)));
    QVERIFY(!d.get<QLabel>("labelDateExpiration")->styleSheet().contains(QStringLiteral("red")));
    // A successful calibration raises no box, so the count stays at two.
    QCOMPARE(handler.seen().size(), 2);
}

void FixtureManagerDialogTest::changesTheImage_data()
{
    QTest::addColumn<bool>("automaticLogin");
    // The passwords the user gives in turn; a null one cancels.
    QTest::addColumn<QStringList>("answers");
    // An ordinary user is never asked, so there are no answers.
    QTest::newRow("ordinary user") << false << QStringList();
    QTest::newRow("automatic-login user confirming") << true << QStringList { "secret" };
    QTest::newRow("automatic-login user refusing the password") << true << QStringList { QString() };
    // A wrong password is reported and asked for again; "secert" is not the password.
    QTest::newRow("automatic-login user mistyping, then confirming") << true << QStringList { "secert", "secret" };
    // An empty but not null answer also counts as wrong, and the null one then cancels.
    QTest::newRow("automatic-login user mistyping twice, then cancelling")
        << true << QStringList { "secert", "", QString() };
}

void FixtureManagerDialogTest::changesTheImage()
{
    QFETCH(bool, automaticLogin);
    QFETCH(QStringList, answers);
    quintel::uad::setFacts(true, 1, 1, automaticLogin, QStringLiteral("secret"));
    int asked = 0;
    // The prompt gives the answers in turn and counts each question, so the test can check that
    // every answer was used.
    quintel::uad::setPasswordPrompt(answeringPasswords(answers, &asked));
    // A real 160 by 80 picture, so it can be decoded and shown on the button.
    QImage picture(160, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = folder_->filePath(QStringLiteral("plate.png"));
    QVERIFY(picture.save(path));

    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    d.select(QStringLiteral("Alpha"));
    auto* image = d.button("pushButtonImage");
    QCOMPARE(image->text(), noImageText);
    QVERIFY(image->icon().isNull());

    // Boxes are the wrong-password notices and are dismissed; the other window is the image
    // chooser, whose first line edit takes the path.
    WindowHandler handler([&](QWidget* window) {
        if (qobject_cast<QMessageBox*>(window)) {
            WindowHandler::click(window, QStringLiteral("OK"));
            return;
        }
        window->findChild<QLineEdit*>()->setText(path);
        QMetaObject::invokeMethod(window, "accept");
    });
    image->click();

    // The picture changes unless an automatic-login user's last answer is not the password, e.g.
    // not for {"secert", "", null}.
    const bool changes = !automaticLogin || answers.last() == QLatin1String("secret");
    QCOMPARE(asked, answers.size());
    QStringList seen;
    // One notice for each answer that is neither null nor the password, e.g. two for {"secert",
    // "", null}.
    for (const QString& answer : qAsConst(answers)) {
        if (!answer.isNull() && answer != QLatin1String("secret"))
            seen << QStringLiteral("Confirm password | Wrong password for \"test\".");
    }
    if (changes)
        seen << QStringLiteral("Choose an image for the fixture");
    QCOMPARE(handler.seen(), seen);
    // Inside the user folder, the picture is kept relative to it.
    QCOMPARE(QString::fromStdString(stored(QStringLiteral("Alpha")).imagePath),
             changes ? QStringLiteral("plate.png") : QString());
    // The picture is read in the background and shown when it is there.
    QTRY_COMPARE(image->icon().isNull(), !changes);
    if (!changes)
        return;
    QCOMPARE(image->text(), QString());
    // The icon takes 90 percent of the button each way, rounded, e.g. a 200 by 100 button gets a
    // 180 by 90 icon, and it follows the button when the dialog grows.
    const auto ninetyPercent = [](const QSize& size) {
        return QSize(qRound(size.width() * 0.9), qRound(size.height() * 0.9));
    };
    QCOMPARE(image->iconSize(), ninetyPercent(image->size()));
    const QSize before = image->size();
    d.dialog.resize(d.dialog.size() + QSize(200, 150));
    QTRY_VERIFY(image->size() != before);
    QCOMPARE(image->iconSize(), ninetyPercent(image->size()));
}

void FixtureManagerDialogTest::detailsShowThePictureOrWhyNot_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    // An empty text expects a decoded icon; missing.png is never written.
    QTest::newRow("larger than the button") << "large.png" << QString();
    QTest::newRow("20,000 x 20,000 pixels") << "huge.png"
                                            << "picture too large";
    QTest::newRow("missing") << "missing.png" << noImageText;
}

// The picture is read in the background at the size of the button; one too large
// to be read is named as such.
void FixtureManagerDialogTest::detailsShowThePictureOrWhyNot()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QImage large(3000, 1500, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    QVERIFY(large.save(folder_->filePath(QStringLiteral("large.png"))));
    // Only the header is written, a few bytes declaring 20,000 by 20,000 pixels, too large to be
    // read.
    QVERIFY(writePngHeader(folder_->filePath(QStringLiteral("huge.png")), QSize(20000, 20000)));
    QList<xmldb::FixtureData> fixtures = standardFixtures();
    // Beta is index 1 of the standard fixtures; its path is stored as given and compared unchanged
    // at the end.
    fixtures[1].imagePath = folder_->filePath(file).toStdString();
    useDatabase(fixtures, false);

    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    d.select(QStringLiteral("Beta"));
    auto* image = d.button("pushButtonImage");
    if (text.isEmpty()) {
        QTRY_VERIFY(!image->icon().isNull());
        // The decoded picture fits the icon size and fills its width to within one pixel, so it
        // was scaled to the button while read.
        const QSize decoded = image->icon().availableSizes().value(0);
        QVERIFY2(decoded.width() <= image->iconSize().width() && decoded.height() <= image->iconSize().height()
                     && decoded.width() >= image->iconSize().width() - 1,
                 qPrintable(QStringLiteral("%1x%2").arg(decoded.width()).arg(decoded.height())));
    } else {
        QTRY_COMPARE(image->text(), text);
        QVERIFY(image->icon().isNull());
    }
    // Showing the picture, or failing to, leaves the stored path as it was.
    QCOMPARE(stored(QStringLiteral("Beta")).imagePath, fixtures[1].imagePath);
}

void FixtureManagerDialogTest::shortcutAddsFixture()
{
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    WindowHandler handler([](QWidget* window) {
        window->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(QStringLiteral("Delta"));
        QMetaObject::invokeMethod(window, "accept");
    });
    // A button's shortcut clicks it a moment later, as a click by hand would.
    QTest::keyClick(&d.dialog, Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(handler.seen().size(), 1);
    QVERIFY(storedNames().contains(QStringLiteral("Delta")));
    QVERIFY(d.waitUntilSettled(4));
    // Delta sorts between Beta and Gamma, so it is row 3 after the empty row, Alpha and Beta.
    QCOMPARE(d.rowOf(QStringLiteral("Delta")), 3);
}

void FixtureManagerDialogTest::itemStructureMenuAndInspection()
{
    Dialog d;
    // Room below the last fixture.
    d.dialog.resize(1073, 1000);
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    auto* list = d.get<QListView>("listViewAvailableFixtures");
    // A menu gets Down and Return, picking its first entry; any other window, the item structure,
    // is rejected.
    WindowHandler handler([](QWidget* window) {
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            // Posted, since the handler must not block and the menu's own loop has to run to take
            // the keys.
            QTimer::singleShot(0, menu, [menu] {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            return;
        }
        QMetaObject::invokeMethod(window, "reject");
    });
    // Sends a mouse context-menu event straight to the viewport, with the position in viewport and
    // in global coordinates.
    const auto requestMenu = [&](const QPoint& position) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, position, list->viewport()->mapToGlobal(position));
        QApplication::sendEvent(list->viewport(), &request);
    };

    const QRect lastItem = list->visualRect(d.listed(QStringLiteral("Gamma")));
    // The view must leave room below its last row for the empty-space click.
    QVERIFY(lastItem.bottom() + 10 < list->viewport()->height());
    // 10 px below Gamma no row is hit, so no menu opens.
    requestMenu(QPoint(lastItem.center().x(), lastItem.bottom() + 10));
    QCOMPARE(handler.seen(), QStringList());

    requestMenu(list->visualRect(d.listed(QStringLiteral("Beta"))).center());
    QTRY_COMPARE(
        handler.seen(),
        (QStringList { QStringLiteral("menu | Show item structure"), QStringLiteral("Details of element \"Beta\"") }));

    d.select(QStringLiteral("Gamma"));
    d.button("pushButtonInspectFixture")->click();
    // The inspect button opens the same details window, the third one seen.
    QCOMPARE(handler.seen().value(2), QStringLiteral("Details of element \"Gamma\""));
}

void FixtureManagerDialogTest::helpOpensTheFirstFileFound_data()
{
    QTest::addColumn<QString>("language");
    // A plain language gets a real help file, a trailing slash a folder named quinmeas.chm, a
    // trailing ! a file of junk; opened names the file expected to be tried, empty for none.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    // The user's language comes first, then English, then German, as the rows show.
    QTest::newRow("the user's language") << "DE" << QStringList { "EN", "DE" } << "DE";
    QTest::newRow("English without the user's language") << "FR" << QStringList { "EN", "DE" } << "EN";
    QTest::newRow("German without English") << "FR" << QStringList { "DE" } << "DE";
    QTest::newRow("a folder of that name does not count") << "EN" << QStringList { "EN/", "DE" } << "DE";
    QTest::newRow("no help file") << "EN" << QStringList() << "";
    QTest::newRow("a broken help file") << "EN" << QStringList { "EN!" } << "EN!";
}

void FixtureManagerDialogTest::helpOpensTheFirstFileFound()
{
    QFETCH(QString, language);
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    for (const QString& file : files) {
        const QString folder = file.section(QLatin1Char('/'), 0, 0);
        // The folder name without its marker, e.g. "EN!" and "EN/" both give help/EN/quinmeas.chm.
        const QString chm = QStringLiteral("help/%1/quinmeas.chm").arg(folder.chopped(file.endsWith('!') ? 1 : 0));
        if (file.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(folder_->path()).mkpath(chm));
        } else if (file.endsWith(QLatin1Char('!'))) {
            QVERIFY(QDir(folder_->path()).mkpath(QFileInfo(chm).path()));
            QFile broken(folder_->filePath(chm));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            // 1024 bytes that are no archive.
            broken.write(QByteArray(1024, 'x'));
        } else {
            writeHelpFile(folder, { { "page.html", "Help in " + folder, "FIXTURE MANAGER" } });
        }
    }
    Dialog d;
    // Only the help button's lookup sees the chosen language; English is set again right after the
    // click.
    quintel::user::setLanguage(language);
    // Forgets the requests made so far, so only those of this click are listed.
    quintel::help::clearRequests();
    // The help button sits in the top right corner of the main tab widget.
    auto* helpButton = qobject_cast<QPushButton*>(d.get<QTabWidget>("tabWidget")->cornerWidget(Qt::TopRightCorner));
    QCOMPARE(helpButton->toolTip(), QStringLiteral("Show the help. (F1)"));
    helpButton->click();
    quintel::user::setLanguage(QStringLiteral("EN"));

    QStringList requests;
    for (const quintel::help::Request& request : quintel::help::requests()) {
        // Paths relative to the user folder, e.g. "help/DE/quinmeas.chm contents".
        QString line = QDir(folder_->path()).relativeFilePath(QString::fromLocal8Bit(request.file.c_str()));
        if (request.command == HH_DISPLAY_TOC)
            line += QStringLiteral(" contents");
        if (request.command == HH_KEYWORD_LOOKUP)
            line += QStringLiteral(" keyword ") + QString::fromStdString(request.keyword)
                + (request.indexOnFail ? QStringLiteral(", index on fail") : QString());
        requests << line;
    }
    // A help file that cannot be shown ends the request.
    const bool broken = opened.endsWith(QLatin1Char('!'));
    QStringList expected;
    // A file that can be shown gets the contents request first, then the keyword lookup that falls
    // back to the index.
    if (!opened.isEmpty()) {
        const QString file = QStringLiteral("help/%1/quinmeas.chm").arg(opened.chopped(broken ? 1 : 0));
        expected << file + QStringLiteral(" contents");
        if (!broken)
            expected << file + QStringLiteral(" keyword FIXTURE MANAGER, index on fail");
    }
    QCOMPARE(requests, expected);
    // Without a help file nothing is shown, and nothing is said.
    QWidget* help = quintel::help::window();
    QCOMPARE(help && help->isVisible(), !opened.isEmpty() && !broken);
    // The page title tells which language's file was shown.
    if (help && !broken)
        QCOMPARE(help->findChild<QTextBrowser*>()->documentTitle(), "Help in " + opened);
}

void FixtureManagerDialogTest::helpShowsTheFixtureManagerBesideTheDialog_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("navigation");
    // A page carrying the keyword is shown with the Contents tab current; with none, the first
    // page, Overview, shows with the Index tab.
    QTest::newRow("the page of the keyword") << "Fixtures, FIXTURE MANAGER"
                                             << "Fixtures"
                                             << "Contents";
    QTest::newRow("the index when no page has it") << "Fixtures"
                                                   << "Overview"
                                                   << "Index";
}

void FixtureManagerDialogTest::helpShowsTheFixtureManagerBesideTheDialog()
{
    QFETCH(QString, keywords);
    QFETCH(QString, shown);
    QFETCH(QString, navigation);
    writeHelpFile(QStringLiteral("EN"),
                  { { "1-overview.html", "Overview", "Start" }, { "2-fixtures.html", "Fixtures", keywords } });
    Dialog d;
    QVERIFY(d.waitUntilSettled(3));
    QStringList pages;
    // F1 in the running dialog opens the help, which takes input while the
    // dialog is still open and modal.
    QTimer::singleShot(0, &d.dialog, [&] {
        // The guard closes the dialog however the lambda ends, so exec returns even after a failed
        // check.
        const auto quit = qScopeGuard([&] { d.dialog.reject(); });
        QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
        // The running dialog is the active modal window while F1 is pressed.
        QCOMPARE(QApplication::activeModalWidget(), &d.dialog);
        QTest::keyClick(&d.dialog, Qt::Key_F1);
        QWidget* help = quintel::help::window();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        auto* page = help->findChild<QTextBrowser*>();
        auto* contents = help->findChild<QListWidget*>(QStringLiteral("helpContents"));
        auto* tabs = help->findChild<QTabWidget*>();
        pages << page->documentTitle() + QStringLiteral(" | ") + tabs->tabText(tabs->currentIndex());
        // Clicks each contents entry in turn and records the page it brings up; each click goes to
        // the help window's QWindow, so the window outside the modal dialog has to take it.
        for (int row = 0; row < contents->count(); ++row) {
            tabs->setCurrentWidget(contents);
            const QRect item = contents->visualItemRect(contents->item(row));
            QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {},
                              contents->viewport()->mapTo(help, item.center()));
            pages << page->documentTitle();
        }
    });
    // exec runs the dialog modally; the posted lambda runs inside its event loop and rejects it at
    // the end.
    d.dialog.exec();
    QCOMPARE(pages, (QStringList { shown + QStringLiteral(" | ") + navigation, "Overview", "Fixtures" }));
}

void FixtureManagerDialogTest::helpOpensWhollyOnScreenAndEscapeClosesIt()
{
    writeHelpFile(QStringLiteral("EN"), { { "1-overview.html", "Overview", "FIXTURE MANAGER" } });
    Dialog d;
    QVERIFY(d.waitUntilSettled(3));
    QRect screen;
    QRect helpFrame;
    bool helpClosed = false;
    bool dialogOpen = false;
    QTimer::singleShot(0, &d.dialog, [&] {
        const auto quit = qScopeGuard([&] { d.dialog.reject(); });
        QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
        // The dialog reaches beyond the bottom right of the screen: help centred over it would too.
        screen = d.dialog.screen()->availableGeometry();
        // The dialog's top left at the screen centre puts its lower right past the screen's edge.
        d.dialog.move(screen.center());
        QTest::keyClick(&d.dialog, Qt::Key_F1);
        // A QPointer, since closing may delete the help window.
        const QPointer<QWidget> help = quintel::help::window();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        helpFrame = help->frameGeometry();
        // The help window is activated so Escape goes to it rather than to the dialog.
        help->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), help.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Closed means deleted or hidden.
        QTRY_VERIFY(!help || !help->isVisible());
        helpClosed = true;
        // The dialog must still be open after Escape closed the help.
        dialogOpen = d.dialog.isVisible();
    });
    d.dialog.exec();
    // frameGeometry includes the frame, so the whole window must lie within the screen's available
    // area.
    QVERIFY2(screen.contains(helpFrame),
             qPrintable(QStringLiteral("help at %1,%2 %3x%4 on %5x%6")
                            .arg(helpFrame.x())
                            .arg(helpFrame.y())
                            .arg(helpFrame.width())
                            .arg(helpFrame.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    QVERIFY(helpClosed);
    QVERIFY(dialogOpen);
}

void FixtureManagerDialogTest::searchFindsAFixture()
{
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    auto* search = d.get<QLineEdit>("lineEditFixtureSearch");
    d.select(QStringLiteral("Alpha"));

    // By factory ID, ignoring case; the one match becomes current.
    QTest::keyClicks(search, QStringLiteral("sn-BE"));
    QCOMPARE(d.listedNames(), QStringList { "Beta" });
    QCOMPARE(d.text("labelName"), QStringLiteral("Beta"));
    QVERIFY(d.button("pushButtonLoadFixture")->isEnabled());
    // Nothing matches: nothing is current.
    QTest::keyClicks(search, QStringLiteral("x"));
    QCOMPARE(d.listedNames(), QStringList());
    QCOMPARE(d.currentRow(), -1);
    QCOMPARE(d.text("labelName"), QStringLiteral("-"));
    QVERIFY(!d.button("pushButtonLoadFixture")->isEnabled());
    // By ident number.
    search->setText(QStringLiteral("ID-gam"));
    QCOMPARE(d.listedNames(), QStringList { "Gamma" });
    QCOMPARE(d.text("labelName"), QStringLiteral("Gamma"));

    // Escape empties the field; the found fixture stays current among all.
    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(search->text(), QString());
    QCOMPARE(d.listedNames(), (QStringList { "Alpha", "Beta", "Gamma" }));
    QCOMPARE(d.currentRow(), d.rowOf(QStringLiteral("Gamma")));
    // Escape in an empty search field, or in the group search, never closes the dialog.
    QTest::keyClick(search, Qt::Key_Escape);
    d.get<QTabWidget>("tabWidget")->setCurrentWidget(d.get<QWidget>("tabFixtureGroups"));
    auto* groupSearch = d.get<QLineEdit>("lineEditSearch");
    QTest::keyClicks(groupSearch, QStringLiteral("sec"));
    // "sec" matches only the group Second.
    QCOMPARE(d.get<QTreeView>("treeViewGroups")->model()->rowCount(), 1);
    QTest::keyClick(groupSearch, Qt::Key_Escape);
    QCOMPARE(groupSearch->text(), QString());
    QCOMPARE(d.get<QTreeView>("treeViewGroups")->model()->rowCount(), 2);
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(d.dialog.result(), 0);
}

void FixtureManagerDialogTest::operationsActOnTheListedFixture_data()
{
    QTest::addColumn<QString>("operation");
    // One row per operation, each expected to act on Gamma although Beta was selected before the
    // search.
    const char* const operations[] = { "load",    "delete",       "status",       "image",
                                       "inspect", "context menu", "add to group", "calibrate" };
    for (const char* operation : operations)
        QTest::newRow(operation) << QString(operation);
}

// With a search the list's rows are not the fixture model's rows: Gamma is
// the first row listed and the third fixture.
void FixtureManagerDialogTest::operationsActOnTheListedFixture()
{
    QFETCH(QString, operation);
    // Calibration runs here without waiting for passes.
    scriptGate_->openForGood();
    const QString image = folder_->filePath(QStringLiteral("plate.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(image));
    Dialog d;
    d.dialog.resize(1073, 1000);
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    d.select(QStringLiteral("Beta"));
    // The search "amm" leaves only Gamma, which becomes current: listed row 0, model row 3.
    QTest::keyClicks(d.get<QLineEdit>("lineEditFixtureSearch"), QStringLiteral("amm"));
    QCOMPARE(d.list()->currentIndex().row(), 0);
    QCOMPARE(d.currentRow(), 3);
    QCOMPARE(d.text("labelName"), QStringLiteral("Gamma"));
    // Menus pick their first entry, boxes are answered Delete or Yes, the image chooser gets the
    // picture, any other window is rejected.
    WindowHandler handler([&](QWidget* window) {
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            QTimer::singleShot(0, menu, [menu] {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            });
        } else if (qobject_cast<QMessageBox*>(window)) {
            // Gamma is broken: loading it asks first.
            WindowHandler::click(
                window, operation == QLatin1String("delete") ? QStringLiteral("Delete") : QStringLiteral("&Yes"));
        } else if (window->windowTitle() == QLatin1String("Choose an image for the fixture")) {
            window->findChild<QLineEdit*>()->setText(image);
            QMetaObject::invokeMethod(window, "accept");
        } else {
            QMetaObject::invokeMethod(window, "reject");
        }
    });

    QString outcome;
    if (operation == QLatin1String("load")) {
        d.button("pushButtonLoadFixture")->click();
        outcome = d.text("labelLoadedFixtureName");
    } else if (operation == QLatin1String("delete")) {
        d.button("pushButtonDeleteFixture")->click();
        outcome = storedNames().join(QLatin1Char(','));
    } else if (operation == QLatin1String("status")) {
        auto* status = d.get<QComboBox>("comboBoxStatus");
        status->setFocus();
        // Up moves Gamma from broken to inactive; Beta, already inactive, must stay so.
        QTest::keyClick(status, Qt::Key_Up);
        outcome = QString::fromStdString(stored(QStringLiteral("Gamma")).status + ","
                                         + stored(QStringLiteral("Beta")).status);
    } else if (operation == QLatin1String("image")) {
        d.button("pushButtonImage")->click();
        outcome = QFileInfo(QString::fromStdString(stored(QStringLiteral("Gamma")).imagePath)).fileName();
    } else if (operation == QLatin1String("inspect")) {
        d.button("pushButtonInspectFixture")->click();
        outcome = handler.seen().join(QLatin1Char(','));
    } else if (operation == QLatin1String("context menu")) {
        const QPoint position = d.list()->visualRect(d.list()->currentIndex()).center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, position, d.list()->viewport()->mapToGlobal(position));
        QApplication::sendEvent(d.list()->viewport(), &request);
        // The menu is the first window seen and the details window the second.
        QTRY_COMPARE(handler.seen().size(), 2);
        outcome = handler.seen().constLast();
    } else if (operation == QLatin1String("add to group")) {
        d.get<QTabWidget>("tabWidget")->setCurrentWidget(d.get<QWidget>("tabFixtureGroups"));
        // The groups tab's own fixture search narrows its list to Gamma too.
        QTest::keyClicks(d.get<QLineEdit>("lineEditFixtureSearch2"), QStringLiteral("amm"));
        auto* tree = d.get<QTreeView>("treeViewGroups");
        // First, the tree's first row, receives Gamma by id after its existing members.
        tree->setCurrentIndex(tree->model()->index(0, 0));
        d.button("pushButtonAddToGroup")->click();
        outcome = storedMembers("First").join(QLatin1Char(','));
    } else if (operation == QLatin1String("calibrate")) {
        // Gamma has to be loaded before it can be calibrated; its broken status asks, and the
        // handler answers Yes.
        d.button("pushButtonLoadFixture")->click();
        d.button("pushButtonCalibrateFixture")->click();
        QTRY_VERIFY(d.dialog.isEnabled());
        QTRY_COMPARE(d.text("labelDateCalibration"), shownDate(QDate::currentDate()));
        outcome = QString::fromStdString(stored(QStringLiteral("Gamma")).calibrationDate);
    }

    const QMap<QString, QString> expected {
        { "load", "Gamma" },
        { "delete", "Alpha,Beta" },
        { "status", "inactive,inactive" },
        { "image", "plate.png" },
        { "inspect", "Details of element \"Gamma\"" },
        { "context menu", "Details of element \"Gamma\"" },
        { "add to group", "Alpha,Beta,name=Gamma,Gamma" },
        { "calibrate", QDate::currentDate().toString(Qt::ISODate) },
    };
    QCOMPARE(outcome, expected.value(operation));
}

void FixtureManagerDialogTest::remembersSizeAndPlace()
{
    QRect closedAt;
    {
        Dialog d;
        d.show();
        // Wholly on the screen, which offscreen is smaller than the dialog's first size.
        d.dialog.setGeometry(QRect(QPoint(40, 50), QSize(700, 500)));
        // QTRY because the new geometry may be applied a moment later.
        QTRY_COMPARE(d.dialog.geometry().size(), QSize(700, 500));
        closedAt = d.dialog.geometry();
        d.dialog.reject();
    }
    // Closing stores the size and place in the user folder's settings file, which must exist once
    // the dialog is gone.
    QVERIFY(QFile::exists(folder_->filePath(QStringLiteral("FixtureManager.ini"))));
    Dialog again;
    again.show();
    // A new dialog opens exactly where and as large as the last one closed.
    QCOMPARE(again.dialog.geometry(), closedAt);
}

void FixtureManagerDialogTest::ctrlFFocusesTheSearchInSight_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("search");
    // Each row gives the tab, the widget holding the focus, and the search field Ctrl+F should
    // reach from it.
    QTest::newRow("fixtures tab") << "tabFixtures"
                                  << "listViewAvailableFixtures"
                                  << "lineEditFixtureSearch";
    QTest::newRow("groups tab") << "tabFixtureGroups"
                                << "treeViewGroups"
                                << "lineEditSearch";
    QTest::newRow("fixture list of the groups tab") << "tabFixtureGroups"
                                                    << "listViewAvailableFixtures2"
                                                    << "lineEditFixtureSearch2";
}

void FixtureManagerDialogTest::ctrlFFocusesTheSearchInSight()
{
    QFETCH(QString, tab);
    QFETCH(QString, focused);
    QFETCH(QString, search);
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    d.get<QTabWidget>("tabWidget")->setCurrentWidget(d.get<QWidget>(qPrintable(tab)));
    auto* field = d.get<QLineEdit>(qPrintable(search));
    // A text in the field, so its selection after Ctrl+F can be checked.
    field->setText(QStringLiteral("a"));
    QWidget* from = d.get<QWidget>(qPrintable(focused));
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    QTest::keyClick(from, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->hasFocus());
    // Typing replaces the search.
    QCOMPARE(field->selectedText(), QStringLiteral("a"));
}

void FixtureManagerDialogTest::keysActLikeTheirButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("mayCalibrate");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("listed");
    const QStringList all { "Alpha", "Beta", "Gamma" };
    QTest::newRow("Delete asks, then deletes the selected fixture")
        << int(Qt::Key_Delete) << true
        << QStringList { "Confirmation required | Please confirm the deletion of fixture \"Beta\"." }
        << QStringList { "Alpha", "Gamma" };
    // Without the calibrate right the Delete key does nothing, just like its disabled button.
    QTest::newRow("Delete needs the right of the button") << int(Qt::Key_Delete) << false << QStringList() << all;
    // Omega is stored behind the dialog's back; adding a fixture or F5 reloads the list.
    QTest::newRow("Insert adds a fixture") << int(Qt::Key_Insert) << true << QStringList { "Define fixture" }
                                           << QStringList { "Alpha", "Beta", "Delta", "Gamma", "Omega" };
    QTest::newRow("Insert needs the right of the button") << int(Qt::Key_Insert) << false << QStringList() << all;
    // F5 needs no right and shows Omega after the reload.
    QTest::newRow("F5 reloads") << int(Qt::Key_F5) << false << QStringList()
                                << QStringList { "Alpha", "Beta", "Gamma", "Omega" };
}

void FixtureManagerDialogTest::keysActLikeTheirButtons()
{
    QFETCH(int, key);
    QFETCH(bool, mayCalibrate);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, listed);
    quintel::uad::setFacts(true, mayCalibrate ? 1 : 0, 1);
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(3));
    d.select(QStringLiteral("Beta"));
    d.list()->setFocus();
    QTRY_VERIFY(d.list()->hasFocus());
    {
        // Omega is stored through another handle after the dialog has read the list, so only a
        // reload can show it.
        const std::shared_ptr<CXmlDB> db = CCncDB::create();
        xmldb::createFixture(db, fixtureRecord(QStringLiteral("Omega"), "active", 0, "", ""));
        db->commit();
    }
    // The Define dialog is known by its name field and gets Delta; any other window is the
    // deletion question.
    WindowHandler handler([](QWidget* window) {
        if (auto* name = window->findChild<QLineEdit*>(QStringLiteral("lineEditName"))) {
            name->setText(QStringLiteral("Delta"));
            QMetaObject::invokeMethod(window, "accept");
        } else {
            WindowHandler::click(window, QStringLiteral("Delete"));
        }
    });
    QTest::keyClick(d.list(), Qt::Key(key));
    // QTRY because the key's action may run a moment later.
    QTRY_COMPARE(handler.seen(), seen);
    QTRY_COMPARE(d.listedNames(), listed);
}

void FixtureManagerDialogTest::toolTipsNameTheShortcuts()
{
    Dialog d;
    const std::pair<const char*, const char*> named[] = {
        { "pushButtonAddFixture", "(Ctrl+R, Ins)" },
        { "pushButtonAddToGroup", "(Ctrl+R)" },
        { "pushButtonDeleteFixture", "(Del)" },
        { "pushButtonRemoveFromGroup", "(Del)" },
        { "pushButtonDeleteGroup", "(Del)" },
        { "pushButtonAddGroup", "(Ins)" },
        { "lineEditFixtureSearch", "(Ctrl+F)" },
        { "lineEditFixtureSearch2", "(Ctrl+F)" },
        { "lineEditSearch", "(Ctrl+F)" },
    };
    for (const auto& [widget, shortcuts] : named) {
        const QString toolTip = d.get<QWidget>(widget)->toolTip();
        // Only the first paragraph, before any blank line with reasons, has to end with the
        // shortcuts, e.g. "(Ctrl+R, Ins)".
        QVERIFY2(toolTip.section(QStringLiteral("\n\n"), 0, 0).endsWith(QLatin1String(shortcuts)), qPrintable(toolTip));
    }
}

void FixtureManagerDialogTest::tabVisitsEveryWidgetInOrder()
{
    Dialog d;
    // Tab widgets take the focus by their tab bars.
    const QStringList order { "tabWidget",
                              "lineEditFixtureSearch",
                              "listViewAvailableFixtures",
                              "scrollAreaDetails",
                              "comboBoxStatus",
                              "pushButtonImage",
                              "pushButtonAddFixture",
                              "pushButtonDeleteFixture",
                              "pushButtonLoadFixture",
                              "pushButtonCalibrateFixture",
                              "pushButtonInspectFixture",
                              "tabWidgetFixturesGroups",
                              "lineEditSearch",
                              "lineEditFixtureSearch2",
                              "listViewAvailableFixtures2",
                              "listViewGroups",
                              "treeViewGroups",
                              "pushButtonAddToGroup",
                              "pushButtonRemoveFromGroup",
                              "pushButtonAddGroup",
                              "pushButtonDeleteGroup",
                              "pushButtonAddFilter",
                              "pushButtonEditFilter",
                              "pushButtonMoveUp",
                              "pushButtonMoveDown",
                              "pushButtonUnloadFixture" };
    // Starts at the main tab bar, which stands for the tab widget in the order.
    QWidget* const start = d.get<QTabWidget>("tabWidget")->tabBar();
    QSet<QWidget*> ring;
    QStringList visited;
    QWidget* widget = start;
    do {
        ring.insert(widget);
        const QString name =
            qobject_cast<QTabBar*>(widget) ? widget->parentWidget()->objectName() : widget->objectName();
        // Only listed names count, each at its first visit, so unlisted widgets in between and
        // repeated visits do not disturb the order.
        if (order.contains(name) && !visited.contains(name))
            visited << name;
        widget = widget->nextInFocusChain();
    } while (widget != start);
    QCOMPARE(visited, order);
    // One ring holds every widget of the dialog's window that Tab can reach.
    for (QWidget* child : d.dialog.findChildren<QWidget*>()) {
        if (child->window() == &d.dialog && (child->focusPolicy() & Qt::TabFocus))
            QVERIFY2(ring.contains(child), qPrintable(child->objectName()));
    }
}

void FixtureManagerDialogTest::datesShowTheCentury_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("calibrated");
    QTest::addColumn<QString>("expires");
    // Both formats show four-digit years.
    QTest::newRow("English") << "EN"
                             << "1/15/2024"
                             << "1/15/2099";
    QTest::newRow("German") << "DE"
                            << "15.01.2024"
                            << "15.01.2099";
}

void FixtureManagerDialogTest::datesShowTheCentury()
{
    QFETCH(QString, language);
    QFETCH(QString, calibrated);
    QFETCH(QString, expires);
    quintel::user::setLanguage(language);
    // Translations have to be reloaded for the new language before the dialog is made.
    quintel::translations::load();
    Dialog d;
    QVERIFY(d.waitUntilSettled(3));
    d.select(QStringLiteral("Alpha"));
    QCOMPARE(d.text("labelDateCalibration"), calibrated);
    QCOMPARE(d.text("labelDateExpiration"), expires);
}

void FixtureManagerDialogTest::layoutsNeverClip_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("growth");
    // QSize() is -1 by -1, so these rows shrink the dialog by one pixel each way, e.g. 1073 by 718
    // to 1072 by 717.
    QTest::newRow("English at the default size") << "EN" << QSize();
    QTest::newRow("German at the default size") << "DE" << QSize();
    QTest::newRow("German, larger") << "DE" << QSize(300, 200);
}

// The fixtures with and without a picture, the groups tab, the image dialog,
// the prompts for a group's name and for the password, and the Define dialog
// with its notes.
void FixtureManagerDialogTest::layoutsNeverClip()
{
    QFETCH(QString, language);
    QFETCH(QSize, growth);
    quintel::user::setLanguage(language);
    quintel::translations::load();
    // As large as the demo's pictures.
    QImage picture(800, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = folder_->filePath(QStringLiteral("a picture of the fixture named Beta.png"));
    QVERIFY(picture.save(path));
    QList<xmldb::FixtureData> fixtures = standardFixtures();
    fixtures[1].imagePath = path.toStdString();
    // The database is written again with Beta's picture and the groups.
    useDatabase(fixtures, true);

    Dialog d;
    d.show();
    // The dialog's first size on opening.
    QCOMPARE(d.dialog.size(), QSize(1073, 718));
    d.dialog.resize(d.dialog.size() + growth);
    QVERIFY(d.waitUntilSettled(3));
    for (const QString& name : { QStringLiteral("Beta"), QStringLiteral("Gamma") }) {
        d.select(name);
        // QTRY because the layout settles a moment after the selection.
        QTRY_COMPARE(clippedIn(&d.dialog).join(QLatin1Char('\n')), QString());
    }
    auto* tabs = d.get<QTabWidget>("tabWidget");
    tabs->setCurrentWidget(d.get<QWidget>("tabFixtureGroups"));
    QTRY_COMPARE(clippedIn(&d.dialog).join(QLatin1Char('\n')), QString());

    QStringList clippedInPrompts;
    // Collects every problem of a window instead of failing inside the handler, so the handler can
    // still close the window.
    const auto measure = [&](QWidget* window) {
        // What wraps or grows is laid out a moment after it changed.
        if (!QTest::qWaitFor([window] { return clippedIn(window).isEmpty(); }))
            clippedInPrompts << clippedIn(window);
        // The window manager's title bar is not drawn here; its text must
        // still fit the window's width beside the bar's icon and its three buttons.
        const int titleWidth = window->fontMetrics().horizontalAdvance(window->windowTitle())
            + 4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        if (titleWidth > window->width())
            clippedInPrompts << QStringLiteral("%1: the title bar needs %2 px of %3")
                                    .arg(window->windowTitle())
                                    .arg(titleWidth)
                                    .arg(window->width());
        const QSize size = window->frameGeometry().size();
        // boundedTo shrinks any side larger than the screen's, so a change means the frame does
        // not fit.
        if (size.boundedTo(window->screen()->availableSize()) != size)
            clippedInPrompts << QStringLiteral("%1: larger than the screen").arg(window->windowTitle());
    };
    QList<int> problemLines;
    WindowHandler handler([&](QWidget* window) {
        auto* name = window->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
        auto* prompt = qobject_cast<QInputDialog*>(window);
        // Windows without lineEditName are measured as they open; the Define dialog is measured
        // with its longest notes.
        if (!name) {
            measure(window);
        } else {
            // The longest notes: a name that is taken, then the ident number and the factory ID
            // of another fixture.
            auto* problem = window->findChild<QLabel*>(QStringLiteral("labelProblem"));
            name->setText(QStringLiteral("Beta"));
            measure(window);
            // The note's lines: one for a taken name, two for a taken ident number and factory ID.
            problemLines << problem->text().count(QLatin1Char('\n')) + 1;
            name->setText(QStringLiteral("Delta"));
            window->findChild<QLineEdit*>(QStringLiteral("lineEditIdentNo"))->setText(QStringLiteral("ID-Beta"));
            window->findChild<QLineEdit*>(QStringLiteral("lineEditFactoryId"))->setText(QStringLiteral("SN-Beta"));
            measure(window);
            problemLines << problem->text().count(QLatin1Char('\n')) + 1;
            // Made as narrow as it goes, the notes wrap into more lines.
            window->resize(window->minimumWidth(), window->height());
            measure(window);
        }
        // The password prompt is answered, so the image chooser can follow; every other window is
        // closed by Escape.
        if (prompt && prompt->textEchoMode() == QLineEdit::Password) {
            prompt->setTextValue(QStringLiteral("secret"));
            prompt->accept();
        } else {
            QTest::keyClick(window, Qt::Key_Escape);
        }
    });
    // The group name prompt is the first of the four windows.
    d.button("pushButtonAddGroup")->click();
    tabs->setCurrentWidget(d.get<QWidget>("tabFixtures"));
    d.select(QStringLiteral("Beta"));
    // Set just before the picture button, so only it asks for the password.
    quintel::uad::setFacts(true, 1, 1, true, QStringLiteral("secret"));
    d.button("pushButtonImage")->click();
    d.button("pushButtonAddFixture")->click();
    // Four windows: the group name prompt, the password prompt, the image chooser and the Define
    // dialog.
    QCOMPARE(handler.seen().size(), 4);
    QCOMPARE(problemLines, (QList<int> { 1, 2 }));
    QVERIFY2(clippedInPrompts.isEmpty(), qPrintable(clippedInPrompts.join(QLatin1Char('\n'))));
}

void FixtureManagerDialogTest::longValuesAreCutAndShownWholeAsToolTip()
{
    const QString name =
        QStringLiteral("Vacuum table with the longest name the machine has ever held, ") + QString(120, u'x');
    xmldb::FixtureData fixture = fixtureRecord(name, "active", 1, "2024-01-15", "2099-01-15");
    fixture.identNo = "ID-1";
    useDatabase({ fixture }, false);
    {
        const std::shared_ptr<CXmlDB> db = CCncDB::create();
        // Loaded, so the loaded box shows the long name too.
        xmldb::setCurrentFixture(db, xmldb::getFixture(db, name.toStdString()));
        db->commit();
    }
    Dialog d;
    d.show();
    QVERIFY(d.waitUntilSettled(1));
    d.select(name);
    // Only scroll bars are checked: the labels cut the long name, which must not widen any view.
    QTRY_COMPARE(clippedIn(&d.dialog).filter(QStringLiteral("scroll bar")).join(QLatin1Char('\n')), QString());

    // Hides any tool tip and waits until it is gone, then sends a tool tip event at the position
    // and returns what shows, empty for none.
    const auto toolTipOver = [](QWidget* widget, const QPoint& position) {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("a tool tip that stays");
        QHelpEvent event(QEvent::ToolTip, position, widget->mapToGlobal(position));
        QApplication::sendEvent(widget, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    for (const char* label : { "labelName", "labelLoadedFixtureName" }) {
        auto* shown = d.get<ElidingLabel>(label);
        QCOMPARE(shown->text(), name);
        QVERIFY(shown->isCut());
        QVERIFY(shown->width() < shown->fontMetrics().horizontalAdvance(name));
        QCOMPARE(toolTipOver(shown, shown->rect().center()), name);
    }
    // The list draws its rows; the tool tip over the name shows it whole, the
    // one beside the rows is the list's own.
    QListView* list = d.list();
    const QRect row = list->visualRect(d.listed(name));
    // 15 px below the row's top and half way across lies on the name.
    QCOMPARE(toolTipOver(list->viewport(), row.topLeft() + QPoint(row.width() / 2, 15)), name);
    // 20 px below the only row lies in empty viewport, where the list's own tool tip shows.
    QCOMPARE(toolTipOver(list->viewport(), QPoint(row.center().x(), row.bottom() + 20)),
             QStringLiteral("Select one of the available fixtures."));
    // The status icon keeps 32 by 32 pixels beside the long name.
    QCOMPARE(d.get<QStackedWidget>("stackedWidgetStatus")->size(), QSize(32, 32));
    // A short value shows whole, without a tool tip of its own.
    auto* identNumber = d.get<ElidingLabel>("labelIdentNo");
    QVERIFY(!identNumber->isCut());
    QCOMPARE(toolTipOver(identNumber, identNumber->rect().center()), QString());
}

// Creates the application and runs every test slot, each between init and cleanup.
QTEST_MAIN(FixtureManagerDialogTest)
#include "tst_fixturemanagerdialog.moc"
