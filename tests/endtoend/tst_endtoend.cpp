// The whole path as a user takes it: the host program loads the module, logs in,
// runs FIXTURE MANAGER on a demo folder it prepares, and pictures the filled dialog.
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void hostShowsTheFilledDialog_data();
    void hostShowsTheFilledDialog();
};

void EndToEndTest::hostShowsTheFilledDialog_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("offscreen") << "offscreen";
    QTest::newRow("real X server") << "xvfb";
}

void EndToEndTest::hostShowsTheFilledDialog()
{
    QFETCH(QString, display);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString data = folder.filePath(QStringLiteral("demo"));
    const QString picture = folder.filePath(QStringLiteral("dialog.png"));
    QStringList arguments { QStringLiteral(FM_HOST_PATH), QStringLiteral("--data"), data,
                            QStringLiteral("--screenshot"), picture };

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUINTEL_DEMO_FIXTURES"), QStringLiteral("60"));
    QString program;
    if (display == QLatin1String("xvfb")) {
        program = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (program.isEmpty())
            QSKIP("xvfb-run is not installed");
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        arguments.prepend(QStringLiteral("--auto-servernum"));
    } else {
        program = arguments.takeFirst();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(program, arguments);
    QVERIFY2(host.waitForFinished(240000), "the host did not finish");
    const QByteArray output = host.readAll();
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, output.constData());

    const QImage image(picture);
    QVERIFY2(!image.isNull(), output.constData());
    QVERIFY(image.width() > 400 && image.height() > 300);
    // Not blank: text, symbols and pictures give many distinct colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 50, qPrintable(QStringLiteral("only %1 colours").arg(colours.size())));
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
