#include "FixturesPage.h"
#include "ui_FixtureManagerDialog.h"

#include "FixtureCalibration.h"
#include "FixtureListViewDelegate.h"
#include "FixtureSortFilterProxyModel.h"
#include "FixtureViewModel.h"
#include "ImageDialog.h"
#include "PageSupport.h"
#include "PoolTask.h"
#include "ResourceIcon.h"
#include "ShownDate.h"
#include "Uad.h"
#include "UserFacingError.h"

#include <QDataWidgetMapper>
#include <QMessageBox>
#include <QPixmap>
#include <QResizeEvent>
#include <QShortcut>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace {

// The expiration date of an expired calibration stands out wherever it is shown.
QString expirationStyle(const Fixture& fixture)
{
    QString style = QStringLiteral("border : 0px; background-color : transparent;");
    if (fixture.calibrationStatus == 2)
        style += QStringLiteral("color : red; font-weight: bold;");
    return style;
}

// The picture on the image button leaves a margin of a tenth of the button.
QSize imageSizeFor(const QSize& buttonSize)
{
    return QSize(qRound(buttonSize.width() * 0.9), qRound(buttonSize.height() * 0.9));
}

} // namespace

FixturesPage::FixturesPage(Ui::FixtureManagerDialog& ui, FixtureViewModel* fixtureModel, PageSupport& support,
                           QWidget* dialog)
    : QObject(dialog)
    , ui(ui)
    , fixtureModel(fixtureModel)
    , support(support)
    , dialog(dialog)
    , imageButton(ui.pushButtonImage)
{
    setUpIcons();
    setUpKeyboard();
    gateWidgets();
    // Connected before the list takes the model, so that the current fixture is known before
    // its selection moves off a row that goes.
    connect(fixtureModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                const QModelIndex current = currentFixture();
                if (current.isValid() && current.row() >= first && current.row() <= last)
                    removedCurrentRow = fixtureProxy->mapFromSource(current).row();
            });
    setUpViews();
    setUpMappers();
    fixtureSelection = ui.listViewAvailableFixtures->selectionModel();
    // Right after a reload nothing is known to be loaded yet: the model's
    // loaded-fixture index is its empty row, which the lists do not show, so
    // no fixture is current.
    loadedFixtureMapper->setCurrentModelIndex(fixtureModel->index(0, FixtureViewModel::NameColumn));
    connectSignals();
    onFixtureCurrentChanged(fixtureSelection->currentIndex(), QModelIndex());
}

void FixturesPage::setUpIcons()
{
    for (const int status : { FixtureStatus::Active, FixtureStatus::Inactive, FixtureStatus::Broken })
        ui.comboBoxStatus->setItemIcon(status, resourceIcon(statusSymbolPath(status)));
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        { ui.pushButtonAddFixture, ":/images/fixture_add" },
        { ui.pushButtonDeleteFixture, ":/images/fixture_delete" },
        { ui.pushButtonLoadFixture, ":/images/fixture_load" },
        { ui.pushButtonUnloadFixture, ":/images/fixture_unload" },
        { ui.pushButtonCalibrateFixture, ":/symbols/calibrate" },
        { ui.pushButtonInspectFixture, ":/images/fixture_inspect" },
    };
    for (const auto& [button, path] : buttons)
        button->setIcon(resourceIcon(QString::fromLatin1(path)));
}

void FixturesPage::setUpKeyboard()
{
    // The keys act through the buttons, which are enabled only where the
    // selection and the user's rights allow; a click on a disabled button does
    // nothing.
    QShortcut* insert = support.tabShortcut(QKeySequence(Qt::Key_Insert), ui.tabFixtures, ui.pushButtonAddFixture);
    auto* deleteFixture =
        new QShortcut(QKeySequence::Delete, ui.listViewAvailableFixtures, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteFixture, &QShortcut::activated, ui.pushButtonDeleteFixture, &QAbstractButton::click);
    support.nameShortcuts(ui.pushButtonAddFixture, { ui.pushButtonAddFixture->shortcut(), insert->key() });
    support.nameShortcuts(ui.pushButtonDeleteFixture, { deleteFixture->key() });
}

void FixturesPage::gateWidgets()
{
    const std::pair<QWidget*, UserControl::Permission> gates[] = {
        { ui.pushButtonCalibrateFixture, UserControl::CalibrateFixture },
        { ui.pushButtonLoadFixture, UserControl::LoadFixture },
        { ui.pushButtonUnloadFixture, UserControl::UnloadFixture },
        { ui.pushButtonAddFixture, UserControl::AddFixture },
        { ui.pushButtonDeleteFixture, UserControl::DeleteFixture },
        { ui.pushButtonImage, UserControl::ChangeFixtureImage },
        { ui.comboBoxStatus, UserControl::ChangeFixtureStatus },
    };
    for (const auto& [widget, permission] : gates)
        support.gate(widget, permission);
}

void FixturesPage::setUpViews()
{
    fixtureProxy = new FixtureSortFilterProxyModel(this);
    fixtureProxy->setSourceModel(fixtureModel);
    ui.listViewAvailableFixtures->setModel(fixtureProxy);
    ui.listViewAvailableFixtures->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.listViewAvailableFixtures->setItemDelegate(
        new FixtureListViewDelegate(new FixtureListViewDelegateWidget(fixtureProxy), dialog));
}

void FixturesPage::setUpMappers()
{
    detailsMapper = new QDataWidgetMapper(this);
    detailsMapper->setModel(fixtureModel);
    detailsMapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    detailsMapper->addMapping(ui.labelName, FixtureViewModel::NameColumn, "text");
    detailsMapper->addMapping(ui.labelFactoryId, FixtureViewModel::FactoryIdColumn, "text");
    detailsMapper->addMapping(ui.labelIdentNo, FixtureViewModel::IdentNumberColumn, "text");
    detailsMapper->addMapping(ui.labelDateCalibration, FixtureViewModel::CalibrationDateColumn, "text");
    detailsMapper->addMapping(ui.labelDateExpiration, FixtureViewModel::ExpirationDateColumn, "text");
    detailsMapper->addMapping(ui.comboBoxStatus, FixtureViewModel::StatusColumn, "currentIndex");

    loadedFixtureMapper = new QDataWidgetMapper(this);
    loadedFixtureMapper->setModel(fixtureModel);
    loadedFixtureMapper->addMapping(ui.labelLoadedFixtureName, FixtureViewModel::NameColumn, "text");
    loadedFixtureMapper->addMapping(ui.labelLoadedFixtureFactoryId, FixtureViewModel::FactoryIdColumn, "text");
    loadedFixtureMapper->addMapping(ui.labelLoadedFixtureIdentNo, FixtureViewModel::IdentNumberColumn, "text");
    loadedFixtureMapper->addMapping(ui.stackedWidgetStatus, FixtureViewModel::StatusColumn, "currentIndex");
}

void FixturesPage::connectSignals()
{
    // Choosing a status moves the focus away, and the focus loss makes the
    // details mapper store it. Moving the mapper to another row changes the
    // index too; whatever the focus loss stores then is the row's own status,
    // which the model recognises as no change.
    connect(ui.comboBoxStatus, QOverload<int>::of(&QComboBox::currentIndexChanged), ui.comboBoxStatus,
            &QWidget::clearFocus);
    connect(fixtureSelection, &QItemSelectionModel::currentChanged, this, &FixturesPage::onFixtureCurrentChanged,
            Qt::DirectConnection);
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
    connect(fixtureModel, &FixtureViewModel::loadedFixtureModelIndexChanged, this, &FixturesPage::updateButtons);
    connect(loadedFixtureMapper, &QDataWidgetMapper::currentIndexChanged, this, &FixturesPage::showLoadedFixtureState);
    connect(fixtureModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const int row = loadedFixtureMapper->currentIndex();
                if (row >= topLeft.row() && row <= bottomRight.row())
                    showLoadedFixtureState();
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

    connect(fixtureModel, &FixtureViewModel::fixtureDefined, this, [this](const QModelIndex& index) {
        const QModelIndex listed = fixtureProxy->mapFromSource(index);
        if (!listed.isValid())
            return;
        fixtureSelection->setCurrentIndex(listed, QItemSelectionModel::ClearAndSelect);
        ui.listViewAvailableFixtures->scrollTo(listed);
    });
    connect(ui.pushButtonLoadFixture, &QPushButton::clicked, this, &FixturesPage::loadSelectedFixture);
    connect(ui.pushButtonUnloadFixture, &QPushButton::clicked, this, &FixturesPage::unloadFixture);
    connect(ui.pushButtonAddFixture, &QPushButton::clicked, this, &FixturesPage::addFixture);
    connect(ui.pushButtonDeleteFixture, &QPushButton::clicked, this, &FixturesPage::deleteSelectedFixture);
    connect(ui.pushButtonImage, &QPushButton::clicked, this, &FixturesPage::changeFixtureImage);
    ui.pushButtonImage->installEventFilter(this);
    connect(ui.pushButtonInspectFixture, &QPushButton::clicked, this, &FixturesPage::inspectSelectedFixture);
    connect(ui.pushButtonCalibrateFixture, &QPushButton::clicked, this, &FixturesPage::calibrateSelectedFixture);
    connect(
        &calibrationWatcher, &QFutureWatcher<void>::started, this, [this] { dialog->setEnabled(false); },
        Qt::DirectConnection);
    connect(&calibrationWatcher, &QFutureWatcher<void>::finished, this, &FixturesPage::onCalibrationFinished,
            Qt::DirectConnection);

    connect(ui.listViewAvailableFixtures, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = ui.listViewAvailableFixtures->indexAt(position);
        if (index.isValid())
            support.showItemStructureMenu(ui.listViewAvailableFixtures->viewport()->mapToGlobal(position),
                                          fixtureModel->fixture(fixtureProxy->mapToSource(index)).uuid, {});
    });
    connect(ui.lineEditFixtureSearch, &QLineEdit::textChanged, ui.listViewAvailableFixtures, &FixtureListView::search);
}

void FixturesPage::updateButtons()
{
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
    support.setWidgetEnabled(ui.pushButtonCalibrateFixture, isLoaded && scriptFound);
    QStringList calibrationHindrances;
    if (isFixture && !isLoaded)
        calibrationHindrances << tr("Load the fixture first to calibrate it..txt");
    if (isFixture && !scriptFound)
        calibrationHindrances << tr("The calibration script was not found..txt");
    if (!calibrationHindrances.isEmpty())
        ui.pushButtonCalibrateFixture->setToolTip(ui.pushButtonCalibrateFixture->toolTip() + QStringLiteral("\n\n")
                                                  + calibrationHindrances.join(QStringLiteral("\n")));
    support.setWidgetEnabled(ui.pushButtonLoadFixture, isFixture);
    support.setWidgetEnabled(ui.pushButtonDeleteFixture, isFixture);
    support.setWidgetEnabled(ui.pushButtonInspectFixture, isFixture);
    support.setWidgetEnabled(ui.pushButtonUnloadFixture, fixtureModel->isEditableRow(loadedFixtureIndex()));
}

void FixturesPage::onFixtureCurrentChanged(const QModelIndex& listed, const QModelIndex&)
{
    const QModelIndex current = fixtureProxy->mapToSource(listed);
    // Only details read from the host may be written back. Disabled before the mapper moves, the
    // status box loses the focus, and with it stores its choice, while it still shows the row it
    // was chosen for.
    const bool hasDetails = fixtureModel->hasDetails(current);
    support.setWidgetEnabled(ui.comboBoxStatus, hasDetails);
    support.setWidgetEnabled(ui.pushButtonImage, hasDetails);
    // Without a current fixture the details show the empty row.
    detailsMapper->setCurrentModelIndex(current.isValid() ? current
                                                          : fixtureModel->index(0, FixtureViewModel::NameColumn));
    const Fixture fixture = fixtureModel->fixture(current);

    ui.labelDateExpiration->setStyleSheet(expirationStyle(fixture));

    requestFixturePicture(fixture.imagePath);

    const bool isFixture = fixtureModel->isEditableRow(current);
    ui.scrollAreaDetails->setEnabled(isFixture);
    const QString none = QStringLiteral("-");
    if (!isFixture) {
        for (QLabel* label : std::initializer_list<QLabel*> { ui.labelName, ui.labelFactoryId, ui.labelIdentNo,
                                                              ui.labelDateCalibration, ui.labelDateExpiration })
            label->setText(none);
    }
    if (!fixture.calibrationDate.isValid())
        ui.labelDateCalibration->setText(none);
    if (!fixture.expirationDate.isValid())
        ui.labelDateExpiration->setText(none);
    updateButtons();
}

void FixturesPage::reload()
{
    // Every record is read again into the rows there are, so that the list
    // keeps the user's selection and place.
    try {
        fixtureModel->refresh();
    } catch (const std::exception& e) {
        support.showError(e, tr("The fixtures could not be loaded..txt"));
    }
}

void FixturesPage::requestFixturePicture(const QString& path)
{
    const int request = ++pictureRequest;
    picturePath = path;
    ui.pushButtonImage->setIcon(QIcon());
    ui.pushButtonImage->setText(QString());
    if (path.isEmpty()) {
        showFixturePicture(FixturePicture());
        return;
    }
    const QSize bounds = imageSizeFor(ui.pushButtonImage->size()) * ui.pushButtonImage->devicePixelRatioF();
    auto* watcher = new QFutureWatcher<FixturePicture>(this);
    connect(watcher, &QFutureWatcher<FixturePicture>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request == pictureRequest && !watcher->isCanceled())
            showFixturePicture(watcher->result());
    });
    watcher->setFuture(runInPool([path, bounds] { return readFixturePicture(path, bounds); }));
}

void FixturesPage::showFixturePicture(const FixturePicture& picture)
{
    pictureReducedTo = picture.outcome == FixturePicture::Outcome::Read && picture.image.size() != picture.fullSize
        ? picture.image.size()
        : QSize();
    switch (picture.outcome) {
    case FixturePicture::Outcome::Read:
        ui.pushButtonImage->setText(QString());
        ui.pushButtonImage->setIcon(QIcon(QPixmap::fromImage(picture.image)));
        ui.pushButtonImage->setIconSize(imageSizeFor(ui.pushButtonImage->size()));
        break;
    case FixturePicture::Outcome::TooLarge:
        ui.pushButtonImage->setText(tr("picture too large.txt"));
        ui.pushButtonImage->setIcon(QIcon());
        break;
    case FixturePicture::Outcome::Unreadable:
        ui.pushButtonImage->setText(tr("No image selected.\nClick this button to select an image.txt"));
        ui.pushButtonImage->setIcon(QIcon());
        break;
    }
}

bool FixturesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imageButton && event->type() == QEvent::Resize) {
        const QSize iconSize = imageSizeFor(static_cast<QResizeEvent*>(event)->size());
        ui.pushButtonImage->setIconSize(iconSize);
        // A picture read smaller than it is is read again when the button grows.
        if (pictureReducedTo.isValid() && iconSize.width() > pictureReducedTo.width()
            && iconSize.height() > pictureReducedTo.height())
            requestFixturePicture(picturePath);
    }
    return QObject::eventFilter(watched, event);
}

QString FixturesPage::statusName(int status) const
{
    return status >= 0 && status < ui.comboBoxStatus->count() ? ui.comboBoxStatus->itemText(status)
                                                              : QObject::tr("Undefined.txt");
}

void FixturesPage::showLoadedFixtureState()
{
    const QModelIndex loaded = loadedFixtureIndex();
    const bool isFixture = fixtureModel->isEditableRow(loaded);
    const Fixture fixture = fixtureModel->fixture(loaded);
    const QString none = QStringLiteral("-");
    ui.labelLoadedFixtureStatus->setText(isFixture ? statusName(fixture.status) : none);
    ui.labelLoadedFixtureExpiration->setText(
        isFixture && fixture.expirationDate.isValid() ? shownDate(fixture.expirationDate) : none);
    ui.labelLoadedFixtureExpiration->setStyleSheet(expirationStyle(fixture));
}

bool FixturesPage::confirmLoading(const Fixture& fixture)
{
    // A fixture that is not ready for measuring is loaded only knowingly.
    QStringList reasons;
    if (fixture.status != FixtureStatus::Active)
        reasons << tr("The status of \"%1\" is \"%2\"..txt").arg(fixture.name, statusName(fixture.status));
    if (fixture.calibrationStatus == 2)
        reasons
            << tr("The calibration of \"%1\" expired on %2..txt").arg(fixture.name, shownDate(fixture.expirationDate));
    if (reasons.isEmpty())
        return true;
    reasons << tr("Load it anyway?.txt");
    return QMessageBox::question(dialog, tr("Load fixture.txt"), reasons.join(QLatin1Char(' ')),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void FixturesPage::loadSelectedFixture()
{
    if (!confirmLoading(fixtureModel->fixture(currentFixture())))
        return;
    try {
        fixtureModel->loadFixture(currentFixture());
    } catch (const std::exception& e) {
        support.showError(e, tr("The fixture could not be loaded..txt"));
    }
}

void FixturesPage::unloadFixture()
{
    try {
        fixtureModel->unloadFixture();
    } catch (const std::exception& e) {
        support.showError(e, tr("The fixture could be unloaded..txt"));
    }
}

void FixturesPage::calibrateSelectedFixture()
{
    const QModelIndex current = currentFixture();
    if (!fixtureModel->isEditableRow(current) || current.row() != loadedFixtureIndex().row())
        return;
    // The record is read here, in the thread that owns the model; the task
    // works on its own copy and never touches the dialog, which may be closed
    // before the script ends.
    const Fixture fixture = fixtureModel->fixture(current);
    calibrationWatcher.setFuture(runInPool([fixture] { FixtureCalibration::calibrate(fixture); }));
}

void FixturesPage::onCalibrationFinished()
{
    dialog->setEnabled(true);
    try {
        calibrationWatcher.waitForFinished();
    } catch (const QUnhandledException&) {
        support.showError(UserFacingError(tr("An unknown error occurred..txt")), tr("Calibration failed..txt"));
        return;
    } catch (const std::exception& e) {
        support.showError(e, tr("Calibration failed..txt"));
        return;
    }
    // The script has calibrated whatever is on the machine.
    const QModelIndex loaded = loadedFixtureIndex();
    if (fixtureModel->isEditableRow(loaded))
        fixtureModel->refreshFixture(loaded);
}

void FixturesPage::addFixture()
{
    try {
        fixtureModel->addFixture();
    } catch (const std::exception& e) {
        support.showError(e, tr("The fixture could not be created..txt"));
    }
}

void FixturesPage::deleteSelectedFixture()
{
    const QPersistentModelIndex current = currentFixture();
    if (!current.isValid())
        return;
    if (!support.confirmDeletion(
            tr("Please confirm the deletion of fixture \"%1\"..txt").arg(current.data(Qt::DisplayRole).toString())))
        return;
    fixtureModel->deleteFixture(current);
}

void FixturesPage::changeFixtureImage()
{
    if (UAD_IsAutologinUser() == 1 && UAD_VerifyPasswordDlg(UserControl::instance().window()) != 1)
        return;
    const QPersistentModelIndex current = currentFixture();
    const Fixture fixture = fixtureModel->fixture(current);
    ImageDialog imageDialog(fixture.imagePath, dialog);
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

void FixturesPage::inspectSelectedFixture()
{
    support.showInspection(fixtureModel->fixture(currentFixture()).uuid);
}

QModelIndex FixturesPage::loadedFixtureIndex() const
{
    // The loaded-fixture box follows every loaded index the model announces,
    // and its row moves with the rows just as the model's own index does.
    return fixtureModel->index(loadedFixtureMapper->currentIndex(), FixtureViewModel::NameColumn);
}

QModelIndex FixturesPage::currentFixture() const
{
    return fixtureSelection ? fixtureProxy->mapToSource(fixtureSelection->currentIndex()) : QModelIndex();
}
