/*
 * A table model of fixtures. fixtures_ holds one record per row, with an empty record in row 0;
 * detailsRead_ runs parallel and marks the rows whose full record has arrived; rowsByName_ maps
 * names to rows. reload rebuilds silently from the worker's name list and then fills in details as
 * batches arrive. refresh instead merges a new name list into the existing rows with real insert
 * and remove signals, so that views keep their selection. Edits and loads go straight to the
 * fixture service, and changes_ counts these writes, so a list fetched before a write is discarded
 * and fetched again. Failures are checked against the service, to tell a deletion or a concurrent
 * change apart from other errors.
 */
#include "FixtureViewModel.h"

#include "Diagnostics.h"
#include "ShownDate.h"
#include "UserFacingError.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// One key per column, indexed by column number, so the order must follow the column constants.
// QT_TRANSLATE_NOOP only marks the keys for translation; headerData translates them with tr in the
// same context.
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

// Dates are shown through shownDate. A column number outside the list gives an invalid QVariant,
// which the views show as empty.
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
        return shownDate(fixture.calibrationDate);
    case FixtureViewModel::ExpirationDateColumn:
        return shownDate(fixture.expirationDate);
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

// Converts the edited value to the field's type. An unknown column leaves the record as it was.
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

// Also compares calibrationStatus, which has no column. setData uses it to skip writes that change
// nothing, and onFixtureInfosReady uses it to skip repaints.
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
    // Until findLoadedFixture finds the service's current fixture, the loaded index points at the
    // empty row.
    loadedFixtureIndex_ = emptyRowIndex_;

    // The worker's signals are connected directly to this model's own signals and slots. idle
    // becomes fixturesLoaded, and a fixture found gone loses its row.
    connect(&loader_, &FixtureModelAsyncWorker::fixtureListLoaded, this, &FixtureViewModel::onFixtureListLoaded);
    connect(&loader_, &FixtureModelAsyncWorker::fixtureInfosReady, this, &FixtureViewModel::onFixtureInfosReady);
    connect(&loader_, &FixtureModelAsyncWorker::exceptionCaught, this, &FixtureViewModel::exceptionCaught);
    connect(&loader_, &FixtureModelAsyncWorker::idle, this, &FixtureViewModel::fixturesLoaded);
    connect(&loader_, &FixtureModelAsyncWorker::fixtureGone, this, &FixtureViewModel::removeFixtureRow);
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
    // Only the display and edit roles carry data, and both give the same value.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return columnValue(fixtures_.at(index.row()), index.column());
}

// The role is ignored: any role writes the value.
bool FixtureViewModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // Row 0 and rows past the end cannot be edited.
    if (!isEditableRow(index))
        return false;

    const QString name = fixtures_.at(index.row()).name;
    const QString failureText = tr("The fixture information could not be updated..txt");
    try {
        // Until its details are read a record holds only its name; written back, it would empty
        // every other field of the stored fixture.
        if (!detailsRead_.at(index.row()))
            updateFixture(index, fixtureManager_->getFixtureInfo(name));
    } catch (const std::exception& e) {
        // A failure to read a fixture that is no longer listed removes its row and is reported as
        // a deletion.
        if (!reportIfDeleted(name, failureText))
            emit exceptionCaught(e, failureText);
        return false;
    }
    try {
        // The change is made on a copy, so the row keeps the stored record until the service has
        // accepted it.
        Fixture changed = fixtures_.at(index.row());
        assignColumn(changed, index.column(), value);
        // For example, re-entering an unchanged name returns true without a write.
        if (sameRecord(changed, fixtures_.at(index.row())))
            return true;
        // The service gets the new and the old record together.
        fixtureManager_->setFixtureInfo(changed, fixtures_.at(index.row()));
        // A refresh whose list was fetched before this write fetches the list again.
        ++changes_;
        // storeRecord also moves the row in rowsByName_ when the name changed.
        storeRecord(index.row(), changed);
        // Details read before the write would put the old record back, and the fields the
        // write does not send may have changed meanwhile: the record is read once more.
        loader_.dropFixtureInfo(changed.name);
        // Dropping first takes the name off the queue, so requeueFixtureInfos adds it back in
        // every case. The read happens in a later run, whose dropped set starts empty; with no run
        // active, it starts at once.
        loader_.requeueFixtureInfos({ changed.name });
        emit dataChanged(index, index, {});
        return true;
    } catch (const std::exception& e) {
        reportFailedChange(name, e, failureText);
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
    // row may equal the row count, which appends.
    if (parent.isValid() || count < 1 || row < 0 || row > fixtures_.size())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    fixtures_.insert(row, count, Fixture());
    detailsRead_.insert(row, count, false);
    // Rows after the insertion shift, so the whole name map is rebuilt.
    rebuildRowsByName();
    endInsertRows();
    return true;
}

bool FixtureViewModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row >= fixtures_.size())
        return false;
    // Row 0 is never removed. A range that starts there is shifted past it, so row 0 with count 3
    // removes rows 1 and 2, and row 0 alone is refused.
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
    // The table is emptied without row signals. The dataChanged from emitTableChanged is how a
    // proxy notices the lower row count.
    clearSilently();
    // The coming list replaces the rows rather than being merged.
    merging_ = false;
    loader_.loadFixtureList();
    emitTableChanged();
}

void FixtureViewModel::refresh()
{
    merging_ = true;
    // onFixtureListLoaded compares this snapshot with changes_ to tell whether a write happened
    // while the list was being fetched.
    changesBeforeRefresh_ = changes_;
    loader_.loadFixtureList();
}

// Reads the record synchronously on the calling thread and repaints its row.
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
    // Compared with the empty row's stored index, which always stays at row 0.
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
    // The name is the display text of the given index, so the caller passes a name-column index.
    const QString name = modelIndex.data(Qt::DisplayRole).toString();
    try {
        const QString current = fixtureManager_->getCurrentFixture();
        // Loading the fixture that is already current does nothing and signals nothing.
        if (name == current)
            return;
        fixtureManager_->loadFixture(name);
        ++changes_;
        // A plain index follows row numbers, not names. findLoadedFixture sets it again when a new
        // list arrives.
        loadedFixtureIndex_ = modelIndex;
        emit loadedFixtureModelIndexChanged(loadedFixtureIndex_);
    } catch (const std::exception& e) {
        reportFailedChange(name, e, tr("The fixture could not be loaded..txt"));
    }
}

void FixtureViewModel::unloadFixture()
{
    try {
        fixtureManager_->unloadFixture();
        ++changes_;
        // With no fixture loaded, the loaded index points back at the empty row.
        loadedFixtureIndex_ = emptyRowIndex_;
        emit loadedFixtureModelIndexChanged(loadedFixtureIndex_);
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture could not be unloaded..txt"));
    }
}

void FixtureViewModel::deleteFixture(const QModelIndex& modelIndex)
{
    const QString name = index(modelIndex.row(), NameColumn).data(Qt::DisplayRole).toString();
    try {
        // A loaded fixture is unloaded before it is deleted.
        if (fixtureManager_->getCurrentFixture() == name)
            unloadFixture();
        fixtureManager_->deleteFixture(name);
        ++changes_;
        removeFixtureRow(name);
    } catch (const std::exception& e) {
        // Deleted elsewhere meanwhile, the fixture is gone as the user wanted.
        if (!fixtureManager_->hasFixture(name))
            removeFixtureRow(name);
        else
            emit exceptionCaught(e, tr("The fixture could not be deleted..txt"));
    }
}

QModelIndex FixtureViewModel::addFixture()
{
    try {
        // The snapshot includes row 0's empty name. The new fixture is found later as the first
        // listed name that is not in it.
        const QList<QString> listed = rowsByName_.uniqueKeys();
        fixtureManager_->defineFixture();
        ++changes_;
        // Merged in rather than rebuilt, so that the views keep their selection and place.
        namesBeforeDefinition_ = QSet<QString>(listed.cbegin(), listed.cend());
        refresh();
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture could not be added..txt"));
    }
    // The new row does not exist yet, so the result is an invalid index; fixtureDefined announces
    // the row once the merged list contains it.
    return QModelIndex();
}

void FixtureViewModel::setFixtureImage(const QModelIndex& modelIndex, const QString& path)
{
    setData(index(modelIndex.row(), ImagePathColumn), path, Qt::EditRole);
}

void FixtureViewModel::onFixtureListLoaded(const QStringList& fixtureNames)
{
    if (merging_) {
        // A write since refresh began may not be in this list. For example, with
        // changesBeforeRefresh_ at 4 and changes_ at 5, the list is fetched again.
        if (changesBeforeRefresh_ != changes_) {
            refresh();
            return;
        }
        try {
            mergeNames(fixtureNames);
            findLoadedFixture();
            announceDefinedFixture(fixtureNames);
        } catch (const std::exception& e) {
            emit exceptionCaught(e, tr("The fixture list could not be updated.txt"));
        }
        // Every listed name is read again, so records changed elsewhere are refreshed. Names still
        // waiting in the worker's queue are not added twice.
        loader_.requeueFixtureInfos(fixtureNames);
        return;
    }
    try {
        // The rows are rebuilt without row signals, each holding only its name, with its details
        // not yet read.
        clearSilently();
        fixtures_.reserve(fixtureNames.size() + 1);
        rowsByName_.reserve(fixtureNames.size() + 1);
        for (const QString& name : fixtureNames) {
            Fixture nameOnly;
            nameOnly.name = name;
            appendFixture(nameOnly, false);
        }

        findLoadedFixture();
        emitTableChanged();
    } catch (const std::exception& e) {
        emit exceptionCaught(e, tr("The fixture list could not be updated.txt"));
    }
    // Every name is queued for details after the table is rebuilt, whether or not the rebuild
    // succeeded.
    loader_.loadFixtureInfos(fixtureNames);
}

void FixtureViewModel::announceDefinedFixture(const QStringList& fixtureNames)
{
    // Set only by addFixture. The snapshot is used once and then cleared, even when no new name is
    // found.
    if (!namesBeforeDefinition_)
        return;
    const QSet<QString> before = std::exchange(namesBeforeDefinition_, std::nullopt).value();
    for (const QString& name : fixtureNames) {
        // The list comes sorted, so with several new names the first in sort order is announced.
        if (!before.contains(name)) {
            emit fixtureDefined(index(rowsByName_.value(name), NameColumn));
            return;
        }
    }
}

void FixtureViewModel::mergeNames(const QStringList& fixtureNames)
{
    const QSet<QString> listed(fixtureNames.cbegin(), fixtureNames.cend());
    // From the bottom up, a run of rows at a time, so that the rows above keep their numbers.
    for (int last = fixtures_.size() - 1; last >= 1;) {
        if (listed.contains(fixtures_.at(last).name)) {
            --last;
            continue;
        }
        // Extends the run of unlisted rows upward, stopping at row 1 so that row 0 is never
        // removed. For example, with rows 3 and 4 unlisted, both go in one call and the scan goes
        // on from row 2.
        int first = last;
        while (first > 1 && !listed.contains(fixtures_.at(first - 1).name))
            --first;
        // Pending reads for removed names are dropped, so their answers cannot append rows again.
        for (int row = first; row <= last; ++row)
            loader_.dropFixtureInfo(fixtures_.at(row).name);
        removeRows(first, last - first + 1);
        last = first - 1;
    }

    // New names go before the first row that sorts after them; the rows are in the names'
    // order, so one pass finds every place. Names for one place come in as one range, and
    // places are filled from the bottom up, so that the places above stay where they were.
    QVector<QPair<int, QStringList>> arrivals;
    // Starts after the empty row. For example, with rows "", "a" and "c", the name "b" passes "a"
    // and stops at row 2, before "c".
    int row = 1;
    for (const QString& name : fixtureNames) {
        if (rowsByName_.contains(name))
            continue;
        // Compared without case, as the worker sorts the list.
        while (row < fixtures_.size() && QString::compare(fixtures_.at(row).name, name, Qt::CaseInsensitive) <= 0)
            ++row;
        // Consecutive new names that land at the same place join one range.
        if (arrivals.isEmpty() || arrivals.constLast().first != row)
            arrivals.append(qMakePair(row, QStringList()));
        arrivals.last().second << name;
    }
    for (auto arrival = arrivals.crbegin(); arrival != arrivals.crend(); ++arrival) {
        const int at = arrival->first;
        const QStringList& names = arrival->second;
        beginInsertRows(QModelIndex(), at, at + names.size() - 1);
        fixtures_.insert(at, names.size(), Fixture());
        for (int i = 0; i < names.size(); ++i)
            fixtures_[at + i].name = names.at(i);
        detailsRead_.insert(at, names.size(), false);
        // The name map is rebuilt for each range, so it matches the row numbers when endInsertRows
        // lets views read the new rows.
        rebuildRowsByName();
        endInsertRows();
    }
}

void FixtureViewModel::findLoadedFixture()
{
    const QString current = fixtureManager_->getCurrentFixture();
    const QVector<int> loadedRows = rowsNamed(current);
    // A current fixture that has no row leaves the loaded index as it was.
    if (loadedRows.isEmpty())
        return;
    const QModelIndex loaded = index(loadedRows.constFirst(), NameColumn);
    // During a merge, an unchanged loaded row raises no signal. A full rebuild always announces it
    // again.
    if (merging_ && loaded == loadedFixtureIndex_)
        return;
    loadedFixtureIndex_ = loaded;
    emit loadedFixtureModelIndexChanged(loadedFixtureIndex_);
}

void FixtureViewModel::reportFailedChange(const QString& name, const std::exception& failure,
                                          const QString& additionalText)
{
    if (reportIfDeleted(name, additionalText))
        return;
    const QVector<int> rows = rowsNamed(name);
    // Row 0 stands for a name with no row.
    const int row = rows.isEmpty() ? 0 : rows.constFirst();
    bool changed = false;
    try {
        const Fixture stored = fixtureManager_->getFixtureInfo(name);
        if (row > 0) {
            // Only a row whose details were read can show that someone else changed the stored
            // record; a row holding only its name compares as unchanged.
            changed = detailsRead_.at(row) && !sameRecord(stored, fixtures_.at(row));
            // The stored record just read replaces the row, so a pending read for it is no longer
            // needed.
            loader_.dropFixtureInfo(name);
            storeRecord(row, stored);
        }
    } catch (const std::exception&) {
        // The record cannot be read either: the message says why the change failed.
    }
    // Also unchanged, the row is announced, so that a control that took the user's value shows
    // the stored one again.
    if (row > 0)
        emitRowChanged(row);
    // A detected concurrent change replaces the service's error with a message saying what is now
    // shown.
    if (changed)
        emit exceptionCaught(
            UserFacingError(tr("The fixture \"%1\" was changed by another user or program. Nothing was "
                               "saved; what is stored now is shown..txt")
                                .arg(name)),
            additionalText);
    else
        emit exceptionCaught(failure, additionalText);
}

// Returns true only when the name is no longer listed; its row is then removed and the deletion
// reported.
bool FixtureViewModel::reportIfDeleted(const QString& name, const QString& additionalText)
{
    if (fixtureManager_->hasFixture(name))
        return false;
    // The row goes first, so receivers of the message no longer see it.
    removeFixtureRow(name);
    emit exceptionCaught(
        UserFacingError(
            tr("The fixture \"%1\" was deleted by another user or program. Nothing was saved..txt").arg(name)),
        additionalText);
    return true;
}

void FixtureViewModel::removeFixtureRow(const QString& name)
{
    // Dropped even when the name has no row, so a pending read cannot append it again.
    loader_.dropFixtureInfo(name);
    const QVector<int> rows = rowsNamed(name);
    // Only the first row with the name is removed, and never row 0.
    if (!rows.isEmpty() && rows.constFirst() > 0)
        removeRow(rows.constFirst());
}

void FixtureViewModel::onFixtureInfosReady(const QVector<Fixture>& fixtures)
{
    // A record changes no row's size: each run of changed rows is one range, so
    // that views paint them once and lay nothing out again. A loading batch is
    // one run; a refresh changes only the rows whose records differ.
    QVector<int> changedRows;
    for (const Fixture& fixture : fixtures) {
        const QVector<int> fixtureIndices = rowsNamed(fixture.name);
        // Each name is expected on at most one row.
        MASSERT(fixtureIndices.size() <= 1, "Different fixtures share the same name.");
        if (fixtureIndices.isEmpty()) {
            // A record for a name with no row is appended silently with its details read. The
            // dataChanged below covers it, and that is how a proxy notices the new row count.
            changedRows << appendFixture(fixture, true);
            continue;
        }
        const int row = fixtureIndices.constFirst();
        // An unchanged record skips the repaint; a row holding only its name always takes the
        // record.
        if (detailsRead_.at(row) && sameRecord(fixtures_.at(row), fixture))
            continue;
        storeRecord(row, fixture);
        changedRows << row;
    }
    // Sorted so that neighbouring rows form ranges. For example, rows 5, 3, 4 and 9 give ranges 3
    // to 5 and 9 alone; using <= lets a repeated row join the range it continues.
    std::sort(changedRows.begin(), changedRows.end());
    for (int start = 0; start < changedRows.size();) {
        int end = start;
        while (end + 1 < changedRows.size() && changedRows.at(end + 1) <= changedRows.at(end) + 1)
            ++end;
        emit dataChanged(index(changedRows.at(start), 0), index(changedRows.at(end), ColumnCount - 1), {});
        start = end + 1;
    }
}

void FixtureViewModel::updateFixture(const QModelIndex& index, const Fixture& fixture)
{
    if (!index.isValid() || index.row() >= fixtures_.size())
        return;
    // Marks the row's details read and repaints the whole row.
    storeRecord(index.row(), fixture);
    emitRowChanged(index.row());
}

// Appends without row signals, so the caller announces the change. Returns the new row number.
int FixtureViewModel::appendFixture(const Fixture& fixture, bool detailsRead)
{
    fixtures_.append(fixture);
    detailsRead_.append(detailsRead);
    rowsByName_.insert(fixture.name, fixtures_.size() - 1);
    return fixtures_.size() - 1;
}

void FixtureViewModel::clearSilently()
{
    // Row 0 is an empty record, mapped under the empty name.
    fixtures_ = { Fixture() };
    detailsRead_ = { false };
    rowsByName_.clear();
    rowsByName_.insert(QString(), 0);
}

void FixtureViewModel::storeRecord(int row, const Fixture& fixture)
{
    Fixture& stored = fixtures_[row];
    // The name map changes only on a rename, without shifting any other row.
    if (stored.name != fixture.name) {
        rowsByName_.remove(stored.name, row);
        rowsByName_.insert(fixture.name, row);
    }
    stored = fixture;
    // A stored record always counts as a full read.
    detailsRead_[row] = true;
}

// Collects every row stored under the name and returns them in ascending row order. An unknown
// name gives an empty list.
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
    // Covers every row from 0 to the last; with only the empty row left, that is one row.
    emit dataChanged(index(0, 0), index(fixtures_.size() - 1, ColumnCount - 1), {});
}
