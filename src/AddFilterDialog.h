#pragma once

#include "CXmlDB.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCompleter;
class QLabel;
class QLineEdit;

namespace Ui {
class AddFilterDialog;
}

// Defines a new filter member of a fixture group, or edits one: by ident
// number, by name or by an XQuery text. The dialog previews which elements the
// filter selects, and refuses a query that the database cannot run.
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

    // Closes the dialog only with a query that runs; otherwise says why.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Preview;
    static Preview runQuery(const std::string& query);

    void setFilter(const CXmlDB::Member& filter);
    void previewFilter();
    void showPreview(const Preview& preview);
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
    // The query field holds the template until it first gets the focus.
    bool selectTemplateOnFocus_ = false;
};
