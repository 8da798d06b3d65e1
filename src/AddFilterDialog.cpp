#include "AddFilterDialog.h"

#include "CCncDB.h"
#include "ui_AddFilterDialog.h"
#include "xmldb.h"

#include <QCompleter>
#include <QSet>
#include <QStringListModel>

namespace {

QString fromLocal8Bit(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

std::string toLocal8Bit(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

QStringList proposals(QStringList list)
{
    list.removeDuplicates();
    list.sort(Qt::CaseSensitive);
    return list;
}

// Offers the list on the field; the completer is made on first use and keeps
// following the latest list.
void offer(QCompleter*& completer, QLineEdit* field, const QStringList& list, QObject* parent)
{
    if (!completer) {
        completer = new QCompleter(list, parent);
        field->setCompleter(completer);
    } else if (auto* model = qobject_cast<QStringListModel*>(completer->model())) {
        model->setStringList(list);
    }
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
}

} // namespace

AddFilterDialog::AddFilterDialog(QWidget* parent, CXmlDB::Member filter)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::AddFilterDialog>())
{
    ui_->setupUi(this);
    ui_->textEdit_Query->setPlainText(QStringLiteral("$qdoc//mdb:Element[mdb:type='fixture' /*and ")
                                      + tr("Additional criteria.txt") + QStringLiteral("*/]"));

    // Hiding the query kind must not leave it selected where it cannot be seen.
    connect(ui_->pushButton_ExtraOptions, &QPushButton::toggled, this, [this] {
        if (ui_->radioButton_Query->isChecked())
            ui_->radioButton_Identno->setChecked(true);
    });
    connect(ui_->pushButton_PreviewFilterResults, &QPushButton::clicked, this, &AddFilterDialog::previewFilter);

    setFilter(filter);
}

AddFilterDialog::~AddFilterDialog() = default;

CXmlDB::Member AddFilterDialog::filter() const
{
    if (ui_->radioButton_Identno->isChecked())
        return { "identno", toLocal8Bit(ui_->lineEdit_Identno->text()) };
    if (ui_->radioButton_Name->isChecked())
        return { "name", toLocal8Bit(ui_->lineEdit_Name->text()) };
    if (ui_->radioButton_Query->isChecked())
        return { "xquery", toLocal8Bit(ui_->textEdit_Query->toPlainText()) };
    return {};
}

void AddFilterDialog::setNameProposals(const QStringList& names)
{
    nameProposals_ = proposals(names);
    offer(nameCompleter_, ui_->lineEdit_Name, nameProposals_, this);
}

void AddFilterDialog::setIdentNumberProposals(const QStringList& identNumbers)
{
    identNumberProposals_ = proposals(identNumbers);
    offer(identNumberCompleter_, ui_->lineEdit_Identno, identNumberProposals_, this);
}

void AddFilterDialog::setFilter(const CXmlDB::Member& filter)
{
    const QString value = fromLocal8Bit(filter.second);
    if (filter.first == "identno") {
        ui_->radioButton_Identno->setChecked(true);
        ui_->pushButton_ExtraOptions->setChecked(false);
        ui_->lineEdit_Identno->setText(value);
    } else if (filter.first == "name") {
        ui_->radioButton_Name->setChecked(true);
        ui_->pushButton_ExtraOptions->setChecked(false);
        ui_->lineEdit_Name->setText(value);
    } else if (filter.first == "xquery") {
        ui_->radioButton_Query->setChecked(true);
        ui_->pushButton_ExtraOptions->setChecked(true);
        ui_->textEdit_Query->setPlainText(value);
    }
}

void AddFilterDialog::previewFilter()
{
    const CXmlDB::Member current = filter();
    // The library builds the same query when it resolves the filter in a group,
    // with the value as a quoted string literal, so that the preview lists
    // exactly the elements the group will hold through this filter.
    const std::string query = xmldb::filterQuery(current.first, current.second);
    if (query.empty())
        return;

    ui_->listWidget_FilterPreview->clear();
    try {
        QSet<QString> names;
        for (const CXmlDB::Elem::Ptr& element : CCncDB::create()->query(query))
            names.insert(QString::fromStdString(element->getName()));
        QStringList sorted = names.values();
        sorted.sort(Qt::CaseSensitive);
        ui_->listWidget_FilterPreview->addItems(sorted);
    } catch (const std::exception&) {
        // A query that does not run, typically one still being written, selects
        // nothing; the empty preview is the answer.
    }
}
