#pragma once
// What App needs of the window layer: the application windows it creates on first use, and the
// web pages it opens. The window layer implements it; App's defaults hold the one used when none
// is given.

class QObject;
class QUrl;

class AppWindowHost {
public:
    virtual ~AppWindowHost() = default;
    // A new About window (a widget, deleted on close, which empties App.aboutWin), or nullptr
    // while there is none.
    [[nodiscard]] virtual QObject *makeAboutWindow() = 0;
    // A new preferences window (a widget implementing PreferenceWindowView), or nullptr while
    // there is none.
    [[nodiscard]] virtual QObject *makePreferenceWindow() = 0;
    // Opens a web page in the default browser.
    virtual void openUrl(const QUrl &url) = 0;
};
