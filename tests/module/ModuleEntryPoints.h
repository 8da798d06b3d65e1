/*
 * Loads the module library at FM_MODULE_PATH and fills one function pointer per entry point by
 * looking up its exported name, so a test can call the module as a host would. Every pointer is
 * null until load() succeeds, and none may be called before that. Lookups run in a fixed order and
 * stop at the first name that is missing, which leaves that pointer and all later ones null after
 * logging the missing name.
 */
#pragma once

#include <QLibrary>
#include <QtTest>

// Only declared, because the entry points pass these types by pointer and nothing here needs their
// layout.
class CNamedObject;
struct OptaskEnvironment;
struct DialogInterface;

// The module loaded as the host loads it: by file, with its entry points resolved by name.
struct ModuleEntryPoints
{
    // Only names the file: nothing is loaded until load() runs.
    QLibrary library { QStringLiteral(FM_MODULE_PATH) };
    void* (*identify)(int) = nullptr;
    CNamedObject** (*identifyConstOfArg)(const char*) = nullptr;
    const char* (*execGUI)(int) = nullptr;
    const char* (*execAlg)(int*, bool, OptaskEnvironment*) = nullptr;
    void (*setExecCallback)(bool (*)(int)) = nullptr;
    const char* (*getParameter)() = nullptr;
    const char* (*getParameterEx)(const char*, bool) = nullptr;
    bool (*setParameter)(char*) = nullptr;
    const char* (*setParameterEx)(char*, char*) = nullptr;
    void (*setOptions)(int) = nullptr;
    void (*getOptions)(int&) = nullptr;
    long (*getExtendedParameterInformation)(const char*) = nullptr;
    DialogInterface* (*getDialogInterface)() = nullptr;

    // Returns false, with a warning, if the library fails to load or if any entry point is
    // missing.
    bool load()
    {
        if (!library.load()) {
            qWarning("%s", qPrintable(library.errorString()));
            return false;
        }
        return resolve("QuintaskIdentify", identify) && resolve("QuintaskIdentifyConstOfArg", identifyConstOfArg)
            && resolve("QuintaskExecGUI", execGUI) && resolve("QuintaskExecAlg", execAlg)
            && resolve("QuintaskSetExecCallback", setExecCallback) && resolve("QuintaskGetParameter", getParameter)
            && resolve("QuintaskGetParameterEx", getParameterEx) && resolve("QuintaskSetParameter", setParameter)
            && resolve("QuintaskSetParameterEx", setParameterEx) && resolve("QuintaskSetOptions", setOptions)
            && resolve("QuintaskGetOptions", getOptions)
            && resolve("QuintaskGetExtendedParameterInformation", getExtendedParameterInformation)
            && resolve("QuintaskGetDialogInterface", getDialogInterface);
    }

private:
    template<typename Function>
    bool resolve(const char* name, Function& function)
    {
        // The template takes the pointer type from the field it is given, so each call names only
        // the symbol, and the untyped address from the library is cast to that type.
        function = reinterpret_cast<Function>(library.resolve(name));
        if (!function)
            qWarning("missing entry point %s", name);
        return function != nullptr;
    }
};
