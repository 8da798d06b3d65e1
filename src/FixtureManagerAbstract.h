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
    // Writes the fixture's fields; `basis` is the record the change was made on, and the host
    // refuses the write when the stored record no longer has its values.
    virtual void setFixtureInfo(const Fixture& fixture, const Fixture& basis) = 0;
    virtual void loadFixture(QString name) = 0;
    virtual void unloadFixture() = 0;
    virtual QString getCurrentFixture() = 0;
    // Whether the database holds a fixture of the name: false once another user or program
    // has deleted it; true when the database cannot tell.
    virtual bool hasFixture(QString name) const = 0;
};
