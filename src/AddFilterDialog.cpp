#include "AddFilterDialog.h"

#include "CCncDB.h"
#include "ErrorText.h"
#include "PoolTask.h"
#include "ui_AddFilterDialog.h"
#include "xmldb.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSet>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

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

} // namespace

// Touches no widget, so that it may run on any thread.
AddFilterDialog::Preview AddFilterDialog::runQuery(const std::string& query)
{
    Preview preview;
    try {
        QSet<QString> names;
        for (const CXmlDB::Elem::Ptr& element : CCncDB::create()->query(query))
            names.insert(QString::fromStdString(element->getName()));
        preview.names = names.values();
        preview.names.sort(Qt::CaseSensitive);
    } catch (const std::exception& e) {
        // The database names the fault and its place in the text the user wrote.
        preview.error = errorText(e);
    }
    return preview;
}

AddFilterDialog::AddFilterDialog(QWidget* parent, CXmlDB::Member filter)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::AddFilterDialog>())
{
    ui_->setupUi(this);
    ui_->labelGroup->hide();
    // The comment is translated whole: its words are one phrase in any language.
    ui_->textEdit_Query->setPlainText(QStringLiteral("$qdoc//mdb:Element[mdb:type='fixture' /*")
                                      + tr("and additional criteria.txt") + QStringLiteral("*/]"));
    // Typed into the template, a query would land inside its comment, and the
    // filter would select every fixture.
    selectTemplateOnFocus_ = true;
    ui_->textEdit_Query->installEventFilter(this);

    // Hiding the query kind must not leave it selected where it cannot be seen.
    connect(ui_->pushButton_ExtraOptions, &QPushButton::toggled, this, [this] {
        if (ui_->radioButton_Query->isChecked())
            ui_->radioButton_Identno->setChecked(true);
    });
    connect(ui_->pushButton_PreviewFilterResults, &QPushButton::clicked, this, &AddFilterDialog::previewFilter);

    // A query that does not run is answered where its results would be, in
    // the database's words, wrapped to the width of the list.
    QWidget* results = ui_->listWidget_FilterPreview->viewport();
    previewError_ = new QLabel(results);
    previewError_->setObjectName(QStringLiteral("labelPreviewError"));
    previewError_->setTextFormat(Qt::PlainText);
    previewError_->setWordWrap(true);
    previewError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previewError_->setStyleSheet(QStringLiteral("color : red;"));
    previewError_->hide();
    previewWorking_ = new QLabel(tr("Looking for the elements of the filter....txt"), results);
    previewWorking_->setObjectName(QStringLiteral("labelPreviewWorking"));
    previewWorking_->setAlignment(Qt::AlignCenter);
    previewWorking_->hide();
    // An empty list alone would not tell a filter that selects nothing from one
    // that was never previewed.
    previewEmpty_ = new QLabel(tr("No fixture matches..txt"), results);
    previewEmpty_->setObjectName(QStringLiteral("labelPreviewEmpty"));
    previewEmpty_->setAlignment(Qt::AlignCenter);
    previewEmpty_->hide();
    auto* layout = new QVBoxLayout(results);
    layout->addWidget(previewError_);
    layout->addWidget(previewWorking_);
    layout->addWidget(previewEmpty_);
    layout->addStretch();
    connect(&previewWatcher_, &QFutureWatcher<Preview>::finished, this, &AddFilterDialog::onPreviewFinished);

    // OK saves the filter as the user sees it, never one previewed before.
    const auto changed = [this] {
        dropPreview();
        updateOk();
    };
    for (QRadioButton* kind : { ui_->radioButton_Identno, ui_->radioButton_Name, ui_->radioButton_Query }) {
        connect(kind, &QRadioButton::toggled, this, [changed](bool checked) {
            if (checked)
                changed();
        });
    }
    connect(ui_->lineEdit_Identno, &QLineEdit::textChanged, this, changed);
    connect(ui_->lineEdit_Name, &QLineEdit::textChanged, this, changed);
    connect(ui_->textEdit_Query, &QPlainTextEdit::textChanged, this, changed);

    setFilter(filter);
    updateOk();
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
    offer(nameCompleter_, ui_->lineEdit_Name, nameProposals_);
}

void AddFilterDialog::setIdentNumberProposals(const QStringList& identNumbers)
{
    identNumberProposals_ = proposals(identNumbers);
    offer(identNumberCompleter_, ui_->lineEdit_Identno, identNumberProposals_);
}

void AddFilterDialog::setGroupName(const QString& name)
{
    ui_->labelGroup->setText(editing_ ? tr("Changes a filter of group \"%1\"..txt").arg(name)
                                      : tr("Adds the filter to group \"%1\"..txt").arg(name));
    ui_->labelGroup->show();
}

void AddFilterDialog::accept()
{
    if (!hasValue())
        return;
    // Ident numbers and names are quoted into their query, which always runs;
    // a query text of the user's own may not.
    const CXmlDB::Member current = filter();
    if (current.first != "xquery") {
        QDialog::accept();
        return;
    }
    acceptWhenChecked_ = true;
    const std::optional<Request>& latest = waiting_ ? waiting_ : running_;
    if (!latest || latest->filterState != filterState_)
        requestPreview(current.second);
}

void AddFilterDialog::done(int result)
{
    acceptWhenChecked_ = false;
    waiting_.reset();
    QDialog::done(result);
}

bool AddFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->textEdit_Query && event->type() == QEvent::FocusIn && selectTemplateOnFocus_) {
        selectTemplateOnFocus_ = false;
        QPlainTextEdit* query = ui_->textEdit_Query;
        // A click places the cursor after the focus has come; select after it.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, query, &QPlainTextEdit::selectAll);
        else
            query->selectAll();
    }
    if (event->type() == QEvent::MouseButtonPress && forwardClickPastPopup(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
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
        selectTemplateOnFocus_ = false;
    } else {
        return;
    }
    // Only a new filter is added; an existing one is edited.
    editing_ = true;
    setWindowTitle(tr("Edit filter.txt"));
}

bool AddFilterDialog::hasValue() const
{
    return !fromLocal8Bit(filter().second).trimmed().isEmpty();
}

void AddFilterDialog::updateOk()
{
    const bool valued = hasValue();
    ui_->pushButton_OK->setEnabled(valued);
    QString why;
    if (!valued && ui_->radioButton_Identno->isChecked())
        why = tr("Enter the ident number to filter by..tooltip");
    else if (!valued && ui_->radioButton_Name->isChecked())
        why = tr("Enter the name to filter by..tooltip");
    else if (!valued)
        why = tr("Enter the query to filter by..tooltip");
    ui_->pushButton_OK->setToolTip(why);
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
    requestPreview(query);
}

void AddFilterDialog::requestPreview(const std::string& query)
{
    ui_->listWidget_FilterPreview->clear();
    previewError_->hide();
    previewEmpty_->hide();
    previewWorking_->show();
    waiting_ = Request { query, filterState_ };
    if (!running_)
        runWaitingPreview();
}

void AddFilterDialog::runWaitingPreview()
{
    running_ = std::exchange(waiting_, std::nullopt);
    previewWatcher_.setFuture(runInPool([query = running_->query] { return runQuery(query); }));
}

void AddFilterDialog::onPreviewFinished()
{
    // runQuery answers the database's failures itself; only a throw of no std::exception gets here.
    Preview preview;
    try {
        preview = previewWatcher_.result();
    } catch (const std::exception& e) {
        preview.error = errorText(e);
    }
    const Request finished = *std::exchange(running_, std::nullopt);
    // A newer request replaces this one.
    if (waiting_) {
        runWaitingPreview();
        return;
    }
    // Only the filter as it is now may be shown, and accepted.
    if (finished.filterState != filterState_)
        return;
    previewWorking_->hide();
    showPreview(preview);
    if (!std::exchange(acceptWhenChecked_, false))
        return;
    if (!preview.error.isEmpty()) {
        QMessageBox::warning(this, tr("Invalid query.txt"),
                             tr("The query cannot be run, so the filter cannot be saved..txt") + QStringLiteral("\n\n")
                                 + preview.error);
        return;
    }
    QDialog::accept();
}

void AddFilterDialog::showPreview(const Preview& preview)
{
    ui_->listWidget_FilterPreview->clear();
    ui_->listWidget_FilterPreview->addItems(preview.names);
    previewError_->setText(preview.error);
    previewError_->setVisible(!preview.error.isEmpty());
    previewEmpty_->setVisible(preview.error.isEmpty() && preview.names.isEmpty());
}

void AddFilterDialog::dropPreview()
{
    ++filterState_;
    waiting_.reset();
    acceptWhenChecked_ = false;
    ui_->listWidget_FilterPreview->clear();
    previewError_->hide();
    previewEmpty_->hide();
    previewWorking_->hide();
}

// Offers the list on the field; the completer is made on first use and keeps
// following the latest list.
void AddFilterDialog::offer(QCompleter*& completer, QLineEdit* field, const QStringList& list)
{
    if (!completer) {
        completer = new QCompleter(list, this);
        field->setCompleter(completer);
        // This filter comes after the completer's own, so it sees a click first.
        completer->popup()->setAttribute(Qt::WA_NoMouseReplay);
        completer->popup()->installEventFilter(this);
    } else if (auto* model = qobject_cast<QStringListModel*>(completer->model())) {
        model->setStringList(list);
    }
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
}

bool AddFilterDialog::forwardClickPastPopup(QObject* watched, QEvent* event)
{
    QWidget* popup = nullptr;
    for (const QCompleter* completer : { nameCompleter_, identNumberCompleter_ }) {
        if (completer && watched == completer->popup())
            popup = completer->popup();
    }
    const auto* press = static_cast<QMouseEvent*>(event);
    if (!popup || !popup->isVisible() || popup->rect().contains(press->pos()))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(childAt(mapFromGlobal(press->globalPos())));
    if (!button || !button->isEnabled())
        return false;
    popup->hide();
    button->click();
    return true;
}
