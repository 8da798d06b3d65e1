// Renders the SVG sources in resources/artwork into the PNG pictures and the
// Windows icon file that the module compiles in.
//
//   render-artwork png SOURCE.svg TARGET.png SIZE
//   render-artwork ico SOURCE.svg TARGET.ico SIZE...
//
// A target whose content would not change is left untouched, so running the
// renderer twice gives the same tree.

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgRenderer>
#include <QVector>

#include <cstdio>
#include <stdexcept>

namespace {

// Throws rather than exiting, so every error travels up to the single catch in main, which prints
// it and returns 1.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// A non-square viewBox is rejected because the picture is always drawn into a size x size square
// and would otherwise be stretched. The painting happens on a premultiplied image, and the result
// is converted to plain ARGB32 so that bitmapBytes reads straight colour and alpha values.
QImage render(const QString& source, int size)
{
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        fail(QStringLiteral("%1 is not a readable SVG file").arg(source));
    const QRectF viewBox = renderer.viewBoxF();
    if (viewBox.isEmpty() || viewBox.width() != viewBox.height())
        fail(QStringLiteral("%1 needs a square viewBox").arg(source));

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        fail(QStringLiteral("the PNG encoder of Qt failed"));
    return bytes;
}

// An icon entry as a device-independent bitmap: 32-bit BGRA rows bottom-up,
// then the 1-bit transparency mask that readers without alpha support use.
QByteArray bitmapBytes(const QImage& image)
{
    const int size = image.width();
    // Each mask row is padded to a multiple of 32 bits. For example, a size of 48 gives (48 + 31)
    // / 32 * 4 = 8 bytes per row.
    const int maskStride = (size + 31) / 32 * 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The header's height counts the colour rows and the mask rows together.
    out << quint32(40) << qint32(size) << qint32(2 * size) << quint16(1) << quint16(32) << quint32(0)
        << quint32(size * size * 4 + maskStride * size) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Bitmap rows are stored bottom-up, so the last scan line of the image is written first.
    for (int y = size - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            out << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                << quint8(qAlpha(line[x]));
    }
    for (int y = size - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < size; ++x) {
            // Only fully transparent pixels set a mask bit, with the leftmost pixel in the high
            // bit. For example, x = 9 sets 0x80 >> 1 = 0x40 in byte 1.
            if (qAlpha(line[x]) == 0)
                mask[x / 8] = char(mask.at(x / 8) | (0x80 >> (x % 8)));
        }
        out.writeRawData(mask.constData(), mask.size());
    }
    return bytes;
}

// Small entries are bitmaps, which every icon reader understands; the
// 256 px entry is PNG-compressed, which keeps the file small.
QByteArray iconBytes(const QString& source, const QVector<int>& sizes)
{
    QVector<QByteArray> entries;
    for (int size : sizes) {
        const QImage image = render(source, size);
        // Icon sizes are capped at 256 by parseSize, so only a 256 px entry is stored as PNG.
        entries << (size >= 256 ? pngBytes(image) : bitmapBytes(image));
    }

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The icon header holds a reserved zero, the type 1 for an icon, and the entry count.
    out << quint16(0) << quint16(1) << quint16(sizes.size());
    // Image data starts after the 6-byte header and one 16-byte directory entry per size. For
    // example, three sizes put the first image at 54, and each later offset adds the previous
    // entry's length.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        // A width or height of 256 is written as 0.
        const quint8 edge = quint8(sizes.at(i) % 256);
        out << edge << edge << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(entries.at(i).size())
            << offset;
        offset += quint32(entries.at(i).size());
    }
    for (const QByteArray& entry : qAsConst(entries))
        out.writeRawData(entry.constData(), entry.size());
    return bytes;
}

void writeIfChanged(const QString& target, const QByteArray& bytes, const QString& what)
{
    QFile current(target);
    // A missing or unreadable target simply fails to open and falls through to writing. An
    // identical target is left untouched, so its timestamp does not change.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) {
        std::printf("render-artwork: %s unchanged (%s)\n", qPrintable(target), qPrintable(what));
        return;
    }
    // QSaveFile only replaces the target on commit, so a failed write keeps the old file in place.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    std::printf("render-artwork: wrote %s (%s)\n", qPrintable(target), qPrintable(what));
}

int parseSize(const QString& text, int maximum)
{
    bool ok = false;
    const int size = text.toInt(&ok);
    // Both a non-number and an out-of-range value end in the same error. The png mode allows up to
    // 16384, and ico up to 256.
    if (!ok || size < 1 || size > maximum)
        fail(QStringLiteral("%1 is not a size from 1 to %2").arg(text).arg(maximum));
    return size;
}

void run(const QStringList& arguments)
{
    const QString usage = QStringLiteral("usage: render-artwork png SOURCE.svg TARGET.png SIZE\n"
                                         "       render-artwork ico SOURCE.svg TARGET.ico SIZE...");
    // Every mode needs at least one size after mode, source and target, so an ico call with no
    // sizes is rejected here.
    if (arguments.size() < 4)
        fail(usage);
    const QString& mode = arguments.at(0);
    const QString& source = arguments.at(1);
    const QString& target = arguments.at(2);

    // The png mode takes exactly one size; any extra argument falls through to the usage error.
    if (mode == QLatin1String("png") && arguments.size() == 4) {
        const int size = parseSize(arguments.at(3), 16384);
        writeIfChanged(target, pngBytes(render(source, size)), QStringLiteral("%1 x %1").arg(size));
    } else if (mode == QLatin1String("ico")) {
        QVector<int> sizes;
        QStringList names;
        // Sizes are kept in the order given and are not deduplicated, so a repeated size produces
        // a repeated icon entry.
        for (const QString& text : arguments.mid(3)) {
            sizes << parseSize(text, 256);
            names << text;
        }
        writeIfChanged(target, iconBytes(source, sizes), names.join(QLatin1String(", ")));
    } else {
        fail(usage);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    try {
        // Drops the program name, so the mode becomes the first argument.
        run(app.arguments().mid(1));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render-artwork: error: %s\n", error.what());
        return 1;
    }
    return 0;
}
