/*
 * Qt Test suite that drives the host's fixture commands through CQuintaskExec objects. init builds
 * a fresh database file for every test, and cleanup drops it. The tests bind input parameters by
 * value and &-named outputs to variables, run the command and compare outputs, exact error texts
 * and the bytes of the database file. The define dialog is answered from inside its own modal loop
 * by DialogAnswerer. Other tests cover a pool thread, two reading threads and German catalogues.
 * The local encoding is Latin-1 throughout, so each text that crosses the command boundary is
 * converted visibly.
 */
#include "CommandTestUtil.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QtConcurrent>
#include <QtTest>

#include "Quinteluser.h"
#include "Translations.h"

#include <functional>
#include <memory>

using namespace commandtest;
using MachineComponent = CCncDB_Elem::mixin::MachineComponent;

namespace {

// Variables that a test row's parameters may point to.
struct Outputs
{
    // A Setup may bind outputs of the wrong type to these, so they have to outlive the run;
    // badInput keeps one Outputs on its stack for the whole run.
    CString text;
    int number = 0;
    double real = 0;
    CStringArray names;
};

using Setup = std::function<void(CQuintaskExec&, Outputs&)>;

// Answers the modal dialog that a command opens, once, from the event loop the dialog runs.
class DialogAnswerer : public QObject
{
public:
    // A zero-interval timer fires on every pass of whatever event loop runs, including the modal
    // loop the command opens inside runCommand. It waits until a visible modal QDialog exists,
    // stops so it answers once, and then calls answer. The answerer therefore has to exist before
    // the command runs, and answer has to close the dialog, since the command waits in that loop.
    explicit DialogAnswerer(std::function<void(QDialog*)> answer)
        : answer_(std::move(answer))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer_.stop();
            answer_(dialog);
        });
        timer_.start(0);
    }

private:
    std::function<void(QDialog*)> answer_;
    // Destroyed with the answerer, which stops the timer if no dialog ever came.
    QTimer timer_;
};

struct DetailsRun
{
    CString factoryId, identNo, expiryDate, calibrationDate;
    // -1 is no host status (0 means broken), so an output the command never wrote shows as -1.
    int status = -1;
    int calibrationStatus = -1;
    QString error;
};

DetailsRun runDetails(CQuintaskExec& exec, const QByteArray& name)
{
    DetailsRun result;
    // Clears the bindings of a previous run on the same object, so the three kinds of runs can
    // share one execution object without old outputs being written again.
    exec.ResetParameterAlgEx();
    // The name goes in as bytes, already in the local 8-bit encoding where the caller needs one.
    exec.SetParameterAlgEx("NAME", name.constData());
    exec.SetParameterAlgEx("&FACTORY_ID", &result.factoryId);
    exec.SetParameterAlgEx("&IDENT_NO", &result.identNo);
    exec.SetParameterAlgEx("&STATUS", &result.status);
    exec.SetParameterAlgEx("&EXPIRY_DATE", &result.expiryDate);
    exec.SetParameterAlgEx("&CALIBRATION_DATE", &result.calibrationDate);
    exec.SetParameterAlgEx("&CALIBRATION_STATUS", &result.calibrationStatus);
    result.error = runCommand(exec);
    return result;
}

QString runImage(CQuintaskExec& exec, const QByteArray& name, CString* path)
{
    exec.ResetParameterAlgEx();
    exec.SetParameterAlgEx("NAME", name.constData());
    // The caller owns the output, so one CString can serve several runs.
    exec.SetParameterAlgEx("&IMAGE_PATH", path);
    return runCommand(exec);
}

// Six outputs in the order X, Y, Z, A, B, C; the array reference makes the count part of the type.
QString runTransformation(CQuintaskExec& exec, const QByteArray& name, double (&values)[6])
{
    exec.ResetParameterAlgEx();
    exec.SetParameterAlgEx("NAME", name.constData());
    const char* names[] = { "&X", "&Y", "&Z", "&A", "&B", "&C" };
    for (int i = 0; i < 6; ++i)
        exec.SetParameterAlgEx(names[i], &values[i]);
    return runCommand(exec);
}

} // namespace

// Lets the data columns of badInput hold a std::function.
Q_DECLARE_METATYPE(Setup)

class FixtureCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listFixtures_data();
    void listFixtures();
    void getAnswersEachOfTheThreeRuns();
    void getStatusNumbers_data();
    void getStatusNumbers();
    void getImagePath_data();
    void getImagePath();
    void setThenGet_data();
    void setThenGet();
    void setWritesOnlyWhatIsGiven();
    void writingBackWhatWasReadChangesNothing_data();
    void writingBackWhatWasReadChangesNothing();
    void newPictureInTheUserFolderIsStoredRelatively_data();
    void newPictureInTheUserFolderIsStoredRelatively();
    void loadAndUnload();
    void deleteLoadedFixture();
    void defineWithoutDialog();
    void defineDialogRefusesNames_data();
    void defineDialogRefusesNames();
    void defineDialogCreatesFixture_data();
    void defineDialogCreatesFixture();
    void defineDialogWarnsOfUsedNumbers_data();
    void defineDialogWarnsOfUsedNumbers();
    void defineDialogOnlyInGuiThread();
    void badInput_data();
    void badInput();
    void unreadableDatabase();
    void twoThreadsGetAtOnce();
    void textsFollowTheLanguage();

private:
    // A fresh database per test; resetting it unregisters the commands and restores the user
    // folder before the next one starts.
    std::unique_ptr<TestDatabase> database_;
};

void FixtureCommandsTest::initTestCase()
{
    // Set once, before any test converts a text, so local() and fromLocal8Bit produce Latin-1
    // bytes in every test.
    useLatin1AsLocalEncoding();
}

// Every test starts with two fixtures: "Clamp A" with every value set, "Clamp B" bare.
void FixtureCommandsTest::init()
{
    // The constructor points the database and the user folder at a new temporary directory and
    // registers the commands; each addFixture commits separately.
    database_ = std::make_unique<TestDatabase>();
    xmldb::FixtureData a = fixtureData("Clamp A");
    // Stored as inactive, which the host reads as 2.
    a.status = MachineComponent::status_inactive();
    a.imagePath = "/pictures/clamp a.png";
    a.calibrationStatus = 2;
    a.calibrationDate = "2024-01-15";
    a.expirationDate = "2025-01-14";
    a.x = 1.5;
    a.y = -2.25;
    a.z = 100;
    a.roll = 0.125;
    a.pitch = -0.5;
    a.yaw = 90;
    database_->addFixture(a);
    // Only name, ident number and factory ID set; the tests expect host status 1 and calibration
    // status 0 for it.
    database_->addFixture(fixtureData("Clamp B"));
}

void FixtureCommandsTest::cleanup()
{
    database_.reset();
}

void FixtureCommandsTest::listFixtures_data()
{
    // room is the size the names array is given before the run; the expected names are the first
    // room names, in the order the fixtures were added.
    QTest::addColumn<int>("room");
    QTest::addColumn<QStringList>("names");

    const QStringList all { "Clamp A", "Clamp B", QString::fromUtf8("Größe <3> & \"Co\"") };
    QTest::newRow("as many as there are") << 3 << all;
    QTest::newRow("room for two") << 2 << QStringList(all.mid(0, 2));
    QTest::newRow("no room") << 0 << QStringList();
}

void FixtureCommandsTest::listFixtures()
{
    QFETCH(int, room);
    QFETCH(QStringList, names);
    // Added as UTF-8 with markup characters, so the listing has to escape nothing wrongly and
    // convert to Latin-1 for the host.
    database_->addFixture(fixtureData(u8"Größe <3> & \"Co\""));

    CQuintaskExec exec("LIST FIXTURES");
    int number = -1;
    exec.SetParameterAlgEx("&NUMBER", &number);
    QCOMPARE(runCommand(exec), QString());
    // The count is all fixtures, whatever room the later run gives.
    QCOMPARE(number, 3);

    CStringArray array;
    // The command fills the entries the array has and does not grow it: room 2 with three fixtures
    // gives the first two names, room 0 none.
    array.SetSize(room);
    // Reset, so &NUMBER from the first run is not bound again.
    exec.ResetParameterAlgEx();
    exec.SetParameterAlgEx("&NAMES", &array);
    QCOMPARE(runCommand(exec), QString());
    QStringList listed;
    for (int i = 0; i < array.GetSize(); ++i)
        listed.append(QString::fromLocal8Bit(array[i].GetString()));
    QCOMPARE(listed, names);
}

// The runs the fixture service makes, on one execution object.
void FixtureCommandsTest::getAnswersEachOfTheThreeRuns()
{
    // One execution object for all runs, initialised once, as a long-lived service would hold it.
    CQuintaskExec* exec = GetQuintaskExec("GET FIXTURE INFO", true, true);
    QVERIFY(exec);
    exec->InitExec();

    const DetailsRun details = runDetails(*exec, "Clamp A");
    QCOMPARE(details.error, QString());
    QCOMPARE(details.factoryId, CString("SN-Clamp A"));
    QCOMPARE(details.identNo, CString("ID-Clamp A"));
    // Inactive is stored, the host reads 2.
    QCOMPARE(details.status, 2);
    // Stored dates come back in date-time form with a midnight time appended.
    QCOMPARE(details.calibrationDate, CString("2024-01-15T00:00:00"));
    QCOMPARE(details.expiryDate, CString("2025-01-14T00:00:00"));
    QCOMPARE(details.calibrationStatus, 2);

    CString image;
    QCOMPARE(runImage(*exec, "Clamp A", &image), QString());
    QCOMPARE(image, CString("/pictures/clamp a.png"));

    double values[6] = {};
    QCOMPARE(runTransformation(*exec, "Clamp A", values), QString());
    const double expected[6] = { 1.5, -2.25, 100, 0.125, -0.5, 90 }; // x, y, z, roll, pitch, yaw
    for (int i = 0; i < 6; ++i)
        QCOMPARE(values[i], expected[i]);

    // A bare fixture: empty dates, no image, a zero transformation.
    const DetailsRun bare = runDetails(*exec, "Clamp B");
    QCOMPARE(bare.error, QString());
    QCOMPARE(bare.calibrationDate, CString());
    QCOMPARE(bare.expiryDate, CString());
    QCOMPARE(bare.status, 1);
    QCOMPARE(bare.calibrationStatus, 0);
    // A fixture without a picture gives an error text, not an empty path.
    QCOMPARE(runImage(*exec, "Clamp B", &image), QStringLiteral("Fixture \"Clamp B\" has no image."));
    QCOMPARE(runTransformation(*exec, "Clamp B", values), QString());
    // values still holds Clamp A's numbers from the previous run, so yaw going from 90 to 0 shows
    // the run overwrote the outputs.
    QCOMPARE(values[5], 0.0);
}

void FixtureCommandsTest::getStatusNumbers_data()
{
    // stored is the status text in the database, hostNumber what the command reports for it.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("hostNumber");

    QTest::newRow("active") << "active" << 1;
    QTest::newRow("inactive") << "inactive" << 2;
    QTest::newRow("broken") << "broken" << 0;
    QTest::newRow("undefined") << "undefined" << 4;
    // Any unknown text is reported like undefined, as 4.
    QTest::newRow("anything else") << "scrapped" << 4;
}

void FixtureCommandsTest::getStatusNumbers()
{
    QFETCH(QString, stored);
    QFETCH(int, hostNumber);
    xmldb::FixtureData data = fixtureData("Clamp C");
    data.status = stored.toStdString();
    database_->addFixture(data);

    CQuintaskExec exec("GET FIXTURE INFO");
    QCOMPARE(runDetails(exec, "Clamp C").status, hostNumber);
}

void FixtureCommandsTest::getImagePath_data()
{
    QTest::addColumn<QString>("stored");
    // A stored relative path comes back joined to the user folder; an absolute one unchanged; none
    // gives the error and leaves the path empty.
    QTest::addColumn<QString>("expected"); // %1: the user folder
    QTest::addColumn<QString>("error");

    QTest::newRow("absolute") << "/pictures/c.png"
                              << "/pictures/c.png" << QString();
    QTest::newRow("relative to the user folder") << "images/c.png"
                                                 << "%1/images/c.png" << QString();
    QTest::newRow("none") << QString() << QString() << "Fixture \"Clamp C\" has no image.";
}

void FixtureCommandsTest::getImagePath()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    xmldb::FixtureData data = fixtureData("Clamp C");
    data.imagePath = stored.toStdString();
    database_->addFixture(data);

    CQuintaskExec exec("GET FIXTURE INFO");
    CString path;
    QCOMPARE(runImage(exec, "Clamp C", &path), error);
    // expected is a copy fetched for this row, so replacing %1 in it leaves the data table as it
    // is.
    QCOMPARE(QString::fromLocal8Bit(path.GetString()), expected.replace(QLatin1String("%1"), database_->folder()));
}

void FixtureCommandsTest::setThenGet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("factoryId");
    QTest::addColumn<QString>("identNo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("storedStatus");
    QTest::addColumn<QString>("imagePath");

    // Each row sends quotes, markup characters or non-ASCII letters through both the host boundary
    // and the XML file, together with a host status and the text stored for it.
    QTest::newRow("quotes, inactive") << "Plate \"A\" 'x'"
                                      << "F \"1\""
                                      << "'I' 2" << 2 << "inactive"
                                      << "/img/\"a\".png";
    QTest::newRow("markup, broken") << "<Clamp> & Co"
                                    << "<F&1>"
                                    << "&amp;" << 0 << "broken"
                                    << "/img/<a>&b.png";
    QTest::newRow("non-ASCII, active") << QString::fromUtf8("Spannvorrichtung Größe 3") << QString::fromUtf8("Fabrik-Ä")
                                       << QString::fromUtf8("Nr. ß-7") << 1 << "active"
                                       << QString::fromUtf8("/bilder/Größe ä.png");
}

void FixtureCommandsTest::setThenGet()
{
    QFETCH(QString, name);
    QFETCH(QString, factoryId);
    QFETCH(QString, identNo);
    QFETCH(int, status);
    QFETCH(QString, storedStatus);
    QFETCH(QString, imagePath);
    database_->addFixture(fixtureData(name.toStdString()));

    CQuintaskExec set("SET FIXTURE INFO");
    // Name, factory ID and ident number go in as Latin-1 bytes, the image path as UTF-8 bytes, as
    // the command expects.
    set.SetParameterAlgEx("NAME", local(name).constData());
    set.SetParameterAlgEx("FACTORY_ID", local(factoryId).constData());
    set.SetParameterAlgEx("IDENT_NO", local(identNo).constData());
    set.SetParameterAlgEx("STATUS", status);
    set.SetParameterAlgEx("IMAGE_PATH", imagePath.toUtf8().constData());
    QCOMPARE(runCommand(set), QString());

    // The database holds UTF-8, committed.
    const xmldb::FixtureData stored = xmldb::fixtureData(xmldb::getFixture(database_->onDisk(), name.toStdString()));
    // Stored as UTF-8, so comparing with QString::fromStdString checks the Latin-1 input was
    // converted and not copied as bytes.
    QCOMPARE(QString::fromStdString(stored.serialNo), factoryId);
    QCOMPARE(QString::fromStdString(stored.identNo), identNo);
    QCOMPARE(QString::fromStdString(stored.status), storedStatus);
    QCOMPARE(QString::fromStdString(stored.imagePath), imagePath);

    CQuintaskExec get("GET FIXTURE INFO");
    const DetailsRun details = runDetails(get, local(name));
    QCOMPARE(details.error, QString());
    // Read back as Latin-1 again, so the full round trip must give the input unchanged.
    QCOMPARE(QString::fromLocal8Bit(details.factoryId.GetString()), factoryId);
    QCOMPARE(QString::fromLocal8Bit(details.identNo.GetString()), identNo);
    QCOMPARE(details.status, status);
    CString image;
    QCOMPARE(runImage(get, local(name), &image), QString());
    // Written as UTF-8, the image path comes back in the local 8-bit encoding like the other
    // texts.
    QCOMPARE(QString::fromLocal8Bit(image.GetString()), imagePath);
}

void FixtureCommandsTest::setWritesOnlyWhatIsGiven()
{
    const xmldb::FixtureData before = database_->fixture("Clamp A");
    CQuintaskExec set("SET FIXTURE INFO");
    // Only NAME and STATUS are given; every other field must stay as it was.
    set.SetParameterAlgEx("NAME", "Clamp A");
    set.SetParameterAlgEx("STATUS", 0);
    QCOMPARE(runCommand(set), QString());

    xmldb::FixtureData expected = before;
    expected.status = MachineComponent::status_broken();
    // Status 0 is stored as broken; the rest of the fixture equals what it was before.
    QVERIFY(database_->fixture("Clamp A") == expected);
}

void FixtureCommandsTest::writingBackWhatWasReadChangesNothing_data()
{
    // Each row stores a path and status that GET turns into something else (a joined path, status
    // 4), and SET must recognise its own answer.
    QTest::addColumn<QString>("imagePath"); // %1: the user folder
    QTest::addColumn<QString>("status");

    QTest::newRow("picture relative to the user folder") << "images/c.png"
                                                         << "active";
    QTest::newRow("picture in the user folder by its full path") << "%1/images/c.png"
                                                                 << "inactive";
    QTest::newRow("picture elsewhere") << "/pictures/c.png"
                                       << "broken";
    // Reads as 4 like undefined, and writing 4 back must keep the stored text, not replace it by
    // undefined.
    QTest::newRow("status with no host number") << "images/c.png"
                                                << "maintenance";
    QTest::newRow("undefined status") << "images/c.png"
                                      << "undefined";
}

void FixtureCommandsTest::writingBackWhatWasReadChangesNothing()
{
    QFETCH(QString, imagePath);
    QFETCH(QString, status);
    xmldb::FixtureData data = fixtureData("Clamp C");
    data.imagePath = imagePath.replace(QLatin1String("%1"), database_->folder()).toStdString();
    data.status = status.toStdString();
    database_->addFixture(data);
    // The file's bytes, so any rewrite of a stored field fails the test.
    const QByteArray before = database_->fileContent();

    CQuintaskExec get("GET FIXTURE INFO");
    const DetailsRun details = runDetails(get, "Clamp C");
    QCOMPARE(details.error, QString());
    CString image;
    QCOMPARE(runImage(get, "Clamp C", &image), QString());

    CQuintaskExec set("SET FIXTURE INFO");
    set.SetParameterAlgEx("NAME", "Clamp C");
    set.SetParameterAlgEx("FACTORY_ID", details.factoryId.GetString());
    set.SetParameterAlgEx("IDENT_NO", details.identNo.GetString());
    set.SetParameterAlgEx("STATUS", details.status);
    // GET answers in the local 8-bit encoding and SET takes the image path as UTF-8, hence the
    // conversion.
    set.SetParameterAlgEx("IMAGE_PATH", QString::fromLocal8Bit(image.GetString()).toUtf8().constData());
    QCOMPARE(runCommand(set), QString());

    QCOMPARE(database_->fileContent(), before);
}

void FixtureCommandsTest::newPictureInTheUserFolderIsStoredRelatively_data()
{
    // A path written into the user folder is stored relative to it, even by way of "..", while one
    // that only passes through it and ends outside stays as written.
    QTest::addColumn<QString>("written"); // %1: the user folder
    QTest::addColumn<QString>("stored");

    QTest::newRow("in the user folder") << "%1/images/new.png"
                                        << "images/new.png";
    QTest::newRow("in the user folder, roundabout") << "%1/scripts/../images/new.png"
                                                    << "images/new.png";
    QTest::newRow("beside the user folder") << "%1/../new.png"
                                            << "%1/../new.png";
    QTest::newRow("elsewhere") << "/pictures/new.png"
                               << "/pictures/new.png";
    QTest::newRow("relative") << "images/new.png"
                              << "images/new.png";
    // An empty path is stored empty, not made relative to anything.
    QTest::newRow("none") << ""
                          << "";
}

void FixtureCommandsTest::newPictureInTheUserFolderIsStoredRelatively()
{
    QFETCH(QString, written);
    QFETCH(QString, stored);
    CQuintaskExec set("SET FIXTURE INFO");
    set.SetParameterAlgEx("NAME", "Clamp A");
    set.SetParameterAlgEx("IMAGE_PATH", written.replace(QLatin1String("%1"), database_->folder()).toUtf8().constData());
    QCOMPARE(runCommand(set), QString());
    // The %1 in stored stands for the folder too, for the row whose path ends outside it.
    QCOMPARE(QString::fromStdString(database_->fixture("Clamp A").imagePath),
             stored.replace(QLatin1String("%1"), database_->folder()));
}

void FixtureCommandsTest::loadAndUnload()
{
    CQuintaskExec load("LOAD FIXTURE");
    // Loading B while A is loaded replaces it; both runs share one execution object, hence the
    // reset.
    for (const char* name : { "Clamp A", "Clamp B" }) {
        load.ResetParameterAlgEx();
        load.SetParameterAlgEx("NAME", name);
        load.SetParameterAlgEx("SHOWWARNING", 1);
        QCOMPARE(runCommand(load), QString());
        QCOMPARE(database_->loadedFixture(), std::string(name));
    }
    // onDisk reads a copy of the file, so this shows the load was committed.
    QCOMPARE(xmldb::getCurrentFixture(database_->onDisk())->getName(), std::string("Clamp B"));

    CQuintaskExec unload("UNLOAD FIXTURE");
    unload.SetParameterAlgEx("SHOWWARNING", 1);
    QCOMPARE(runCommand(unload), QString());
    QCOMPARE(database_->loadedFixture(), std::string());
    QCOMPARE(xmldb::getCurrentFixture(database_->onDisk()), nullptr);
    // Unloading with nothing loaded is no error.
    QCOMPARE(runCommand(unload), QString());
}

void FixtureCommandsTest::deleteLoadedFixture()
{
    {
        const auto db = CCncDB::create();
        const std::string a = xmldb::getFixture(db, "Clamp A")->getId();
        const std::string b = xmldb::getFixture(db, "Clamp B")->getId();
        const auto mixed = xmldb::createGroup(db, "Mixed", "fixture");
        xmldb::addToGroup(db, mixed, "id", a);
        xmldb::addToGroup(db, mixed, "id", b);
        // A name member is a filter, not a reference by id; B is also listed by id twice.
        xmldb::addToGroup(db, mixed, "name", "Clamp B");
        xmldb::addToGroup(db, mixed, "id", b);
        const auto onlyB = xmldb::createGroup(db, "Only B", "fixture");
        xmldb::addToGroup(db, onlyB, "id", b);
        xmldb::setCurrentFixture(db, xmldb::getFixture(db, "Clamp B"));
        db->commit();
    }

    CQuintaskExec remove("DELETE FIXTURE");
    remove.SetParameterAlgEx("NAME", "Clamp B");
    // B is the loaded fixture; deleting it is still allowed.
    QCOMPARE(runCommand(remove), QString());

    const auto db = database_->onDisk();
    QCOMPARE(xmldb::getFixture(db, "Clamp B"), nullptr);
    QVERIFY(xmldb::getFixture(db, "Clamp A"));
    QCOMPARE(xmldb::getCurrentFixture(db), nullptr);
    const auto mixed = xmldb::toGroup(xmldb::getGroups(db, "Mixed", "fixture").at(0));
    // Both id members naming B are gone, while the name filter stays even though it named B.
    const CXmlDB::MemberList expected { { "id", xmldb::getFixture(db, "Clamp A")->getId() }, { "name", "Clamp B" } };
    QVERIFY(mixed->getMembers() == expected);
    // A group emptied by the deletion is kept, with no members.
    QCOMPARE(xmldb::toGroup(xmldb::getGroups(db, "Only B", "fixture").at(0))->getMemberCount(), 0);

    CQuintaskExec list("LIST FIXTURES");
    int number = -1;
    list.SetParameterAlgEx("&NUMBER", &number);
    QCOMPARE(runCommand(list), QString());
    // Only Clamp A is left to list.
    QCOMPARE(number, 1);
}

void FixtureCommandsTest::defineWithoutDialog()
{
    CQuintaskExec define("DEFINE FIXTURE");
    // No interactive flag, so the values come from parameters; the name is given as Latin-1 bytes
    // and looked up as UTF-8.
    define.SetParameterAlgEx("NAME", local(QString::fromUtf8("Größe 4")).constData());
    define.SetParameterAlgEx("FACTORY_ID", "F-4");
    define.SetParameterAlgEx("IDENT_NO", "I-4");
    QCOMPARE(runCommand(define), QString());

    const xmldb::FixtureData created = xmldb::fixtureData(xmldb::getFixture(database_->onDisk(), u8"Größe 4"));
    QCOMPARE(created.serialNo, std::string("F-4"));
    QCOMPARE(created.identNo, std::string("I-4"));
    // A new fixture starts active, with calibration status 0 and no calibration date.
    QCOMPARE(created.status, MachineComponent::status_active());
    QCOMPARE(created.calibrationStatus, 0);
    QCOMPARE(created.calibrationDate, std::string());
}

void FixtureCommandsTest::defineDialogRefusesNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    // Names that are blank, or used once trimmed, are refused; blanks around a new name are not a
    // refusal.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("used") << "Clamp A" << false;
    QTest::newRow("used, with blanks around") << " Clamp B  " << false;
    QTest::newRow("new") << "Clamp C" << true;
}

// Every row cancels at the end: the command then throws "$CANCEL$" and creates nothing.
void FixtureCommandsTest::defineDialogRefusesNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const QByteArray before = database_->fileContent();

    // Starts opposite to the expected value, so a dialog that never opened fails the comparison.
    bool okEnabled = !accepted;
    QString problem;
    DialogAnswerer answerer([&](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(name);
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        okEnabled = buttons->button(QDialogButtonBox::Ok)->isEnabled();
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("labelProblem"));
        // The label counts only when visible; a hidden label keeps its text.
        problem = label->isVisible() ? label->text() : QString();
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    CQuintaskExec define("DEFINE FIXTURE");
    QCOMPARE(runCommand(define, true), QStringLiteral("$CANCEL$"));

    QCOMPARE(okEnabled, accepted);
    QCOMPARE(problem.isEmpty(), accepted);
    // For names with text, the problem quotes the trimmed name exactly when the name is refused;
    // blank rows are skipped, as every text contains the empty string.
    if (!name.trimmed().isEmpty())
        QCOMPARE(problem.contains(name.trimmed()), !accepted);
    // A cancelled run creates nothing, so the file's bytes are unchanged.
    QCOMPARE(database_->fileContent(), before);
}

void FixtureCommandsTest::defineDialogCreatesFixture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("factoryId");
    QTest::addColumn<QString>("identNumber");
    // shown is the notice the dialog shows before saving: empty when nothing is trimmed, one line
    // per trimmed field otherwise.
    QTest::addColumn<QString>("shown");
    const QString name =
        QStringLiteral("The name is saved as \"Gr\u00f6\u00dfe <5>\", without the white space at its ends.");
    QTest::newRow("as typed") << QString::fromUtf8("Größe <5>") << "F-5"
                              << "I-5" << QString();
    QTest::newRow("spaces around the name") << QString::fromUtf8(" Größe <5>  ") << "F-5"
                                            << "I-5" << name;
    QTest::newRow("tab and line break") << QString::fromUtf8("\tGröße <5>\n") << "F-5"
                                        << "I-5" << name;
    // Unicode next line and line separator count as white space too, like tab and line break.
    QTest::newRow("next line and line separator") << QString::fromUtf8("\u0085Größe <5>\u2028") << "F-5"
                                                  << "I-5" << name;
    // Notices come in a fixed order (name, factory ID, ident number), each on its own line.
    QTest::newRow("every field") << QString::fromUtf8("Größe <5> ") << "\u2028F-5"
                                 << "\tI-5\r\n"
                                 << name
            + "\nThe factory ID is saved as \"F-5\", without the white space at its ends."
              "\nThe ident number is saved as \"I-5\", without the white space at its ends.";
}

// What is saved never differs from what was typed without the user seeing it first.
void FixtureCommandsTest::defineDialogCreatesFixture()
{
    QFETCH(QString, name);
    QFETCH(QString, factoryId);
    QFETCH(QString, identNumber);
    QFETCH(QString, shown);
    QString seen;
    DialogAnswerer answerer([&](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(name);
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditFactoryId"))->setText(factoryId);
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditIdentNo"))->setText(identNumber);
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("labelProblem"));
        seen = label->isVisible() ? label->text() : QString();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // Shared and initialised like the service's object, to check the dialog also works on a reused
    // execution object.
    CQuintaskExec* define = GetQuintaskExec("DEFINE FIXTURE", true, true);
    define->InitExec();
    QCOMPARE(runCommand(*define, true), QString());

    // The notice was on the dialog when OK was clicked, so the trimming was shown before the save.
    QCOMPARE(seen, shown);
    // Found by the trimmed name, and both numbers are stored trimmed.
    const xmldb::FixtureData created = xmldb::fixtureData(xmldb::getFixture(database_->onDisk(), u8"Größe <5>"));
    QCOMPARE(created.serialNo, std::string("F-5"));
    QCOMPARE(created.identNo, std::string("I-5"));
    QCOMPARE(created.status, MachineComponent::status_active());
    QCOMPARE(created.calibrationStatus, 0);
}

void FixtureCommandsTest::defineDialogWarnsOfUsedNumbers_data()
{
    QTest::addColumn<QString>("identNumber");
    QTest::addColumn<QString>("factoryId");
    QTest::addColumn<QString>("warning");
    QTest::newRow("both new") << "ID-9"
                              << "SN-9" << QString();
    // Empty numbers are not compared with those of other fixtures.
    QTest::newRow("both empty") << QString() << QString() << QString();
    // A trimmed duplicate still matches, and the warning adds the trim notice after the duplicate
    // notice.
    QTest::newRow("ident number of another, with blanks around")
        << " ID-Clamp A "
        << "SN-9"
        << "The ident number \"ID-Clamp A\" is already used by the fixture \"Clamp A\"; filters by ident number will "
           "select both.\nThe ident number is saved as \"ID-Clamp A\", without the white space at its ends.";
    // Only the ident number notice mentions filters.
    QTest::newRow("factory ID of another")
        << "ID-9"
        << "SN-Clamp B"
        << "The factory ID \"SN-Clamp B\" is already used by the fixture \"Clamp B\".";
    QTest::newRow("both of others")
        << "ID-Clamp B"
        << "SN-Clamp A"
        << "The ident number \"ID-Clamp B\" is already used by the fixture \"Clamp B\"; filters by ident number will "
           "select both.\nThe factory ID \"SN-Clamp A\" is already used by the fixture \"Clamp A\".";
}

// A warning only: the fixture is defined all the same.
void FixtureCommandsTest::defineDialogWarnsOfUsedNumbers()
{
    QFETCH(QString, identNumber);
    QFETCH(QString, factoryId);
    QFETCH(QString, warning);
    QString shown;
    DialogAnswerer answerer([&](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(QStringLiteral("Clamp C"));
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditIdentNo"))->setText(identNumber);
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditFactoryId"))->setText(factoryId);
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("labelProblem"));
        shown = label->isVisible() ? label->text() : QString();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    CQuintaskExec define("DEFINE FIXTURE");
    QCOMPARE(runCommand(define, true), QString());

    QCOMPARE(shown, warning);
    const xmldb::FixtureData created = xmldb::fixtureData(xmldb::getFixture(database_->onDisk(), "Clamp C"));
    // The ident number is stored trimmed; the factory IDs of these rows have no blanks, so they
    // compare as typed.
    QCOMPARE(QString::fromStdString(created.identNo), identNumber.trimmed());
    QCOMPARE(QString::fromStdString(created.serialNo), factoryId);
}

void FixtureCommandsTest::defineDialogOnlyInGuiThread()
{
    // Runs the interactive command on a pool thread; result() blocks until it returns, and the
    // refusal comes before any dialog would need answering.
    const QString error = QtConcurrent::run([] {
                              CQuintaskExec define("DEFINE FIXTURE");
                              return runCommand(define, true);
                          }).result();
    QCOMPARE(error, QStringLiteral("DEFINE FIXTURE: the dialog can only be opened in the GUI thread."));
}

void FixtureCommandsTest::badInput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("error");

    // Each row's Setup binds only the named input; the returned function runs later in badInput.
    const auto name = [](const char* value) {
        return Setup([value](CQuintaskExec& exec, Outputs&) { exec.SetParameterAlgEx("NAME", value); });
    };
    // %1 is the command's name, for the commands that share this text.
    const QString noName = QStringLiteral("%1: no fixture name given.");

    QTest::newRow("LIST, unknown parameter")
        << "LIST FIXTURES" << name("Clamp A") << "LIST FIXTURES: unknown parameter NAME.";
    // &NUMBER bound to a CString instead of an int.
    QTest::newRow("LIST, number as text") << "LIST FIXTURES" << Setup([](CQuintaskExec& exec, Outputs& out) {
        exec.SetParameterAlgEx("&NUMBER", &out.text);
    }) << "LIST FIXTURES: parameter &NUMBER is not an integer output";

    // An empty Setup binds nothing, and badInput then runs the command without parameters.
    QTest::newRow("GET, no name") << "GET FIXTURE INFO" << Setup() << "GET FIXTURE INFO: parameter NAME is missing";
    QTest::newRow("GET, empty name") << "GET FIXTURE INFO" << name("") << noName.arg("GET FIXTURE INFO");
    // The quotes inside the name appear unescaped in the message.
    QTest::newRow("GET, unknown name") << "GET FIXTURE INFO" << name("Clamp \"Z\"")
                                       << "GET FIXTURE INFO: there is no fixture \"Clamp \"Z\"\".";
    QTest::newRow("GET, name as number") << "GET FIXTURE INFO" << Setup([](CQuintaskExec& exec, Outputs&) {
        exec.SetParameterAlgEx("NAME", 7);
    }) << "GET FIXTURE INFO: parameter NAME is not a text";
    QTest::newRow("GET, unknown output") << "GET FIXTURE INFO" << Setup([](CQuintaskExec& exec, Outputs& out) {
        exec.SetParameterAlgEx("NAME", "Clamp A");
        exec.SetParameterAlgEx("&COLOUR", &out.text);
    }) << "GET FIXTURE INFO: unknown parameter &COLOUR.";
    QTest::newRow("GET, status as text") << "GET FIXTURE INFO" << Setup([](CQuintaskExec& exec, Outputs& out) {
        exec.SetParameterAlgEx("NAME", "Clamp A");
        exec.SetParameterAlgEx("&STATUS", &out.text);
    }) << "GET FIXTURE INFO: parameter &STATUS is not an integer output";

    QTest::newRow("SET, no name") << "SET FIXTURE INFO" << Setup() << "SET FIXTURE INFO: parameter NAME is missing";
    QTest::newRow("SET, unknown name") << "SET FIXTURE INFO" << name("Clamp Z")
                                       << "SET FIXTURE INFO: there is no fixture \"Clamp Z\".";
    // Refused even though FACTORY_ID is valid, and badInput checks the file, so nothing of the run
    // is written.
    QTest::newRow("SET, unknown status") << "SET FIXTURE INFO" << Setup([](CQuintaskExec& exec, Outputs&) {
        exec.SetParameterAlgEx("NAME", "Clamp A");
        exec.SetParameterAlgEx("FACTORY_ID", "changed");
        exec.SetParameterAlgEx("STATUS", 3);
    }) << "SET FIXTURE INFO: the status 3 is unknown (1 active, 2 inactive, 0 broken, 4 undefined).";
    QTest::newRow("SET, status as text") << "SET FIXTURE INFO" << Setup([](CQuintaskExec& exec, Outputs&) {
        exec.SetParameterAlgEx("NAME", "Clamp A");
        exec.SetParameterAlgEx("STATUS", "1");
    }) << "SET FIXTURE INFO: parameter STATUS is not an integer";
    // Bytes that are no UTF-8 text are refused for the image path.
    QTest::newRow("SET, image path not UTF-8") << "SET FIXTURE INFO" << Setup([](CQuintaskExec& exec, Outputs&) {
        exec.SetParameterAlgEx("NAME", "Clamp A");
        exec.SetParameterAlgEx("IMAGE_PATH",
                               "/gr\xf6\xdf"
                               "e.png");
    }) << "SET FIXTURE INFO: the image path is no UTF-8 text.";
    // SET has no outputs, so an &-parameter is unknown to it.
    QTest::newRow("SET, output") << "SET FIXTURE INFO" << Setup([](CQuintaskExec& exec, Outputs& out) {
        exec.SetParameterAlgEx("NAME", "Clamp A");
        exec.SetParameterAlgEx("&STATUS", &out.number);
    }) << "SET FIXTURE INFO: unknown parameter &STATUS.";

    QTest::newRow("LOAD, no name") << "LOAD FIXTURE" << Setup() << "LOAD FIXTURE: parameter NAME is missing";
    QTest::newRow("LOAD, unknown name") << "LOAD FIXTURE" << name("Clamp Z")
                                        << "LOAD FIXTURE: there is no fixture \"Clamp Z\".";
    QTest::newRow("LOAD, warning as text") << "LOAD FIXTURE" << Setup([](CQuintaskExec& exec, Outputs&) {
        exec.SetParameterAlgEx("NAME", "Clamp A");
        exec.SetParameterAlgEx("SHOWWARNING", "yes");
    }) << "LOAD FIXTURE: parameter SHOWWARNING is not an integer";
    QTest::newRow("UNLOAD, with a name") << "UNLOAD FIXTURE" << name("Clamp A")
                                         << "UNLOAD FIXTURE: unknown parameter NAME.";

    QTest::newRow("DELETE, no name") << "DELETE FIXTURE" << Setup() << "DELETE FIXTURE: parameter NAME is missing";
    QTest::newRow("DELETE, unknown name")
        << "DELETE FIXTURE" << name("Clamp Z") << "DELETE FIXTURE: there is no fixture \"Clamp Z\".";

    QTest::newRow("DEFINE, no name") << "DEFINE FIXTURE" << Setup() << "DEFINE FIXTURE: parameter NAME is missing";
    // Two blanks trim to nothing, so this is the missing-name error, not the white-space one
    // below.
    QTest::newRow("DEFINE, blank name") << "DEFINE FIXTURE" << name("  ") << noName.arg("DEFINE FIXTURE");
    QTest::newRow("DEFINE, used name") << "DEFINE FIXTURE" << name("Clamp A")
                                       << "DEFINE FIXTURE: a fixture named \"Clamp A\" exists already.";
    // Unlike the dialog, the command does not trim; it refuses surrounding white space.
    QTest::newRow("DEFINE, name with blanks around")
        << "DEFINE FIXTURE" << name(" Clamp C ")
        << "DEFINE FIXTURE: NAME \" Clamp C \" begins or ends with white space; give it without.";
    QTest::newRow("DEFINE, factory ID with a tab") << "DEFINE FIXTURE" << Setup([](CQuintaskExec& exec, Outputs&) {
        exec.SetParameterAlgEx("NAME", "Clamp C");
        exec.SetParameterAlgEx("FACTORY_ID", "\tF-1");
    }) << "DEFINE FIXTURE: FACTORY_ID \"\tF-1\" begins or ends with white space; give it without.";
    QTest::newRow("DEFINE, ident number with a line break")
        << "DEFINE FIXTURE" << Setup([](CQuintaskExec& exec, Outputs&) {
               exec.SetParameterAlgEx("NAME", "Clamp C");
               exec.SetParameterAlgEx("IDENT_NO", "I-1\r\n");
           })
        << "DEFINE FIXTURE: IDENT_NO \"I-1\r\n\" begins or ends with white space; give it without.";
    // DEFINE has no STATUS parameter; a new fixture is always active.
    QTest::newRow("DEFINE, status") << "DEFINE FIXTURE" << Setup([](CQuintaskExec& exec, Outputs&) {
        exec.SetParameterAlgEx("NAME", "Clamp C");
        exec.SetParameterAlgEx("STATUS", 1);
    }) << "DEFINE FIXTURE: unknown parameter STATUS.";
}

// A refused run also leaves the database file as it was.
void FixtureCommandsTest::badInput()
{
    QFETCH(QString, command);
    QFETCH(Setup, setup);
    QFETCH(QString, error);
    const QByteArray before = database_->fileContent();

    // The command names are ASCII, so Latin-1 gives the same bytes.
    CQuintaskExec exec(command.toLatin1().constData());
    Outputs outputs;
    // Rows without parameters have an empty Setup.
    if (setup)
        setup(exec, outputs);
    QCOMPARE(runCommand(exec), error);
    // Compared after the error, so a refused run may not even rewrite identical bytes.
    QCOMPARE(database_->fileContent(), before);
}

void FixtureCommandsTest::unreadableDatabase()
{
    // XML that stops short, so the database cannot be read.
    const QByteArray broken("<mdb:Database><mdb:Element>");
    {
        QFile file(database_->path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(broken), broken.size());
    }
    CQuintaskExec load("LOAD FIXTURE");
    load.SetParameterAlgEx("NAME", "Clamp A");
    const QString error = runCommand(load);
    // The error keeps the command's prefix and names the file, so the user can find it.
    QVERIFY2(error.startsWith(QStringLiteral("LOAD FIXTURE: ")) && error.contains(database_->path()),
             qPrintable(error));
    // The command does not overwrite a file it could not read.
    QCOMPARE(database_->fileContent(), broken);
}

void FixtureCommandsTest::twoThreadsGetAtOnce()
{
    QSemaphore ready;
    QSemaphore start;
    // Each thread makes its own execution object and releases ready, then waits on start, so both
    // begin their 100 runs together. The first run that fails its error, status or factory ID
    // check returns a description; an empty text means all passed.
    const auto reader = [&](const QByteArray& name, int status) {
        CQuintaskExec* exec = GetQuintaskExec("GET FIXTURE INFO", true, true);
        exec->InitExec();
        ready.release();
        start.acquire();
        for (int i = 0; i < 100; ++i) {
            const DetailsRun details = runDetails(*exec, name);
            // fixtureData gives each fixture the factory ID "SN-" plus its name.
            const QByteArray factoryId = "SN-" + name;
            if (!details.error.isEmpty() || details.status != status
                || details.factoryId != CString(factoryId.constData()))
                return QStringLiteral("run %1 for %2: %3").arg(i).arg(QString::fromLatin1(name), details.error);
        }
        return QString();
    };
    QString errorA;
    QString errorB;
    // The errors are written by the threads and read only after wait, once the threads have
    // finished.
    std::unique_ptr<QThread> a(QThread::create([&] { errorA = reader("Clamp A", 2); }));
    std::unique_ptr<QThread> b(QThread::create([&] { errorB = reader("Clamp B", 1); }));
    a->start();
    b->start();
    // Both objects exist before either thread starts running commands.
    ready.acquire(2);
    start.release(2);
    // wait() without a deadline returns true once the thread has finished.
    QVERIFY(a->wait());
    QVERIFY(b->wait());
    QCOMPARE(errorA, QString());
    QCOMPARE(errorB, QString());
}

// The dialog, its standard buttons and the commands' failures speak German
// once the German catalogues are loaded.
void FixtureCommandsTest::textsFollowTheLanguage()
{
    // Switched before the commands run and back to English before any comparison, since a failing
    // QCOMPARE returns from the test and would leave German for the tests after it.
    quintel::user::setLanguage(QStringLiteral("DE"));
    QVERIFY(quintel::translations::load());
    QStringList shown;
    DialogAnswerer answerer([&](QDialog* dialog) {
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        shown << dialog->windowTitle() << buttons->button(QDialogButtonBox::Cancel)->text()
              << dialog->findChild<QLabel*>(QStringLiteral("labelProblem"))->text();
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    CQuintaskExec define("DEFINE FIXTURE");
    const QString cancelled = runCommand(define, true);
    CQuintaskExec remove("DELETE FIXTURE");
    remove.SetParameterAlgEx("NAME", "Nope");
    const QString missing = runCommand(remove);
    CQuintaskExec list("LIST FIXTURES");
    CString text;
    // The same type error as in badInput, here in German.
    list.SetParameterAlgEx("&NUMBER", &text);
    const QString mistyped = runCommand(list);
    quintel::user::setLanguage(QStringLiteral("EN"));
    // The reload result is not checked; the comparisons below do not depend on it.
    quintel::translations::load();

    QCOMPARE(cancelled, QStringLiteral("$CANCEL$"));
    QCOMPARE(shown,
             (QStringList { QStringLiteral("Vorrichtung anlegen"), QStringLiteral("Abbrechen"),
                            QStringLiteral("Geben Sie einen Namen für die neue Vorrichtung ein.") }));
    QCOMPARE(missing, QStringLiteral("DELETE FIXTURE: Es gibt keine Vorrichtung \"Nope\"."));
    QCOMPARE(mistyped, QStringLiteral("LIST FIXTURES: Der Parameter &NUMBER ist keine Ausgabe einer ganzen Zahl"));
}

// QTEST_MAIN creates the application object and runs the tests in its thread, which gives the
// dialogs their GUI thread.
QTEST_MAIN(FixtureCommandsTest)
#include "tst_fixturecommands.moc"
