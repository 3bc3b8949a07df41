// Cutting requests out of a connection's bytes: pipelining, requests split at every byte, the
// request line, POST bodies joining the query, and the limits that end a connection.
#include "framewick/http/HTTPRequestParser.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <functional>

using namespace fw;
using namespace Qt::StringLiterals;

using Kind = HTTPRequestParser::Kind;

namespace {

// Every request the bytes hold, fed in pieces of `step` bytes; "reject N" for a rejection.
QStringList feed(const QByteArray &bytes, int step, HTTPRequestParser::Limits limits = {})
{
    HTTPRequestParser parser(limits);
    QStringList seen;
    // mid() cuts the last piece short, so a step that doesn't divide the length still feeds every
    // byte once.
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        parser.append(bytes.mid(at, step));
        // One piece can complete several requests, so next() is called until it wants more: two
        // pipelined requests fed whole take three calls, the third answering NeedMore.
        for (;;) {
            HTTPRequestParser::Result r = parser.next();
            if (r.kind == Kind::NeedMore)
                break;
            // A rejection ends the feed with bytes possibly still unsent, so it is the last entry
            // whatever the step.
            if (r.kind == Kind::Reject) {
                seen << QStringLiteral("reject %1").arg(r.rejectStatus);
                return seen;
            }
            // An unmatched request line is an entry like any other: the loop goes on to the bytes
            // behind it.
            seen << (r.matched ? QString::fromLatin1(r.method + ' ' + r.path + " q=" + r.query +
                                                     " e=" + r.context->Entity)
                               : QStringLiteral("unmatched"));
        }
    }
    return seen;
}

// The request line's form as a regular expression, the reading matchRequestLine must give
// exactly: a line that has the form, followed by CR inside the block.
struct ExpressionReading {
    // byExpression leaves these members at their defaults when nothing matches, so the two
    // readings are equal only if matchRequestLine also leaves its outputs empty on failure.
    bool matched = false;
    QByteArray method, path, query;
    bool operator==(const ExpressionReading &) const = default;
};

ExpressionReading byExpression(const QByteArray &block)
{
    // With ANYCRLF, ^ and $ accept CR, LF or both as a line end, and the closing \r then demands
    // that a CR follows. The path and the query may hold blanks and are greedy, so they reach to
    // the last blank that still leaves something behind it: "/a b HTTP/1.1" gives the path "/a b".
    static const QRegularExpression pattern(
        QStringLiteral("(*ANYCRLF)^([^\\s\\r\\n]+) ([^\\?\\r\\n]+)(\\?([^\\r\\n]+))? ([^\\r\\n]+)$\\r"),
        QRegularExpression::MultilineOption);
    // Latin-1 turns each byte into exactly one character, NUL and bytes above 127 included, so
    // captures convert back to the same bytes.
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(block));
    if (!m.hasMatch())
        return {};
    // Group 3 holds the query with its question mark, so group 4 is taken; it is empty when there
    // is no query.
    return {true, m.captured(1).toLatin1(), m.captured(2).toLatin1(), m.captured(4).toLatin1()};
}

ExpressionReading byParser(const QByteArray &block)
{
    ExpressionReading r;
    r.matched = HTTPRequestParser::matchRequestLine(block, r.method, r.path, r.query);
    return r;
}

QByteArray printable(const QByteArray &block)
{
    // CR, LF and NUL become visible in a failure message ("a\r\n" prints as "a%0D%0A"), and a NUL
    // cannot cut it short.
    return block.toPercentEncoding(" /?");
}

} // namespace

class TestHttpParser : public QObject {
    Q_OBJECT
private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("seen");
        const QByteArray get = "GET /oculet?top=5 HTTP/1.1\r\nHost: a\r\n\r\n";
        QTest::newRow("one") << get << QStringList{u"GET /oculet q=top=5 e="_s};
        QTest::newRow("two pipelined")
            << get + get << QStringList{u"GET /oculet q=top=5 e="_s, u"GET /oculet q=top=5 e="_s};
        // The five bytes "top=5" are the body; the very next byte, "G", must start the second
        // request.
        QTest::newRow("body by length, rest is next")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\ntop=5GET /y HTTP/1.1\r\nH: v\r\n\r\n")
            << QStringList{u"POST /x q= e=top=5"_s, u"GET /y q= e="_s};
        QTest::newRow("no header line: unmatched")
            << QByteArray("GET /x HTTP/1.1\r\n\r\n") << QStringList{u"unmatched"_s};
        QTest::newRow("question mark with nothing after")
            << QByteArray("GET /oculet? HTTP/1.1\r\nH: v\r\n\r\n") << QStringList{u"unmatched"_s};
        QTest::newRow("a later line matches")
            << QByteArray("garbage\r\nGET /z HTTP/1.1\r\nH: v\r\n\r\n") << QStringList{u"GET /z q= e="_s};
        QTest::newRow("path with a blank")
            << QByteArray("GET /a b HTTP/1.1\r\nH: v\r\n\r\n") << QStringList{u"GET /a b q= e="_s};
        QTest::newRow("query with a blank")
            << QByteArray("GET /x?q r HTTP/1.1\r\nH: v\r\n\r\n") << QStringList{u"GET /x q=q r e="_s};
        QTest::newRow("begins with the empty line: never taken")
            << QByteArray("\r\n\r\nGET /x HTTP/1.1\r\nH: v\r\n\r\n") << QStringList{};
        QTest::newRow("begins with the empty line, then more than a header block")
            << "\r\n\r\n" + QByteArray(17000, 'a') << QStringList{u"reject 431"_s};
        QTest::newRow("LF only: never complete")
            << QByteArray("GET /x HTTP/1.1\nHost: a\n\n") << QStringList{};
        // Five bytes follow, so a reader that stopped at the digit 5 would find a whole body
        // instead of rejecting.
        QTest::newRow("bad content length")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 5x\r\n\r\nabcde")
            << QStringList{u"reject 400"_s};
        QTest::newRow("fractional content length")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 1.5\r\n\r\nab")
            << QStringList{u"reject 400"_s};
        QTest::newRow("negative content length")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << QStringList{u"reject 400"_s};
        // No body byte is sent: the declared length alone must bring the rejection.
        QTest::newRow("body too large") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 65537\r\n\r\n")
                                        << QStringList{u"reject 413"_s};
        // Twenty nines don't fit in 64 bits; the answer must be "too large" and not "malformed".
        QTest::newRow("huge content length")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n")
            << QStringList{u"reject 413"_s};
        // The block never ends, so the rejection cannot wait for its empty line.
        QTest::newRow("header block too large")
            << QByteArray("GET /x HTTP/1.1\r\nH: ") + QByteArray(17000, 'a') << QStringList{u"reject 431"_s};
    }
    void requests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, seen);
        // Whole, split at every byte, and in pieces of seven.
        for (int step : {int(bytes.size()), 1, 7}) {
            if (step <= 0)
                continue;
            // One expected list serves all three cuts: at step 1 even the CRLF CRLF that ends a
            // header block arrives over four appends.
            QCOMPARE(feed(bytes, step), seen);
        }
    }

    void postBodyJoinsTheQuery()
    {
        HTTPRequestParser parser;
        parser.append("POST /oculet?left=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\ntop=5");
        auto r = parser.next();
        QCOMPARE(r.kind, Kind::Request);
        QCOMPARE(r.context->Variable("left"), QByteArray("1"));
        QCOMPARE(r.context->Variable("top"), QByteArray("5"));

        // The method is in lower case and its body must still be read for variables.
        parser.append("post /oculet HTTP/1.1\r\nContent-Length: 6\r\n\r\nleft=2");
        r = parser.next();
        QCOMPARE(r.context->Variable("left"), QByteArray("2"));

        // GET: the body is taken and kept, its variables are not read.
        parser.append("GET /oculet?top=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\nleft=9");
        // The body has six bytes but declares five.
        r = parser.next();
        QCOMPARE(r.context->Variable("left"), QByteArray());
        QCOMPARE(r.context->Entity, QByteArray("left="));
        QCOMPARE(parser.pending(), 1); // the "9" begins the next request
    }

    // Every block of up to seven bytes over the bytes that shape a request line, and random
    // longer ones over a wider set (other blanks, NUL, bytes above 127): read as the expression
    // reads them, method, path and query alike.
    void requestLineReadsAsTheExpressionDoes()
    {
        const QByteArray small = " ?\r\na";
        QByteArray block;
        // Checks the block before extending it, so each shorter block is covered too: 1 + 5 + 25 +
        // ... + 78125 = 97656 blocks for seven bytes.
        const std::function<void(int)> every = [&](int left) {
            const ExpressionReading expected = byExpression(block);
            QVERIFY2(byParser(block) == expected, printable(block).constData());
            if (left == 0)
                return;
            for (const char c : small) {
                block.append(c);
                every(left - 1);
                // QVERIFY2 returns only from the call it is in; without this check the outer calls
                // would go on after a failure.
                if (QTest::currentTestFailed())
                    return;
                // Takes the byte back, so that the next one extends the same prefix.
                block.chop(1);
            }
        };
        every(7);
        if (QTest::currentTestFailed())
            return;

        // The length is given because the literal holds a NUL, where a plain conversion would
        // stop.
        const QByteArray wide = QByteArray(" ?\r\n\t\v\f\0aG/=&H:.", 17) + "\x85\xa0\xff";
        // A fixed seed gives the same blocks on each run, so a failure can be repeated.
        QRandomGenerator random(20261217);
        int matched = 0;
        for (int i = 0; i < 100'000; ++i) {
            // Lengths run from 1 to 39, as the upper bound is excluded; the loop below fills every
            // uninitialized byte.
            QByteArray b(random.bounded(1, 40), Qt::Uninitialized);
            for (char &c : b)
                c = wide.at(random.bounded(int(wide.size())));
            const ExpressionReading expected = byExpression(b);
            matched += expected.matched ? 1 : 0;
            QVERIFY2(byParser(b) == expected, printable(b).constData());
        }
        // The random blocks reach both outcomes.
        QVERIFY2(matched > 1000, qPrintable(QString::number(matched)));
    }

    void bodyWaitsForItsLastByte()
    {
        HTTPRequestParser parser;
        parser.append("POST /x HTTP/1.1\r\nContent-Length: 4\r\n\r\nab");
        // A complete header block is not enough, and asking early must lose nothing: the two body
        // bytes held here still count towards the four.
        QCOMPARE(parser.next().kind, Kind::NeedMore);
        parser.append("c");
        QCOMPARE(parser.next().kind, Kind::NeedMore);
        parser.append("d");
        QCOMPARE(parser.next().kind, Kind::Request);
        QCOMPARE(parser.pending(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHttpParser)
#include "tst_http_parser.moc"
