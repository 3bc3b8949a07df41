#include "device/Glintar.h"
#include "device/GLReply.h"
#include "device/UnitItems.h"

#include "core/VorloCore.h"

#include <QUuid>

using VorloCore::Log;

std::shared_ptr<Glintar> Glintar::create(const UnitContext &services, std::shared_ptr<GLHID> hid)
{
    return std::make_shared<Glintar>(services, std::move(hid));
}

Glintar::Glintar(const UnitContext &services, std::shared_ptr<GLHID> hid)
    : mServices(&services), mId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      mLink(*this, std::move(hid)), mStateMachine(*this), mFiles(*this)
{
}

// Freeing a unit closes nothing: Close does that, and the references it drops (panel, windows,
// link) close themselves as their owners see fit.
Glintar::~Glintar() = default;

qint64 Glintar::currentTicks() const
{
    return services().clock().ticks();
}

namespace {

// The step period of a protocol variant, in polling ticks; the simulated variant keeps its own.
qint64 commPeriodFor(qint64 version, qint64 current)
{
    switch (version) {
    case GlintarVariant::kVariantDefault:
    case GlintarVariant::kVariantPid802:
    case GlintarVariant::kVariantGlintar20:
        return 4;
    case GlintarVariant::kVariantPid800:
    case GlintarVariant::kVariantEnhanced:
    case GlintarVariant::kVariantKBoot:
    case GlintarVariant::kVariantGlintar30:
        return 2;
    default:
        return current;
    }
}

} // namespace

void Glintar::chooseVariant(const QString &productString, int productId)
{
    const auto is = [&](const char *text) {
        return productString.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    if (is("Glintar Enhanced")) {
        mVariant.hasWrenlet = true;
        mVariant.USBCommVersion = GlintarVariant::kVariantEnhanced;
    } else if (is("Kinetis Bootloader")) {
        mVariant.USBCommVersion = GlintarVariant::kVariantKBoot;
        mIdentity.name = QStringLiteral("Kinetis Bootloader");
        mVariant.kboot = true;
    } else if (is("Glintar 2.0") && productId == 0x803) {
        mVariant.USBCommVersion = GlintarVariant::kVariantGlintar20;
    } else if (is("Glintar 3.0")) {
        mVariant.USBCommVersion = GlintarVariant::kVariantGlintar30;
    } else if (productId == 0x800 || productId == 0x810) {
        mVariant.USBCommVersion = GlintarVariant::kVariantPid800;
    } else if (productId == 0x802) {
        mVariant.USBCommVersion = GlintarVariant::kVariantPid802;
    } else {
        mVariant.USBCommVersion = GlintarVariant::kVariantDefault;
    }
}

void Glintar::HeaderReceived(const GLReply::Header &reply)
{
    mIdentity.modelNumber = reply.modelNumber;
    mIdentity.modelName = reply.modelName;
    mIdentity.name = reply.name;
}

void Glintar::VersionReceived(const GLReply::Version &reply)
{
    mIdentity.swVersion = reply.swVersion;
    mIdentity.hwVersion = reply.hwVersion;
    mIdentity.serialNumber = reply.serialNumber;
    mIdentity.kernelFast = reply.fourth;
}

void Glintar::ModuleHeaderReceived(const GLReply::ModuleHeader &reply)
{
    mIdentity.wrenletSerialNumber = reply.serialNumber;
    mIdentity.wrenletSWVersion = reply.swVersion;
    mIdentity.wrenletHWVersion = reply.hwVersion;
}

void Glintar::KernelHeaderReceived(const GLReply::KernelHeader &reply)
{
    mIdentity.kernelVersion = reply.kernelVersion;
    mIdentity.hwVersion = reply.hwVersion;
    mIdentity.serialNumber = reply.serialNumber;
    mIdentity.modelNumber = QStringLiteral("Kernel");
    mIdentity.modelName = reply.kernelVersion;
    mIdentity.name = QStringLiteral("Glintar in Kernel");
    mVariant.inKernel = true;
}

void Glintar::Startup()
{
    const auto keepAlive = weak_from_this().lock();

    if (mVariant.simulated) {
        mVariant.USBCommVersion = GlintarVariant::kVariantSimulated;
    } else {
        const QString product = mLink.myHID() ? mLink.myHID()->productString() : QString();
        const int pid = mLink.myHID() ? mLink.myHID()->productID() : -1;
        Log(VorloCore::kInfo,
            QStringLiteral("GL Start: ") + product + QStringLiteral(" pid: ") + QString::number(pid));
        chooseVariant(product, pid);
    }

    mStateMachine.LoadStarts(currentTicks());

    // The panel is made hidden, to the right of the device list; Selected shows it later.
    mMenuContainer = services().panel().CreateMenuContainer(*this);
    if (mMenuContainer)
        mMenuContainer->setVisible(false);

    mStateMachine.SetTiming(commPeriodFor(mVariant.USBCommVersion, mStateMachine.connection().commPeriod));

    if (mVariant.simulated)
        return; // shown only; its panel is built when it is first selected

    if (mVariant.USBCommVersion == GlintarVariant::kVariantKBoot) {
        // The module's bootloader is never opened here: its ticks go to KBootCommControl.
        mStateMachine.Enable();
        return;
    }

    if (mLink.myHID() && mLink.myHID()->openConnection(this)) {
        mStateMachine.LinkOpened();
        return;
    }

    Log(mLink.myHID() ? mLink.myHID()->openFailureLevel() : VorloCore::kError,
        QStringLiteral("Glintar.Startup(): Open Hid Connection Failed"));
    // The hidden panel made above would otherwise stay behind in the main window.
    if (mMenuContainer)
        mMenuContainer->close();
    services().host().RemoveGlintar(*this);
}

void Glintar::Close(bool remove)
{
    const auto keepAlive = weak_from_this().lock();
    UnitHost &host = services().host();

    Log(VorloCore::kInfo, QStringLiteral("Closing connection to ") + mIdentity.name);
    mStateMachine.Close();

    host.RemoveGLListItem(*this);

    if (!mVariant.simulated && mLink.myHID())
        mLink.myHID()->Close();

    for (const QLatin1String item : UnitItems::kUnitTools)
        host.EnableToolItem(item, false);
    host.EnableMenuItem(UnitItems::kShowFramewick, false);
    host.EnableMenuItem(UnitItems::kOpenConsole, false);

    if (mMyOculet) {
        // The captions first: stopping the companion may end its link at once (a restart that
        // waits is called off), and the link's own leaving captions must be the last word.
        host.SetScreenSelectCaption(QStringLiteral("Show Selection"));
        CompanionHost &companion = services().companion();
        if (companion.isLinkedDevice(*this))
            companion.QuitFramewick();
    }

    if (mMenuContainer)
        mMenuContainer->close();
    if (mGetInfoWindow)
        mGetInfoWindow->close();
    if (mMyConsoleWindow)
        mMyConsoleWindow->close();

    FirmwareHost &firmware = services().firmware();
    if (!mIdentity.serialNumber.isEmpty() &&
        mIdentity.serialNumber.compare(firmware.targetSerialNumber(), Qt::CaseInsensitive) == 0) {
        // The unit under update stays listed: the updater decides what follows.
        firmware.LostCommunication();
    } else if (remove) {
        host.RemoveGlintar(*this);
    }
}

void Glintar::ReplacePanel()
{
    if (mMenuContainer)
        mMenuContainer->close();
    mMenuContainer = services().panel().CreateMenuContainer(*this);
    if (mMenuContainer)
        mMenuContainer->setVisible(false);
}

void Glintar::BuildInterface()
{
    services().panel().BuildInterface(*this);
}

void Glintar::Selected(bool selected)
{
    services().panel().Selected(*this, selected);
}

void Glintar::GetInfo()
{
    mGetInfoWindow = services().windows().GetInfo(*this);
}

void Glintar::GetUpdates()
{
    services().windows().GetUpdates();
}

void Glintar::OpenConsole()
{
    mMyConsoleWindow = services().windows().OpenConsole(*this);
}

void Glintar::OpenRenameWindow()
{
    services().windows().OpenRenameWindow(*this);
}
