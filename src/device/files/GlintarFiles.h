#pragma once
// A unit's files: its device description as JSON (the content of the menu cache and of the
// simulated-unit files), the menu cache, the simulated-unit files and the settings files. The
// unit owns it; it keeps no file state, only how far a settings replay has come: every method
// reads and writes the unit it belongs to. Everything runs on the GUI thread.

#include "device/files/SettingsReplay.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

class Glintar;

class GlintarFiles {
public:
    // owner: the unit, which outlives this part.
    explicit GlintarFiles(Glintar &owner) : mUnit(owner) {}

    // The unit's device description: "format" 1, the six identity texts, "menu" (one entry per
    // menu) and "control" (256 entries, null for an empty slot), keys in that order.
    [[nodiscard]] nlohmann::ordered_json JSON() const;
    // Loads a description into the unit (identity, then menus appended, then controls by slot).
    // False when it fails: its own checks log a "glJSON() ..." line at level 3; other faults (no
    // "control", an entry that is no object, a member missing in an entry) are left to the
    // caller to report. Either way what was stored before the failure stays.
    [[nodiscard]] bool setJSON(const nlohmann::json &description);
    // Reads a description file into the unit, after setting `simulated` to `flag`. Returns false
    // after logging "Sim file: <path> failed to load." at level 3 when the file cannot be read,
    // is no JSON object or fails to load (the "glJSON()" checks included).
    // In the cache state: on false call MenuCacheReject(file) and go to the full download.
    [[nodiscard]] bool MenuCacheRead(const QString &file, bool flag);
    // After a cache file failed to load: empties GLMenus and GLControls and renames the file to
    // "<file>.bad" (replacing an older one), so the download that follows writes a good cache.
    void MenuCacheReject(const QString &file);
    // Writes the description file whole, "app-version" added, as compact UTF-8 JSON. Returns
    // false, with a level-3 line, when the file cannot be written (a file already there is then
    // left as it was) or none is given: it never asks, so a cache name that could not be made
    // does not open a dialog in the middle of a download.
    [[nodiscard]] bool MenuCacheWrite(const QString &file);
    // The settings commands: ask for a file, then save, or check and replay through state 49.
    void SettingsLoad();
    void SettingsSave();
    // Called by the replay states before each queued change goes out: shows the replay's
    // progress on the unit's panel and, once the unit has left SettingsReplay::kSilentInARow
    // changes in a row unanswered, ends the replay (the changes left are dropped), brings the
    // panel's pages back and says so on the panel and in the log.
    void ReplayNext();
    [[nodiscard]] const SettingsReplay &replay() const { return mReplay; }
    // Fills a new unit from a simulated-unit file (JSON or the older text form; a text-form file
    // also gets its JSON copy "<name>.json.sim" beside it). Returns false, with the reason in
    // `reason` when given, when the file cannot be read or is broken; what was loaded before the
    // failure stays in the unit. A copy that cannot be written only logs at level 2.
    [[nodiscard]] bool SimulatorLoad(const QString &file, bool flag, QString *reason = nullptr);
    // Writes the unit's description file like MenuCacheWrite; with an empty file it first asks
    // with the "Save Simulator File" dialog and writes nothing when the user cancels (true).
    [[nodiscard]] bool SimulatorSave(const QString &file = QString());

private:
    // setJSON without its guard: the member readers throw at a broken entry.
    [[nodiscard]] bool loadDescription(const nlohmann::json &description);

    Glintar &mUnit;
    SettingsReplay mReplay;
};
