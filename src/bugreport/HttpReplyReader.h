#pragma once
// The reply to one HTTP/1.1 request, read as its bytes arrive, within bounds whatever the other
// side sends: the status line and headers up to kMaxHeadBytes, the body up to the bound handed
// in (a longer body is cut there and the reply counts as whole). The body is framed by its
// Content-Length, by the chunked transfer coding, or by the close of the connection. Pure: no
// socket, no log; a test or a fuzzer feeds it bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class HttpReplyReader {
public:
    enum class State {
        Head,    // the status line and headers are still arriving
        Body,    // the body is arriving
        Whole,   // the reply is complete (or its body cut at the bound)
        Refused, // the bytes are no HTTP reply, or its head passed kMaxHeadBytes: refusal() says
    };
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

    explicit HttpReplyReader(qsizetype maxBodyBytes) : mMaxBody(maxBodyBytes) {}

    // Takes the next bytes of the connection; bytes after a whole or refused reply are ignored.
    State take(QByteArrayView bytes);
    // The connection closed: a body that runs to the close is whole; any other unfinished reply
    // is refused.
    State closed();

    [[nodiscard]] State state() const { return mState; }
    // The HTTP status code, once the head is read.
    [[nodiscard]] int status() const { return mStatus; }
    // The header lines as received ("Name: value" lines, each ended by CR LF).
    [[nodiscard]] const QByteArray &headers() const { return mHeaders; }
    // The body so far (decoded from its chunks), at most the bound.
    [[nodiscard]] const QByteArray &body() const { return mBody; }
    // Whether the body was cut at the bound.
    [[nodiscard]] bool cut() const { return mCut; }
    [[nodiscard]] const QString &refusal() const { return mRefusal; }

private:
    enum class Framing { Length, Chunked, ToClose };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    void takeHead(QByteArrayView bytes);
    void startBody(QByteArrayView head);
    // The status line: false (refused) when it is none.
    bool readStatusLine(QByteArrayView line);
    // A header line, for how the body is framed: false (refused) for a length that is none.
    bool readFraming(QByteArrayView line);
    void takeBody(QByteArrayView bytes);
    void takeChunked(QByteArrayView bytes);
    // One step of the chunked framing in mChunk's place; bytes is advanced past what was taken.
    void takeChunkPart(QByteArrayView &bytes);
    // Takes what bytes hold of the current chunk's data into the body.
    void takeChunkData(QByteArrayView &bytes);
    // Reads the chunk-size line in mLine.
    void startChunk();
    // Takes a line of the chunked framing (size, data end or trailer) from bytes into mLine; true
    // with the line whole in mLine. bytes is advanced past what was taken.
    bool takeLine(QByteArrayView &bytes);
    // Appends to the body up to its bound; past it the body is cut and the reply whole.
    void appendBody(QByteArrayView bytes);
    void refuse(const QString &why);

    qsizetype mMaxBody;
    State mState = State::Head;
    QByteArray mHead; // the head until its blank line
    int mStatus = 0;
    QByteArray mHeaders;
    QByteArray mBody;
    bool mCut = false;
    QString mRefusal;
    Framing mFraming = Framing::ToClose;
    qint64 mLeft = 0; // of the Content-Length, or of the current chunk
    Chunk mChunk = Chunk::Size;
    QByteArray mLine; // a chunk-size or trailer line so far, without its line end once whole
    bool mLineWhole = false;
};
