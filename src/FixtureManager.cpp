/*
 * Carries out fixture operations by running host optasks through CQuintaskExec. Each call binds
 * input parameters by name and output parameters as "&"-prefixed names pointing at local
 * variables, then runs the task. execute wraps loading and initialising the task and turns any
 * exception it throws into std::runtime_error. Looking up the current fixture and whether a
 * fixture exists goes to the machine database through xmldb instead. Texts cross to the host in
 * the local 8-bit encoding, except image paths and names read from the database, which are UTF-8.
 * Statuses and dates are converted between the host's form and the application's.
 */
#include "FixtureManager.h"

#include "CCncDB.h"
#include "Diagnostics.h"
#include "QuintaskExec.h"
#include "xmldb.h"

#include <QTextCodec>
#include <QTextDecoder>

#include <stdexcept>

namespace {

// name is the optask that GetQuintaskExec loads; operation only appears in the error message.
struct HostCommand
{
    const char* name;
    const char* operation;
    // The host's trace of an unknown failure of this command ends with a full stop.
    bool traceEndsWithFullStop;
};

constexpr HostCommand kDefineFixture { "DEFINE FIXTURE", "defineFixture", false };
constexpr HostCommand kDeleteFixture { "DELETE FIXTURE", "deleteFixture", false };
constexpr HostCommand kListFixtures { "LIST FIXTURES", "listFixtures", false };
constexpr HostCommand kGetFixtureInfo { "GET FIXTURE INFO", "getFixtureInfo", false };
constexpr HostCommand kSetFixtureInfo { "SET FIXTURE INFO", "setFixtureInfo", true };
constexpr HostCommand kLoadFixture { "LOAD FIXTURE", "loadFixture", false };
constexpr HostCommand kUnloadFixture { "UNLOAD FIXTURE", "unloadFixture", false };

constexpr int kInteractiveMode = 0x20000;
// A thrown text equal to this is not treated as an error by defineFixture.
const char* const kCancelled = "$CANCEL$";

// Runs `body` on the host's execution object of `command`: a text the host
// throws becomes the error's message, anything else an error naming the operation.
template<typename Body>
auto execute(const HostCommand& command, Body&& body)
{
    // The return type follows body, so lambdas returning nothing make execute return void.
    CQuintaskExec* exec = GetQuintaskExec(command.name, true, true);
    if (!exec) {
        FM_TRACE(2, "%s : could not load the optask", command.name);
        throw std::runtime_error(std::string("Could not load the optask ") + command.name + ".");
    }
    try {
        // InitExec runs inside the try, so its own throws are converted like those of body.
        exec->InitExec();
        return body(*exec);
    } catch (const char* text) {
        // A null text becomes an error with an empty message.
        throw std::runtime_error(text ? text : "");
    } catch (...) {
        // Every other exception, including a std exception thrown inside body, is replaced by the
        // generic error here.
        FM_TRACE(2, "%s exception : unknown exception caught%s", command.name,
                 command.traceEndsWithFullStop ? "." : "");
        throw std::runtime_error(std::string("FixtureManager::") + command.operation + " : unknown exception caught.");
    }
}

QByteArray local(const QString& text)
{
    return text.toLocal8Bit();
}

// Qt's own conversions drop a leading U+FEFF as a byte order mark, which in a value is a
// character like any other.
QString decoded(QTextCodec* codec, const char* text, int size)
{
    return QTextDecoder(codec, QTextCodec::IgnoreHeader).toUnicode(text, size);
}

QString fromLocal(const CString& text)
{
    return decoded(QTextCodec::codecForLocale(), text.GetString(), text.GetLength());
}

// A run whose failure only costs the record some details.
template<typename Run>
void runOptional(const QString& name, Run&& run)
{
    try {
        run();
    } catch (const char* text) {
        // Only thrown texts are caught; any other exception leaves runOptional and fails the whole
        // call in execute.
        FM_TRACE(2, "Fixture \"%s\" : %s", local(name).constData(), text ? text : "");
    }
}

} // namespace

void FixtureManager::defineFixture()
{
    execute(kDefineFixture, [](CQuintaskExec& exec) {
        try {
            exec.ExecGUIEx(kInteractiveMode);
        } catch (const char* text) {
            // Any other text is rethrown to execute, which turns it into a runtime_error.
            if (!text || std::string(text) != kCancelled)
                throw;
        }
    });
}

void FixtureManager::deleteFixture(QString name)
{
    execute(kDeleteFixture, [&](CQuintaskExec& exec) {
        exec.ResetParameterAlgEx();
        exec.SetParameterAlgEx("NAME", local(name).constData());
        exec.ExecAlgEx(false);
    });
}

QStringList FixtureManager::listFixtures() const
{
    return execute(kListFixtures, [](CQuintaskExec& exec) {
        exec.ResetParameterAlgEx();
        int number = 0;
        // The names take two runs: the first reports how many there are, and the array is then
        // sized to that count. If the count is 3 but only 2 names come back, length_error is
        // thrown and reaches the caller as the generic error.
        exec.SetParameterAlgEx("&NUMBER", &number);
        exec.ExecAlgEx(false);

        CStringArray names;
        names.SetSize(number);
        exec.ResetParameterAlgEx();
        exec.SetParameterAlgEx("&NAMES", &names);
        exec.ExecAlgEx(false);
        if (names.GetSize() < number)
            throw std::length_error("fewer names than announced");

        QStringList result;
        result.reserve(number);
        // The loop goes up to the announced count, so any names beyond it are dropped.
        for (int i = 0; i < number; ++i)
            result.append(fromLocal(names[i]));
        return result;
    });
}

Fixture FixtureManager::getFixtureInfo(QString name) const
{
    Fixture fixture;
    execute(kGetFixtureInfo, [&](CQuintaskExec& exec) {
        // The encoded name is kept in a variable because its pointer is bound in each of the three
        // runs.
        const QByteArray localName = local(name);
        CString factoryId, identNumber, expirationDate, calibrationDate, imagePath;
        int status = 0;
        int calibrationStatus = 0;

        exec.ResetParameterAlgEx();
        exec.SetParameterAlgEx("NAME", localName.constData());
        exec.SetParameterAlgEx("&FACTORY_ID", &factoryId);
        exec.SetParameterAlgEx("&IDENT_NO", &identNumber);
        exec.SetParameterAlgEx("&STATUS", &status);
        exec.SetParameterAlgEx("&EXPIRY_DATE", &expirationDate);
        exec.SetParameterAlgEx("&CALIBRATION_DATE", &calibrationDate);
        exec.SetParameterAlgEx("&CALIBRATION_STATUS", &calibrationStatus);
        exec.ExecAlgEx(false);

        // Image path and pose are optional: when either run fails, the failure is traced and the
        // fixture keeps its default values for them.
        runOptional(name, [&] {
            exec.ResetParameterAlgEx();
            exec.SetParameterAlgEx("NAME", localName.constData());
            exec.SetParameterAlgEx("&IMAGE_PATH", &imagePath);
            exec.ExecAlgEx(false);
        });

        runOptional(name, [&] {
            exec.ResetParameterAlgEx();
            exec.SetParameterAlgEx("NAME", localName.constData());
            exec.SetParameterAlgEx("&X", &fixture.x);
            exec.SetParameterAlgEx("&Y", &fixture.y);
            exec.SetParameterAlgEx("&Z", &fixture.z);
            exec.SetParameterAlgEx("&A", &fixture.roll);
            exec.SetParameterAlgEx("&B", &fixture.pitch);
            exec.SetParameterAlgEx("&C", &fixture.yaw);
            exec.ExecAlgEx(false);
        });

        fixture.name = name;
        fixture.factoryId = fromLocal(factoryId);
        fixture.identNumber = fromLocal(identNumber);
        fixture.imagePath = fromLocal(imagePath);
        fixture.status = statusFromHost(status);
        // A calibration status outside 0 to 2, such as 5, is stored as 0.
        fixture.calibrationStatus = calibrationStatus >= 0 && calibrationStatus <= 2 ? calibrationStatus : 0;
        fixture.calibrationDate = dateFromHost(fromLocal(calibrationDate));
        fixture.expirationDate = dateFromHost(fromLocal(expirationDate));
        // The uuid comes from the machine database by name; it stays empty when no element of that
        // name exists.
        if (const auto element = xmldb::getFixture(CCncDB::create(), localName.toStdString()))
            fixture.uuid = QString::fromStdString(element->getId());
    });
    return fixture;
}

void FixtureManager::setFixtureInfo(const Fixture& fixture, const Fixture& basis)
{
    execute(kSetFixtureInfo, [&](CQuintaskExec& exec) {
        exec.ResetParameterAlgEx();
        exec.SetParameterAlgEx("NAME", local(fixture.name).constData());
        exec.SetParameterAlgEx("FACTORY_ID", local(fixture.factoryId).constData());
        exec.SetParameterAlgEx("IDENT_NO", local(fixture.identNumber).constData());
        exec.SetParameterAlgEx("STATUS", statusToHost(fixture.status));
        // The image paths, old and new, are passed as UTF-8, unlike the other texts.
        exec.SetParameterAlgEx("IMAGE_PATH", fixture.imagePath.toUtf8().constData());
        // The OLD_ parameters carry the values of basis, the state the edit started from, next to
        // the new values.
        exec.SetParameterAlgEx("OLD_FACTORY_ID", local(basis.factoryId).constData());
        exec.SetParameterAlgEx("OLD_IDENT_NO", local(basis.identNumber).constData());
        exec.SetParameterAlgEx("OLD_STATUS", statusToHost(basis.status));
        exec.SetParameterAlgEx("OLD_IMAGE_PATH", basis.imagePath.toUtf8().constData());
        exec.ExecAlgEx(false);
    });
}

void FixtureManager::loadFixture(QString name)
{
    execute(kLoadFixture, [&](CQuintaskExec& exec) {
        exec.ResetParameterAlgEx();
        exec.SetParameterAlgEx("NAME", local(name).constData());
        exec.SetParameterAlgEx("SHOWWARNING", 1);
        exec.ExecAlgEx(false);
    });
}

void FixtureManager::unloadFixture()
{
    execute(kUnloadFixture, [](CQuintaskExec& exec) {
        exec.ResetParameterAlgEx();
        exec.SetParameterAlgEx("SHOWWARNING", 1);
        exec.ExecAlgEx(false);
    });
}

QString FixtureManager::getCurrentFixture()
{
    try {
        // An error is traced and gives an empty string, the same answer as having no current
        // fixture.
        if (const auto current = xmldb::getCurrentFixture(CCncDB::create())) {
            const std::string name = current->getName();
            return decoded(QTextCodec::codecForName("UTF-8"), name.data(), static_cast<int>(name.size()));
        }
    } catch (const std::exception& e) {
        FM_TRACE(2, "Error while getting the current fixture : %s", e.what());
    }
    return QString();
}

bool FixtureManager::hasFixture(QString name) const
{
    try {
        return xmldb::getFixture(CCncDB::create(), local(name).toStdString()) != nullptr;
    } catch (const std::exception& e) {
        FM_TRACE(2, "Error while looking for the fixture \"%s\" : %s", local(name).constData(), e.what());
        // A failed lookup answers true, as if the fixture existed.
        return true;
    }
}

int FixtureManager::statusFromHost(int hostNumber)
{
    // A host number outside 0 to 2 becomes Undefined, and statusToHost sends Undefined back as 4.
    // So a host value of 3 comes back as 4, not 3.
    switch (hostNumber) {
    case 1:
        return FixtureStatus::Active;
    case 2:
        return FixtureStatus::Inactive;
    case 0:
        return FixtureStatus::Broken;
    default:
        return FixtureStatus::Undefined;
    }
}

int FixtureManager::statusToHost(int status)
{
    switch (status) {
    case FixtureStatus::Active:
        return 1;
    case FixtureStatus::Inactive:
        return 2;
    case FixtureStatus::Broken:
        return 0;
    default:
        return 4;
    }
}

// Parsed by hand: Qt's format parser looks up the time zone on every call, which
// made it the largest cost of reading a fixture.
QDate FixtureManager::dateFromHost(const QString& text)
{
    // Only the first ten characters are read, in the form yyyy-MM-dd, and anything after them such
    // as a time is ignored. A shorter text, or one without dashes at positions 4 and 7, gives an
    // invalid date.
    const QStringView date = QStringView(text).left(10);
    if (date.size() != 10 || date.at(4) != QLatin1Char('-') || date.at(7) != QLatin1Char('-'))
        return QDate();
    auto number = [&date](int from, int length) {
        int value = 0;
        for (const QChar digit : date.mid(from, length)) {
            if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
                return -1;
            // A non-digit makes number return -1, which the caller rejects.
            value = value * 10 + digit.unicode() - '0';
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return QDate();
    // QDate itself gives an invalid date for a month or day out of range, such as month 13.
    return QDate(year, month, day);
}
