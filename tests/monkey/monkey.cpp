// Drives the fixture manager dialog with random clicks, keys, selections,
// context menus and answers to its boxes, on a demo user folder, while
// fm-second-program changes the same folder at random, and checks every 25
// actions that the database still loads and that no fixture changed except
// through an edit of it: what either program changed stays until one of them
// changes it again, and no deleted element comes back.
//
//   fixture-monkey SECONDS SEED FOLDER
//
// FOLDER must be missing or empty; it is filled with the demo. Every action and
// every line of the second program is printed, so that a run can be followed;
// with the same seed the monkey makes the same choices again, the second
// program's timing aside. Exit code: 0 when every check passed, 1 when a fixture
// was damaged, the database stopped loading or the second program failed, 2 on
// wrong arguments.

#include "DemoFolder.h"
#include "FixtureCommands.h"
#include "FixtureManager.h"
#include "FixtureManagerDialog.h"
#include "Quinteluser.h"
#include "Translations.h"
#include "Uad.h"
#include "xmldb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTabBar>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>

namespace {

// The stored fields of each fixture, by id, as the file holds them.
using Fields = QMap<QString, QString>;
using Fixtures = QHash<QString, Fields>;

// What the file holds: its fixtures, and the ids of all its elements.
struct Stored
{
    Fixtures fixtures;
    QSet<QString> elements;
};

// Reads the file itself; empty with a message when it does not parse.
std::optional<Stored> readStored(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QXmlStreamReader xml(&file);
    Stored stored;
    Fields fields;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && depth == 2) {
            // A field: reading its text also reads its end.
            fields.insert(xml.name().toString(), xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (xml.isStartElement()) {
            ++depth;
            if (depth == 2)
                fields.clear();
        } else if (xml.isEndElement()) {
            if (depth == 2 && xml.name() == QLatin1String("Element")) {
                const QString id = fields.value(QStringLiteral("id"));
                stored.elements.insert(id);
                if (fields.value(QStringLiteral("type")) == QLatin1String("fixture"))
                    stored.fixtures.insert(id, fields);
            }
            --depth;
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
        return std::nullopt;
    }
    return stored;
}

QHash<QString, QString> idsByName(const Fixtures& fixtures)
{
    QHash<QString, QString> ids;
    for (auto it = fixtures.cbegin(); it != fixtures.cend(); ++it)
        ids.insert(it.value().value(QStringLiteral("name")), it.key());
    return ids;
}

// The fields that an edit of each kind may change.
enum Edit { StatusEdit, ImageEdit, CalibrationEdit, Deletion, Definition };

QSet<QString> fieldsOf(Edit edit)
{
    switch (edit) {
    case StatusEdit:
        return { QStringLiteral("status") };
    case ImageEdit:
        return { QStringLiteral("image") };
    case CalibrationEdit:
        return { "calibrationstatus", "calibrationdate", "expirationdate", "x", "y", "z", "yaw", "pitch", "roll" };
    case Deletion:
    case Definition:
        break;
    }
    return {};
}

// The fields that both programs change, whose values the monkey follows.
const QStringList followedFields = { QStringLiteral("status"), QStringLiteral("image") };

// What holds of a fixture from when the monkey learned it until a later fact: a change
// that the second program reported done, or what the file held right after an edit by the
// dialog. A definition by the dialog names no fixture: after it, any name may appear.
struct Fact
{
    enum Kind { Value, Defined, Deleted, DialogDefinition };
    Kind kind;
    QString name;
    QString field;
    QString value;
    bool bySecondProgram;
    // When it was learned, for the log.
    QString source;
};

// What the fixture of one name must be at a check.
struct Expectation
{
    bool present = false;
    // The id it has; once deleted, the id that must not come back.
    QString id;
    // Each followed field's value, and when it was learned.
    QHash<QString, QPair<QString, QString>> values;
    QString source;
    // The dialog defined a fixture since this one was gone.
    bool mayAppear = false;
};

class Monkey : public QObject
{
public:
    Monkey(qint64 seconds, unsigned seed, QString database)
        : seconds_(seconds)
        , seed_(seed)
        , random_(seed)
        , database_(std::move(database))
    {
        QString error;
        const std::optional<Stored> stored = readStored(database_, &error);
        if (!stored)
            qFatal("monkey: the demo database does not load: %s", qPrintable(error));
        stored_ = stored->fixtures;
        elements_ = stored->elements;
        connect(&timer_, &QTimer::timeout, this, &Monkey::step);
        second_.setProcessChannelMode(QProcess::MergedChannels);
        connect(&second_, &QProcess::readyReadStandardOutput, this, &Monkey::readSecondProgram);
    }

    void start()
    {
        const unsigned secondSeed = seed_ ^ 0x5eed5eedu;
        std::printf("monkey: seed %u, %lld seconds, %d fixtures, second program with seed %u\n", seed_, seconds_,
                    int(stored_.size()), secondSeed);
        second_.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fm-second-program")),
                      { quintel::user::userFolder(), QStringLiteral("random"), QString::number(secondSeed),
                        QString::number(seconds_) });
        if (!second_.waitForStarted())
            qFatal("monkey: fm-second-program does not start: %s", qPrintable(second_.errorString()));
        clock_.start();
        openDialog();
        timer_.start(0);
    }

private:
    int below(int count) { return count <= 0 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    template<typename T>
    T pick(const QList<T>& items)
    {
        return items.at(below(items.size()));
    }

    void log(const QString& text)
    {
        ++lines_;
        std::printf("%6d %s\n", actions_, qPrintable(text));
        std::fflush(stdout);
    }

    void openDialog()
    {
        dialog_ = std::make_unique<FixtureManagerDialog>(std::make_shared<FixtureManager>(), nullptr);
        dialog_->resize(1100, 800);
        dialog_->show();
    }

    void step()
    {
        timer_.setInterval(below(4) == 0 ? below(40) : 0);
        if (clock_.elapsed() >= seconds_ * 1000) {
            finish();
            return;
        }
        // Before the action: one that opens a box returns only when the box is closed.
        if (++actions_ % 25 == 0)
            check();
        act();
    }

    void finish()
    {
        // Boxes still open are closed first; their event loops end the run's actions.
        if (QWidget* window = topWindow(); window && window != dialog_.get()) {
            log(QStringLiteral("closing %1").arg(describe(window)));
            QTest::keyClick(window, Qt::Key_Escape);
            return;
        }
        timer_.stop();
        stopSecondProgram();
        check();
        dialog_.reset();
        std::printf("monkey: seed %u: %d actions, %d checks, %d damaged fixtures, %d changes by the second program\n",
                    seed_, actions_, checks_, damaged_, secondChanges_);
        QCoreApplication::exit(damaged_ > 0 || secondFailed_ ? 1 : 0);
    }

    // Its time is up a moment after the monkey's: it ends by itself.
    void stopSecondProgram()
    {
        if (!second_.waitForFinished(60000)) {
            log(QStringLiteral("FAILED: the second program does not end; it is killed"));
            second_.kill();
            second_.waitForFinished();
            secondFailed_ = true;
        }
        readSecondProgram();
        if (second_.exitStatus() != QProcess::NormalExit || second_.exitCode() != 0) {
            log(QStringLiteral("FAILED: the second program ended with status %1%2")
                    .arg(second_.exitCode())
                    .arg(second_.exitStatus() == QProcess::CrashExit ? QStringLiteral(" (crashed)") : QString()));
            secondFailed_ = true;
        }
    }

    void readSecondProgram()
    {
        while (second_.canReadLine()) {
            QString line = QString::fromUtf8(second_.readLine());
            line.chop(1);
            ++secondLines_;
            std::printf("%6d second %d: %s\n", actions_, secondLines_, qPrintable(line));
            std::fflush(stdout);
            learnFromSecondProgram(line);
        }
    }

    // Takes in what the second program has written so far.
    void drainSecondProgram()
    {
        while (second_.state() == QProcess::Running && second_.waitForReadyRead(0)) {}
        readSecondProgram();
    }

    // Having printed a line, the second program pauses: the file then holds what it reported
    // and nothing it has not reported yet. False when no line came.
    bool awaitSecondProgram()
    {
        const int lines = secondLines_;
        QElapsedTimer waited;
        waited.start();
        while (secondLines_ == lines && second_.state() == QProcess::Running && waited.elapsed() < 10000)
            second_.waitForReadyRead(static_cast<int>(10000 - waited.elapsed()));
        drainSecondProgram();
        return secondLines_ > lines;
    }

    // "done status NAME VALUE", "done picture NAME PATH", "done define NAME", "done delete NAME";
    // the others change no fixture.
    void learnFromSecondProgram(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.value(0) != QLatin1String("done") || words.size() < 3)
            return;
        ++secondChanges_;
        const QString what = words.at(1);
        const QString source = QStringLiteral("line %1 of the second program").arg(secondLines_);
        if ((what == QLatin1String("status") || what == QLatin1String("picture")) && words.size() > 3) {
            const QString field = what == QLatin1String("status") ? QStringLiteral("status") : QStringLiteral("image");
            facts_.append({ Fact::Value, words.mid(2, words.size() - 3).join(QLatin1Char(' ')), field, words.last(),
                            true, source });
        } else if (what == QLatin1String("define")) {
            facts_.append({ Fact::Defined, words.mid(2).join(QLatin1Char(' ')), {}, {}, true, source });
        } else if (what == QLatin1String("delete")) {
            facts_.append({ Fact::Deleted, words.mid(2).join(QLatin1Char(' ')), {}, {}, true, source });
        }
    }

    QWidget* topWindow() const
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return modal;
        return dialog_ && dialog_->isVisible() ? dialog_.get() : nullptr;
    }

    static QString describe(const QObject* object)
    {
        if (!object)
            return QStringLiteral("nothing");
        QString text = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            text += QLatin1Char(' ') + object->objectName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(object); button && !button->text().isEmpty())
            text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
        if (const auto* widget = qobject_cast<const QWidget*>(object); widget && widget->isWindow())
            text += QStringLiteral(" \"") + widget->windowTitle() + QLatin1Char('"');
        return text;
    }

    template<typename Widget>
    QList<Widget*> shown(QWidget* window) const
    {
        QList<Widget*> widgets;
        for (Widget* widget : window->findChildren<Widget*>()) {
            if (widget->isVisible() && widget->isEnabled() && widget->window() == window)
                widgets << widget;
        }
        return widgets;
    }

    // The fixtures that the dialog's lists show as current: an edit applies to one of them.
    QStringList currentFixtures() const
    {
        QStringList names;
        for (const char* name : { "listViewAvailableFixtures", "listViewAvailableFixtures2" }) {
            const auto* view = dialog_->findChild<QAbstractItemView*>(QLatin1String(name));
            const QString fixture = view ? view->currentIndex().data().toString() : QString();
            if (!fixture.isEmpty() && !names.contains(fixture))
                names << fixture;
        }
        return names;
    }

    // A definition applies to no fixture of the lists: it is pinned without a name.
    void allow(Edit edit)
    {
        static const char* const kinds[] = { "status", "image", "calibration", "deletion", "definition" };
        const QStringList names = edit == Definition ? QStringList(QString()) : currentFixtures();
        for (const QString& name : names)
            pinned_.append({ name, edit });
        log(QStringLiteral("  (%1 allowed for: %2)").arg(QLatin1String(kinds[edit]), names.join(QStringLiteral(", "))));
    }

    // Marks what an action on the widget may change, before it acts.
    void allowFor(const QWidget* widget)
    {
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            const QString name = w->objectName();
            if (name == QLatin1String("comboBoxStatus"))
                allow(StatusEdit);
            else if (name == QLatin1String("pushButtonImage"))
                allow(ImageEdit);
            else if (name == QLatin1String("pushButtonCalibrateFixture"))
                allow(CalibrationEdit);
            else if (name == QLatin1String("pushButtonDeleteFixture"))
                allow(Deletion);
            else if (name == QLatin1String("pushButtonAddFixture"))
                allow(Definition);
        }
    }

    // An edit may happen at any time until its action returns (after the boxes
    // it opened); what the file holds then is what it left.
    void act()
    {
        const int pinned = pinned_.size();
        const int lines = lines_;
        perform();
        if (lines_ == lines)
            log(QStringLiteral("nothing to act on"));
        QList<QPair<QString, Edit>> ended;
        while (pinned_.size() > pinned)
            ended << pinned_.takeLast();
        if (!ended.isEmpty())
            learnAfterEdits(ended);
    }

    // What the file holds right after edits of the dialog is what they left. A calibration runs
    // on after its action: it may change the fixture until a check sees it did.
    void learnAfterEdits(const QList<QPair<QString, Edit>>& edits)
    {
        drainSecondProgram();
        QString error;
        const std::optional<Stored> now = readStored(database_, &error);
        if (!now)
            return;
        const QHash<QString, QString> ids = idsByName(now->fixtures);
        const QString source = QStringLiteral("action %1").arg(actions_);
        QStringList learned;
        for (const auto& [name, edit] : edits) {
            const QString id = ids.value(name);
            switch (edit) {
            case StatusEdit:
            case ImageEdit:
                for (const QString& field : fieldsOf(edit)) {
                    if (id.isEmpty())
                        continue;
                    const QString value = now->fixtures.value(id).value(field);
                    facts_.append({ Fact::Value, name, field, value, false, source });
                    learned << QStringLiteral("\"%1\" %2 \"%3\"").arg(name, field, value);
                }
                break;
            case Deletion:
                if (id.isEmpty()) {
                    facts_.append({ Fact::Deleted, name, {}, {}, false, source });
                    learned << QStringLiteral("\"%1\" gone").arg(name);
                }
                break;
            case Definition:
                facts_.append({ Fact::DialogDefinition, {}, {}, {}, false, source });
                break;
            case CalibrationEdit:
                calibrating_.insert(name);
                break;
            }
        }
        if (!learned.isEmpty())
            log(QStringLiteral("  (stored after it: %1)").arg(learned.join(QStringLiteral(", "))));
    }

    void perform()
    {
        QWidget* window = topWindow();
        if (!window) {
            log(QStringLiteral("reopen the dialog"));
            openDialog();
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(window)) {
            answerFileDialog(files);
            return;
        }
        if (window != dialog_.get() && chance(15)) {
            const QList<QAbstractButton*> buttons = shown<QAbstractButton>(window);
            if (buttons.isEmpty() || chance(30)) {
                log(QStringLiteral("Escape on %1").arg(describe(window)));
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                click(pick(buttons));
            }
            return;
        }
        switch (below(11)) {
        case 0:
        case 1: {
            const QList<QAbstractButton*> buttons = shown<QAbstractButton>(window);
            if (!buttons.isEmpty())
                click(pick(buttons));
            break;
        }
        case 2:
        case 3:
            selectRow(window);
            break;
        case 4:
        case 5:
            pressKey(window);
            break;
        case 6:
            typeText(window);
            break;
        case 7:
            requestContextMenu(window);
            break;
        case 8: {
            const QList<QTabBar*> bars = shown<QTabBar>(window);
            if (!bars.isEmpty()) {
                QTabBar* bar = pick(bars);
                const int tab = below(bar->count());
                log(QStringLiteral("tab %1 of %2").arg(tab).arg(describe(bar->parentWidget())));
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            }
            break;
        }
        case 9: {
            // Its list opens as a popup, where the next actions choose.
            const QList<QComboBox*> boxes = shown<QComboBox>(window);
            if (!boxes.isEmpty()) {
                QComboBox* box = pick(boxes);
                log(QStringLiteral("open %1").arg(describe(box)));
                allowFor(box);
                QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            }
            break;
        }
        default:
            log(QStringLiteral("wait"));
            break;
        }
    }

    void click(QAbstractButton* button)
    {
        log(QStringLiteral("click %1").arg(describe(button)));
        allowFor(button);
        if (auto* menu = qobject_cast<QMenu*>(button->window()); menu && !menu->actions().isEmpty())
            allowFor(menu->parentWidget());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    void selectRow(QWidget* window)
    {
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            QList<QAction*> actions;
            for (QAction* action : menu->actions()) {
                if (action->isEnabled() && !action->isSeparator())
                    actions << action;
            }
            if (actions.isEmpty())
                return;
            QAction* action = pick(actions);
            log(QStringLiteral("menu item \"%1\"").arg(action->text()));
            allowFor(menu->parentWidget());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
        const QList<QAbstractItemView*> views = shown<QAbstractItemView>(window);
        if (views.isEmpty())
            return;
        QAbstractItemView* view = pick(views);
        const QModelIndex row = randomRow(view);
        if (!row.isValid())
            return;
        const QList<Qt::KeyboardModifiers> modifiers = { Qt::NoModifier, Qt::NoModifier, Qt::ControlModifier,
                                                         Qt::ShiftModifier };
        const Qt::KeyboardModifiers modifier = pick(modifiers);
        const bool twice = chance(10);
        log(QStringLiteral("%1 \"%2\" in %3 (modifiers %4)")
                .arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"), row.data().toString(),
                     describe(view))
                .arg(int(modifier)));
        allowFor(view);
        view->scrollTo(row);
        const QPoint point = view->visualRect(row).center();
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, modifier, point);
        else
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifier, point);
    }

    QModelIndex randomRow(QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        if (!model || model->rowCount() == 0)
            return QModelIndex();
        QModelIndex row = model->index(below(model->rowCount()), 0);
        if (model->rowCount(row) > 0 && chance(60))
            row = model->index(below(model->rowCount(row)), 0, row);
        return row;
    }

    void pressKey(QWidget* window)
    {
        static const QList<Qt::Key> keys = { Qt::Key_Tab,      Qt::Key_Backtab,   Qt::Key_Up,     Qt::Key_Down,
                                             Qt::Key_Left,     Qt::Key_Right,     Qt::Key_Home,   Qt::Key_End,
                                             Qt::Key_PageDown, Qt::Key_Return,    Qt::Key_Escape, Qt::Key_Space,
                                             Qt::Key_Delete,   Qt::Key_Backspace, Qt::Key_F1,     Qt::Key_F2,
                                             Qt::Key_F5,       Qt::Key_A,         Qt::Key_C,      Qt::Key_1 };
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window;
        const Qt::Key key = pick(keys);
        const Qt::KeyboardModifiers modifier = chance(15) ? Qt::ControlModifier : Qt::NoModifier;
        log(QStringLiteral("key %1%2 on %3")
                .arg(modifier ? QStringLiteral("Ctrl+") : QString(), QKeySequence(key).toString(), describe(target)));
        allowFor(target);
        if (key == Qt::Key_Delete && target->objectName() == QLatin1String("listViewAvailableFixtures"))
            allow(Deletion);
        QTest::keyClick(target, key, modifier);
    }

    void typeText(QWidget* window)
    {
        const QList<QLineEdit*> edits = shown<QLineEdit>(window);
        if (edits.isEmpty())
            return;
        static const QStringList texts = { "clamp", "Pallet", "1", "ID-1", "zz", "\u00e4'&<", "" };
        QLineEdit* edit = pick(edits);
        const QString text = pick(texts);
        log(QStringLiteral("type \"%1\" into %2").arg(text, describe(edit)));
        allowFor(edit);
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        // Key events with the text itself: QTest types ASCII only.
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(edit, &release);
        }
    }

    void requestContextMenu(QWidget* window)
    {
        const QList<QAbstractItemView*> views = shown<QAbstractItemView>(window);
        if (views.isEmpty())
            return;
        QAbstractItemView* view = pick(views);
        const QModelIndex row = randomRow(view);
        const QPoint point = row.isValid() ? view->visualRect(row).center() : QPoint(5, view->viewport()->height() - 5);
        log(QStringLiteral("context menu on \"%1\" in %2").arg(row.data().toString(), describe(view)));
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
    }

    // A file dialog gets no random keys: those could rename or delete files.
    void answerFileDialog(QFileDialog* files)
    {
        const QDir pictures(QDir(quintel::user::userFolder()).filePath(QStringLiteral("images/fixtures")));
        const QStringList names = pictures.entryList(QDir::Files);
        if (names.isEmpty() || chance(40)) {
            log(QStringLiteral("cancel %1").arg(describe(files)));
            files->reject();
            return;
        }
        const QString picture = pictures.filePath(pick(names));
        log(QStringLiteral("choose %1 in %2").arg(picture, describe(files)));
        files->selectFile(picture);
        QMetaObject::invokeMethod(files, "accept");
    }

    // The file, and whether the library reads as many fixtures from it; empty with a message when either fails.
    std::optional<Stored> load(QString* error) const
    {
        std::optional<Stored> now = readStored(database_, error);
        if (!now)
            return now;
        try {
            const std::shared_ptr<CXmlDB> db = CCncDB::create();
            if (static_cast<int>(xmldb::getElements(db, "fixture").size()) == now->fixtures.size())
                return now;
            *error = QStringLiteral("the library and the file disagree on the fixtures");
        } catch (const std::exception& e) {
            *error = QString::fromUtf8(e.what());
        }
        return std::nullopt;
    }

    bool editing(const QString& name, Edit edit) const
    {
        for (const auto& [pinnedName, pinnedEdit] : pinned_) {
            if (pinnedName == name && pinnedEdit == edit)
                return true;
        }
        return false;
    }

    // The fields of the fixture that may change at any moment now.
    QSet<QString> changing(const QString& name) const
    {
        QSet<QString> fields = calibrating_.contains(name) ? fieldsOf(CalibrationEdit) : QSet<QString>();
        for (const auto& [pinnedName, edit] : pinned_) {
            if (pinnedName == name)
                fields += fieldsOf(edit);
        }
        return fields;
    }

    // As the last check found the fixture of this name, changed by every fact learned since.
    Expectation expectation(const QString& name, const QString& id) const
    {
        Expectation expected;
        expected.present = !id.isEmpty();
        expected.id = id;
        expected.source = QStringLiteral("the last check");
        if (expected.present) {
            for (const QString& field : followedFields)
                expected.values.insert(field, { stored_.value(id).value(field), expected.source });
        }
        for (const Fact& fact : facts_) {
            if (fact.kind == Fact::DialogDefinition) {
                expected.mayAppear = expected.mayAppear || !expected.present;
                continue;
            }
            if (fact.name != name)
                continue;
            // The second program changes only a fixture that is there: one gone since is there again
            // only when the dialog may have defined it anew.
            const bool anew = fact.kind == Fact::Defined
                || (fact.kind == Fact::Value && !expected.present && fact.bySecondProgram && expected.mayAppear);
            if (anew) {
                expected = Expectation();
                expected.present = true;
                expected.source = fact.source;
            }
            if (fact.kind == Fact::Deleted) {
                expected.present = false;
                expected.values.clear();
                expected.mayAppear = false;
                expected.source = fact.source;
            } else if (fact.kind == Fact::Value && expected.present) {
                expected.values.insert(fact.field, { fact.value, fact.source });
            }
        }
        return expected;
    }

    // What differs from what the file should hold, by fixture name.
    QMap<QString, QStringList> problems(const Fixtures& now) const
    {
        QMap<QString, QStringList> found;
        const QHash<QString, QString> before = idsByName(stored_);
        QHash<QString, QString> after;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const QString name = it.value().value(QStringLiteral("name"));
            if (after.contains(name))
                found[name] << QStringLiteral("is the name of two fixtures");
            after.insert(name, it.key());
        }
        QSet<QString> names(before.keyBegin(), before.keyEnd());
        names += QSet<QString>(after.keyBegin(), after.keyEnd());
        for (const Fact& fact : facts_)
            names.insert(fact.name);
        names.remove(QString());
        for (const QString& name : qAsConst(names)) {
            if (editing(name, Deletion))
                continue;
            const Expectation expected = expectation(name, before.value(name));
            const QString id = after.value(name);
            if (expected.present && id.isEmpty()) {
                found[name] << QStringLiteral("is gone, but is there as of %1").arg(expected.source);
                continue;
            }
            if (!expected.present && !id.isEmpty()) {
                if (!(expected.mayAppear || editing(QString(), Definition)) || id == expected.id)
                    found[name] << QStringLiteral("is there, but is gone as of %1").arg(expected.source);
                continue;
            }
            if (id.isEmpty())
                continue;
            if (!expected.id.isEmpty() && id != expected.id)
                found[name] << QStringLiteral("has the id %1, but %2 as of %3").arg(id, expected.id, expected.source);
            const QSet<QString> mayChange = changing(name);
            for (auto value = expected.values.cbegin(); value != expected.values.cend(); ++value) {
                const QString stored = now.value(id).value(value.key());
                if (stored != value.value().first && !mayChange.contains(value.key()))
                    found[name] << QStringLiteral("field %1 is \"%2\", but \"%3\" as of %4")
                                       .arg(value.key(), stored, value.value().first, value.value().second);
            }
        }
        // The fields that only the dialog changes.
        for (auto it = stored_.cbegin(); it != stored_.cend(); ++it) {
            const auto changed = now.constFind(it.key());
            if (changed == now.cend())
                continue;
            const QString name = it.value().value(QStringLiteral("name"));
            const QSet<QString> mayChange = changing(name);
            QSet<QString> fields = QSet<QString>(it.value().keyBegin(), it.value().keyEnd());
            fields += QSet<QString>(changed->keyBegin(), changed->keyEnd());
            for (const QString& field : qAsConst(fields)) {
                const QString before = it.value().value(field);
                const QString after = changed->value(field);
                if (before != after && !mayChange.contains(field) && !followedFields.contains(field))
                    found[name] << QStringLiteral("field %1: \"%2\" became \"%3\"").arg(field, before, after);
            }
        }
        return found;
    }

    // A difference that the second program's lines have not told yet, or a commit it has not
    // reported yet, is gone once its next line came; what is left is damage. Every fact learned
    // before the file was read is in what it read.
    void check()
    {
        ++checks_;
        drainSecondProgram();
        QString error;
        std::optional<Stored> now;
        QMap<QString, QStringList> found;
        for (int attempt = 1;; ++attempt) {
            now = load(&error);
            if (now)
                found = problems(now->fixtures);
            if ((now && found.isEmpty()) || attempt == 3)
                break;
            const QString difference = now
                ? QStringLiteral("\"%1\" differ").arg(found.keys().join(QStringLiteral("\", \"")))
                : QStringLiteral("the database does not load: %1").arg(error);
            log(QStringLiteral("  (%1; waiting for the second program's next line)").arg(difference));
            if (!awaitSecondProgram())
                break;
        }
        if (!now) {
            log(QStringLiteral("DAMAGED: the database does not load: %1").arg(error));
            ++damaged_;
            return;
        }
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            for (const QString& problem : it.value())
                log(QStringLiteral("DAMAGED: fixture \"%1\" %2").arg(it.key(), problem));
            ++damaged_;
        }
        // Every element gets a new id: one that was deleted must never come back.
        gone_ += elements_ - now->elements;
        for (const QString& id : qAsConst(now->elements)) {
            if (gone_.contains(id)) {
                log(QStringLiteral("DAMAGED: the deleted element %1 is back").arg(id));
                ++damaged_;
            }
        }
        for (auto it = stored_.cbegin(); it != stored_.cend(); ++it) {
            for (const QString& field : fieldsOf(CalibrationEdit)) {
                if (it.value().value(field) != now->fixtures.value(it.key()).value(field))
                    calibrating_.remove(it.value().value(QStringLiteral("name")));
            }
        }
        log(QStringLiteral("check %1: the database loads, %2 fixtures").arg(checks_).arg(now->fixtures.size()));
        stored_ = now->fixtures;
        elements_ = now->elements;
        facts_.clear();
    }

    qint64 seconds_;
    unsigned seed_;
    std::mt19937 random_;
    QString database_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::unique_ptr<FixtureManagerDialog> dialog_;
    // The fixtures and elements as the last check found them.
    Fixtures stored_;
    QSet<QString> elements_;
    QSet<QString> gone_;
    // What either program changed since the last check, in the order the monkey learned it.
    QList<Fact> facts_;
    // A calibration runs in the background after its action: it may change the
    // fixture until a check sees it did.
    QSet<QString> calibrating_;
    // The edits of the actions still running, innermost last.
    QList<QPair<QString, Edit>> pinned_;
    QProcess second_;
    int secondLines_ = 0;
    int secondChanges_ = 0;
    bool secondFailed_ = false;
    int actions_ = 0;
    int lines_ = 0;
    int checks_ = 0;
    int damaged_ = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Closing the dialog is one of the actions; the monkey opens it again.
    application.setQuitOnLastWindowClosed(false);
    const QStringList arguments = application.arguments();
    bool secondsOk = false;
    bool seedOk = false;
    const qint64 seconds = arguments.value(1).toLongLong(&secondsOk);
    const unsigned seed = arguments.value(2).toUInt(&seedOk);
    if (arguments.size() != 4 || !secondsOk || !seedOk || seconds <= 0) {
        std::fprintf(stderr, "usage: fixture-monkey SECONDS SEED FOLDER\n");
        return 2;
    }
    const QString folder = QFileInfo(arguments.at(3)).absoluteFilePath();
    QString error;
    if (!needsDemo(folder) || !prepareDemoFolder(folder, &error)) {
        std::fprintf(stderr, "monkey: %s is no empty folder for the demo %s\n", qPrintable(folder), qPrintable(error));
        return 2;
    }
    quintel::user::setUserFolder(folder);
    quintel::user::setLanguage(seed % 2 ? QStringLiteral("DE") : QStringLiteral("EN"));
    quintel::translations::load();
    const QString database = QDir(folder).filePath(QStringLiteral("machine.mdb.xml"));
    CCncDB::setDatabasePath(database);
    quintel::uad::setFacts(true, 1, 1, false, QStringLiteral("supervisor"));
    quintel::uad::setPasswordPrompt([](QWidget*) { return std::optional<QString>(QStringLiteral("supervisor")); });
    quintel::commands::registerFixtureCommands();

    Monkey monkey(seconds, seed, database);
    QTimer::singleShot(0, &monkey, &Monkey::start);
    const int result = application.exec();
    quintel::commands::unregisterFixtureCommands();
    return result;
}
