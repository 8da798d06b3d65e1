/*
 * Draws the rows of a fixture list: two row widgets, a full one and a minimal one, map the columns
 * of one fixture row onto labels and a stacked status symbol through a QDataWidgetMapper. The
 * delegate holds one such widget for all rows. For each row it points the widget at the index,
 * lays it out at the row's size and renders it into the painter, then adds the selection or hover
 * background and the focus frame. helpEvent reuses the same widget to find the label under the
 * cursor. showRow therefore has to run before every render or childAt, since the widget still
 * holds whichever row was shown last.
 */
#include "FixtureListViewDelegate.h"

#include "ElidingLabel.h"
#include "Fixture.h"
#include "FixtureViewModel.h"
#include "ui_FixtureListViewDelegateWidget.h"
#include "ui_FixtureListViewDelegateWidgetMinimal.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLayout>
#include <QPainter>
#include <QToolTip>

namespace {

// Rows whose details have not arrived carry the undefined status, so they look
// inactive until their record is there.
void greyOutWhileUndefined(QWidget* widget, const QModelIndex& index)
{
    const int status = index.siblingAtColumn(FixtureViewModel::StatusColumn).data(Qt::DisplayRole).toInt();
    widget->setEnabled(status != FixtureStatus::Undefined);
}

} // namespace

ModelDelegateWidgetBase::ModelDelegateWidgetBase(QAbstractItemModel* model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    // The widgets only show the row; nothing they hold is written back.
    mapper_.setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mapper_.setModel(model_);
}

void ModelDelegateWidgetBase::setModelIndex(const QModelIndex& index)
{
    // The mapper takes the index's row and parent and copies each mapped column of that row into
    // its widget's property at once.
    mapper_.setCurrentModelIndex(index);
}

void ModelDelegateWidgetBase::setModel(QAbstractItemModel* model)
{
    model_ = model;
    mapper_.setModel(model_);
}

FixtureListViewDelegateWidget::FixtureListViewDelegateWidget(QAbstractItemModel* model, QWidget* parent)
    : ModelDelegateWidgetBase(model, parent)
    , ui_(std::make_unique<Ui::FixtureListViewDelegateWidget>())
{
    ui_->setupUi(this);
    // Each mapping puts the row's value of a column into the named property of a label or stacked
    // widget.
    mapper().addMapping(ui_->labelName, FixtureViewModel::NameColumn, "text");
    mapper().addMapping(ui_->labelFactoryId, FixtureViewModel::FactoryIdColumn, "text");
    mapper().addMapping(ui_->labelIdentNo, FixtureViewModel::IdentNumberColumn, "text");
    // The status number becomes the page index, so the pages of stackedWidgetStati have to follow
    // the order of the status values.
    mapper().addMapping(ui_->stackedWidgetStati, FixtureViewModel::StatusColumn, "currentIndex");
}

FixtureListViewDelegateWidget::~FixtureListViewDelegateWidget() = default;

void FixtureListViewDelegateWidget::setModelIndex(const QModelIndex& index)
{
    ModelDelegateWidgetBase::setModelIndex(index);
    // Disabling the widget also greys all its child labels and the status symbol.
    greyOutWhileUndefined(this, index);
}

FixtureListViewDelegateWidgetMinimal::FixtureListViewDelegateWidgetMinimal(QAbstractItemModel* model, QWidget* parent)
    : ModelDelegateWidgetBase(model, parent)
    , ui_(std::make_unique<Ui::FixtureListViewDelegateWidgetMinimal>())
{
    ui_->setupUi(this);
    mapper().addMapping(ui_->labelName, FixtureViewModel::NameColumn, "text");
    mapper().addMapping(ui_->stackedWidgetStati, FixtureViewModel::StatusColumn, "currentIndex");
}

FixtureListViewDelegateWidgetMinimal::~FixtureListViewDelegateWidgetMinimal() = default;

void FixtureListViewDelegateWidgetMinimal::setModelIndex(const QModelIndex& index)
{
    ModelDelegateWidgetBase::setModelIndex(index);
    greyOutWhileUndefined(this, index);
}

FixtureListViewDelegate::FixtureListViewDelegate(ModelDelegateWidgetBase* itemWidget, QWidget* parent)
    : QStyledItemDelegate(parent)
    , itemWidget_(itemWidget)
{
    // The style sheet is copied once, here; later changes to the parent's sheet do not reach the
    // widget.
    if (parent)
        itemWidget_->setStyleSheet(parent->styleSheet());
    // Polishing now lets the first sizeHint and render already use the styled fonts and margins.
    itemWidget_->ensurePolished();
}

FixtureListViewDelegate::~FixtureListViewDelegate() = default;

void FixtureListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    painter->save();
    // From here on everything is drawn in row-local coordinates, which is why the fill, the render
    // and the frame all start at the origin.
    painter->translate(option.rect.topLeft());

    QStyleOptionViewItem itemOption = option;
    initStyleOption(&itemOption, index);

    QBrush background;
    if (itemOption.state & QStyle::State_Selected)
        background = itemOption.palette.highlight();
    else if (itemOption.state & QStyle::State_MouseOver)
        background = itemOption.palette.midlight();
    if (background.style() != Qt::NoBrush)
        painter->fillRect(QRect(0, 0, itemOption.rect.width() - 1, itemOption.rect.height()), background);

    // The widget still shows the previous row until it is pointed at this index.
    showRow(itemOption.rect, index);
    // Only DrawChildren is passed, without DrawWindowBackground, so the widget's own background
    // does not cover the fill painted above.
    itemWidget_->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);

    // The current row of a list that has the keyboard focus, also while it is
    // not selected.
    if (itemOption.state & QStyle::State_HasFocus) {
        const bool selected = itemOption.state & QStyle::State_Selected;
        // On a selected row the frame takes the highlighted-text colour, because the highlight
        // colour would vanish against the highlight background.
        painter->setPen(QPen(selected ? itemOption.palette.highlightedText() : itemOption.palette.highlight(), 2));
        painter->setBrush(Qt::NoBrush);
        // The rectangle is inset by one pixel, so the two-pixel pen stays inside the row.
        painter->drawRect(QRect(1, 1, itemOption.rect.width() - 3, itemOption.rect.height() - 2));
    }

    painter->restore();
}

QSize FixtureListViewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Every row gets the widget's size whatever its index, which is what lets the list keep
    // uniform item sizes.
    return itemWidget_->sizeHint();
}

bool FixtureListViewDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        // The widget is laid out as this row first, so childAt sees this row's labels and cut
        // states.
        showRow(option.rect, index);
        // The event position is in viewport coordinates, and subtracting the row's corner gives
        // the point inside the widget; any child that is not an ElidingLabel gives null.
        const auto* label = qobject_cast<ElidingLabel*>(itemWidget_->childAt(event->pos() - option.rect.topLeft()));
        if (label && label->isCut()) {
            QToolTip::showText(event->globalPos(), label->text(), view);
            return true;
        }
    }
    // Labels shown whole, and every event other than a tool tip, get the default handling.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void FixtureListViewDelegate::showRow(const QRect& rect, const QModelIndex& index) const
{
    // Only the size of the rectangle matters for the layout, since rendering always starts at the
    // origin of the translated painter.
    itemWidget_->setGeometry(rect);
    itemWidget_->setModelIndex(index);
    // The widget is never shown, so nothing else lays it out again after the
    // mapper has changed its texts.
    if (QLayout* layout = itemWidget_->layout())
        layout->activate();
}
