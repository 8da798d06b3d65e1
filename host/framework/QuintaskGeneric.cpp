/*
 * Keeps a command's parameters in a map sorted by name and converts between that map and the
 * ';'-separated NAME=VALUE text. It also stores the options and the execution callback that the
 * host sets.
 */
#include "QuintaskGeneric.h"

#include <sstream>

void CQuintaskGeneric::SetExecCallback(ExecCallback callback)
{
    execCallback_ = callback;
}

// The returned text lives in parameterText_ and stays valid until the next call; parameters b=2
// and a=1 come back as "a=1;b=2".
const char* CQuintaskGeneric::GetParameter()
{
    parameterText_.clear();
    for (const auto& [name, value] : parameters_) {
        if (!parameterText_.empty())
            parameterText_ += ';';
        parameterText_ += name + '=' + value;
    }
    return parameterText_.c_str();
}

const char* CQuintaskGeneric::GetParameterEx(const char* name, bool emptyIfMissing)
{
    const auto it = name ? parameters_.find(name) : parameters_.end();
    if (it == parameters_.end())
        return emptyIfMissing ? "" : nullptr;
    return it->second.c_str();
}

// Parses into a local map first, so a nameless pair such as "=5" returns false and leaves the old
// parameters untouched; "a=x=y;;b" gives a="x=y" and b empty.
bool CQuintaskGeneric::SetParameter(char* text)
{
    std::map<std::string, std::string> parsed;
    std::istringstream pairs(text ? text : "");
    std::string pair;
    while (std::getline(pairs, pair, ';')) {
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        const std::string name = pair.substr(0, equals);
        if (name.empty())
            return false;
        parsed[name] = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
    }
    parameters_ = std::move(parsed);
    return true;
}

const char* CQuintaskGeneric::SetParameterEx(char* name, char* value)
{
    if (!name || !*name)
        return "SetParameterEx: a parameter needs a name";
    parameters_[name] = value ? value : "";
    return nullptr;
}

void CQuintaskGeneric::SetOptions(int options)
{
    options_ = options;
}

void CQuintaskGeneric::GetOptions(int& options)
{
    options = options_;
}
