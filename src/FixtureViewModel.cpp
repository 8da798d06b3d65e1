#include "FixtureViewModel.h"

#include "Diagnostics.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

const char* const headerKeys[FixtureViewModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("FixtureViewModel", "Fixture name.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "Factory ID.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "Ident number.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "Image path.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "Calibration date.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "Expiration date.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "Status.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "X.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "Y.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "Z.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "A.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "B.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "C.txt"),
    QT_TRANSLATE_NOOP("FixtureViewModel", "UUID.txt"),
};

QString dateText(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

QVariant columnValue(const Fixture& fixture, int column)
{
    switch (column) {
    case FixtureViewModel::NameColumn:
        return fixture.name;
    case FixtureViewModel::FactoryIdColumn:
        return fixture.factoryId;
    case FixtureViewModel::IdentNumberColumn:
        return fixture.identNumber;
    case FixtureViewModel::ImagePathColumn:
        return fixture.imagePath;
    case FixtureViewModel::CalibrationDateColumn:
        return dateText(fixture.calibrationDate);
    case FixtureViewModel::ExpirationDateColumn:
        return dateText(fixture.expirationDate);
    case FixtureViewModel::StatusColumn:
        return fixture.status;
    case FixtureViewModel::XColumn:
        return fixture.x;
    case FixtureViewModel::YColumn:
        return fixture.y;
    case FixtureViewModel::ZColumn:
        return fixture.z;
    case FixtureViewModel::YawColumn:
        return fixture.yaw;
    case FixtureViewModel::PitchColumn:
        return fixture.pitch;
    case FixtureViewModel::RollColumn:
        return fixture.roll;
    case FixtureViewModel::UuidColumn:
        return fixture.uuid;
    default:
        return QVariant();
    }
}

void assignColumn(Fixture& fixture, int column, const QVariant& value)
{
    switch (column) {
    case FixtureViewModel::NameColumn:
        fixture.name = value.toString();
        break;
    case FixtureViewModel::FactoryIdColumn:
        fixture.factoryId = value.toString();
        break;
    case FixtureViewModel::IdentNumberColumn:
        fixture.identNumber = value.toString();
        break;
    case FixtureViewModel::ImagePathColumn:
        fixture.imagePath = value.toString();
        break;
    case FixtureViewModel::CalibrationDateColumn:
        fixture.calibrationDate = value.toDate();
        break;
    case FixtureViewModel::ExpirationDateColumn:
        fixture.expirationDate = value.toDate();
        break;
    case FixtureViewModel::StatusColumn: {
        // Only a status the user can choose changes the stored one: the undefined status, like
        // an empty choice, keeps it, as the host does.
        const int status = value.toInt();
        if (status >= FixtureStatus::Active && status <= FixtureStatus::Broken)
            fixture.status = status;
        break;
    }
    case FixtureViewModel::XColumn:
        fixture.x = value.toDouble();
        break;
    case FixtureViewModel::YColumn:
        fixture.y = value.toDouble();
        break;
    case FixtureViewModel::ZColumn:
        fixture.z = value.toDouble();
        break;
    case FixtureViewModel::YawColumn:
        fixture.yaw = value.toDouble();
        break;
    case FixtureViewModel::PitchColumn:
        fixture.pitch = value.toDouble();
        break;
    case FixtureViewModel::RollColumn:
        fixture.roll = value.toDouble();
        break;
    case FixtureViewModel::UuidColumn:
        fixture.uuid = value.toString();
        break;
    default:
        break;
    }
}

bool sameRecord(const Fixture& a, const Fixture& b)
{
    return a.name == b.name && a.uuid == b.uuid && a.factoryId == b.factoryId && a.imagePath == b.imagePath
        && a.identNumber == b.identNumber && a.status == b.status && a.calibrationStatus == b.calibrationStatus
        && a.calibrationDate == b.calibrationDate && a.expirationDate == b.expirationDate && a.x == b.x && a.y == b.y
        && a.z == b.z && a.yaw == b.yaw && a.pitch == b.pitch && a.roll == b.roll;
}

} // namespace

FixtureViewModel::FixtureViewModel(std::shared_ptr<FixtureManagerAbstract> fixtureManager, QObject* parent)
    : QAbstractTableModel(parent)
    , fixtureManager_(std::move(fixtureManager))
    , loader_(fixtureManager_)
{
    // The list is still empty: the index is made for row 0 directly, so that it
    // keeps pointing at the empty row through every silent rebuild.
    emptyRowIndex_ = createIndex(0, 0);
    loadedFixtureIndex_ = emptyRowIndex_;

    connect(&loader_, &FixtureModelAsyncWorker::fixtureListLoaded, this, &FixtureViewModel::onFixtureListLoaded);
    connect(&loader_, &FixtureModelAsyncWorker::fixtureInfosReady, this, &FixtureViewModel::onFixtureInfosReady);
    connect(&loader_, &FixtureModelAsyncWorker::exceptionCaught, this, &FixtureViewModel::exceptionCaught);
    connect(&loader_, &FixtureModelAsyncWorker::idle, this, &FixtureViewModel::fixturesLoaded);
}

int FixtureViewModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children below its cells.
    return parent.isValid() ? 0 : fixtures_.size();
}

int FixtureViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FixtureViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= fixtures_.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return columnValue(fixtures_.at(index.row()), index.column());
}

bool FixtureViewModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!isEditableRow(index))
        return false;

    try {
        // Until its details are read a record holds only its name; written back, it would empty
        // every other field of the stored fixture.
        if (!detailsRead_.at(index.row()))
            updateFixture(index, fixtureManager_->getFixtureInfo(fixtures_.at(index.row()).name));
        Fixture changed = fixtures_.at(index.row());
        assignColumn(changed, index.column(), value);
        if (sameRecord(changed, fixtures_.at(index.row())))
            return true;
        fixtureManager_->setFixtureInfo(changed);
        storeRecord(index.row(), changed);
        emit dataChanged(index, index, {});
        return true;
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture information could not be updated..txt"));
        return false;
    }
}

QVariant FixtureViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < ColumnCount)
        return tr(headerKeys[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool FixtureViewModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row > fixtures_.size())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    fixtures_.insert(row, count, Fixture());
    detailsRead_.insert(row, count, false);
    rebuildRowsByName();
    endInsertRows();
    return true;
}

bool FixtureViewModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row >= fixtures_.size())
        return false;
    if (row == 0) {
        if (count == 1)
            return false;
        row = 1;
        --count;
    }
    // A range reaching beyond the last row is refused rather than clipped, as
    // Qt's own models do.
    if (row + count > fixtures_.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    fixtures_.remove(row, count);
    detailsRead_.remove(row, count);
    rebuildRowsByName();
    endRemoveRows();
    return true;
}

void FixtureViewModel::reload()
{
    clearSilently();
    loader_.loadFixtureList();
    emitTableChanged();
}

void FixtureViewModel::refreshFixture(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const Fixture stored = fixture(index);
    try {
        updateFixture(index, fixtureManager_->getFixtureInfo(stored.name));
    } catch (const std::exception& e) {
        emit exceptionCaught(
            e, tr("An error ocurred while retrieving informations about fixture \"%1\".txt").arg(stored.name));
    }
}

Fixture FixtureViewModel::fixture(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= fixtures_.size())
        return Fixture();
    return fixtures_.at(index.row());
}

bool FixtureViewModel::isEditableRow(const QModelIndex& index) const
{
    return index.isValid() && index.row() != emptyRowIndex_.row() && index.row() < rowCount();
}

bool FixtureViewModel::hasDetails(const QModelIndex& index) const
{
    return isEditableRow(index) && detailsRead_.at(index.row());
}

bool FixtureViewModel::isLoading() const
{
    return loader_.isBusy();
}

void FixtureViewModel::loadFixture(const QModelIndex& modelIndex)
{
    try {
        const QString current = fixtureManager_->getCurrentFixture();
        const QString name = modelIndex.data(Qt::DisplayRole).toString();
        if (name == current)
            return;
        fixtureManager_->loadFixture(name);
        loadedFixtureIndex_ = modelIndex;
        emit loadedFixtureModelIndexChanged(loadedFixtureIndex_);
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture could not be loaded..txt"));
    }
}

void FixtureViewModel::unloadFixture()
{
    try {
        fixtureManager_->unloadFixture();
        loadedFixtureIndex_ = emptyRowIndex_;
        emit loadedFixtureModelIndexChanged(loadedFixtureIndex_);
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture could not be unloaded..txt"));
    }
}

void FixtureViewModel::deleteFixture(const QModelIndex& modelIndex)
{
    try {
        const QString name = index(modelIndex.row(), NameColumn).data(Qt::DisplayRole).toString();
        if (fixtureManager_->getCurrentFixture() == name)
            unloadFixture();
        fixtureManager_->deleteFixture(name);
        loader_.dropFixtureInfo(name);
        removeRow(modelIndex.row());
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture could not be deleted..txt"));
    }
}

QModelIndex FixtureViewModel::addFixture()
{
    try {
        fixtureManager_->defineFixture();
        reload();
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture could not be added..txt"));
    }
    return QModelIndex();
}

void FixtureViewModel::setFixtureImage(const QModelIndex& modelIndex, const QString& path)
{
    setData(index(modelIndex.row(), ImagePathColumn), path, Qt::EditRole);
}

void FixtureViewModel::onFixtureListLoaded(const QStringList& fixtureNames)
{
    try {
        clearSilently();
        fixtures_.reserve(fixtureNames.size() + 1);
        rowsByName_.reserve(fixtureNames.size() + 1);
        for (const QString& name : fixtureNames) {
            Fixture nameOnly;
            nameOnly.name = name;
            appendFixture(nameOnly, false);
        }

        const QVector<int> loadedRows = rowsNamed(fixtureManager_->getCurrentFixture());
        if (!loadedRows.isEmpty()) {
            loadedFixtureIndex_ = index(loadedRows.constFirst(), NameColumn);
            emit loadedFixtureModelIndexChanged(loadedFixtureIndex_);
        }
        emitTableChanged();
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture list could not be updated.txt"));
    }
    loader_.loadFixtureInfos(fixtureNames);
}

void FixtureViewModel::onFixtureInfosReady(const QVector<Fixture>& fixtures)
{
    // A record changes no row's size: the batch is one range of changed rows,
    // so that views paint them once and lay nothing out again.
    int first = fixtures_.size();
    int last = -1;
    for (const Fixture& fixture : fixtures) {
        const QVector<int> fixtureIndices = rowsNamed(fixture.name);
        MASSERT(fixtureIndices.size() <= 1, "Different fixtures share the same name.");
        int row = 0;
        if (fixtureIndices.isEmpty()) {
            row = appendFixture(fixture, true);
        } else {
            row = fixtureIndices.constFirst();
            storeRecord(row, fixture);
        }
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1), {});
}

void FixtureViewModel::updateFixture(const QModelIndex& index, const Fixture& fixture)
{
    if (!index.isValid() || index.row() >= fixtures_.size())
        return;
    storeRecord(index.row(), fixture);
    emitRowChanged(index.row());
}

int FixtureViewModel::appendFixture(const Fixture& fixture, bool detailsRead)
{
    fixtures_.append(fixture);
    detailsRead_.append(detailsRead);
    rowsByName_.insert(fixture.name, fixtures_.size() - 1);
    return fixtures_.size() - 1;
}

void FixtureViewModel::clearSilently()
{
    fixtures_ = { Fixture() };
    detailsRead_ = { false };
    rowsByName_.clear();
    rowsByName_.insert(QString(), 0);
}

void FixtureViewModel::storeRecord(int row, const Fixture& fixture)
{
    Fixture& stored = fixtures_[row];
    if (stored.name != fixture.name) {
        rowsByName_.remove(stored.name, row);
        rowsByName_.insert(fixture.name, row);
    }
    stored = fixture;
    detailsRead_[row] = true;
}

QVector<int> FixtureViewModel::rowsNamed(const QString& name) const
{
    QVector<int> rows;
    for (auto it = rowsByName_.constFind(name); it != rowsByName_.cend() && it.key() == name; ++it)
        rows.append(it.value());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FixtureViewModel::rebuildRowsByName()
{
    rowsByName_.clear();
    rowsByName_.reserve(fixtures_.size());
    for (int row = 0; row < fixtures_.size(); ++row)
        rowsByName_.insert(fixtures_.at(row).name, row);
}

void FixtureViewModel::emitRowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {});
}

void FixtureViewModel::emitTableChanged()
{
    emit dataChanged(index(0, 0), index(fixtures_.size() - 1, ColumnCount - 1), {});
}
