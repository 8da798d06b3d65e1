#pragma once

#include <QDataWidgetMapper>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

class QAbstractItemModel;

namespace Ui {
class FixtureListViewDelegateWidget;
class FixtureListViewDelegateWidgetMinimal;
} // namespace Ui

// A widget that shows one row of a model through a data widget mapper.
class ModelDelegateWidgetBase : public QWidget
{
    Q_OBJECT

public:
    explicit ModelDelegateWidgetBase(QAbstractItemModel* model, QWidget* parent = nullptr);

public slots:
    virtual void setModelIndex(const QModelIndex& index);
    virtual void setModel(QAbstractItemModel* model);

protected:
    QDataWidgetMapper& mapper() { return mapper_; }

private:
    QDataWidgetMapper mapper_;
    QAbstractItemModel* model_ = nullptr;
};

// A fixture as name, factory ID, ident number and status symbol; greyed while
// its status is undefined, which is also the state before its details arrive.
class FixtureListViewDelegateWidget : public ModelDelegateWidgetBase
{
    Q_OBJECT

public:
    explicit FixtureListViewDelegateWidget(QAbstractItemModel* model, QWidget* parent = nullptr);
    ~FixtureListViewDelegateWidget() override;

public slots:
    void setModelIndex(const QModelIndex& index) override;

private:
    std::unique_ptr<Ui::FixtureListViewDelegateWidget> ui_;
};

// A fixture as status symbol and name, for narrow lists.
class FixtureListViewDelegateWidgetMinimal : public ModelDelegateWidgetBase
{
    Q_OBJECT

public:
    explicit FixtureListViewDelegateWidgetMinimal(QAbstractItemModel* model, QWidget* parent = nullptr);
    ~FixtureListViewDelegateWidgetMinimal() override;

public slots:
    void setModelIndex(const QModelIndex& index) override;

private:
    std::unique_ptr<Ui::FixtureListViewDelegateWidgetMinimal> ui_;
};

// Draws every row of a list with one never-shown item widget: the widget is
// pointed at the row and rendered into the view, so a row costs one mapper
// update and one render however many rows there are, and every row has the
// widget's size.
class FixtureListViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Takes ownership of the item widget, which follows the parent's style sheet.
    FixtureListViewDelegate(ModelDelegateWidgetBase* itemWidget, QWidget* parent = nullptr);
    ~FixtureListViewDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A value cut with "…" shows whole in the tool tip over it.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // Lays the item widget out as the row at `rect`.
    void showRow(const QRect& rect, const QModelIndex& index) const;

    std::unique_ptr<ModelDelegateWidgetBase> itemWidget_;
};
