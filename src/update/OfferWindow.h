#pragma once
// The update window as the engine reaches it: the offer of a newer version. The window itself
// lives with the other windows, above the engine; the engine makes it through
// Environment::makeWindow. It owns itself (it is deleted when it closes) and tells the engine
// when it goes (Engine::windowGone); the engine deletes one still there when the engine goes.
// Everything on the GUI thread.

#include <QString>

class OfferWindow {
public:
    // Deleting the window closes it at once and cancels a download still running.
    virtual ~OfferWindow() = default;
    // Fills the texts and the three download values, loads the notes, shows the window. The
    // buttons and a running download stay as they are.
    virtual void Init(const QString &version, const QString &releaseNotes, const QString &installerURL,
                      qint64 length, const QString &md5, const QString &appName) = 0;
};
