#pragma once
// Recording stand-ins for the layers above the device link, a capture of the log, and helpers to
// plug emulated units in and step them. Installed for the life of one StateFixture.

#include "core/VorloCore.h"
#include "device/CompanionHost.h"
#include "device/FirmwareHost.h"
#include "device/GLHID.h"
#include "device/Glintar.h"
#include "device/PanelBuilder.h"
#include "device/UnitClock.h"
#include "device/UnitHost.h"
#include "device/UnitOculet.h"
#include "device/UnitPanel.h"
#include "device/UnitWindow.h"
#include "device/model/GLControlView.h"
#include "support/EmulatedHidBackend.h"
#include "support/LogCapture.h"
#include "support/TestUnitContext.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace StateTest {

class Host : public UnitHost {
public:
    QStringList calls;
    QList<std::shared_ptr<Glintar>> registry;
    QString cache;

    void RemoveGlintar(Glintar &unit) override
    {
        calls << QStringLiteral("RemoveGlintar");
        const QString id = unit.id();
        for (auto i = registry.size() - 1; i >= 0; --i)
            if (registry.at(i)->id() == id)
                registry.removeAt(i);
    }
    void UpdateGLList() override { calls << QStringLiteral("UpdateGLList"); }
    void UpdateGLListItem(Glintar &) override { calls << QStringLiteral("UpdateGLListItem"); }
    QString cacheFolder() const override { return cache; }
    [[nodiscard]] bool listed(const Glintar &unit) const
    {
        for (const auto &u : registry)
            if (u->id() == unit.id())
                return true;
        return false;
    }
};

class PanelView : public UnitPanel {
public:
    bool tabsVisible = false;
    bool enabled = false;
    int closes = 0;
    void close() override { ++closes; }
    void setEnabled(bool on) override { enabled = on; }
    bool menuTabPanelVisible() const override { return tabsVisible; }
};

class Panel : public PanelBuilder {
public:
    int builds = 0;
    std::shared_ptr<PanelView> last;
    std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &) override
    {
        last = std::make_shared<PanelView>();
        return last;
    }
    void BuildInterface(Glintar &unit) override
    {
        ++builds;
        unit.interfaceStatus = 1;
    }
};

class Firmware : public FirmwareHost {
public:
    QString target;
    int state = 0;
    QStringList calls;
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

class Oculet : public UnitOculet {
public:
    QList<QByteArray> blocks;
    void ReceiveControlBlock(const QByteArray &block) override { blocks << block; }
};

class Companion : public CompanionHost {
public:
    QList<std::shared_ptr<Oculet>> oculets;
    QByteArray pending; // what the listening socket holds
    QList<QByteArray> received;
    std::shared_ptr<UnitOculet> CreateOculet(Glintar &) override
    {
        oculets << std::make_shared<Oculet>();
        return oculets.last();
    }
    QByteArray readListener() override { return std::exchange(pending, QByteArray()); }
    void ReceiveOculetMsg(const QByteArray &data) override { received << data; }
};

class Console : public UnitConsole {
public:
    QList<QByteArray> packets;
    void close() override {}
    void ReceiveData(const QByteArray &packet) override { packets << packet; }
};

class Clock : public UnitClock {
public:
    qint64 now = 0;
    qint64 ticks() const override { return now; }
};

// A widget double: counts its redraws.
class CountingView : public QObject, public GLControlView {
public:
    int updates = 0;
    void UpdateDisplay() override { ++updates; }
};

class StateFixture {
public:
    Host host;
    Panel panel;
    Firmware firmware;
    Companion companion;
    Clock clock;
    QStringList log;
    std::shared_ptr<GlintarTest::EmulatedHidBackend> backend =
        std::make_shared<GlintarTest::EmulatedHidBackend>();

    StateFixture() = default;
    StateFixture(const StateFixture &) = delete;
    StateFixture &operator=(const StateFixture &) = delete;

    // A unit with no HID link, as the parser tests use it (never stepped).
    std::shared_ptr<Glintar> bareUnit()
    {
        auto unit = Glintar::create(mServices, nullptr);
        host.registry.append(unit);
        return unit;
    }

    // Plugs an emulated unit in and does what discovery does: a link on its description, a new
    // listed unit on the link, Startup.
    std::shared_ptr<Glintar> plugIn(const GlintarTest::UnitDescription &description,
                                    std::shared_ptr<GlintarTest::UnitEmulator> *emulated = nullptr)
    {
        auto unit = backend->addUnit(description);
        if (emulated)
            *emulated = unit;
        for (const auto &info : backend->enumerate()) {
            if (info.path != unit->path())
                continue;
            auto glintar = Glintar::create(mServices, std::make_shared<GLHID>(info, backend));
            host.registry.append(glintar);
            glintar->Startup();
            return glintar;
        }
        return nullptr;
    }

    // Steps the unit until done() holds; returns the steps taken, or -1 after maxSteps.
    static int stepUntil(Glintar &unit, const std::function<bool()> &done, int maxSteps = 200000)
    {
        for (int i = 1; i <= maxSteps; ++i) {
            unit.GLCommControl();
            if (done())
                return i;
        }
        return -1;
    }
    static int stepUntilState(Glintar &unit, CommState state, int maxSteps = 200000)
    {
        return stepUntil(
            unit, [&] { return unit.commControlState == state; }, maxSteps);
    }

    [[nodiscard]] bool logged(const QString &tagged) const { return log.contains(tagged); }
    // The services the fixture's units are created with.
    [[nodiscard]] UnitContext &services() { return mServices; }
    [[nodiscard]] int count(const QString &tagged) const { return static_cast<int>(log.count(tagged)); }
    [[nodiscard]] bool loggedStart(const QString &prefix) const
    {
        for (const QString &l : log)
            if (l.startsWith(prefix))
                return true;
        return false;
    }

private:
    // Last, so the stand-ins and the log exist before they are put in and the sink and services
    // are taken out again before any member goes.
    GlintarTest::TestUnitContext mServices{host, panel, firmware, companion, clock};
    GlintarTest::LogCapture mLogCapture{log};
};

// The requests a unit saw, one text per frame: the type and payload in hex without the length
// byte and the checksum ("1805", "8040"); set-value and set-string bodies are cut to 4 bytes.
inline QStringList wire(const GlintarTest::UnitEmulator &unit)
{
    QStringList out;
    for (const QByteArray &frame : unit.frameLog()) {
        if (frame.size() < 3)
            continue;
        QByteArray body = frame.mid(1, quint8(frame.at(0)) - 2);
        if (!body.isEmpty() && (quint8(body.at(0)) == 0x1A || quint8(body.at(0)) == 0x1D))
            body = body.left(4);
        out << QString::fromLatin1(body.toHex());
    }
    return out;
}

// A report as the HID read delivers it: the frame, then zeros to 64 bytes.
inline QByteArray report(const QByteArray &frame)
{
    QByteArray r = frame;
    if (r.size() < 64)
        r.append(QByteArray(64 - r.size(), '\0'));
    return r;
}

} // namespace StateTest
