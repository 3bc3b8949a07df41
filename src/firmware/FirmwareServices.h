#pragma once
// What the firmware update reaches outside itself, each behind a small interface so the update
// runs against the real App in the program and against the same App with emulated units in tests:
// the registry and main window (FirmwareRegistry), the software-load window (FirmwareWindow),
// the module programmer (WrenletProgrammer).
//
// Everything runs on the GUI thread. None of these objects is owned by the update.

#include <QString>
#include <memory>

class Glintar;

// The application's registry, discovery and main window, as the update uses them.
class FirmwareRegistry {
public:
    virtual ~FirmwareRegistry() = default;
    // Whether the unit is the selected one.
    [[nodiscard]] virtual bool isSelected(const Glintar &unit) const = 0;
    // App.selectedGL := unit, the property alone.
    virtual void setSelectedGL(Glintar &unit) = 0;
    // App.SelectGlintar: the selection with its side effects.
    virtual void SelectGlintar(Glintar &unit) = 0;
    virtual void GLDetectionDisable() = 0;
    virtual void GLDetectionEnable() = 0;
    virtual void RemoveGlintar(Glintar &unit) = 0;
    virtual void DestroyGLList() = 0;
    virtual void RebuildList() = 0;
    virtual void hideMainWindow() = 0;
    // MainWindow.Show.
    virtual void showMainWindow() = 0;
};

// The software-load window as the update writes it. Texts are shown as plain text.
class FirmwareWindow {
public:
    virtual ~FirmwareWindow() = default;
    // The title and the four unit fields; the status line emptied.
    virtual void showUnit(const QString &title, const QString &model, const QString &serial,
                          const QString &hwVersion, const QString &swVersion) = 0;
    virtual void LogToWindow(const QString &text) = 0;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void SetProgressText(const QString &text) = 0;
    // -1: an indeterminate bar; otherwise value of 100.
    virtual void UpdateProgress(int percent) = 0;
    // The update started: Choose File and Load Software disabled, Cancel no longer the default.
    virtual void updateStarted() = 0;
    // The script ended: the Cancel button reads "Done" and is the default, the others disabled.
    virtual void scriptEnded() = 0;
    // Shows the window (and the main window hides).
    virtual void open() = 0;
    // Closes the window for good.
    virtual void close() = 0;
};

// Writes an image into the USB enhancement module in its bootloader (KBootTool.ProgramWrenlet).
class WrenletProgrammer {
public:
    virtual ~WrenletProgrammer() = default;
    // Runs the whole sequence before it returns; True when every step succeeded.
    [[nodiscard]] virtual bool ProgramWrenlet(const QString &imagePath, const QString &serialNumber,
                                              const QString &hwVersion) = 0;
};
