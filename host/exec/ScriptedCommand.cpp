/*
 * Registers a test command whose behaviour comes from settings made through chained setters, and
 * logs each call it receives. The settings and the log share mutex_. run records the invocation
 * and copies the settings under the lock, then releases it before sleeping or calling out, so
 * setters and other runs are not held up by a slow run.
 */
#include "ScriptedCommand.h"

#include <QThread>

namespace quintel::exec {

ScriptedCommand::ScriptedCommand(std::string name)
    : name_(std::move(name))
{
    // The registry keeps a lambda that captures this; the destructor removes it by name.
    registerCommand(name_, [this](Call& call) { run(call); });
}

ScriptedCommand::~ScriptedCommand()
{
    unregisterCommand(name_);
}

ScriptedCommand& ScriptedCommand::setOutput(const std::string& name, Output value)
{
    QMutexLocker locker(&mutex_);
    outputs_[name] = std::move(value);
    return *this;
}

ScriptedCommand& ScriptedCommand::failWith(const std::string& text, const std::string& when)
{
    QMutexLocker locker(&mutex_);
    failure_ = text;
    failureWhen_ = when;
    return *this;
}

ScriptedCommand& ScriptedCommand::throwNonText(bool enabled)
{
    QMutexLocker locker(&mutex_);
    nonText_ = enabled;
    return *this;
}

ScriptedCommand& ScriptedCommand::setDelay(std::chrono::milliseconds delay)
{
    QMutexLocker locker(&mutex_);
    delay_ = delay;
    return *this;
}

ScriptedCommand& ScriptedCommand::setHandler(Command handler)
{
    QMutexLocker locker(&mutex_);
    handler_ = std::move(handler);
    return *this;
}

std::vector<ScriptedCommand::Invocation> ScriptedCommand::invocations() const
{
    QMutexLocker locker(&mutex_);
    return invocations_;
}

void ScriptedCommand::clearInvocations()
{
    QMutexLocker locker(&mutex_);
    invocations_.clear();
}

void ScriptedCommand::run(Call& call)
{
    QMutexLocker locker(&mutex_);
    Invocation invocation { call.interactive(), call.mode(), {} };
    for (const Parameter& parameter : call.parameters())
        invocation.parameters.emplace_back(parameter.name, parameter.describe());
    invocations_.push_back(std::move(invocation));
    const auto delay = delay_;
    const Command handler = handler_;
    const auto outputs = outputs_;
    const bool nonText = nonText_;
    // Decided from the settings at call start: failWith("x", "&OUT") fails only the runs that set
    // &OUT.
    const bool failing = !failure_.empty() && (failureWhen_.empty() || call.has(failureWhen_));
    const std::string failure = failure_;
    locker.unlock();

    if (delay.count() > 0)
        QThread::msleep(static_cast<unsigned long>(delay.count()));
    if (handler) {
        // A handler replaces the outputs, the non-text throw and the failure.
        handler(call);
        return;
    }
    for (const auto& [name, value] : outputs) {
        // Outputs the call lacks are skipped, so one setting can serve calls with different
        // parameters.
        if (!call.has(name))
            continue;
        if (const auto* text = std::get_if<std::string>(&value))
            call.setText(name, *text);
        else if (const auto* number = std::get_if<int>(&value))
            call.setInteger(name, *number);
        else if (const auto* real = std::get_if<double>(&value))
            call.setReal(name, *real);
        else
            call.setArray(name, std::get<std::vector<std::string>>(value));
    }
    // Checked before the failure, so a non-text throw wins. run then skips writeBack, so written
    // outputs never reach the caller.
    if (nonText)
        throw 42;
    if (failing)
        call.fail(failure);
}

} // namespace quintel::exec
