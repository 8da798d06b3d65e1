#include "FixtureManagerDialog.h"
#include "ui_FixtureManagerDialog.h"

#include "AddFilterDialog.h"
#include "DatabaseWatcher.h"
#include "Diagnostics.h"
#include "FixtureCalibration.h"
#include "FixtureGroupSortFilterProxyModel.h"
#include "FixtureGroupViewModel.h"
#include "FixtureListViewDelegate.h"
#include "FixtureSortFilterProxyModel.h"
#include "FixtureViewModel.h"
#include "HtmlHelp.h"
#include "ImageDialog.h"
#include "InspectionDialog.h"
#include "PoolTask.h"
#include "Quinteluser.h"
#include "ResourceIcon.h"
#include "Uad.h"
#include "UserControl.h"

#include <QDataWidgetMapper>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const UserControl::Permission groupPermissions[] = { UserControl::AddGroup, UserControl::DeleteGroup,
                                                     UserControl::EditGroup };

const QString geometryKey = QStringLiteral("FixtureManagerDialog/geometry");

// A slice of expanding the group tree takes about this long, so that the
// dialog stays fluid while a large tree opens up.
constexpr qint64 treeSliceNanoseconds = 6'000'000;

// The picture on the image button leaves a margin of a tenth of the button.
QSize imageSizeFor(const QSize& buttonSize)
{
    return QSize(qRound(buttonSize.width() * 0.9), qRound(buttonSize.height() * 0.9));
}

} // namespace

FixtureManagerDialog::FixtureManagerDialog(std::shared_ptr<FixtureManagerAbstract> service, QWidget* parent)
    : QtQuintelRuntimeDialog(parent, Qt::Window)
    , ui(std::make_unique<Ui::FixtureManagerDialog>())
    , fixtureService(std::move(service))
{
    UserControl::instance().setWindow(winId());
    ui->setupUi(this);
    setUpIcons();
    // The rights may have changed since anybody last read them, and some of the
    // gated widgets keep the state they get here for the life of the dialog.
    UserControl::instance().refresh();
    setUpKeyboard();
    gateWidgets();

    // Failures are shown once the dialog is wired: an error box runs an event
    // loop, in which the background loading would otherwise report into a
    // half-built dialog and its own failures would be lost.
    std::vector<std::pair<std::runtime_error, QString>> failures;
    // Made before anything is read, so that no change made meanwhile goes unnoticed.
    databaseWatcher = new DatabaseWatcher(this);
    fixtureModel = new FixtureViewModel(fixtureService, this);
    // Connected before the lists take the model, so that the current fixture is known before
    // their selection moves off a row that goes.
    connect(fixtureModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                const QModelIndex current = currentFixture();
                if (current.isValid() && current.row() >= first && current.row() <= last)
                    removedCurrentRow = fixtureProxy->mapFromSource(current).row();
            });
    try {
        fixtureModel->reload();
    } catch (const std::exception& e) {
        failures.emplace_back(std::runtime_error(e.what()), tr("The fixtures could not be loaded..txt"));
    }
    groupModel = new FixtureGroupModel(fixtureModel, this);

    setUpViews();
    setUpMappers();

    fixtureSelection = ui->listViewAvailableFixtures->selectionModel();
    // Right after a reload nothing is known to be loaded yet: the model's
    // loaded-fixture index is its empty row, which the lists do not show, so
    // no fixture is current.
    loadedFixtureMapper->setCurrentModelIndex(fixtureModel->index(0, FixtureViewModel::NameColumn));

    helpButton = new QPushButton(this);
    helpButton->setFlat(true);
    helpButton->setIcon(resourceIcon(QStringLiteral(":/symbols/info")));
    helpButton->setIconSize(QSize(40, 40));
    helpButton->setStyleSheet(QStringLiteral("margin-right : 1px;"));
    helpButton->setDefault(true);
    helpButton->setToolTip(tr("Help (F1).tooltip"));
    ui->tabWidget->setCornerWidget(helpButton, Qt::TopRightCorner);

    connectSignals();

    // The fixtures tab is usable at once; the group tree follows in the
    // background and its tab says so until it is there.
    groupsLoading = new QLabel(tr("Loading the fixture groups....txt"), ui->treeViewGroups->viewport());
    groupsLoading->setObjectName(QStringLiteral("labelGroupsLoading"));
    groupsLoading->setAlignment(Qt::AlignCenter);
    auto* loadingLayout = new QVBoxLayout(ui->treeViewGroups->viewport());
    loadingLayout->addWidget(groupsLoading);
    loadGroupsSoon();

    refreshGroupTree();
    onFixtureCurrentChanged(fixtureSelection->currentIndex(), QModelIndex());

    for (const auto& [exception, text] : failures)
        showError(exception, text);
}

FixtureManagerDialog::~FixtureManagerDialog() = default;

void FixtureManagerDialog::gateWidgets()
{
    const std::pair<QWidget*, UserControl::Permission> gates[] = {
        { ui->pushButtonCalibrateFixture, UserControl::CalibrateFixture },
        { ui->pushButtonLoadFixture, UserControl::LoadFixture },
        { ui->pushButtonUnloadFixture, UserControl::UnloadFixture },
        { ui->pushButtonAddFixture, UserControl::AddFixture },
        { ui->pushButtonDeleteFixture, UserControl::DeleteFixture },
        { ui->pushButtonImage, UserControl::ChangeFixtureImage },
        { ui->comboBoxStatus, UserControl::ChangeFixtureStatus },
        { ui->pushButtonAddGroup, UserControl::AddGroup },
        { ui->pushButtonDeleteGroup, UserControl::DeleteGroup },
        { ui->pushButtonAddToGroup, UserControl::EditGroup },
        { ui->pushButtonRemoveFromGroup, UserControl::EditGroup },
        { ui->pushButtonMoveDown, UserControl::EditGroup },
        { ui->pushButtonMoveUp, UserControl::EditGroup },
        { ui->pushButtonAddFilter, UserControl::EditGroup },
        { ui->pushButtonEditFilter, UserControl::EditGroup },
    };
    for (const auto& [widget, permission] : gates)
        widgetPermissions.insert(widget, permission);
    for (const auto& gate : gates)
        setWidgetEnabled(gate.first, true);
}

void FixtureManagerDialog::setUpIcons()
{
    setWindowIcon(resourceIcon(QStringLiteral(":/icons/images/optask.ico")));
    ui->tabWidget->setTabIcon(ui->tabWidget->indexOf(ui->tabFixtures),
                              resourceIcon(QStringLiteral(":/images/fixture")));
    ui->tabWidget->setTabIcon(ui->tabWidget->indexOf(ui->tabFixtureGroups),
                              resourceIcon(QStringLiteral(":/images/fixture_group")));
    for (const int status : { FixtureStatus::Active, FixtureStatus::Inactive, FixtureStatus::Broken })
        ui->comboBoxStatus->setItemIcon(status, resourceIcon(statusSymbolPath(status)));
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        { ui->pushButtonAddFixture, ":/images/fixture_add" },
        { ui->pushButtonDeleteFixture, ":/images/fixture_delete" },
        { ui->pushButtonLoadFixture, ":/images/fixture_load" },
        { ui->pushButtonUnloadFixture, ":/images/fixture_unload" },
        { ui->pushButtonCalibrateFixture, ":/symbols/calibrate" },
        { ui->pushButtonInspectFixture, ":/images/fixture_inspect" },
        { ui->pushButtonAddToGroup, ":/symbols/arrow_right" },
        { ui->pushButtonRemoveFromGroup, ":/symbols/arrow_left_red" },
        { ui->pushButtonAddGroup, ":/images/fixture_group_add" },
        { ui->pushButtonDeleteGroup, ":/images/fixture_group_delete" },
        { ui->pushButtonAddFilter, ":/symbols/filter_add" },
        { ui->pushButtonEditFilter, ":/symbols/filter_edit" },
        { ui->pushButtonMoveUp, ":/symbols/arrow_up" },
        { ui->pushButtonMoveDown, ":/symbols/arrow_down" },
    };
    for (const auto& [button, path] : buttons)
        button->setIcon(resourceIcon(QString::fromLatin1(path)));
}

void FixtureManagerDialog::setUpKeyboard()
{
    // The keys act through the buttons, which are enabled only where the
    // selection and the user's rights allow; a click on a disabled button does
    // nothing.
    auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    connect(insert, &QShortcut::activated, ui->pushButtonAddFixture, &QAbstractButton::click);
    auto* deleteFixture =
        new QShortcut(QKeySequence::Delete, ui->listViewAvailableFixtures, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteFixture, &QShortcut::activated, ui->pushButtonDeleteFixture, &QAbstractButton::click);
    auto* deleteFromTree =
        new QShortcut(QKeySequence::Delete, ui->treeViewGroups, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteFromTree, &QShortcut::activated, this, [this] {
        const bool member = ui->treeViewGroups->currentIndex().parent().isValid();
        (member ? ui->pushButtonRemoveFromGroup : ui->pushButtonDeleteGroup)->click();
    });

    // The order of the keyboard focus. Tab widgets take part by their tab bars:
    // ordering a tab widget itself takes the widgets of its pages along and
    // splits the focus chain.
    QWidget* const focusOrder[] = {
        ui->tabWidget->tabBar(),
        ui->lineEditFixtureSearch,
        ui->listViewAvailableFixtures,
        ui->scrollAreaDetails,
        ui->comboBoxStatus,
        ui->pushButtonImage,
        ui->pushButtonLoadFixture,
        ui->pushButtonCalibrateFixture,
        ui->pushButtonInspectFixture,
        ui->tabWidgetFixturesGroups->tabBar(),
        ui->lineEditSearch,
        ui->lineEditFixtureSearch2,
        ui->listViewAvailableFixtures2,
        ui->treeViewGroups,
        ui->pushButtonAddFilter,
        ui->pushButtonEditFilter,
        ui->pushButtonMoveUp,
        ui->pushButtonMoveDown,
        ui->pushButtonUnloadFixture,
        ui->listViewGroups,
    };
    for (std::size_t i = 1; i < std::size(focusOrder); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);

    const auto nameShortcuts = [this](QWidget* widget, const QList<QKeySequence>& keys) {
        QStringList names;
        for (const QKeySequence& key : keys)
            names << key.toString(QKeySequence::NativeText);
        widget->setToolTip(tr("%1 (%2).txt").arg(widget->toolTip(), names.join(QStringLiteral(", "))));
    };
    nameShortcuts(ui->pushButtonAddFixture, { ui->pushButtonAddFixture->shortcut(), insert->key() });
    nameShortcuts(ui->pushButtonAddToGroup, { ui->pushButtonAddToGroup->shortcut() });
    for (QWidget* button : { ui->pushButtonDeleteFixture, ui->pushButtonRemoveFromGroup, ui->pushButtonDeleteGroup })
        nameShortcuts(button, { deleteFixture->key() });
    for (QWidget* search : { ui->lineEditFixtureSearch, ui->lineEditFixtureSearch2, ui->lineEditSearch })
        nameShortcuts(search, { QKeySequence(QKeySequence::Find) });
}

void FixtureManagerDialog::setUpViews()
{
    fixtureProxy = new FixtureSortFilterProxyModel(this);
    fixtureProxy2 = new FixtureSortFilterProxyModel(this);
    for (auto [view, proxy] : { std::pair(ui->listViewAvailableFixtures, fixtureProxy),
                                std::pair(ui->listViewAvailableFixtures2, fixtureProxy2) }) {
        proxy->setSourceModel(fixtureModel);
        view->setModel(proxy);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    ui->listViewAvailableFixtures->setItemDelegate(
        new FixtureListViewDelegate(new FixtureListViewDelegateWidget(fixtureProxy), this));
    ui->listViewAvailableFixtures2->setItemDelegate(
        new FixtureListViewDelegate(new FixtureListViewDelegateWidgetMinimal(fixtureProxy2), this));
    // Several fixtures are added to a group at once, by the button or by
    // dragging them onto the group.
    ui->listViewAvailableFixtures2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->listViewAvailableFixtures2->setDragDropMode(QAbstractItemView::DragOnly);

    groupProxy = new FixtureGroupSortFilterProxyModel(this);
    groupProxy->setSourceModel(groupModel);
    groupProxy->setDynamicSortFilter(false);
    groupProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    groupProxy->sort(0, Qt::AscendingOrder);
    ui->listViewGroups->setModel(groupProxy);
    ui->listViewGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->treeViewGroups->setModel(groupProxy);
    ui->treeViewGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->treeViewGroups->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every row has one line of text and an icon of the same size; rows of
    // one height spare the tree asking each row for its height.
    ui->treeViewGroups->setUniformRowHeights(true);
    ui->treeViewGroups->setHeaderHidden(true);
    // The header shows new columns, or those of a reset model, again.
    const auto hideIdColumns = [this] {
        ui->treeViewGroups->hideColumn(1);
        ui->treeViewGroups->hideColumn(2);
    };
    connect(groupProxy, &QAbstractItemModel::columnsInserted, this, hideIdColumns);
    connect(groupProxy, &QAbstractItemModel::modelReset, this, hideIdColumns);
    hideIdColumns();
    ui->treeViewGroups->viewport()->setAcceptDrops(true);
    ui->treeViewGroups->viewport()->installEventFilter(this);
    dropHighlight = new QRubberBand(QRubberBand::Rectangle, ui->treeViewGroups->viewport());
}

void FixtureManagerDialog::setUpMappers()
{
    detailsMapper = new QDataWidgetMapper(this);
    detailsMapper->setModel(fixtureModel);
    detailsMapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    detailsMapper->addMapping(ui->labelName, FixtureViewModel::NameColumn, "text");
    detailsMapper->addMapping(ui->labelFactoryId, FixtureViewModel::FactoryIdColumn, "text");
    detailsMapper->addMapping(ui->labelIdentNo, FixtureViewModel::IdentNumberColumn, "text");
    detailsMapper->addMapping(ui->labelDateCalibration, FixtureViewModel::CalibrationDateColumn, "text");
    detailsMapper->addMapping(ui->labelDateExpiration, FixtureViewModel::ExpirationDateColumn, "text");
    detailsMapper->addMapping(ui->comboBoxStatus, FixtureViewModel::StatusColumn, "currentIndex");

    loadedFixtureMapper = new QDataWidgetMapper(this);
    loadedFixtureMapper->setModel(fixtureModel);
    loadedFixtureMapper->addMapping(ui->labelLoadedFixtureName, FixtureViewModel::NameColumn, "text");
    loadedFixtureMapper->addMapping(ui->labelLoadedFixtureFactoryId, FixtureViewModel::FactoryIdColumn, "text");
    loadedFixtureMapper->addMapping(ui->labelLoadedFixtureIdentNo, FixtureViewModel::IdentNumberColumn, "text");
    loadedFixtureMapper->addMapping(ui->stackedWidgetStatus, FixtureViewModel::StatusColumn, "currentIndex");
}

void FixtureManagerDialog::connectSignals()
{
    // Choosing a status moves the focus away, and the focus loss makes the
    // details mapper store it. Moving the mapper to another row changes the
    // index too; whatever the focus loss stores then is the row's own status,
    // which the model recognises as no change.
    connect(ui->comboBoxStatus, QOverload<int>::of(&QComboBox::currentIndexChanged), ui->comboBoxStatus,
            &QWidget::clearFocus);
    connect(fixtureModel, &FixtureViewModel::exceptionCaught, this, &FixtureManagerDialog::showError);
    connect(fixtureSelection, &QItemSelectionModel::currentChanged, this,
            &FixtureManagerDialog::onFixtureCurrentChanged, Qt::DirectConnection);
    // The mapper fills the labels of a changed row by itself; the rules for
    // dates, colours, picture and buttons have to follow, as when details
    // arrive or a calibration renews the dates.
    connect(fixtureModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // Without a current fixture the details show the empty row.
                const QModelIndex current = currentFixture();
                const int row = current.isValid() ? current.row() : 0;
                if (row >= topLeft.row() && row <= bottomRight.row())
                    onFixtureCurrentChanged(fixtureSelection->currentIndex(), fixtureSelection->currentIndex());
            });
    connect(fixtureModel, &FixtureViewModel::loadedFixtureModelIndexChanged, loadedFixtureMapper,
            &QDataWidgetMapper::setCurrentModelIndex);
    connect(fixtureModel, &FixtureViewModel::loadedFixtureModelIndexChanged, this,
            &FixtureManagerDialog::updateButtons);
    connect(ui->pushButtonLoadFixture, &QPushButton::clicked, this, &FixtureManagerDialog::loadSelectedFixture);
    connect(ui->pushButtonUnloadFixture, &QPushButton::clicked, this, &FixtureManagerDialog::unloadFixture);
    connect(ui->pushButtonAddFixture, &QPushButton::clicked, this, &FixtureManagerDialog::addFixture);
    connect(ui->pushButtonDeleteFixture, &QPushButton::clicked, this, &FixtureManagerDialog::deleteSelectedFixture);
    connect(ui->pushButtonImage, &QPushButton::clicked, this, &FixtureManagerDialog::changeFixtureImage);
    ui->pushButtonImage->installEventFilter(this);

    // The group model announces changes of the tree at most once per pass of
    // the event loop, and not for new status icons, which neither filtering,
    // sorting nor the layout of the tree depend on.
    // While the tree fills in, it is sorted, filtered and expanded once, when
    // it is all there.
    // Changed members leave the order of the groups alone; while searching,
    // they may change which rows match.
    connect(groupModel, &FixtureGroupModel::treeChanged, this, [this](const QList<QPersistentModelIndex>& groups) {
        if (!groupModel->isLoaded())
            return;
        if (!groups.isEmpty() && ui->lineEditSearch->text().isEmpty()) {
            refreshGroups(groups);
            return;
        }
        groupProxy->invalidate();
        refreshGroupTree();
    });
    connect(groupModel, &FixtureGroupModel::loaded, this, [this] {
        groupsLoading->hide();
        // Groups put in one by one are not sorted in by the proxy.
        groupProxy->sort(0, Qt::AscendingOrder);
        refreshGroupTree();
    });
    connect(groupModel, &FixtureGroupModel::loadFailed, this,
            [this](const std::exception& e) { showError(e, tr("The fixture groups could not be loaded..txt")); });
    connect(groupProxy, &FixtureGroupSortFilterProxyModel::filteringDone, this,
            &FixtureManagerDialog::refreshGroupTree);
    // Groups the user closes stay closed when the tree is rebuilt.
    connect(ui->treeViewGroups, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!index.parent().isValid())
            collapsedGroups.insert(index.sibling(index.row(), 1).data().toString());
    });
    connect(ui->treeViewGroups, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!index.parent().isValid())
            collapsedGroups.remove(index.sibling(index.row(), 1).data().toString());
    });
    connect(ui->treeViewGroups->header(), &QHeaderView::sortIndicatorChanged, this,
            &FixtureManagerDialog::updateButtons);
    connect(fixtureModel, &QAbstractItemModel::dataChanged, groupModel, &FixtureGroupModel::updateFixtureItem);
    connect(fixtureModel, &FixtureViewModel::fixturesLoaded, this, &FixtureManagerDialog::loadDueGroups);
    // A deleted fixture leaves the groups that listed it, which are read again. A tree still to
    // be read will show the fixture gone; one being read, or a fixture whose details (and so
    // its uuid) had not come, is read whole.
    connect(fixtureModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    removedFixtureIds << fixtureModel->fixture(fixtureModel->index(row, 0)).uuid;
            });
    // A fixture that goes, deleted here or elsewhere, leaves its place in the list to the
    // next one, or at the end to the one above; once no fixture is listed, none is current.
    connect(fixtureModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        const int row = std::exchange(removedCurrentRow, -1);
        if (row < 0)
            return;
        fixtureSelection->clearCurrentIndex();
        fixtureSelection->setCurrentIndex(
            fixtureProxy->index(std::min(row, fixtureProxy->rowCount() - 1), FixtureViewModel::NameColumn),
            QItemSelectionModel::ClearAndSelect);
    });
    connect(databaseWatcher, &DatabaseWatcher::changed, this, [this] {
        fixtureModel->refresh();
        if (groupsReady())
            groupModel->refresh();
    });
    connect(fixtureModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        const QStringList ids = std::exchange(removedFixtureIds, {});
        if (groupsDue)
            return;
        try {
            if (!groupModel->isLoaded() || ids.contains(QString())) {
                groupModel->readData();
                return;
            }
            for (const QString& id : ids)
                groupModel->reloadGroupsListing(id);
        } catch (const std::exception& e) {
            showError(e, tr("The fixture groups could not be loaded..txt"));
        }
    });
    connect(ui->pushButtonDeleteGroup, &QPushButton::clicked, this, &FixtureManagerDialog::deleteSelectedGroup);
    connect(ui->pushButtonAddGroup, &QPushButton::clicked, this, &FixtureManagerDialog::addGroup);
    // Its "Ctrl+R" is also the shortcut of the add-fixture button; each button
    // takes it only while its own tab is shown.
    connect(ui->pushButtonAddToGroup, &QPushButton::clicked, this, &FixtureManagerDialog::addSelectedItemToGroup);
    connect(ui->pushButtonRemoveFromGroup, &QPushButton::clicked, this,
            &FixtureManagerDialog::removeSelectedItemFromGroup);

    connect(ui->listViewAvailableFixtures, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showFixtureStructureMenu(ui->listViewAvailableFixtures, position); });
    connect(ui->listViewAvailableFixtures2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showFixtureStructureMenu(ui->listViewAvailableFixtures2, position); });
    connect(ui->treeViewGroups, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showGroupStructureMenu(ui->treeViewGroups, position); });
    connect(ui->listViewGroups, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showGroupStructureMenu(ui->listViewGroups, position); });
    connect(ui->pushButtonInspectFixture, &QPushButton::clicked, this, &FixtureManagerDialog::inspectSelectedFixture);
    connect(ui->pushButtonMoveUp, &QPushButton::clicked, this, [this] { moveSelectedItem(false); });
    connect(ui->pushButtonMoveDown, &QPushButton::clicked, this, [this] { moveSelectedItem(true); });

    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &FixtureManagerDialog::reloadAll);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &FixtureManagerDialog::showHelp);
    connect(helpButton, &QPushButton::clicked, this, &FixtureManagerDialog::showHelp);
    connect(ui->pushButtonAddFilter, &QPushButton::clicked, this, [this] { editFilter(false); });
    connect(ui->pushButtonEditFilter, &QPushButton::clicked, this, [this] { editFilter(true); });

    connect(ui->pushButtonCalibrateFixture, &QPushButton::clicked, this,
            &FixtureManagerDialog::calibrateSelectedFixture);
    connect(
        &calibrationWatcher, &QFutureWatcher<void>::started, this, [this] { setEnabled(false); }, Qt::DirectConnection);
    connect(&calibrationWatcher, &QFutureWatcher<void>::finished, this, &FixtureManagerDialog::onCalibrationFinished,
            Qt::DirectConnection);

    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*> {
             ui->treeViewGroups, ui->listViewAvailableFixtures2, ui->listViewGroups })
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &FixtureManagerDialog::updateButtons);
    // The candidate for adding to a group comes from the list the inner tab shows.
    connect(ui->tabWidgetFixturesGroups, &QTabWidget::currentChanged, this, &FixtureManagerDialog::updateButtons);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &FixtureManagerDialog::onMainTabChanged,
            Qt::DirectConnection);
    // Searching filters the tree once: the proxy applies the text, sorts the
    // groups that come back in and announces the end, on which the tree is
    // expanded again.
    connect(ui->lineEditSearch, &QLineEdit::textChanged, groupProxy, &FixtureGroupSortFilterProxyModel::setSearchText);

    connect(ui->lineEditFixtureSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { searchFixtures(ui->listViewAvailableFixtures, text); });
    connect(ui->lineEditFixtureSearch2, &QLineEdit::textChanged, this,
            [this](const QString& text) { searchFixtures(ui->listViewAvailableFixtures2, text); });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, &FixtureManagerDialog::focusSearch);
    // Escape empties a search field instead of closing the dialog.
    for (QLineEdit* search : { ui->lineEditFixtureSearch, ui->lineEditFixtureSearch2, ui->lineEditSearch })
        search->installEventFilter(this);
}

void FixtureManagerDialog::showError(const std::exception& exception, const QString& additionalText)
{
    QMessageBox::warning(this, tr("Error.txt"),
                         additionalText + QStringLiteral("\n\n") + tr("Error:.txt")
                             + QString::fromUtf8(exception.what()),
                         QMessageBox::Ok);
}

void FixtureManagerDialog::setWidgetEnabled(QWidget* widget, bool enabled)
{
    if (!widget)
        return;
    auto stored = baseToolTips.constFind(widget);
    if (stored == baseToolTips.cend())
        stored = baseToolTips.insert(widget, widget->toolTip());
    const QString base = stored.value();
    QString toolTip = base;
    bool granted = true;
    const auto permission = widgetPermissions.constFind(widget);
    if (permission != widgetPermissions.cend()) {
        granted = UserControl::instance().isGranted(static_cast<UserControl::Permission>(permission.value()));
        if (!granted) {
            if (!base.isEmpty())
                toolTip += QStringLiteral("\n\n");
            toolTip += tr("Your account lacks permission required for this operation..txt");
        }
    }
    if (!toolTip.isEmpty())
        widget->setToolTip(toolTip);
    widget->setEnabled(enabled && granted);
}

void FixtureManagerDialog::updateButtons()
{
    // Groups are changed only on the whole tree.
    const bool groupsLoaded = groupsReady();
    setWidgetEnabled(ui->pushButtonAddGroup, groupsLoaded);
    for (QWidget* widget :
         { ui->pushButtonAddToGroup, ui->pushButtonMoveDown, ui->pushButtonMoveUp, ui->pushButtonRemoveFromGroup,
           ui->pushButtonDeleteGroup, ui->pushButtonAddFilter, ui->pushButtonEditFilter, ui->pushButtonInspectFixture })
        setWidgetEnabled(widget, false);

    const QModelIndex current =
        ui->treeViewGroups->selectionModel() && groupsLoaded ? ui->treeViewGroups->currentIndex() : QModelIndex();
    const QModelIndex group = groupModel->topLevelIndex(current);
    if (current.isValid() && group.isValid()) {
        if (current.parent().isValid()) {
            for (QWidget* widget : { ui->pushButtonMoveDown, ui->pushButtonMoveUp, ui->pushButtonRemoveFromGroup,
                                     ui->pushButtonAddFilter })
                setWidgetEnabled(widget, true);
            setWidgetEnabled(ui->pushButtonDeleteGroup, false);
            setWidgetEnabled(ui->pushButtonEditFilter,
                             current.sibling(current.row(), 2).data().toString() == QLatin1String("filter"));
            // At the edge of its group a member moves into the neighbouring
            // group, which must exist and must not hold it already.
            const QModelIndex element = groupProxy->mapToSource(current);
            if (current.row() == 0
                && (group.row() == 0
                    || !groupModel->canAddToGroup(element, groupProxy->mapToSource(group.sibling(group.row() - 1, 0)))))
                setWidgetEnabled(ui->pushButtonMoveUp, false);
            if (current.row() == groupProxy->rowCount(group) - 1
                && (group.row() == groupProxy->rowCount() - 1
                    || !groupModel->canAddToGroup(element, groupProxy->mapToSource(group.sibling(group.row() + 1, 0)))))
                setWidgetEnabled(ui->pushButtonMoveDown, false);
        } else {
            for (QWidget* widget : { ui->pushButtonMoveDown, ui->pushButtonMoveUp, ui->pushButtonRemoveFromGroup })
                setWidgetEnabled(widget, false);
            setWidgetEnabled(ui->pushButtonDeleteGroup, true);
            setWidgetEnabled(ui->pushButtonAddFilter, true);
        }
    }

    const QModelIndex target = groupProxy->mapToSource(group);
    const QModelIndexList candidates = groupsLoaded ? groupCandidates() : QModelIndexList();
    setWidgetEnabled(ui->pushButtonAddToGroup,
                     std::any_of(candidates.cbegin(), candidates.cend(), [this, &target](const QModelIndex& candidate) {
                         return groupModel->canAddToGroup(candidate, target);
                     }));
    for (const QModelIndex& candidate : candidates) {
        const QString cycle = groupModel->cycleMessage(candidate, target);
        if (!cycle.isEmpty()) {
            ui->pushButtonAddToGroup->setToolTip(ui->pushButtonAddToGroup->toolTip() + QStringLiteral("\n\n") + cycle);
            break;
        }
    }

    if (!fixtureModel)
        return;
    const QModelIndex fixture = currentFixture();
    const bool isFixture = fixtureModel->isEditableRow(fixture);
    // The calibration script measures the fixture on the machine, so only the
    // loaded fixture can be calibrated.
    const bool isLoaded = isFixture && fixture.row() == loadedFixtureIndex().row();
    bool scriptFound = false;
    try {
        scriptFound = isFixture && FixtureCalibration::canCalibrate(fixtureModel->fixture(fixture));
    } catch (const std::exception&) {
        // The script's path is unknown; the failure has been traced.
    }
    setWidgetEnabled(ui->pushButtonCalibrateFixture, isLoaded && scriptFound);
    QStringList calibrationHindrances;
    if (isFixture && !isLoaded)
        calibrationHindrances << tr("Load the fixture first to calibrate it..txt");
    if (isFixture && !scriptFound)
        calibrationHindrances << tr("The calibration script was not found..txt");
    if (!calibrationHindrances.isEmpty())
        ui->pushButtonCalibrateFixture->setToolTip(ui->pushButtonCalibrateFixture->toolTip() + QStringLiteral("\n\n")
                                                   + calibrationHindrances.join(QStringLiteral("\n")));
    setWidgetEnabled(ui->pushButtonLoadFixture, isFixture);
    setWidgetEnabled(ui->pushButtonDeleteFixture, isFixture);
    setWidgetEnabled(ui->pushButtonInspectFixture, isFixture);
    setWidgetEnabled(ui->pushButtonUnloadFixture, fixtureModel->isEditableRow(loadedFixtureIndex()));
}

void FixtureManagerDialog::onFixtureCurrentChanged(const QModelIndex& listed, const QModelIndex&)
{
    const QModelIndex current = toFixtureModel(listed);
    // Only details read from the host may be written back. Disabled before the mapper moves, the
    // status box loses the focus, and with it stores its choice, while it still shows the row it
    // was chosen for.
    const bool hasDetails = fixtureModel->hasDetails(current);
    setWidgetEnabled(ui->comboBoxStatus, hasDetails);
    setWidgetEnabled(ui->pushButtonImage, hasDetails);
    // Without a current fixture the details show the empty row.
    detailsMapper->setCurrentModelIndex(current.isValid() ? current
                                                          : fixtureModel->index(0, FixtureViewModel::NameColumn));
    const Fixture fixture = fixtureModel->fixture(current);

    QString expirationStyle = QStringLiteral("border : 0px; background-color : transparent;");
    if (fixture.calibrationStatus == 2)
        expirationStyle += QStringLiteral("color : red; font-weight: bold;");
    ui->labelDateExpiration->setStyleSheet(expirationStyle);

    requestFixturePicture(fixture.imagePath);

    const bool isFixture = fixtureModel->isEditableRow(current);
    ui->scrollAreaDetails->setEnabled(isFixture);
    const QString none = QStringLiteral("-");
    if (!isFixture) {
        for (QLabel* label : std::initializer_list<QLabel*> { ui->labelName, ui->labelFactoryId, ui->labelIdentNo,
                                                              ui->labelDateCalibration, ui->labelDateExpiration })
            label->setText(none);
    }
    if (!fixture.calibrationDate.isValid())
        ui->labelDateCalibration->setText(none);
    if (!fixture.expirationDate.isValid())
        ui->labelDateExpiration->setText(none);
    updateButtons();
}

void FixtureManagerDialog::refreshGroupTree()
{
    updateButtons();
    // The tree lays out what it shows at once, so that expanding goes group
    // by group from here on rather than in one layout of the whole tree.
    ui->treeViewGroups->doItemsLayout();
    expandGroupsFrom(0, ++groupTreeRefresh);
}

void FixtureManagerDialog::expandGroupsFrom(int row, int refresh)
{
    QTreeView* tree = ui->treeViewGroups;
    // A search shows every match; without one, the groups the user closed stay closed.
    const bool searching = !ui->lineEditSearch->text().isEmpty();
    QElapsedTimer clock;
    clock.start();
    {
        // Only what the user opens or closes counts as the user's.
        const QSignalBlocker quiet(tree);
        for (; row < groupProxy->rowCount() && clock.nsecsElapsed() < treeSliceNanoseconds; ++row) {
            const QModelIndex group = groupProxy->index(row, 0);
            tree->setExpanded(group, searching || !collapsedGroups.contains(group.sibling(row, 1).data().toString()));
        }
    }
    if (row < groupProxy->rowCount() || clock.nsecsElapsed() >= treeSliceNanoseconds) {
        QTimer::singleShot(0, this, [this, row, refresh] {
            if (refresh == groupTreeRefresh)
                expandGroupsFrom(row, refresh);
        });
        return;
    }
    tree->resizeColumnToContents(0);
}

void FixtureManagerDialog::refreshGroups(const QList<QPersistentModelIndex>& groups)
{
    QTreeView* tree = ui->treeViewGroups;
    int width = tree->columnWidth(0);
    const int indentation = tree->indentation();
    {
        const QSignalBlocker quiet(tree);
        for (const QPersistentModelIndex& changed : groups) {
            const QModelIndex group = groupProxy->mapFromSource(changed);
            if (!group.isValid())
                continue;
            if (!collapsedGroups.contains(group.sibling(group.row(), 1).data().toString()))
                tree->expand(group);
            // The column grows to show the group's rows whole; it shrinks only
            // when the whole tree is laid out again.
            width = std::max(width, tree->sizeHintForIndex(group).width() + indentation);
            for (int member = 0; member < groupProxy->rowCount(group); ++member)
                width = std::max(width,
                                 tree->sizeHintForIndex(groupProxy->index(member, 0, group)).width() + 2 * indentation);
        }
    }
    tree->setColumnWidth(0, width);
    updateButtons();
}

void FixtureManagerDialog::onMainTabChanged(int)
{
    if (ui->tabWidget->currentWidget() != ui->tabFixtureGroups)
        return;
    loadDueGroups();
    UserControl& userControl = UserControl::instance();
    userControl.refresh();
    const auto granted = [&userControl](UserControl::Permission permission) {
        return userControl.isGranted(permission);
    };
    if (std::none_of(std::begin(groupPermissions), std::end(groupPermissions), granted)) {
        updateButtons();
        return;
    }
    // A user logged in automatically may be anybody at the machine; editing
    // groups needs the password, asked again each time the tab is entered.
    if (UAD_IsAutologinUser() == 1 && UAD_VerifyPasswordDlg(userControl.window()) != 1) {
        for (UserControl::Permission permission : groupPermissions)
            userControl.setPermission(permission, false);
    }
    updateButtons();
}

void FixtureManagerDialog::showHelp()
{
    const QString fileName = QStringLiteral("quinmeas.chm");
    QString helpFolder;
    QString language;
    try {
        helpFolder = QString::fromLocal8Bit(Quinteluser_GetAbsolutPath(4, "help", ""));
        language = QString::fromLocal8Bit(Quinteluser_GetLanguage());
    } catch (const char* text) {
        FM_TRACE(2, "The help folder is not known: %s", text ? text : "");
        return;
    }
    while (helpFolder.endsWith(QLatin1Char('\\')) || helpFolder.endsWith(QLatin1Char('/')))
        helpFolder.chop(1);

    QString helpFile;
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
    if (!HtmlHelpA(GetDesktopWindow(), path.constData(), HH_DISPLAY_TOC, 0))
        return;
    HH_AKLINK link {};
    link.cbStruct = sizeof(link);
    link.pszKeywords = "FIXTURE MANAGER";
    link.fIndexOnFail = 1;
    HtmlHelpA(GetDesktopWindow(), path.constData(), HH_KEYWORD_LOOKUP, reinterpret_cast<DWORD_PTR>(&link));
}

void FixtureManagerDialog::reloadAll()
{
    databaseWatcher->markSeen();
    detailsMapper->setCurrentIndex(0);
    try {
        fixtureModel->reload();
    } catch (const std::exception& e) {
        showError(e, tr("The fixtures could not be loaded..txt"));
    }
    loadGroupsSoon();
    updateButtons();
}

// Read beside the fixtures' details, the group tree would take one of the
// cores they are fetched on; it waits for them unless the user wants it now.
void FixtureManagerDialog::loadGroupsSoon()
{
    groupsLoading->show();
    groupsDue = true;
    if (ui->tabWidget->currentWidget() == ui->tabFixtureGroups || !fixtureModel->isLoading())
        loadDueGroups();
}

void FixtureManagerDialog::loadDueGroups()
{
    if (std::exchange(groupsDue, false))
        groupModel->load();
}

bool FixtureManagerDialog::groupsReady() const
{
    return !groupsDue && groupModel->isLoaded();
}

void FixtureManagerDialog::requestFixturePicture(const QString& path)
{
    const int request = ++pictureRequest;
    picturePath = path;
    ui->pushButtonImage->setIcon(QIcon());
    ui->pushButtonImage->setText(QString());
    if (path.isEmpty()) {
        showFixturePicture(FixturePicture());
        return;
    }
    const QSize bounds = imageSizeFor(ui->pushButtonImage->size()) * ui->pushButtonImage->devicePixelRatioF();
    auto* watcher = new QFutureWatcher<FixturePicture>(this);
    connect(watcher, &QFutureWatcher<FixturePicture>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request == pictureRequest && !watcher->isCanceled())
            showFixturePicture(watcher->result());
    });
    watcher->setFuture(runInPool([path, bounds] { return readFixturePicture(path, bounds); }));
}

void FixtureManagerDialog::showFixturePicture(const FixturePicture& picture)
{
    pictureReducedTo = picture.outcome == FixturePicture::Outcome::Read && picture.image.size() != picture.fullSize
        ? picture.image.size()
        : QSize();
    switch (picture.outcome) {
    case FixturePicture::Outcome::Read:
        ui->pushButtonImage->setText(QString());
        ui->pushButtonImage->setIcon(QIcon(QPixmap::fromImage(picture.image)));
        ui->pushButtonImage->setIconSize(imageSizeFor(ui->pushButtonImage->size()));
        break;
    case FixturePicture::Outcome::TooLarge:
        ui->pushButtonImage->setText(tr("picture too large.txt"));
        ui->pushButtonImage->setIcon(QIcon());
        break;
    case FixturePicture::Outcome::Unreadable:
        ui->pushButtonImage->setText(tr("No image selected.\nClick this button to select an image.txt"));
        ui->pushButtonImage->setIcon(QIcon());
        break;
    }
}

bool FixtureManagerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->pushButtonImage && event->type() == QEvent::Resize) {
        const QSize iconSize = imageSizeFor(static_cast<QResizeEvent*>(event)->size());
        ui->pushButtonImage->setIconSize(iconSize);
        // A picture read smaller than it is is read again when the button grows.
        if (pictureReducedTo.isValid() && iconSize.width() > pictureReducedTo.width()
            && iconSize.height() > pictureReducedTo.height())
            requestFixturePicture(picturePath);
    }
    if (watched == ui->treeViewGroups->viewport() && handleDropOnTree(event))
        return true;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        if (auto* search = qobject_cast<QLineEdit*>(watched)) {
            search->clear();
            return true;
        }
    }
    return QtQuintelRuntimeDialog::eventFilter(watched, event);
}

void FixtureManagerDialog::done(int result)
{
    const QString file = settingsFile();
    if (!file.isEmpty())
        QSettings(file, QSettings::IniFormat).setValue(geometryKey, saveGeometry());
    QtQuintelRuntimeDialog::done(result);
}

void FixtureManagerDialog::showEvent(QShowEvent* event)
{
    // Restored when first shown, after the launch has centred the dialog.
    if (!geometryRestored) {
        geometryRestored = true;
        const QString file = settingsFile();
        if (!file.isEmpty())
            restoreGeometry(QSettings(file, QSettings::IniFormat).value(geometryKey).toByteArray());
    }
    QtQuintelRuntimeDialog::showEvent(event);
}

QString FixtureManagerDialog::settingsFile() const
{
    try {
        return QString::fromLocal8Bit(Quinteluser_GetAbsolutPath(4, "FixtureManager.ini", ""));
    } catch (const char* text) {
        FM_TRACE(2, "The user folder is not known: %s", text ? text : "");
        return QString();
    }
}

void FixtureManagerDialog::loadSelectedFixture()
{
    try {
        fixtureModel->loadFixture(currentFixture());
    } catch (const std::exception& e) {
        showError(e, tr("The fixture could not be loaded..txt"));
    }
}

void FixtureManagerDialog::unloadFixture()
{
    try {
        fixtureModel->unloadFixture();
    } catch (const std::exception& e) {
        showError(e, tr("The fixture could be unloaded..txt"));
    }
}

void FixtureManagerDialog::calibrateSelectedFixture()
{
    if (!fixtureSelection)
        return;
    const QModelIndex current = currentFixture();
    if (!fixtureModel->isEditableRow(current) || current.row() != loadedFixtureIndex().row())
        return;
    // The record is read here, in the thread that owns the model; the task
    // works on its own copy and never touches the dialog, which may be closed
    // before the script ends.
    const Fixture fixture = fixtureModel->fixture(current);
    calibrationWatcher.setFuture(runInPool([fixture] { FixtureCalibration::calibrate(fixture); }));
}

void FixtureManagerDialog::onCalibrationFinished()
{
    setEnabled(true);
    try {
        calibrationWatcher.waitForFinished();
    } catch (const QUnhandledException&) {
        showError(std::runtime_error(tr("An unknown error occurred..txt").toStdString()),
                  tr("Calibration failed..txt"));
        return;
    } catch (const std::exception& e) {
        showError(e, tr("Calibration failed..txt"));
        return;
    }
    // The script has calibrated whatever is on the machine.
    const QModelIndex loaded = loadedFixtureIndex();
    if (fixtureModel->isEditableRow(loaded))
        fixtureModel->refreshFixture(loaded);
}

void FixtureManagerDialog::addFixture()
{
    detailsMapper->setCurrentIndex(0);
    try {
        fixtureModel->addFixture();
    } catch (const std::exception& e) {
        showError(e, tr("The fixture could not be created..txt"));
    }
}

void FixtureManagerDialog::deleteSelectedFixture()
{
    const QPersistentModelIndex current = currentFixture();
    if (!current.isValid())
        return;
    if (!confirmDeletion(
            tr("Please confirm the deletion of fixture \"%1\"..txt").arg(current.data(Qt::DisplayRole).toString())))
        return;
    fixtureModel->deleteFixture(current);
}

void FixtureManagerDialog::changeFixtureImage()
{
    if (UAD_IsAutologinUser() == 1 && UAD_VerifyPasswordDlg(UserControl::instance().window()) != 1)
        return;
    const QPersistentModelIndex current = currentFixture();
    const Fixture fixture = fixtureModel->fixture(current);
    ImageDialog imageDialog(fixture.imagePath, this);
    if (imageDialog.exec() != QDialog::Accepted)
        return;
    // Another user or program may have deleted the fixture while the picture was chosen.
    if (!current.isValid()) {
        fixtureModel->reportIfDeleted(fixture.name,
                                      FixtureViewModel::tr("The fixture information could not be updated..txt"));
        return;
    }
    fixtureModel->setFixtureImage(current, imageDialog.filename());
    if (!current.isValid())
        return;
    fixtureSelection->clearCurrentIndex();
    fixtureSelection->setCurrentIndex(fixtureProxy->mapFromSource(current), QItemSelectionModel::ClearAndSelect);
}

void FixtureManagerDialog::inspectSelectedFixture()
{
    showInspection(fixtureModel->fixture(currentFixture()).uuid);
}

void FixtureManagerDialog::showItemStructureMenu(const QPoint& position, const QString& id)
{
    execStructureMenu(position, [this, id] { showInspection(id); });
}

void FixtureManagerDialog::execStructureMenu(const QPoint& position, const std::function<void()>& inspect)
{
    QMenu menu(this);
    QAction* showStructure =
        menu.addAction(resourceIcon(QStringLiteral(":/symbols/inspect")), tr("Show item structure.txt"));
    showStructure->setShortcut(QKeySequence());
    connect(showStructure, &QAction::triggered, this, inspect);
    menu.exec(position);
}

void FixtureManagerDialog::addGroup()
{
    QInputDialog prompt(this, Qt::Window);
    prompt.setWindowTitle(tr("Please enter a name for the new group.txt"));
    prompt.setLabelText(tr("Group name:.txt"));
    prompt.setTextEchoMode(QLineEdit::Normal);
    // The title says what to do and is longer than the field: the window is
    // made wide enough for the title bar to show it whole, beside the bar's
    // icon and buttons.
    const int titleWidth = prompt.fontMetrics().horizontalAdvance(prompt.windowTitle())
        + 4 * prompt.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    prompt.resize(prompt.sizeHint().expandedTo(QSize(titleWidth, 0)));
    if (prompt.exec() != QDialog::Accepted)
        return;
    const QString name = prompt.textValue();
    if (name.isEmpty())
        return;
    try {
        groupModel->insertGroup(name);
    } catch (const std::exception& e) {
        showError(e, tr("The group could not be created..txt"));
        return;
    }
    // The new group is the last row; sorted, it takes its place by name.
    groupProxy->invalidate();
    selectInTree({ groupModel->index(groupModel->rowCount() - 1, 0) });
}

void FixtureManagerDialog::deleteSelectedGroup()
{
    const QModelIndex group = groupModel->topLevelIndex(groupProxy->mapToSource(ui->treeViewGroups->currentIndex()));
    if (!group.isValid())
        return;
    if (!confirmDeletion(
            tr("Please confirm the deletion of group \"%1\"..txt").arg(group.data(Qt::DisplayRole).toString())))
        return;
    removeKeepingPlace(group, tr("The group could not be deleted..txt"));
}

void FixtureManagerDialog::addSelectedItemToGroup()
{
    const QModelIndex target = groupProxy->mapToSource(ui->treeViewGroups->currentIndex());
    QModelIndexList candidates = groupCandidates();
    if (!target.isValid() || candidates.isEmpty()) {
        updateButtons();
        return;
    }
    // Of several, those the group holds already are left out; a refusal is
    // reported only when nothing else is left.
    QModelIndexList addable;
    for (const QModelIndex& candidate : qAsConst(candidates)) {
        if (groupModel->canAddToGroup(candidate, target))
            addable << candidate;
    }
    if (!addable.isEmpty())
        candidates = addable;
    QStringList ids;
    for (const QModelIndex& candidate : qAsConst(candidates)) {
        const QString id =
            candidate.model() == groupModel ? groupModel->groupIdOf(candidate) : fixtureModel->fixture(candidate).uuid;
        if (!id.isEmpty())
            ids << id;
    }
    addToGroup(ids, target);
}

void FixtureManagerDialog::addToGroup(const QStringList& ids, const QModelIndex& target)
{
    QModelIndexList members;
    if (!ids.isEmpty()) {
        try {
            const auto invalidGroup = [] {
                return std::runtime_error(tr("Invalid group index..txt").toUtf8().toStdString());
            };
            const QModelIndex group = groupModel->topLevelIndex(target);
            if (!group.isValid())
                throw invalidGroup();
            const QString groupId = group.sibling(group.row(), 1).data().toString();
            const QVector<int> positions = groupModel->addItemsToGroup(groupId, QStringLiteral("id"), ids);
            if (std::any_of(positions.cbegin(), positions.cend(), [](int position) { return position < 0; }))
                throw invalidGroup();
            groupModel->reloadGroup(group);
            for (int position : positions)
                members << groupModel->memberIndex(group, position);
        } catch (const std::exception& e) {
            showError(e, tr("The item could not be added to the group..txt"));
        }
    }
    selectInTree(members);
    updateButtons();
}

void FixtureManagerDialog::selectInTree(const QModelIndexList& items)
{
    QItemSelectionModel* selection = ui->treeViewGroups->selectionModel();
    if (!selection)
        return;
    bool hidden = false;
    for (const QModelIndex& item : items) {
        groupProxy->showRegardless(item);
        hidden = hidden || !groupProxy->mapFromSource(item).isValid();
    }
    if (hidden)
        groupProxy->invalidate();
    QItemSelection rows;
    QModelIndex last;
    for (const QModelIndex& item : items) {
        last = groupProxy->mapFromSource(item);
        rows.select(last, last.sibling(last.row(), 2));
    }
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(last, QItemSelectionModel::Select);
    if (last.isValid()) {
        ui->treeViewGroups->expand(last.parent());
        ui->treeViewGroups->scrollTo(last);
    }
}

bool FixtureManagerDialog::handleDropOnTree(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave)
        dropHighlight->hide();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QString mimeType = FixtureSortFilterProxyModel::uuidsMimeType();
    // The same right as the add-to-group button, and the whole tree.
    if (!drop->mimeData()->hasFormat(mimeType) || !UserControl::instance().isGranted(UserControl::EditGroup)
        || !groupsReady()) {
        drop->ignore();
        return true;
    }
    QTreeView* tree = ui->treeViewGroups;
    QModelIndex shownGroup = tree->indexAt(drop->pos());
    while (shownGroup.parent().isValid())
        shownGroup = shownGroup.parent();
    const QModelIndex group = groupProxy->mapToSource(shownGroup);
    QStringList ids;
    const QStringList dragged =
        QString::fromUtf8(drop->mimeData()->data(mimeType)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : dragged) {
        if (groupModel->canAddFixtureToGroup(id, group))
            ids << id;
    }

    if (type == QEvent::Drop) {
        dropHighlight->hide();
        if (ids.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Not inside the drop: the drag has to end before an error box may open.
        QTimer::singleShot(0, this, [this, ids, target = QPersistentModelIndex(group)] { addToGroup(ids, target); });
        return true;
    }

    // Near its edges the tree scrolls, so that every group can be reached.
    const int edge = tree->viewport()->height() / 10;
    QScrollBar* scrollBar = tree->verticalScrollBar();
    if (drop->pos().y() < edge)
        scrollBar->setValue(scrollBar->value() - scrollBar->singleStep());
    else if (drop->pos().y() > tree->viewport()->height() - edge)
        scrollBar->setValue(scrollBar->value() + scrollBar->singleStep());

    if (ids.isEmpty()) {
        dropHighlight->hide();
    } else {
        // The group with its members.
        QRect area = tree->visualRect(shownGroup);
        const int members = groupProxy->rowCount(shownGroup);
        if (members > 0 && tree->isExpanded(shownGroup))
            area = area.united(tree->visualRect(groupProxy->index(members - 1, 0, shownGroup)));
        dropHighlight->setGeometry(0, area.top(), tree->viewport()->width(), area.height());
        dropHighlight->show();
    }
    // Entering is allowed anywhere, so that the moves that follow are seen.
    if (!ids.isEmpty() || type == QEvent::DragEnter)
        drop->acceptProposedAction();
    else
        drop->ignore();
    return true;
}

void FixtureManagerDialog::removeSelectedItemFromGroup()
{
    if (!ui->treeViewGroups->selectionModel())
        return;
    removeKeepingPlace(groupProxy->mapToSource(ui->treeViewGroups->currentIndex()),
                       tr("The item could not be removed from the group..txt"));
}

void FixtureManagerDialog::removeKeepingPlace(const QModelIndex& item, const QString& failureText)
{
    if (!item.isValid())
        return;
    QTreeView* tree = ui->treeViewGroups;
    const int scrolled = tree->verticalScrollBar()->value();
    const QString groupId = item.parent().isValid() ? groupModel->groupIdOf(item) : QString();
    const int row = groupProxy->mapFromSource(item).row();
    try {
        groupModel->removeItem(item);
    } catch (const std::exception& e) {
        showError(e, failureText);
        return;
    }
    // Select what took the place of the item.
    QModelIndex parent;
    if (!groupId.isEmpty()) {
        const QModelIndexList groups =
            groupProxy->match(groupProxy->index(0, 1), Qt::DisplayRole, groupId, 1, Qt::MatchExactly);
        parent = groups.isEmpty() ? QModelIndex() : groups.constFirst().siblingAtColumn(0);
    }
    const int rows = groupProxy->rowCount(parent);
    const QModelIndex next = rows > 0 ? groupProxy->index(std::min(row, rows - 1), 0, parent) : parent;
    if (next.isValid())
        tree->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->verticalScrollBar()->setValue(scrolled);
}

void FixtureManagerDialog::moveSelectedItem(bool down)
{
    QItemSelectionModel* selection = ui->treeViewGroups->selectionModel();
    if (!selection)
        return;
    try {
        selection->setCurrentIndex(groupProxy->moveItem(selection->currentIndex(), down),
                                   QItemSelectionModel::ClearAndSelect);
    } catch (const std::exception& e) {
        showError(e, tr("The item could not be moved..txt"));
    }
}

void FixtureManagerDialog::editFilter(bool edit)
{
    if (!ui->treeViewGroups->selectionModel())
        return;
    // The filter dialog runs an event loop, in which the tree may be rebuilt.
    const QPersistentModelIndex item = groupProxy->mapToSource(ui->treeViewGroups->currentIndex());
    FixtureGroupModel::Member filter;
    if (edit) {
        try {
            filter = FixtureGroupModel::itemMember(item);
        } catch (const std::exception& e) {
            showError(e, tr("Could not edit filter..txt"));
            return;
        }
    }

    QStringList names;
    QStringList identNumbers;
    for (int row = 0; row < fixtureModel->rowCount(); ++row) {
        names << fixtureModel->index(row, FixtureViewModel::NameColumn).data().toString();
        identNumbers << fixtureModel->index(row, FixtureViewModel::IdentNumberColumn).data().toString();
    }
    AddFilterDialog filterDialog(this, filter);
    filterDialog.setNameProposals(names);
    filterDialog.setIdentNumberProposals(identNumbers);
    if (filterDialog.exec() != QDialog::Accepted)
        return;
    filter = filterDialog.filter();

    if (edit) {
        try {
            groupModel->replaceFilter(item, filter);
        } catch (const std::exception& e) {
            showError(e, tr("Could not edit filter..txt"));
        }
        return;
    }
    const QModelIndex group = groupModel->topLevelIndex(item);
    const QString groupId = group.sibling(group.row(), 1).data().toString();
    if (!group.isValid() || groupId.isEmpty())
        return;
    try {
        const int position = groupModel->addItemToGroup(groupId, QString::fromLocal8Bit(filter.first.c_str()),
                                                        QString::fromLocal8Bit(filter.second.c_str()));
        groupModel->reloadGroup(group);
        selectInTree({ groupModel->memberIndex(group, position) });
    } catch (const std::exception& e) {
        showError(e, tr("Could not add filter..txt"));
    }
}

void FixtureManagerDialog::showFixtureStructureMenu(QAbstractItemView* view, const QPoint& position)
{
    const QModelIndex index = view->indexAt(position);
    if (!index.isValid())
        return;
    showItemStructureMenu(view->viewport()->mapToGlobal(position), fixtureModel->fixture(toFixtureModel(index)).uuid);
}

void FixtureManagerDialog::showGroupStructureMenu(QAbstractItemView* view, const QPoint& position)
{
    const QModelIndex index = view->indexAt(position);
    if (!index.isValid())
        return;
    const QPoint globalPosition = view->viewport()->mapToGlobal(position);
    // A filter is no element of its own: its structure is the elements it selects.
    if (FixtureGroupModel::itemType(index) == FixtureGroupModel::FilterItem) {
        const FixtureGroupModel::Member filter = FixtureGroupModel::itemMember(index);
        execStructureMenu(globalPosition, [this, filter] { showInspection(filter.first, filter.second); });
        return;
    }
    showItemStructureMenu(globalPosition, index.sibling(index.row(), 1).data().toString());
}

template<typename... Source>
void FixtureManagerDialog::showInspection(const Source&... source)
{
    const QString failure = tr("The item structure could not be shown..txt");
    try {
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
    return QMessageBox::question(this, tr("Confirmation required.txt"), question, tr("Delete.txt"), tr("Cancel.txt"),
                                 QString(), 1, 1)
        == 0;
}

QModelIndexList FixtureManagerDialog::groupCandidates() const
{
    QModelIndexList candidates;
    if (ui->tabWidgetFixturesGroups->currentWidget() == ui->tabAvailableFixtures) {
        QListView* list = ui->listViewAvailableFixtures2;
        // The list shows one column of the fixture model's fourteen.
        QModelIndexList listed = list->selectionModel()->selectedIndexes();
        if (listed.isEmpty() && list->currentIndex().isValid())
            listed << list->currentIndex();
        std::sort(listed.begin(), listed.end());
        for (const QModelIndex& index : qAsConst(listed))
            candidates << toFixtureModel(index);
    } else if (ui->tabWidgetFixturesGroups->currentWidget() == ui->tabGroups) {
        const QModelIndex group = groupProxy->mapToSource(ui->listViewGroups->currentIndex());
        if (group.isValid())
            candidates << group;
    }
    return candidates;
}

QModelIndex FixtureManagerDialog::loadedFixtureIndex() const
{
    // The loaded-fixture box follows every loaded index the model announces,
    // and its row moves with the rows just as the model's own index does.
    return fixtureModel->index(loadedFixtureMapper->currentIndex(), FixtureViewModel::NameColumn);
}

QModelIndex FixtureManagerDialog::currentFixture() const
{
    return fixtureSelection ? toFixtureModel(fixtureSelection->currentIndex()) : QModelIndex();
}

QModelIndex FixtureManagerDialog::toFixtureModel(const QModelIndex& listed) const
{
    for (const FixtureSortFilterProxyModel* proxy : { fixtureProxy, fixtureProxy2 }) {
        if (listed.model() == proxy)
            return proxy->mapToSource(listed);
    }
    return QModelIndex();
}

void FixtureManagerDialog::searchFixtures(QListView* view, const QString& text)
{
    auto* proxy = static_cast<FixtureSortFilterProxyModel*>(view->model());
    const QPersistentModelIndex current = proxy->mapToSource(view->currentIndex());
    proxy->setSearchText(text);
    QModelIndex shown = proxy->mapFromSource(current);
    if (!shown.isValid())
        shown = proxy->index(0, FixtureViewModel::NameColumn);
    if (shown != view->currentIndex())
        view->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(shown);
}

void FixtureManagerDialog::focusSearch()
{
    QLineEdit* search = ui->lineEditSearch;
    if (ui->tabWidget->currentWidget() == ui->tabFixtures)
        search = ui->lineEditFixtureSearch;
    else if (ui->tabAvailableFixtures->isAncestorOf(focusWidget()))
        search = ui->lineEditFixtureSearch2;
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
}
