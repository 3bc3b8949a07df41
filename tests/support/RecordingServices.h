#pragma once
// Recording stand-ins for the services above the device link (application and main window, panel
// builder and panel, firmware updater, companion link and Oculet, console window, clock), shared
// by the device tests. The host keeps a registry of units the way the application does, so a unit
// that removes itself really loses its last owning reference. Header-only.

#include "device/CompanionHost.h"
#include "device/FirmwareHost.h"
#include "device/Glintar.h"
#include "device/PanelBuilder.h"
#include "device/UnitClock.h"
#include "device/UnitHost.h"
#include "device/UnitOculet.h"
#include "device/UnitPanel.h"
#include "device/UnitWindow.h"
#include "support/UnitSetup.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <utility>

namespace GlintarTest {

class RecordingHost : public UnitHost {
public:
    QStringList calls;
    QList<std::shared_ptr<Glintar>> registry;
    QString cache;
    // The tool items on their own: the last enabled state per item, and "Name=1" / "Name=0" in
    // call order.
    QMap<QString, bool> toolItems;
    QStringList toolCalls;
    int rowRepaints = 0;
    const Glintar *selected = nullptr; // what isSelected answers for
    // What the show-or-hide tool button and File item read now (empty: never set).
    QString toolCaption;
    QString menuText;

    void RemoveGlintar(Glintar &unit) override
    {
        calls << QStringLiteral("RemoveGlintar");
        const QString id = unit.id();
        // Like the application: scan from the end, drop every entry with the id.
        for (auto i = registry.size() - 1; i >= 0; --i)
            if (registry.at(i)->id() == id)
                registry.removeAt(i);
    }
    void UpdateGLList() override { calls << QStringLiteral("UpdateGLList"); }
    void UpdateGLListItem(Glintar &) override
    {
        calls << QStringLiteral("UpdateGLListItem");
        ++rowRepaints;
    }
    void RemoveGLListItem(Glintar &) override { calls << QStringLiteral("RemoveGLListItem"); }
    void EnableToolItem(const QString &name, bool enabled) override
    {
        calls << QStringLiteral("EnableToolItem %1 %2")
                     .arg(name, enabled ? QStringLiteral("true") : QStringLiteral("false"));
        toolItems[name] = enabled;
        toolCalls << name + (enabled ? QStringLiteral("=1") : QStringLiteral("=0"));
    }
    void EnableMenuItem(const QString &name, bool enabled) override
    {
        calls << QStringLiteral("EnableMenuItem %1 %2")
                     .arg(name, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void SetScreenSelectCaption(const QString &caption) override
    {
        calls << QStringLiteral("SetScreenSelectCaption ") + caption;
        toolCaption = caption;
        menuText = caption;
    }
    void SetScreenSelectToolCaption(const QString &caption) override
    {
        calls << QStringLiteral("SetScreenSelectToolCaption ") + caption;
        toolCaption = caption;
    }
    void SetShowFramewickMenuText(const QString &text) override
    {
        calls << QStringLiteral("SetShowFramewickMenuText ") + text;
        menuText = text;
    }
    void ShowSelectionPreferences() override { calls << QStringLiteral("ShowSelectionPreferences"); }
    QString cacheFolder() const override { return cache; }
    bool isSelected(const Glintar &unit) const override { return selected == &unit; }

    [[nodiscard]] bool listed(const Glintar &unit) const
    {
        for (const auto &u : registry)
            if (u->id() == unit.id())
                return true;
        return false;
    }
};

class RecordingPanelView : public UnitPanel {
public:
    int closes = 0;
    bool visible = true;
    bool enabled = false;
    bool tabsVisible = false; // what menuTabPanelVisible answers
    QStringList notices;      // every notice shown, in order; an empty one took it away
    void close() override { ++closes; }
    void setVisible(bool v) override { visible = v; }
    void setEnabled(bool on) override { enabled = on; }
    bool menuTabPanelVisible() const override { return tabsVisible; }
    void showNotice(const QString &text) override { notices << text; }
};

// Makes and builds no panel: a unit without one.
class NoPanel final : public PanelBuilder {
public:
    std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &) override { return nullptr; }
    void BuildInterface(Glintar &) override {}
    void Selected(Glintar &, bool) override {}
};

// Makes a recording view per unit; BuildInterface counts and marks the panel built, as the
// real builder does.
class RecordingPanelBuilder : public PanelBuilder {
public:
    int builds = 0;
    std::shared_ptr<RecordingPanelView> last;
    std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &) override
    {
        last = std::make_shared<RecordingPanelView>();
        return last;
    }
    void BuildInterface(Glintar &unit) override
    {
        ++builds;
        GlintarTest::setUp(
            unit, [&](GlintarStateMachine::Connection &connection) { connection.interfaceStatus = 1; });
    }
    void Selected(Glintar &, bool) override {}
};

class RecordingFirmware : public FirmwareHost {
public:
    QString target;
    int state = 0;
    QStringList calls;
    int lostCommunication = 0;
    // What the updater does on the go-kernel / go-boot acknowledgement: close and remove the unit.
    bool closeOnGoAck = false;

    QString targetSerialNumber() const override { return target; }
    int updateState() const override { return state; }
    void Init(Glintar &, const QString &file) override { calls << QStringLiteral("Init ") + file; }
    void Manager(Glintar &) override { calls << QStringLiteral("Manager"); }
    void KBootReady(Glintar &) override { calls << QStringLiteral("KBootReady"); }
    void SRecordAckReceived(Glintar &, quint8 status) override
    {
        calls << QStringLiteral("SRecordAckReceived %1").arg(status);
    }
    void GoKernelAckReceived(Glintar &unit) override { goAck(unit, QStringLiteral("GoKernelAckReceived")); }
    void GoKBootAckReceived(Glintar &unit) override { goAck(unit, QStringLiteral("GoKBootAckReceived")); }
    void ResetAckReceived(Glintar &) override { calls << QStringLiteral("ResetAckReceived"); }
    void EraseAckReceived(Glintar &) override { calls << QStringLiteral("EraseAckReceived"); }
    void TargetReacquired(Glintar &) override { calls << QStringLiteral("TargetReacquired"); }
    void LostCommunication() override { ++lostCommunication; }
    void SetProgressText(const QString &text) override { calls << QStringLiteral("SetProgressText ") + text; }

private:
    void goAck(Glintar &unit, const QString &call)
    {
        calls << call;
        if (closeOnGoAck) {
            unit.Close(false);
            unit.services().host().RemoveGlintar(unit);
        }
    }
};

// A selection link that records the control blocks it is handed and what the widgets ask of it,
// and answers with a report the test sets. Like the real link it redraws the indicator
// registered last, and forgets a deleted one.
class RecordingOculet : public UnitOculet {
public:
    QList<QByteArray> blocks;
    int indicatorRedraws = 0;
    SelectionReport report;
    QByteArray reportBlock; // what lastReportBlock gives
    QStringList selections; // SendSelection calls, "left,right,top,bottom,aspect"

    void ReceiveControlBlock(const QByteArray &block) override { blocks << block; }
    void SpecialUpdateIndicator() override
    {
        ++indicatorRedraws;
        if (SelectionIndicatorView *view = indicator())
            view->SpecialUpdateDisplay();
    }
    void setIndicator(QObject *object, SelectionIndicatorView *view) override
    {
        mIndicatorObject = object;
        mIndicatorView = view;
    }
    SelectionIndicatorView *indicator() const override { return mIndicatorObject ? mIndicatorView : nullptr; }
    SelectionReport lastReport() const override { return report; }
    QByteArray lastReportBlock() const override { return reportBlock; }
    void SendSelection(qint64 left, qint64 right, qint64 top, qint64 bottom, qint64 aspect) override
    {
        selections << QStringLiteral("%1,%2,%3,%4,%5").arg(left).arg(right).arg(top).arg(bottom).arg(aspect);
    }

private:
    QPointer<QObject> mIndicatorObject;
    SelectionIndicatorView *mIndicatorView = nullptr;
};

class RecordingCompanion : public CompanionHost {
public:
    bool linked = false;
    int quits = 0;
    QList<std::shared_ptr<RecordingOculet>> oculets;
    QByteArray pending; // what the listening socket holds
    QList<QByteArray> received;
    bool isLinkedDevice(const Glintar &) const override { return linked; }
    void QuitFramewick() override { ++quits; }
    std::shared_ptr<UnitOculet> CreateOculet(Glintar &) override
    {
        oculets << std::make_shared<RecordingOculet>();
        return oculets.last();
    }
    QByteArray readListener() override { return std::exchange(pending, QByteArray()); }
    void ReceiveOculetMsg(const QByteArray &data) override { received << data; }
};

class RecordingConsole : public UnitConsole {
public:
    int closes = 0;
    QList<QByteArray> packets;
    void close() override { ++closes; }
    void ReceiveData(const QByteArray &packet) override { packets << packet; }
};

class ManualClock : public UnitClock {
public:
    explicit ManualClock(qint64 start = 0) : now(start) {}
    qint64 now;
    qint64 ticks() const override { return now; }
};

} // namespace GlintarTest
