#pragma once

#include "QuintaskGeneric.h"

#include <QIcon>
#include <QObject>
#include <QString>

// What the host's dialog machinery needs to know of a command.
struct DialogInterface
{
    QString optaskInfo;
};

// Base of the host's Qt command modules. The host reaches a module through its
// exported functions, which forward to one object of a class derived from this.
//
// Translation: tr translates a key in this class's context from the host's
// catalogues, which loadLocalizationFiles loads for the current language.
class QtOptaskGeneric : public QObject, public CQuintaskGeneric
{
    Q_OBJECT

public:
    // Values of execGUI's mode.
    static constexpr int ExecModeSilent = 0x10000;

    explicit QtOptaskGeneric(QObject* parent = nullptr);
    ~QtOptaskGeneric() override;

    // Loads the host's catalogues of the current language and installs them in
    // the application, now if there is one, else as soon as it is constructed.
    void loadLocalizationFiles();
    void setOptaskInfo(const QString& info);
    QString optaskInfo() const;
    DialogInterface* getDialogInterface();

    virtual QIcon icon();
    // Dispatches a QuintaskIdentifyWhat to the identify operations below.
    virtual void* identify(int what);
    virtual const char* identifyName();
    virtual long* identifyGroup();
    // The icon of icon(), kept by the framework.
    virtual QIcon* identifyIcon();
    virtual CNamedObject** identifyArg();
    virtual CNamedObject** identifyConst();
    virtual CNamedObject** identifyConstOfArg(const char* arg);
    virtual const char* identifyDisplayText();
    virtual const char* identifyHashDefines();
    virtual const char* identifyQuinScriptSequence();
    // The command's work; `silent` is true for a run without user interaction.
    // Returns null or an error text.
    virtual const char* function(bool silent);
    virtual const char* execGUI(int mode);
    // A run without user interaction: function(true); *status is 0 on success, 1 on an error text.
    virtual const char* execAlg(int* status, bool flag, OptaskEnvironment* environment);
    // Further information on a parameter; the framework knows none (0).
    virtual long getExtendedParameterInformation(const QString& name);
    virtual bool isArgUsed(const char* arg);
    virtual int optaskFlags();

protected:
    // Called after loadLocalizationFiles changed the installed catalogues.
    virtual void onLanguageChanged();

private:
    DialogInterface dialogInterface_;
    QIcon identifiedIcon_;
};
