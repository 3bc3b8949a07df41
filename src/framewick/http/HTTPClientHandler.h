#pragma once
// One connection of the HTTP control server: cuts every complete request out of what has
// arrived, lets the server route it, and writes the answer back on the same connection, which
// stays open for further requests (keep-alive, pipelining). A connection is closed when its
// request breaks a limit (answered 431, 413 or 400 first), when a header block is still not
// complete some time after its first byte (unanswered), and after a spell of silence.
//
// What a connection holds is bounded: the bytes it has not answered by the parser's limits, the
// bytes read ahead by Buffers::readAhead, and its unsent answers by Buffers::maxUnsent: past it,
// no further request is read until the client has taken enough of its answers.

#include "framewick/http/HTTPRequestParser.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QTcpSocket;
class QTimer;

namespace fw {

class HTTPServerSocket;

class HTTPClientHandler : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int headerDeadlineMs = 10'000;
        int idleMs = 30'000;
    };
    struct Buffers {
        // Answers written and not yet taken by the system; a client that does not read stops
        // being read from once its answers pass this.
        qint64 maxUnsent = 256 * 1024;
        // Bytes the socket takes from the system ahead of the parser.
        qint64 readAhead = 64 * 1024;
    };

    // Takes over the connected socket (reparented to the handler).
    HTTPClientHandler(QTcpSocket *socket, HTTPServerSocket &parent, Timing timing,
                      HTTPRequestParser::Limits limits, Buffers buffers);
    ~HTTPClientHandler() override;

    [[nodiscard]] qint64 Identifier() const { return mUid; }
    // Milliseconds since the connection last received or sent anything.
    [[nodiscard]] qint64 idleFor() const { return mLastActivity.elapsed(); }
    // Whether the connection has anything in hand: a request begun, bytes received and not yet
    // parsed, or answers not yet sent. Bytes the system has received for it and not yet
    // announced are read (and served) first, so a request that is on its way counts. A
    // connection that is closing counts as busy: it goes by itself.
    [[nodiscard]] bool busy();
    // Whether reading waits for the client to take its answers.
    [[nodiscard]] bool readingPaused() const { return mPaused; }
    // Answers written and not yet taken by the system.
    [[nodiscard]] qint64 unsentBytes() const;
    // Closes the connection at once; the handler deletes itself.
    void closeNow();

    void Event_DataAvailable();

signals:
    void finished(HTTPClientHandler *handler);

private:
    void write(const QByteArray &bytes);
    void onBytesWritten();
    [[nodiscard]] bool holdsAnything() const;
    void serve(HTTPRequestParser::Result &request);
    void reject(int status);
    void touch();
    void finish();

    qint64 mUid = 0;
    HTTPServerSocket &mParent;
    QPointer<QTcpSocket> mSocket;
    HTTPRequestParser mParser;
    Timing mTiming;
    Buffers mBuffers;
    QTimer *mHeaderDeadline = nullptr;
    QTimer *mIdle = nullptr;
    QElapsedTimer mLastActivity;
    bool mPaused = false;
    bool mClosing = false;
    bool mFinished = false;
};

} // namespace fw
