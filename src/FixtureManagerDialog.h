#pragma once

#include "FixtureManagerAbstract.h"
#include "FixturePicture.h"
#include "QtQuintelRuntimeDialog.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>

#include <exception>
#include <functional>
#include <memory>

class DatabaseWatcher;
class FixtureGroupModel;
class FixtureGroupSortFilterProxyModel;
class FixtureSortFilterProxyModel;
class FixtureViewModel;
class QAbstractItemView;
class QDataWidgetMapper;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRubberBand;

namespace Ui {
class FixtureManagerDialog;
}

// The fixture manager: the fixtures with their details and the loaded fixture
// on one tab, the fixture groups on the other. Every control that changes
// something is gated by the user's permissions; a refused control says why in
// its tool tip.
class FixtureManagerDialog : public QtQuintelRuntimeDialog
{
    Q_OBJECT

public:
    FixtureManagerDialog(std::shared_ptr<FixtureManagerAbstract> service, QWidget* parent = nullptr);
    ~FixtureManagerDialog() override;

    // The one error box of the dialog: the explanation, then the exception's text.
    void showError(const std::exception& exception, const QString& additionalText);
    // Enables the buttons that depend on the selections, the loaded fixture and
    // the calibration script.
    void updateButtons();
    // Enables the widget only if the user's permission for it allows; a refusal
    // is explained once at the end of its tool tip.
    void setWidgetEnabled(QWidget* widget, bool enabled);
    void onFixtureCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    // Expands the groups of the tree as the user left them (all while
    // searching) a slice at a time, and fits its column to the rows at the
    // end; a newer refresh takes over from one under way.
    void refreshGroupTree();
    // Entering the groups tab re-reads the rights and, for a user logged in
    // automatically, asks for the password before group editing is allowed.
    void onMainTabChanged(int index);
    void showHelp();
    void reloadAll();

    void loadSelectedFixture();
    void unloadFixture();
    void calibrateSelectedFixture();
    void onCalibrationFinished();
    void addFixture();
    void deleteSelectedFixture();
    void changeFixtureImage();
    void inspectSelectedFixture();
    void showItemStructureMenu(const QPoint& position, const QString& id);

    void addGroup();
    void deleteSelectedGroup();
    void addSelectedItemToGroup();
    void removeSelectedItemFromGroup();
    void moveSelectedItem(bool down);
    // Adds a filter to the group of the tree's current item, or edits the
    // current filter.
    void editFilter(bool edit);

    // Reads the picture of the image button in the pool at the button's size and
    // shows it when it is ready; a newer request makes an older one void.
    void requestFixturePicture(const QString& path);
    void showFixturePicture(const FixturePicture& picture);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Remembers the dialog's size and place for the next time it opens.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the group tree once the fixtures are in, or now when its tab is
    // shown.
    void loadGroupsSoon();
    void loadDueGroups();
    // The tree is all there and no newer one is due: the groups may be changed.
    bool groupsReady() const;
    void gateWidgets();
    // Insert, Delete and the names of the shortcuts in the tool tips.
    // The form names no icons: each would be decoded whole while the dialog is
    // built, and the pictures are drawn large.
    void setUpIcons();
    void setUpKeyboard();
    void setUpViews();
    void setUpMappers();
    void connectSignals();
    // One slice of the refresh counted `refresh`, from the group at the row on.
    void expandGroupsFrom(int row, int refresh);
    // After the members of the groups changed: expands them unless the user
    // closed them, and widens the column to their rows.
    void refreshGroups(const QList<QPersistentModelIndex>& groups);
    void showFixtureStructureMenu(QAbstractItemView* view, const QPoint& position);
    void showGroupStructureMenu(QAbstractItemView* view, const QPoint& position);
    void execStructureMenu(const QPoint& position, const std::function<void()>& inspect);
    // Shows the structure of an element id, or of the elements a filter (key,
    // value) selects.
    template<typename... Source>
    void showInspection(const Source&... source);
    bool confirmDeletion(const QString& question);
    // The fixtures or the group that the add-to-group button would add: the
    // selection of the list the inner tab shows, as indexes of its own model.
    QModelIndexList groupCandidates() const;
    // Adds the elements to the group of the target in one step, then selects
    // and shows them.
    void addToGroup(const QStringList& ids, const QModelIndex& target);
    // Selects the rows of the group model in the tree and scrolls to the last,
    // shown whatever the search.
    void selectInTree(const QModelIndexList& items);
    // Removes a group or member; the tree keeps its scroll position, and the
    // row that takes the item's place becomes current.
    void removeKeepingPlace(const QModelIndex& item, const QString& failureText);
    // Dragging fixtures from the groups tab's list onto a group of the tree.
    bool handleDropOnTree(QEvent* event);
    QModelIndex loadedFixtureIndex() const;
    // The current fixture of the Fixtures tab, as an index of the fixture model.
    QModelIndex currentFixture() const;
    // A row of either fixture list as an index of the fixture model.
    QModelIndex toFixtureModel(const QModelIndex& listed) const;
    // Filters the list by the text; the current fixture stays current while it
    // matches, else the first match becomes current.
    void searchFixtures(QListView* view, const QString& text);
    // Ctrl+F: the search field of what the user is looking at.
    void focusSearch();
    QString settingsFile() const;

    std::unique_ptr<Ui::FixtureManagerDialog> ui;
    std::shared_ptr<FixtureManagerAbstract> fixtureService;
    FixtureViewModel* fixtureModel = nullptr;
    FixtureGroupModel* groupModel = nullptr;
    FixtureGroupSortFilterProxyModel* groupProxy = nullptr;
    // Search proxies of the fixture lists on the Fixtures tab and on the groups
    // tab; both hide the empty row.
    FixtureSortFilterProxyModel* fixtureProxy = nullptr;
    FixtureSortFilterProxyModel* fixtureProxy2 = nullptr;
    QItemSelectionModel* fixtureSelection = nullptr;
    QDataWidgetMapper* detailsMapper = nullptr;
    QDataWidgetMapper* loadedFixtureMapper = nullptr;
    // The task carries its failure in its future.
    QFutureWatcher<void> calibrationWatcher;
    QHash<QWidget*, QString> baseToolTips;
    QHash<QWidget*, int> widgetPermissions;
    QPushButton* helpButton = nullptr;
    bool geometryRestored = false;
    // The ids of the groups the user has closed in the tree.
    QSet<QString> collapsedGroups;
    // Counts the refreshes of the group tree, so that a slice of an older one
    // stops.
    int groupTreeRefresh = 0;
    QRubberBand* dropHighlight = nullptr;
    // The picture the image button shows or waits for, counted so that only the
    // newest request is shown, and the size it was decoded at when that is below its own.
    QString picturePath;
    int pictureRequest = 0;
    QSize pictureReducedTo;
    // Shown over the group tree until it has been read.
    QLabel* groupsLoading = nullptr;
    // The group tree is to be read, once the fixtures are in or its tab is shown.
    bool groupsDue = false;
    // The uuids of the fixtures whose rows the list is removing.
    QStringList removedFixtureIds;
    // Follows the changes other users and programs make to the database.
    DatabaseWatcher* databaseWatcher = nullptr;
    // The row of the Fixtures tab's list whose fixture is going while it is current.
    int removedCurrentRow = -1;
};
