/*
 * Records every line the trace module passes to its capture hook, from construction until
 * destruction, and returns copies filtered by kind. The hook may run on any thread, so each write
 * and each read of the list holds the mutex.
 */
#pragma once

#include "MTrace.h"

#include <QMutex>
#include <QStringList>

// Collects the trace and error-log lines written while it lives.
class TraceCapture
{
public:
    TraceCapture()
    {
        quintel::trace::setCaptureHook([this](const quintel::trace::Line& line) {
            QMutexLocker locker(&mutex_);
            lines_.append(line);
        });
    }
    // Clearing the hook keeps the trace module from calling into a destroyed object; copying is
    // deleted because the hook holds this object's address.
    ~TraceCapture() { quintel::trace::setCaptureHook({}); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    QList<quintel::trace::Line> lines() const
    {
        QMutexLocker locker(&mutex_);
        return lines_;
    }

    QStringList texts(quintel::trace::Line::Kind kind = quintel::trace::Line::Trace) const
    {
        QStringList result;
        for (const auto& line : lines()) {
            if (line.kind == kind)
                result.append(line.text);
        }
        return result;
    }

private:
    mutable QMutex mutex_;
    QList<quintel::trace::Line> lines_;
};
