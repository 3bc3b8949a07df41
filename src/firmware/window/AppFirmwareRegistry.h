/*
 * Declares the adapter that lets code written against the FirmwareRegistry interface act on App
 * without knowing it.
 */
#pragma once
// The firmware update's view of the application: App's registry, discovery and main window.

#include "firmware/FirmwareServices.h"

class App;

class AppFirmwareRegistry final : public FirmwareRegistry {
public:
    explicit AppFirmwareRegistry(App &owner) : mApp(owner) {}
    [[nodiscard]] bool isSelected(const Glintar &unit) const override;
    void setSelectedGL(Glintar &unit) override;
    void SelectGlintar(Glintar &unit) override;
    void GLDetectionDisable() override;
    void GLDetectionEnable() override;
    void RemoveGlintar(Glintar &unit) override;
    void DestroyGLList() override;
    void RebuildList() override;
    void hideMainWindow() override;
    void showMainWindow() override;

private:
    // Held by reference and not owned: the App must outlive this object, since each call goes
    // through it.
    App &mApp;
};
