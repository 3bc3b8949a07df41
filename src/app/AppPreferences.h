#pragma once
// The preferences App reads, behind a small interface so tests can answer from a table. The
// real one is the core's PrefManager.

#include <QString>

class AppPreferences {
public:
    virtual ~AppPreferences() = default;
    // Names the preferences file; reads nothing.
    virtual void InitPrefs(const QString &fileName) = 0;
    // The stored value, or "null" when the key is absent.
    [[nodiscard]] virtual QString GetPref(const QString &key) = 0;
};

// PrefManager, the program's preferences file.
class CorePreferences final : public AppPreferences {
public:
    void InitPrefs(const QString &fileName) override;
    [[nodiscard]] QString GetPref(const QString &key) override;
};
