/*
 * Keeps one process-wide set of permission bits derived from two UAD settings and the login state,
 * plus a window id. refresh recomputes every bit. setPermission emits its signals only when a bit
 * actually changes.
 */
#include "UserControl.h"

#include "Uad.h"

UserControl::UserControl()
{
    // Registering the type lets Permission travel through queued signal connections.
    qRegisterMetaType<Permission>();
    refresh();
}

UserControl& UserControl::instance()
{
    static UserControl control;
    return control;
}

void UserControl::refresh()
{
    // A missing setting reads as 0, which denies every permission derived from it.
    const bool mayCalibrate = UAD_GetInt("monitor_may_calibrate_probe", 0) != 0;
    const bool mayChange = UAD_GetInt("monitor_may_change_probe", 0) != 0;
    const bool loggedIn = UAD_CheckLogin(0) == 1;

    setPermission(UseFixtureManager, loggedIn);
    setPermission(CalibrateFixture, mayCalibrate);
    setPermission(LoadFixture, mayChange);
    setPermission(UnloadFixture, mayChange);
    setPermission(LoggedIn, loggedIn);
    setPermission(AddFixture, mayCalibrate);
    setPermission(DeleteFixture, mayCalibrate);
    setPermission(ChangeFixtureImage, mayChange);
    setPermission(ChangeFixtureStatus, loggedIn);
    setPermission(AddGroup, mayCalibrate);
    setPermission(DeleteGroup, mayCalibrate);
    setPermission(EditGroup, mayCalibrate);
}

bool UserControl::isGranted(Permission permission) const
{
    // A value outside the enum's range is never granted.
    return permission >= 0 && permission < PermissionCount && permissions_.test(permission);
}

void UserControl::setPermission(Permission permission, bool value)
{
    // Setting a bit to the value it already has emits nothing, so repeating refresh with an
    // unchanged state stays silent.
    if (permission < 0 || permission >= PermissionCount || permissions_.test(permission) == value)
        return;
    permissions_.set(permission, value);
    emit permissionChanged(permission, value);
    if (value)
        emit permissionGranted(permission);
    else
        emit permissionRevoked(permission);
}

WId UserControl::window() const
{
    return window_;
}

void UserControl::setWindow(WId window)
{
    window_ = window;
}
