/*
 * Runs the fixture manager dialog: it builds the form, the fixture and group models and the two
 * pages, and passes each button slot on to FixturesPage or GroupsPage. The constructor follows a
 * fixed order: the watcher is made before the first read, failures of that read are kept until the
 * pages and signals are wired, and then each one is shown. Two hashes hold each gated widget's
 * original tool tip and permission, so setWidgetEnabled can rebuild the tool tip and enabled state
 * at any time. The geometry is written to an ini file on every close and read back once, on the
 * first show.
 */
#include "FixtureManagerDialog.h"
#include "ui_FixtureManagerDialog.h"

#include "DatabaseWatcher.h"
#include "Diagnostics.h"
#include "ErrorText.h"
#include "FixtureGroupViewModel.h"
#include "FixtureViewModel.h"
#include "FixturesPage.h"
#include "GroupsPage.h"
#include "HtmlHelp.h"
#include "InspectionDialog.h"
#include "QuintelQt.h"
#include "Quinteluser.h"
#include "ResourceIcon.h"
#include "UserFacingError.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QRegion>
#include <QScreen>
#include <QSettings>
#include <QShortcut>

#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The key under which done() writes the geometry and restoreStoredGeometry reads it, in the ini
// file given by settingsFile().
const QString geometryKey = QStringLiteral("FixtureManagerDialog/geometry");

} // namespace

FixtureManagerDialog::FixtureManagerDialog(std::shared_ptr<FixtureManagerAbstract> service, QWidget* parent)
    : QtQuintelRuntimeDialog(parent, Qt::Window)
    , ui(std::make_unique<Ui::FixtureManagerDialog>())
    , fixtureService(std::move(service))
{
    // winId() creates the native window if it does not exist yet, so the user control gets a real
    // handle before the form is built.
    UserControl::instance().setWindow(winId());
    ui->setupUi(this);
    setUpIcons();
    // The rights may have changed since anybody last read them, and some of the
    // gated widgets keep the state they get here for the life of the dialog.
    UserControl::instance().refresh();
    // This must follow setupUi, because it orders the form's widgets and installs event filters on
    // its search fields.
    setUpKeyboard();

    // Failures are shown once the dialog is wired: an error box runs an event
    // loop, in which the background loading would otherwise report into a
    // half-built dialog and its own failures would be lost.
    std::vector<std::pair<std::runtime_error, QString>> failures;
    // Made before anything is read, so that no change made meanwhile goes unnoticed.
    databaseWatcher = new DatabaseWatcher(this);
    fixtureModel = new FixtureViewModel(fixtureService, this);
    try {
        // If this read fails, the dialog is still built; the failure waits in the list.
        fixtureModel->reload();
    } catch (const std::exception& e) {
        // Only the message is copied, so showError cannot match it as a UserFacingError or
        // QueryError: the box shows the additional text, and the message goes to the details and
        // the log.
        failures.emplace_back(std::runtime_error(e.what()), tr("The fixtures could not be loaded..txt"));
    }
    // This is wired after the first reload, so the failures the model reports later get a box of
    // their own.
    connect(fixtureModel, &FixtureViewModel::exceptionCaught, this, &FixtureManagerDialog::showError);
    groupModel = new FixtureGroupModel(fixtureModel, this);
    // Both pages get the dialog as their PageSupport, which gives them gating, shortcuts,
    // confirmation, error boxes and inspection.
    fixturesPage = new FixturesPage(*ui, fixtureModel, *this, this);
    groupsPage = new GroupsPage(*ui, fixtureModel, groupModel, *this, this);
    // This must come after the pages exist, because the watcher's handler asks groupsPage whether
    // the groups are ready.
    connectSignals();

    // Each failure opens a modal box in turn, now that everything its event loop could reach is
    // built.
    for (const auto& [exception, text] : failures)
        showError(exception, text);
}

// The destructor is defined here, where Ui::FixtureManagerDialog is a complete type, so the
// unique_ptr can delete it.
FixtureManagerDialog::~FixtureManagerDialog() = default;

void FixtureManagerDialog::setUpIcons()
{
    setWindowIcon(resourceIcon(QStringLiteral(":/icons/images/optask.ico")));
    ui->tabWidget->setTabIcon(ui->tabWidget->indexOf(ui->tabFixtures),
                              resourceIcon(QStringLiteral(":/images/fixture")));
    ui->tabWidget->setTabIcon(ui->tabWidget->indexOf(ui->tabFixtureGroups),
                              resourceIcon(QStringLiteral(":/images/fixture_group")));
}

void FixtureManagerDialog::setUpKeyboard()
{
    // The order of the keyboard focus: each tab in reading order, row by row, then the
    // loaded-fixture box below them; the widgets of the tab not shown are passed over. Tab
    // widgets take part by their tab bars: ordering a tab widget itself takes the widgets of
    // its pages along and splits the focus chain.
    QWidget* const focusOrder[] = {
        ui->tabWidget->tabBar(),
        ui->lineEditFixtureSearch,
        ui->listViewAvailableFixtures,
        ui->scrollAreaDetails,
        ui->comboBoxStatus,
        ui->pushButtonImage,
        ui->pushButtonAddFixture,
        ui->pushButtonDeleteFixture,
        ui->pushButtonLoadFixture,
        ui->pushButtonCalibrateFixture,
        ui->pushButtonInspectFixture,
        ui->tabWidgetFixturesGroups->tabBar(),
        ui->lineEditSearch,
        ui->lineEditFixtureSearch2,
        ui->listViewAvailableFixtures2,
        ui->listViewGroups,
        ui->treeViewGroups,
        ui->pushButtonAddToGroup,
        ui->pushButtonRemoveFromGroup,
        ui->pushButtonAddGroup,
        ui->pushButtonDeleteGroup,
        ui->pushButtonAddFilter,
        ui->pushButtonEditFilter,
        ui->pushButtonMoveUp,
        ui->pushButtonMoveDown,
        ui->pushButtonUnloadFixture,
    };
    // Each neighbouring pair is linked: the 26 widgets give 25 setTabOrder calls, from the main
    // tab bar down to the unload button.
    for (std::size_t i = 1; i < std::size(focusOrder); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);

    // The shortcut is a child of the dialog, so it lives exactly as long as the dialog.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, &FixtureManagerDialog::focusSearch);
    for (QLineEdit* search : { ui->lineEditFixtureSearch, ui->lineEditFixtureSearch2, ui->lineEditSearch }) {
        // This adds the native name of Find to each search field's tool tip, through the
        // translated "%1 (%2)" pattern.
        nameShortcuts(search, { QKeySequence(QKeySequence::Find) });
        // Escape empties a search field instead of closing the dialog.
        search->installEventFilter(this);
    }
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &FixtureManagerDialog::reloadAll);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &FixtureManagerDialog::showHelp);

    helpButton = new QPushButton(this);
    helpButton->setFlat(true);
    helpButton->setIcon(resourceIcon(QStringLiteral(":/symbols/info")));
    helpButton->setIconSize(QSize(40, 40));
    helpButton->setStyleSheet(QStringLiteral("margin-right : 1px;"));
    // As the dialog's default button, it is the one Enter presses when the focused widget does not
    // take the key.
    helpButton->setDefault(true);
    helpButton->setToolTip(tr("Help (F1).tooltip"));
    ui->tabWidget->setCornerWidget(helpButton, Qt::TopRightCorner);
    connect(helpButton, &QPushButton::clicked, this, &FixtureManagerDialog::showHelp);
}

void FixtureManagerDialog::connectSignals()
{
    // A change made by someone else always refreshes the fixtures; the group model is refreshed
    // only once the groups page has loaded its groups.
    connect(databaseWatcher, &DatabaseWatcher::changed, this, [this] {
        fixtureModel->refresh();
        if (groupsPage->groupsReady())
            groupModel->refresh();
    });
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &FixtureManagerDialog::onMainTabChanged,
            Qt::DirectConnection);
}

void FixtureManagerDialog::showError(const std::exception& exception, const QString& additionalText)
{
    // The box speaks the user's words; the host's own text, with its command
    // names and ids, is kept for whoever looks further: in the details and the
    // error log.
    QMessageBox box(QMessageBox::Warning, tr("Error.txt"), additionalText, QMessageBox::Ok, this);
    // By default, the exception's own text becomes the details.
    QString hostText = QString::fromUtf8(exception.what());
    // A UserFacingError adds its message to the box and swaps in its host text; an empty host text
    // means no details and no log entry.
    if (const auto* ours = dynamic_cast<const UserFacingError*>(&exception)) {
        box.setText(additionalText + QStringLiteral("\n\n") + ours->message());
        hostText = ours->hostText();
    } else if (dynamic_cast<const CXmlDB::QueryError*>(&exception)) {
        box.setText(additionalText + QStringLiteral("\n\n") + errorText(exception));
    }
    if (!hostText.isEmpty()) {
        box.setDetailedText(hostText);
        _MErrLog_Location(0, __FILE__, __LINE__);
        _MErrLog_Add("%s %s", additionalText.toUtf8().constData(), hostText.toUtf8().constData());
    }
    box.exec();
}

void FixtureManagerDialog::gate(QWidget* widget, UserControl::Permission permission)
{
    // The permission is recorded first, and the widget is then re-evaluated as enabled. A gated
    // widget becomes enabled if the right is granted, whatever state it had before.
    widgetPermissions.insert(widget, permission);
    setWidgetEnabled(widget, true);
}

void FixtureManagerDialog::setWidgetEnabled(QWidget* widget, bool enabled)
{
    if (!widget)
        return;
    // The first call for a widget stores its original tool tip. Later calls build on that stored
    // text, so the refusal line is never added twice.
    auto stored = baseToolTips.constFind(widget);
    if (stored == baseToolTips.cend())
        stored = baseToolTips.insert(widget, widget->toolTip());
    const QString base = stored.value();
    QString toolTip = base;
    bool granted = true;
    const auto permission = widgetPermissions.constFind(widget);
    if (permission != widgetPermissions.cend()) {
        // The permission is stored as an int and cast back to the enum here.
        granted = UserControl::instance().isGranted(static_cast<UserControl::Permission>(permission.value()));
        if (!granted) {
            if (!base.isEmpty())
                toolTip += QStringLiteral("\n\n");
            toolTip += tr("Your account lacks permission required for this operation..txt");
        }
    }
    if (!toolTip.isEmpty())
        widget->setToolTip(toolTip);
    // A widget is enabled only if the caller asks for it and the right is granted. An ungated
    // widget just follows `enabled`.
    widget->setEnabled(enabled && granted);
}

QShortcut* FixtureManagerDialog::tabShortcut(const QKeySequence& key, QWidget* tab, QAbstractButton* button)
{
    auto* shortcut = new QShortcut(key, this);
    // The shortcut is enabled only while its tab is current; the direct call below sets the state
    // for the tab shown now.
    const auto followTab = [this, shortcut, tab] { shortcut->setEnabled(ui->tabWidget->currentWidget() == tab); };
    connect(ui->tabWidget, &QTabWidget::currentChanged, shortcut, followTab);
    followTab();
    // QAbstractButton::click does nothing on a disabled button, so a refused permission also
    // blocks the shortcut.
    connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    return shortcut;
}

void FixtureManagerDialog::nameShortcuts(QWidget* widget, const QList<QKeySequence>& keys)
{
    QStringList names;
    for (const QKeySequence& key : keys)
        names << key.toString(QKeySequence::NativeText);
    // For example, a search field with tool tip "Search" and the Find key becomes "Search
    // (Ctrl+F)" on a platform that names it so.
    widget->setToolTip(tr("%1 (%2).txt").arg(widget->toolTip(), names.join(QStringLiteral(", "))));
}

void FixtureManagerDialog::updateButtons()
{
    groupsPage->updateButtons();
    fixturesPage->updateButtons();
}

void FixtureManagerDialog::onFixtureCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    fixturesPage->onFixtureCurrentChanged(current, previous);
}

void FixtureManagerDialog::refreshGroupTree()
{
    groupsPage->refreshGroupTree();
}

void FixtureManagerDialog::onMainTabChanged(int)
{
    // Only entering the groups tab starts anything; leaving it, or entering the fixtures tab, does
    // nothing here.
    if (ui->tabWidget->currentWidget() == ui->tabFixtureGroups)
        groupsPage->enter();
}

void FixtureManagerDialog::showHelp()
{
    const QString fileName = QStringLiteral("quinmeas.chm");
    QString helpFolder;
    QString language;
    try {
        // The host reports an unknown folder by throwing a C string; help is then simply not
        // shown, and the trace records why.
        helpFolder = QString::fromLocal8Bit(Quinteluser_GetAbsolutPath(4, "help", ""));
        language = QString::fromLocal8Bit(Quinteluser_GetLanguage());
    } catch (const char* text) {
        FM_TRACE(2, "The help folder is not known: %s", text ? text : "");
        return;
    }
    // Trailing separators are trimmed, so "C:\help\" and "C:\help" both lead to
    // "C:\help/EN/quinmeas.chm" before the separators are made native.
    while (helpFolder.endsWith(QLatin1Char('\\')) || helpFolder.endsWith(QLatin1Char('/')))
        helpFolder.chop(1);

    QString helpFile;
    // The user's language folder is tried first, then EN, then DE; the first readable file found
    // wins.
    for (const QString& folder : { language, QStringLiteral("EN"), QStringLiteral("DE") }) {
        const QString candidate =
            QDir::toNativeSeparators(helpFolder + QLatin1Char('/') + folder + QLatin1Char('/') + fileName);
        // A topic may follow the file name after "::".
        const QFileInfo file(candidate.section(QStringLiteral("::"), 0, 0));
        if (file.exists() && !file.isDir() && file.isReadable()) {
            helpFile = candidate;
            break;
        }
    }
    if (helpFile.isEmpty())
        return;

    const QByteArray path = helpFile.toLocal8Bit();
    // HtmlHelpA returns no window when the file cannot be opened; the keyword lookup is then
    // skipped.
    if (!HtmlHelpA(GetDesktopWindow(), path.constData(), HH_DISPLAY_TOC, 0))
        return;
    HH_AKLINK link {};
    link.cbStruct = sizeof(link);
    link.pszKeywords = "FIXTURE MANAGER";
    // If the keyword is not found, the index is shown instead.
    link.fIndexOnFail = 1;
    HtmlHelpA(GetDesktopWindow(), path.constData(), HH_KEYWORD_LOOKUP, reinterpret_cast<DWORD_PTR>(&link));
}

void FixtureManagerDialog::reloadAll()
{
    databaseWatcher->markSeen();
    fixturesPage->reload();
    groupsPage->loadGroupsSoon();
    updateButtons();
}

void FixtureManagerDialog::loadSelectedFixture()
{
    fixturesPage->loadSelectedFixture();
}

void FixtureManagerDialog::unloadFixture()
{
    fixturesPage->unloadFixture();
}

void FixtureManagerDialog::calibrateSelectedFixture()
{
    fixturesPage->calibrateSelectedFixture();
}

void FixtureManagerDialog::onCalibrationFinished()
{
    fixturesPage->onCalibrationFinished();
}

void FixtureManagerDialog::addFixture()
{
    fixturesPage->addFixture();
}

void FixtureManagerDialog::deleteSelectedFixture()
{
    fixturesPage->deleteSelectedFixture();
}

void FixtureManagerDialog::changeFixtureImage()
{
    fixturesPage->changeFixtureImage();
}

void FixtureManagerDialog::inspectSelectedFixture()
{
    fixturesPage->inspectSelectedFixture();
}

void FixtureManagerDialog::addGroup()
{
    groupsPage->addGroup();
}

void FixtureManagerDialog::deleteSelectedGroup()
{
    groupsPage->deleteSelectedGroup();
}

void FixtureManagerDialog::addSelectedItemToGroup()
{
    groupsPage->addSelectedItemToGroup();
}

void FixtureManagerDialog::removeSelectedItemFromGroup()
{
    groupsPage->removeSelectedItemFromGroup();
}

void FixtureManagerDialog::moveSelectedItem(bool down)
{
    groupsPage->moveSelectedItem(down);
}

void FixtureManagerDialog::editFilter(bool edit)
{
    groupsPage->editFilter(edit);
}

void FixtureManagerDialog::showItemStructureMenu(const QPoint& position, const QString& id,
                                                 const QList<QAction*>& actions)
{
    // The row's own actions come first, then a separator, then the entry that shows the structure
    // of `id`.
    execStructureMenu(position, actions, [this, id] { inspect(id); });
}

void FixtureManagerDialog::showFilterStructureMenu(const QPoint& position,
                                                   const std::pair<std::string, std::string>& filter)
{
    execStructureMenu(position, {}, [this, filter] { inspect(filter.first, filter.second); });
}

void FixtureManagerDialog::showInspection(const QString& id)
{
    inspect(id);
}

void FixtureManagerDialog::execStructureMenu(const QPoint& position, const QList<QAction*>& actions,
                                             const std::function<void()>& inspect)
{
    QMenu menu(this);
    if (!actions.isEmpty()) {
        menu.addActions(actions);
        menu.addSeparator();
    }
    QAction* showStructure =
        menu.addAction(resourceIcon(QStringLiteral(":/symbols/inspect")), tr("Show item structure.txt"));
    showStructure->setShortcut(QKeySequence());
    connect(showStructure, &QAction::triggered, this, inspect);
    menu.exec(position);
}

template<typename... Source>
void FixtureManagerDialog::inspect(const Source&... source)
{
    const QString failure = tr("The item structure could not be shown..txt");
    try {
        // The constructor may throw, which the catch below handles; failures during exec arrive
        // through the failed signal.
        InspectionDialog inspection(source..., this);
        connect(&inspection, &InspectionDialog::failed, this,
                [this, failure](const std::exception& e) { showError(e, failure); });
        inspection.exec();
    } catch (const std::exception& e) {
        showError(e, failure);
    }
}

bool FixtureManagerDialog::confirmDeletion(const QString& question)
{
    // Button 0 is Delete and button 1 is Cancel. Cancel is both the default and the escape button,
    // so Enter, Esc or closing the box all cancel; only Delete gives true.
    return QMessageBox::question(this, tr("Confirmation required.txt"), question, tr("Delete.txt"), tr("Cancel.txt"),
                                 QString(), 1, 1)
        == 0;
}

bool FixtureManagerDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only a plain Escape counts, so Shift+Escape and other combinations pass on unchanged.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        if (auto* search = qobject_cast<QLineEdit*>(watched)) {
            search->clear();
            // The key is consumed here, so QDialog never sees the Escape and does not reject the
            // dialog.
            return true;
        }
    }
    return QtQuintelRuntimeDialog::eventFilter(watched, event);
}

void FixtureManagerDialog::focusSearch()
{
    // On the groups tab, lineEditSearch is used, unless the focus is inside the available-fixtures
    // panel, which has its own search field. On the fixtures tab, its search field is used.
    QLineEdit* search = ui->lineEditSearch;
    if (ui->tabWidget->currentWidget() == ui->tabFixtures)
        search = ui->lineEditFixtureSearch;
    else if (ui->tabAvailableFixtures->isAncestorOf(focusWidget()))
        search = ui->lineEditFixtureSearch2;
    search->setFocus(Qt::ShortcutFocusReason);
    // The text is selected, so typing replaces the previous search.
    search->selectAll();
}

void FixtureManagerDialog::done(int result)
{
    const QString file = settingsFile();
    // If the user folder is unknown, nothing is saved, and the close goes on as usual.
    if (!file.isEmpty())
        QSettings(file, QSettings::IniFormat).setValue(geometryKey, saveGeometry());
    QtQuintelRuntimeDialog::done(result);
}

void FixtureManagerDialog::showEvent(QShowEvent* event)
{
    // Restored when first shown, after the launch has placed the dialog.
    if (!geometryRestored) {
        // The flag is set before restoring, so later shows (for example after a minimise) keep the
        // current placement.
        geometryRestored = true;
        restoreStoredGeometry();
    }
    QtQuintelRuntimeDialog::showEvent(event);
}

void FixtureManagerDialog::restoreStoredGeometry()
{
    const QString file = settingsFile();
    const QByteArray stored =
        file.isEmpty() ? QByteArray() : QSettings(file, QSettings::IniFormat).value(geometryKey).toByteArray();
    // Where the launch has put the frame, and the size inside it.
    const QPoint placedAt = pos();
    const QSize placedSize = size();
    const Qt::WindowStates state = windowState();
    // If nothing is stored, or the stored bytes are not accepted, the launch placement stays.
    if (stored.isEmpty() || !restoreGeometry(stored))
        return;
    // A place on a screen that is gone, or taken where there was no real screen, would leave
    // the dialog or its title bar out of reach.
    QRegion screens;
    // The union of every screen's available area, without the taskbars.
    for (const QScreen* screen : QGuiApplication::screens())
        screens += screen->availableGeometry();
    // The window manager decorates the dialog as it has decorated the host's window.
    const QWidget* decorated = parentWidget() ? parentWidget()->window() : this;
    // The outer frame includes the decoration margins measured on the parent's window.
    const QRect frame = geometry().marginsAdded(quintel::qt::frameMargins(decorated));
    // If the whole frame lies on the screens, the restored geometry is kept. For example, a frame
    // at x = -900 with only one screen, starting at 0, leaves a remainder, and the launch
    // placement is put back.
    if (QRegion(frame).subtracted(screens).isEmpty())
        return;
    // The state is restored first, then the size, then the position, so the launch's frame is
    // rebuilt exactly.
    setWindowState(state);
    resize(placedSize);
    move(placedAt);
}

QString FixtureManagerDialog::settingsFile() const
{
    try {
        // If the host throws a C string for an unknown user folder, an empty path is returned.
        // done() and restoreStoredGeometry then skip the ini file.
        return QString::fromLocal8Bit(Quinteluser_GetAbsolutPath(4, "FixtureManager.ini", ""));
    } catch (const char* text) {
        FM_TRACE(2, "The user folder is not known: %s", text ? text : "");
        return QString();
    }
}
