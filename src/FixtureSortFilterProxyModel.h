#pragma once

#include <QSortFilterProxyModel>

// Narrows a fixture list to the fixtures whose name, ident number or factory ID
// contain the search text, ignoring case, and never shows the empty row 0.
//
// The fixture list rebuilds and extends itself silently and only then announces
// the change by dataChanged. The proxy notices a changed row count on that
// signal, before its base class handles it: rows that vanished are dropped at
// once, rows that appeared are taken in once per pass of the event loop, so
// that a list arriving row by row is filtered once and not once per row.
//
// Fixtures are dragged as the list of their uuids.
class FixtureSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FixtureSortFilterProxyModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* sourceModel) override;

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);

    static QString uuidsMimeType();
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void followRowCount();
    void takeInPendingRows();
    void refilterAll();

    QString searchText_;
    QList<QMetaObject::Connection> sourceConnections_;
    // The most rows the source had since the proxy last filtered all of them:
    // no row the proxy maps can lie beyond it.
    int rowsSeen_ = 0;
    bool rowsPending_ = false;
};
