#include "panel/GlintarPanelBuilder.h"
#include "device/UnitItems.h"

#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "panel/MenuContainer.h"
#include "panel/MenuContent.h"
#include "widgets/action/ControlAction2D.h"
#include "widgets/action/ControlDoIt.h"
#include "widgets/action/ControlMedDoIt.h"
#include "widgets/action/ControlMedFullCent.h"
#include "widgets/action/ControlScreenSelectionInd.h"
#include "widgets/audio/ControlAudLevel.h"
#include "widgets/audio/ControlAudLevel2.h"
#include "widgets/audio/ControlAudLevel8.h"
#include "widgets/audio/ControlTextIndicator.h"
#include "widgets/audio/ControlWideColorBox.h"
#include "widgets/value/ControlCheckBox.h"
#include "widgets/value/ControlEditText.h"
#include "widgets/value/ControlMedAdjNumField.h"
#include "widgets/value/ControlNumField.h"
#include "widgets/value/ControlPullDown.h"
#include "widgets/value/ControlSlider.h"
#include "widgets/value/ControlSmallAdjNumField.h"
#include "widgets/value/ControlTextBox.h"

#include <algorithm>
#include <bitset>
#include <iterator>

namespace {

using VorloCore::Log;

// How a widget is sized and how far it moves the running left edge.
enum class Size { Fixed, OwnHeight, Own }; // Fixed: w x h; OwnHeight: w x own; Own: own x own
struct Placing {
    GLControlContainer *widget = nullptr;
    Size size = Size::Fixed;
    int width = 0;
    int height = 0;
    // Added to left after placing; with ownPlusGap, the placed width + 8 instead.
    int advance = 0;
    bool ownPlusGap = false;
};

// A new widget; one with building blocks is handed the builder's timers and input state.
template <class W> GLControlContainer *make(const Blocks::BlockEnvironment &blocks)
{
    if constexpr (std::is_constructible_v<W, QWidget *, const Blocks::BlockEnvironment &>)
        return new W(nullptr, blocks);
    else
        return new W;
}

template <class W> Placing fixed(const Blocks::BlockEnvironment &blocks, int w, int h, int advance)
{
    return {make<W>(blocks), Size::Fixed, w, h, advance, false};
}

template <class W> Placing own(const Blocks::BlockEnvironment &blocks)
{
    return {make<W>(blocks), Size::Own, 0, 0, 0, true};
}

// The widget class for a presentation code; no widget for codes outside the table (and 12).
Placing makeWidget(const Glintar &unit, const GLControl &control, qint64 pui,
                   const Blocks::BlockEnvironment &blocks)
{
    switch (pui) {
    case 0:
        return fixed<ControlSlider>(blocks, 510, 70, 0);
    case 1:
        return fixed<ControlTextBox>(blocks, 164, 70, 172);
    case 2:
        return fixed<ControlCheckBox>(blocks, 164, 70, 172);
    case 3:
        return fixed<ControlPullDown>(blocks, 164, 70, 172);
    case 4:
        return fixed<ControlNumField>(blocks, 164, 70, 172);
    case 6:
        return fixed<ControlMedAdjNumField>(blocks, 164, 70, 172);
    case 9:
        return own<ControlDoIt>(blocks);
    case 10:
        return fixed<ControlEditText>(blocks, 164, 70, 172);
    case 14: {
        // The two-bus strip for the two models that have only two output buses.
        const bool twoBus =
            unit.identity().modelNumber.compare(QLatin1String("GL 31"), Qt::CaseInsensitive) == 0 ||
            unit.identity().modelNumber.compare(QLatin1String("GL 32"), Qt::CaseInsensitive) == 0;
        return twoBus ? fixed<ControlAudLevel2>(blocks, 120, 230, 130)
                      : fixed<ControlAudLevel>(blocks, 120, 230, 130);
    }
    // The lamp is placed as wide as a standard widget but moves left by only 130.
    case 17:
        return fixed<ControlWideColorBox>(blocks, 164, 70, 130);
    case 19:
        return fixed<ControlTextIndicator>(blocks, 164, 70, 172);
    case 21:
        return fixed<ControlAudLevel8>(blocks, 120, 230, 130);
    case 22:
        return {make<ControlAction2D>(blocks), Size::OwnHeight, 164, 0, 172, false};
    case 23:
        return own<ControlScreenSelectionInd>(blocks);
    case 24:
        return own<ControlSmallAdjNumField>(blocks);
    case 25: {
        const bool fullCent =
            unit.identity().modelNumber.contains(QLatin1String("Oculet"), Qt::CaseInsensitive) &&
            control.controlName.compare(QLatin1String("Full Screen"), Qt::CaseInsensitive) == 0;
        return fullCent ? own<ControlMedFullCent>(blocks) : own<ControlMedDoIt>(blocks);
    }
    case 27:
        return fixed<ControlAudLevel2>(blocks, 120, 230, 130);
    default:
        return {};
    }
}

QString unitText(const Glintar &unit)
{
    return unit.identity().modelNumber + QLatin1Char(' ') + unit.identity().swVersion;
}

// The codes that make a widget of their own (makeWidget's table).
bool makesWidget(qint64 pui)
{
    constexpr qint64 kCodes[] = {0, 1, 2, 3, 4, 6, 9, 10, 14, 17, 19, 21, 22, 23, 24, 25, 27};
    return std::find(std::begin(kCodes), std::end(kCodes), pui) != std::end(kCodes);
}

// Moves the running position by a layout code; false for an entry that is none.
bool moveByLayoutCode(qint64 entry, qint64 &left, qint64 &top)
{
    switch (entry) {
    case GlintarPanelBuilder::kNewRow:
        top += GlintarPanelBuilder::kRowHeight;
        left = 0;
        return true;
    case GlintarPanelBuilder::kNarrowGap:
        left += 40;
        return true;
    case GlintarPanelBuilder::kMediumGap:
        left += 80;
        return true;
    case GlintarPanelBuilder::kWideGap:
        left += 172;
        return true;
    default:
        return false;
    }
}

// What a build leaves out of a unit's menus past what a unit can describe, told in one line.
struct LeftOut {
    qint64 entries = 0; // past GLMenu::kMaxEntries of a menu
    qint64 repeats = 0; // a control that its menu lists again
};

// Walks a menu's entries as the builder places them: layout codes move the running position,
// and each control the unit defines is handed to place(control, n, left, top) once, the first
// time the menu lists it. Only the first GLMenu::kMaxEntries entries count. With leftOut, the
// entries that name nothing are logged and what is left out is counted.
template <class Place>
void walkEntries(const Glintar &unit, const GLMenu &menu, LeftOut *leftOut, Place &&place)
{
    qint64 left = 0;
    qint64 top = 0;
    std::bitset<kGLControlCount> listed;
    const qsizetype count = std::min<qsizetype>(menu.controlNumbers.size(), GLMenu::kMaxEntries);
    if (leftOut)
        leftOut->entries += menu.controlNumbers.size() - count;
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 entry = menu.controlNumbers.at(i);
        if (moveByLayoutCode(entry, left, top))
            continue;
        const bool inRange = entry >= 0 && entry < kGLControlCount;
        const GLControlPtr control = inRange ? unit.GLControls()[static_cast<std::size_t>(entry)] : nullptr;
        if (!control) {
            if (leftOut)
                Log(VorloCore::kError,
                    (inRange ? QStringLiteral("BuildInterface() No control def for ")
                             : QStringLiteral("BuildInterface() control number out of range ")) +
                        QString::number(entry) + QLatin1Char(' ') + unitText(unit));
            continue;
        }
        if (listed.test(static_cast<std::size_t>(entry))) {
            if (leftOut)
                ++leftOut->repeats;
            continue;
        }
        listed.set(static_cast<std::size_t>(entry));
        place(control, entry, left, top);
    }
}

void logLeftOut(const Glintar &unit, const LeftOut &leftOut)
{
    if (leftOut.entries > 0)
        Log(VorloCore::kError, QStringLiteral("BuildInterface() ") + QString::number(leftOut.entries) +
                                   QStringLiteral(" entries left out, past the ") +
                                   QString::number(GLMenu::kMaxEntries) +
                                   QStringLiteral(" a unit lists in one menu, for ") + unitText(unit));
    if (leftOut.repeats > 0)
        Log(VorloCore::kError, QStringLiteral("BuildInterface() ") + QString::number(leftOut.repeats) +
                                   QStringLiteral(" controls listed again in their menu, shown once, for ") +
                                   unitText(unit));
}

bool listedInAMenu(const Glintar &unit, const GLControlPtr &control)
{
    return std::any_of(unit.GLMenus().cbegin(), unit.GLMenus().cend(), [&control](const GLMenuPtr &menu) {
        return menu && menu->controls.contains(control);
    });
}

// Code 12 shares the first widget of control n - 1, wherever that is placed: logged where no
// menu gives control n - 1 a widget. The widget itself may come later, with its page.
void logUnshared(const Glintar &unit)
{
    for (int n = 0; n < kGLControlCount; ++n) {
        const GLControlPtr &control = unit.GLControls()[static_cast<std::size_t>(n)];
        if (!control || control->controlPUI != 12 || !listedInAMenu(unit, control))
            continue;
        const GLControlPtr previous = n > 0 ? unit.GLControls()[static_cast<std::size_t>(n - 1)] : nullptr;
        if (!previous || !makesWidget(previous->controlPUI) || !listedInAMenu(unit, previous))
            Log(VorloCore::kError, QStringLiteral("BuildInterface() no widget to share for ") +
                                       QString::number(n) + QLatin1Char(' ') + unitText(unit));
    }
}

// A control of code 12 listed in a menu takes the first widget of control n - 1 once it is made.
void shareWithNext(const Glintar &unit, qint64 controlNumber, const GLControlContainerRef &first)
{
    if (controlNumber + 1 >= kGLControlCount)
        return;
    const GLControlPtr next = unit.GLControls()[static_cast<std::size_t>(controlNumber + 1)];
    if (next && next->controlPUI == 12 && !next->controlInstances.contains(first) &&
        listedInAMenu(unit, next))
        next->controlInstances.append(first);
}

// Makes, places and registers the widget of control n at (left, top) on the menu's page.
void placeWidget(Glintar &unit, const Blocks::BlockEnvironment &blocks, GLMenu &menu, qint64 &left,
                 qint64 top, qint64 n, qint64 pui)
{
    const GLControlPtr control = unit.GLControls()[static_cast<std::size_t>(n)];
    if (!control)
        return;
    if (pui == 12) {
        const GLControlPtr previous = n > 0 ? unit.GLControls()[static_cast<std::size_t>(n - 1)] : nullptr;
        if (previous && !previous->controlInstances.isEmpty() && previous->controlInstances.first() &&
            !control->controlInstances.contains(previous->controlInstances.first()))
            control->controlInstances.append(previous->controlInstances.first());
        return;
    }
    auto *content = qobject_cast<MenuContent *>(menu.content.object());
    Placing placing = makeWidget(unit, *control, pui, blocks);
    GLControlContainer *widget = placing.widget;
    if (!widget || !content)
        return;
    widget->setOwner(unit.weak_from_this());
    widget->controlNumber = n;

    const int width = placing.size == Size::Own ? widget->width() : placing.width;
    const int height = placing.size == Size::Fixed ? placing.height : widget->height();
    widget->setParent(content);
    widget->setGeometry(static_cast<int>(left), static_cast<int>(top), width, height);
    widget->show();
    widget->Event_Open();

    left += placing.ownPlusGap ? widget->width() + 8 : placing.advance;
    menu.controlContainers.append(widget->ref());
    control->controlInstances.append(widget->ref());
    if (control->controlInstances.size() == 1)
        shareWithNext(unit, n, control->controlInstances.first());
}

// Makes the widgets of the page's menu, once.
void makePage(Glintar &unit, const Blocks::BlockEnvironment &blocks, qint64 pageIndex)
{
    if (pageIndex < 0 || pageIndex >= unit.GLMenus().size() || !unit.GLMenus().at(pageIndex))
        return;
    GLMenu &menu = *unit.GLMenus().at(pageIndex);
    auto *content = qobject_cast<MenuContent *>(menu.content.object());
    if (!content || content->widgets == MenuContent::Widgets::Made)
        return;
    content->widgets = MenuContent::Widgets::Made;
    walkEntries(unit, menu, nullptr, [&](const GLControlPtr &control, qint64 n, qint64 &left, qint64 top) {
        placeWidget(unit, blocks, menu, left, top, n, control->controlPUI);
    });
}

// The menu's content page on its page of the page panel, parked.
void placeContent(GLMenu &menu, QWidget &page)
{
    auto *content = qobject_cast<MenuContent *>(menu.content.object());
    if (!content) {
        content = new MenuContent;
        menu.content = content;
    }
    content->setParent(&page);
    content->setGeometry(0, GLMenu::kPageTopParked, content->width(), content->height());
    content->show();
}

} // namespace

std::shared_ptr<UnitPanel> GlintarPanelBuilder::CreateMenuContainer(Glintar &unit)
{
    auto *view = new MenuContainer();
    view->setOwner(unit.weak_from_this());
    if (mPlacement)
        mPlacement(*view, unit);
    view->setVisible(false);
    return std::make_shared<MenuContainerPanel>(view);
}

void GlintarPanelBuilder::BuildInterface(Glintar &unit)
{
    MenuContainer *view = MenuContainer::of(unit);
    if (!view) {
        Log(VorloCore::kError, QStringLiteral("BuildInterface() no panel view for ") + unitText(unit));
        return;
    }
    QStackedWidget *pages = view->MenuTabPanel();

    LeftOut leftOut;
    qint64 pageIndex = 0;
    for (const GLMenuPtr &menu : std::as_const(unit.GLMenus())) {
        if (pageIndex >= kMaxMenus) {
            // A menu number is one byte: further menus could not be told apart.
            Log(VorloCore::kError,
                QStringLiteral("BuildInterface() more than 256 menus, the rest skipped for ") +
                    unitText(unit));
            break;
        }
        auto *page = new QWidget;
        pages->addWidget(page);
        // Page k stays page k for menu k, with or without a menu.
        ++pageIndex;
        if (!menu)
            continue;
        placeContent(*menu, *page);
        walkEntries(unit, *menu, &leftOut, [&menu](const GLControlPtr &control, qint64, qint64 &, qint64) {
            menu->controls.append(control);
        });
        if (unit.variant().simulated) {
            menu->dirty = false;
            menu->setContentTop(GLMenu::kPageTopShown);
        }
    }
    // A page's widgets are made when it is first shown; the one shown now at once.
    QObject::connect(pages, &QStackedWidget::currentChanged, view,
                     [blocks = mBlocks, weak = unit.weak_from_this()](int index) {
                         if (const std::shared_ptr<Glintar> shown = weak.lock())
                             makePage(*shown, blocks, index);
                     });
    makePage(unit, mBlocks, pages->currentIndex());
    logLeftOut(unit, leftOut);
    logUnshared(unit);

    unit.stateMachine().InterfaceBuilt();
    unit.services().host().UpdateGLListItem(unit);
    view->setVisible(false);
    view->UpdateDisplay();
    if (unit.services().host().isSelected(unit))
        unit.Selected(true);
}

void GlintarPanelBuilder::BuildInterfaceControl(Glintar &unit, qint64 &left, qint64 &top, qint64 pageIndex,
                                                qint64 controlNumber, qint64 pui)
{
    if (controlNumber < 0 || controlNumber >= kGLControlCount || pageIndex < 0 ||
        pageIndex >= unit.GLMenus().size() || !unit.GLMenus().at(pageIndex))
        return;
    const GLControlPtr control = unit.GLControls()[static_cast<std::size_t>(controlNumber)];
    if (!control)
        return;
    placeWidget(unit, mBlocks, *unit.GLMenus().at(pageIndex), left, top, controlNumber, pui);
}

void GlintarPanelBuilder::Selected(Glintar &unit, bool selected)
{
    UnitHost &host = unit.services().host();
    if (!selected) {
        if (unit.stateMachine().connection().interfaceStatus == 3)
            return;
        if (unit.menuContainer())
            unit.menuContainer()->setVisible(false);
        for (const QLatin1String item : UnitItems::kUnitTools)
            host.EnableToolItem(item, false);
        return;
    }

    if (unit.variant().simulated && unit.stateMachine().connection().interfaceStatus == 0)
        unit.BuildInterface();
    if (unit.stateMachine().connection().interfaceStatus != 1)
        return;

    if (unit.menuContainer())
        unit.menuContainer()->setVisible(true);
    if (MenuContainer *view = MenuContainer::of(unit))
        view->SelectMenu(unit.stateMachine().download().menuSelected);
    if (!unit.variant().simulated) {
        unit.stateMachine().ResumeRefresh();
        host.EnableToolItem(UnitItems::kSaveSettings, true);
        host.EnableToolItem(UnitItems::kLoadSettings, true);
    }
    if (unit.myOculet()) {
        host.EnableToolItem(UnitItems::kScreenSelect, true);
        unit.myOculet()->SpecialUpdateIndicator();
    } else {
        host.EnableToolItem(UnitItems::kScreenSelect, false);
    }
    host.EnableToolItem(UnitItems::kInfo, true);
}
