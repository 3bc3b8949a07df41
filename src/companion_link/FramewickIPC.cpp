#include "companion_link/FramewickIPC.h"
#include "device/UnitItems.h"

#include "app/AppPreferences.h"
#include "companion_link/DisplaySelectorControl.h"
#include "companion_link/Oculet.h"
#include "core/MemoryBlockOperations.h"
#include "core/PrefManager.h"
#include "core/VorloCore.h"
#include "core/gui/VorloCoreGUI.h"
#include "device/Glintar.h"
#include "ipc/ControlBlock.h"
#include "ipc/PeerCheck.h"
#include "ipc/SocketFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

namespace CB = ControlBlock;
using VorloCore::Log;

namespace {
// Framewick's listener may still be coming up when it connects to ours: a few tries, 100 ms
// apart, before the talker gives up.
constexpr int kTalkerTries = 20;
constexpr int kTalkerRetryMs = 100;
// Frames held for Framewick while the talker connects; the settings frame is the first.
constexpr int kMaxPendingFrames = 64;
// Bytes taken from the listener per poll; a frame is at most 20.
constexpr qint64 kMaxReadPerPoll = 4096;
const char *const kStopping = "glintarStopping";

QString faultLine(const IpcFrameBuffer::Skip &fault)
{
    using Fault = IpcFrameBuffer::Fault;
    switch (fault.fault) {
    case Fault::BadLength:
        return QStringLiteral("Bad Length in IPC from Glintar Oculet App: %1").arg(fault.length);
    case Fault::WrongLength:
        return QStringLiteral("Wrong length for IPC Message from Oculet Application: command %1, length %2")
            .arg(fault.command)
            .arg(fault.length);
    case Fault::UnknownCommand:
        return QStringLiteral("Unknown IPC Message from Oculet Application");
    case Fault::BadChecksum:
    case Fault::None:
        break;
    }
    return QStringLiteral("Bad Checksum in IPC from Glintar Oculet App");
}

// A preference's number: decimal (sign and fraction allowed, the whole part taken) or
// hexadecimal after "&h"; the longest prefix that reads as a number, 0 when none does.
qint64 prefNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        const auto m = QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{1,16}")).match(t.mid(2));
        return m.hasMatch() ? static_cast<qint64>(m.captured().toULongLong(nullptr, 16)) : 0;
    }
    const auto m =
        QRegularExpression(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?")).match(t);
    if (!m.hasMatch())
        return 0;
    const double value = std::trunc(m.captured().toDouble());
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18)
        return 0;
    return static_cast<qint64>(value);
}
// Framewick's frame places itself on the output screen and stays above other windows, which
// Wayland lets no program do: it needs an X display, also in a Wayland session (XWayland). A
// screenless platform asked for (offscreen, minimal) needs no display at all, as Framewick sees it.
bool waylandWithoutX()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(':').first().trimmed().toLower();
    if (platform == "offscreen" || platform == "minimal")
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

struct FramewickIPC::Launch {
    QString listenPath;
    QString talkPath;
    QLocalServer *Listen = nullptr;
    QPointer<QLocalSocket> peer; // the one accepted connection of this launch
    QLocalSocket *Talk = nullptr;
    QProcess *child = nullptr;
    QTimer *connectTimer = nullptr;
    bool ended = false;
    bool talkerWanted = false; // the connect was asked for (Framewick has connected to us)
    bool talkerReady = false;  // connected, and the peer checked
    int talkerTries = 0;
    QList<QByteArray> pending;
};

// Every way a launch ends before Framewick connected, with its log line and the cause the
// message to the user names. In both texts %1 is the failure's detail (an error, a path, a time,
// an exit code) and %2 its place.
struct FramewickIPC::LaunchFailure {
    enum Cause : quint8 {
        NoXDisplay,
        NoSocketFolder,
        StaleSocket,
        CannotListen,
        NoExecutable,
        NoConnection,
        DidNotStart,
        EndedEarly
    };
    struct Texts {
        Cause cause;
        const char *logLine;
        const char *message;
    };
    static constexpr Texts kTexts[] = {
        {NoXDisplay, "Framewick not started: Wayland session %1 has no X display (DISPLAY is not set)",
         "This Wayland session has no X display. The selection frame needs one: it must lie at the "
         "selection's place on the output screen and stay above other windows, and Wayland lets no "
         "program place its windows so.\n\nStart the session with XWayland, which sets DISPLAY (GNOME "
         "and KDE Plasma start it themselves; weston needs its xwayland module), or sign in to an X "
         "session, then choose Show Selection again."},
        {NoSocketFolder, "Framewick not started: %1",
         "%1.\n\nThe folder for the connection between Glintar Control and Framewick must belong to you "
         "and be closed to other users (chmod 700). It is the one GLINTAR_IPC_DIR names, or your runtime "
         "folder when that is not set."},
        {StaleSocket, "Framewick not started: %1", "%1."},
        {CannotListen, "IPC Listen Error: %1",
         "Glintar Control could not wait for Framewick's connection at %2: %1."},
        {NoExecutable, "Framewick could not be started, no executable at: %1",
         "Its program is missing or cannot be run: %1\n\nInstalling Glintar Control again puts it back."},
        {NoConnection, "Framewick did not connect within %1, stopped",
         "It did not connect within %1 and was stopped."},
        {DidNotStart, "Framewick could not be started: %1", "Its program did not start: %1."},
        {EndedEarly, "Framewick ended before it connected, exit code %1",
         "It ended before it connected, with exit code %1."},
    };
    static constexpr bool inCauseOrder()
    {
        for (std::size_t i = 0; i < std::size(kTexts); ++i)
            if (static_cast<std::size_t>(kTexts[i].cause) != i)
                return false;
        return std::size(kTexts) == EndedEarly + 1;
    }

    LaunchFailure(Cause why, QString what, QString at = {})
        : cause(why), detail(std::move(what)), where(std::move(at))
    {
    }
    // Why no launch can begin here, before its sockets: no X display in a Wayland session (first:
    // no folder helps that), or no folder for the sockets.
    static std::optional<LaunchFailure> beforeTheSockets(const SocketFolder::Location &folder)
    {
        if (waylandWithoutX())
            return LaunchFailure{NoXDisplay, qEnvironmentVariable("WAYLAND_DISPLAY")};
        if (!folder.ok())
            return LaunchFailure{NoSocketFolder, folder.error};
        return std::nullopt;
    }

    Cause cause;
    QString detail;
    QString where;

    [[nodiscard]] QString logLine() const { return filled(kTexts[cause].logLine); }
    [[nodiscard]] QString message() const { return filled(kTexts[cause].message); }

private:
    [[nodiscard]] QString filled(const char *text) const
    {
        // One pass, so that a detail holding a "%2" stays as it is.
        const QString t = QString::fromUtf8(text);
        return t.contains(QLatin1String("%2")) ? t.arg(detail, where) : t.arg(detail);
    }
};

FramewickIPC::Environment FramewickIPC::Environment::forThisMachine(const QString &resourcesFolder)
{
    Environment e;
    e.executable = executableIn(resourcesFolder);
    e.screenCount = [] { return static_cast<int>(VorloCoreGUI::currentScreens().size()); };
    e.setPref = [](const QString &key, const QString &value) { PrefManager::SetPref(key, value); };
    return e;
}

QString FramewickIPC::executableIn(const QString &resourcesFolder)
{
    const QString built = resourcesFolder + QStringLiteral("/Framewick/Framewick");
    if (QFileInfo::exists(built))
        return built;
    // GLINTAR_INSTALLED_FRAMEWICK: the installed executable relative to the installed resources
    // folder (lib/glintar-control/ beside share/glintar-control/).
    const QString installed =
        QDir::cleanPath(resourcesFolder + QStringLiteral("/" GLINTAR_INSTALLED_FRAMEWICK));
    return QFileInfo::exists(installed) ? installed : built;
}

FramewickIPC::FramewickIPC(Environment environment, QObject *parent)
    : QObject(parent), mEnv(std::move(environment))
{
    if (!mEnv.credentials)
        mEnv.credentials = &mSystemCredentials;
    mRestartTimer = (mEnv.timers ? mEnv.timers : &mQtTimers)->createTimer();
    mRestartTimer->onTimeout = [this] { continueRestart(); };
    mQuietTimer = (mEnv.timers ? mEnv.timers : &mQtTimers)->createTimer();
    mQuietTimer->onTimeout = [this] { takeFrames(mReceiveBuffer.endQuietWait()); };
}

FramewickIPC::~FramewickIPC()
{
    stopAllBlocking();
    for (QObject *child : children())
        disconnect(child, nullptr, this, nullptr);
}

UnitHost &FramewickIPC::host() const
{
    if (mEnv.host)
        return *mEnv.host;
    if (mEnv.units)
        return mEnv.units->host();
    // No context given: the default host every context holds.
    static const UnitContext none;
    return none.host();
}

void FramewickIPC::setStatus(int status)
{
    if (mStatus == status)
        return;
    mStatus = status;
    emit statusChanged(status);
}

// --- start-up, show, hide ---------------------------------------------------------------------

void FramewickIPC::Init(AppPreferences &prefs)
{
    setStatus(3);
    const QString screen = prefs.GetPref(QStringLiteral("active-screen"));
    mActiveScreen = 0;
    if (screen != QLatin1String("null")) {
        const qint64 n = prefNumber(screen);
        const int count = mEnv.screenCount ? mEnv.screenCount() : 1;
        mActiveScreen = n >= 0 && n < count ? static_cast<int>(n) : 0;
    }
    const QString colour = prefs.GetPref(QStringLiteral("frameColor"));
    // An absent colour is dark grey, not the start value green.
    setFrameColor(colour == QLatin1String("null")
                      ? 0x3F3F3Fu
                      : static_cast<quint32>(static_cast<quint64>(prefNumber(colour)) & 0xFFFFFFFFu));
}

void FramewickIPC::Show(const std::shared_ptr<Glintar> &unit)
{
    // The unit is set first: a launch that fails at once runs Hide, which must forget it.
    mLinkedDevice = unit;
    setStatus(2);
    LaunchFramewick();
}

void FramewickIPC::Hide()
{
    mLinkedDevice.reset();
    QuitFramewick();
}

void FramewickIPC::QuitFramewick()
{
    // A stop calls off a restart under way.
    if (mRestartWanted)
        callOffRestart();
    if (!mCurrent)
        return;
    if (mCurrent->talkerReady)
        writeTalker(CB::build(CB::kQuit));
    stopChild(mCurrent->child);
}

void FramewickIPC::LaunchFramewick()
{
    // A launch replaces the one before: its signals go first, so the old peer's leaving cannot
    // stop the new child or reset the captions.
    retire(std::move(mCurrent));
    mReceiveBuffer.clear();
    mQuietTimer->stop();
    mCurrent = std::make_unique<Launch>();
    Launch &launch = *mCurrent;
    const SocketFolder::Location where = SocketFolder::locate();
    if (const std::optional<LaunchFailure> refused = LaunchFailure::beforeTheSockets(where)) {
        launchFailed(*refused);
        return;
    }
    launch.listenPath = SocketFolder::listenerPath(where.folder);
    launch.talkPath = SocketFolder::talkerPath(where.folder);
    if (QString why; !SocketFolder::removeStaleSocket(launch.listenPath, &why)) {
        launchFailed({LaunchFailure::StaleSocket, why});
        return;
    }

    launch.Listen = new QLocalServer(this);
    launch.Listen->setSocketOptions(QLocalServer::UserAccessOption);
    connect(launch.Listen, &QLocalServer::newConnection, this, &FramewickIPC::onNewConnection);
    if (!launch.Listen->listen(launch.listenPath)) {
        launchFailed({LaunchFailure::CannotListen, launch.Listen->errorString(), launch.listenPath});
        return;
    }

    launch.Talk = new QLocalSocket(this);
    connect(launch.Talk, &QLocalSocket::connected, this, &FramewickIPC::onTalkerConnected);
    connect(launch.Talk, &QLocalSocket::errorOccurred, this,
            [this, talk = launch.Talk](QLocalSocket::LocalSocketError error) {
                if (!mCurrent || mCurrent->Talk != talk || mCurrent->talkerReady)
                    return;
                if (mCurrent->peer && ++mCurrent->talkerTries < kTalkerTries) {
                    QTimer::singleShot(kTalkerRetryMs, talk, [this, talk] {
                        if (mCurrent && mCurrent->Talk == talk && !mCurrent->talkerReady)
                            talk->connectToServer(mCurrent->talkPath);
                    });
                    return;
                }
                Log(VorloCore::kError,
                    QStringLiteral("IPC Talk Error: %1 %2").arg(int(error)).arg(talk->errorString()));
            });

    const QFileInfo exe(mEnv.executable);
    if (!exe.isAbsolute() || !exe.isFile() || !exe.isExecutable()) {
        launchFailed({LaunchFailure::NoExecutable, mEnv.executable});
        return;
    }

    launch.connectTimer = new QTimer(this);
    launch.connectTimer->setSingleShot(true);
    connect(launch.connectTimer, &QTimer::timeout, this, [this] {
        launchFailed(
            {LaunchFailure::NoConnection, QStringLiteral("%1 s").arg(mEnv.connectTimeoutMs / 1000.0)});
    });

    launch.child = new QProcess(this);
    QProcess *child = launch.child;
    child->setProgram(exe.absoluteFilePath());
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(child, &QProcess::errorOccurred, this, [this, child](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && mCurrent && mCurrent->child == child)
            launchFailed({LaunchFailure::DidNotStart, child->errorString()});
    });
    connect(child, &QProcess::finished, this, [this, child](int code, QProcess::ExitStatus) {
        // Once connected, the socket's closing runs the leaving steps.
        if (!mCurrent || mCurrent->child != child || mCurrent->peer)
            return;
        const LaunchFailure ended{LaunchFailure::EndedEarly, QString::number(code)};
        // Stopped on purpose (Hide while it was starting): nothing went wrong to tell of.
        if (child->property(kStopping).toBool())
            peerLeft(ended.logLine());
        else
            launchFailed(ended);
    });
    launch.connectTimer->start(mEnv.connectTimeoutMs);
    child->start();
}

// --- the sockets ------------------------------------------------------------------------------

void FramewickIPC::onNewConnection()
{
    auto *server = qobject_cast<QLocalServer *>(sender());
    while (server && server->hasPendingConnections()) {
        QLocalSocket *socket = server->nextPendingConnection();
        const auto refuse = [socket](const QString &why) {
            Log(VorloCore::kWarning, QStringLiteral("IPC connection refused: ") + why);
            socket->abort();
            socket->deleteLater();
        };
        if (!mCurrent || mCurrent->Listen != server || mCurrent->ended) {
            refuse(QStringLiteral("no launch waits for it"));
            continue;
        }
        if (mCurrent->peer) {
            refuse(QStringLiteral("one connection per launch"));
            continue;
        }
        const PeerCheck check(*mEnv.credentials);
        const PeerCheck::Verdict verdict = check.check(socket->socketDescriptor(), childPid());
        if (verdict != PeerCheck::Verdict::Accepted || childPid() == 0) {
            refuse(check.describe(socket->socketDescriptor(), verdict));
            continue;
        }
        mCurrent->peer = socket;
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (mCurrent && mCurrent->peer == socket)
                peerLeft({});
        });
        connect(socket, &QLocalSocket::errorOccurred, this, [](QLocalSocket::LocalSocketError error) {
            if (error != QLocalSocket::PeerClosedError)
                Log(VorloCore::kError, QStringLiteral("IPC Listen Error: %1").arg(int(error)));
        });
        if (mCurrent->connectTimer)
            mCurrent->connectTimer->stop();
        // OculetListener.Event_Connected.
        Log(VorloCore::kInfo, QStringLiteral("IPC Connected on: ") + mCurrent->listenPath);
        setStatus(0);
        connectTalker();
        SendSettings();
        // The unit's last report goes out with the settings: the first band then waits for
        // Framewick alone, not for the unit's next report as well.
        if (const std::shared_ptr<UnitOculet> oculet = mLinkedDevice ? mLinkedDevice->myOculet() : nullptr) {
            const QByteArray held = oculet->lastReportBlock();
            if (!held.isEmpty())
                writeTalker(held);
        }
    }
}

void FramewickIPC::connectTalker()
{
    if (!mCurrent || !mCurrent->Talk)
        return;
    mCurrent->talkerWanted = true;
    mCurrent->Talk->connectToServer(mCurrent->talkPath);
}

void FramewickIPC::onTalkerConnected()
{
    if (!mCurrent || mCurrent->Talk != sender())
        return;
    const PeerCheck check(*mEnv.credentials);
    const qintptr fd = mCurrent->Talk->socketDescriptor();
    const PeerCheck::Verdict verdict = check.check(fd, childPid());
    if (verdict != PeerCheck::Verdict::Accepted) {
        Log(VorloCore::kWarning, QStringLiteral("IPC Talk refused: ") + check.describe(fd, verdict));
        mCurrent->pending.clear();
        mCurrent->Talk->abort();
        return;
    }
    mCurrent->talkerReady = true;
    const QList<QByteArray> held = std::exchange(mCurrent->pending, {});
    for (const QByteArray &block : held)
        writeTalker(block);
}

void FramewickIPC::writeTalker(const QByteArray &block)
{
    if (!mCurrent || !mCurrent->Talk) {
        Log(VorloCore::kDebug, QStringLiteral("IPC frame dropped, Framewick not started: ") +
                                   MemoryBlockOperations::MemoryBlockAsHexString(MemoryBlock(block)));
        return;
    }
    if (mCurrent->talkerReady) {
        mCurrent->Talk->write(block);
        mCurrent->Talk->flush();
        return;
    }
    if (mCurrent->talkerWanted && mCurrent->pending.size() < kMaxPendingFrames) {
        mCurrent->pending.append(block);
        return;
    }
    Log(VorloCore::kDebug, QStringLiteral("IPC frame dropped, Framewick not connected: ") +
                               MemoryBlockOperations::MemoryBlockAsHexString(MemoryBlock(block)));
}

bool FramewickIPC::talkerConnected() const
{
    return mCurrent && mCurrent->Talk && mCurrent->talkerReady &&
           mCurrent->Talk->state() == QLocalSocket::ConnectedState;
}

void FramewickIPC::SendOculetIPCMsg(const QByteArray &data, bool frame)
{
    writeTalker(frame ? CB::build(data) : data);
}

void FramewickIPC::SendSettings()
{
    writeTalker(CB::settings(mActiveScreen, mFrameColor));
}

// --- leaving and stopping ---------------------------------------------------------------------

void FramewickIPC::peerLeft(const QString &reason)
{
    if (!mCurrent || mCurrent->ended)
        return;
    mCurrent->ended = true;
    if (reason.isEmpty()) {
        Log(VorloCore::kError, QStringLiteral("IPC Listen Error: 102"));
        Log(VorloCore::kInfo, QStringLiteral("IPC Listen: Framewick Quit"));
    } else {
        Log(VorloCore::kError, reason);
    }
    Hide();
    UnitHost &h = host();
    h.SetScreenSelectToolCaption(QStringLiteral("Show Selection"));
    h.SetShowFramewickMenuText(QStringLiteral("Show Framewick"));
    h.EnableToolItem(UnitItems::kInfo, true);
    retire(std::move(mCurrent));
    setStatus(3);
}

void FramewickIPC::launchFailed(const LaunchFailure &failure)
{
    static_assert(LaunchFailure::inCauseOrder(), "one text per cause, in the causes' order");
    // Only the first way out of a launch counts (a child that fails to start also finishes).
    if (!mCurrent || mCurrent->ended)
        return;
    peerLeft(failure.logLine());
    const QString text =
        QStringLiteral("Framewick could not be started, so the selection cannot be shown.\n\n") +
        failure.message();
    // From the event loop: the show command sets its captions first, and a modal box never
    // runs inside the launch's own steps.
    QTimer::singleShot(0, this, [this, text] {
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Warning, text);
        else
            Log(VorloCore::kWarning, QStringLiteral("No message box for: ") + text);
    });
}

void FramewickIPC::retire(std::unique_ptr<Launch> launch)
{
    if (!launch)
        return;
    const auto detach = [this](QObject *object) {
        if (object)
            disconnect(object, nullptr, this, nullptr);
    };
    detach(launch->Listen);
    detach(launch->peer);
    detach(launch->Talk);
    detach(launch->connectTimer);
    detach(launch->child);
    if (launch->connectTimer) {
        launch->connectTimer->stop();
        launch->connectTimer->deleteLater();
    }
    if (launch->peer) {
        launch->peer->abort();
        launch->peer->deleteLater();
    }
    if (launch->Talk) {
        launch->Talk->abort();
        launch->Talk->deleteLater();
    }
    // Closed now, not later: the next launch listens on the same path.
    if (launch->Listen) {
        launch->Listen->close();
        launch->Listen->deleteLater();
    }
    if (launch->child)
        retireChild(launch->child);
}

void FramewickIPC::retireChild(QProcess *child)
{
    if (child->state() == QProcess::NotRunning) {
        child->deleteLater();
        return;
    }
    stopChild(child);
    mStopping.emplace_back(child);
    connect(child, &QProcess::finished, this, [this, child] {
        std::erase_if(mStopping, [child](const QPointer<QProcess> &p) { return p == child; });
        child->deleteLater();
    });
}

void FramewickIPC::stopChild(QProcess *child)
{
    if (!child || child->state() == QProcess::NotRunning || child->property(kStopping).toBool())
        return;
    child->setProperty(kStopping, true);
    // The quit frame asks first; a child that does not end is terminated, then killed.
    QTimer::singleShot(mEnv.quitGraceMs, child, [child] {
        if (child->state() != QProcess::NotRunning)
            child->terminate();
    });
    QTimer::singleShot(mEnv.quitGraceMs + mEnv.killGraceMs, child, [child] {
        if (child->state() != QProcess::NotRunning)
            child->kill();
    });
}

void FramewickIPC::stopAllBlocking()
{
    mRestartWanted = false;
    mRestartTimer->stop();
    std::vector<QProcess *> children;
    if (mCurrent) {
        if (mCurrent->talkerReady) {
            mCurrent->Talk->write(CB::build(CB::kQuit));
            mCurrent->Talk->waitForBytesWritten(100);
        }
        if (mCurrent->child)
            children.push_back(mCurrent->child);
    }
    for (const auto &p : mStopping)
        if (p)
            children.push_back(p);
    for (QProcess *child : children) {
        if (child->state() == QProcess::NotRunning)
            continue;
        if (child->waitForFinished(mEnv.quitGraceMs))
            continue;
        child->terminate();
        if (child->waitForFinished(mEnv.killGraceMs))
            continue;
        child->kill();
        child->waitForFinished(500);
    }
}

bool FramewickIPC::childRunning() const
{
    if (mCurrent && mCurrent->child && mCurrent->child->state() != QProcess::NotRunning)
        return true;
    for (const auto &p : mStopping)
        if (p && p->state() != QProcess::NotRunning)
            return true;
    return false;
}

qint64 FramewickIPC::childPid() const
{
    return mCurrent && mCurrent->child ? mCurrent->child->processId() : 0;
}

// --- restart for another output screen --------------------------------------------------------

void FramewickIPC::RestartFramewick()
{
    if (mRestartWanted)
        return;
    std::shared_ptr<Glintar> unit = mLinkedDevice;
    Hide();
    retire(std::move(mCurrent));
    mRestartWanted = true;
    mRestartUnit = std::move(unit);
    mRestartTimer->start(mEnv.restartDelayMs, true);
}

void FramewickIPC::continueRestart()
{
    if (!mRestartWanted)
        return;
    // The old child has had its quit frame; the new one starts only once it has gone.
    if (childRunning()) {
        mRestartTimer->start(50, true);
        return;
    }
    // A unit closed meanwhile gets no new Framewick (its closing normally calls the restart off
    // already, through isLinkedDevice).
    if (!mRestartUnit || mRestartUnit->stateMachine().commControlState() == CommState::Closed) {
        callOffRestart();
        return;
    }
    mRestartWanted = false;
    const std::shared_ptr<Glintar> unit = std::move(mRestartUnit);
    Show(unit);
    emit restarted();
}

void FramewickIPC::callOffRestart()
{
    mRestartWanted = false;
    mRestartUnit.reset();
    mRestartTimer->stop();
    if (mCurrent)
        return;
    // The old launch was let go without its leaving steps, so they run here: nothing else would
    // bring the status back to 3.
    Log(VorloCore::kInfo, QStringLiteral("Framewick restart called off"));
    UnitHost &h = host();
    h.SetScreenSelectToolCaption(QStringLiteral("Show Selection"));
    h.SetShowFramewickMenuText(QStringLiteral("Show Framewick"));
    h.EnableToolItem(UnitItems::kInfo, true);
    setStatus(3);
}

void FramewickIPC::storePref(const QString &key, const QString &value)
{
    if (mEnv.setPref)
        mEnv.setPref(key, value);
}

DisplaySelectorView *FramewickIPC::makeDisplaySelector(QWidget *parent)
{
    return new DisplaySelectorControl(*this, parent);
}

// --- CompanionHost ----------------------------------------------------------------------------

bool FramewickIPC::isLinkedDevice(const Glintar &unit) const
{
    // During the restart wait linkedDevice is already cleared (Hide), and the unit is kept for
    // the new start instead.
    return mLinkedDevice.get() == &unit || (mRestartWanted && mRestartUnit.get() == &unit);
}

std::shared_ptr<UnitOculet> FramewickIPC::CreateOculet(Glintar &unit)
{
    return std::make_shared<Oculet>(unit.shared_from_this(), *this);
}

QByteArray FramewickIPC::readListener()
{
    if (!mCurrent || !mCurrent->peer || mCurrent->peer->state() != QLocalSocket::ConnectedState ||
        mCurrent->peer->bytesAvailable() <= 0)
        return {};
    return mCurrent->peer->read(kMaxReadPerPoll);
}

void FramewickIPC::ReceiveOculetMsg(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    Log(VorloCore::kDebug,
        QStringLiteral("IPC Msg Rec'd: ") + MemoryBlockOperations::MemoryBlockAsHexString(MemoryBlock(data)));
    takeFrames(mReceiveBuffer.append(data));
}

void FramewickIPC::takeFrames(const IpcFrameBuffer::Result &result)
{
    // Each fault is one line however many bytes it skipped; the frames around it still act.
    for (const IpcFrameBuffer::Skip &fault : result.faults)
        Log(VorloCore::kError, faultLine(fault));
    for (const QByteArray &frame : result.frames)
        dispatch(frame);
    // A candidate that waits for its rest gives way to what lies behind it once the peer is quiet.
    const qint64 quietLeft = mReceiveBuffer.quietWaitLeftMs();
    if (quietLeft >= 0)
        mQuietTimer->start(static_cast<int>(quietLeft) + 1, true);
    else
        mQuietTimer->stop();
}

void FramewickIPC::dispatch(const QByteArray &frame)
{
    const quint8 command = CB::byteAt(frame, CB::kCommandAt);
    switch (command) {
    case CB::kSelection:
    case CB::kSelectionRequest:
    case CB::kFullScreen:
    case CB::kRegisterSet:
    case CB::kRegisterRecall:
        // Exactly the validated frame goes to the unit, and only at its command's length. A full
        // queue refuses it and logs that; the unit's next report shows Framewick what it has.
        if (mLinkedDevice)
            (void)mLinkedDevice->sendControlBlock(frame);
        setStatus(0);
        return;
    case CB::kRequestNow:
        if (mLinkedDevice)
            mLinkedDevice->SendOculetSelectionReq();
        setStatus(0);
        return;
    case CB::kBusy:
        setStatus(4);
        return;
    case CB::kShowPreferences:
        host().ShowSelectionPreferences();
        return;
    default:
        Log(VorloCore::kError, QStringLiteral("Unknown IPC Message from Oculet Application"));
        return;
    }
}
