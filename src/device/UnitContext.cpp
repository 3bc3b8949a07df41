#include "device/UnitContext.h"

#include "core/VorloCore.h"

#include <QSet>

namespace {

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

class NoPanelBuilder : public PanelBuilder {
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

private:
    MissingNote &mNote;
};

class NoFirmware : public FirmwareHost {
public:
    explicit NoFirmware(MissingNote &note) : mNote(note) {}
    void Init(Glintar &unit, const QString &file) override
    {
        Q_UNUSED(unit);
        Q_UNUSED(file);
        mNote.say(QStringLiteral("No firmware updater in this build."));
    }

private:
    MissingNote &mNote;
};

class NoCompanion : public CompanionHost {
public:
    explicit NoCompanion(MissingNote &note) : mNote(note) {}
    std::shared_ptr<UnitOculet> CreateOculet(Glintar &unit) override
    {
        Q_UNUSED(unit);
        mNote.say(QStringLiteral("No companion link in this build."));
        return nullptr;
    }

private:
    MissingNote &mNote;
};

class NoWindows : public WindowHost {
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

} // namespace

struct UnitContext::Defaults {
    MissingNote note;
    UnitHost host;
    NoPanelBuilder panel{note};
    NoFirmware firmware{note};
    NoCompanion companion{note};
    NoWindows windows{note};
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
