/*
 * Opens one local socket for incoming frames and another for outgoing ones, and uses a peer on
 * either only after its credentials pass. Incoming bytes go from onListenerData through
 * ReceiveGLMsg into the frame buffer; takeFrames logs the faults, decodes each whole frame and
 * lets dispatch call the application. The quiet timer joins that path at takeFrames when no
 * further bytes come. An application must be attached before InitHTTP, and writeFrame drops frames
 * until onTalkerConnected has passed its peer.
 */
#include "framewick/ipc/GlintarIPC.h"

#include "core/VorloCore.h"
#include "framewick/App.h"
#include "framewick/http/AppOculetPageHost.h"
#include "framewick/http/HTTP.h"
#include "ipc/ControlBlock.h"
#include "ipc/PeerCheck.h"
#include "ipc/SocketFolder.h"

#include <QColor>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace fw {

namespace CB = ControlBlock;
using VorloCore::Log;

namespace {
// Two upper-case digits a byte, unseparated: a quit frame logs as 050101F009.
QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The length reported is the length byte the peer sent, not the number of bytes skipped. A length
// byte of 3 logs as short and 42 as oversize; command 4 behind a length byte of 5 logs as "command
// 04, 5 bytes".
QString faultLine(const IpcFrameBuffer::Skip &fault)
{
    using Fault = IpcFrameBuffer::Fault;
    switch (fault.fault) {
    case Fault::BadLength:
        // Below five bytes there is no command byte of its own (it would be the checksum).
        if (fault.length < CB::kMinLength)
            return QStringLiteral("Short IPC frame from Glintar Mac/PC: %1 bytes").arg(fault.length);
        return QStringLiteral("Oversize IPC frame from Glintar Mac/PC: %1 bytes").arg(fault.length);
    case Fault::WrongLength:
        return QStringLiteral("Malformed IPC Message from Glintar Mac/PC: command %1, %2 bytes")
            .arg(fault.command, 2, 16, QLatin1Char('0'))
            .arg(fault.length);
    case Fault::UnknownCommand:
        return QStringLiteral("Unknown IPC Message from Glintar Mac/PC");
    case Fault::BadChecksum:
    case Fault::None:
        break;
    }
    return QStringLiteral("Bad Checksum in IPC from Glintar Mac/PC");
}
} // namespace

GlintarIPC::GlintarIPC(Options options, QObject *parent)
    : QObject(parent), mOptions(options), mReceiveBuffer(mOptions.clock)
{
    // The fallback points at a member of this object, so it lives as long as the checks that use
    // it.
    if (!mOptions.credentials)
        mOptions.credentials = &mSystemCredentials;
    mQuietTimer = new QTimer(this);
    mQuietTimer->setSingleShot(true);
    mQuietTimer->setTimerType(Qt::PreciseTimer);
    // The timeout feeds the same takeFrames as a read does, so frames freed by the wait act alike
    // and the timer is set or stopped again there.
    connect(mQuietTimer, &QTimer::timeout, this, [this] { takeFrames(mReceiveBuffer.endQuietWait()); });
}

GlintarIPC::~GlintarIPC()
{
    // The page and the sockets call back into this object; they go first, unheard.
    mHttp.reset();
    for (QObject *child : children())
        disconnect(child, nullptr, this, nullptr);
}

// Each check calls this, so with a peerPid of 0 the parent's id is taken at that moment and not
// stored.
qint64 GlintarIPC::expectedPid() const
{
    return mOptions.peerPid != 0 ? mOptions.peerPid : Peer::parentProcessId();
}

void GlintarIPC::Init()
{
    const SocketFolder::Location where = SocketFolder::locate();
    // Without a folder neither socket is created: hasTalker() stays false and both paths stay
    // empty.
    if (!where.ok()) {
        Log(VorloCore::kError, QStringLiteral("IPC not started: ") + where.error);
        return;
    }
    mListenPath = SocketFolder::talkerPath(where.folder);
    mTalkPath = SocketFolder::listenerPath(where.folder);

    mListen = new QLocalServer(this);
    // The access option takes effect only when set before listen().
    mListen->setSocketOptions(QLocalServer::UserAccessOption);
    connect(mListen, &QLocalServer::newConnection, this, &GlintarIPC::onNewConnection);
    // A socket file left by an earlier run would make listen() fail, so it goes first. If it
    // cannot be removed, listening is not tried; the talker below is set up either way.
    if (QString why; !SocketFolder::removeStaleSocket(mListenPath, &why))
        Log(VorloCore::kError, QStringLiteral("IPC Listen Error: ") + why);
    else if (!mListen->listen(mListenPath))
        Log(VorloCore::kError, QStringLiteral("IPC Listen Error: ") + mListen->errorString());

    mTalk = new QLocalSocket(this);
    connect(mTalk, &QLocalSocket::connected, this, &GlintarIPC::onTalkerConnected);
    connect(mTalk, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        // The link has no retry: a talker that cannot reach Glintar Control stays silent, but
        // the log says why.
        if (!mTalkerReady)
            Log(VorloCore::kError,
                QStringLiteral("IPC Talk Error: %1 %2").arg(int(error)).arg(mTalk->errorString()));
    });
    // Connecting comes last so that both handlers are in place whenever the outcome is reported.
    mTalk->connectToServer(mTalkPath);
}

void GlintarIPC::InitHTTP(int port)
{
    if (!mApp) {
        Log(VorloCore::kError, QStringLiteral("No HTTP control page: the link has no application"));
        return;
    }
    // The option wins whenever it is set, even to 0: with 6000 in the options and 5201 passed in,
    // the page uses 6000.
    const quint16 chosen = mOptions.httpPort ? *mOptions.httpPort : static_cast<quint16>(port);
    // The page keeps a reference to this host, so the host is made first.
    mPageHost = std::make_unique<AppOculetPageHost>(*mApp);
    mHttp = std::make_unique<HTTP>(*mPageHost, chosen);
    mHttp->Init();
}

quint16 GlintarIPC::httpPort() const
{
    return mHttp ? mHttp->server.listeningPort() : 0;
}

void GlintarIPC::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied here.
    while (mListen->hasPendingConnections()) {
        QLocalSocket *socket = mListen->nextPendingConnection();
        const auto refuse = [socket](const QString &why) {
            Log(VorloCore::kWarning, QStringLiteral("IPC connection refused: ") + why);
            socket->abort();
            socket->deleteLater();
        };
        // mPeerLost keeps the place taken after the peer has closed, even once mPeer has become
        // null, so no second peer can follow the first.
        if (mPeer || mPeerLost) {
            refuse(QStringLiteral("one connection only"));
            continue;
        }
        const PeerCheck check(*mOptions.credentials);
        const qintptr fd = socket->socketDescriptor();
        // The check runs before any signal is connected, so a refused peer's bytes are never read.
        // A refusal leaves mPeer null, and the next connection can still take the place.
        const PeerCheck::Verdict verdict = check.check(fd, expectedPid());
        if (verdict != PeerCheck::Verdict::Accepted) {
            refuse(check.describe(fd, verdict));
            continue;
        }
        mPeer = socket;
        connect(socket, &QLocalSocket::readyRead, this, &GlintarIPC::onListenerData);
        connect(socket, &QLocalSocket::errorOccurred, this,
                [this](QLocalSocket::LocalSocketError error) { onPeerError(int(error)); });
        // A close may be announced both as an error and as a disconnect; both lead to onPeerError,
        // which acts on the first.
        connect(socket, &QLocalSocket::disconnected, this,
                [this] { onPeerError(int(QLocalSocket::PeerClosedError)); });
        Log(VorloCore::kInfo, QStringLiteral("IPC Connected on: ") + mListenPath);
        // Bytes that came with the connection are not announced again.
        if (socket->bytesAvailable() > 0)
            onListenerData();
    }
}

void GlintarIPC::onTalkerConnected()
{
    const PeerCheck check(*mOptions.credentials);
    const qintptr fd = mTalk->socketDescriptor();
    const PeerCheck::Verdict verdict = check.check(fd, expectedPid());
    // A refused listener leaves mTalkerReady false, so writeFrame never writes to it.
    if (verdict != PeerCheck::Verdict::Accepted) {
        Log(VorloCore::kWarning, QStringLiteral("IPC Talk refused: ") + check.describe(fd, verdict));
        mTalk->abort();
        return;
    }
    mTalkerReady = true;
}

void GlintarIPC::onListenerData()
{
    if (!mPeer)
        return;
    const QByteArray data = mPeer->readAll();
    if (!data.isEmpty())
        ReceiveGLMsg(data);
}

void GlintarIPC::onPeerError(int error)
{
    if (mPeerLost)
        return;
    const bool closed = error == int(QLocalSocket::PeerClosedError);
    // Other errors are only logged and leave the link in use; if the socket then drops, the
    // disconnect signal reports the close.
    if (!closed) {
        Log(VorloCore::kError, QStringLiteral("IPC Listen Error: %1").arg(error));
        return;
    }
    // Set before the application is told, so a second close signal arriving during that call
    // returns at the top.
    mPeerLost = true;
    Log(VorloCore::kError, QStringLiteral("IPC Listen Error: 102"));
    if (mApp)
        mApp->ReceiveConnectionLost();
}

void GlintarIPC::writeFrame(const QByteArray &frame)
{
    // Only a checked Glintar Control is written to; a talker that never got there drops frames.
    if (!mTalkerReady || mTalk->state() != QLocalSocket::ConnectedState) {
        Log(VorloCore::kDebug, QStringLiteral("IPC frame dropped, not connected: ") + hexOf(frame));
        return;
    }
    mTalk->flush();
    mTalk->write(frame);
    // Hands the bytes to the system now as far as it takes them, rather than at the next turn of
    // the event loop.
    mTalk->flush();
}

GlintarIPC::Message GlintarIPC::decode(const QByteArray &frame)
{
    Message m;
    if (frame.isEmpty())
        return m;
    m.length = static_cast<quint8>(frame.at(0));
    // A frame too short to have a command byte reads as command 0, which ends as Unknown below.
    m.command = CB::byteAt(frame, CB::kCommandAt);
    switch (m.command) {
    case CB::kSelectionReport:
        m.kind = Message::Report;
        m.frame = frame;
        m.report = CB::readSelectionReport(frame);
        return m;
    case CB::kSettings: {
        m.kind = Message::Settings;
        const CB::Settings settings = CB::readSettings(frame);
        m.screen = settings.screen;
        m.colour = settings.colour & 0x00FFFFFFu;
        return m;
    }
    case CB::kUnnamed:
        m.kind = Message::Ignored;
        return m;
    case CB::kQuit:
        m.kind = Message::Quit;
        return m;
    // Commands of the table that have no case here, such as 0x00 selection or 0xF5 show
    // preferences, also count as Unknown.
    default:
        m.kind = Message::Unknown;
        return m;
    }
}

void GlintarIPC::ReceiveGLMsg(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    // Logged before the bytes are cut into frames, so the log also shows bytes that are then
    // skipped or held back.
    Log(VorloCore::kDebug, QStringLiteral("Rec'd CB Msg: ") + hexOf(data));
    takeFrames(mReceiveBuffer.append(data));
}

// A result's faults are all logged before its first frame acts, so the log does not show where
// between the frames they lay.
void GlintarIPC::takeFrames(const IpcFrameBuffer::Result &result)
{
    // Each fault is one line however many bytes it skipped; the frames around it still act.
    for (const IpcFrameBuffer::Skip &fault : result.faults)
        Log(VorloCore::kError, faultLine(fault));
    for (const QByteArray &frame : result.frames) {
        if (!dispatch(decode(frame))) {
            // A timer left running could release held bytes as frames after the quit.
            mQuietTimer->stop();
            return; // nothing acts after the quit
        }
    }
    // A candidate that waits for its rest gives way to what lies behind it once the peer is quiet.
    const qint64 quietLeft = mReceiveBuffer.quietWaitLeftMs();
    // The extra millisecond lets the wait be fully over when the timer fires: 30 ms left starts it
    // with 31. Should it fire early, endQuietWait() returns nothing and the timer is started again
    // for the remainder.
    if (quietLeft >= 0)
        mQuietTimer->start(static_cast<int>(quietLeft) + 1);
    else
        mQuietTimer->stop();
}

bool GlintarIPC::dispatch(const Message &m)
{
    // These kinds need no application, so they are settled before the test for one.
    switch (m.kind) {
    case Message::Empty:
    case Message::Ignored:
        return true;
    case Message::Unknown:
        Log(VorloCore::kError, QStringLiteral("Unknown IPC Message from Glintar Mac/PC"));
        return true;
    default:
        break;
    }
    // A quit is dropped here too and returns true, so the frames behind it are still taken.
    if (!mApp) {
        Log(VorloCore::kError, QStringLiteral("IPC frame dropped: the link has no application"));
        return true;
    }
    switch (m.kind) {
    case Message::Report:
        Log(VorloCore::kDebug, QStringLiteral("Screen Select Response"));
        mApp->ReceiveSelectionReport(m.report, m.frame);
        return true;
    case Message::Settings:
        Log(VorloCore::kInfo, QStringLiteral("Got new prefs via IPC"));
        // fromRgb() ignores the top byte and makes the colour opaque, so the 0 there does not make
        // it transparent.
        mApp->ReceiveSettingsFrame(QColor::fromRgb(m.colour), m.screen);
        return true;
    case Message::Quit:
        mApp->ReceiveQuit();
        return false;
    default:
        return true;
    }
}

} // namespace fw
