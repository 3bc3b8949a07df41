#pragma once
// What the secondary windows reach outside themselves: handed to SecondaryWindows at start-up,
// which passes it on to each preferences window it makes.

#include "app/CompanionLinkHost.h"

#include <QString>
#include <functional>
#include <memory>

struct WindowsEnvironment {
    // App::isQuitting: a close while the program runs only hides the long-lived windows.
    std::function<bool()> isQuitting;
    // The companion link (frame colour, status, settings frame, display selector); may be null,
    // then the Selection page has no selector and nothing is ever sent.
    std::shared_ptr<CompanionLinkHost> companion;
    // App.cacheFolderItem: the menu-cache folder made at start-up; empty when none.
    std::function<QString()> cacheFolder;
    // The main window's UpdateGLList (re-sorts the device list).
    std::function<void()> updateGLList;
    // The resources folder: the About window's pictures and the preferences toolbar's icons.
    QString resourcesFolder;
    // What the About window shows.
    QString shortVersion;
    int nonReleaseVersion = 0;
    int stageCode = 3;
};
