/*
 * Default implementations for an optask object. identify maps a QUINTASK_IDENTIFY_* request to one
 * of the identify methods, most of which return null or zero here. execGUI and execAlg both end in
 * function, whose null result means success.
 */
#include "QtOptaskGeneric.h"

#include "Translations.h"

QtOptaskGeneric::QtOptaskGeneric(QObject* parent)
    : QObject(parent)
{}

QtOptaskGeneric::~QtOptaskGeneric() = default;

void QtOptaskGeneric::loadLocalizationFiles()
{
    // onLanguageChanged runs only when loading the translations reports success.
    if (quintel::translations::load())
        onLanguageChanged();
}

void QtOptaskGeneric::setOptaskInfo(const QString& info)
{
    dialogInterface_.optaskInfo = info;
}

QString QtOptaskGeneric::optaskInfo() const
{
    return dialogInterface_.optaskInfo;
}

DialogInterface* QtOptaskGeneric::getDialogInterface()
{
    return &dialogInterface_;
}

QIcon QtOptaskGeneric::icon()
{
    return QIcon();
}

void* QtOptaskGeneric::identify(int what)
{
    switch (what) {
    case QUINTASK_IDENTIFY_NAME:
        // const_cast only fits the text into the void* return type.
        return const_cast<char*>(identifyName());
    case QUINTASK_IDENTIFY_GROUP:
        return identifyGroup();
    case QUINTASK_IDENTIFY_ICON:
        return identifyIcon();
    case QUINTASK_IDENTIFY_ARG:
        return identifyArg();
    case QUINTASK_IDENTIFY_CONST:
        return identifyConst();
    case QUINTASK_IDENTIFY_DISPLAYTEXT:
        return const_cast<char*>(identifyDisplayText());
    case QUINTASK_IDENTIFY_HASHDEFINES:
        return const_cast<char*>(identifyHashDefines());
    case QUINTASK_IDENTIFY_QUINSCRIPTSEQUENCE:
        return const_cast<char*>(identifyQuinScriptSequence());
    default:
        return nullptr;
    }
}

const char* QtOptaskGeneric::identifyName()
{
    return nullptr;
}

long* QtOptaskGeneric::identifyGroup()
{
    return nullptr;
}

QIcon* QtOptaskGeneric::identifyIcon()
{
    // The icon is kept in a member so the returned pointer stays valid until the next call. A null
    // icon, as the default icon() gives, yields nullptr.
    identifiedIcon_ = icon();
    return identifiedIcon_.isNull() ? nullptr : &identifiedIcon_;
}

CNamedObject** QtOptaskGeneric::identifyArg()
{
    return nullptr;
}

CNamedObject** QtOptaskGeneric::identifyConst()
{
    return nullptr;
}

CNamedObject** QtOptaskGeneric::identifyConstOfArg(const char*)
{
    return nullptr;
}

const char* QtOptaskGeneric::identifyDisplayText()
{
    return nullptr;
}

const char* QtOptaskGeneric::identifyHashDefines()
{
    return nullptr;
}

const char* QtOptaskGeneric::identifyQuinScriptSequence()
{
    return nullptr;
}

const char* QtOptaskGeneric::function(bool)
{
    return nullptr;
}

const char* QtOptaskGeneric::execGUI(int mode)
{
    // Only ExecModeSilent asks function for a silent run.
    return function(mode == ExecModeSilent);
}

const char* QtOptaskGeneric::execAlg(int* status, bool, OptaskEnvironment*)
{
    const char* error = function(true);
    // status may be null; otherwise 1 marks an error text and 0 marks success.
    if (status)
        *status = error ? 1 : 0;
    return error;
}

long QtOptaskGeneric::getExtendedParameterInformation(const QString&)
{
    return 0;
}

bool QtOptaskGeneric::isArgUsed(const char*)
{
    return false;
}

int QtOptaskGeneric::optaskFlags()
{
    return 0;
}

void QtOptaskGeneric::onLanguageChanged() {}
