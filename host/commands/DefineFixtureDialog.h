#pragma once

#include "QtQuintelRuntimeDialog.h"

#include <QHash>
#include <QSet>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the name, factory ID and ident number of a new fixture. OK stays disabled, with the
// reason shown, while the name is empty or already taken. An ident number or factory ID that
// another fixture has is only warned about: filters select by ident number, so both fixtures
// would meet the same filters, but the user may mean that.
class DefineFixtureDialog : public QtQuintelRuntimeDialog
{
    Q_OBJECT

public:
    // What the existing fixtures hold: their names, and the fixture that has each ident number
    // and each factory ID.
    struct Existing
    {
        QSet<QString> names;
        QHash<QString, QString> identNumberOwners;
        QHash<QString, QString> factoryIdOwners;
    };

    explicit DefineFixtureDialog(const Existing& existing, QWidget* parent = nullptr);

    // The texts as entered, without leading and trailing blanks.
    QString name() const;
    QString factoryId() const;
    QString identNumber() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateAcceptance();
    void fitNote();

    Existing existing_;
    QLineEdit* nameEdit_;
    QLineEdit* factoryIdEdit_;
    QLineEdit* identNumberEdit_;
    QLabel* problemLabel_;
    QDialogButtonBox* buttons_;
};
