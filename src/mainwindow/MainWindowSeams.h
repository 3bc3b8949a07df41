#pragma once
// What the main window reaches that is not built here: the keyboard's Alt state and the manual
// programming of a unit in bootloader mode. Tests hand in fixed answers.

#include <QString>
#include <memory>

class Glintar;

// The Alt key, as the menu refresh and the context menu read it.
class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    // The Alt key was down in the input event being handled.
    [[nodiscard]] virtual bool AltKey() const;
    // The Alt key is down at the moment it is read.
    [[nodiscard]] virtual bool AsyncAltKey() const;
};

// KBootTool.Start: the manual programming window for a unit in bootloader mode.
class KBootToolSeam {
public:
    virtual ~KBootToolSeam() = default;
    // The default, until the firmware update is built, logs that it has no such window.
    virtual void Start(const std::shared_ptr<Glintar> &unit);
};

struct MainWindowServices {
    std::shared_ptr<KeyboardState> keyboard;
    std::shared_ptr<KBootToolSeam> kbootTool;
    // Where the pictures are read; empty: App's resources folder.
    QString picturesFolder;
};
