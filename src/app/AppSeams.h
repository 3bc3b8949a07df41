#pragma once
// The neighbours App talks to that are built elsewhere (or not yet): the main window, the
// companion link, the bug reporter, the software-update engine and the two application windows.
// Each is a small interface with a do-nothing (logging) default, so App runs and is tested
// without them; the real subsystems implement them and are handed to App at start-up.

#include "platform/crash/CaughtException.h"

#include <QString>
#include <QUrl>
#include <Qt>
#include <QtGlobal>
#include <exception>
#include <memory>

class Glintar;
class QObject;
class QWidget;
class AppPreferences;
class DisplaySelectorView;

// The main window as App and its units see it.
class AppMainWindow {
public:
    virtual ~AppMainWindow() = default;
    // The window itself (a widget), searched for menu items by name.
    [[nodiscard]] virtual QObject *window() = 0;
    // Brings the device list in line with the registry; selects the only unit when none is.
    virtual void UpdateGLList() = 0;
    // Repaints the unit's row; nothing when it has none.
    virtual void UpdateGLListItem(Glintar &unit) = 0;
    // Removes the unit's row; nothing when it has none.
    virtual void RemoveGLListItem(Glintar &unit) = 0;
    // Removes every row of the device list at once, selecting nothing.
    virtual void RemoveAllGLListRows() = 0;
    // Sets the enabled state of every toolbar item of that name.
    virtual void EnableToolItem(const QString &name, bool enabled) = 0;
    // Sets the caption of every toolbar item of that name.
    virtual void SetToolItemCaption(const QString &name, const QString &caption) = 0;
};

// The companion link (the main program's side of Framewick).
class CompanionLink {
public:
    virtual ~CompanionLink() = default;
    // 3 not running, 2 started and not yet connected, 0 connected, 4 busy.
    [[nodiscard]] virtual int status() const = 0;
    // Not-running state; reads "active-screen" and "frameColor".
    virtual void Init(AppPreferences &prefs) = 0;
    // Starts the companion for the unit. A start that fails returns the status to 3.
    virtual void Show(const std::shared_ptr<Glintar> &unit) = 0;
    // Forgets the unit, sends the quit frame, stops the companion child this copy started.
    virtual void Hide() = 0;
    // Quit frame, then stops the companion child this copy started (never a process by name).
    virtual void QuitFramewick() = 0;
    // FramewickIPC.frameColor: the selection frame's colour as 0x00RRGGBB.
    [[nodiscard]] virtual quint32 frameColor() const { return 0x3F3F3F; }
    // Sets FramewickIPC.frameColor (0x00RRGGBB; the top byte is ignored). Sends nothing.
    virtual void setFrameColor(quint32 rgb) { Q_UNUSED(rgb); }
    // FramewickIPC.activeScreen: the output screen's index.
    [[nodiscard]] virtual int activeScreen() const { return 0; }
    // Sends the settings frame (output screen, frame colour); only while status() is 0.
    virtual void SendSettings() {}
    // Makes the display selector (output-screen picker) as a child of parent, which owns it;
    // nullptr where there is no companion link.
    [[nodiscard]] virtual DisplaySelectorView *makeDisplaySelector(QWidget *parent)
    {
        Q_UNUSED(parent);
        return nullptr;
    }
};

// The display selector as the preferences window holds it.
class DisplaySelectorView {
public:
    virtual ~DisplaySelectorView() = default;
    // The control itself (owned by the parent it was made on).
    [[nodiscard]] virtual QWidget *widget() = 0;
    // DisplaySelectorControl.Update: redraws the picture from the screens as they are now; does
    // not repaint.
    virtual void Update() = 0;
};

// The preferences window as App and the companion link reach it (App.prefWin).
class PreferenceWindowView {
public:
    virtual ~PreferenceWindowView() = default;
    // Shows page index (0 General, 1 Selection) with exactly its toolbar button pressed.
    virtual void ShowPrefSection(int index) = 0;
};

// Until the companion-link issue lands: nothing to start, so a show fails at once.
class NoCompanionLink final : public CompanionLink {
public:
    [[nodiscard]] int status() const override { return 3; }
    void Init(AppPreferences &prefs) override;
    void Show(const std::shared_ptr<Glintar> &unit) override;
    void Hide() override {}
    void QuitFramewick() override {}
};

// Crash handling. The default installs nothing, logs the exception and ends the process with
// exit code 1 (on the GUI thread; off it the exception is handed there first).
class BugReporterSeam {
public:
    virtual ~BugReporterSeam() = default;
    // Reserves the memory a report needs and installs the crash hooks; once, at start-up.
    virtual void init() {}
    // An exception no handler caught. On the GUI thread: the report, then the process ends with
    // code 1 (false only when it did not end). Off it: handed to the GUI thread, true at once.
    virtual bool UnhandledException(const CaughtException &exception);
};

// The software-update engine.
class UpdaterSeam {
public:
    virtual ~UpdaterSeam() = default;
    virtual void Init(const QString &feedAddress, const QString &appName);
    virtual void CheckNow();
};

// The application windows App creates on first use, and the web pages it opens.
class AppWindowFactory {
public:
    virtual ~AppWindowFactory() = default;
    // A new About window (a widget, deleted on close, which empties App.aboutWin), or nullptr
    // while there is none.
    [[nodiscard]] virtual QObject *makeAboutWindow();
    // A new preferences window (a widget implementing PreferenceWindowView), or nullptr while
    // there is none.
    [[nodiscard]] virtual QObject *makePreferenceWindow() { return nullptr; }
    // Opens a web page in the default browser.
    virtual void openUrl(const QUrl &url);
};

// A window that serves menu items of its own ("CloseWindow", "MinimizeWindow"). The dispatch
// asks the active window first; App's table serves the rest.
class MenuCommandTarget {
public:
    virtual ~MenuCommandTarget() = default;
    // True when the window serves the name; result then holds the handler's answer.
    virtual bool handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers,
                                   bool &result) = 0;
};
