#pragma once
// The current user's registry as the update engine uses it: string values under a sub-key of
// "Software", opened afresh by every call.

#include <QString>

class UserRegistry {
public:
    virtual ~UserRegistry() = default;
    // The value, or the empty text when it (or the key) does not exist.
    [[nodiscard]] virtual QString value(const QString &key, const QString &name) const = 0;
    // Writes the value, creating the key when it is missing.
    virtual void setValue(const QString &key, const QString &name, const QString &value) = 0;
};
