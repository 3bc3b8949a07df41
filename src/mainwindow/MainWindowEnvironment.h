#pragma once
// What the main window reaches that is not built here: the keyboard's Alt state, the manual
// programming of a unit in bootloader mode and the pictures folder. Tests hand in fixed answers.
#include "mainwindow/KBootToolHost.h"
#include "mainwindow/KeyboardState.h"

#include <QString>
#include <memory>

struct MainWindowEnvironment {
    // Empty: the GUI's own keyboard state.
    std::shared_ptr<KeyboardState> keyboard;
    // Empty: asking for the manual programming says in the log that there is none.
    std::shared_ptr<KBootToolHost> kbootTool;
    // Where the pictures are read; empty: App's resources folder.
    QString picturesFolder;
};
