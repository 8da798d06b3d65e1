// Uses the module's core library from a build that includes the checkout: with
// no user logged in, the fixture manager may not be used.
#include "UserControl.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (UserControl::instance().isGranted(UserControl::UseFixtureManager)) {
        std::fprintf(stderr, "parent-check: the fixture manager is granted without a login\n");
        return 1;
    }
    return 0;
}
