#pragma once
// Recording stand-ins for the layers above the device link (application and main window, panel
// builder, firmware updater, companion link, windows, clock) and a capture of the log, installed
// together by LinkFixture. The host keeps a registry of units the way the application does, so
// a unit that removes itself really loses its last owning reference.

#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "device/UnitHost.h"
#include "support/LogCapture.h"
#include "support/ScopedUnitServices.h"

#include <QStringList>
#include <memory>

namespace LinkTest {

class RecordingHost : public UnitHost {
public:
    QStringList calls;
    QList<std::shared_ptr<Glintar>> registry;
    QString cache;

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
    void UpdateGLListItem(Glintar &) override { calls << QStringLiteral("UpdateGLListItem"); }
    void RemoveGLListItem(Glintar &) override { calls << QStringLiteral("RemoveGLListItem"); }
    void EnableToolItem(const QString &name, bool enabled) override
    {
        calls << QStringLiteral("EnableToolItem %1 %2")
                     .arg(name, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void EnableMenuItem(const QString &name, bool enabled) override
    {
        calls << QStringLiteral("EnableMenuItem %1 %2")
                     .arg(name, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void SetScreenSelectCaption(const QString &caption) override
    {
        calls << QStringLiteral("SetScreenSelectCaption ") + caption;
    }
    QString cacheFolder() const override { return cache; }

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
    void close() override { ++closes; }
    void setVisible(bool v) override { visible = v; }
};

class RecordingPanelBuilder : public PanelBuilder {
public:
    std::shared_ptr<RecordingPanelView> lastPanel;
    int builds = 0;
    std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &) override
    {
        lastPanel = std::make_shared<RecordingPanelView>();
        return lastPanel;
    }
    void BuildInterface(Glintar &) override { ++builds; }
};

class RecordingFirmware : public FirmwareHost {
public:
    QString target;
    int lostCommunication = 0;
    QString targetSerialNumber() const override { return target; }
    void LostCommunication() override { ++lostCommunication; }
};

class RecordingCompanion : public CompanionHost {
public:
    bool linked = false;
    int quits = 0;
    bool isLinkedDevice(const Glintar &) const override { return linked; }
    void QuitFramewick() override { ++quits; }
};

class RecordingWindow : public UnitConsole {
public:
    int closes = 0;
    void close() override { ++closes; }
    void ReceiveData(const QByteArray &) override {}
};

class RecordingOculet : public UnitOculet {
public:
    void ReceiveControlBlock(const QByteArray &) override {}
};

class ManualClock : public UnitClock {
public:
    qint64 now = 0;
    qint64 ticks() const override { return now; }
};

// Installs every double for the life of the fixture and captures the tagged log lines
// ("_ERR: PopMsgQueue(): USB Write Error!").
class LinkFixture {
public:
    RecordingHost host;
    RecordingPanelBuilder panel;
    RecordingFirmware firmware;
    RecordingCompanion companion;
    ManualClock clock;
    QStringList log;

    LinkFixture() = default;
    LinkFixture(const LinkFixture &) = delete;
    LinkFixture &operator=(const LinkFixture &) = delete;

    // A listed unit on its link, as discovery makes it (not yet started).
    std::shared_ptr<Glintar> addUnit(std::shared_ptr<GLHID> hid)
    {
        auto unit = Glintar::create(std::move(hid));
        host.registry.append(unit);
        return unit;
    }
    [[nodiscard]] bool logged(const QString &tagged) const { return log.contains(tagged); }

private:
    // Last, so the stand-ins and the log exist before they are put in and the sink and services
    // are taken out again before any member goes.
    GlintarTest::ScopedUnitServices mServices{host, panel, firmware, companion, clock};
    GlintarTest::LogCapture mLogCapture{log};
};

} // namespace LinkTest
