#pragma once

#include "QtQuintelRuntimeDialog.h"

#include <QSet>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the name, factory ID and ident number of a new fixture. OK stays disabled, with the
// reason shown, while the name is empty or already taken.
class DefineFixtureDialog : public QtQuintelRuntimeDialog
{
    Q_OBJECT

public:
    explicit DefineFixtureDialog(const QSet<QString>& usedNames, QWidget* parent = nullptr);

    // The texts as entered, without leading and trailing blanks.
    QString name() const;
    QString factoryId() const;
    QString identNumber() const;

private:
    void updateAcceptance();

    QSet<QString> usedNames_;
    QLineEdit* nameEdit_;
    QLineEdit* factoryIdEdit_;
    QLineEdit* identNumberEdit_;
    QLabel* problemLabel_;
    QDialogButtonBox* buttons_;
};
