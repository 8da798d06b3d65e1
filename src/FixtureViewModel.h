#pragma once

#include "FixtureManagerAbstract.h"
#include "FixtureModelAsyncWorker.h"

#include <QAbstractTableModel>
#include <QMultiHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QVector>

#include <exception>
#include <memory>
#include <optional>

// The table of all fixtures the host knows, one record per row. Row 0 is always
// the blank record: it stands for "no fixture" and is where the loaded fixture
// index points while nothing is loaded.
//
// The list is rebuilt and extended silently and then announced by dataChanged,
// never by a reset or by inserted rows, so that the empty row index stays on
// row 0 and views keep their hidden rows; views must lay their items out again
// on dataChanged. Only insertRows and removeRows announce their rows.
class FixtureViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        FactoryIdColumn,
        IdentNumberColumn,
        ImagePathColumn,
        CalibrationDateColumn,
        ExpirationDateColumn,
        StatusColumn,
        XColumn,
        YColumn,
        ZColumn,
        YawColumn,
        PitchColumn,
        RollColumn,
        UuidColumn,
        ColumnCount
    };

    FixtureViewModel(std::shared_ptr<FixtureManagerAbstract> fixtureManager, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Rebuilds the list from the service: the names arrive first, the details
    // follow in batches of consecutive fixtures, each announced as one range.
    void reload();
    // Brings the list up to what is stored now, keeping its rows: the rows of fixtures that
    // are gone are removed, new fixtures get rows in name order, and every record is read
    // again, a row changing only where it differs. Views keep their selection and place.
    void refresh();
    // Re-reads one fixture's details in the calling thread.
    void refreshFixture(const QModelIndex& index);
    // The record of the index's row, or the blank record.
    Fixture fixture(const QModelIndex& index) const;
    // A row that stands for a fixture: valid, within the list and not row 0.
    bool isEditableRow(const QModelIndex& index) const;
    // A row of a fixture whose details have been read from the service, so that its record
    // may be written back.
    bool hasDetails(const QModelIndex& index) const;
    // The names or details of a reload or refresh are still to come.
    bool isLoading() const;
    // When another user or program has deleted the fixture: its row goes, the message says so
    // after the additional text, and the result is true.
    bool reportIfDeleted(const QString& name, const QString& additionalText);

signals:
    void loadedFixtureModelIndexChanged(const QModelIndex& index);
    void exceptionCaught(const std::exception& exception, const QString& additionalText);
    // The names and the details asked for are all in, or have failed.
    void fixturesLoaded();
    // The row of the fixture the user just defined, once the list holds it.
    void fixtureDefined(const QModelIndex& index);

public slots:
    void loadFixture(const QModelIndex& modelIndex);
    void unloadFixture();
    void deleteFixture(const QModelIndex& modelIndex);
    QModelIndex addFixture();
    void setFixtureImage(const QModelIndex& modelIndex, const QString& path);

private:
    void onFixtureListLoaded(const QStringList& fixtureNames);
    // The rows become those of the names (sorted as the lists show them), each kept row
    // keeping its record; rows that go or come are announced.
    void mergeNames(const QStringList& fixtureNames);
    // After a merge: the first name that was not listed before the user's definition.
    void announceDefinedFixture(const QStringList& fixtureNames);
    // Follows the fixture loaded on the machine.
    void findLoadedFixture();
    // After a change the host refused: the row shows what is stored now, and the message says
    // when another user or program changed or deleted the fixture meanwhile.
    void reportFailedChange(const QString& name, const std::exception& failure, const QString& additionalText);
    void removeFixtureRow(const QString& name);
    void onFixtureInfosReady(const QVector<Fixture>& fixtures);
    void updateFixture(const QModelIndex& index, const Fixture& fixture);
    // Adds the row silently and returns it.
    int appendFixture(const Fixture& fixture, bool detailsRead);

    // Replaces the list by the blank record alone, without a signal.
    void clearSilently();
    // Stores a record read from the service, or one written to it.
    void storeRecord(int row, const Fixture& fixture);
    // The rows carrying the name, in row order.
    QVector<int> rowsNamed(const QString& name) const;
    void rebuildRowsByName();
    void emitRowChanged(int row);
    void emitTableChanged();

    std::shared_ptr<FixtureManagerAbstract> fixtureManager_;
    QPersistentModelIndex loadedFixtureIndex_;
    QPersistentModelIndex emptyRowIndex_;
    FixtureModelAsyncWorker loader_;
    QVector<Fixture> fixtures_;
    // For each row whether its record was read from the service; only such a record is written
    // back.
    QVector<bool> detailsRead_;
    // Every row by its name, so that an arriving record finds its row without
    // a scan; kept in step with every change of the list.
    QMultiHash<QString, int> rowsByName_;
    // The names listed before the user's definition, while its row is awaited.
    std::optional<QSet<QString>> namesBeforeDefinition_;
    // The names asked for come from refresh, to be merged into the rows, not from reload.
    bool merging_ = false;
    // Changes made here, and their number when the names of the refresh under way were asked
    // for: names read before a change may not hold it.
    int changes_ = 0;
    int changesBeforeRefresh_ = 0;
};
