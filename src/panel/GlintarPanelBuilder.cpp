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
template <class W> GLControlContainer *make(const Blocks::BlockServices &blocks)
{
    if constexpr (std::is_constructible_v<W, QWidget *, const Blocks::BlockServices &>)
        return new W(nullptr, blocks);
    else
        return new W;
}

template <class W> Placing fixed(const Blocks::BlockServices &blocks, int w, int h, int advance)
{
    return {make<W>(blocks), Size::Fixed, w, h, advance, false};
}

template <class W> Placing own(const Blocks::BlockServices &blocks)
{
    return {make<W>(blocks), Size::Own, 0, 0, 0, true};
}

// The widget class for a presentation code; no widget for codes outside the table (and 12).
Placing makeWidget(const Glintar &unit, const GLControl &control, qint64 pui,
                   const Blocks::BlockServices &blocks)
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

    qint64 pageIndex = 0;
    for (const GLMenuPtr &menu : std::as_const(unit.GLMenus())) {
        if (pageIndex >= kMaxMenus) {
            // A menu number is one byte: further menus could not be told apart.
            Log(VorloCore::kError,
                QStringLiteral("BuildInterface() more than 256 menus, the rest skipped for ") +
                    unitText(unit));
            break;
        }
        qint64 left = 0;
        qint64 top = 0;
        auto *page = new QWidget;
        pages->addWidget(page);
        if (!menu) {
            // Keeps page k for menu k.
            ++pageIndex;
            continue;
        }
        auto *content = qobject_cast<MenuContent *>(menu->content.object());
        if (!content) {
            content = new MenuContent;
            menu->content = content;
        }
        content->setParent(page);
        content->setGeometry(0, GLMenu::kPageTopParked, content->width(), content->height());
        content->show();

        for (const qint64 entry : std::as_const(menu->controlNumbers)) {
            switch (entry) {
            case kNewRow:
                top += kRowHeight;
                left = 0;
                continue;
            case kNarrowGap:
                left += 40;
                continue;
            case kMediumGap:
                left += 80;
                continue;
            case kWideGap:
                left += 172;
                continue;
            default:
                break;
            }
            if (entry < 0 || entry >= kGLControlCount) {
                Log(VorloCore::kError, QStringLiteral("BuildInterface() control number out of range ") +
                                           QString::number(entry) + QLatin1Char(' ') + unitText(unit));
                continue;
            }
            const GLControlPtr control = unit.GLControls()[static_cast<std::size_t>(entry)];
            if (!control) {
                Log(VorloCore::kError, QStringLiteral("BuildInterface() No control def for ") +
                                           QString::number(entry) + QLatin1Char(' ') + unitText(unit));
                continue;
            }
            BuildInterfaceControl(unit, left, top, pageIndex, entry, control->controlPUI);
            menu->controls.append(control);
        }
        ++pageIndex;
        if (unit.variant().simulated) {
            menu->dirty = false;
            menu->setContentTop(GLMenu::kPageTopShown);
        }
    }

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
    GLMenu &menu = *unit.GLMenus().at(pageIndex);

    if (pui == 12) {
        // Shares the first widget of control n - 1 (wherever it was placed), so replies for
        // either control refresh it. Nothing to share without such a widget.
        const GLControlPtr previous =
            controlNumber > 0 ? unit.GLControls()[static_cast<std::size_t>(controlNumber - 1)] : nullptr;
        if (!previous || previous->controlInstances.isEmpty() || !previous->controlInstances.first()) {
            Log(VorloCore::kError, QStringLiteral("BuildInterface() no widget to share for ") +
                                       QString::number(controlNumber) + QLatin1Char(' ') + unitText(unit));
            return;
        }
        control->controlInstances.append(previous->controlInstances.first());
        return;
    }

    Placing placing = makeWidget(unit, *control, pui, mBlocks);
    GLControlContainer *widget = placing.widget;
    if (!widget)
        return;
    widget->setOwner(unit.weak_from_this());
    widget->controlNumber = controlNumber;

    auto *content = qobject_cast<MenuContent *>(menu.content.object());
    const int width = placing.size == Size::Own ? widget->width() : placing.width;
    const int height = placing.size == Size::Fixed ? placing.height : widget->height();
    widget->setParent(content);
    widget->setGeometry(static_cast<int>(left), static_cast<int>(top), width, height);
    widget->show();
    widget->Event_Open();

    left += placing.ownPlusGap ? widget->width() + 8 : placing.advance;
    menu.controlContainers.append(widget->ref());
    control->controlInstances.append(widget->ref());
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
