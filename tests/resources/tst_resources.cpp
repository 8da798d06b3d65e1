// The compiled-in artwork: every resource path the module asks for exists and
// decodes into a usable picture, symbol or icon, and the module's icons paint
// them at the size they are asked for.

#include "ResourceIcon.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtTest>

#include <algorithm>

namespace {

// Both the resource rows and the rendition rows come from these names, so each name must exist as
// a picture under :/images/ and as a 96-pixel rendition under :/images/96/.
const char* const pictureNames[] = {
    "fixture",         "fixture_add",       "fixture_delete",       "fixture_edit",
    "fixture_group",   "fixture_group_add", "fixture_group_delete", "fixture_group_inspect",
    "fixture_inspect", "fixture_load",      "fixture_unload",
};

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

public:
    // Selects which checks resource() applies to a row: a PNG picture, an SVG symbol or the ICO
    // command icon.
    enum class Kind { Picture, Symbol, Icon };
    Q_ENUM(Kind)

private slots:
    void initTestCase();
    void resource_data();
    void resource();
    void resourceIcon_data();
    void resourceIcon();
    void renditionsLookLikeTheirPictures_data();
    void renditionsLookLikeTheirPictures();
};

// A failing initTestCase stops the run before any test function starts, so a missing plug-in is
// reported once rather than as many unrelated decode failures.
void TestResources::initTestCase()
{
    // Without these plug-ins every symbol or the command icon silently shows
    // as nothing, so their absence is a failure of its own.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    if (!formats.contains("svg"))
        QFAIL("Qt's SVG image format plug-in (imageformats/libqsvg.so from the Debian package "
              "libqt5svg5) is missing: the SVG symbols cannot be loaded");
    if (!formats.contains("ico"))
        QFAIL("Qt's ICO image format plug-in (imageformats/libqico.so) is missing: "
              "the command icon cannot be loaded");
}

void TestResources::resource_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Kind>("kind");

    // The path doubles as the row name, so a failing row names the resource it was checking.
    const auto addRow = [](const QString& path, Kind kind) { QTest::newRow(qPrintable(path)) << path << kind; };

    addRow(QStringLiteral(":/icons/images/optask.ico"), Kind::Icon);
    for (const char* name : pictureNames)
        addRow(QStringLiteral(":/images/") + QLatin1String(name), Kind::Picture);
    const char* const symbols[] = {
        "arrow_down",    "arrow_left",    "arrow_left_red",  "arrow_right",      "arrow_up", "calibrate",
        "dustbin",       "filter",        "filter_add",      "filter_edit",      "info",     "inspect",
        "status_active", "status_broken", "status_inactive", "status_undefined",
    };
    for (const char* name : symbols)
        addRow(QStringLiteral(":/symbols/") + QLatin1String(name), Kind::Symbol);
}

// Reports whether at least one pixel has nonzero alpha. An empty image has no scanlines and yields
// false.
static bool hasVisiblePixel(const QImage& image)
{
    // Converting first means every scanline holds plain QRgb values, whatever format the image was
    // decoded in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb pixel) { return qAlpha(pixel) > 0; }))
            return true;
    }
    return false;
}

void TestResources::resource()
{
    QFETCH(QString, path);
    QFETCH(Kind, kind);

    QVERIFY2(QFile::exists(path), qPrintable(path + QLatin1String(" is not compiled in")));
    QImageReader reader(path);

    switch (kind) {
    case Kind::Picture: {
        // The resource paths carry no file suffix, so the reader has to recognise the format from
        // the data.
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(800, 800));
        // The top-left corner stands in for the background: it must exist in an alpha channel and
        // be fully transparent.
        QVERIFY2(image.hasAlphaChannel() && qAlpha(image.pixel(0, 0)) == 0,
                 "the picture has no transparent background");
        QVERIFY(hasVisiblePixel(image));
        break;
    }
    case Kind::Symbol: {
        QCOMPARE(reader.format(), QByteArray("svg"));
        const QSize size = reader.size();
        QVERIFY2(size.isValid() && size.width() == size.height(), "the symbol is not square");
        // This renders the SVG through QIcon at the size the module uses for symbols, not at the
        // drawing's own size.
        const QPixmap pixmap = QIcon(path).pixmap(24, 24);
        QCOMPARE(pixmap.size(), QSize(24, 24));
        QVERIFY2(hasVisiblePixel(pixmap.toImage()), "the symbol renders empty at 24 px");
        break;
    }
    case Kind::Icon: {
        QCOMPARE(reader.format(), QByteArray("ico"));
        const QIcon icon(path);
        QList<QSize> sizes = icon.availableSizes();
        QVERIFY2(!sizes.isEmpty(), "the icon file holds no image that Qt can read");
        // availableSizes() promises no order, so the list is sorted by width before it is
        // compared. Every expected size is square, so width alone orders it.
        std::sort(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize> { { 16, 16 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 256, 256 } }));
        QVERIFY(hasVisiblePixel(icon.pixmap(16, 16).toImage()));
        break;
    }
    }
}

void TestResources::resourceIcon_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("painted");
    // The file the icon is decoded from at that size.
    QTest::addColumn<QString>("file");

    const QString picture = QStringLiteral(":/images/fixture_add");
    const QString rendition = QStringLiteral(":/images/96/fixture_add");
    QTest::newRow("picture, from its rendition") << picture << 40 << 40 << rendition;
    QTest::newRow("picture, its rendition's size") << picture << 96 << 96 << rendition;
    QTest::newRow("picture, above its rendition") << picture << 100 << 100 << picture;
    QTest::newRow("symbol, scaled up") << QStringLiteral(":/symbols/filter") << 64 << 64
                                       << QStringLiteral(":/symbols/filter");
    const QString icon = QStringLiteral(":/icons/images/optask.ico");
    QTest::newRow("icon, one of its sizes") << icon << 32 << 32 << QString();
    QTest::newRow("icon, between its sizes") << icon << 20 << 20 << QString();
    QTest::newRow("icon, above its largest") << icon << 300 << 256 << QString();
}

void TestResources::resourceIcon()
{
    QFETCH(QString, path);
    QFETCH(int, asked);
    QFETCH(int, painted);
    QFETCH(QString, file);

    const QIcon icon = ::resourceIcon(path);
    // Two calls must hand back the same icon object, not two equal copies.
    QCOMPARE(icon.cacheKey(), ::resourceIcon(path).cacheKey());
    // Pictures and symbols scale to any size asked for. The ICO stops at its largest image, so
    // asking for 300 gives 256.
    QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(painted, painted));

    const QImage normal = icon.pixmap(asked).toImage();
    QCOMPARE(normal.size(), QSize(painted, painted));
    QVERIFY(hasVisiblePixel(normal));
    // The picture is the file's own, decoded at that size, not some other picture.
    // An icon file holds its own pictures of each size, so only the others compare.
    if (!file.isEmpty()) {
        QImageReader reader(file);
        reader.setScaledSize(QSize(painted, painted));
        // Both sides are brought to one pixel format so that only pixel values are compared, not
        // how they happen to be stored.
        QCOMPARE(normal.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    const QImage disabled = icon.pixmap(asked, QIcon::Disabled).toImage();
    QCOMPARE(disabled.size(), normal.size());
    // The disabled mode must alter the pixels, for example by greying them, while keeping the same
    // size.
    QVERIFY2(disabled != normal, "the disabled icon looks like the enabled one");
}

// A rendition is the same drawing as its picture: scaled to one size, the two
// differ by little more than the smoothing.
void TestResources::renditionsLookLikeTheirPictures_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : pictureNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestResources::renditionsLookLikeTheirPictures()
{
    QFETCH(QString, name);
    // Scaling both files to 48 pixels lets the 800-pixel picture and its 96-pixel rendition be
    // compared pixel for pixel.
    const auto decoded = [](const QString& file) {
        QImageReader reader(file);
        reader.setScaledSize(QSize(48, 48));
        return reader.read().convertToFormat(QImage::Format_ARGB32);
    };
    // Only the header is read here, so the rendition's stored size is checked before any scaling.
    QCOMPARE(QImageReader(QStringLiteral(":/images/96/") + name).size(), QSize(96, 96));
    const QImage picture = decoded(QStringLiteral(":/images/") + name);
    const QImage rendition = decoded(QStringLiteral(":/images/96/") + name);
    QCOMPARE(rendition.size(), picture.size());
    qint64 difference = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y);
            const QRgb b = rendition.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b))
                + qAbs(qAlpha(a) - qAlpha(b));
        }
    }
    // The sum covers 48 × 48 pixels × 4 channels, which is 9216 values. For example, a total of
    // 27648 gives 3.0 and passes, while 36864 gives 4.0 and fails.
    const double perChannel = static_cast<double>(difference) / (picture.width() * picture.height() * 4);
    QVERIFY2(perChannel < 4, qPrintable(QString::number(perChannel)));
}

// The macro creates the application that QIcon and QPixmap need, then runs every private slot in
// declaration order, once for each data row.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
