#pragma once

#include "CXmlDB.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

class QCompleter;
class QLabel;
class QLineEdit;

namespace Ui {
class AddFilterDialog;
}

// Defines a new filter member of a fixture group, or edits one: by ident
// number, by name or by an XQuery text. The dialog previews which elements the
// filter selects, and refuses an empty filter and a query that the database
// cannot run. Queries run in the thread pool: the dialog stays usable
// meanwhile, and only the answer for the filter as it is now is shown.
class AddFilterDialog : public QDialog
{
    Q_OBJECT

public:
    // An empty filter starts a new one.
    explicit AddFilterDialog(QWidget* parent = nullptr, CXmlDB::Member filter = {});
    ~AddFilterDialog() override;

    // The filter (key, value) as the controls now define it, the value in the
    // local 8-bit encoding; empty when no kind is selected.
    CXmlDB::Member filter() const;

    // Completion lists for the name and ident number fields.
    void setNameProposals(const QStringList& names);
    void setIdentNumberProposals(const QStringList& identNumbers);
    // The group that the filter is added to or belongs to, by its name.
    void setGroupName(const QString& name);

    // Closes the dialog only with a filter that has a value and, for a query,
    // one that runs; otherwise says why. The query is checked in the
    // background; the dialog closes when the check of the text it still holds
    // has succeeded.
    void accept() override;
    // A closed dialog takes no answer that is still on its way.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a filter selects: the names of the elements, each once and sorted,
    // or the database's message when the query does not run.
    struct Preview
    {
        QStringList names;
        QString error;
    };

    // A query to preview, numbered by the state of the filter it was asked for.
    struct Request
    {
        std::string query;
        quint64 filterState;
    };

    static Preview runQuery(const std::string& query);

    void setFilter(const CXmlDB::Member& filter);
    // A filter without a value selects by an empty field, which no user means.
    bool hasValue() const;
    void updateOk();
    void previewFilter();
    // Runs the query in the pool; a request made while another runs waits for
    // it and replaces any that waits already, so the pool holds at most one.
    void requestPreview(const std::string& query);
    void runWaitingPreview();
    void onPreviewFinished();
    void showPreview(const Preview& preview);
    // The filter changed: what was shown or asked for it no longer holds.
    void dropPreview();
    void offer(QCompleter*& completer, QLineEdit* field, const QStringList& list);
    // A click outside an open completion list goes to the button under it, as
    // if the list had not been open.
    bool forwardClickPastPopup(QObject* watched, QEvent* event);

    std::unique_ptr<Ui::AddFilterDialog> ui_;
    QStringList nameProposals_;
    QStringList identNumberProposals_;
    QCompleter* nameCompleter_ = nullptr;
    QCompleter* identNumberCompleter_ = nullptr;
    QLabel* previewError_ = nullptr;
    QLabel* previewWorking_ = nullptr;
    QLabel* previewEmpty_ = nullptr;
    QFutureWatcher<Preview> previewWatcher_;
    std::optional<Request> running_;
    std::optional<Request> waiting_;
    // Counts the changes of the filter; an answer is shown only for the state
    // it was asked for.
    quint64 filterState_ = 0;
    bool editing_ = false;
    // OK was pressed: the check of the running or waiting query decides.
    bool acceptWhenChecked_ = false;
    // The query field holds the template until it first gets the focus.
    bool selectTemplateOnFocus_ = false;
};
