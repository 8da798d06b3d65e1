/*
 * Provides icons that decode a picture file only when it is painted, and only at the size it is
 * painted at. resourceIcon keeps one shared QIcon per path. Each icon's engine scans the file, and
 * same-named files in sibling folders named by a number, only once, then picks the best-fitting
 * picture for each requested size. Decoded pixmaps go into QPixmapCache under a key built from the
 * path, shown size and mode. Disabled and other modes are made from the cached normal pixmap
 * through the application style.
 */
#include "ResourceIcon.h"

#include "Fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <optional>
#include <vector>

namespace {

class ResourceIconEngine final : public QIconEngine
{
public:
    explicit ResourceIconEngine(QString path)
        : path_(std::move(path))
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // On a screen with ratio 2, a 16x16 rect asks for a 32x32 pixmap, which drawPixmap then
        // fits into the rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        if (!picture.isNull())
            painter->drawPixmap(rect, picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // A 96x96 bitmap asked for 32x32 gives 32x32, but asked for 128x128 it stays 96x96 because
        // bitmaps are never enlarged. An SVG of 1000x10 asked for 32x32 scales to 32x0, which
        // expandedTo raises to 32x1.
        const Source source = best(size);
        if (!source.size.isValid() || size.isEmpty())
            return QSize();
        if (source.scalable || source.size.width() > size.width() || source.size.height() > size.height())
            return source.size.scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        return source.size;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize shown = actualSize(size, mode, state);
        if (shown.isEmpty())
            return QPixmap();
        const QString key = QStringLiteral("ResourceIcon:%1:%2x%3:%4")
                                .arg(path_)
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(static_cast<int>(mode));
        QPixmap picture;
        if (QPixmapCache::find(key, &picture))
            return picture;
        // The other modes are made from the normal picture, which is decoded once.
        picture = mode == QIcon::Normal ? QPixmap::fromImage(read(shown)) : pixmap(shown, QIcon::Normal, state);
        // generatedIconPixmap needs a widget application's style; without a QApplication the other
        // modes show the normal picture unchanged.
        if (mode != QIcon::Normal && !picture.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, picture, &option);
            if (!generated.isNull())
                picture = generated;
        }
        QPixmapCache::insert(key, picture);
        return picture;
    }

    QIconEngine* clone() const override { return new ResourceIconEngine(path_); }

    QString key() const override { return QStringLiteral("ResourceIcon"); }

private:
    // One picture in a file: an icon file holds several sizes, and a picture
    // may have smaller renditions in files of their own.
    struct Source
    {
        QString file;
        // The index of the picture within a file that holds several, as used by jumpToImage.
        int index = 0;
        QSize size;
        bool scalable = false;
    };

    // The smallest picture at least as large as asked, or else the largest.
    Source best(const QSize& size)
    {
        // The scan runs once per engine; the optional tells a scan that found nothing apart from
        // one that has not run yet.
        if (!sources_) {
            sources_.emplace();
            addSources(path_);
            // The renditions sit beside the picture, in folders named by their size.
            const QFileInfo picture(path_);
            const QDir folder = picture.dir();
            // Only folders whose name parses as an integer count, so a folder named "96" beside
            // the picture is searched and one named "icons" is not.
            for (const QString& size : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                bool isSize = false;
                size.toInt(&isSize);
                const QString rendition = folder.filePath(size + QLatin1Char('/') + picture.fileName());
                if (isSize && QFileInfo::exists(rendition))
                    addSources(rendition);
            }
        }
        const auto covers = [&size](const Source& source) {
            return source.size.width() >= size.width() && source.size.height() >= size.height();
        };
        const auto area = [](const Source& source) { return source.size.width() * source.size.height(); };
        Source chosen;
        // The first source is always taken. With sources of 48, 96 and 256 pixels, a request for
        // 64 picks 96, the smallest that covers it; a request for 300 picks 256, the largest,
        // because none covers it.
        for (const Source& source : *sources_) {
            const bool better = covers(source) ? !covers(chosen) || area(source) < area(chosen)
                                               : !covers(chosen) && area(source) > area(chosen);
            if (!chosen.size.isValid() || better)
                chosen = source;
        }
        return chosen;
    }

    void addSources(const QString& file)
    {
        QImageReader reader(file);
        const bool scalable = reader.format() == "svg";
        // A reader may report zero images, so at least one read is always tried; a failed jump
        // ends the loop.
        const int count = qMax(1, reader.imageCount());
        for (int index = 0; index < count; ++index) {
            if (index > 0 && !reader.jumpToImage(index))
                break;
            // Pictures whose size the reader cannot report are left out.
            if (reader.size().isValid())
                sources_->push_back({ file, index, reader.size(), scalable });
        }
    }

    QImage read(const QSize& size)
    {
        const Source source = best(size);
        QImageReader reader(source.file);
        if (source.index > 0)
            reader.jumpToImage(source.index);
        // Asking the reader to scale lets formats such as SVG render directly at the shown size.
        if (source.size != size)
            reader.setScaledSize(size);
        QImage image = reader.read();
        // Not every format scales while it decodes.
        if (!image.isNull() && image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    QString path_;
    std::optional<std::vector<Source>> sources_;
};

} // namespace

// The mutex guards the static hash because icons may be made from any thread; entries are never
// removed.
QIcon resourceIcon(const QString& path)
{
    static QHash<QString, QIcon> icons;
    static QMutex lock;
    const QMutexLocker locker(&lock);
    auto icon = icons.constFind(path);
    if (icon == icons.constEnd())
        icon = icons.insert(path, QIcon(new ResourceIconEngine(path)));
    return icon.value();
}

const QString& statusSymbolPath(int status)
{
    static const QString paths[] = { QStringLiteral(":/symbols/status_active"),
                                     QStringLiteral(":/symbols/status_inactive"),
                                     QStringLiteral(":/symbols/status_broken"),
                                     QStringLiteral(":/symbols/status_undefined") };
    const bool known =
        status == FixtureStatus::Active || status == FixtureStatus::Inactive || status == FixtureStatus::Broken;
    // The status value itself is the array index, so the array's order follows the FixtureStatus
    // values; for example, 42 or -1 both give the undefined symbol.
    return paths[known ? status : FixtureStatus::Undefined];
}
