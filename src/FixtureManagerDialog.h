#pragma once

#include "FixtureManagerAbstract.h"
#include "PageSupport.h"
#include "QtQuintelRuntimeDialog.h"

#include <QHash>
#include <QModelIndex>

#include <exception>
#include <functional>
#include <memory>

class DatabaseWatcher;
class FixtureGroupModel;
class FixtureViewModel;
class FixturesPage;
class GroupsPage;
class QPushButton;

namespace Ui {
class FixtureManagerDialog;
}

// The fixture manager: the fixtures with their details and the loaded fixture
// on one tab, the fixture groups on the other. Each tab is a page of its own
// (FixturesPage, GroupsPage); the dialog holds what they share: the models over
// the database, the user's rights on the controls, the one error box, help, the
// keyboard across the tabs and the remembered size and place. Every control that
// changes something is gated by the user's permissions; a refused control says
// why in its tool tip.
class FixtureManagerDialog : public QtQuintelRuntimeDialog, private PageSupport
{
    Q_OBJECT

public:
    FixtureManagerDialog(std::shared_ptr<FixtureManagerAbstract> service, QWidget* parent = nullptr);
    ~FixtureManagerDialog() override;

    void showError(const std::exception& exception, const QString& additionalText) override;
    // Enables the buttons that depend on the selections, the loaded fixture and
    // the calibration script.
    void updateButtons();
    void setWidgetEnabled(QWidget* widget, bool enabled) override;
    void onFixtureCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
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
    void showItemStructureMenu(const QPoint& position, const QString& id, const QList<QAction*>& actions) override;

    void addGroup();
    void deleteSelectedGroup();
    void addSelectedItemToGroup();
    void removeSelectedItemFromGroup();
    void moveSelectedItem(bool down);
    void editFilter(bool edit);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Remembers the dialog's size and place for the next time it opens.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void gate(QWidget* widget, UserControl::Permission permission) override;
    QShortcut* tabShortcut(const QKeySequence& key, QWidget* tab, QAbstractButton* button) override;
    void nameShortcuts(QWidget* widget, const QList<QKeySequence>& keys) override;
    bool confirmDeletion(const QString& question) override;
    void showFilterStructureMenu(const QPoint& position, const std::pair<std::string, std::string>& filter) override;
    void showInspection(const QString& id) override;
    // The window's icon and the tabs' icons; the form names no icons: each would be decoded
    // whole while the dialog is built, and the pictures are drawn large.
    void setUpIcons();
    // The order of the keyboard focus across the tabs, the search key and the help button.
    void setUpKeyboard();
    void connectSignals();
    void execStructureMenu(const QPoint& position, const QList<QAction*>& actions,
                           const std::function<void()>& inspect);
    // Shows the structure of an element id, or of the elements a filter (key,
    // value) selects.
    template<typename... Source>
    void inspect(const Source&... source);
    // Ctrl+F: the search field of what the user is looking at.
    void focusSearch();
    QString settingsFile() const;
    // The size and place the dialog had when it was last closed, unless today's screens would
    // not show it whole: then it stays where the launch has put it.
    void restoreStoredGeometry();

    std::unique_ptr<Ui::FixtureManagerDialog> ui;
    std::shared_ptr<FixtureManagerAbstract> fixtureService;
    FixtureViewModel* fixtureModel = nullptr;
    FixtureGroupModel* groupModel = nullptr;
    FixturesPage* fixturesPage = nullptr;
    GroupsPage* groupsPage = nullptr;
    QHash<QWidget*, QString> baseToolTips;
    QHash<QWidget*, int> widgetPermissions;
    QPushButton* helpButton = nullptr;
    bool geometryRestored = false;
    // Follows the changes other users and programs make to the database.
    DatabaseWatcher* databaseWatcher = nullptr;
};
