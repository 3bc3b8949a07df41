#pragma once
// The program's firmware update as it runs for real: ProgramFirmware over App, message boxes,
// the open-file dialogs and the software-load window, with KBootTool running the bootloader tool
// from the resources folder. Set as the FirmwareHost of App's units for its lifetime.

#include "firmware/KBootTool.h"
#include "firmware/ProgramFirmware.h"
#include "firmware/window/AppFirmwareRegistry.h"
#include "mainwindow/MainWindowSeams.h"

#include <memory>

class App;
class UnitContext;

class FirmwareSetup {
public:
    // The bootloader tool, made before the main window (which starts the manual programmer). It
    // reads the registry of app, which must outlive it.
    [[nodiscard]] static std::shared_ptr<KBootTool> makeKBootTool(App &app);
    // The main window's way to KBootTool.Start, holding the tool; none for no tool.
    [[nodiscard]] static std::shared_ptr<KBootToolSeam>
    manualProgrammer(std::shared_ptr<KBootTool> kbootTool);
    FirmwareSetup(App &app, std::shared_ptr<KBootTool> kbootTool);
    ~FirmwareSetup();
    FirmwareSetup(const FirmwareSetup &) = delete;
    FirmwareSetup &operator=(const FirmwareSetup &) = delete;

    [[nodiscard]] ProgramFirmware &programFirmware() { return *mFirmware; }

private:
    UnitContext &mUnits;
    AppFirmwareRegistry mRegistry;
    std::shared_ptr<KBootTool> mTool;
    std::unique_ptr<ProgramFirmware> mFirmware;
};
