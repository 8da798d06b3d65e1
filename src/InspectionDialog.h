#pragma once

#include "CXmlDB.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QStandardItem;
class QStandardItemModel;

namespace Ui {
class InspectionDialog;
}

// Shows the database structure behind one element, or the elements that one
// group filter selects, as a read-only tree. The tree is read in the thread
// pool and put in a few rows at a time, each handful within a frame; the
// dialog says that it works until all of it is there. Looking the element up
// happens at once, and its failures leave the constructor as exceptions;
// failures while the tree is read close the dialog and are reported by failed.
class InspectionDialog : public QDialog
{
    Q_OBJECT

public:
    // The element with this uuid; an empty uuid shows an empty tree.
    explicit InspectionDialog(const QString& uuid, QWidget* parent = nullptr);
    // The elements selected by the filter member (key, value) as stored in a group.
    InspectionDialog(const std::string& key, const std::string& value, QWidget* parent = nullptr);
    ~InspectionDialog() override;

    // A closed dialog takes no rows that are still on their way.
    void done(int result) override;

signals:
    // Reading the tree failed; the dialog has closed already.
    void failed(const std::exception& error);

private:
    // The rows of `source`, read apart from any model, that are still to go in
    // from row `next` on, under `target`, the item in the model that shows `source`.
    struct Arrival
    {
        QStandardItem* target;
        QStandardItem* source;
        int next;
    };
    using Read = std::function<std::shared_ptr<QStandardItem>()>;

    // Runs `read` in the pool and shows `working` meanwhile.
    void load(const QString& working, Read read);
    // The rows of the elements under a root of their own, walked as the
    // creator does for the model, in any thread.
    static std::shared_ptr<QStandardItem> inspect(const std::shared_ptr<CXmlDB>& database,
                                                  const CXmlDB::ElemList& elements, int depth, bool resolveMembers);
    void onRead();
    void insertSlice();
    void dropArrivingRows();
    // Puts the next rows in, a few items at once; whether any went in.
    bool insertRows();

    std::unique_ptr<Ui::InspectionDialog> ui_;
    QStandardItemModel* model_ = nullptr;
    QLabel* working_ = nullptr;
    QFutureWatcher<std::shared_ptr<QStandardItem>> readWatcher_;
    // Owns the rows not yet in the model.
    std::shared_ptr<QStandardItem> arriving_;
    std::deque<Arrival> arrivals_;
    bool expandFirstRow_ = false;
};
