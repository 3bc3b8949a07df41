#pragma once
// What App and the windows need of the companion link (the main program's side of Framewick).
// The companion link implements it; App's defaults hold the one used when none is given.
#include <QtGlobal>
#include <memory>

class AppPreferences;
class DisplaySelectorView;
class Glintar;
class QWidget;

class CompanionLinkHost {
public:
    virtual ~CompanionLinkHost() = default;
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
    [[nodiscard]] virtual quint32 frameColor() const = 0;
    // Sets FramewickIPC.frameColor (0x00RRGGBB; the top byte is ignored). Sends nothing.
    virtual void setFrameColor(quint32 rgb) = 0;
    // FramewickIPC.activeScreen: the output screen's index.
    [[nodiscard]] virtual int activeScreen() const = 0;
    // Sends the settings frame (output screen, frame colour); only while status() is 0.
    virtual void SendSettings() = 0;
    // Makes the display selector (output-screen picker) as a child of parent, which owns it;
    // nullptr where there is no companion link.
    [[nodiscard]] virtual DisplaySelectorView *makeDisplaySelector(QWidget *parent) = 0;
};
