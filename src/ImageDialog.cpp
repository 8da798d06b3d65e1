#include "ImageDialog.h"

#include "FixturePicture.h"
#include "QEditString.h"
#include "Quinteluser.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kImagePathKind = 9;
constexpr QSize kPreviewSize(240, 240);

} // namespace

ImageLabel::ImageLabel(QWidget* parent)
    : QLabel(parent)
{}

void ImageLabel::setImage(const QPixmap& image)
{
    image_ = image;
}

QSize ImageLabel::sizeHint() const
{
    // A large image must not make the dialog larger than the screen: the
    // preview asks for a moderate size and scales the image to whatever room
    // it gets.
    if (image_.isNull())
        return QLabel::sizeHint();
    const QSize size = image_.size();
    return size.boundedTo(kPreviewSize) == size ? size : size.scaled(kPreviewSize, Qt::KeepAspectRatio);
}

void ImageLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!image_.isNull())
        setPixmap(image_.scaled(event->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

ImageDialog::ImageDialog(const QString& path, QWidget* parent)
    : QDialog(parent)
    , imageLabel_(new ImageLabel(this))
    , fileField_(new QEditString(tr("Fixture image.txt"), tr("Images.txt") + QStringLiteral(" (*.png *.bmp *.jpg)"),
                                 true, kImagePathKind, this))
{
    setWindowTitle(tr("Choose an image for the fixture.txt"));
    setMinimumSize(400, 400);

    fileField_->setMinimumHeight(24);
    fileField_->setText(path);
    fileField_->setTouchScreenMode(true);
    // The larger controls of the touch screen mode are never cut.
    fileField_->setMinimumHeight(std::max(fileField_->minimumHeight(), fileField_->minimumSizeHint().height()));

    imageLabel_->setBackgroundRole(QPalette::Base);
    imageLabel_->setAlignment(Qt::AlignCenter);
    imageLabel_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    imageLabel_->setFrameShape(QFrame::Box);
    imageLabel_->setFrameShadow(QFrame::Sunken);

    okButton_ = new QPushButton(tr("Ok.txt"), this);
    auto* cancelButton = new QPushButton(tr("Cancel.txt"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Preferred));
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileField_);
    layout->addWidget(imageLabel_);
    layout->addLayout(buttons);

    QLineEdit* lineEdit = fileField_->getLineEdit();
    // A change the user types is taken when editing ends; one made by the
    // program (the browse button, setText) is taken at once.
    connect(lineEdit, &QLineEdit::textChanged, this, [this, lineEdit] {
        if (!lineEdit->isModified())
            setFilename(lineEdit->text());
    });
    // Editing ends again when the field loses the focus after Enter: a path checked once is
    // reported once.
    connect(lineEdit, &QLineEdit::editingFinished, this, [this, lineEdit] {
        if (lineEdit->text() != checkedPath_)
            setFilename(lineEdit->text());
    });
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    setFilename(lineEdit->text());

    // Wide enough for the whole path, as far as the screen allows.
    ensurePolished();
    const int pathWidth =
        lineEdit->fontMetrics().horizontalAdvance(lineEdit->text()) + 2 * lineEdit->fontMetrics().averageCharWidth();
    const QSize wanted = sizeHint() + QSize(std::max(0, pathWidth - lineEdit->sizeHint().width()), 0);
    resize(wanted.expandedTo(minimumSize()).boundedTo(screen()->availableSize() * 0.9));
}

// The field loses its focus while the base classes delete it, and its
// editingFinished must not reach this dialog once it is no longer one.
ImageDialog::~ImageDialog()
{
    fileField_->getLineEdit()->disconnect(this);
}

QString ImageDialog::filename() const
{
    return fileField_->getLineEdit()->text();
}

void ImageDialog::setFilename(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return;
    QString absolute = trimmed;
    try {
        absolute =
            QString::fromLocal8Bit(Quinteluser_GetAbsolutPath(kImagePathKind, trimmed.toLocal8Bit().constData(), ""));
    } catch (const char*) {
        // Without the host's image folder the path is taken as the user gave it.
    }

    {
        // The field's change signal would bring this path back here a second time; the field
        // shows it before a message can take the focus from it, which ends its editing again.
        const QSignalBlocker blocker(fileField_->getLineEdit());
        fileField_->setText(absolute);
        checkedPath_ = absolute;
    }

    // The preview is never shown larger than the screen, so no more is decoded.
    const QSize screenSize = screen() ? screen()->size() * screen()->devicePixelRatio() : QSize();
    const FixturePicture picture = readFixturePicture(absolute, screenSize);
    pictureRead_ = picture.outcome == FixturePicture::Outcome::Read;
    okButton_->setEnabled(picture.outcome != FixturePicture::Outcome::TooLarge);
    if (picture.outcome == FixturePicture::Outcome::Read) {
        const QPixmap pixmap = QPixmap::fromImage(picture.image);
        imageLabel_->setImage(pixmap);
        imageLabel_->setPixmap(pixmap);
        imageLabel_->resize(pixmap.size());
    } else {
        imageLabel_->setImage(QPixmap());
        imageLabel_->setPixmap(QPixmap());
        imageLabel_->resize(QSize());
        imageLabel_->clear();
        const QString message = picture.outcome == FixturePicture::Outcome::TooLarge
            ? tr("Image %1 is too large to be shown: %2 x %3 pixels, of at most %4 million pixels..txt")
                  .arg(absolute)
                  .arg(picture.fullSize.width())
                  .arg(picture.fullSize.height())
                  .arg(kPictureByteLimit / 4 / 1000000)
            : tr("Image %1 could not be opened..txt").arg(absolute);
        QMessageBox::critical(this, tr("Error.txt"), message, QMessageBox::Ok);
    }
}

void ImageDialog::accept()
{
    const QString typed = filename();
    if (typed.trimmed().isEmpty()) {
        QDialog::accept();
        return;
    }
    if (typed != checkedPath_)
        setFilename(typed);
    if (pictureRead_)
        QDialog::accept();
}
