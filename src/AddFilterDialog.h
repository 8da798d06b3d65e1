#pragma once

#include "CXmlDB.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCompleter;

namespace Ui {
class AddFilterDialog;
}

// Defines a new filter member of a fixture group, or edits one: by ident
// number, by name or by an XQuery text. The dialog previews which elements the
// filter selects; it does not check the value.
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

private:
    void setFilter(const CXmlDB::Member& filter);
    void previewFilter();

    std::unique_ptr<Ui::AddFilterDialog> ui_;
    QStringList nameProposals_;
    QStringList identNumberProposals_;
    QCompleter* nameCompleter_ = nullptr;
    QCompleter* identNumberCompleter_ = nullptr;
};
