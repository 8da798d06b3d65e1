#include "InspectionDialog.h"

#include "InspectionModelCreator.h"
#include "PoolTask.h"
#include "ui_InspectionDialog.h"
#include "xmldb.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// A slice puts rows into the tree for this long, so that the dialog stays
// fluid while a large tree fills in.
constexpr qint64 sliceNanoseconds = 8'000'000;

// Rows go into the tree in steps of at most this many items. A row with more
// goes in without its children, and they follow: a group resolved to
// thousands of fixtures would otherwise go in as one step of its own.
constexpr int itemsAtOnce = 256;

// Takes the item and its descendants from the budget; false once it is used up.
bool takeFromBudget(const QStandardItem& item, int& budget)
{
    if (--budget < 0)
        return false;
    for (int row = 0; row < item.rowCount(); ++row) {
        if (!takeFromBudget(*item.child(row), budget))
            return false;
    }
    return true;
}

// Deleting the rows of thousands of elements takes a tenth of a second; the
// pool does it, once they belong to no model.
void deleteInPool(const QList<QStandardItem*>& rows)
{
    runInPool([rows] { qDeleteAll(rows); });
}

} // namespace

InspectionDialog::InspectionDialog(const QString& uuid, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::InspectionDialog>())
{
    ui_->setupUi(this);
    if (uuid.isEmpty())
        return;

    const std::shared_ptr<CXmlDB> database = CCncDB::create();
    const CXmlDB::Elem::Ptr element = xmldb::getById(database, uuid.toStdString());
    setWindowTitle(tr("Details of element \"%1\".txt").arg(QString::fromStdString(element->getName())));
    expandFirstRow_ = true;
    // Resolving a group's members runs its filters' queries.
    load(tr("Reading the element....txt"), [database, element] { return inspect(database, { element }, 2, true); });
}

InspectionDialog::InspectionDialog(const std::string& key, const std::string& value, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::InspectionDialog>())
{
    ui_->setupUi(this);
    setWindowTitle(tr("Elements of filter \"%1\".txt").arg(StandardItemModelCreator::filterText({ key, value })));
    // The library builds the same query when it resolves the filter in a group,
    // with the value as a quoted string literal, so that the dialog shows exactly
    // the elements the group holds through this filter.
    const std::string query = xmldb::filterQuery(key, value);
    if (query.empty())
        return;

    load(tr("Looking for the elements of the filter....txt"), [query] {
        const std::shared_ptr<CXmlDB> database = CCncDB::create();
        return inspect(database, database->query(query, CXmlDB::QueryRefresh), 1, false);
    });
}

InspectionDialog::~InspectionDialog()
{
    dropArrivingRows();
    if (!model_)
        return;
    // The view does not follow rows that leave only to be deleted.
    ui_->treeView->setModel(nullptr);
    deleteInPool(model_->invisibleRootItem()->takeColumn(0));
}

void InspectionDialog::done(int result)
{
    // Neither rows nor a failure still on their way arrive.
    readWatcher_.disconnect(this);
    dropArrivingRows();
    QDialog::done(result);
}

void InspectionDialog::load(const QString& working, Read read)
{
    model_ = new QStandardItemModel(this);
    ui_->treeView->setModel(model_);
    working_ = new QLabel(working, ui_->treeView->viewport());
    working_->setObjectName(QStringLiteral("labelWorking"));
    working_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(ui_->treeView->viewport());
    layout->addWidget(working_);

    connect(&readWatcher_, &QFutureWatcher<std::shared_ptr<QStandardItem>>::finished, this, &InspectionDialog::onRead);
    readWatcher_.setFuture(runInPool(std::move(read)));
}

std::shared_ptr<QStandardItem> InspectionDialog::inspect(const std::shared_ptr<CXmlDB>& database,
                                                         const CXmlDB::ElemList& elements, int depth,
                                                         bool resolveMembers)
{
    auto root = std::make_shared<QStandardItem>();
    InspectionModelCreator creator(root.get(), database);
    creator.resolveMembers = resolveMembers;
    creator.traverseAll(elements, depth);
    return root;
}

void InspectionDialog::onRead()
{
    try {
        arriving_ = readWatcher_.result();
    } catch (const std::exception& e) {
        reject();
        emit failed(e);
        return;
    }
    arrivals_.push_back({ model_->invisibleRootItem(), arriving_.get(), 0 });
    insertSlice();
}

void InspectionDialog::insertSlice()
{
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    while (more && clock.nsecsElapsed() < sliceNanoseconds)
        more = insertRows();
    if (more) {
        QTimer::singleShot(0, this, &InspectionDialog::insertSlice);
        return;
    }
    arriving_.reset();
    working_->hide();
    if (expandFirstRow_)
        ui_->treeView->expand(model_->index(0, 0));
}

void InspectionDialog::dropArrivingRows()
{
    arrivals_.clear();
    if (arriving_)
        deleteInPool(std::exchange(arriving_, nullptr)->takeColumn(0));
}

bool InspectionDialog::insertRows()
{
    while (!arrivals_.empty() && arrivals_.front().next == arrivals_.front().source->rowCount())
        arrivals_.pop_front();
    if (arrivals_.empty())
        return false;
    Arrival& arrival = arrivals_.front();
    QList<QStandardItem*> rows;
    int budget = itemsAtOnce;
    while (arrival.next < arrival.source->rowCount()) {
        int left = budget;
        if (!takeFromBudget(*arrival.source->child(arrival.next), left))
            break;
        budget = left;
        rows << arrival.source->takeChild(arrival.next++);
    }
    if (!rows.isEmpty()) {
        arrival.target->appendRows(rows);
        return true;
    }
    // The row alone holds too many items: it goes in without its children,
    // which follow. The clone holds the item's texts and icon, not its children.
    QStandardItem* source = arrival.source->child(arrival.next++);
    QStandardItem* shown = source->clone();
    QStandardItem* target = arrival.target;
    // Queued first: closing the dialog while the row goes in drops the queue.
    arrivals_.push_back({ shown, source, 0 });
    target->appendRow(shown);
    return true;
}
