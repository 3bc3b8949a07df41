#pragma once
// Framewick's end of the local link to Glintar Control. Two sockets in the private per-user
// folder of SocketFolder: Listen, on "glintaroculet", where Glintar Control's talker connects
// and every frame for Framewick arrives; Talk, connected to Glintar Control's "glintar", on
// which the senders of FramewickIPC write.
//
// Only Glintar Control may speak to us: one connection is accepted, and only from a peer of our
// own user that is the process that started us (our parent); anything else is closed with a
// warning. The talker makes the same check on the listener it reached and writes nothing to a
// peer that fails it.
//
// What the listener reads is a stream: Glintar Control writes its frames back to back, so one
// read may hold several, and a frame may come over several reads. The reads are cut into whole
// frames (IpcFrameBuffer), and each acts in order: a report, the settings, or quit. Bytes that
// frame nothing (a length byte outside 5..20, a protocol, target or command outside the table,
// a length that is not its command's, a checksum that fails) are logged once per run and skipped
// up to the next whole frame, which acts with every frame behind it. Glintar Control closing
// its end ends the program with exit code 0.

#include "framewick/FramewickIPC.h"
#include "ipc/IpcFrameBuffer.h"
#include "ipc/SelectionReport.h"
#include "platform/peer/PeerCredentials.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace fw {

class App;
class HTTP;
class AppOculetPageHost;

class GlintarIPC final : public QObject, public FramewickIPC {
    Q_OBJECT

public:
    struct Options {
        // Who is on the other end of a socket; nullptr: the kernel's answers. Not owned.
        const Peer::CredentialSource *credentials = nullptr;
        // The only process allowed on the other end; 0 takes our parent's id at Init.
        qint64 peerPid = 0;
        // When set, the control page uses this port instead of the one start-up asks for.
        std::optional<quint16> httpPort;
        // The clock of the frame reader's quiet time; none: the system's steady clock.
        IpcFrameBuffer::Clock clock;
    };

    explicit GlintarIPC(Options options, QObject *parent = nullptr);
    ~GlintarIPC() override;

    // The application the receiver feeds (App's constructor calls it); it must outlive the
    // link's use.
    void attach(App &app) override { mApp = &app; }

    void Init() override;
    void InitHTTP(int port) override;
    [[nodiscard]] bool hasTalker() const override { return mTalk != nullptr; }

    // Takes every whole frame out of data (everything one read returned, after what earlier
    // reads left) and dispatches each in order; a quit frame ends the dispatch.
    void ReceiveGLMsg(const QByteArray &data);

    // What one whole frame says, as IpcFrameBuffer hands it over (every field the format fixes
    // tested, its length its command's); pure, so the reader can be tested and fuzzed alone.
    struct Message {
        enum Kind { Empty, Unknown, Ignored, Report, Settings, Quit };
        Kind kind = Empty;
        int length = 0; // the frame's length byte
        quint8 command = 0;
        SelectionReport report;
        QByteArray frame; // with Report: the frame's own bytes, what a repeat is compared by
        int screen = 0;
        quint32 colour = 0; // 00RRGGBB
    };
    [[nodiscard]] static Message decode(const QByteArray &frame);

    // The path Framewick listens on and the path its talker connects to (empty before Init).
    [[nodiscard]] QString listenPath() const { return mListenPath; }
    [[nodiscard]] QString talkPath() const { return mTalkPath; }
    // Whether the talker reached Glintar Control's listener and its peer passed the check.
    [[nodiscard]] bool talkerReady() const { return mTalkerReady; }
    // The port the control page listens on, 0 when it is not listening.
    [[nodiscard]] quint16 httpPort() const;

    GlintarIPC(const GlintarIPC &) = delete;
    GlintarIPC &operator=(const GlintarIPC &) = delete;

protected:
    void writeFrame(const QByteArray &frame) override;

private:
    void onNewConnection();
    void onTalkerConnected();
    void onListenerData();
    void onPeerError(int error);
    // Logs a read's faults, acts on its frames up to a quit, and times the wait of a candidate
    // left held.
    void takeFrames(const IpcFrameBuffer::Result &result);
    // Acts on one decoded frame; false when it was the quit.
    bool dispatch(const Message &m);
    [[nodiscard]] qint64 expectedPid() const;

    Options mOptions;
    Peer::SystemCredentialSource mSystemCredentials;
    App *mApp = nullptr;
    QString mListenPath;
    QString mTalkPath;
    QLocalServer *mListen = nullptr;
    QPointer<QLocalSocket> mPeer; // the one accepted connection
    QLocalSocket *mTalk = nullptr;
    bool mTalkerReady = false;
    bool mPeerLost = false;
    IpcFrameBuffer mReceiveBuffer; // a frame's start held back for the next read
    QTimer *mQuietTimer = nullptr; // ends the wait of a candidate frame
    std::unique_ptr<AppOculetPageHost> mPageHost;
    std::unique_ptr<HTTP> mHttp;
};

} // namespace fw
