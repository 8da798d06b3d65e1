#include "FixtureListView.h"

#include "FixtureSortFilterProxyModel.h"
#include "FixtureViewModel.h"
#include "ViewNotice.h"

FixtureListView::FixtureListView(QWidget* parent)
    : QListView(parent)
    , noMatch_(new ViewNotice(QStringLiteral("labelNoMatch"), this))
{
    setUniformItemSizes(true);
}

void FixtureListView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : qAsConst(modelConnections_))
        disconnect(connection);
    modelConnections_.clear();
    QListView::setModel(model);
    // The list may empty or fill while a search stands, as fixtures are read, defined or deleted.
    if (model) {
        const auto follow = [this] { showWhetherAnythingMatches(); };
        modelConnections_ << connect(model, &QAbstractItemModel::rowsInserted, this, follow)
                          << connect(model, &QAbstractItemModel::rowsRemoved, this, follow)
                          << connect(model, &QAbstractItemModel::modelReset, this, follow)
                          << connect(model, &QAbstractItemModel::layoutChanged, this, follow);
    }
    showWhetherAnythingMatches();
}

void FixtureListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // The list shows one column: a row changed in several columns is still
    // that one row, and a single row is repainted alone.
    const QModelIndex first = topLeft.siblingAtColumn(modelColumn());
    const QModelIndex last = bottomRight.siblingAtColumn(modelColumn());
    if (first == last || !first.isValid() || !last.isValid() || !isVisible()) {
        QAbstractItemView::dataChanged(first, last, roles);
        return;
    }
    // A plain view repaints all it shows for any range of rows. The rows of a
    // range lie in one band, and only the part of it in sight is painted
    // again: records arrive in batches far from the rows the user sees.
    const QRect band = (visualRect(first) | visualRect(last)) & viewport()->rect();
    if (!band.isEmpty())
        viewport()->update(band);
}

void FixtureListView::search(const QString& text)
{
    auto* proxy = qobject_cast<FixtureSortFilterProxyModel*>(model());
    if (!proxy)
        return;
    const QPersistentModelIndex current = proxy->mapToSource(currentIndex());
    proxy->setSearchText(text);
    QModelIndex shown = proxy->mapFromSource(current);
    if (!shown.isValid())
        shown = proxy->index(0, FixtureViewModel::NameColumn);
    if (shown != currentIndex())
        selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    scrollTo(shown);
    showWhetherAnythingMatches();
}

void FixtureListView::showWhetherAnythingMatches()
{
    const auto* proxy = qobject_cast<const FixtureSortFilterProxyModel*>(model());
    const QString text = proxy ? proxy->searchText() : QString();
    noMatch_->setText(tr("No fixture matches \"%1\"..txt").arg(text));
    noMatch_->setVisible(!text.isEmpty() && proxy->rowCount() == 0);
}
