#pragma once

#include <QList>
#include <QListView>

class QLabel;

// A list whose rows all keep one size, whatever their data: changed rows are
// painted again where they are in sight, and the rows are laid out again only
// when rows come or go.
// A plain list lays every row out again on each change of data, which makes
// filling in a long list row by row cost time in the square of its length.
class FixtureListView : public QListView
{
    Q_OBJECT

public:
    explicit FixtureListView(QWidget* parent = nullptr);

    // Shows the fixtures whose names contain the text (the model is a fixture search proxy). The
    // current fixture stays current while it matches, else the first match becomes current. A
    // search that leaves the list empty says so.
    void search(const QString& text);
    void setModel(QAbstractItemModel* model) override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

private:
    void showWhetherAnythingMatches();

    QLabel* noMatch_;
    QList<QMetaObject::Connection> modelConnections_;
};
