/*
 * Finds the host's calibration script by name and runs it through a host command. Host failures
 * arrive as thrown C strings and are turned into a std::runtime_error or a UserFacingError.
 * canCalibrate looks up the path each time it is called. calibrate checks with canCalibrate first
 * and then looks up the path once more before it runs the script.
 */
#include "FixtureCalibration.h"

#include "Diagnostics.h"
#include "QuintaskExec.h"
#include "Quinteluser.h"
#include "UserFacingError.h"

#include <QFileInfo>
#include <QObject>

#include <stdexcept>

namespace {

const char* const kScriptName = "scripts/FIXTURE calibrate";

} // namespace

QString FixtureCalibration::scriptPath()
{
    try {
        // The name goes to the host in the local 8-bit encoding and the path comes back the same
        // way; the host reports failure by throwing a C string.
        return QString::fromLocal8Bit(
            Quinteluser_GetAbsolutPath(4, QString::fromUtf8(kScriptName).toLocal8Bit().constData(), ".qsp"));
    } catch (const char* text) {
        FM_TRACE(2, "QuintelUser_getAbsolutPath failed for filename %s: %s", kScriptName, text ? text : "");
        // A null text from the host becomes an empty message.
        throw std::runtime_error(text ? text : "");
    }
}

bool FixtureCalibration::canCalibrate(const Fixture& fixture)
{
    // A fixture without a name is refused before the script path is looked up.
    if (fixture.name.isEmpty())
        return false;
    if (QFileInfo::exists(scriptPath()))
        return true;
    FM_TRACE(2, "No calibration script was found for fixture \"%s\"", fixture.name.toUtf8().constData());
    return false;
}

void FixtureCalibration::calibrate(const Fixture& fixture)
{
    FM_TRACE(5, "FixtureCalibration::calibrate");
    if (!canCalibrate(fixture)) {
        QString message = QObject::tr("The fixture \"%1\" can not be calibrated..txt").arg(fixture.name);
        // The missing script is named only for a named fixture, because an unnamed one is refused
        // before the script is looked for.
        if (!fixture.name.isEmpty())
            message += QLatin1Char(' ') + QObject::tr("The calibration script was not found..txt");
        throw UserFacingError(message);
    }

    // The converted path stays alive in `path` for the whole run, since the command is given only
    // its raw pointer.
    const QByteArray path = scriptPath().toLocal8Bit();
    CQuintaskExec exec("EXECUTE QUINSCRIPT");
    try {
        // The parameters are reset before FILENAME is set; then the command runs.
        exec.ResetParameterAlgEx();
        exec.SetParameterAlgEx("FILENAME", path.constData());
        exec.ExecAlgEx(false);
    } catch (const char* text) {
        FM_TRACE(2, "EXECUTE QUINSCRIPT for FILENAME=%s failed. Error message: %s", path.constData(), text ? text : "");
        // The host's own text goes along as the second argument, apart from the translated
        // sentence.
        throw UserFacingError(
            QObject::tr(
                "The calibration process was aborted, since an error occurred during the execution of the script..txt"),
            QString::fromLocal8Bit(text ? text : ""));
    }
}
