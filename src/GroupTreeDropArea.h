#pragma once

// Fixtures dragged from the groups tab's list onto a group of the tree: while the group under
// the pointer can take any of them it is highlighted with its members, the tree scrolls near
// its edges so that every group can be reached, and a drop hands over what the group can take.

#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>

#include <functional>

class FixtureGroupModel;
class FixtureGroupSortFilterProxyModel;
class QEvent;
class QRubberBand;
class QTreeView;
class QWidget;

class GroupTreeDropArea : public QObject
{
    Q_OBJECT

public:
    // `accepting` tells whether fixtures may be dropped at all now; `dropped` gets the uuids and
    // the group of the group model, after the drag has ended.
    GroupTreeDropArea(QTreeView* tree, FixtureGroupSortFilterProxyModel* groupProxy, FixtureGroupModel* groupModel,
                      std::function<bool()> accepting,
                      std::function<void(const QStringList&, const QPersistentModelIndex&)> dropped);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handle(QEvent* event);

    QTreeView* const tree;
    // Kept, as the tree is no longer one while its children, the viewport among them, go.
    QWidget* const viewport;
    FixtureGroupSortFilterProxyModel* const groupProxy;
    FixtureGroupModel* const groupModel;
    const std::function<bool()> accepting;
    const std::function<void(const QStringList&, const QPersistentModelIndex&)> dropped;
    QRubberBand* const highlight;
};
