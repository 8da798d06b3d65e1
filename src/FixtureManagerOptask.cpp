#include "FixtureManagerOptask.h"

#include "Diagnostics.h"
#include "FixtureManager.h"
#include "FixtureManagerDialog.h"
#include "InvokeFunction.h"
#include "QuintelQt.h"
#include "ResourceIcon.h"
#include "UserControl.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

// Constructed when the host loads the module, destroyed when it unloads it.
FixtureManagerOptask optask;

const char* const kName = "FIXTURE MANAGER";
constexpr long kGroup = 500;

// Runs in the GUI thread: one service and one dialog per run. The service lives
// on after the dialog while a background query still holds a share of it.
void launch()
{
    const std::shared_ptr<FixtureManagerAbstract> service = std::make_shared<FixtureManager>();
    const std::shared_ptr<QWidget> parent = quintel::qt::getModalParent();
    FixtureManagerDialog dialog(service, parent.get());
    quintel::qt::centerToParentAfxWindow(&dialog);
    dialog.exec();
}

} // namespace

FixtureManagerOptask::FixtureManagerOptask()
{
    loadLocalizationFiles();
    setOptaskInfo(QtOptaskGeneric::tr("OptaskInfo.txt"));
}

FixtureManagerOptask::~FixtureManagerOptask() = default;

QIcon FixtureManagerOptask::icon()
{
    return resourceIcon(QStringLiteral(":/icons/images/optask.ico"));
}

const char* FixtureManagerOptask::identifyName()
{
    return kName;
}

long* FixtureManagerOptask::identifyGroup()
{
    group = kGroup;
    return &group;
}

CNamedObject** FixtureManagerOptask::identifyArg()
{
    return nullptr;
}

CNamedObject** FixtureManagerOptask::identifyConst()
{
    return nullptr;
}

CNamedObject** FixtureManagerOptask::identifyConstOfArg(const char*)
{
    return nullptr;
}

const char* FixtureManagerOptask::identifyDisplayText()
{
    return nullptr;
}

const char* FixtureManagerOptask::function(bool silent)
{
    if (silent)
        return nullptr;
    loadLocalizationFiles();
    // The host may have logged a user in or out since the rights were last
    // read. They are read again in the GUI thread, where the user control lives.
    bool loggedIn = false;
    invokeFunction(
        [&loggedIn] {
            UserControl& userControl = UserControl::instance();
            userControl.refresh();
            loggedIn = userControl.isGranted(UserControl::UseFixtureManager);
        },
        QCoreApplication::instance());
    if (loggedIn) {
        invokeFunction(launch, QCoreApplication::instance());
        return nullptr;
    }
    showLoginRefusal();
    FM_TRACE(2, "FixtureManager : Login failed.");
    return nullptr;
}

const char* FixtureManagerOptask::execGUI(int mode)
{
    return function(mode == ExecModeSilent);
}

long FixtureManagerOptask::getExtendedParameterInformation(const QString& name)
{
    return QtOptaskGeneric::getExtendedParameterInformation(name);
}

void FixtureManagerOptask::onLanguageChanged() {}

void FixtureManagerOptask::showLoginRefusal()
{
    // A message box needs the application object and its thread, which the
    // calling host thread may not be.
    invokeFunction(
        [] {
            QMessageBox::information(nullptr, QtOptaskGeneric::tr("User control.txt"),
                                     QtOptaskGeneric::tr("You have to login in order to use the fixture manager..txt"),
                                     QMessageBox::Ok, QMessageBox::NoButton);
        },
        QCoreApplication::instance());
}

// The module's entry points. Nothing may be thrown across them: a failure is
// traced and the host gets the neutral result.
namespace {

template<typename Result, typename Call>
Result guarded(const char* entry, Result fallback, Call&& call) noexcept
{
    try {
        return call();
    } catch (const std::exception& e) {
        FM_TRACE(2, "%s : %s", entry, e.what());
    } catch (...) {
        FM_TRACE(2, "%s : unknown exception caught", entry);
    }
    return fallback;
}

} // namespace

extern "C" {

Q_DECL_EXPORT void* QuintaskIdentify(int what)
{
    return guarded<void*>("QuintaskIdentify", nullptr, [&] { return optask.identify(what); });
}

Q_DECL_EXPORT CNamedObject** QuintaskIdentifyConstOfArg(const char* arg)
{
    return guarded<CNamedObject**>("QuintaskIdentifyConstOfArg", nullptr,
                                   [&] { return optask.identifyConstOfArg(arg); });
}

Q_DECL_EXPORT const char* QuintaskExecGUI(int mode)
{
    return guarded<const char*>("QuintaskExecGUI", nullptr, [&] { return optask.execGUI(mode); });
}

Q_DECL_EXPORT const char* QuintaskExecAlg(int* status, bool flag, OptaskEnvironment* environment)
{
    return guarded<const char*>("QuintaskExecAlg", nullptr, [&] { return optask.execAlg(status, flag, environment); });
}

Q_DECL_EXPORT void QuintaskSetExecCallback(bool (*callback)(int))
{
    guarded<int>("QuintaskSetExecCallback", 0, [&] {
        optask.SetExecCallback(callback);
        return 0;
    });
}

Q_DECL_EXPORT const char* QuintaskGetParameter()
{
    return guarded<const char*>("QuintaskGetParameter", nullptr, [&] { return optask.GetParameter(); });
}

Q_DECL_EXPORT const char* QuintaskGetParameterEx(const char* name, bool flag)
{
    return guarded<const char*>("QuintaskGetParameterEx", nullptr, [&] { return optask.GetParameterEx(name, flag); });
}

Q_DECL_EXPORT bool QuintaskSetParameter(char* text)
{
    return guarded<bool>("QuintaskSetParameter", false, [&] { return optask.SetParameter(text); });
}

Q_DECL_EXPORT const char* QuintaskSetParameterEx(char* name, char* value)
{
    return guarded<const char*>("QuintaskSetParameterEx", nullptr, [&] { return optask.SetParameterEx(name, value); });
}

Q_DECL_EXPORT void QuintaskSetOptions(int options)
{
    guarded<int>("QuintaskSetOptions", 0, [&] {
        optask.SetOptions(options);
        return 0;
    });
}

Q_DECL_EXPORT void QuintaskGetOptions(int& options)
{
    guarded<int>("QuintaskGetOptions", 0, [&] {
        optask.GetOptions(options);
        return 0;
    });
}

Q_DECL_EXPORT long QuintaskGetExtendedParameterInformation(const char* name)
{
    return guarded<long>("QuintaskGetExtendedParameterInformation", 0,
                         [&] { return optask.getExtendedParameterInformation(QString(name)); });
}

Q_DECL_EXPORT DialogInterface* QuintaskGetDialogInterface()
{
    return guarded<DialogInterface*>("QuintaskGetDialogInterface", nullptr,
                                     [&] { return optask.getDialogInterface(); });
}

} // extern "C"
