#include "GroupsPage.h"
#include "ui_FixtureManagerDialog.h"

#include "AddFilterDialog.h"
#include "FixtureGroupSortFilterProxyModel.h"
#include "FixtureGroupViewModel.h"
#include "FixtureListViewDelegate.h"
#include "FixtureSortFilterProxyModel.h"
#include "FixtureViewModel.h"
#include "GroupTreeDropArea.h"
#include "GroupTreeExpansion.h"
#include "PageSupport.h"
#include "QuintelQt.h"
#include "ResourceIcon.h"
#include "Uad.h"
#include "UserFacingError.h"
#include "ViewNotice.h"

#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace {

const UserControl::Permission groupPermissions[] = { UserControl::AddGroup, UserControl::DeleteGroup,
                                                     UserControl::EditGroup };

} // namespace

GroupsPage::GroupsPage(Ui::FixtureManagerDialog& ui, FixtureViewModel* fixtureModel, FixtureGroupModel* groupModel,
                       PageSupport& support, QWidget* dialog)
    : QObject(dialog)
    , ui(ui)
    , fixtureModel(fixtureModel)
    , groupModel(groupModel)
    , support(support)
    , dialog(dialog)
{
    setUpIcons();
    setUpKeyboard();
    gateWidgets();
    setUpViews();
    connectSignals();
    loadGroupsSoon();
    refreshGroupTree();
}

void GroupsPage::setUpIcons()
{
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        { ui.pushButtonAddToGroup, ":/symbols/arrow_right" },
        { ui.pushButtonRemoveFromGroup, ":/symbols/arrow_left_red" },
        { ui.pushButtonAddGroup, ":/images/fixture_group_add" },
        { ui.pushButtonDeleteGroup, ":/images/fixture_group_delete" },
        { ui.pushButtonAddFilter, ":/symbols/filter_add" },
        { ui.pushButtonEditFilter, ":/symbols/filter_edit" },
        { ui.pushButtonMoveUp, ":/symbols/arrow_up" },
        { ui.pushButtonMoveDown, ":/symbols/arrow_down" },
    };
    for (const auto& [button, path] : buttons)
        button->setIcon(resourceIcon(QString::fromLatin1(path)));
}

void GroupsPage::setUpKeyboard()
{
    // The keys act through the buttons, which are enabled only where the
    // selection and the user's rights allow.
    auto* deleteFromTree = new QShortcut(QKeySequence::Delete, ui.treeViewGroups, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteFromTree, &QShortcut::activated, this, [this] {
        const bool member = ui.treeViewGroups->currentIndex().parent().isValid();
        (member ? ui.pushButtonRemoveFromGroup : ui.pushButtonDeleteGroup)->click();
    });
    renameGroupAction = new QAction(tr("Rename group....txt"), ui.treeViewGroups);
    renameGroupAction->setShortcut(QKeySequence(Qt::Key_F2));
    renameGroupAction->setShortcutContext(Qt::WidgetShortcut);
    ui.treeViewGroups->addAction(renameGroupAction);
    connect(renameGroupAction, &QAction::triggered, this, &GroupsPage::renameSelectedGroup);
    // Double-clicking a group names it anew; its arrow and the keys still open and close it.
    ui.treeViewGroups->setExpandsOnDoubleClick(false);
    connect(ui.treeViewGroups, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.parent().isValid())
            renameGroupAction->trigger();
    });
    QShortcut* insert = support.tabShortcut(QKeySequence(Qt::Key_Insert), ui.tabFixtureGroups, ui.pushButtonAddGroup);
    support.nameShortcuts(ui.pushButtonAddGroup, { insert->key() });
    support.nameShortcuts(ui.pushButtonAddToGroup, { ui.pushButtonAddToGroup->shortcut() });
    for (QWidget* button : { ui.pushButtonRemoveFromGroup, ui.pushButtonDeleteGroup })
        support.nameShortcuts(button, { deleteFromTree->key() });
}

void GroupsPage::gateWidgets()
{
    const std::pair<QWidget*, UserControl::Permission> gates[] = {
        { ui.pushButtonAddGroup, UserControl::AddGroup },    { ui.pushButtonDeleteGroup, UserControl::DeleteGroup },
        { ui.pushButtonAddToGroup, UserControl::EditGroup }, { ui.pushButtonRemoveFromGroup, UserControl::EditGroup },
        { ui.pushButtonMoveDown, UserControl::EditGroup },   { ui.pushButtonMoveUp, UserControl::EditGroup },
        { ui.pushButtonAddFilter, UserControl::EditGroup },  { ui.pushButtonEditFilter, UserControl::EditGroup },
    };
    for (const auto& [widget, permission] : gates)
        support.gate(widget, permission);
}

void GroupsPage::setUpViews()
{
    fixtureProxy = new FixtureSortFilterProxyModel(this);
    fixtureProxy->setSourceModel(fixtureModel);
    QListView* fixtures = ui.listViewAvailableFixtures2;
    fixtures->setModel(fixtureProxy);
    fixtures->setContextMenuPolicy(Qt::CustomContextMenu);
    fixtures->setItemDelegate(
        new FixtureListViewDelegate(new FixtureListViewDelegateWidgetMinimal(fixtureProxy), dialog));
    // Several fixtures are added to a group at once, by the button or by
    // dragging them onto the group.
    fixtures->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fixtures->setDragDropMode(QAbstractItemView::DragOnly);

    groupProxy = new FixtureGroupSortFilterProxyModel(this);
    groupProxy->setSourceModel(groupModel);
    groupProxy->setDynamicSortFilter(false);
    groupProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    groupProxy->sort(0, Qt::AscendingOrder);
    // The groups offered for adding to a group are all of them, whatever the tree's search:
    // the group to add is rarely one the tree is narrowed to.
    groupListProxy = new FixtureGroupSortFilterProxyModel(this);
    groupListProxy->setSourceModel(groupModel);
    groupListProxy->sort(0, Qt::AscendingOrder);
    ui.listViewGroups->setModel(groupListProxy);
    ui.listViewGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    QTreeView* tree = ui.treeViewGroups;
    tree->setModel(groupProxy);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every row has one line of text and an icon of the same size; rows of
    // one height spare the tree asking each row for its height.
    tree->setUniformRowHeights(true);
    tree->setHeaderHidden(true);
    // The tree shows the names alone: the other columns say what a row is (uuid, type) or
    // stay empty, and a row made current in one of them would be an empty cell. The header
    // shows new columns, or those of a reset model, again.
    const auto showNamesAlone = [this, tree] {
        for (int column = 1; column < groupProxy->columnCount(); ++column)
            tree->hideColumn(column);
    };
    connect(groupProxy, &QAbstractItemModel::columnsInserted, this, showNamesAlone);
    connect(groupProxy, &QAbstractItemModel::modelReset, this, showNamesAlone);
    showNamesAlone();
    expansion = new GroupTreeExpansion(tree, groupProxy, ui.lineEditSearch);
    // The fixtures tab is usable at once; the group tree follows in the background and its tab
    // says so until it is there.
    groupsLoading = new ViewNotice(QStringLiteral("labelGroupsLoading"), tree);
    groupsLoading->setText(tr("Loading the fixture groups....txt"));
    groupsNoMatch = new ViewNotice(QStringLiteral("labelGroupsNoMatch"), tree);
    // The same right as the add-to-group button, and the whole tree.
    new GroupTreeDropArea(
        tree, groupProxy, groupModel,
        [this] { return UserControl::instance().isGranted(UserControl::EditGroup) && groupsReady(); },
        [this](const QStringList& ids, const QPersistentModelIndex& group) { addToGroup(ids, group); });
}

void GroupsPage::connectSignals()
{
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
        if (!groups.isEmpty() && ui.lineEditSearch->text().isEmpty()) {
            expansion->refreshGroups(groups);
            updateButtons();
            return;
        }
        groupProxy->invalidate();
        refreshGroupTree();
    });
    connect(groupModel, &FixtureGroupModel::loaded, this, [this] {
        showLoading(false);
        refreshGroupTree();
    });
    connect(groupModel, &FixtureGroupModel::loadFailed, this, [this](const std::exception& e) {
        support.showError(e, tr("The fixture groups could not be loaded..txt"));
    });
    connect(groupProxy, &FixtureGroupSortFilterProxyModel::filteringDone, this, &GroupsPage::refreshGroupTree);
    connect(groupProxy, &QAbstractItemModel::rowsInserted, this, &GroupsPage::showWhetherAnythingMatches);
    connect(groupProxy, &QAbstractItemModel::rowsRemoved, this, &GroupsPage::showWhetherAnythingMatches);
    connect(groupProxy, &QAbstractItemModel::modelReset, this, &GroupsPage::showWhetherAnythingMatches);
    connect(groupProxy, &QAbstractItemModel::layoutChanged, this, &GroupsPage::showWhetherAnythingMatches);
    connect(ui.treeViewGroups->header(), &QHeaderView::sortIndicatorChanged, this, &GroupsPage::updateButtons);
    connect(fixtureModel, &QAbstractItemModel::dataChanged, groupModel, &FixtureGroupModel::updateFixtureItem);
    connect(fixtureModel, &FixtureViewModel::fixturesLoaded, this, &GroupsPage::loadDueGroups);
    // A deleted fixture leaves the groups that listed it, which are read again. A tree still to
    // be read will show the fixture gone; one being read, or a fixture whose details (and so
    // its uuid) had not come, is read whole.
    connect(fixtureModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    removedFixtureIds << fixtureModel->fixture(fixtureModel->index(row, 0)).uuid;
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
            support.showError(e, tr("The fixture groups could not be loaded..txt"));
        }
    });

    connect(ui.pushButtonDeleteGroup, &QPushButton::clicked, this, &GroupsPage::deleteSelectedGroup);
    connect(ui.pushButtonAddGroup, &QPushButton::clicked, this, &GroupsPage::addGroup);
    // Its "Ctrl+R" is also the shortcut of the add-fixture button; each button
    // takes it only while its own tab is shown.
    connect(ui.pushButtonAddToGroup, &QPushButton::clicked, this, &GroupsPage::addSelectedItemToGroup);
    connect(ui.pushButtonRemoveFromGroup, &QPushButton::clicked, this, &GroupsPage::removeSelectedItemFromGroup);
    connect(ui.pushButtonMoveUp, &QPushButton::clicked, this, [this] { moveSelectedItem(false); });
    connect(ui.pushButtonMoveDown, &QPushButton::clicked, this, [this] { moveSelectedItem(true); });
    connect(ui.pushButtonAddFilter, &QPushButton::clicked, this, [this] { editFilter(false); });
    connect(ui.pushButtonEditFilter, &QPushButton::clicked, this, [this] { editFilter(true); });

    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*> { ui.listViewAvailableFixtures2,
                                                                               ui.treeViewGroups, ui.listViewGroups })
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& position) { showStructureMenu(view, position); });
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*> {
             ui.treeViewGroups, ui.listViewAvailableFixtures2, ui.listViewGroups })
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &GroupsPage::updateButtons);
    // The candidate for adding to a group comes from the list the inner tab shows.
    connect(ui.tabWidgetFixturesGroups, &QTabWidget::currentChanged, this, &GroupsPage::updateButtons);
    // Searching filters the tree once: the proxy applies the text, sorts the
    // groups that come back in and announces the end, on which the tree is
    // expanded again.
    connect(ui.lineEditSearch, &QLineEdit::textChanged, groupProxy, &FixtureGroupSortFilterProxyModel::setSearchText);
    connect(ui.lineEditFixtureSearch2, &QLineEdit::textChanged, ui.listViewAvailableFixtures2,
            &FixtureListView::search);
}

void GroupsPage::updateButtons()
{
    // Groups are changed only on the whole tree.
    const bool groupsLoaded = groupsReady();
    support.setWidgetEnabled(ui.pushButtonAddGroup, groupsLoaded);
    for (QWidget* widget :
         { ui.pushButtonAddToGroup, ui.pushButtonMoveDown, ui.pushButtonMoveUp, ui.pushButtonRemoveFromGroup,
           ui.pushButtonDeleteGroup, ui.pushButtonAddFilter, ui.pushButtonEditFilter })
        support.setWidgetEnabled(widget, false);

    const QModelIndex current = groupsLoaded ? ui.treeViewGroups->currentIndex() : QModelIndex();
    const QModelIndex group = groupModel->topLevelIndex(current);
    renameGroupAction->setEnabled(current.isValid() && !current.parent().isValid()
                                  && UserControl::instance().isGranted(UserControl::EditGroup));
    if (current.isValid() && group.isValid()) {
        if (current.parent().isValid()) {
            for (QWidget* widget :
                 { ui.pushButtonMoveDown, ui.pushButtonMoveUp, ui.pushButtonRemoveFromGroup, ui.pushButtonAddFilter })
                support.setWidgetEnabled(widget, true);
            support.setWidgetEnabled(ui.pushButtonDeleteGroup, false);
            support.setWidgetEnabled(ui.pushButtonEditFilter,
                                     current.sibling(current.row(), 2).data().toString() == QLatin1String("filter"));
            // At the edge of its group a member moves into the neighbouring
            // group, which must exist and must not hold it already; the button
            // says where the member goes.
            const QModelIndex element = groupProxy->mapToSource(current);
            const auto edge = [&](QPushButton* button, bool atEdge, int neighbourRow) {
                if (!atEdge)
                    return;
                const QModelIndex neighbour = group.sibling(neighbourRow, 0);
                if (!neighbour.isValid() || !groupModel->canAddToGroup(element, groupProxy->mapToSource(neighbour))) {
                    support.setWidgetEnabled(button, false);
                    return;
                }
                button->setToolTip(button->toolTip() + QStringLiteral("\n\n")
                                   + tr("Move into group \"%1\".txt").arg(neighbour.data().toString()));
            };
            edge(ui.pushButtonMoveUp, current.row() == 0, group.row() - 1);
            edge(ui.pushButtonMoveDown, current.row() == groupProxy->rowCount(group) - 1, group.row() + 1);
        } else {
            for (QWidget* widget : { ui.pushButtonMoveDown, ui.pushButtonMoveUp, ui.pushButtonRemoveFromGroup })
                support.setWidgetEnabled(widget, false);
            support.setWidgetEnabled(ui.pushButtonDeleteGroup, true);
            support.setWidgetEnabled(ui.pushButtonAddFilter, true);
        }
    }

    const QModelIndex target = groupProxy->mapToSource(group);
    const QModelIndexList candidates = groupsLoaded ? groupCandidates() : QModelIndexList();
    const bool addable =
        std::any_of(candidates.cbegin(), candidates.cend(), [this, &target](const QModelIndex& candidate) {
            return groupModel->canAddToGroup(candidate, target);
        });
    support.setWidgetEnabled(ui.pushButtonAddToGroup, addable);
    // A button held back by the selection says why.
    QString why;
    for (const QModelIndex& candidate : candidates) {
        why = groupModel->cycleMessage(candidate, target);
        if (!why.isEmpty())
            break;
    }
    if (why.isEmpty() && !addable && target.isValid() && !candidates.isEmpty() && !candidates.contains(target))
        why = FixtureGroupModel::tr("The group already contains this item..txt");
    if (!why.isEmpty())
        ui.pushButtonAddToGroup->setToolTip(ui.pushButtonAddToGroup->toolTip() + QStringLiteral("\n\n") + why);
}

void GroupsPage::refreshGroupTree()
{
    updateButtons();
    expansion->refresh();
}

void GroupsPage::enter()
{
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

// Read beside the fixtures' details, the group tree would take one of the
// cores they are fetched on; it waits for them unless the user wants it now.
void GroupsPage::loadGroupsSoon()
{
    showLoading(true);
    groupsDue = true;
    if (ui.tabWidget->currentWidget() == ui.tabFixtureGroups || !fixtureModel->isLoading())
        loadDueGroups();
}

void GroupsPage::loadDueGroups()
{
    if (std::exchange(groupsDue, false))
        groupModel->load();
}

void GroupsPage::showLoading(bool loading)
{
    groupsLoading->setVisible(loading);
    groupProxy->holdRows(loading);
    groupListProxy->holdRows(loading);
    showWhetherAnythingMatches();
}

void GroupsPage::showWhetherAnythingMatches()
{
    const QString text = ui.lineEditSearch->text();
    groupsNoMatch->setText(tr("No group or member matches \"%1\"..txt").arg(text));
    groupsNoMatch->setVisible(!text.isEmpty() && groupsLoading->isHidden() && groupProxy->rowCount() == 0);
}

bool GroupsPage::groupsReady() const
{
    return !groupsDue && groupModel->isLoaded();
}

QString GroupsPage::askGroupName(const QString& title, const QString& name, const QModelIndex& renamed)
{
    QInputDialog prompt(dialog, Qt::Window);
    prompt.setWindowTitle(title);
    prompt.setLabelText(tr("Group name:.txt"));
    prompt.setTextEchoMode(QLineEdit::Normal);
    prompt.setTextValue(name);
    // The title says what to do and is longer than the field: the window is
    // made wide enough for the title bar to show it whole.
    prompt.resize(prompt.sizeHint().expandedTo(QSize(quintel::qt::titleBarWidth(&prompt), 0)));
    if (prompt.exec() != QDialog::Accepted || prompt.textValue().isEmpty() || prompt.textValue() == name)
        return QString();
    const QString chosen = prompt.textValue();
    // Groups of one name are allowed, but seldom meant: the user is asked.
    for (const QModelIndex& same :
         groupModel->match(groupModel->index(0, 0), Qt::DisplayRole, chosen, -1, Qt::MatchExactly)) {
        if (same == renamed)
            continue;
        const QString question = renamed.isValid()
            ? tr("A group named \"%1\" already exists here. Rename this one anyway?.txt").arg(chosen)
            : tr("A group named \"%1\" already exists here. Add another?.txt").arg(chosen);
        if (QMessageBox::question(dialog, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return QString();
        break;
    }
    return chosen;
}

void GroupsPage::addGroup()
{
    const QString name = askGroupName(tr("Please enter a name for the new group.txt"), QString(), QModelIndex());
    if (name.isEmpty())
        return;
    try {
        groupModel->insertGroup(name);
    } catch (const std::exception& e) {
        support.showError(e, tr("The group could not be created..txt"));
        return;
    }
    // The new group is the last row; sorted, it takes its place by name.
    groupProxy->invalidate();
    selectInTree({ groupModel->index(groupModel->rowCount() - 1, 0) });
}

void GroupsPage::renameSelectedGroup()
{
    const QPersistentModelIndex group = groupProxy->mapToSource(ui.treeViewGroups->currentIndex().siblingAtColumn(0));
    if (!group.isValid() || group.parent().isValid())
        return;
    const QString name = askGroupName(tr("Rename group.txt"), group.data().toString(), group);
    if (name.isEmpty())
        return;
    try {
        groupModel->renameGroup(group, name);
    } catch (const std::exception& e) {
        support.showError(e, tr("The group could not be renamed..txt"));
        return;
    }
    // Sorted by name, the group takes its new place.
    groupProxy->invalidate();
    if (group.isValid())
        selectInTree({ group });
}

void GroupsPage::deleteSelectedGroup()
{
    const QModelIndex group = groupModel->topLevelIndex(groupProxy->mapToSource(ui.treeViewGroups->currentIndex()));
    if (!group.isValid())
        return;
    if (!support.confirmDeletion(tr("Please confirm the deletion of group \"%1\"..txt")
                                     .arg(group.siblingAtColumn(0).data(Qt::DisplayRole).toString())))
        return;
    removeKeepingPlace(group, tr("The group could not be deleted..txt"));
}

void GroupsPage::addSelectedItemToGroup()
{
    const QModelIndex target = groupProxy->mapToSource(ui.treeViewGroups->currentIndex());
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

void GroupsPage::addToGroup(const QStringList& ids, const QModelIndex& target)
{
    QModelIndexList members;
    if (!ids.isEmpty()) {
        try {
            const auto invalidGroup = [] { return UserFacingError(tr("Invalid group index..txt")); };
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
            support.showError(e, tr("The item could not be added to the group..txt"));
        }
    }
    selectInTree(members);
    updateButtons();
}

void GroupsPage::selectInTree(const QModelIndexList& items)
{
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
    QItemSelectionModel* selection = ui.treeViewGroups->selectionModel();
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(last, QItemSelectionModel::Select);
    if (last.isValid()) {
        ui.treeViewGroups->expand(last.parent());
        ui.treeViewGroups->scrollTo(last);
    }
}

void GroupsPage::removeSelectedItemFromGroup()
{
    removeKeepingPlace(groupProxy->mapToSource(ui.treeViewGroups->currentIndex()),
                       tr("The item could not be removed from the group..txt"));
}

void GroupsPage::removeKeepingPlace(const QModelIndex& item, const QString& failureText)
{
    if (!item.isValid())
        return;
    QTreeView* tree = ui.treeViewGroups;
    const int scrolled = tree->verticalScrollBar()->value();
    const QString groupId = item.parent().isValid() ? groupModel->groupIdOf(item) : QString();
    const int row = groupProxy->mapFromSource(item).row();
    try {
        groupModel->removeItem(item);
    } catch (const std::exception& e) {
        support.showError(e, failureText);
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

void GroupsPage::moveSelectedItem(bool down)
{
    QItemSelectionModel* selection = ui.treeViewGroups->selectionModel();
    try {
        const QModelIndex moved = groupProxy->moveItem(selection->currentIndex(), down);
        selection->setCurrentIndex(moved, QItemSelectionModel::ClearAndSelect);
        // Into a neighbouring group, the member may have left the part of the tree in sight.
        ui.treeViewGroups->scrollTo(moved);
    } catch (const std::exception& e) {
        support.showError(e, tr("The item could not be moved..txt"));
    }
}

void GroupsPage::editFilter(bool edit)
{
    // The filter dialog runs an event loop, in which the tree may be rebuilt.
    const QPersistentModelIndex item = groupProxy->mapToSource(ui.treeViewGroups->currentIndex());
    FixtureGroupModel::Member filter;
    if (edit) {
        try {
            filter = FixtureGroupModel::itemMember(item);
        } catch (const std::exception& e) {
            support.showError(e, tr("Could not edit filter..txt"));
            return;
        }
    }

    // The filter goes to the group the dialog names, taken before it runs.
    const QPersistentModelIndex group = groupModel->topLevelIndex(item);
    const QString groupId = group.sibling(group.row(), 1).data().toString();
    if (!edit && (!group.isValid() || groupId.isEmpty()))
        return;

    QStringList names;
    QStringList identNumbers;
    for (int row = 0; row < fixtureModel->rowCount(); ++row) {
        names << fixtureModel->index(row, FixtureViewModel::NameColumn).data().toString();
        identNumbers << fixtureModel->index(row, FixtureViewModel::IdentNumberColumn).data().toString();
    }
    AddFilterDialog filterDialog(dialog, filter);
    filterDialog.setNameProposals(names);
    filterDialog.setIdentNumberProposals(identNumbers);
    filterDialog.setGroupName(group.sibling(group.row(), 0).data().toString());
    if (filterDialog.exec() != QDialog::Accepted)
        return;
    filter = filterDialog.filter();

    if (edit) {
        try {
            groupModel->replaceFilter(item, filter);
        } catch (const std::exception& e) {
            support.showError(e, tr("Could not edit filter..txt"));
        }
        return;
    }
    try {
        const int position = groupModel->addItemToGroup(groupId, QString::fromLocal8Bit(filter.first.c_str()),
                                                        QString::fromLocal8Bit(filter.second.c_str()));
        // A tree read anew while the dialog was open shows the group's new member by itself.
        if (!group.isValid())
            return;
        groupModel->reloadGroup(group);
        selectInTree({ groupModel->memberIndex(group, position) });
    } catch (const std::exception& e) {
        support.showError(e, tr("Could not add filter..txt"));
    }
}

void GroupsPage::showStructureMenu(QAbstractItemView* view, const QPoint& position)
{
    const QModelIndex index = view->indexAt(position);
    if (!index.isValid())
        return;
    const QPoint globalPosition = view->viewport()->mapToGlobal(position);
    if (view == ui.listViewAvailableFixtures2) {
        support.showItemStructureMenu(globalPosition, fixtureModel->fixture(fixtureProxy->mapToSource(index)).uuid, {});
        return;
    }
    // A filter is no element of its own: its structure is the elements it selects.
    if (FixtureGroupModel::itemType(index) == FixtureGroupModel::FilterItem) {
        support.showFilterStructureMenu(globalPosition, FixtureGroupModel::itemMember(index));
        return;
    }
    const bool group = view == ui.treeViewGroups && !index.parent().isValid();
    support.showItemStructureMenu(globalPosition, index.sibling(index.row(), 1).data().toString(),
                                  group ? QList<QAction*> { renameGroupAction } : QList<QAction*>());
}

QModelIndexList GroupsPage::groupCandidates() const
{
    QModelIndexList candidates;
    if (ui.tabWidgetFixturesGroups->currentWidget() == ui.tabAvailableFixtures) {
        QListView* list = ui.listViewAvailableFixtures2;
        // The list shows one column of the fixture model's fourteen; selecting all (Ctrl+A)
        // selects every column of each row.
        QModelIndexList listed;
        for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) {
            if (index.column() == list->modelColumn())
                listed << index;
        }
        if (listed.isEmpty() && list->currentIndex().isValid())
            listed << list->currentIndex();
        std::sort(listed.begin(), listed.end());
        for (const QModelIndex& index : qAsConst(listed))
            candidates << fixtureProxy->mapToSource(index);
    } else if (ui.tabWidgetFixturesGroups->currentWidget() == ui.tabGroups) {
        const QModelIndex group = groupListProxy->mapToSource(ui.listViewGroups->currentIndex());
        if (group.isValid())
            candidates << group;
    }
    return candidates;
}
