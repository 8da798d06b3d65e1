#include "FixturePicture.h"

#include <QImageReader>

FixturePicture readFixturePicture(const QString& path, const QSize& bounds)
{
    FixturePicture picture;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The header tells the size before anything is decoded.
    const QSize stored = reader.size();
    if (!stored.isValid())
        return picture;
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    picture.fullSize = turned ? stored.transposed() : stored;
    if (static_cast<qint64>(stored.width()) * stored.height() * 4 > kPictureByteLimit) {
        picture.outcome = FixturePicture::Outcome::TooLarge;
        return picture;
    }
    // The scaled size applies before the turn that the file asks for.
    const QSize box = turned ? bounds.transposed() : bounds;
    if (box.isValid() && (stored.width() > box.width() || stored.height() > box.height()))
        reader.setScaledSize(stored.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    picture.image = reader.read();
    if (!picture.image.isNull())
        picture.outcome = FixturePicture::Outcome::Read;
    return picture;
}
