#pragma once
// A unit's files: its device description as JSON (the content of the menu cache and of the
// simulated-unit files), the menu cache, the simulated-unit files and the settings files. The
// unit owns it and forwards its file methods here (see Glintar for what each does and how it
// fails). Everything runs on the GUI thread.

#include <QString>
#include <nlohmann/json_fwd.hpp>

class Glintar;

class GlintarFiles {
public:
    // owner: the unit, which outlives this part.
    explicit GlintarFiles(Glintar &owner) : mUnit(owner) {}

    [[nodiscard]] nlohmann::ordered_json JSON() const;
    [[nodiscard]] bool setJSON(const nlohmann::json &description);
    [[nodiscard]] bool MenuCacheRead(const QString &file, bool flag);
    void MenuCacheReject(const QString &file);
    [[nodiscard]] bool MenuCacheWrite(const QString &file);
    void SettingsLoad();
    void SettingsSave();
    [[nodiscard]] bool SimulatorLoad(const QString &file, bool flag, QString *reason);
    [[nodiscard]] bool SimulatorSave(const QString &file);

private:
    // setJSON without its guard: the member readers throw at a broken entry.
    [[nodiscard]] bool loadDescription(const nlohmann::json &description);

    Glintar &mUnit;
};
