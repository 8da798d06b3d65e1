#pragma once

#include "FixtureManagerAbstract.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QWaitCondition>

#include <stdexcept>

// A fixture service whose names, records, failures and latency the test
// controls. While the gate is closed every listFixtures and getFixtureInfo call
// waits until the test lets that very call pass, so the test decides when, and
// in which order, background requests return. Every call is recorded when it
// starts.
class FakeFixtureService final : public FixtureManagerAbstract
{
public:
    void setNames(const QStringList& names)
    {
        QMutexLocker locker(&mutex_);
        names_ = names;
    }
    void setRecord(const Fixture& fixture)
    {
        QMutexLocker locker(&mutex_);
        records_.insert(fixture.name, fixture);
    }
    void setCurrentFixture(const QString& name)
    {
        QMutexLocker locker(&mutex_);
        current_ = name;
    }
    // The operation ("listFixtures", "getFixtureInfo beta", "setFixtureInfo", ...)
    // throws a std::runtime_error with the message.
    void fail(const QString& call, const QString& message)
    {
        QMutexLocker locker(&mutex_);
        failures_.insert(call, message);
    }

    // Another program deletes the fixture: it is no longer listed, and reading or writing it
    // fails as the host's commands do.
    void deleteElsewhere(const QString& name)
    {
        QMutexLocker locker(&mutex_);
        names_.removeAll(name);
        deleted_.insert(name);
        for (const QString& call :
             { QStringLiteral("getFixtureInfo "), QStringLiteral("setFixtureInfo "), QStringLiteral("loadFixture ") })
            failures_.insert(call + name, QStringLiteral("there is no fixture \"%1\"").arg(name));
    }

    void closeGate()
    {
        QMutexLocker locker(&mutex_);
        gated_ = true;
    }
    // Lets one waiting or future call pass, e.g. "listFixtures", "getFixtureInfo beta".
    void pass(const QString& call)
    {
        QMutexLocker locker(&mutex_);
        ++passes_[call];
        gateChanged_.wakeAll();
    }
    void openGate()
    {
        QMutexLocker locker(&mutex_);
        gated_ = false;
        gateChanged_.wakeAll();
    }

    QStringList calls() const
    {
        QMutexLocker locker(&mutex_);
        return calls_;
    }
    void clearCalls()
    {
        QMutexLocker locker(&mutex_);
        calls_.clear();
    }

    // The record the service gives for a name nobody set: active, with the
    // name repeated in its factory ID.
    static Fixture defaultRecord(const QString& name)
    {
        Fixture fixture;
        fixture.name = name;
        fixture.factoryId = QStringLiteral("F-") + name;
        fixture.status = FixtureStatus::Active;
        return fixture;
    }

    void defineFixture() override { record(QStringLiteral("defineFixture")); }
    void deleteFixture(QString name) override { record(QStringLiteral("deleteFixture ") + name); }
    QStringList listFixtures() const override
    {
        const QStringList names = [this] {
            QMutexLocker locker(&mutex_);
            return names_;
        }();
        record(QStringLiteral("listFixtures"), Latency::Gated);
        return names;
    }
    // The record is read when the call starts: an answer held at the gate is as old as that.
    Fixture getFixtureInfo(QString name) const override
    {
        const Fixture fixture = [this, &name] {
            QMutexLocker locker(&mutex_);
            return records_.value(name, defaultRecord(name));
        }();
        record(QStringLiteral("getFixtureInfo ") + name, Latency::Gated);
        return fixture;
    }
    // As the host does, a write made on a record that has changed since is refused, and a
    // written record is what later reads give.
    void setFixtureInfo(const Fixture& fixture, const Fixture& basis) override
    {
        record(QStringLiteral("setFixtureInfo ") + fixture.name);
        QMutexLocker locker(&mutex_);
        const Fixture stored = records_.value(basis.name, defaultRecord(basis.name));
        if (basis.factoryId != stored.factoryId || basis.identNumber != stored.identNumber
            || basis.status != stored.status || basis.imagePath != stored.imagePath)
            throw std::runtime_error("changed by another user or program");
        records_.insert(fixture.name, fixture);
    }
    void loadFixture(QString name) override
    {
        record(QStringLiteral("loadFixture ") + name);
        QMutexLocker locker(&mutex_);
        current_ = name;
    }
    void unloadFixture() override
    {
        record(QStringLiteral("unloadFixture"));
        QMutexLocker locker(&mutex_);
        current_.clear();
    }
    // Not recorded: it is asked only after another call failed.
    bool hasFixture(QString name) const override
    {
        QMutexLocker locker(&mutex_);
        return !deleted_.contains(name);
    }
    QString getCurrentFixture() override
    {
        record(QStringLiteral("getCurrentFixture"));
        QMutexLocker locker(&mutex_);
        return current_;
    }

private:
    enum class Latency { None, Gated };

    // Records the call, waits at the gate if the call has latency, then fails if asked.
    void record(const QString& call, Latency latency = Latency::None) const
    {
        QMutexLocker locker(&mutex_);
        calls_.append(call);
        if (latency == Latency::Gated) {
            while (gated_ && passes_.value(call) == 0)
                gateChanged_.wait(&mutex_);
            if (gated_)
                --passes_[call];
        }
        for (const QString& key : { call, call.section(QLatin1Char(' '), 0, 0) }) {
            if (failures_.contains(key))
                throw std::runtime_error(failures_.value(key).toStdString());
        }
    }

    mutable QMutex mutex_;
    mutable QWaitCondition gateChanged_;
    bool gated_ = false;
    mutable QHash<QString, int> passes_;
    QStringList names_;
    QHash<QString, Fixture> records_;
    QHash<QString, QString> failures_;
    QSet<QString> deleted_;
    QString current_;
    mutable QStringList calls_;
};

// Collects the exceptionCaught signals of a worker or model as
// "additional text | message"; the exception itself is gone after the signal.
class CaughtExceptions : public QObject
{
public:
    template<typename Sender>
    explicit CaughtExceptions(Sender* sender)
    {
        connect(sender, &Sender::exceptionCaught, this, [this](const std::exception& e, const QString& text) {
            texts_.append(text + QStringLiteral(" | ") + QString::fromLocal8Bit(e.what()));
        });
    }

    QStringList texts() const { return texts_; }

private:
    QStringList texts_;
};
