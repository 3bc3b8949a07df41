#pragma once
// The services a unit uses: the application and its main window, the panel builder, the firmware
// updater, the companion link, the secondary windows, a clock and the file dialogs. Whoever starts
// the program (or a test) fills one context and hands it to every unit it creates; the unit keeps a
// reference for its lifetime. Nothing here is owned: the services and the context outlive the units
// made with it.
//
// A service left unset is a default that does nothing (or reports "absent"); the defaults a user
// action can reach say so once, at level 2, so a missing piece is seen in the log.

#include "device/CompanionHost.h"
#include "device/FirmwareHost.h"
#include "device/PanelBuilder.h"
#include "device/UnitClock.h"
#include "device/UnitHost.h"
#include "device/WindowHost.h"

#include <memory>

class DeviceFileDialogs;

class UnitContext {
public:
    UnitContext();
    ~UnitContext();
    UnitContext(const UnitContext &) = delete;
    UnitContext &operator=(const UnitContext &) = delete;

    [[nodiscard]] UnitHost &host() const;
    [[nodiscard]] PanelBuilder &panel() const;
    [[nodiscard]] FirmwareHost &firmware() const;
    [[nodiscard]] CompanionHost &companion() const;
    [[nodiscard]] WindowHost &windows() const;
    [[nodiscard]] UnitClock &clock() const;
    // The dialogs the description, simulator and settings commands ask with; nullptr while none
    // is set (those commands then log that no dialog is available).
    [[nodiscard]] DeviceFileDialogs *fileDialogs() const { return mFileDialogs; }

    // Each takes a service that is not owned and must outlive the units; nullptr puts the default
    // back.
    void setHost(UnitHost *host) { mHost = host; }
    void setPanel(PanelBuilder *panel) { mPanel = panel; }
    void setFirmware(FirmwareHost *firmware) { mFirmware = firmware; }
    void setCompanion(CompanionHost *companion) { mCompanion = companion; }
    void setWindows(WindowHost *windows) { mWindows = windows; }
    void setClock(UnitClock *clock) { mClock = clock; }
    void setFileDialogs(DeviceFileDialogs *dialogs) { mFileDialogs = dialogs; }

    // Whether the host is the one set (not the default): the application leaves the context
    // with the default host when it goes only if it is still the one set.
    [[nodiscard]] bool hostIs(const UnitHost *host) const { return mHost == host; }

private:
    struct Defaults;
    std::unique_ptr<Defaults> mDefaults;
    UnitHost *mHost = nullptr;
    PanelBuilder *mPanel = nullptr;
    FirmwareHost *mFirmware = nullptr;
    CompanionHost *mCompanion = nullptr;
    WindowHost *mWindows = nullptr;
    UnitClock *mClock = nullptr;
    DeviceFileDialogs *mFileDialogs = nullptr;
};
