#pragma once

#include <QObject>
#include <QWidget>

#include <bitset>

// What the current host user may do in the fixture manager: twelve permissions,
// each granted by the login state or by one of the user's two rights.
class UserControl : public QObject
{
    Q_OBJECT

public:
    enum Permission {
        UseFixtureManager,
        CalibrateFixture,
        LoadFixture,
        UnloadFixture,
        LoggedIn,
        AddFixture,
        DeleteFixture,
        ChangeFixtureImage,
        ChangeFixtureStatus,
        AddGroup,
        DeleteGroup,
        EditGroup,
        PermissionCount
    };
    Q_ENUM(Permission)

    // Created on first use, with one refresh.
    static UserControl& instance();

    // Re-reads the login state and the two rights from the host.
    void refresh();
    bool isGranted(Permission permission) const;
    void setPermission(Permission permission, bool value);

    // The native window that password confirmations are parented to.
    WId window() const;
    void setWindow(WId window);

signals:
    void permissionChanged(UserControl::Permission permission, bool newValue);
    void permissionGranted(UserControl::Permission permission);
    void permissionRevoked(UserControl::Permission permission);

private:
    UserControl();

    WId window_ = 0;
    std::bitset<PermissionCount> permissions_;
};
