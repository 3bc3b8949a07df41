#include "device/UnitHost.h"

#include "core/VorloCore.h"

#include <QElapsedTimer>

void UnitHost::ShowSelectionPreferences()
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("No preferences window to show the Selection page."));
}

qint64 UnitClock::ticks() const
{
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed() * 60 / 1000;
}

namespace UnitServices {
namespace {
template <typename T> struct Slot {
    T fallback;
    T *installed = nullptr;
    T &get() { return installed ? *installed : fallback; }
};
Slot<UnitHost> &hostSlot()
{
    static Slot<UnitHost> s;
    return s;
}
Slot<PanelBuilder> &panelSlot()
{
    static Slot<PanelBuilder> s;
    return s;
}
Slot<FirmwareHost> &firmwareSlot()
{
    static Slot<FirmwareHost> s;
    return s;
}
Slot<CompanionHost> &companionSlot()
{
    static Slot<CompanionHost> s;
    return s;
}
Slot<WindowHost> &windowsSlot()
{
    static Slot<WindowHost> s;
    return s;
}
Slot<UnitClock> &clockSlot()
{
    static Slot<UnitClock> s;
    return s;
}
} // namespace

UnitHost &host()
{
    return hostSlot().get();
}
void setHost(UnitHost *host)
{
    hostSlot().installed = host;
}
PanelBuilder &panel()
{
    return panelSlot().get();
}
void setPanel(PanelBuilder *panel)
{
    panelSlot().installed = panel;
}
FirmwareHost &firmware()
{
    return firmwareSlot().get();
}
void setFirmware(FirmwareHost *firmware)
{
    firmwareSlot().installed = firmware;
}
CompanionHost &companion()
{
    return companionSlot().get();
}
void setCompanion(CompanionHost *companion)
{
    companionSlot().installed = companion;
}
WindowHost &windows()
{
    return windowsSlot().get();
}
void setWindows(WindowHost *windows)
{
    windowsSlot().installed = windows;
}
UnitClock &clock()
{
    return clockSlot().get();
}
void setClock(UnitClock *clock)
{
    clockSlot().installed = clock;
}

} // namespace UnitServices
