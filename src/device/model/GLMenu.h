#pragma once
// The record of one menu of a unit: its name, the unit's list of entries (control numbers and
// layout codes), the page that shows its widgets, and its display state. A page is shown only
// once the menu's values are known (Update / CleanMenu), and a menu takes the display state
// that all its controls share.

#include "device/model/GLControl.h"
#include "device/model/GLMenuPage.h"
#include "device/model/ViewRef.h"

#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>

class Glintar;

// The menu's content page; empty until the panel builder has made it, and again once the
// unit's panel view has been deleted.
using GLMenuPageRef = ViewRef<GLMenuPage>;

class GLMenu {
public:
    // Top of a content page that is in view, and of one parked below the visible area.
    static constexpr int kPageTopShown = 10;
    static constexpr int kPageTopParked = 10000;
    // The most entries a unit can list in one menu: its header travels in one report of 64
    // bytes, which also holds the length, type, menu number, entry count, the name's NUL and
    // the checksum. Whatever lists more comes from a file, not from a unit.
    static constexpr int kMaxEntries = 64 - 6;

    // Makes an empty menu of the unit. The content page is made by the panel builder when it
    // builds the unit's panel (the page is a widget; the model does not link the widget
    // library), and is owned by the page panel it is placed on.
    explicit GLMenu(std::weak_ptr<Glintar> owner = {});
    virtual ~GLMenu() = default;

    GLMenu(const GLMenu &) = delete;
    GLMenu &operator=(const GLMenu &) = delete;

    GLMenuPageRef content;
    // The widgets made for this menu, in the order they were made.
    QList<GLControlContainerRef> controlContainers;
    // Number of entries announced in the menu header (0 for a menu read from JSON).
    quint8 controlCount = 0;
    // The unit's entries in display order: control numbers and the layout codes 252 to 255.
    QList<qint64> controlNumbers;
    // The records of the listed controls the unit defines, in list order, whether or not they
    // got a widget.
    QList<GLControlPtr> controls;
    // The page has not been shown since the menu's values were last invalidated.
    bool dirty = true;
    // 0 shown, 1 disabled, 2 hidden (the codes of GLControl::controlDisplay).
    qint64 menuDisplay = 0;
    QString menuName;
    // Index in Glintar.GLMenus(), index of its page, tag of its row in the menu view.
    quint8 menuNumber = 0;
    // Non-owning reference to the unit; empty once the unit object is gone.
    std::weak_ptr<Glintar> mowner;

    [[nodiscard]] std::shared_ptr<Glintar> owner() const { return mowner.lock(); }
    void setOwner(std::weak_ptr<Glintar> unit) { mowner = std::move(unit); }

    // Called after a value or text of the unit has been stored, on the unit's selected menu.
    // A dirty menu is cleaned (its page brought into view) once none of its watched controls is
    // dirty; a clean menu whose watched controls all share a display state different from
    // menuDisplay takes that state, logs the change at level 1 and has the panel view rebuild
    // its menu list. The watched controls are every record of `controls`.
    virtual void Update();

    // Brings the page into view (top 10) and clears dirty; does nothing on a clean menu.
    void CleanMenu();

    // Top of the content page, or -1 when the menu has no page (yet). Parks or shows the page;
    // does nothing without a page.
    [[nodiscard]] int contentTop() const;
    void setContentTop(int top);

    // The JSON form: {"name": menuName, "controlNumber": [entries...]}.
    [[nodiscard]] nlohmann::json JSON() const;

    // Reads "controlNumber" (an array, or an object whose values are taken) and "name", then appends each
    // element, cut to at most 255 (the new-row code), to controlNumbers; entries already there stay. Negative
    // elements are neither control numbers nor layout codes: they are logged at level 3 and
    // left out. Only the first elements that fill controlNumbers up to kMaxEntries are read;
    // the rest are left out, and their number returned for the reader to tell. Throws (a std::exception)
    // before anything changes when either member is missing or "controlNumber" is neither array nor object,
    // and at an element that is no integer, after the elements before it have been appended. menuNumber is
    // the reader's to set.
    [[nodiscard]] std::size_t setJSON(const nlohmann::json &form);
};
