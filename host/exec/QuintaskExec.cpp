/*
 * Keeps the registry of host commands and carries each command run from its caller's parameters to
 * its outputs. Commands are std::function objects in a static map behind a read/write lock, so
 * lookups from several threads can overlap. CQuintaskExec collects parameters through its
 * SetParameterAlgEx overloads, looks up its command when executed and hands it a Call over those
 * parameters. A Call only records what the command writes, and writeBack copies those values into
 * the caller's variables after the command returns or fails with a text. Failures leave as a const
 * char* pointing into the object's error_ string.
 */
#include "QuintaskExec.h"

#include <QCoreApplication>
#include <QReadWriteLock>

#include <map>
#include <unordered_map>

namespace quintel::exec {

namespace {

struct Registry
{
    QReadWriteLock lock;
    std::map<std::string, Command> commands;
};

Registry& registry()
{
    // A function-local static is created on first use, thread-safely, whatever the order of static
    // initialization.
    static Registry instance;
    return instance;
}

class Texts
{
    // Gives this file a static tr() with the translation context CommandExecution.
    Q_DECLARE_TR_FUNCTIONS(CommandExecution)
};

// A text in the user's language, in the local 8-bit encoding of the command boundary.
std::string hostText(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

QString fromHost(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

} // namespace

Command findCommand(const std::string& name)
{
    QReadLocker locker(&registry().lock);
    const auto it = registry().commands.find(name);
    // The function is returned by copy, so the caller runs it after the lock is released, even if
    // the name is unregistered meanwhile.
    return it == registry().commands.end() ? Command() : it->second;
}

// An output describes its kind, and an array also the caller's current size. An input shows its
// value: int 5 gives "5", double 1.5 gives "1.500000" through std::to_string, and no value gives
// empty text.
std::string Parameter::describe() const
{
    if (isOutput()) {
        struct
        {
            std::string operator()(std::monostate) const { return "<output>"; }
            std::string operator()(int*) const { return "<int>"; }
            std::string operator()(double*) const { return "<double>"; }
            std::string operator()(CString*) const { return "<text>"; }
            std::string operator()(CStringArray* array) const
            {
                return "<array of " + std::to_string(array ? array->GetSize() : 0) + ">";
            }
        } kind;
        return std::visit(kind, target);
    }
    struct
    {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(int number) const { return std::to_string(number); }
        std::string operator()(double number) const { return std::to_string(number); }
    } show;
    return std::visit(show, value);
}

// parameters_ is kept as a reference, so the Call must not outlive the vector it was built on.
Call::Call(std::string command, const std::vector<Parameter>& parameters, bool interactive, int mode)
    : command_(std::move(command))
    , parameters_(parameters)
    , interactive_(interactive)
    , mode_(mode)
{}

bool Call::has(const std::string& name) const
{
    for (const Parameter& parameter : parameters_) {
        if (parameter.name == name)
            return true;
    }
    return false;
}

const Parameter& Call::input(const std::string& name) const
{
    // The last setting of a name wins, as when a caller sets a parameter twice.
    for (auto it = parameters_.rbegin(); it != parameters_.rend(); ++it) {
        if (it->name == name)
            return *it;
    }
    // fail never returns, so no return statement follows.
    fail(hostText(Texts::tr("%1: parameter %2 is missing").arg(fromHost(command_), fromHost(name))));
}

const Parameter& Call::output(const std::string& name) const
{
    const Parameter& parameter = input(name);
    // Output names start with "&", so asking for a plain input as an output fails here.
    if (!parameter.isOutput())
        fail(hostText(Texts::tr("%1: parameter %2 is not an output").arg(fromHost(command_), fromHost(name))));
    return parameter;
}

std::string Call::text(const std::string& name) const
{
    const Parameter& parameter = input(name);
    if (const auto* value = std::get_if<std::string>(&parameter.value))
        return *value;
    fail(hostText(Texts::tr("%1: parameter %2 is not a text").arg(fromHost(command_), fromHost(name))));
}

int Call::integer(const std::string& name) const
{
    const Parameter& parameter = input(name);
    if (const auto* value = std::get_if<int>(&parameter.value))
        return *value;
    fail(hostText(Texts::tr("%1: parameter %2 is not an integer").arg(fromHost(command_), fromHost(name))));
}

double Call::real(const std::string& name) const
{
    const Parameter& parameter = input(name);
    if (const auto* value = std::get_if<double>(&parameter.value))
        return *value;
    // An integer input is accepted as a number, so 3 gives 3.0.
    if (const auto* value = std::get_if<int>(&parameter.value))
        return *value;
    fail(hostText(Texts::tr("%1: parameter %2 is not a number").arg(fromHost(command_), fromHost(name))));
}

int Call::arraySize(const std::string& name) const
{
    const Parameter& parameter = output(name);
    if (const auto* array = std::get_if<CStringArray*>(&parameter.target))
        return *array ? (*array)->GetSize() : 0;
    fail(hostText(Texts::tr("%1: parameter %2 is not a text array").arg(fromHost(command_), fromHost(name))));
}

void Call::setText(const std::string& name, std::string value)
{
    const Parameter& parameter = output(name);
    // The target kind is checked when the output is recorded, which lets writeBack use std::get on
    // the value without a further check.
    if (!std::holds_alternative<CString*>(parameter.target))
        fail(hostText(Texts::tr("%1: parameter %2 is not a text output").arg(fromHost(command_), fromHost(name))));
    // Only recorded; the caller's variable is untouched until writeBack. Writing one name twice
    // records both, and writeBack applies them in order, so the last value wins.
    written_.emplace_back(name, std::move(value));
}

void Call::setInteger(const std::string& name, int value)
{
    const Parameter& parameter = output(name);
    if (!std::holds_alternative<int*>(parameter.target))
        fail(hostText(Texts::tr("%1: parameter %2 is not an integer output").arg(fromHost(command_), fromHost(name))));
    written_.emplace_back(name, value);
}

void Call::setReal(const std::string& name, double value)
{
    const Parameter& parameter = output(name);
    if (!std::holds_alternative<double*>(parameter.target))
        fail(hostText(Texts::tr("%1: parameter %2 is not a number output").arg(fromHost(command_), fromHost(name))));
    written_.emplace_back(name, value);
}

void Call::setArray(const std::string& name, std::vector<std::string> values)
{
    const Parameter& parameter = output(name);
    if (!std::holds_alternative<CStringArray*>(parameter.target))
        fail(
            hostText(Texts::tr("%1: parameter %2 is not a text array output").arg(fromHost(command_), fromHost(name))));
    written_.emplace_back(name, std::move(values));
}

void Call::fail(const std::string& text) const
{
    // Thrown as a Failure so that run can write back outputs before turning the text into a const
    // char*.
    throw Failure { text };
}

void Call::writeBack() const
{
    for (const auto& [name, value] : written_) {
        // output resolves the name again to its last setting, the same parameter the set call
        // checked.
        const Parameter::Target& target = output(name).target;
        // Null targets, as from a null address passed to SetParameterAlgEx, are skipped.
        if (auto* const* text = std::get_if<CString*>(&target); text && *text)
            **text = CString(std::get<std::string>(value));
        else if (auto* const* number = std::get_if<int*>(&target); number && *number)
            **number = std::get<int>(value);
        else if (auto* const* real = std::get_if<double*>(&target); real && *real)
            **real = std::get<double>(value);
        else if (auto* const* array = std::get_if<CStringArray*>(&target); array && *array) {
            const auto& items = std::get<std::vector<std::string>>(value);
            (*array)->RemoveAll();
            for (const std::string& item : items)
                (*array)->Add(CString(item));
        }
    }
}

void registerCommand(const std::string& name, Command command)
{
    QWriteLocker locker(&registry().lock);
    // Registering an existing name replaces its command.
    registry().commands[name] = std::move(command);
}

void unregisterCommand(const std::string& name)
{
    QWriteLocker locker(&registry().lock);
    // Erasing an absent name does nothing.
    registry().commands.erase(name);
}

bool isRegistered(const std::string& name)
{
    QReadLocker locker(&registry().lock);
    return registry().commands.count(name) != 0;
}

} // namespace quintel::exec

using quintel::exec::Parameter;

CQuintaskExec::CQuintaskExec(const char* command)
    : command_(command ? command : "")
{}

CQuintaskExec::~CQuintaskExec() = default;

const char* CQuintaskExec::InitExec()
{
    // Both resets drop every parameter set so far and return null, meaning no error.
    parameters_.clear();
    return nullptr;
}

const char* CQuintaskExec::ResetParameterAlgEx()
{
    parameters_.clear();
    return nullptr;
}

void CQuintaskExec::add(const char* name, Parameter::Value value, Parameter::Target target)
{
    // An unnamed parameter fails at once. The thrown pointer refers to error_, so it stays valid
    // until error_ is next set or the object is destroyed.
    if (!name || !*name) {
        error_ = quintel::exec::hostText(
            quintel::exec::Texts::tr("%1: a parameter without a name was set").arg(quintel::exec::fromHost(command_)));
        throw error_.c_str();
    }
    parameters_.push_back(Parameter { name, std::move(value), target });
}

const char* CQuintaskExec::SetParameterAlgEx(const char* name, const char* value)
{
    // A null text is stored as an empty string.
    add(name, std::string(value ? value : ""), std::monostate());
    return nullptr;
}

const char* CQuintaskExec::SetParameterAlgEx(const char* name, int value)
{
    add(name, value, std::monostate());
    return nullptr;
}

// An input given by address is read when it is set, as a caller expects of a value.
const char* CQuintaskExec::SetParameterAlgEx(const char* name, int* value)
{
    // A null address gives no input value and a null target, which writeBack skips.
    add(name, value ? Parameter::Value(*value) : Parameter::Value(), value);
    return nullptr;
}

const char* CQuintaskExec::SetParameterAlgEx(const char* name, double* value)
{
    add(name, value ? Parameter::Value(*value) : Parameter::Value(), value);
    return nullptr;
}

const char* CQuintaskExec::SetParameterAlgEx(const char* name, CString* value)
{
    add(name, value ? Parameter::Value(std::string(value->GetString())) : Parameter::Value(), value);
    return nullptr;
}

const char* CQuintaskExec::SetParameterAlgEx(const char* name, CStringArray* value)
{
    // An array carries no input value; arraySize reads its size through the target.
    add(name, Parameter::Value(), value);
    return nullptr;
}

const char* CQuintaskExec::ExecAlgEx(bool)
{
    // The flag is ignored; a non-interactive run always uses mode 0.
    return run(false, 0);
}

const char* CQuintaskExec::ExecGUIEx(int mode)
{
    return run(true, mode);
}

const char* CQuintaskExec::run(bool interactive, int mode)
{
    // The command is looked up on each run, so a run after unregistration reports it as not
    // available.
    const quintel::exec::Command command = quintel::exec::findCommand(command_);
    if (!command) {
        error_ = quintel::exec::hostText(
            quintel::exec::Texts::tr("The command %1 is not available.").arg(quintel::exec::fromHost(command_)));
        throw error_.c_str();
    }
    // The Call refers to parameters_, which stay set after the run until InitExec or
    // ResetParameterAlgEx.
    quintel::exec::Call call(command_, parameters_, interactive, mode);
    // Only Failure and const char* are caught. Any other exception passes through without
    // writeBack, so the caller's outputs stay as they were.
    try {
        command(call);
    } catch (const quintel::exec::Failure& failure) {
        // Outputs written before a failure still reach the caller.
        call.writeBack();
        error_ = failure.text;
        throw error_.c_str();
    } catch (const char* text) {
        call.writeBack();
        error_ = text ? text : "";
        throw error_.c_str();
    }
    call.writeBack();
    return nullptr;
}

CQuintaskExec* GetQuintaskExec(const char* command, bool, bool)
{
    if (!command || !quintel::exec::isRegistered(command))
        return nullptr;
    // Keeps one object per thread and command name, created on first request and destroyed when
    // the thread ends. The registration check runs on every request.
    thread_local std::unordered_map<std::string, std::unique_ptr<CQuintaskExec>> owned;
    auto& exec = owned[command];
    if (!exec)
        exec = std::make_unique<CQuintaskExec>(command);
    return exec.get();
}
