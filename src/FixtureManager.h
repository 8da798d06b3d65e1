#pragma once

#include "FixtureManagerAbstract.h"

// The fixture service over the host: each operation runs the host command of
// its name; the loaded fixture comes from the machine database. It keeps no
// state, so it may be called from a pool thread and the GUI thread at once.
class FixtureManager final : public FixtureManagerAbstract
{
public:
    void defineFixture() override;
    void deleteFixture(QString name) override;
    QStringList listFixtures() const override;
    Fixture getFixtureInfo(QString name) const override;
    void setFixtureInfo(const Fixture& fixture, const Fixture& basis) override;
    void loadFixture(QString name) override;
    void unloadFixture() override;
    QString getCurrentFixture() override;
    bool hasFixture(QString name) const override;

    // The host's status numbers ("&STATUS" read, "STATUS" written).
    static int statusFromHost(int hostNumber);
    static int statusToHost(int status);
    // A host date: its first ten characters as yyyy-MM-dd, else an invalid date.
    static QDate dateFromHost(const QString& text);
};
