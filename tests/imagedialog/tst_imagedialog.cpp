#include "ImageDialog.h"
#include "ModalAnswerer.h"
#include "QEditString.h"
#include "Quinteluser.h"
#include "Translations.h"

#include <QImageWriter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class ImageDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsEmptyWithoutAPath();
    void showsTheImageAtItsAbsolutePath_data();
    void showsTheImageAtItsAbsolutePath();
    void unreadableFileIsReported();
    void rotatedPhotographIsUpright();
    void previewRescalesFromTheFullImage();

private:
    static QLineEdit* field(ImageDialog& dialog) { return dialog.findChild<QEditString*>()->getLineEdit(); }
    static const QPixmap shown(ImageDialog& dialog)
    {
        return dialog.findChild<ImageLabel*>()->pixmap(Qt::ReturnByValue);
    }

    QTemporaryDir folder_;
};

void ImageDialogTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    quintel::user::setUserFolder(folder_.path());
    quintel::user::setLanguage(QStringLiteral("EN"));
    quintel::translations::load();
    QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("images/plates")));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(folder_.filePath(QStringLiteral("images/plates/pl\u00e4te 1.png"))));
}

void ImageDialogTest::startsEmptyWithoutAPath()
{
    ModalAnswerer answerer;
    ImageDialog dialog(QString(), nullptr);
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(dialog.filename(), QString());
    QVERIFY(shown(dialog).isNull());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose an image for the fixture"));
}

void ImageDialogTest::showsTheImageAtItsAbsolutePath_data()
{
    QTest::addColumn<QString>("given");
    QTest::newRow("relative to the image folder") << "plates/pl\u00e4te 1.png";
    QTest::newRow("with blanks around") << "  plates/pl\u00e4te 1.png \t";
    QTest::newRow("absolute") << "ABSOLUTE";
}

void ImageDialogTest::showsTheImageAtItsAbsolutePath()
{
    QFETCH(QString, given);
    const QString absolute = folder_.filePath(QStringLiteral("images/plates/pl\u00e4te 1.png"));
    if (given == QLatin1String("ABSOLUTE"))
        given = absolute;
    ModalAnswerer answerer;
    ImageDialog dialog(given, nullptr);
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(dialog.filename(), absolute);
    QCOMPARE(shown(dialog).size(), QSize(200, 100));
}

void ImageDialogTest::unreadableFileIsReported()
{
    ModalAnswerer answerer;
    ImageDialog dialog(QStringLiteral("plates/missing.png"), nullptr);
    const QString absolute = folder_.filePath(QStringLiteral("images/plates/missing.png"));
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().constFirst().title, QStringLiteral("Error"));
    QCOMPARE(answerer.boxes().constFirst().text, QStringLiteral("Image %1 could not be opened.").arg(absolute));
    QCOMPARE(answerer.boxes().constFirst().icon, QMessageBox::Critical);
    QCOMPARE(dialog.filename(), absolute);
    QVERIFY(shown(dialog).isNull());

    // A readable image chosen afterwards replaces the blank preview.
    field(dialog)->setText(QStringLiteral("plates/pl\u00e4te 1.png"));
    QCOMPARE(shown(dialog).size(), QSize(200, 100));
    QCOMPARE(answerer.boxes().size(), 1);
}

void ImageDialogTest::rotatedPhotographIsUpright()
{
    QImage photo(120, 60, QImage::Format_RGB32);
    photo.fill(Qt::white);
    const QString path = folder_.filePath(QStringLiteral("images/rotated.jpg"));
    QImageWriter writer(path, "jpeg");
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
        QSKIP("this JPEG writer cannot store an orientation");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY2(writer.write(photo), qPrintable(writer.errorString()));

    ImageDialog dialog(path, nullptr);
    QCOMPARE(shown(dialog).size(), QSize(60, 120));
}

void ImageDialogTest::previewRescalesFromTheFullImage()
{
    // One-pixel stripes: a preview grown from a shrunk copy would come out grey.
    QImage stripes(1000, 500, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    const QString path = folder_.filePath(QStringLiteral("images/stripes.png"));
    QVERIFY(stripes.save(path));

    ImageDialog dialog(path, nullptr);
    auto* label = dialog.findChild<ImageLabel*>();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Shrunk well below the image's width, then grown back to nearly its full width.
    for (const QSize size : { QSize(420, 420), QSize(1100, 800) }) {
        dialog.resize(size);
        QTRY_COMPARE(shown(dialog).size(), QSize(1000, 500).scaled(label->size(), Qt::KeepAspectRatio));
    }
    const QImage preview = shown(dialog).toImage();
    int darkest = 255;
    int lightest = 0;
    for (int x = 0; x < preview.width(); ++x) {
        const int grey = qGray(preview.pixel(x, preview.height() / 2));
        darkest = qMin(darkest, grey);
        lightest = qMax(lightest, grey);
    }
    QVERIFY2(lightest - darkest > 128, "the preview lost the stripes");
}

QTEST_MAIN(ImageDialogTest)
#include "tst_imagedialog.moc"
