#pragma once

#include <map>
#include <string>

class CNamedObject;
struct OptaskEnvironment;

// What the host asks a command module through QuintaskIdentify.
enum QuintaskIdentifyWhat {
    QUINTASK_IDENTIFY_NAME = 0,
    QUINTASK_IDENTIFY_GROUP = 1,
    QUINTASK_IDENTIFY_ICON = 2,
    QUINTASK_IDENTIFY_ARG = 3,
    QUINTASK_IDENTIFY_CONST = 4,
    QUINTASK_IDENTIFY_DISPLAYTEXT = 5,
    QUINTASK_IDENTIFY_HASHDEFINES = 6,
    QUINTASK_IDENTIFY_QUINSCRIPTSEQUENCE = 7,
};

// The plain part of every command: its parameters, options and execution callback.
//
// A parameter text is a list of NAME=VALUE pairs separated by ';', as the host
// stores a command's settings; GetParameter gives it back in name order.
class CQuintaskGeneric
{
public:
    using ExecCallback = bool (*)(int);

    CQuintaskGeneric() = default;
    virtual ~CQuintaskGeneric() = default;
    CQuintaskGeneric(const CQuintaskGeneric&) = delete;
    CQuintaskGeneric& operator=(const CQuintaskGeneric&) = delete;

    void SetExecCallback(ExecCallback callback);
    const char* GetParameter();
    // The value of a parameter; for a name that is not set, null, or "" when
    // `emptyIfMissing` is true.
    const char* GetParameterEx(const char* name, bool emptyIfMissing);
    // Replaces all parameters by those of the text; false when a pair has no name.
    bool SetParameter(char* text);
    // Sets one parameter; null on success, else the error text.
    const char* SetParameterEx(char* name, char* value);
    void SetOptions(int options);
    void GetOptions(int& options);

protected:
    ExecCallback execCallback() const { return execCallback_; }

private:
    ExecCallback execCallback_ = nullptr;
    std::map<std::string, std::string> parameters_;
    std::string parameterText_;
    int options_ = 0;
};
