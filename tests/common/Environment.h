// An environment variable set to bytes, or unset, while a test needs it so.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace testenv {

class VariableSet {
public:
    // Sets `name` to `value`, or unsets it where `value` is none.
    VariableSet(const char* name, const std::optional<QByteArray>& value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name)) before_ = qgetenv(name);
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~VariableSet()
    {
        if (before_) qputenv(name_, *before_);
        else qunsetenv(name_);
    }
    VariableSet(const VariableSet&) = delete;
    VariableSet& operator=(const VariableSet&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> before_;
};

}  // namespace testenv
