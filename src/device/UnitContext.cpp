#include "device/UnitContext.h"

#include "core/VorloCore.h"

#include <QSet>

// The stand-ins a unit without a service uses. A named namespace: the defaults' struct below holds
// them, and a member type from an unnamed namespace would tie it to this one file (gcc's
// -Wsubobject-linkage in a unity batch).
namespace UnitContextDefaults {

// Says once, at level 2, that a service is missing: the user's action did nothing, and the log
// tells why.
class MissingNote {
public:
    void say(const QString &text)
    {
        if (mSaid.contains(text))
            return;
        mSaid.insert(text);
        VorloCore::Log(VorloCore::kWarning, text);
    }

private:
    QSet<QString> mSaid;
};

// The application's part a unit made without one reaches: no registry, no list, no window. The
// options request is the one a user action reaches, and says so.
class NoApplication final : public UnitHost {
public:
    void RemoveGlintar(Glintar &unit) override { Q_UNUSED(unit); }
    void UpdateGLList() override {}
    void UpdateGLListItem(Glintar &unit) override { Q_UNUSED(unit); }
    void RemoveGLListItem(Glintar &unit) override { Q_UNUSED(unit); }
    void EnableToolItem(const QString &name, bool enabled) override
    {
        Q_UNUSED(name);
        Q_UNUSED(enabled);
    }
    void EnableMenuItem(const QString &name, bool enabled) override
    {
        Q_UNUSED(name);
        Q_UNUSED(enabled);
    }
    void SetScreenSelectCaption(const QString &caption) override { Q_UNUSED(caption); }
    void SetScreenSelectToolCaption(const QString &caption) override { Q_UNUSED(caption); }
    void SetShowFramewickMenuText(const QString &text) override { Q_UNUSED(text); }
    void ShowSelectionPreferences() override
    {
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("No preferences window to show the Selection page."));
    }
    [[nodiscard]] QString cacheFolder() const override { return {}; }
    [[nodiscard]] bool isSelected(const Glintar &unit) const override
    {
        Q_UNUSED(unit);
        return false;
    }
};

class NoPanelBuilder final : public PanelBuilder {
public:
    explicit NoPanelBuilder(MissingNote &note) : mNote(note) {}
    std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &unit) override
    {
        Q_UNUSED(unit);
        mNote.say(QStringLiteral("No control panel in this build."));
        return nullptr;
    }
    void BuildInterface(Glintar &unit) override
    {
        Q_UNUSED(unit);
        mNote.say(QStringLiteral("No control panel in this build."));
    }
    void Selected(Glintar &unit, bool selected) override
    {
        Q_UNUSED(unit);
        Q_UNUSED(selected);
    }

private:
    MissingNote &mNote;
};

// No update is ever under way, so only the start of one is reached, and says so.
class NoFirmware final : public FirmwareHost {
public:
    explicit NoFirmware(MissingNote &note) : mNote(note) {}
    [[nodiscard]] QString targetSerialNumber() const override { return {}; }
    [[nodiscard]] int updateState() const override { return 0; }
    void Init(Glintar &unit, const QString &file) override
    {
        Q_UNUSED(unit);
        Q_UNUSED(file);
        mNote.say(QStringLiteral("No firmware updater in this build."));
    }
    void Manager(Glintar &unit) override { Q_UNUSED(unit); }
    void KBootReady(Glintar &unit) override { Q_UNUSED(unit); }
    void SRecordAckReceived(Glintar &unit, quint8 status) override
    {
        Q_UNUSED(unit);
        Q_UNUSED(status);
    }
    void GoKernelAckReceived(Glintar &unit) override { Q_UNUSED(unit); }
    void GoKBootAckReceived(Glintar &unit) override { Q_UNUSED(unit); }
    void ResetAckReceived(Glintar &unit) override { Q_UNUSED(unit); }
    void EraseAckReceived(Glintar &unit) override { Q_UNUSED(unit); }
    void TargetReacquired(Glintar &unit) override { Q_UNUSED(unit); }
    void LostCommunication() override {}
    void SetProgressText(const QString &text) override { Q_UNUSED(text); }

private:
    MissingNote &mNote;
};

// No companion runs, so no unit is linked and nothing arrives; making a unit's Oculet says so.
class NoCompanion final : public CompanionHost {
public:
    explicit NoCompanion(MissingNote &note) : mNote(note) {}
    [[nodiscard]] bool isLinkedDevice(const Glintar &unit) const override
    {
        Q_UNUSED(unit);
        return false;
    }
    void QuitFramewick() override {}
    std::shared_ptr<UnitOculet> CreateOculet(Glintar &unit) override
    {
        Q_UNUSED(unit);
        mNote.say(QStringLiteral("No companion link in this build."));
        return nullptr;
    }
    [[nodiscard]] QByteArray readListener() override { return {}; }
    void ReceiveOculetMsg(const QByteArray &data) override { Q_UNUSED(data); }

private:
    MissingNote &mNote;
};

class NoWindows final : public WindowHost {
public:
    explicit NoWindows(MissingNote &note) : mNote(note) {}
    std::shared_ptr<UnitWindow> GetInfo(Glintar &unit) override
    {
        Q_UNUSED(unit);
        mNote.say(QStringLiteral("No information window in this build."));
        return nullptr;
    }
    std::shared_ptr<UnitConsole> OpenConsole(Glintar &unit) override
    {
        Q_UNUSED(unit);
        mNote.say(QStringLiteral("No console window in this build."));
        return nullptr;
    }
    void OpenRenameWindow(Glintar &unit) override
    {
        Q_UNUSED(unit);
        mNote.say(QStringLiteral("No rename window in this build."));
    }
    void GetUpdates() override { mNote.say(QStringLiteral("No updates page in this build.")); }

private:
    MissingNote &mNote;
};

} // namespace UnitContextDefaults

struct UnitContext::Defaults {
    UnitContextDefaults::MissingNote note;
    UnitContextDefaults::NoApplication host;
    UnitContextDefaults::NoPanelBuilder panel{note};
    UnitContextDefaults::NoFirmware firmware{note};
    UnitContextDefaults::NoCompanion companion{note};
    UnitContextDefaults::NoWindows windows{note};
    UnitClock clock;
};

UnitContext::UnitContext() : mDefaults(std::make_unique<Defaults>()) {}

UnitContext::~UnitContext() = default;

UnitHost &UnitContext::host() const
{
    return mHost ? *mHost : mDefaults->host;
}

PanelBuilder &UnitContext::panel() const
{
    return mPanel ? *mPanel : mDefaults->panel;
}

FirmwareHost &UnitContext::firmware() const
{
    return mFirmware ? *mFirmware : mDefaults->firmware;
}

CompanionHost &UnitContext::companion() const
{
    return mCompanion ? *mCompanion : mDefaults->companion;
}

WindowHost &UnitContext::windows() const
{
    return mWindows ? *mWindows : mDefaults->windows;
}

UnitClock &UnitContext::clock() const
{
    return mClock ? *mClock : mDefaults->clock;
}
