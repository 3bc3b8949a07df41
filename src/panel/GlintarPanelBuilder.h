#pragma once
// The panel layer as the device object sees it (PanelBuilder): makes a unit's panel view,
// builds its pages and widgets from the unit's menus and control definitions, and shows or
// hides it with the unit's selection. One instance is handed to the units in their UnitContext at
// start-up.

#include "device/PanelBuilder.h"
#include "widgets/blocks/BlockEnvironment.h"

#include <QtGlobal>
#include <functional>

class GLControl;
class GLControlContainer;
class MenuContainer;

class GlintarPanelBuilder : public PanelBuilder {
public:
    // Layout codes in a menu's entry list.
    static constexpr qint64 kNewRow = 255;
    static constexpr qint64 kNarrowGap = 254;
    static constexpr qint64 kMediumGap = 253;
    static constexpr qint64 kWideGap = 252;
    static constexpr qint64 kRowHeight = 80;
    // The panel of a unit holds at most one page per possible menu number.
    static constexpr int kMaxMenus = 256;

    // Places a new panel view (for example in the main window, right of the device list).
    // Without one the view stays a hidden top-level widget.
    using Placement = std::function<void(MenuContainer &view, Glintar &unit)>;
    void setPlacement(Placement placement) { mPlacement = std::move(placement); }
    // The timers and input state the widgets it makes use; the program's own until set.
    void setBlocks(const Blocks::BlockEnvironment &blocks) { mBlocks = blocks; }

    // A new hidden view owned by the returned handle, with the unit as its owner, placed.
    [[nodiscard]] std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &unit) override;

    // Builds the unit's panel: one page per menu (parked at top 10000 for a real unit, shown
    // at top 10 for a simulated one) with a widget per listed control, placed by the layout
    // codes. A page's widgets are made when it is first shown (the page shown now at once); the
    // menu's list of controls is whole at once. Sets interfaceStatus 1, repaints the unit's row,
    // rebuilds the menu list and shows the panel when the unit is the selected one. Entries that
    // name no control of the unit, or no number 0-255, are logged at level 3 and skipped. A menu
    // is read only as far as a unit can list (GLMenu::kMaxEntries) and shows a control it lists
    // again once; what is left out is told in one line each. Without a panel view nothing is
    // built (level 3) and interfaceStatus stays as it was.
    void BuildInterface(Glintar &unit) override;

    // Shows (true) or hides (false) the unit's panel and sets the tool items that act on the
    // selected unit; a simulated unit's panel is built on its first selection, and a real unit
    // with a built panel is put back into its refresh state.
    void Selected(Glintar &unit, bool selected) override;

    // Makes the widget for control controlNumber (presentation code pui) on the page of menu
    // pageIndex at (left, top), registers it with the menu and the control, and moves left on.
    // Code 12 makes no widget and shares the first widget of control controlNumber - 1.
    void BuildInterfaceControl(Glintar &unit, qint64 &left, qint64 &top, qint64 pageIndex,
                               qint64 controlNumber, qint64 pui);

private:
    Placement mPlacement;
    Blocks::BlockEnvironment mBlocks = Blocks::BlockEnvironment::system();
};
