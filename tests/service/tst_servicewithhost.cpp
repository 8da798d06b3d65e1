/*
 * Runs FixtureManager and FixtureCalibration against the host's registered fixture commands on a
 * demo machine database, and checks results in the database file itself. init gives each test a
 * fresh temporary user folder holding a demo database of 20 fixtures in 3 groups and a copy of the
 * demo calibration script, then registers the fixture commands. cleanup unregisters them and
 * deletes the folder. Tests cover listing, set and get round trips, load, unload and delete,
 * interactive definition, calibration dates and refusal, byte-exact write-back and the refusal of
 * writes on records changed since they were read.
 */
#include "CCncDB.h"
#include "FixtureCalibration.h"
#include "FixtureCommands.h"
#include "FixtureManager.h"
#include "MdbDemo.h"
#include "Quinteluser.h"
#include "Translations.h"
#include "xmldb.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextCodec>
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
    void writingBackChangesOnlyTheChangedField_data();
    void writingBackChangesOnlyTheChangedField();
    void leadingByteOrderMarkIsKept_data();
    void leadingByteOrderMarkIsKept();
    void writeOnAChangedRecordIsRefused_data();
    void writeOnAChangedRecordIsRefused();

private:
    // Only valid after init has created folder_.
    QString databasePath() const { return folder_->filePath(QStringLiteral("machine.mdb.xml")); }
    // Raw bytes of the database file, for byte-exact comparisons; empty when the file cannot be
    // opened.
    QByteArray databaseFile() const;

    // Replaced in init and reset in cleanup, so every test starts with its own folder and
    // database.
    std::unique_ptr<QTemporaryDir> folder_;
    FixtureManager service_;
};

void ServiceWithHostTest::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    quintel::user::setUserFolder(folder_->path());
    quintel::user::setLanguage(QStringLiteral("EN"));
    // Called after the language is set, so the messages compared below are English.
    quintel::translations::load();
    const QString database = databasePath();
    CCncDB::setDatabasePath(database);
    mdbdemo::Options options;
    options.fixtures = 20;
    options.groups = 3;
    mdbdemo::writeDemo(database, options);
    QVERIFY(QDir(folder_->path()).mkpath(QStringLiteral("scripts")));
    // QFile::copy fails if the target exists, which the fresh folder rules out.
    QVERIFY(QFile::copy(QStringLiteral(FM_SOURCE_DIR "/tools/demo/scripts/FIXTURE calibrate.qsp"),
                        FixtureCalibration::scriptPath()));
    // Registered last, after the database and script are in place; cleanup undoes this.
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
    // One name per fixture element in the database, and none of them empty.
    QCOMPARE(names.size(), int(xmldb::getElements(CCncDB::create(), "fixture").size()));
    QVERIFY(!names.contains(QString()));
}

void ServiceWithHostTest::setThenGetRoundTrips_data()
{
    QTest::addColumn<QString>("factoryId");
    QTest::addColumn<QString>("identNumber");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("imagePath");
    // Quotes, markup characters, non-ASCII text and empty fields must all survive a write followed
    // by a read.
    QTest::newRow("plain, inactive") << "F-100"
                                     << "4711" << int(FixtureStatus::Inactive) << "/srv/img/a.png";
    QTest::newRow("quotes and markup, broken") << "F \"<1>\" & 'x'"
                                               << "ID&<>" << int(FixtureStatus::Broken) << "/srv/img/a&b <c>.png";
    QTest::newRow("non-ASCII, active") << "Fabrik-\u00c4\u00f6\u00df"
                                       << "\u00e9t\u00e9" << int(FixtureStatus::Active)
                                       << "/srv/img/Gr\u00fc\u00dfe.png";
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
    const Fixture stored = service_.getFixtureInfo(name);
    Fixture fixture = stored;
    QVERIFY(!fixture.uuid.isEmpty());
    fixture.factoryId = factoryId;
    fixture.identNumber = identNumber;
    fixture.status = status;
    fixture.imagePath = imagePath;
    // The record as read is passed as the old state; writeOnAChangedRecordIsRefused shows a write
    // is refused when the database no longer matches it.
    service_.setFixtureInfo(fixture, stored);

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
    // Deleting the loaded fixture also clears the current fixture.
    service_.deleteFixture(name);
    QCOMPARE(service_.getCurrentFixture(), QString());
    QVERIFY(!service_.listFixtures().contains(name));
    // Loading a deleted fixture throws runtime_error.
    QVERIFY_EXCEPTION_THROWN(service_.loadFixture(name), std::runtime_error);
}

void ServiceWithHostTest::definedFixtureIsListed()
{
    // The interactive definition asks the user; the test answers the host's dialog.
    QTimer answer;
    // The timer fires while the host's modal dialog runs its event loop; each tick without a modal
    // widget does nothing, otherwise it fills the field lineEditName and accepts.
    connect(&answer, &QTimer::timeout, this, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(QStringLiteral("Pl\u00e4te \"new\""));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // An interval of 0 fires on every pass of the event loop until the timer is destroyed at the
    // end of the test.
    answer.start(0);
    service_.defineFixture();
    QVERIFY(service_.listFixtures().contains(QStringLiteral("Pl\u00e4te \"new\"")));
}

void ServiceWithHostTest::calibrationSetsTheDates()
{
    const QString name = service_.listFixtures().constFirst();
    // Loaded first; calibrationWithoutLoadedFixtureFails shows the script fails without a loaded
    // fixture.
    service_.loadFixture(name);
    FixtureCalibration::calibrate(service_.getFixtureInfo(name));
    const Fixture calibrated = service_.getFixtureInfo(name);
    QCOMPARE(calibrated.calibrationDate, QDate::currentDate());
    // The demo script must set the calibration date to today, the expiry 365 days later and the
    // calibration status to 1.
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
    } catch (const std::exception& e) {
        // The message is a fixed text and the host's text separated by one blank line, and the
        // host's part must not be empty.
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
    // With the script present the first fixture can be calibrated; once it is removed, no listed
    // fixture can.
    QVERIFY(FixtureCalibration::canCalibrate(service_.getFixtureInfo(names.at(0))));
    QVERIFY(QFile::remove(FixtureCalibration::scriptPath()));
    for (const QString& name : names)
        QVERIFY(!FixtureCalibration::canCalibrate(service_.getFixtureInfo(name)));
}

QByteArray ServiceWithHostTest::databaseFile() const
{
    QFile file(databasePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ServiceWithHostTest::writingBackChangesOnlyTheChangedField_data()
{
    QTest::addColumn<QString>("field");
    // The "none" row writes back an unchanged fixture and expects the database file to stay
    // byte-identical.
    QTest::newRow("none") << QString();
    QTest::newRow("picture") << "imagePath";
    QTest::newRow("status") << "status";
    QTest::newRow("factory ID") << "factoryId";
}

void ServiceWithHostTest::writingBackChangesOnlyTheChangedField()
{
    QFETCH(QString, field);
    // A picture kept relative to the user folder and a status that the module cannot show.
    xmldb::FixtureData data;
    data.name = "Angle plate 2";
    data.serialNo = "SN2019-40521";
    data.identNo = "ID-100002";
    // A status text outside the service's statuses must stay as it is unless the status itself is
    // changed.
    data.status = "maintenance";
    // Stored relative to the user folder; the service reports image paths as absolute paths under
    // that folder.
    data.imagePath = "images/fixtures/angle_plate_2.png";
    data.calibrationStatus = 1;
    data.calibrationDate = "2026-01-05";
    data.expirationDate = "2027-01-05";
    data.x = 12.5;
    {
        const auto db = CCncDB::create();
        xmldb::createFixture(db, data);
        db->commit();
    }
    const QByteArray before = databaseFile();

    const Fixture read = service_.getFixtureInfo(QStringLiteral("Angle plate 2"));
    Fixture fixture = read;
    xmldb::FixtureData expected = data;
    if (field == QLatin1String("imagePath")) {
        // An absolute path under the user folder is stored in its relative form.
        fixture.imagePath = folder_->filePath(QStringLiteral("images/fixtures/angle_plate_3.png"));
        expected.imagePath = "images/fixtures/angle_plate_3.png";
    } else if (field == QLatin1String("status")) {
        fixture.status = FixtureStatus::Broken;
        expected.status = "broken";
    } else if (field == QLatin1String("factoryId")) {
        fixture.factoryId = QStringLiteral("SN2020-1");
        expected.serialNo = "SN2020-1";
    }
    service_.setFixtureInfo(fixture, read);

    // A new handle on the file reads what setFixtureInfo actually wrote.
    const xmldb::FixtureData stored = xmldb::fixtureData(xmldb::getFixture(CCncDB::create(databasePath()), data.name));
    QCOMPARE(QString::fromStdString(stored.serialNo), QString::fromStdString(expected.serialNo));
    QCOMPARE(QString::fromStdString(stored.status), QString::fromStdString(expected.status));
    QCOMPARE(QString::fromStdString(stored.imagePath), QString::fromStdString(expected.imagePath));
    // The full comparison shows no field other than the chosen one changed.
    QVERIFY(stored == expected);
    if (field.isEmpty())
        QCOMPARE(databaseFile(), before);
}

void ServiceWithHostTest::leadingByteOrderMarkIsKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("before a name") << QStringLiteral("\uFEFFClamp");
    QTest::newRow("alone") << QStringLiteral("\uFEFF");
}

void ServiceWithHostTest::leadingByteOrderMarkIsKept()
{
    QFETCH(QString, name);
    // Only a UTF-8 boundary can carry the character.
    QTextCodec* const systemCodec = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    const auto restoreCodec = qScopeGuard([systemCodec] { QTextCodec::setCodecForLocale(systemCodec); });
    std::string uuid;
    {
        const auto db = CCncDB::create();
        xmldb::FixtureData data;
        // A plain Clamp sits next to the name with a leading byte order mark, so the two must stay
        // distinct when listed and read.
        data.name = "Clamp";
        xmldb::createFixture(db, data);
        data.name = name.toStdString();
        data.serialNo = "\uFEFFSN-1";
        data.identNo = "\uFEFF";
        data.imagePath = "\uFEFFclamp.png";
        uuid = xmldb::createFixture(db, data)->getId();
        db->commit();
    }

    const QStringList names = service_.listFixtures();
    QVERIFY(names.contains(name));
    QVERIFY(names.contains(QStringLiteral("Clamp")));
    const Fixture fixture = service_.getFixtureInfo(name);
    QCOMPARE(fixture.uuid, QString::fromStdString(uuid));
    QCOMPARE(fixture.factoryId, QStringLiteral("\uFEFFSN-1"));
    QCOMPARE(fixture.identNumber, QStringLiteral("\uFEFF"));
    // The relative image path comes back absolute under the user folder, with the leading mark
    // kept.
    QCOMPARE(fixture.imagePath, folder_->filePath(QStringLiteral("\uFEFFclamp.png")));

    const QByteArray before = databaseFile();
    // Writing back the unchanged fixture must leave the file byte-identical.
    service_.setFixtureInfo(fixture, fixture);
    QCOMPARE(databaseFile(), before);
    service_.loadFixture(name);
    QCOMPARE(service_.getCurrentFixture(), name);
}

void ServiceWithHostTest::writeOnAChangedRecordIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("changedElsewhere");

    // Each row names a database field and the value another program writes into it after the
    // service has read the record.
    QTest::newRow("status") << "status"
                            << "broken";
    QTest::newRow("factory ID") << "serialno"
                                << "SN-other";
    QTest::newRow("ident number") << "identno"
                                  << "ID-other";
    QTest::newRow("picture") << "image"
                             << "images/other.png";
}

// Another program changes the fixture after this one read it: the write made on the old
// record is refused and the other change stays.
void ServiceWithHostTest::writeOnAChangedRecordIsRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, changedElsewhere);
    const QString name = service_.listFixtures().constFirst();
    const Fixture read = service_.getFixtureInfo(name);
    {
        const auto db = CCncDB::create();
        // A separate handle changes one field and commits, after the service's read.
        xmldb::FixtureData data = xmldb::fixtureData(xmldb::getFixture(db, name.toStdString()));
        const std::string value = changedElsewhere.toStdString();
        if (field == QLatin1String("status"))
            data.status = value;
        else if (field == QLatin1String("serialno"))
            data.serialNo = value;
        else if (field == QLatin1String("identno"))
            data.identNo = value;
        else
            data.imagePath = value;
        xmldb::updateFixture(db, xmldb::getFixture(db, name.toStdString()), data);
        db->commit();
    }
    const QByteArray before = databaseFile();

    Fixture changed = read;
    // The service's own edit flips the status, so the write differs from the record it read.
    changed.status = read.status == FixtureStatus::Inactive ? FixtureStatus::Active : FixtureStatus::Inactive;
    try {
        service_.setFixtureInfo(changed, read);
        QFAIL("a write on a record changed meanwhile was saved");
    } catch (const std::exception& e) {
        QVERIFY2(QString::fromLocal8Bit(e.what()).contains(QStringLiteral("changed by another user or program")),
                 e.what());
    }
    // Nothing was written, and the other program's value is still in the record.
    QCOMPARE(databaseFile(), before);
    QCOMPARE(
        QString::fromStdString(xmldb::getFixture(CCncDB::create(), name.toStdString())->getField(field.toStdString())),
        changedElsewhere);
}

QTEST_MAIN(ServiceWithHostTest)
#include "tst_servicewithhost.moc"
