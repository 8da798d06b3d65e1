#pragma once

#include "CString.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quintel::exec {

// A parameter as the caller set it. Names starting with "&" are outputs: their
// target receives what the command wrote once the run is over.
struct Parameter
{
    using Value = std::variant<std::monostate, std::string, int, double>;
    using Target = std::variant<std::monostate, int*, double*, CString*, CStringArray*>;

    std::string name;
    Value value;
    Target target;

    bool isOutput() const { return !name.empty() && name.front() == '&'; }
    // The value as text, for logs and messages: an output shows its kind.
    std::string describe() const;
};

class Call;
using Command = std::function<void(Call&)>;

// What a running command sees: its inputs, and a place for its outputs.
// Accessors of a missing or mistyped parameter fail the run with a text naming it.
class Call
{
public:
    Call(std::string command, const std::vector<Parameter>& parameters, bool interactive, int mode);

    const std::string& command() const { return command_; }
    bool interactive() const { return interactive_; }
    int mode() const { return mode_; }
    const std::vector<Parameter>& parameters() const { return parameters_; }

    bool has(const std::string& name) const;
    std::string text(const std::string& name) const;
    int integer(const std::string& name) const;
    double real(const std::string& name) const;
    // The number of elements of the caller's array for an array output.
    int arraySize(const std::string& name) const;

    void setText(const std::string& name, std::string value);
    void setInteger(const std::string& name, int value);
    void setReal(const std::string& name, double value);
    void setArray(const std::string& name, std::vector<std::string> values);

    // Ends the run with an error text, thrown to the caller as const char*.
    [[noreturn]] void fail(const std::string& text) const;

    // Copies the outputs written so far into the caller's variables.
    void writeBack() const;

private:
    const Parameter& output(const std::string& name) const;
    const Parameter& input(const std::string& name) const;

    std::string command_;
    const std::vector<Parameter>& parameters_;
    bool interactive_;
    int mode_;
    std::vector<std::pair<std::string, std::variant<std::string, int, double, std::vector<std::string>>>> written_;
};

// Thrown by Call::fail; the execution object turns it into a const char* text.
struct Failure
{
    std::string text;
};

// The host's command registry. Commands may be run from several threads at once.
void registerCommand(const std::string& name, Command command);
void unregisterCommand(const std::string& name);
bool isRegistered(const std::string& name);
// The command registered under the name, or an empty function; lets the host wrap one.
Command findCommand(const std::string& name);

} // namespace quintel::exec

// Execution object of a command. Failures are thrown as const char* texts
// ("$CANCEL$" for a cancelled interactive run); any other exception a command
// throws passes through unchanged. An object must not be used by two threads
// at once.
class CQuintaskExec
{
public:
    explicit CQuintaskExec(const char* command);
    virtual ~CQuintaskExec();
    CQuintaskExec(const CQuintaskExec&) = delete;
    CQuintaskExec& operator=(const CQuintaskExec&) = delete;

    const char* InitExec();
    const char* ResetParameterAlgEx();
    const char* SetParameterAlgEx(const char* name, const char* value);
    const char* SetParameterAlgEx(const char* name, int value);
    const char* SetParameterAlgEx(const char* name, int* value);
    const char* SetParameterAlgEx(const char* name, double* value);
    const char* SetParameterAlgEx(const char* name, CString* value);
    const char* SetParameterAlgEx(const char* name, CStringArray* value);
    const char* ExecAlgEx(bool flag);
    const char* ExecGUIEx(int mode);

private:
    const char* run(bool interactive, int mode);
    void add(const char* name, quintel::exec::Parameter::Value value, quintel::exec::Parameter::Target target);

    std::string command_;
    std::vector<quintel::exec::Parameter> parameters_;
    std::string error_;
};

// The host-owned execution object of a registered command, or null when there
// is none. Each thread gets its own object, so pool threads and the GUI thread
// can run the same command at once.
CQuintaskExec* GetQuintaskExec(const char* command, bool, bool);
