#pragma once
// The windows a unit opens from the user's side (WindowHost): its information and console
// windows, made once per unit and then only shown again, a new rename window per request, and
// the support web page. The windows themselves come from a factory that the window layer
// installs; until it does, there are none and only the web page opens.

#include "device/UnitWindow.h"
#include "device/WindowHost.h"

#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QLineEdit;
class QWidget;

// A unit window that can be brought up again (the information and console windows hide on
// close rather than closing).
class UnitWindowShow {
public:
    virtual ~UnitWindowShow() = default;
    virtual void show() = 0;
};

// A new rename window and its name field; the window is shown without waiting for it to close.
struct RenameWindowHandle {
    QPointer<QWidget> window;
    QPointer<QLineEdit> NameField;
};

class UnitWindowFactory {
public:
    virtual ~UnitWindowFactory() = default;
    // A new information window with its Owner set to the unit; nullptr while there is none.
    // The window should also implement UnitWindowShow.
    [[nodiscard]] virtual std::shared_ptr<UnitWindow> makeInfoWindow(Glintar &unit) = 0;
    // The same for the console window.
    [[nodiscard]] virtual std::shared_ptr<UnitConsole> makeConsoleWindow(Glintar &unit) = 0;
    // A new rename window with its Owner set to the unit; an empty handle while there is none.
    [[nodiscard]] virtual RenameWindowHandle makeRenameWindow(Glintar &unit) = 0;
};

class UnitWindowService : public WindowHost {
public:
    // supportPage: the maker's support page, the one the support command opens too. openUrl
    // opens a page in the default browser (QDesktopServices when empty).
    explicit UnitWindowService(QUrl supportPage, std::function<void(const QUrl &)> openUrl = {});

    // Where the windows come from; not owned, must outlive its use; nullptr: no windows.
    void setFactory(UnitWindowFactory *factory) { mFactory = factory; }

    // The unit's information window: the one it already has, or a new one on first use;
    // shown in both cases. The unit keeps what is returned.
    [[nodiscard]] std::shared_ptr<UnitWindow> GetInfo(Glintar &unit) override;
    // The same for the console window.
    [[nodiscard]] std::shared_ptr<UnitConsole> OpenConsole(Glintar &unit) override;
    // A new rename window (replacing the reference to the last one), shown with the unit's
    // name in its field, all of it selected and the field focused so typing replaces it.
    void OpenRenameWindow(Glintar &unit) override;
    // Opens the support web page.
    void GetUpdates() override;

    // The rename window opened last (App.renameWin); empty once it has been deleted.
    [[nodiscard]] const RenameWindowHandle &renameWin() const { return mRenameWin; }

private:
    QUrl mSupportPage;
    std::function<void(const QUrl &)> mOpenUrl;
    UnitWindowFactory *mFactory = nullptr;
    RenameWindowHandle mRenameWin;
};
