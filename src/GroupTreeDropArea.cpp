/*
 * Filters the drag events of the group tree's viewport, which is where they arrive. On each enter,
 * move or drop it reads the newline-separated fixture uuids from the drag, climbs from the row
 * under the pointer to its top-level group and keeps the uuids the group model lets that group
 * take. During the drag it scrolls near the edges and highlights the group. A drop hands the kept
 * uuids to `dropped` on a later pass of the event loop.
 */
#include "GroupTreeDropArea.h"

#include "FixtureGroupSortFilterProxyModel.h"
#include "FixtureGroupViewModel.h"
#include "FixtureSortFilterProxyModel.h"

#include <QDropEvent>
#include <QMimeData>
#include <QRubberBand>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <utility>

// Parented to the tree, so it goes with it; the highlight is a child of the viewport, whose
// coordinates the drop positions use.
GroupTreeDropArea::GroupTreeDropArea(QTreeView* tree, FixtureGroupSortFilterProxyModel* groupProxy,
                                     FixtureGroupModel* groupModel, std::function<bool()> accepting,
                                     std::function<void(const QStringList&, const QPersistentModelIndex&)> dropped)
    : QObject(tree)
    , tree(tree)
    , viewport(tree->viewport())
    , groupProxy(groupProxy)
    , groupModel(groupModel)
    , accepting(std::move(accepting))
    , dropped(std::move(dropped))
    , highlight(new QRubberBand(QRubberBand::Rectangle, viewport))
{
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
}

bool GroupTreeDropArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport && handle(event))
        return true;
    return QObject::eventFilter(watched, event);
}

bool GroupTreeDropArea::handle(QEvent* event)
{
    const QEvent::Type type = event->type();
    // Leaving only hides the highlight; the event still goes on to the default handling.
    if (type == QEvent::DragLeave)
        highlight->hide();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QString mimeType = FixtureSortFilterProxyModel::uuidsMimeType();
    // Returning true keeps the tree's own drag handling from ever seeing drags of other data or
    // drags made while dropping is not allowed.
    if (!drop->mimeData()->hasFormat(mimeType) || !accepting()) {
        drop->ignore();
        return true;
    }
    // Pointing at a member targets the group that holds it.
    QModelIndex shownGroup = tree->indexAt(drop->pos());
    while (shownGroup.parent().isValid())
        shownGroup = shownGroup.parent();
    const QModelIndex group = groupProxy->mapToSource(shownGroup);
    QStringList ids;
    const QStringList dragged =
        QString::fromUtf8(drop->mimeData()->data(mimeType)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : dragged) {
        if (groupModel->canAddFixtureToGroup(id, group))
            ids << id;
    }

    if (type == QEvent::Drop) {
        highlight->hide();
        if (ids.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Not inside the drop: the drag has to end before an error box may open.
        QTimer::singleShot(0, this, [this, ids, target = QPersistentModelIndex(group)] { dropped(ids, target); });
        return true;
    }

    // Each band is a tenth of the viewport, so a 300-pixel viewport scrolls one step per move
    // within 30 pixels of either edge.
    const int edge = viewport->height() / 10;
    QScrollBar* scrollBar = tree->verticalScrollBar();
    if (drop->pos().y() < edge)
        scrollBar->setValue(scrollBar->value() - scrollBar->singleStep());
    else if (drop->pos().y() > viewport->height() - edge)
        scrollBar->setValue(scrollBar->value() + scrollBar->singleStep());

    if (ids.isEmpty()) {
        highlight->hide();
    } else {
        // The group with its members.
        QRect area = tree->visualRect(shownGroup);
        const int members = groupProxy->rowCount(shownGroup);
        if (members > 0 && tree->isExpanded(shownGroup))
            area = area.united(tree->visualRect(groupProxy->index(members - 1, 0, shownGroup)));
        // Spans the viewport's full width, from the group's row down to its last member when the
        // group is open.
        highlight->setGeometry(0, area.top(), viewport->width(), area.height());
        highlight->show();
    }
    // Entering is allowed anywhere, so that the moves that follow are seen.
    if (!ids.isEmpty() || type == QEvent::DragEnter)
        drop->acceptProposedAction();
    else
        drop->ignore();
    return true;
}
