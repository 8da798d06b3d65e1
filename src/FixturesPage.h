#pragma once

// The Fixtures tab of the fixture manager with the loaded-fixture box below the tabs: the list
// of fixtures with its search, the details of the current fixture with its status and picture,
// and the operations on fixtures (load, unload, calibrate, add, delete, change the picture,
// inspect).

#include "FixturePicture.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QModelIndex>
#include <QObject>
#include <QSize>
#include <QString>

struct Fixture;
class FixtureSortFilterProxyModel;
class FixtureViewModel;
class PageSupport;
class QDataWidgetMapper;
class QItemSelectionModel;
class QWidget;

namespace Ui {
class FixtureManagerDialog;
}

class FixturesPage : public QObject
{
    // Its texts are the dialog's, in the dialog's translation context, as are the texts of
    // the form the page works on.
    Q_DECLARE_TR_FUNCTIONS(FixtureManagerDialog)

public:
    // Works on the Fixtures tab's controls of the dialog's form.
    FixturesPage(Ui::FixtureManagerDialog& ui, FixtureViewModel* fixtureModel, PageSupport& support, QWidget* dialog);

    // Enables the buttons that depend on the current fixture, the loaded fixture and the
    // calibration script.
    void updateButtons();
    void onFixtureCurrentChanged(const QModelIndex& listed, const QModelIndex& previous);
    // Reads every fixture again, keeping the selection and the place in the list.
    void reload();

    void loadSelectedFixture();
    void unloadFixture();
    void calibrateSelectedFixture();
    void onCalibrationFinished();
    void addFixture();
    void deleteSelectedFixture();
    void changeFixtureImage();
    void inspectSelectedFixture();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpIcons();
    // The loaded-fixture box's status and expiration date, which no mapping can show.
    void showLoadedFixtureState();
    // Asks before loading a fixture that is not active or whose calibration expired.
    bool confirmLoading(const Fixture& fixture);
    // The status as the status box names it.
    QString statusName(int status) const;
    // Insert, Delete and the names of the shortcuts in the tool tips.
    void setUpKeyboard();
    void gateWidgets();
    void setUpViews();
    void setUpMappers();
    void connectSignals();
    // Reads the picture of the image button in the pool at the button's size and
    // shows it when it is ready; a newer request makes an older one void.
    void requestFixturePicture(const QString& path);
    void showFixturePicture(const FixturePicture& picture);
    QModelIndex loadedFixtureIndex() const;
    // The current fixture of the list, as an index of the fixture model.
    QModelIndex currentFixture() const;

    Ui::FixtureManagerDialog& ui;
    FixtureViewModel* const fixtureModel;
    PageSupport& support;
    QWidget* const dialog;
    // Watched for its size; kept, as the form that names it goes before the widgets do.
    QObject* const imageButton;
    // The list's search; it hides the empty row.
    FixtureSortFilterProxyModel* fixtureProxy = nullptr;
    QItemSelectionModel* fixtureSelection = nullptr;
    QDataWidgetMapper* detailsMapper = nullptr;
    QDataWidgetMapper* loadedFixtureMapper = nullptr;
    // The task carries its failure in its future.
    QFutureWatcher<void> calibrationWatcher;
    // The picture the image button shows or waits for, counted so that only the
    // newest request is shown, and the size it was decoded at when that is below its own.
    QString picturePath;
    int pictureRequest = 0;
    QSize pictureReducedTo;
    // The row of the list whose fixture is going while it is current.
    int removedCurrentRow = -1;
};
