#pragma once

#include "QuintaskExec.h"

#include <QMutex>

#include <chrono>
#include <map>
#include <memory>

namespace quintel::exec {

// A command whose behaviour is set by a test: outputs to write, a failure to
// raise, a delay, and a log of every call. Registered under a name for as long
// as the object lives.
class ScriptedCommand
{
public:
    struct Invocation
    {
        bool interactive = false;
        int mode = 0;
        // Parameter names and values in the order the caller set them.
        std::vector<std::pair<std::string, std::string>> parameters;
    };

    using Output = std::variant<std::string, int, double, std::vector<std::string>>;

    explicit ScriptedCommand(std::string name);
    ~ScriptedCommand();
    ScriptedCommand(const ScriptedCommand&) = delete;
    ScriptedCommand& operator=(const ScriptedCommand&) = delete;

    // Written on every run that has the output parameter.
    ScriptedCommand& setOutput(const std::string& name, Output value);
    // Fails with a text; only on runs that have the parameter `when`, if given.
    ScriptedCommand& failWith(const std::string& text, const std::string& when = {});
    // Throws something that is not a text, as a broken command module might.
    ScriptedCommand& throwNonText(bool enabled = true);
    ScriptedCommand& setDelay(std::chrono::milliseconds delay);
    // Replaces the whole behaviour.
    ScriptedCommand& setHandler(Command handler);

    std::vector<Invocation> invocations() const;
    void clearInvocations();

private:
    void run(Call& call);

    std::string name_;
    mutable QMutex mutex_;
    std::map<std::string, Output> outputs_;
    std::string failure_;
    std::string failureWhen_;
    bool nonText_ = false;
    std::chrono::milliseconds delay_ { 0 };
    Command handler_;
    std::vector<Invocation> invocations_;
};

} // namespace quintel::exec
