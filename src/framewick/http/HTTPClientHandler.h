#pragma once
// One connection of the HTTP control server: cuts every complete request out of what has
// arrived, lets the server route it, and writes the answer back on the same connection, which
// stays open for further requests (keep-alive, pipelining). A connection is closed when its
// request breaks a limit (answered 431, 413 or 400 first), when a request is still not whole
// some time after its first byte (unanswered), when the client leaves an answer untaken too
// long, after a spell of silence, and when a full server needs its place (HTTPServerSocket).
// A client that ends its sending side (a half-close) gets every answer to what it sent before,
// then the connection closes.
//
// What a connection holds is bounded: the bytes it has not answered by the parser's limits, the
// bytes read at once by Buffers::readAhead, and its unsent answers by Buffers::maxUnsent: past it,
// no further request is read until the client has taken enough of its answers.

#include "framewick/http/Deadline.h"
#include "framewick/http/HTTPClock.h"
#include "framewick/http/HTTPRequestParser.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>

namespace Stream {
class Connection;
}

namespace fw {

class HTTPServerSocket;

class HTTPClientHandler : public QObject {
    Q_OBJECT
public:
    struct Timing {
        // From a request's first byte to its last. A local client sends a request in one go;
        // one that takes longer holds its place for nothing.
        int requestMs = 5'000;
        // How long an answer may wait to be taken by the system (the client reads too slowly,
        // or not at all, once the system's own buffers are full).
        int answerMs = 5'000;
        // Silence: nothing received and nothing taken.
        int idleMs = 30'000;
        // After the last answer of a closing connection: the client's remaining bytes are
        // read and dropped until it ends its side, at most this long, so that it reads the answer
        // before the connection goes.
        int lingerMs = 1'000;
        // From the moment a connection is taken to its first whole request: a local client sends
        // its request within this long (its bytes may still be on their way when it is taken),
        // and until it has, or this has passed, a full server does not close it for room, with
        // one exception (firstByteMs).
        int firstRequestMs = 100;
        // From the moment a connection is taken to its first byte: a local client's bytes follow
        // its connection within this long. One still silent after it is the first to give way
        // when every connection of a full server is within its firstRequestMs, so that a stream
        // of connections that never send anything cannot hold the server shut.
        int firstByteMs = 10;
    };
    struct Buffers {
        // Answers written and not yet taken by the system; a client that does not read stops
        // being read from once its answers pass this.
        qint64 maxUnsent = 256 * 1024;
        // Bytes taken from the system at once, ahead of the parser.
        qint64 readAhead = 64 * 1024;
    };

    // Takes over the accepted connection (reparented to the handler); its deadlines run on clock.
    HTTPClientHandler(std::unique_ptr<Stream::Connection> connection, HTTPServerSocket &parent,
                      HTTPClock &clock, Timing timing, HTTPRequestParser::Limits limits, Buffers buffers);
    ~HTTPClientHandler() override;

    [[nodiscard]] qint64 Identifier() const { return mUid; }
    // Reads and serves what the system holds for the connection now, so that a request on its
    // way counts. Then: whether the connection has anything in hand (a request begun, answers
    // not yet sent); a connection that is closing counts as in hand.
    [[nodiscard]] bool busy();
    // Whether the connection is closing (it goes by itself, within the linger time once its
    // answers have gone).
    [[nodiscard]] bool closing() const { return mClosing; }
    // On the server's clock: the last moment anything was received or taken.
    [[nodiscard]] qint64 lastActivity() const { return mLastActivity; }
    // On the server's clock: the end of the time, from the moment the connection was taken, in
    // which it may send its first request undisturbed (nullopt once a request of it is whole,
    // or while it is closing).
    [[nodiscard]] std::optional<qint64> sparedUntil() const;
    // On the server's clock, while nothing at all has been received and the connection is
    // spared: the moment from which it may give way when every connection is spared (see
    // Timing::firstByteMs). nullopt once a byte has come, or while it is closing.
    [[nodiscard]] std::optional<qint64> silentFrom() const;
    // Whether reading waits for the client to take its answers.
    [[nodiscard]] bool readingPaused() const { return mPaused; }
    // Answers written and not yet taken by the system.
    [[nodiscard]] qint64 unsentBytes() const;
    // Bytes read from the connection so far.
    [[nodiscard]] qint64 receivedBytes() const { return mReceived; }
    // Closes the connection at once; the handler deletes itself.
    void closeNow();
    // Closes the connection to make room for another: the answers already written are handed to
    // the system first (a client that reads gets them), then as closeNow.
    void closeForRoom();

    void Event_DataAvailable();

signals:
    void finished(HTTPClientHandler *handler);

private:
    struct Written {
        qint64 end = 0; // the answer's last byte, counted over the connection
        qint64 at = 0;  // when it was written
    };
    void write(const QByteArray &bytes);
    void onBytesWritten(qint64 bytes);
    void onAnswerLate();
    [[nodiscard]] bool holdsAnything() const;
    void serve(HTTPRequestParser::Result &request);
    void reject(int status);
    void endAfterAnswers();
    void onClosingProgress();
    void touch();
    void close(bool sendingQueued);
    void finish();

    qint64 mUid = 0;
    HTTPServerSocket &mParent;
    HTTPClock &mClock;
    QPointer<Stream::Connection> mSocket;
    HTTPRequestParser mParser;
    Timing mTiming;
    Buffers mBuffers;
    // A request begun must be whole requestMs after its first byte.
    Deadline mRequestDeadline;
    // The oldest answer not yet taken must be taken answerMs after it was written.
    Deadline mAnswerDeadline;
    // Silence: idleMs after the last activity.
    Deadline mIdle;
    // A closing connection whose answers have gone waits this long for the client's end.
    Deadline mLinger;
    // Answers not yet wholly taken, oldest first; bounded with the unsent bytes.
    std::deque<Written> mWritten;
    qint64 mWrittenTotal = 0;
    qint64 mTakenTotal = 0;
    qint64 mReceived = 0;
    qint64 mLastActivity = 0;
    qint64 mTakenAt = 0;
    bool mRequestSeen = false;
    bool mPaused = false;
    bool mInputEnded = false;
    bool mClosing = false;
    bool mFinished = false;
};

} // namespace fw
