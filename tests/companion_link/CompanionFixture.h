#pragma once
// What the companion-link tests share: a host that records what the link asks of the
// application, preferences from a table, and a rig that runs a real FramewickIPC against the
// scripted fake companion in a private temporary socket folder.

#include "app/AppPreferences.h"
#include "companion_link/FramewickIPC.h"
#include "device/UnitHost.h"
#include "ipc/SocketFolder.h"
#include "support/LogCapture.h"
#include "support/RecordingAskUser.h"
#include "support/RecordingServices.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace CompanionTest {

// The application's side of the link, recorded as the device tests record it.
using RecordingHost = GlintarTest::RecordingHost;

class TablePrefs final : public AppPreferences {
public:
    QHash<QString, QString> values;
    void InitPrefs(const QString &) override {}
    QString GetPref(const QString &key) override { return values.value(key, QStringLiteral("null")); }
};

// The leaving steps, as the host sees them.
inline const QStringList kLeavingCalls{
    QStringLiteral("SetScreenSelectToolCaption Show Selection"),
    QStringLiteral("SetShowFramewickMenuText Show Framewick"),
    QStringLiteral("EnableToolItem Info true"),
};

inline QString fakeFramewick()
{
    return QStringLiteral(FAKE_FRAMEWICK);
}

// A FramewickIPC whose child is the fake companion, scripted by script. Everything it makes
// lives in a temporary folder; the environment variables are put back when the rig goes.
class Rig {
public:
    explicit Rig(const QString &script = {}, int screenCount = 2)
    {
        qputenv(SocketFolder::kOverrideVariable, QFile::encodeName(dir.path() + QStringLiteral("/ipc")));
        qputenv("FAKE_FRAMEWICK_SCRIPT", script.toUtf8());
        qputenv("FAKE_FRAMEWICK_RECORD", QFile::encodeName(recordPath()));
        env.executable = fakeFramewick();
        env.screenCount = [screenCount] { return screenCount; };
        env.setPref = [this](const QString &k, const QString &v) { stored.insert(k, v); };
        env.host = &host;
        env.ask = ask;
        env.connectTimeoutMs = 3000;
        env.quitGraceMs = 300;
        env.killGraceMs = 300;
    }
    ~Rig()
    {
        link.reset();
        qunsetenv(SocketFolder::kOverrideVariable);
        qunsetenv("FAKE_FRAMEWICK_SCRIPT");
        qunsetenv("FAKE_FRAMEWICK_RECORD");
    }
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    // Makes the link (after any change to env) and runs Init with prefs.
    FramewickIPC &make()
    {
        link = std::make_unique<FramewickIPC>(env);
        link->Init(prefs);
        return *link;
    }
    [[nodiscard]] QString recordPath() const { return dir.path() + QStringLiteral("/frames.txt"); }
    // The frames the fake has received, one hex text each.
    [[nodiscard]] QStringList frames() const
    {
        QFile f(recordPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits (running the event loop) until the status is want. The limit is only reached on a
    // failure, so it is generous: the fake companion is a real process on a loaded machine.
    [[nodiscard]] bool waitForStatus(int want, int ms = 20000) const
    {
        return QTest::qWaitFor([&] { return link->status() == want; }, ms);
    }

    QTemporaryDir dir;
    RecordingHost host;
    // The messages the link tells the user.
    std::shared_ptr<GlintarTest::RecordingAskUser> ask = std::make_shared<GlintarTest::RecordingAskUser>();
    TablePrefs prefs;
    QHash<QString, QString> stored;
    QStringList log;
    GlintarTest::LogCapture capture{log};
    FramewickIPC::Environment env;
    std::unique_ptr<FramewickIPC> link;
};

} // namespace CompanionTest
