#include "device/Glintar.h"
#include "device/UnitItems.h"

#include "core/VorloCore.h"
#include "device/GLFrame.h"

#include <QUuid>
#include <nlohmann/json.hpp>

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

void Glintar::chooseVariant(const QString &productString, int productId)
{
    const auto is = [&](const char *text) {
        return productString.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    if (is("Glintar Enhanced")) {
        mHasWrenlet = true;
        mUSBCommVersion = kVariantEnhanced;
    } else if (is("Kinetis Bootloader")) {
        mUSBCommVersion = kVariantKBoot;
        mName = QStringLiteral("Kinetis Bootloader");
        mKboot = true;
    } else if (is("Glintar 2.0") && productId == 0x803) {
        mUSBCommVersion = kVariantGlintar20;
    } else if (is("Glintar 3.0")) {
        mUSBCommVersion = kVariantGlintar30;
    } else if (productId == 0x800 || productId == 0x810) {
        mUSBCommVersion = kVariantPid800;
    } else if (productId == 0x802) {
        mUSBCommVersion = kVariantPid802;
    } else {
        mUSBCommVersion = kVariantDefault;
    }
}

void Glintar::Startup()
{
    const auto keepAlive = weak_from_this().lock();

    if (mSimulated) {
        mUSBCommVersion = kVariantSimulated;
    } else {
        const QString product = myHID() ? myHID()->productString() : QString();
        const int pid = myHID() ? myHID()->productID() : -1;
        Log(VorloCore::kInfo,
            QStringLiteral("GL Start: ") + product + QStringLiteral(" pid: ") + QString::number(pid));
        chooseVariant(product, pid);
    }

    mLoadTimeStartTicks = currentTicks();

    // The panel is made hidden, to the right of the device list; Selected shows it later.
    mMenuContainer = services().panel().CreateMenuContainer(*this);
    if (mMenuContainer)
        mMenuContainer->setVisible(false);

    mInterfaceStatus = 0;

    switch (mUSBCommVersion) {
    case kVariantDefault:
    case kVariantPid802:
    case kVariantGlintar20:
        mCommPeriod = 4;
        break;
    case kVariantPid800:
    case kVariantEnhanced:
    case kVariantKBoot:
    case kVariantGlintar30:
        mCommPeriod = 2;
        break;
    default:
        break; // the simulated variant keeps its period of 1
    }
    mWaitCycleTimeOut = static_cast<qint64>(200.0 / static_cast<double>(mCommPeriod));

    if (mSimulated)
        return; // shown only; its panel is built when it is first selected

    if (mUSBCommVersion == kVariantKBoot) {
        // The module's bootloader is never opened here: its ticks go to KBootCommControl.
        mCommEnabled = true;
        return;
    }

    if (myHID() && myHID()->openConnection(this)) {
        mCommControlState = CommState::RequestWrenletHeader;
        mGlintarStatus = 0;
        mCommEnabled = true;
        return;
    }

    Log(myHID() ? myHID()->openFailureLevel() : VorloCore::kError,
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

    Log(VorloCore::kInfo, QStringLiteral("Closing connection to ") + mName);
    mCommEnabled = false;
    mGlintarStatus = 2;
    mInterfaceStatus = 3;
    mCommControlState = CommState::Closed;

    host.RemoveGLListItem(*this);

    if (!mSimulated && myHID())
        myHID()->Close();

    for (const QLatin1String item : UnitItems::kUnitTools)
        host.EnableToolItem(item, false);
    host.EnableMenuItem(UnitItems::kShowFramewick, false);
    host.EnableMenuItem(UnitItems::kOpenConsole, false);

    if (mMyOculet) {
        CompanionHost &companion = services().companion();
        if (companion.isLinkedDevice(*this))
            companion.QuitFramewick();
        host.SetScreenSelectCaption(QStringLiteral("Show Selection"));
    }

    if (mMenuContainer)
        mMenuContainer->close();
    if (mGetInfoWindow)
        mGetInfoWindow->close();
    if (mMyConsoleWindow)
        mMyConsoleWindow->close();

    FirmwareHost &firmware = services().firmware();
    if (!mSerialNumber.isEmpty() &&
        mSerialNumber.compare(firmware.targetSerialNumber(), Qt::CaseInsensitive) == 0) {
        // The unit under update stays listed: the updater decides what follows.
        firmware.LostCommunication();
    } else if (remove) {
        host.RemoveGlintar(*this);
    }
}

quint8 Glintar::CalculateChecksum(const QByteArray &packet)
{
    return GLFrame::CalculateChecksum(packet);
}

int Glintar::GetByte(int position, const QByteArray &packet, quint8 &value) const
{
    return GLFrame::GetByte(position, packet, value);
}

int Glintar::GetShort(int position, const QByteArray &packet, qint16 &value) const
{
    return GLFrame::GetShort(position, packet, value);
}

int Glintar::GetString(int position, const QByteArray &packet, QString &value) const
{
    return GLFrame::GetFrameText(position, packet, value);
}

void Glintar::BuildInterface()
{
    services().panel().BuildInterface(*this);
}

void Glintar::InterfaceBuilt()
{
    mInterfaceStatus = 1;
}

void Glintar::ResumeRefresh()
{
    mCommControlState = CommState::Refresh;
}

void Glintar::EnterFirmwareUpdate()
{
    mCommControlState = CommState::Firmware;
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

// --- the link and its queues ---------------------------------------------------------------------

const std::shared_ptr<GLHID> &Glintar::myHID() const
{
    return mLink.myHID();
}

void Glintar::SendGLMsg(int count, const QByteArray &message)
{
    mLink.SendGLMsg(count, message);
}

bool Glintar::PopMsgQueue()
{
    return mLink.PopMsgQueue();
}

bool Glintar::HIDManager()
{
    return mLink.HIDManager();
}

void Glintar::ReceiveData(const QByteArray &packet)
{
    mLink.ReceiveData(packet);
}

const QList<QByteArray> &Glintar::messageQueue() const
{
    return mLink.messageQueue();
}

void Glintar::ClearMsgQueue()
{
    mLink.ClearMsgQueue();
}

bool Glintar::PopUserSetCntlQueue()
{
    return mLink.PopUserSetCntlQueue();
}

void Glintar::QueueUserSetControl(const QByteArray &entry)
{
    mLink.QueueUserSetControl(entry);
}

const QList<QByteArray> &Glintar::userSetControlQueue() const
{
    return mLink.userSetControlQueue();
}

void Glintar::RemoveUserSetControls(const std::function<bool(const QByteArray &)> &drop)
{
    mLink.RemoveUserSetControls(drop);
}

void Glintar::ClearUserSetCntlQueue()
{
    mLink.ClearUserSetCntlQueue();
}

void Glintar::RequestRemovalWhenSent()
{
    mLink.RequestRemovalWhenSent(services().clock().ticks());
}

bool Glintar::removalDue() const
{
    return mLink.removalDue(services().clock().ticks());
}

bool Glintar::removalRequested() const
{
    return mLink.removalRequested();
}

void Glintar::RemovalDone()
{
    mLink.RemovalDone();
}

// --- description JSON, menu cache, settings and simulator files -----------------------------------

nlohmann::ordered_json Glintar::JSON() const
{
    return mFiles.JSON();
}

bool Glintar::setJSON(const nlohmann::json &description)
{
    return mFiles.setJSON(description);
}

bool Glintar::MenuCacheRead(const QString &file, bool flag)
{
    return mFiles.MenuCacheRead(file, flag);
}

void Glintar::MenuCacheReject(const QString &file)
{
    mFiles.MenuCacheReject(file);
}

bool Glintar::MenuCacheWrite(const QString &file)
{
    return mFiles.MenuCacheWrite(file);
}

void Glintar::SettingsLoad()
{
    mFiles.SettingsLoad();
}

void Glintar::SettingsSave()
{
    mFiles.SettingsSave();
}

bool Glintar::SimulatorLoad(const QString &file, bool flag, QString *reason)
{
    return mFiles.SimulatorLoad(file, flag, reason);
}

bool Glintar::SimulatorSave(const QString &file)
{
    return mFiles.SimulatorSave(file);
}

// --- connection state machine and reply parser -----------------------------------------------------

void Glintar::GLCommControl()
{
    mStateMachine.GLCommControl();
}

void Glintar::KBootCommControl()
{
    mStateMachine.KBootCommControl();
}

int Glintar::GetLastCntlNum() const
{
    return mStateMachine.GetLastCntlNum();
}

bool Glintar::GetNextCntlNum(int start)
{
    return mStateMachine.GetNextCntlNum(start);
}

int Glintar::GetNextMenuRefreshIndex(int index, const QList<qint64> &controlNumbers) const
{
    return mStateMachine.GetNextMenuRefreshIndex(index, controlNumbers);
}

void Glintar::WaitUntilTryingTo(CommState state)
{
    mStateMachine.WaitUntilTryingTo(state);
}

bool Glintar::ParseIncoming(quint8 type, const QByteArray &packet)
{
    return mStateMachine.ParseIncoming(type, packet);
}

bool Glintar::wrenletMessageHandler(const QByteArray &packet)
{
    return mStateMachine.wrenletMessageHandler(packet);
}

QString Glintar::menuCacheFile() const
{
    return mStateMachine.menuCacheFile();
}
