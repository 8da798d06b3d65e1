#include "CCncDB.h"
#include "FixtureCalibration.h"
#include "FixtureCommands.h"
#include "FixtureManager.h"
#include "MdbDemo.h"
#include "Quinteluser.h"
#include "Translations.h"
#include "xmldb.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// The service against the host's own fixture commands on a demo machine database.
class ServiceWithHostTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsEveryFixture();
    void setThenGetRoundTrips_data();
    void setThenGetRoundTrips();
    void loadUnloadAndDeleteTheLoadedFixture();
    void definedFixtureIsListed();
    void calibrationSetsTheDates();
    void calibrationWithoutLoadedFixtureFails();
    void missingScriptDisablesCalibration();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    FixtureManager service_;
};

void ServiceWithHostTest::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    quintel::user::setUserFolder(folder_->path());
    quintel::user::setLanguage(QStringLiteral("EN"));
    quintel::translations::load();
    const QString database = folder_->filePath(QStringLiteral("machine.mdb.xml"));
    CCncDB::setDatabasePath(database);
    mdbdemo::Options options;
    options.fixtures = 20;
    options.groups = 3;
    mdbdemo::writeDemo(database, options);
    QVERIFY(QDir(folder_->path()).mkpath(QStringLiteral("scripts")));
    QVERIFY(QFile::copy(QStringLiteral(FM_SOURCE_DIR "/tools/demo/scripts/FIXTURE calibrate.qsp"),
                        FixtureCalibration::scriptPath()));
    quintel::commands::registerFixtureCommands();
}

void ServiceWithHostTest::cleanup()
{
    quintel::commands::unregisterFixtureCommands();
    folder_.reset();
}

void ServiceWithHostTest::listsEveryFixture()
{
    const QStringList names = service_.listFixtures();
    QCOMPARE(names.size(), int(xmldb::getElements(CCncDB::create(), "fixture").size()));
    QVERIFY(!names.contains(QString()));
}

void ServiceWithHostTest::setThenGetRoundTrips_data()
{
    QTest::addColumn<QString>("factoryId");
    QTest::addColumn<QString>("identNumber");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("imagePath");
    QTest::newRow("plain, inactive") << "F-100"
                                     << "4711" << int(FixtureStatus::Inactive) << "/srv/img/a.png";
    QTest::newRow("quotes and markup, broken") << "F \"<1>\" & 'x'"
                                               << "ID&<>" << int(FixtureStatus::Broken) << "/srv/img/a&b <c>.png";
    QTest::newRow("non-ASCII, undefined")
        << "Fabrik-\u00c4\u00f6\u00df"
        << "\u00e9t\u00e9" << int(FixtureStatus::Undefined) << "/srv/img/Gr\u00fc\u00dfe.png";
    QTest::newRow("active, no image") << ""
                                      << "" << int(FixtureStatus::Active) << "";
}

void ServiceWithHostTest::setThenGetRoundTrips()
{
    QFETCH(QString, factoryId);
    QFETCH(QString, identNumber);
    QFETCH(int, status);
    QFETCH(QString, imagePath);
    const QString name = service_.listFixtures().constLast();
    Fixture fixture = service_.getFixtureInfo(name);
    QVERIFY(!fixture.uuid.isEmpty());
    fixture.factoryId = factoryId;
    fixture.identNumber = identNumber;
    fixture.status = status;
    fixture.imagePath = imagePath;
    service_.setFixtureInfo(fixture);

    const Fixture read = service_.getFixtureInfo(name);
    QCOMPARE(read.name, name);
    QCOMPARE(read.uuid, fixture.uuid);
    QCOMPARE(read.factoryId, factoryId);
    QCOMPARE(read.identNumber, identNumber);
    QCOMPARE(read.status, status);
    QCOMPARE(read.imagePath, imagePath);
}

void ServiceWithHostTest::loadUnloadAndDeleteTheLoadedFixture()
{
    const QStringList names = service_.listFixtures();
    const QString name = names.at(1);
    service_.loadFixture(name);
    QCOMPARE(service_.getCurrentFixture(), name);
    service_.unloadFixture();
    QCOMPARE(service_.getCurrentFixture(), QString());

    service_.loadFixture(name);
    service_.deleteFixture(name);
    QCOMPARE(service_.getCurrentFixture(), QString());
    QVERIFY(!service_.listFixtures().contains(name));
    QVERIFY_EXCEPTION_THROWN(service_.loadFixture(name), std::runtime_error);
}

void ServiceWithHostTest::definedFixtureIsListed()
{
    // The interactive definition asks the user; the test answers the host's dialog.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(QStringLiteral("Pl\u00e4te \"new\""));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answer.start(0);
    service_.defineFixture();
    QVERIFY(service_.listFixtures().contains(QStringLiteral("Pl\u00e4te \"new\"")));
}

void ServiceWithHostTest::calibrationSetsTheDates()
{
    const QString name = service_.listFixtures().constFirst();
    service_.loadFixture(name);
    FixtureCalibration::calibrate(service_.getFixtureInfo(name));
    const Fixture calibrated = service_.getFixtureInfo(name);
    QCOMPARE(calibrated.calibrationDate, QDate::currentDate());
    QCOMPARE(calibrated.expirationDate, QDate::currentDate().addDays(365));
    QCOMPARE(calibrated.calibrationStatus, 1);
}

void ServiceWithHostTest::calibrationWithoutLoadedFixtureFails()
{
    const QString name = service_.listFixtures().constFirst();
    service_.unloadFixture();
    try {
        FixtureCalibration::calibrate(service_.getFixtureInfo(name));
        QFAIL("calibrated without a loaded fixture");
    } catch (const std::runtime_error& e) {
        const QStringList parts = QString::fromLocal8Bit(e.what()).split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0),
                 QStringLiteral("The calibration process was aborted, since an error occurred during the "
                                "execution of the script."));
        QVERIFY2(!parts.at(1).isEmpty(), qPrintable(parts.at(1)));
    }
}

void ServiceWithHostTest::missingScriptDisablesCalibration()
{
    const QStringList names = service_.listFixtures();
    QVERIFY(FixtureCalibration::canCalibrate(service_.getFixtureInfo(names.at(0))));
    QVERIFY(QFile::remove(FixtureCalibration::scriptPath()));
    for (const QString& name : names)
        QVERIFY(!FixtureCalibration::canCalibrate(service_.getFixtureInfo(name)));
}

QTEST_MAIN(ServiceWithHostTest)
#include "tst_servicewithhost.moc"
