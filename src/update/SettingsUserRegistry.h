#pragma once
// The user registry on this platform: an INI file in the user's configuration folder
// (Corvane Broadcast/Software.ini in UserBaseFolders::configHome(), where the preferences are),
// one group per key.

#include "update/UserRegistry.h"

class SettingsUserRegistry final : public UserRegistry {
public:
    [[nodiscard]] QString value(const QString &key, const QString &name) const override;
    void setValue(const QString &key, const QString &name, const QString &value) override;
};
