// Drives the fixture manager dialog with random clicks, keys, selections,
// context menus and answers to its boxes, on a demo user folder, and checks
// every 25 actions that the database still loads and that no fixture's stored
// fields changed except through an edit of that fixture.
//
//   fixture-monkey SECONDS SEED FOLDER
//
// FOLDER must be missing or empty; it is filled with the demo. Every action is
// printed with its number, so that a run can be followed and, with the same
// seed, repeated. Exit code: 0 when every check passed, 1 when a fixture was
// damaged or the database stopped loading, 2 on wrong arguments.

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

// Reads the fixtures from the file itself; empty with a message when it does not parse.
std::optional<Fixtures> storedFixtures(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QXmlStreamReader xml(&file);
    Fixtures fixtures;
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
            if (depth == 2 && xml.name() == QLatin1String("Element")
                && fields.value(QStringLiteral("type")) == QLatin1String("fixture"))
                fixtures.insert(fields.value(QStringLiteral("id")), fields);
            --depth;
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
        return std::nullopt;
    }
    return fixtures;
}

// The fields that an edit of each kind may change.
enum Edit { StatusEdit, ImageEdit, CalibrationEdit, Deletion };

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
        break;
    }
    return {};
}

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
        const std::optional<Fixtures> fixtures = storedFixtures(database_, &error);
        if (!fixtures)
            qFatal("monkey: the demo database does not load: %s", qPrintable(error));
        stored_ = *fixtures;
        connect(&timer_, &QTimer::timeout, this, &Monkey::step);
    }

    void start()
    {
        std::printf("monkey: seed %u, %lld seconds, %d fixtures\n", seed_, seconds_, int(stored_.size()));
        clock_.start();
        openDialog();
        timer_.start(0);
    }

    int damaged() const { return damaged_; }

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
        check();
        dialog_.reset();
        std::printf("monkey: seed %u: %d actions, %d checks, %d damaged fixtures\n", seed_, actions_, checks_,
                    damaged_);
        QCoreApplication::exit(damaged_ > 0 ? 1 : 0);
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
        QStringList ids;
        for (const char* name : { "listViewAvailableFixtures", "listViewAvailableFixtures2" }) {
            const auto* view = dialog_->findChild<QAbstractItemView*>(QLatin1String(name));
            const QString fixture = view ? view->currentIndex().data().toString() : QString();
            for (auto it = stored_.cbegin(); it != stored_.cend(); ++it) {
                if (!fixture.isEmpty() && it.value().value(QStringLiteral("name")) == fixture)
                    ids << it.key();
            }
        }
        return ids;
    }

    void allow(Edit edit)
    {
        static const char* const kinds[] = { "status", "image", "calibration", "deletion" };
        QStringList names;
        for (const QString& id : currentFixtures()) {
            pinned_.append({ id, edit });
            names << stored_.value(id).value(QStringLiteral("name"));
        }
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
        }
    }

    // An edit may happen at any time until its action returns (after the boxes
    // it opened), and stays allowed until the next check after that.
    void act()
    {
        const int pinned = pinned_.size();
        const int lines = lines_;
        perform();
        if (lines_ == lines)
            log(QStringLiteral("nothing to act on"));
        while (pinned_.size() > pinned) {
            const auto [id, edit] = pinned_.takeLast();
            allowed_[id].insert(edit);
            if (edit == CalibrationEdit)
                calibrating_.insert(id);
        }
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
        switch (below(10)) {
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

    void check()
    {
        ++checks_;
        QString error;
        std::optional<Fixtures> now = storedFixtures(database_, &error);
        if (now) {
            try {
                const std::shared_ptr<CXmlDB> db = CCncDB::create();
                if (static_cast<int>(xmldb::getElements(db, "fixture").size()) != now->size())
                    error = QStringLiteral("the library and the file disagree on the fixtures");
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        if (!now || !error.isEmpty()) {
            log(QStringLiteral("DAMAGED: the database does not load: %1").arg(error));
            ++damaged_;
            return;
        }
        for (auto it = stored_.cbegin(); it != stored_.cend(); ++it) {
            QSet<Edit> edits = allowed_.value(it.key());
            for (const auto& [id, edit] : qAsConst(pinned_)) {
                if (id == it.key())
                    edits.insert(edit);
            }
            if (calibrating_.contains(it.key()))
                edits.insert(CalibrationEdit);
            const QString name = it.value().value(QStringLiteral("name"));
            const auto found = now->constFind(it.key());
            if (found == now->cend()) {
                if (!edits.contains(Deletion)) {
                    log(QStringLiteral("DAMAGED: fixture \"%1\" vanished").arg(name));
                    ++damaged_;
                }
                continue;
            }
            QSet<QString> mayChange;
            for (Edit edit : edits)
                mayChange += fieldsOf(edit);
            QSet<QString> fields = QSet<QString>(it.value().keyBegin(), it.value().keyEnd());
            fields += QSet<QString>(found->keyBegin(), found->keyEnd());
            bool damaged = false;
            for (const QString& field : qAsConst(fields)) {
                const QString before = it.value().value(field);
                const QString after = found->value(field);
                if (before != after && fieldsOf(CalibrationEdit).contains(field))
                    calibrating_.remove(it.key());
                if (before != after && !mayChange.contains(field)) {
                    log(QStringLiteral("DAMAGED: fixture \"%1\", field %2: \"%3\" became \"%4\"")
                            .arg(name, field, before, after));
                    damaged = true;
                }
            }
            if (damaged)
                ++damaged_;
        }
        log(QStringLiteral("check %1: the database loads, %2 fixtures").arg(checks_).arg(now->size()));
        stored_ = *now;
        allowed_.clear();
    }

    qint64 seconds_;
    unsigned seed_;
    std::mt19937 random_;
    QString database_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::unique_ptr<FixtureManagerDialog> dialog_;
    Fixtures stored_;
    QHash<QString, QSet<Edit>> allowed_;
    // A calibration runs in the background after its action: it may change the
    // fixture until a check sees it did.
    QSet<QString> calibrating_;
    // The edits of the actions still running, innermost last.
    QList<QPair<QString, Edit>> pinned_;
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
