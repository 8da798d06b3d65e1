#pragma once

#include "QtOptaskGeneric.h"

// The command object of the module: identifies it as the command "FIXTURE
// MANAGER" of group 500 and runs the fixture manager for a logged-in user.
// Every exported function forwards to the one instance.
class FixtureManagerOptask : public QtOptaskGeneric
{
public:
    FixtureManagerOptask();
    ~FixtureManagerOptask() override;

    QIcon icon() override;
    const char* identifyName() override;
    long* identifyGroup() override;
    CNamedObject** identifyArg() override;
    CNamedObject** identifyConst() override;
    CNamedObject** identifyConstOfArg(const char* arg) override;
    const char* identifyDisplayText() override;
    const char* function(bool silent) override;
    const char* execGUI(int mode) override;
    long getExtendedParameterInformation(const QString& name) override;

protected:
    void onLanguageChanged() override;

private:
    void showLoginRefusal();

    long group = 0;
};
