/*
 * Tests ImageDialog, which takes an image path, resolves a relative one against the user folder's
 * images subfolder, and previews the image in an ImageLabel. initTestCase loads the English
 * translations and saves a 200x100 PNG under images/plates, with a non-ASCII letter in its name.
 * The tests build dialogs from relative, padded, absolute, missing, rotated, striped and oversized
 * paths. ModalAnswerer records each message box the dialog raises without blocking the test, so
 * messages are checked by title, text and icon. field and shown reach the dialog's path line edit
 * and the pixmap it currently shows.
 */
#include "ImageDialog.h"
#include "ModalAnswerer.h"
#include "PictureHeader.h"
#include "QEditString.h"
#include "Quinteluser.h"
#include "Translations.h"

#include <QImageWriter>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
    void enterDoesWhatOkDoes_data();
    void enterDoesWhatOkDoes();
    void rotatedPhotographIsUpright();
    void previewRescalesFromTheFullImage();
    void pictureIsReadWithinLimits_data();
    void pictureIsReadWithinLimits();

private:
    // Takes the first QEditString found; the dialog is expected to have one.
    static QLineEdit* field(ImageDialog& dialog) { return dialog.findChild<QEditString*>()->getLineEdit(); }
    static const QPixmap shown(ImageDialog& dialog)
    {
        // A null pixmap means nothing is shown.
        return dialog.findChild<ImageLabel*>()->pixmap(Qt::ReturnByValue);
    }

    QTemporaryDir folder_;
};

void ImageDialogTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    quintel::user::setUserFolder(folder_.path());
    // English is loaded so that titles, messages and the OK button text compare as the English
    // strings below.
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
    // A null path raises no message, leaves the file name empty and shows nothing.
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
    // Blanks and a tab around the path are ignored when it is resolved.
    QTest::newRow("with blanks around") << "  plates/pl\u00e4te 1.png \t";
    QTest::newRow("absolute") << "ABSOLUTE";
}

void ImageDialogTest::showsTheImageAtItsAbsolutePath()
{
    QFETCH(QString, given);
    const QString absolute = folder_.filePath(QStringLiteral("images/plates/pl\u00e4te 1.png"));
    // "ABSOLUTE" is a marker, replaced here because folder_'s path is only known at run time.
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
    // The message names the resolved absolute path, not the relative one given.
    QCOMPARE(answerer.boxes().constFirst().text, QStringLiteral("Image %1 could not be opened.").arg(absolute));
    QCOMPARE(answerer.boxes().constFirst().icon, QMessageBox::Critical);
    // The unreadable path is still kept as the file name.
    QCOMPARE(dialog.filename(), absolute);
    QVERIFY(shown(dialog).isNull());

    // A readable image chosen afterwards replaces the blank preview.
    field(dialog)->setText(QStringLiteral("plates/pl\u00e4te 1.png"));
    // Setting the text alone loads the new preview, and raises no second message.
    QCOMPARE(shown(dialog).size(), QSize(200, 100));
    QCOMPARE(answerer.boxes().size(), 1);
}

void ImageDialogTest::enterDoesWhatOkDoes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a missing file: one message, the dialog stays") << "plates/missing.png" << 1 << false;
    QTest::newRow("a picture: taken") << "plates/pl\u00e4te 1.png" << 0 << true;
}

void ImageDialogTest::enterDoesWhatOkDoes()
{
    QFETCH(QString, typed);
    QFETCH(int, boxes);
    QFETCH(bool, accepted);
    ModalAnswerer answerer;
    ImageDialog dialog(folder_.filePath(QStringLiteral("images/plates/pl\u00e4te 1.png")), nullptr);
    dialog.show();
    // The window must be active so that the key click reaches the line edit.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* edit = field(dialog);
    edit->setFocus();
    // Selecting all and then inserting replaces the path as typing would.
    edit->selectAll();
    edit->insert(typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(answerer.boxes().size(), boxes);
    // An accepted dialog hides itself; a refused path leaves it open.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    if (accepted)
        return;
    // OK refuses the path as Enter did, without telling again.
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(answerer.boxes().size(), boxes);
}

void ImageDialogTest::rotatedPhotographIsUpright()
{
    QImage photo(120, 60, QImage::Format_RGB32);
    photo.fill(Qt::white);
    const QString path = folder_.filePath(QStringLiteral("images/rotated.jpg"));
    QImageWriter writer(path, "jpeg");
    // Skipped where the JPEG writer cannot store an orientation, since the test would then prove
    // nothing.
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
        QSKIP("this JPEG writer cannot store an orientation");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY2(writer.write(photo), qPrintable(writer.errorString()));

    ImageDialog dialog(path, nullptr);
    // The stored 90-degree turn swaps 120x60 into an upright 60x120.
    QCOMPARE(shown(dialog).size(), QSize(60, 120));
}

void ImageDialogTest::previewRescalesFromTheFullImage()
{
    // One-pixel stripes: a preview grown from a shrunk copy would come out grey.
    // Smaller than the screen, so that it is decoded at its full size.
    QImage stripes(700, 350, QImage::Format_RGB32);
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
    for (const QSize size : { QSize(420, 420), QSize(780, 580) }) {
        dialog.resize(size);
        // QTRY because the preview follows the resize only later. The expected size is the image
        // fitted into the label at 2:1: a 760x500 label would give 760x380.
        QTRY_COMPARE(shown(dialog).size(), QSize(700, 350).scaled(label->size(), Qt::KeepAspectRatio));
    }
    const QImage preview = shown(dialog).toImage();
    int darkest = 255;
    int lightest = 0;
    for (int x = 0; x < preview.width(); ++x) {
        // Samples the middle row. The stripes survive only if black and white stay more than 128
        // grey levels apart.
        const int grey = qGray(preview.pixel(x, preview.height() / 2));
        darkest = qMin(darkest, grey);
        lightest = qMax(lightest, grey);
    }
    QVERIFY2(lightest - darkest > 128, "the preview lost the stripes");
}

void ImageDialogTest::pictureIsReadWithinLimits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("refusal");
    // Decoded, these would need 1.6 GB and just over 256 MB.
    QTest::newRow("20,000 x 20,000 pixels") << QSize(20000, 20000)
                                            << "Image %1 is too large to be shown: 20000 x 20000 pixels, of at "
                                               "most 67 million pixels.";
    // 8193 x 8192 is 67,117,056 pixels, 8192 more than 8192 x 8192.
    QTest::newRow("just over the limit") << QSize(8193, 8192)
                                         << "Image %1 is too large to be shown: 8193 x 8192 pixels, of at most "
                                            "67 million pixels.";
    // An invalid size selects the third case, a real image twice the screen's size.
    QTest::newRow("larger than the screen") << QSize() << QString();
}

// A picture whose decoding would take more memory than the limit is refused unread
// and cannot be chosen; any other is decoded at no more than the screen's size.
void ImageDialogTest::pictureIsReadWithinLimits()
{
    QFETCH(QSize, size);
    QFETCH(QString, refusal);
    const QString path = folder_.filePath(QStringLiteral("images/large.png"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (size.isValid()) {
        // The refused sizes come from writePngHeader, not QImage, so the test itself never
        // allocates a 20000x20000 image.
        QVERIFY(writePngHeader(path, size));
    } else {
        QImage large(screen * 2, QImage::Format_RGB32);
        large.fill(Qt::darkMagenta);
        QVERIFY(large.save(path));
    }
    ModalAnswerer answerer;
    ImageDialog dialog(path, nullptr);
    QPushButton* ok = nullptr;
    // Finds OK by its English text, which relies on the language loaded in initTestCase.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK"))
            ok = button;
    }
    QVERIFY(ok);
    QCOMPARE(dialog.filename(), path);
    if (refusal.isEmpty()) {
        QVERIFY(answerer.boxes().isEmpty());
        // An image twice the screen is shown at screen size; on a 1920x1080 screen the 3840x2160
        // file is shown as 1920x1080.
        QCOMPARE(shown(dialog).size(), screen);
        QVERIFY(ok->isEnabled());
        return;
    }
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().constFirst().text, refusal.arg(path));
    QVERIFY(shown(dialog).isNull());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // OK is disabled for a refused picture, so the click below leaves the dialog open and not
    // accepted.
    QVERIFY(!ok->isEnabled());
    ok->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // Another picture can be chosen afterwards.
    field(dialog)->setText(QStringLiteral("plates/pl\u00e4te 1.png"));
    // A readable choice enables OK again and replaces the blank preview.
    QVERIFY(ok->isEnabled());
    QCOMPARE(shown(dialog).size(), QSize(200, 100));
}

QTEST_MAIN(ImageDialogTest)
#include "tst_imagedialog.moc"
