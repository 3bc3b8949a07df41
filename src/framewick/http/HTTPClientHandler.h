#pragma once
// One connection of the HTTP control server: cuts every complete request out of what has
// arrived, lets the server route it, and writes the answer back on the same connection, which
// stays open for further requests (keep-alive, pipelining). Only a connection that holds one of
// the server's places is answered; one without a place reads its first whole request and holds
// it until the server gives it a place (HTTPServerSocket). A connection is closed when its
// request breaks a limit (answered 431, 413 or 400 first), when a request is still not whole
// some time after its first byte (unanswered), when the client leaves an answer untaken too
// long, after a spell of silence, and when a full server needs room (HTTPServerSocket).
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
    };
    struct Buffers {
        // Answers written and not yet taken by the system; a client that does not read stops
        // being read from once its answers pass this.
        qint64 maxUnsent = 256 * 1024;
        // Bytes taken from the system at once, ahead of the parser.
        qint64 readAhead = 64 * 1024;
    };

    // What a connection holds, as the server ranks connections when it needs room: from the
    // first to give way to the one that never does (HTTPServerSocket says what giving way is).
    // Only what the connection holds counts, never its age or its silence, which a client
    // chooses.
    enum class Standing {
        Closing,        // going anyway
        Unfinished,     // nothing to answer yet: nothing received, idle, or part of a request
        AnswersWaiting, // answers written that the client has not taken
        Answerable,     // a whole request (or one to refuse) in hand, waiting for a place
    };

    // Takes over the accepted connection (reparented to the handler), without a place; its
    // deadlines run on clock.
    HTTPClientHandler(std::unique_ptr<Stream::Connection> connection, HTTPServerSocket &parent,
                      HTTPClock &clock, Timing timing, HTTPRequestParser::Limits limits, Buffers buffers);
    ~HTTPClientHandler() override;

    [[nodiscard]] qint64 Identifier() const { return mUid; }
    // What the connection holds, as of what it has read (Event_DataAvailable reads what the
    // system holds now).
    [[nodiscard]] Standing standing() const;
    // Reads (and, with a place, serves) what the system holds for the connection now, so that a
    // request on its way counts. Then: whether the connection has anything in hand (a request
    // begun, answers not yet sent); a connection that is closing counts as in hand.
    [[nodiscard]] bool busy();
    // Whether the connection is closing (it goes by itself, within the linger time once its
    // answers have gone).
    [[nodiscard]] bool closing() const { return mStage == Stage::Closing || mStage == Stage::Finished; }
    // Gives the connection a place: what it holds is answered at once, and so is all that
    // follows.
    void givePlace();
    // Takes the place back from a connection whose standing is Unfinished: it goes on reading,
    // and asks for a place again once a request of it is whole (answerable).
    void takePlace();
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
    // A connection without a place holds a whole request (or one to refuse).
    void answerable(HTTPClientHandler *handler);
    void finished(HTTPClientHandler *handler);

private:
    // Where the connection is in its life.
    enum class Stage {
        Waiting,  // no place: reads until it holds a whole request, answers nothing
        Serving,  // holds a place: answers every whole request as it comes
        Closing,  // nothing more is answered: what is written goes out, then the connection ends
        Finished, // closed; the handler is deleted on the event loop's next turn
    };
    struct Written {
        qint64 end = 0; // the answer's last byte, counted over the connection
        qint64 at = 0;  // when it was written
    };
    // What the requests received ask for, the next one at a time.
    enum class Asked {
        NothingWhole, // no whole request yet
        Held,         // a whole request, held until the connection holds a place
        Answered,     // answered: the next may follow
        Gone,         // answered, and the connection closes (a refusal)
    };
    // What one read from the system brought.
    enum class Came {
        Some,      // as much as was asked for: more may wait
        AllItHeld, // less: all the system held
        Nothing,   // nothing, or the client has ended its side
        Gone,      // the connection broke; it is closed
    };
    // Answers what was received and reads on while it asks for nothing more, until the answers
    // wait for the client, a request waits for a place, or the system holds no more; false when
    // the connection closed meanwhile.
    [[nodiscard]] bool takeRequests();
    [[nodiscard]] Asked whatItAsks();
    [[nodiscard]] Came whatCame();
    // After the reading: whether the system says when more comes, a request waiting for its place,
    // the end of a client that has sent all, and the deadline of a request begun.
    void waitForWhatComes();
    void write(const QByteArray &bytes);
    void onBytesWritten(qint64 bytes);
    void onAnswerLate();
    [[nodiscard]] bool holdsAnything() const;
    void answer(HTTPRequestParser::Result &request);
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
    Stage mStage = Stage::Waiting;
    // The next request cut out of what was received, held until the connection holds a place.
    std::optional<HTTPRequestParser::Result> mNext;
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
    bool mPaused = false;
    bool mInputEnded = false;
};

} // namespace fw
