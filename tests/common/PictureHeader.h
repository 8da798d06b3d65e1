#pragma once

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>
#include <QtEndian>

// Writes a PNG file that declares the size and ends where its pixel data begins:
// a reader learns the size from it, and decoding it would fail. A picture of any
// size costs a test a few bytes.
inline bool writePngHeader(const QString& path, const QSize& size)
{
    const auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xffffffffu;
        for (const char byte : bytes) {
            crc ^= static_cast<quint8>(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        return bigEndian(static_cast<quint32>(data.size())) + type + data + bigEndian(crc32(type + data));
    };
    // Eight bits a channel, RGB, no interlacing.
    const QByteArray header = bigEndian(static_cast<quint32>(size.width()))
        + bigEndian(static_cast<quint32>(size.height())) + QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray file =
        QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(16, '\0'));
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}
