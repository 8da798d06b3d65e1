#pragma once

#include <QIcon>
#include <QLibrary>
#include <QString>

class CNamedObject;
struct OptaskEnvironment;
struct DialogInterface;

// A command module loaded by file, with its thirteen entry points resolved by name.
class CommandModule
{
public:
    explicit CommandModule(const QString& path);

    // False with a message naming the file or the missing entry point.
    bool load(QString* error);

    QString name() const;
    long group() const;
    // The module's icon, or null; hasIcon also asks that it renders.
    const QIcon* icon() const;
    bool hasIcon() const;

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

private:
    QLibrary library_;
};
