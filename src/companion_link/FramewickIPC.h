#pragma once
// Glintar Control's side of the link to the companion program Framewick: starts Framewick for
// one unit (the linked device), owns the two local sockets, keeps the link status, relays what
// Framewick sends to the unit, and stops Framewick again.
//
// Sockets: Glintar Control listens on "glintar" and Framewick connects; Glintar Control then
// connects to Framewick's "glintaroculet". Both live in the private per-user folder of
// SocketFolder. A connection is trusted only when its peer is our own user and the very child
// this object started (PeerCheck); one connection is accepted per launch.
//
// Status: 3 not running, 2 started and waiting for the connection, 0 connected, 4 Framewick's
// user is dragging the frame. Every path out of 2 and 0 (the peer leaving, a failed start, an
// exit before connecting, a connect time-out) runs the same leaving steps back to 3.
//
// Stopping only ever touches the QProcess child started here (never a process found by name):
// the quit frame, about 1 s for it to end, terminate, kill a second later. At program end the
// same runs with bounded blocking waits, so no child outlives us.
//
// Everything runs on the GUI thread; the listener is read only by a unit's refresh step
// (readListener + ReceiveOculetMsg), never by a readyRead handler.

#include "app/AskUser.h"
#include "app/CompanionLinkHost.h"
#include "app/DisplaySelectorView.h"
#include "companion_link/OculetRelay.h"
#include "device/UnitContext.h"
#include "ipc/IpcFrameBuffer.h"
#include "platform/peer/PeerCredentials.h"
#include "widgets/blocks/BlockTimer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Glintar;
class QLocalServer;
class QLocalSocket;
class QProcess;
class QTimer;

class FramewickIPC final : public QObject,
                           public CompanionLinkHost,
                           public CompanionHost,
                           public OculetRelay {
    Q_OBJECT

public:
    // What the link reaches outside itself; forThisMachine() gives the real ones.
    struct Environment {
        // Absolute path of the companion's executable.
        QString executable;
        // How many screens there are now (for the range of "active-screen").
        std::function<int()> screenCount;
        // Stores a preference (the display selector's "active-screen").
        std::function<void(const QString &key, const QString &value)> setPref;
        // Who is on the other end of a socket; not owned, must outlive the link.
        const Peer::CredentialSource *credentials = nullptr;
        // The application and its main window; nullptr: the host of `units` at each use (the
        // application puts itself in there once it exists), or a do-nothing host without either.
        UnitHost *host = nullptr;
        // The services the units are created with; not owned, must outlive the link.
        const UnitContext *units = nullptr;
        // Timings in milliseconds.
        int connectTimeoutMs = 10000;
        int quitGraceMs = 1000;
        int killGraceMs = 1000;
        int restartDelayMs = 250;
        // Where the restart wait's timer comes from; nullptr: QTimer. Not owned, must outlive
        // the link.
        Blocks::TimerSource *timers = nullptr;
        // Tells the user why Framewick could not be started; nullptr: the log says a message
        // went unshown.
        std::shared_ptr<AskUser> ask;
        // The executable executableIn(resourcesFolder) finds, the live screens, PrefManager,
        // the kernel's credentials.
        static Environment forThisMachine(const QString &resourcesFolder);
    };

    // Where the companion's executable lies for a program with this resources folder: inside it,
    // as "Framewick/Framewick", where the build puts it (build/bin), else where the install puts
    // it, <prefix>/lib/glintar-control/Framewick for resources in <prefix>/share/glintar-control/.
    // When neither exists, the one inside the resources folder (its launch reports it missing).
    [[nodiscard]] static QString executableIn(const QString &resourcesFolder);

    explicit FramewickIPC(Environment environment, QObject *parent = nullptr);
    // Stops a running child with bounded blocking waits.
    ~FramewickIPC() override;

    // --- CompanionLinkHost ---------------------------------------------------------------------

    [[nodiscard]] int status() const override { return mStatus; }
    // Status 3; "active-screen" (decimal or &h; outside 0..count-1 is 0) and "frameColor"
    // (absent: 0x3F3F3F).
    void Init(AppPreferences &prefs) override;
    // Status 2, then the sockets and the child. A start that fails returns to 3 at once; a start
    // that fails, then or before Framewick connects, also tells the user why, once the call
    // that made it has returned.
    void Show(const std::shared_ptr<Glintar> &unit) override;
    void Hide() override;
    void QuitFramewick() override;
    [[nodiscard]] quint32 frameColor() const override { return mFrameColor; }
    void setFrameColor(quint32 rgb) override { mFrameColor = rgb & 0x00FFFFFFu; }
    [[nodiscard]] int activeScreen() const override { return mActiveScreen; }
    void SendSettings() override;
    [[nodiscard]] DisplaySelectorView *makeDisplaySelector(QWidget *parent) override;

    // --- CompanionHost ---------------------------------------------------------------------

    // Also true for the unit a restart waits to start Framewick for again: its closing must call
    // the restart off, as it would stop a running Framewick.
    [[nodiscard]] bool isLinkedDevice(const Glintar &unit) const override;
    [[nodiscard]] std::shared_ptr<UnitOculet> CreateOculet(Glintar &unit) override;
    [[nodiscard]] QByteArray readListener() override;
    // Takes every whole frame out of data (plus what an earlier read left) and acts on each.
    void ReceiveOculetMsg(const QByteArray &data) override;

    // --- OculetRelay -----------------------------------------------------------------------

    [[nodiscard]] std::shared_ptr<Glintar> linkedUnit() const override { return mLinkedDevice; }
    void SendOculetIPCMsg(const QByteArray &data, bool frame) override;

    // --- for the display selector ----------------------------------------------------------

    void setActiveScreen(int index) { mActiveScreen = index; }
    // Stores a preference through the environment.
    void storePref(const QString &key, const QString &value);
    // Whether the talker socket to Framewick exists and is connected.
    [[nodiscard]] bool talkerConnected() const;
    // Stops Framewick and, once restartDelayMs have passed and the old child has ended, starts
    // it again for the same unit; the old child's leaving neither touches the captions nor the
    // new child. Returns at once. Hide, QuitFramewick or the unit's closing during the wait call
    // the restart off (status 3, the captions back).
    void RestartFramewick();
    [[nodiscard]] bool restartPending() const { return mRestartWanted; }
    // Whether a child started here is still running (the current one or one being stopped).
    [[nodiscard]] bool childRunning() const;
    // The current child's process id, 0 when there is none.
    [[nodiscard]] qint64 childPid() const;

    FramewickIPC(const FramewickIPC &) = delete;
    FramewickIPC &operator=(const FramewickIPC &) = delete;

signals:
    // The status changed (for tests and views that follow it).
    void statusChanged(int status);
    // A restart of RestartFramewick has started the new child (or failed to).
    void restarted();

private:
    struct Launch;
    struct LaunchFailure;

    UnitHost &host() const;
    void setStatus(int status);
    void LaunchFramewick();
    // Disconnects the launch from this object, closes its sockets, and leaves its child to stop.
    void retire(std::unique_ptr<Launch> launch);
    // A retired launch's child: deleted now when it has ended, else stopped and deleted once it has.
    void retireChild(QProcess *child);
    // Non-blocking stop of a child: quit grace, terminate, kill. Deletes it once it has ended.
    void stopChild(QProcess *child);
    void onNewConnection();
    void onTalkerConnected();
    void connectTalker();
    // The leaving steps: Hide, captions back, Info enabled, status 3. reason is logged at
    // level 3; an empty reason is the peer closing its end, logged as the listener's socket
    // error 102 ("IPC Listen Error: 102", then "IPC Listen: Framewick Quit").
    void peerLeft(const QString &reason);
    // A launch that ended before Framewick connected: the leaving steps with the failure's log
    // line, then a message to the user naming its cause (shown from the event loop, after the
    // caller's own steps).
    void launchFailed(const LaunchFailure &failure);
    // Logs a read's faults, acts on its frames, and times the wait of a candidate left held.
    void takeFrames(const IpcFrameBuffer::Result &result);
    void dispatch(const QByteArray &frame);
    void writeTalker(const QByteArray &block);
    void continueRestart();
    // Forgets a restart under way; with no launch left, runs the leaving steps back to 3.
    void callOffRestart();
    void stopAllBlocking();

    Environment mEnv;
    Peer::SystemCredentialSource mSystemCredentials;
    int mStatus = 0;
    int mActiveScreen = 0;
    quint32 mFrameColor = 0x00FF00;
    std::shared_ptr<Glintar> mLinkedDevice;
    std::unique_ptr<Launch> mCurrent;
    // Children of earlier launches still being stopped; each removes itself when it ends.
    std::vector<QPointer<QProcess>> mStopping;
    IpcFrameBuffer mReceiveBuffer;
    bool mRestartWanted = false;
    std::shared_ptr<Glintar> mRestartUnit;
    Blocks::QtTimerSource mQtTimers;
    std::unique_ptr<Blocks::BlockTimer> mRestartTimer;
    std::unique_ptr<Blocks::BlockTimer> mQuietTimer; // ends the wait of a candidate frame
};
