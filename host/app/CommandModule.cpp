/*
 * Wraps one command module library. The constructor only records the path. load checks that the
 * file exists, loads it and fills the public function-pointer members by resolving each entry
 * point by name. name, group, icon and hasIcon all call identify without checking it, so they need
 * a load that returned true.
 */
#include "CommandModule.h"

#include "QuintaskGeneric.h"

#include <QCoreApplication>
#include <QFileInfo>

CommandModule::CommandModule(const QString& path)
    : library_(path)
{}

namespace {

// Casts the looked-up symbol to the member's own pointer type. A message is written only when the
// caller passed an error string. The result tells whether the symbol was found.
template<typename Function>
bool resolve(QLibrary& library, const char* name, Function& function, QString* error)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function && error)
        *error = QCoreApplication::translate("CommandModule", "The command module %1 has no entry point %2.")
                     .arg(library.fileName(), QString::fromLatin1(name));
    return function != nullptr;
}

} // namespace

bool CommandModule::load(QString* error)
{
    // Checking for the file first gives a missing file its own message, instead of whatever the
    // loader's errorString would say.
    if (!QFileInfo(library_.fileName()).isFile()) {
        if (error)
            *error = QCoreApplication::translate("CommandModule", "The command module %1 does not exist.")
                         .arg(library_.fileName());
        return false;
    }
    if (!library_.load()) {
        if (error)
            *error = QCoreApplication::translate("CommandModule", "The command module %1 could not be loaded: %2")
                         .arg(library_.fileName(), library_.errorString());
        return false;
    }
    // The && chain stops at the first entry point that is missing, so the message names only that
    // one. The members resolved before it stay set and the rest stay null.
    return resolve(library_, "QuintaskIdentify", identify, error)
        && resolve(library_, "QuintaskIdentifyConstOfArg", identifyConstOfArg, error)
        && resolve(library_, "QuintaskExecGUI", execGUI, error) && resolve(library_, "QuintaskExecAlg", execAlg, error)
        && resolve(library_, "QuintaskSetExecCallback", setExecCallback, error)
        && resolve(library_, "QuintaskGetParameter", getParameter, error)
        && resolve(library_, "QuintaskGetParameterEx", getParameterEx, error)
        && resolve(library_, "QuintaskSetParameter", setParameter, error)
        && resolve(library_, "QuintaskSetParameterEx", setParameterEx, error)
        && resolve(library_, "QuintaskSetOptions", setOptions, error)
        && resolve(library_, "QuintaskGetOptions", getOptions, error)
        && resolve(library_, "QuintaskGetExtendedParameterInformation", getExtendedParameterInformation, error)
        && resolve(library_, "QuintaskGetDialogInterface", getDialogInterface, error);
}

QString CommandModule::name() const
{
    // The name is the C string that identify returns for QUINTEL_IDENTIFY_NAME, read in the local
    // 8-bit encoding.
    return QString::fromLocal8Bit(static_cast<const char*>(identify(QUINTASK_IDENTIFY_NAME)));
}

long CommandModule::group() const
{
    const auto* group = static_cast<const long*>(identify(QUINTASK_IDENTIFY_GROUP));
    // A module that gives no group pointer is shown as group 0.
    return group ? *group : 0;
}

const QIcon* CommandModule::icon() const
{
    return static_cast<const QIcon*>(identify(QUINTASK_IDENTIFY_ICON));
}

bool CommandModule::hasIcon() const
{
    const QIcon* moduleIcon = icon();
    // An icon object that yields a null 32×32 pixmap counts as no icon, the same size the host
    // window's list uses.
    return moduleIcon && !moduleIcon->pixmap(32, 32).isNull();
}
