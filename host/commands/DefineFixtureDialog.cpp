#include "DefineFixtureDialog.h"

#include "QuintelQt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

DefineFixtureDialog::DefineFixtureDialog(const Existing& existing, QWidget* parent)
    : QtQuintelRuntimeDialog(parent)
    , existing_(existing)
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
    problemLabel_->setTextFormat(Qt::PlainText);
    // The window keeps its height when the note gets shorter again; the note stays
    // right under the fields it is about.
    problemLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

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
    for (QLineEdit* edit : { nameEdit_, factoryIdEdit_, identNumberEdit_ })
        connect(edit, &QLineEdit::textChanged, this, &DefineFixtureDialog::updateAcceptance);
    updateAcceptance();
    setMinimumWidth(qMax(minimumSizeHint().width(), quintel::qt::titleBarWidth(this)));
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
    else if (existing_.names.contains(fixtureName))
        problem = tr("A fixture named \"%1\" exists already.").arg(fixtureName);
    QStringList warnings;
    const QString identNumberOwner = existing_.identNumberOwners.value(identNumber());
    if (!identNumber().isEmpty() && !identNumberOwner.isEmpty())
        warnings << tr("The ident number \"%1\" is already used by the fixture \"%2\"; filters by ident number "
                       "will select both.")
                        .arg(identNumber(), identNumberOwner);
    const QString factoryIdOwner = existing_.factoryIdOwners.value(factoryId());
    if (!factoryId().isEmpty() && !factoryIdOwner.isEmpty())
        warnings << tr("The factory ID \"%1\" is already used by the fixture \"%2\".").arg(factoryId(), factoryIdOwner);
    // What is saved differs from what was typed only by white space at either end,
    // and the user sees what that leaves before saying OK.
    const std::pair<QLineEdit*, QString> fields[] = {
        { nameEdit_, tr("The name is saved as \"%1\", without the white space at its ends.") },
        { factoryIdEdit_, tr("The factory ID is saved as \"%1\", without the white space at its ends.") },
        { identNumberEdit_, tr("The ident number is saved as \"%1\", without the white space at its ends.") }
    };
    for (const auto& [edit, note] : fields) {
        const QString trimmed = edit->text().trimmed();
        if (!trimmed.isEmpty() && trimmed != edit->text())
            warnings << note.arg(trimmed);
    }
    const QString text = problem.isEmpty() ? warnings.join(QLatin1Char('\n')) : problem;
    problemLabel_->setText(text);
    problemLabel_->setVisible(!text.isEmpty());
    fitNote();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

void DefineFixtureDialog::resizeEvent(QResizeEvent* event)
{
    QtQuintelRuntimeDialog::resizeEvent(event);
    fitNote();
}

// A window keeps its height when its content grows or when it is made narrower: its layout
// counts only one line of a note that wraps. As the note asks for the height of all its
// lines at the width it has, the layout grows the window to show them.
void DefineFixtureDialog::fitNote()
{
    if (isVisible())
        problemLabel_->setMinimumHeight(problemLabel_->heightForWidth(layout()->contentsRect().width()));
}
