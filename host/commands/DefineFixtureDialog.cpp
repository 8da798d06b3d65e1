#include "DefineFixtureDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DefineFixtureDialog::DefineFixtureDialog(const QSet<QString>& usedNames, QWidget* parent)
    : QtQuintelRuntimeDialog(parent)
    , usedNames_(usedNames)
    , nameEdit_(new QLineEdit(this))
    , factoryIdEdit_(new QLineEdit(this))
    , identNumberEdit_(new QLineEdit(this))
    , problemLabel_(new QLabel(this))
    , buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(tr("Define fixture"));
    nameEdit_->setObjectName(QStringLiteral("lineEditName"));
    factoryIdEdit_->setObjectName(QStringLiteral("lineEditFactoryId"));
    identNumberEdit_->setObjectName(QStringLiteral("lineEditIdentNo"));
    problemLabel_->setObjectName(QStringLiteral("labelProblem"));
    problemLabel_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(tr("&Name:"), nameEdit_);
    form->addRow(tr("&Factory ID:"), factoryIdEdit_);
    form->addRow(tr("&Ident number:"), identNumberEdit_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problemLabel_);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(nameEdit_, &QLineEdit::textChanged, this, &DefineFixtureDialog::updateAcceptance);
    updateAcceptance();
}

QString DefineFixtureDialog::name() const
{
    return nameEdit_->text().trimmed();
}

QString DefineFixtureDialog::factoryId() const
{
    return factoryIdEdit_->text().trimmed();
}

QString DefineFixtureDialog::identNumber() const
{
    return identNumberEdit_->text().trimmed();
}

void DefineFixtureDialog::updateAcceptance()
{
    const QString fixtureName = name();
    QString problem;
    if (fixtureName.isEmpty())
        problem = tr("Enter a name for the new fixture.");
    else if (usedNames_.contains(fixtureName))
        problem = tr("A fixture named \"%1\" exists already.").arg(fixtureName);
    problemLabel_->setText(problem);
    problemLabel_->setVisible(!problem.isEmpty());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}
