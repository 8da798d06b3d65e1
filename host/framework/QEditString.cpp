/*
 * A form row of label, line edit and browse button. The button opens a file dialog that starts at
 * the field's text resolved against a user path kind, and a chosen file is put back with setText.
 */
#include "QEditString.h"

#include "Quinteluser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

QEditString::QEditString(const QString& label, const QString& filter, bool mustExist, int pathKind, QWidget* parent)
    : QWidget(parent)
    , filter_(filter)
    , mustExist_(mustExist)
    , pathKind_(pathKind)
    , label_(new QLabel(label, this))
    , lineEdit_(new QLineEdit(this))
    , browseButton_(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    // Stretch 1 gives the line edit all spare width.
    layout->addWidget(lineEdit_, 1);
    layout->addWidget(browseButton_);
    label_->setBuddy(lineEdit_);
    browseButton_->setText(QStringLiteral("\u2026"));
    browseButton_->setToolTip(tr("Choose the file."));
    connect(browseButton_, &QToolButton::clicked, this, &QEditString::browse);
}

QLineEdit* QEditString::getLineEdit() const
{
    return lineEdit_;
}

void QEditString::setText(const QString& text)
{
    lineEdit_->setText(text);
    lineEdit_->setModified(false);
}

void QEditString::setTouchScreenMode(bool enabled)
{
    // Touch mode uses 40 pixels, otherwise the line edit's own hint height; the button is made
    // square at the same side.
    const int height = enabled ? 40 : lineEdit_->sizeHint().height();
    lineEdit_->setMinimumHeight(height);
    browseButton_->setMinimumSize(height, height);
}

void QEditString::browse()
{
    QString start = lineEdit_->text().trimmed();
    try {
        const QString folder = QString::fromLocal8Bit(Quinteluser_GetAbsolutPath(pathKind_, "", ""));
        // An empty field starts in the kind's folder, a relative one is resolved under it, and an
        // absolute path is kept.
        if (start.isEmpty() || !QFileInfo(start).isAbsolute())
            start = start.isEmpty()
                ? folder
                : QString::fromLocal8Bit(Quinteluser_GetAbsolutPath(pathKind_, start.toLocal8Bit().constData(), ""));
    } catch (const char*) {
        // Without a folder of that kind the dialog opens where it likes.
    }
    const QString file = mustExist_ ? QFileDialog::getOpenFileName(this, label_->text(), start, filter_)
                                    : QFileDialog::getSaveFileName(this, label_->text(), start, filter_);
    // A cancelled dialog returns empty text and leaves the field as it was.
    if (!file.isEmpty())
        setText(file);
}
