#include "InspectionDialog.h"

#include "InspectionModelCreator.h"
#include "ui_InspectionDialog.h"
#include "xmldb.h"

#include <QStandardItemModel>

InspectionDialog::InspectionDialog(const QString& uuid, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::InspectionDialog>())
{
    ui_->setupUi(this);
    if (uuid.isEmpty())
        return;

    const std::shared_ptr<CXmlDB> database = CCncDB::create();
    const CXmlDB::Elem::Ptr element = xmldb::getById(database, uuid.toStdString());
    auto* model = new QStandardItemModel(this);
    InspectionModelCreator creator(model->invisibleRootItem(), database);
    creator.resolveMembers = true;
    creator.traverse(element, 2);

    ui_->treeView->setModel(model);
    ui_->treeView->expand(model->index(0, 0));
    setWindowTitle(tr("Details of element \"%1\".txt").arg(QString::fromStdString(element->getName())));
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

    const std::shared_ptr<CXmlDB> database = CCncDB::create();
    const CXmlDB::ElemList elements = database->query(query, CXmlDB::QueryRefresh);
    auto* model = new QStandardItemModel(this);
    InspectionModelCreator creator(model->invisibleRootItem(), database);
    creator.traverseAll(elements, 1);
    ui_->treeView->setModel(model);
}

InspectionDialog::~InspectionDialog() = default;
