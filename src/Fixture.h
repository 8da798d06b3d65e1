#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>

// The operating status of a fixture. The values are also the pages of every
// status display and the items of the status combo box.
struct FixtureStatus
{
    enum Value { Active = 0, Inactive = 1, Broken = 2, Undefined = 3 };
};

// One fixture's details as they travel through the module: the result of a
// background query and the parameter of a signal, so a plain value.
struct Fixture
{
    Fixture() = default;
    Fixture(QString name, QString uuid, QString factoryId, QString imagePath, QString identNumber, double x, double y,
            double z, double yaw, double pitch, double roll, int status, QDate calibrationDate, QDate expirationDate,
            int calibrationStatus)
        : name(std::move(name))
        , uuid(std::move(uuid))
        , factoryId(std::move(factoryId))
        , imagePath(std::move(imagePath))
        , identNumber(std::move(identNumber))
        , status(status)
        , calibrationStatus(calibrationStatus)
        , calibrationDate(calibrationDate)
        , expirationDate(expirationDate)
        , x(x)
        , y(y)
        , z(z)
        , yaw(yaw)
        , pitch(pitch)
        , roll(roll)
    {}

    QString name;
    QString uuid;
    QString factoryId;
    QString imagePath;
    QString identNumber;
    int status = FixtureStatus::Undefined;
    int calibrationStatus = 0;
    QDate calibrationDate;
    QDate expirationDate;
    double x = 0;
    double y = 0;
    double z = 0;
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
};

Q_DECLARE_METATYPE(Fixture)
