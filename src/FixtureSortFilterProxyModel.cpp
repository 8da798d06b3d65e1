/*
 * Filters fixture rows by search text and always hides row 0, while coping with a source model
 * that changes its row count without row signals. setSourceModel connects followRowCount to
 * dataChanged before the base class connects. followRowCount refilters at once when rows shrink;
 * when they grow, it records rowsSeen_ and posts one queued takeInPendingRows. rowsPending_ marks
 * that posted work. Any full refilter before it arrives clears the flag, so the queued call then
 * does nothing.
 */
#include "FixtureSortFilterProxyModel.h"

#include "FixtureViewModel.h"

#include <QMimeData>

FixtureSortFilterProxyModel::FixtureSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{}

void FixtureSortFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
    // Connections to a previous source are cut, so its signals no longer reach this proxy.
    for (const QMetaObject::Connection& connection : qAsConst(sourceConnections_))
        disconnect(connection);
    sourceConnections_.clear();
    rowsPending_ = false;
    // Connected before the base class connects itself, so that these run first.
    if (model) {
        // Before the source announces real row changes, rows it added silently are taken in, so
        // that the base class's mapping matches the source when it handles the announced change.
        const auto syncFirst = [this] {
            if (rowsPending_)
                refilterAll();
        };
        // After an announced change the base class has mapped the source's rows itself, so the new
        // count is the baseline.
        const auto rowsAnnounced = [this] { rowsSeen_ = sourceModel()->rowCount(); };
        sourceConnections_ = {
            connect(model, &QAbstractItemModel::dataChanged, this, &FixtureSortFilterProxyModel::followRowCount),
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, syncFirst),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, syncFirst),
            connect(model, &QAbstractItemModel::rowsInserted, this, rowsAnnounced),
            connect(model, &QAbstractItemModel::rowsRemoved, this, rowsAnnounced),
        };
    }
    QSortFilterProxyModel::setSourceModel(model);
    // Read after the base class has taken the model; an empty or null source starts from 0.
    rowsSeen_ = model ? model->rowCount() : 0;
}

void FixtureSortFilterProxyModel::setSearchText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Surrounding spaces do not count: "  abc " after "abc" leaves the filter as it is.
    if (trimmed == searchText_)
        return;
    searchText_ = trimmed;
    // Filtering again only looks at the rows the proxy knows.
    if (rowsPending_)
        refilterAll();
    else
        invalidateFilter();
}

QString FixtureSortFilterProxyModel::uuidsMimeType()
{
    return QStringLiteral("application/x-fixturemanager-fixture-uuids");
}

Qt::ItemFlags FixtureSortFilterProxyModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList FixtureSortFilterProxyModel::mimeTypes() const
{
    return { uuidsMimeType() };
}

QMimeData* FixtureSortFilterProxyModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList uuids;
    for (const QModelIndex& index : indexes) {
        // A fixture whose details have not arrived has no uuid yet.
        const QString uuid = index.siblingAtColumn(FixtureViewModel::UuidColumn).data().toString();
        // Only name-column cells count, so a selection of whole rows yields each uuid once.
        if (index.column() == FixtureViewModel::NameColumn && !uuid.isEmpty())
            uuids << uuid;
    }
    // With no uuid, no drag data is offered.
    if (uuids.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(uuidsMimeType(), uuids.join(QLatin1Char('\n')).toUtf8());
    return data;
}

bool FixtureSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Row 0 is hidden even when the search text is empty.
    if (sourceParent.isValid() || sourceRow == 0)
        return false;
    if (searchText_.isEmpty())
        return true;
    for (int column :
         { FixtureViewModel::NameColumn, FixtureViewModel::IdentNumberColumn, FixtureViewModel::FactoryIdColumn }) {
        if (sourceModel()->index(sourceRow, column).data().toString().contains(searchText_, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void FixtureSortFilterProxyModel::followRowCount()
{
    const int rows = sourceModel()->rowCount();
    if (rows < rowsSeen_) {
        // Rows the proxy maps may be gone: they must not outlive this signal.
        refilterAll();
    } else if (rows > rowsSeen_) {
        rowsSeen_ = rows;
        // Any number of growth notices within one pass of the event loop post only one queued
        // refilter.
        if (!rowsPending_) {
            rowsPending_ = true;
            QMetaObject::invokeMethod(this, &FixtureSortFilterProxyModel::takeInPendingRows, Qt::QueuedConnection);
        }
    }
}

void FixtureSortFilterProxyModel::takeInPendingRows()
{
    if (rowsPending_)
        refilterAll();
}

void FixtureSortFilterProxyModel::refilterAll()
{
    // Cleared first, so that a queued takeInPendingRows finds nothing left to do.
    rowsPending_ = false;
    rowsSeen_ = sourceModel() ? sourceModel()->rowCount() : 0;
    invalidate();
}
