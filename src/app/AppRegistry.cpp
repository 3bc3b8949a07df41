// The device registry, USB discovery and the polling tick of App.
#include "app/App.h"
#include "device/UnitItems.h"

#include "core/VorloCore.h"
#include "device/Glintar.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace {
// A device whose link would not open (typically no permission on its hidraw node) is tried
// again no sooner than this, for as long as it is enumerated.
constexpr qint64 kOpenRetryMs = 10000;

// Ids differing only in case name the same unit: "a1f0" equals "A1F0".
bool sameId(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the log says of a device whose link would not open, by the reason. A device that is
// gone is not retried: it has left the enumeration by the next pass.
QString openFailureLine(const QString &path, Hid::OpenFailure failure)
{
    const QString unit = QStringLiteral("The Glintar at ") + path;
    const QString retry = QStringLiteral(" Retrying every 10 s while it is plugged in.");
    switch (failure) {
    case Hid::OpenFailure::NoPermission:
        return QStringLiteral("Cannot open the Glintar at ") + path +
               QStringLiteral(" (no permission on its hidraw node? See the udev rule in the README).") +
               retry;
    case Hid::OpenFailure::Gone:
        return unit + QStringLiteral(" was gone before it could be opened (unplugged?).");
    case Hid::OpenFailure::NotHid:
        return unit +
               QStringLiteral(" opens, but its node refuses the HID requests (not a hidraw node, or "
                              "the device is failing).") +
               retry;
    case Hid::OpenFailure::None:
    case Hid::OpenFailure::Failed:
        break;
    }
    return unit + QStringLiteral(" did not open.") + retry;
}

bool isAcceptedProduct(const QString &product)
{
    static const QStringList accepted{QStringLiteral("Glintar"), QStringLiteral("Glintar 2.0"),
                                      QStringLiteral("Glintar 3.0"), QStringLiteral("Glintar Enhanced"),
                                      QStringLiteral("Kinetis Bootloader")};
    // The whole name has to match, apart from case: "glintar 2.0" is accepted, "Glintar 2" is not.
    return accepted.contains(product, Qt::CaseInsensitive);
}
} // namespace

// --- registry ---------------------------------------------------------------------------------

void App::SelectGlintar(const GlintarPtr &unit)
{
    // A null unit does not clear the selection, and choosing the selected unit again sends it no
    // second Selected(true).
    if (!unit || unit == mSelectedGL)
        return;
    // Both stay alive through the two calls, whatever the calls do to the registry.
    const GlintarPtr previous = mSelectedGL;
    const GlintarPtr next = unit;
    // The old unit is told while mSelectedGL still names it, the new one after the switch, so each
    // finds itself selected in the registry during its own call.
    if (previous)
        previous->Selected(false);
    mSelectedGL = next;
    next->Selected(true);
}

// Takes the unit out of the selection and the list by its id. The pointers move to mReleasedUnits
// instead of being dropped, because the call can come from inside the unit itself, as when its
// link fails to open, and the object must outlive that call. USBCommManager() lets go of them
// later.
void App::RemoveGlintar(Glintar &unit)
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("RemoveGlintar(): ") + unit.identity().name);
    const QString id = unit.id();
    if (mSelectedGL && sameId(mSelectedGL->id(), id)) {
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("RemoveGlintar(): Was selected!"));
        mReleasedUnits.push_back(mSelectedGL);
        mSelectedGL.reset();
    }
    // Stops after the first match, so one call removes at most one entry. If the id is not in the
    // list, the list is not refreshed, though the selection may already have been cleared above.
    for (auto i = static_cast<qsizetype>(mConnected.size()) - 1; i >= 0; --i) {
        const auto at = mConnected.begin() + i;
        if (sameId((*at)->id(), id)) {
            mReleasedUnits.push_back(*at);
            mConnected.erase(at);
            VorloCore::Log(VorloCore::kInfo, QStringLiteral("RemoveGlintar(): Removed!"));
            UpdateGLList();
            return;
        }
    }
}

App::GlintarPtr App::GetGLByID(const QString &id) const
{
    for (const GlintarPtr &unit : mConnected) {
        if (sameId(unit->id(), id))
            return unit;
    }
    return nullptr;
}

void App::DestroyGLList()
{
    if (mConnected.empty())
        return;
    mSelectedGL.reset();
    if (mainWin)
        mainWin->RemoveAllGLListRows();
    // A copy is walked because closing a unit can lead to RemoveGlintar(), which erases from
    // mConnected and would invalidate the loop's iterators.
    const std::vector<GlintarPtr> units = mConnected;
    for (const GlintarPtr &unit : units)
        unit->Close(false);
    if (mEnv.pause)
        mEnv.pause(250);
    // Units that closing has left in the list are released in the same delayed way as in
    // RemoveGlintar(), since a caller further up may still be using one.
    mReleasedUnits.insert(mReleasedUnits.end(), mConnected.begin(), mConnected.end());
    mConnected.clear();
}

void App::RebuildList()
{
    for (const QLatin1String item : UnitItems::kUnitTools)
        EnableToolItem(item, false);
    // Detection stays off during the teardown, so that a tick running meanwhile does not open
    // again what is being closed. The search below is called directly and does not consult that
    // setting, so it still runs before detection is turned back on.
    GLDetectionDisable();
    DestroyGLList();
    FindUnconnectedGlintars();
    GLDetectionEnable();
}

QString App::glListString() const
{
    QString text;
    // Each unit gives one entry ended by a carriage return, the last one included: model "GL1"
    // with version "2.3" adds "GL1 2.3" and character 13. No units give an empty string.
    for (const GlintarPtr &unit : mConnected)
        text += VorloCore::asOneLine(unit->identity().modelNumber + QLatin1Char(' ') +
                                     unit->identity().swVersion) +
                QChar(13);
    return text;
}

double App::GetApplicationRunTime() const
{
    // mStartTime has to be in seconds since the epoch as well: a clock of 5000250 ms and a start
    // of 5000.0 give 0.25. This is wall-clock time, so setting the system clock shifts the result.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - mStartTime;
}

// --- discovery ----------------------------------------------------------------------------------

bool App::IsGlintarConnected(const std::optional<QVariantMap> &properties) const
{
    if (!properties)
        return false;
    const QString locationKey = QStringLiteral("locationID");
    const QString pathKey = QStringLiteral("path");
    for (const GlintarPtr &unit : mConnected) {
        if (!unit->link().myHID())
            continue;
        const std::optional<QVariantMap> own = unit->link().myHID()->usbProperties();
        if (!own)
            continue;
        // The unit's own properties decide which key is compared: locationID when it has one, path
        // otherwise. A unit that knows only the path "/dev/hidraw3" matches properties carrying
        // that same path.
        if (own->contains(locationKey)) {
            if (properties->value(locationKey) == own->value(locationKey))
                return true;
        } else if (own->contains(pathKey)) {
            if (properties->value(pathKey) == own->value(pathKey))
                return true;
        }
    }
    return false;
}

void App::FindUnconnectedGlintars()
{
    if (!mEnv.hid)
        return;
    const std::vector<Hid::DeviceInfo> devices = mEnv.hid->enumerate();
    // With nothing enumerated no failure is worth remembering, so a device that comes back is
    // tried at once and its failure is reported as new.
    if (devices.empty()) {
        mOpenFailures.clear();
        return;
    }
    const auto before = static_cast<qsizetype>(mConnected.size());
    bool created = false;
    QSet<QString> present;
    for (const Hid::DeviceInfo &device : devices) {
        if (!isAcceptedProduct(device.productString))
            continue;
        // Noted for connected and waiting devices too, not just new ones, so that
        // ForgetDepartedFailures() keeps the retry time of a device that is still plugged in.
        present.insert(device.path);
        if (OpenUnconnectedGlintar(device))
            created = true;
    }
    ForgetDepartedFailures(present);
    if (created) {
        // Taken from the growth of the list, because a unit that failed to open has already left
        // it: with 2 units before and two attempts of which one fails, the list holds 3 and the
        // count is 1.
        const auto found = static_cast<qsizetype>(mConnected.size()) - before;
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("Found ") + QString::number(found) +
                                             QStringLiteral(" New Glintar(s)."));
        UpdateGLList();
    }
}

bool App::OpenUnconnectedGlintar(const Hid::DeviceInfo &device)
{
    const QVariantMap properties{{QStringLiteral("path"), device.path}};
    if (IsGlintarConnected(properties))
        return false;
    const auto failure = mOpenFailures.constFind(device.path);
    // A path that failed is left alone until its retry time. A failure noted at 50000 ms sets
    // 60000, so a pass at 59999 returns here and one at 60000 tries again.
    if (failure != mOpenFailures.cend() && nowMs() < failure->retryAtMs)
        return false;

    auto link = std::make_shared<GLHID>(device, mEnv.hid);
    // Only the first failure of a path is an error; its retries log below the release threshold.
    const bool failedBefore = failure != mOpenFailures.cend();
    if (failedBefore)
        link->setOpenFailureLevel(VorloCore::kInfo);
    const GlintarPtr unit = Glintar::create(*mUnits, link);
    // Listed before Startup(), because a unit whose link does not open removes itself from the
    // list during that call, and NoteOpenOutcome() reads success from whether it is still there.
    mConnected.push_back(unit);
    unit->Startup();
    NoteOpenOutcome(unit, *link, device.path, failedBefore);
    // True says that an attempt was made, not that it succeeded.
    return true;
}

void App::NoteOpenOutcome(const GlintarPtr &unit, const GLHID &link, const QString &path, bool failedBefore)
{
    // A unit whose link would not open has taken itself out again.
    const bool listed = std::find(mConnected.begin(), mConnected.end(), unit) != mConnected.end();
    if (!listed) {
        // Has to be tested before the next statement, whose operator[] adds the path. The first
        // failure thus logs an error, and repeated ones only move the retry time on.
        if (!mOpenFailures.contains(path))
            VorloCore::Log(VorloCore::kError, openFailureLine(path, link.openFailure()));
        mOpenFailures[path].retryAtMs = nowMs() + kOpenRetryMs;
        return;
    }
    if (failedBefore)
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("The Glintar at ") + path +
                                                QStringLiteral(" opened after failing before."));
    // With the entry gone, a later failure of this path counts as a first one again.
    mOpenFailures.remove(path);
}

void App::ForgetDepartedFailures(const QSet<QString> &present)
{
    // erase() returns the following entry, so the loop steps forward itself only when it keeps
    // one. A device that was unplugged loses its waiting time and is tried at once on its return.
    for (auto it = mOpenFailures.begin(); it != mOpenFailures.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = mOpenFailures.erase(it);
    }
}

// --- the polling tick ---------------------------------------------------------------------------

class App::TickUnits final : public PollingTickUnits {
public:
    // Lets the polling tick work on the registry through indexes and ids. An index is a position
    // in mConnected at the moment of the call and is not checked, so it must be below the current
    // unitCount(); a step can remove units and shift the ones behind.
    explicit TickUnits(App &owner) : mApp(owner) {}
    qsizetype unitCount() const override { return static_cast<qsizetype>(mApp.mConnected.size()); }
    QString steppableSelectedId() const override
    {
        const GlintarPtr &unit = mApp.mSelectedGL;
        // An empty id stands for both no selection and a selected unit whose communication is
        // disabled.
        return unit && unit->stateMachine().connection().commEnabled ? unit->id() : QString();
    }
    void stepSelected() override
    {
        // The local pointer keeps the unit alive through the step, which may deselect or remove
        // it; stepUnit() does the same.
        const GlintarPtr unit = mApp.mSelectedGL;
        if (unit)
            unit->stateMachine().GLCommControl();
    }
    bool unitCommEnabled(qsizetype index) const override
    {
        return mApp.mConnected[static_cast<std::size_t>(index)]->stateMachine().connection().commEnabled;
    }
    QString unitId(qsizetype index) const override
    {
        return mApp.mConnected[static_cast<std::size_t>(index)]->id();
    }
    void stepUnit(qsizetype index) override
    {
        const GlintarPtr unit = mApp.mConnected[static_cast<std::size_t>(index)];
        unit->stateMachine().GLCommControl();
    }
    bool unitHasPendingComms(qsizetype index) const override
    {
        const Glintar &unit = *mApp.mConnected[static_cast<std::size_t>(index)];
        // A queue that has run empty is not enough to call a unit idle, since it may still be
        // waiting for a read to finish.
        return !unit.link().messageQueue().isEmpty() ||
               (unit.link().myHID() && unit.link().myHID()->inReadWait());
    }
    bool detectionEnabled() const override { return mApp.mGlDetectEnable; }
    void discover() override { mApp.FindUnconnectedGlintars(); }
    int periodMs() const override { return mApp.timerPeriod(); }
    void removeDueUnits() override
    {
        // Due units are collected first, because RemoveGlintar() erases from mConnected and would
        // break a loop over it.
        std::vector<GlintarPtr> due;
        for (const GlintarPtr &unit : mApp.mConnected) {
            if (unit->link().removalDue())
                due.push_back(unit);
        }
        for (const GlintarPtr &unit : due) {
            unit->link().clearRemovalRequest();
            // Discovery finds the unit afresh once it has restarted.
            mApp.GLDetectionDisable();
            mApp.RemoveGlintar(*unit);
            mApp.GLDetectionEnable();
        }
    }

private:
    App &mApp;
};

void App::USBCommManager()
{
    ++mTicks;
    // Released units are let go only by the outermost tick. A modal dialog opened during a step
    // runs further ticks with a depth of 1 or more, and the interrupted step may still be using a
    // unit removed since.
    if (mTickDepth == 0)
        mReleasedUnits.clear();
    struct Depth {
        explicit Depth(int &counter) : d(counter) { ++d; }
        // Lowers the count on every way out, an exception included; a count left above 0 would
        // keep released units from ever being freed.
        ~Depth() { --d; }
        int &d;
    } depth(mTickDepth);
    TickUnits units(*this);
    mTick.USBCommManager(units);
}

bool App::CheckPendingComms() const
{
    // TickUnits needs a non-const App because its stepping and removing members change it; the
    // cast lets this const query use the same adapter.
    TickUnits units(const_cast<App &>(*this));
    return PollingTick::CheckPendingComms(units);
}
