#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

namespace Ui {
class InspectionDialog;
}

// Shows the database structure behind one element, or the elements that one
// group filter selects, as a read-only tree. Database failures leave the
// constructors as exceptions, for the caller to report.
class InspectionDialog : public QDialog
{
    Q_OBJECT

public:
    // The element with this uuid; an empty uuid shows an empty tree.
    explicit InspectionDialog(const QString& uuid, QWidget* parent = nullptr);
    // The elements selected by the filter member (key, value) as stored in a group.
    InspectionDialog(const std::string& key, const std::string& value, QWidget* parent = nullptr);
    ~InspectionDialog() override;

private:
    std::unique_ptr<Ui::InspectionDialog> ui_;
};
