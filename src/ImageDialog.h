#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>

class QEditString;
class QPushButton;

// A preview that keeps the image at full size and shows it scaled to its own
// size, so that shrinking and growing again loses no detail.
class ImageLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ImageLabel(QWidget* parent = nullptr);

    void setImage(const QPixmap& image);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap image_;
};

// Lets the user choose the picture of a fixture: a file field, a preview, OK and Cancel.
class ImageDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString filename READ filename WRITE setFilename)

public:
    explicit ImageDialog(const QString& path, QWidget* parent = nullptr);
    ~ImageDialog() override;

    QString filename() const;
    // Shows the image and puts its absolute path into the file field. OK stays
    // disabled while the image is too large to be shown: it cannot be chosen.
    void setFilename(const QString& path);
    // Takes only a path that shows a picture, or none; Enter, which also ends the editing of
    // the field, does what OK does.
    void accept() override;

private:
    ImageLabel* imageLabel_;
    QEditString* fileField_;
    QPushButton* okButton_ = nullptr;
    // The path in the field as last checked, and whether it showed a picture.
    QString checkedPath_;
    bool pictureRead_ = false;
};
