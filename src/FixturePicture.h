#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A fixture's picture as read from its file. No file may take the dialog's memory
// or time: a picture whose full size would need more than kPictureByteLimit is
// refused unread, and any other is decoded at no more than the size it is shown.
struct FixturePicture
{
    enum class Outcome { Read, Unreadable, TooLarge };

    Outcome outcome = Outcome::Unreadable;
    QImage image;
    // The picture's own size, oriented as shown; known also for a refused one.
    QSize fullSize;
};

// Bytes a picture may need decoded at its full size, four bytes a pixel.
constexpr qint64 kPictureByteLimit = 256LL * 1024 * 1024;

// Reads the picture at `path`, turned as the file says and scaled down to fit
// `bounds` when it is larger. Touches nothing but the file: safe on a pool thread.
FixturePicture readFixturePicture(const QString& path, const QSize& bounds);
