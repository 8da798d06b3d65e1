#pragma once

#include "Fixture.h"

#include <QStringList>

// The fixture service: every fixture operation of the module. Held by
// std::shared_ptr only, and destroyed through the pointer that created it.
// Failures are thrown as std::runtime_error carrying a readable message.
class FixtureManagerAbstract
{
public:
    virtual void defineFixture() = 0;
    virtual void deleteFixture(QString name) = 0;
    virtual QStringList listFixtures() const = 0;
    virtual Fixture getFixtureInfo(QString name) const = 0;
    virtual void setFixtureInfo(const Fixture& fixture) = 0;
    virtual void loadFixture(QString name) = 0;
    virtual void unloadFixture() = 0;
    virtual QString getCurrentFixture() = 0;
};
