// The report service's reply, read within its bounds: each framing of the body, replies that are
// no HTTP, a head past its bound and a body cut at its own, each fed whole, split at every byte
// and a byte at a time.
#include "bugreport/HttpReplyReader.h"

#include <QTest>

using State = HttpReplyReader::State;

namespace {
// Small enough for short rows to pass it. The row for a body of exactly the bound spells the same
// 16 out in its Content-Length and its body, so the two must change together.
constexpr qsizetype kBodyBound = 16;

struct Read {
    State state = State::Head;
    int status = 0;
    QByteArray headers;
    QByteArray body;
    bool cut = false;
};

// Feeds the pieces, then the close when closeAtEnd.
Read feed(const QList<QByteArrayView> &pieces, bool closeAtEnd)
{
    // A new reader for each feed, so no split inherits state from the one before.
    HttpReplyReader reader(kBodyBound);
    for (const QByteArrayView piece : pieces)
        reader.take(piece);
    // The close matters for a body with no length and no chunks: without it such a reply stays in
    // State::Body.
    if (closeAtEnd)
        reader.closed();
    return {reader.state(), reader.status(), reader.headers(), reader.body(), reader.cut()};
}
} // namespace

class TestHttpReplyReader : public QObject {
    Q_OBJECT

private slots:
    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closeAtEnd");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("cut");
        // The state travels as an int, matching the int column that replies() fetches. Rows that
        // don't expect a cut body leave out the last argument.
        const auto row = [](const char *name, const QByteArray &reply, bool close, State state, int status,
                            const QByteArray &body, bool cut = false) {
            QTest::newRow(name) << reply << close << int(state) << status << body << cut;
        };
        // Content-Length ends the body: the bytes after the second one are dropped, and no close
        // is needed.
        row("content length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOKtrailing", false, State::Whole,
            200, "OK");
        row("content length in another case", "HTTP/1.0 201 Made\r\ncontent-LENGTH:  3 \r\n\r\nabc", false,
            State::Whole, 201, "abc");
        // Five bytes announced, two received: the reply is refused, but the status and the partial
        // body can still be read.
        row("content length not reached by the close", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", true,
            State::Refused, 200, "ab");
        row("body to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nOK, thanks", true, State::Whole,
            200, "OK, thanks");
        row("body to the close, still open", "HTTP/1.1 200 OK\r\n\r\nOK", false, State::Body, 200, "OK");
        // The chunk extension ";x=y" is skipped, so the chunks of 2 and 3 bytes join to "OK, t".
        row("chunked",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nOK\r\n3;x=y\r\n, t\r\n0\r\n\r\n",
            false, State::Whole, 200, "OK, t");
        // Chunk sizes are hexadecimal: A announces ten bytes.
        row("chunked with a trailer",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\nX: y\r\n\r\n",
            false, State::Whole, 200, "0123456789");
        // Obeying the length of 1 would give "O".
        row("chunked wins over a length",
            "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nOK\r\n0\r\n\r\n",
            false, State::Whole, 200, "OK");
        row("chunk size no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nOK\r\n",
            false, State::Refused, 200, "");
        row("chunked cut by the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nOK\r\n",
            true, State::Refused, 200, "OK");
        // A 204 has no body whatever its length says, so the reply is whole without the nine
        // bytes.
        row("no content", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, State::Whole, 204,
            "");
        row("empty length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::Whole, 200, "");
        // The body is 42 bytes, of which the first 16 are kept. Reaching past the bound completes
        // the reply without waiting for the close.
        row("body cut at its bound", "HTTP/1.1 200 OK\r\n\r\nOK" + QByteArray(40, 'x'), false, State::Whole,
            200, "OK" + QByteArray(kBodyBound - 2, 'x'), true);
        row("body of exactly the bound",
            "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n" + QByteArray(16, 'y'), false, State::Whole, 200,
            QByteArray(16, 'y'));
        row("length no number", "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\nOK", false, State::Refused, 200,
            "");
        row("no HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, State::Refused, 0, "");
        row("status no number", "HTTP/1.1 2x0 OK\r\n\r\n", false, State::Refused, 0, "");
        // The status stays 0 although its line arrived in full, because the head never ended.
        row("closed in the head", "HTTP/1.1 200 OK\r\nX: y", true, State::Refused, 0, "");
        // The status line takes 17 bytes, "X: " 3 and the closing line ends 4, so 24 plus the
        // filler makes exactly kMaxHeadBytes. The next row is one byte longer.
        row("head at its bound",
            "HTTP/1.1 200 OK\r\nX: " + QByteArray(HttpReplyReader::kMaxHeadBytes - 24, 'h') + "\r\n\r\nOK",
            true, State::Whole, 200, "OK");
        row("head past its bound",
            "HTTP/1.1 200 OK\r\nX: " + QByteArray(HttpReplyReader::kMaxHeadBytes - 23, 'h') + "\r\n\r\nOK",
            true, State::Refused, 0, "");
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closeAtEnd);
        QFETCH(int, state);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, cut);
        // QVERIFY2 returns from this lambda only, so after a failure the remaining splits still
        // run; the text in how tells which one failed.
        const auto check = [&](const Read &read, const QByteArray &how) {
            QVERIFY2(int(read.state) == state, how.constData());
            QVERIFY2(read.status == status, how.constData());
            QVERIFY2(read.body == body, how.constData());
            QVERIFY2(read.cut == cut, how.constData());
        };
        check(feed({reply}, closeAtEnd), "whole");
        // The views point into reply, which must outlive them.
        QList<QByteArrayView> bytes;
        for (qsizetype i = 0; i < reply.size(); ++i)
            bytes.append(QByteArrayView(reply).sliced(i, 1));
        check(feed(bytes, closeAtEnd), "a byte at a time");
        // Trying every split feeds the whole reply once per byte, a cost that grows with the
        // square of its size, so long replies stop here.
        if (reply.size() > 1024)
            return;
        // Starts at 1 and stops before the size, so neither piece is empty.
        for (qsizetype at = 1; at < reply.size(); ++at)
            check(feed({QByteArrayView(reply).first(at), QByteArrayView(reply).sliced(at)}, closeAtEnd),
                  "split at " + QByteArray::number(at));
    }

    // The headers are handed on as received, a line each.
    void headersAsReceived()
    {
        HttpReplyReader reader(kBodyBound);
        reader.take("HTTP/1.1 302 Found\r\nLocation: https://elsewhere.test/\r\nX-A: 1\r\n\r\n");
        QCOMPARE(reader.status(), 302);
        // The status line and the blank line are left out, while each header keeps its line end.
        QCOMPARE(reader.headers(), QByteArray("Location: https://elsewhere.test/\r\nX-A: 1\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestHttpReplyReader)
#include "tst_http_reply_reader.moc"
