// The HTTP server's text helpers, sessions and request context.
#include "framewick/http/HTTPRequestContext.h"
#include "framewick/http/HTTPServer.h"
#include "framewick/http/OculetHTTP.h"

#include <QTest>

using namespace fw;

// Pins the exact output of the HTTP server's text conversions, the number parser and the request
// context, odd inputs included. Qt Test runs the private slots in the order they are declared; a
// slot ending in _data fills a table, and the slot named without that ending then runs once per
// row. The context tests build their own context and feed it raw text, with no socket involved.
// Sessions are the exception to that isolation: they are found through static calls on the server,
// so one made in a test can still be there in a later one.
class TestHttpText : public QObject {
    Q_OBJECT
private slots:
    // The width is a minimum, not a fixed size: 7 at width 2 gains one zero, while 2025 at width 2
    // keeps its four digits. A width of zero or below adds nothing.
    void zeroPad_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("0,2") << qint64(0) << qint64(2) << QByteArray("00");
        QTest::newRow("7,2") << qint64(7) << qint64(2) << QByteArray("07");
        QTest::newRow("59,2") << qint64(59) << qint64(2) << QByteArray("59");
        QTest::newRow("2025,2") << qint64(2025) << qint64(2) << QByteArray("2025");
        QTest::newRow("width 0") << qint64(5) << qint64(0) << QByteArray("5");
        QTest::newRow("negative width") << qint64(5) << qint64(-3) << QByteArray("5");
    }
    void zeroPad()
    {
        QFETCH(qint64, n);
        QFETCH(qint64, width);
        QFETCH(QByteArray, text);
        QCOMPARE(HTTPServer::ZeroPad(n, width), text);
    }

    void cookieDate()
    {
        // No time zone is given, so this is local time, and the hour 9 must come out as 09 on a
        // machine in any zone. The single-digit day, hour, minute and second each gain a zero.
        QCOMPARE(HTTPServer::CookieDate(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3))),
                 QByteArray("Fri, 07-Mar-2025 09:05:03 GMT"));
        QCOMPARE(HTTPServer::CookieDate(QDateTime(QDate(2023, 1, 1), QTime(0, 0, 0), Qt::UTC)),
                 QByteArray("Sun, 01-Jan-2023 00:00:00 GMT"));
        // Another time zone: its own hours, still " GMT".
        const QDateTime plusTwo(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::OffsetFromUTC, 7200);
        QCOMPARE(HTTPServer::CookieDate(plusTwo), QByteArray("Tue, 31-Dec-2024 23:59:59 GMT"));
    }

    void urlEncode_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("blank and amp") << QByteArray("a b&c") << QByteArray("a%20b%26c");
        QTest::newRow("percent") << QByteArray("50%") << QByteArray("50%25");
        QTest::newRow("underscore tilde") << QByteArray("x_y~z") << QByteArray("x%5Fy%7Ez");
        // The plus sign passes through unescaped, yet URLDecode turns a plus into a blank, so
        // encoding and then decoding does not give back a text that contains one.
        QTest::newRow("kept set") << QByteArray("a+b=c/d?e") << QByteArray("a+b=c/d?e");
        QTest::newRow("at hash") << QByteArray("@#") << QByteArray("%40%23");
        QTest::newRow("line feed") << QByteArray("\n") << QByteArray("%0A");
        // Input bytes are read as Mac Roman and escaped as UTF-8, so one byte can grow to several
        // escapes: 0xDB is the euro sign, U+20AC, which becomes %E2%82%AC.
        QTest::newRow("mac roman copyright") << QByteArray("\xA9") << QByteArray("%C2%A9");
        QTest::newRow("mac roman A-umlaut") << QByteArray("\x80") << QByteArray("%C3%84");
        QTest::newRow("mac roman euro") << QByteArray("\xDB") << QByteArray("%E2%82%AC");
        QTest::newRow("cookie text") << QByteArray("id=42; path=/a") << QByteArray("id=42;%20path=/a");
    }
    void urlEncode()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(HTTPServer::URLEncode(in), out);
    }

    void urlDecode_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("plus and escape") << QByteArray("a+b%20c") << QByteArray("a b c");
        QTest::newRow("two escapes") << QByteArray("%41%62") << QByteArray("Ab");
        QTest::newRow("escaped plus") << QByteArray("%2B%2b") << QByteArray("++");
        // The explicit length 4 keeps the zero byte in the expected value; without it the array
        // would end at "100".
        QTest::newRow("final percent") << QByteArray("100%") << QByteArray("100\0", 4);
        // Both characters after the percent sign are used up even when they are not hex, giving a
        // zero byte, and the 1 stays. The literal is split because "\01" would be read as a single
        // octal escape.
        QTest::newRow("not hex") << QByteArray("%zz1")
                                 << QByteArray("\0"
                                               "1",
                                               2);
        QTest::newRow("one digit") << QByteArray("%4") << QByteArray("\x04");
        // Reading the hex value stops at the first bad character, but that character is still
        // consumed: 4 gives the byte 0x04, z disappears and q is left.
        QTest::newRow("half escape") << QByteArray("%4zq") << QByteArray("\x04q");
    }
    void urlDecode()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(HTTPServer::URLDecode(in), out);
    }

    void sessions()
    {
        auto a = HTTPServer::CreateSession();
        auto b = HTTPServer::CreateSession();
        QVERIFY(a != b);
        for (const auto &s : {a, b}) {
            QVERIFY(s->Identifier() >= 100 && s->Identifier() <= 999999);
            QVERIFY(HTTPServer::FindSession(s->Identifier()));
        }
        // Two distinct sessions may carry the same number, and the lookup can then return only one
        // of them, so the comparison is made only when the numbers differ.
        if (a->Identifier() != b->Identifier())
            QCOMPARE(HTTPServer::FindSession(b->Identifier()), b);
        QCOMPARE(HTTPServer::FindSession(0), nullptr);
        // Stored as "Name" and read back as "name": keys ignore case.
        a->setValue("Name", 5);
        QCOMPARE(a->Value("name").toInt(), 5);
        QCOMPARE(a->Value("other").toString(), QString());
    }

    // The longest numeric start of the text counts, and the fraction is cut toward zero: 15e-1 is
    // 1.5 and gives 1, -3.7 gives -3. An exponent mark without digits is ignored, and a text with
    // no leading number gives 0.
    void val_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("fraction") << QByteArray("250.9") << qint64(250);
        QTest::newRow("negative fraction") << QByteArray("-3.7") << qint64(-3);
        QTest::newRow("text") << QByteArray("abc") << qint64(0);
        QTest::newRow("number then text") << QByteArray("12abc") << qint64(12);
        QTest::newRow("blanks first") << QByteArray("  12") << qint64(12);
        QTest::newRow("plus") << QByteArray("+4") << qint64(4);
        QTest::newRow("exponent") << QByteArray("1e3") << qint64(1000);
        QTest::newRow("bare exponent mark") << QByteArray("7e") << qint64(7);
        QTest::newRow("signed exponent") << QByteArray("2.5e+2") << qint64(250);
        QTest::newRow("negative exponent") << QByteArray("15e-1") << qint64(1);
        QTest::newRow("exponent sign without digits") << QByteArray("7e-") << qint64(7);
        QTest::newRow("trailing point") << QByteArray("5.x") << qint64(5);
        QTest::newRow("sign alone") << QByteArray("-x") << qint64(0);
        QTest::newRow("point alone") << QByteArray(".e5") << qint64(0);
        QTest::newRow("tab first") << QByteArray("\t9") << qint64(9);
        QTest::newRow("leading point") << QByteArray(".5") << qint64(0);
        QTest::newRow("nan") << QByteArray("nan") << qint64(0);
        QTest::newRow("inf") << QByteArray("inf") << qint64(0);
        QTest::newRow("huge") << QByteArray("1e300") << std::numeric_limits<qint64>::max();
        // The lower bound is the negated maximum, one above the smallest qint64, so both ends
        // clamp to the same magnitude.
        QTest::newRow("huge negative") << QByteArray("-1e300") << -std::numeric_limits<qint64>::max();
        QTest::newRow("overflowing exponent") << QByteArray("1e99999") << std::numeric_limits<qint64>::max();
        QTest::newRow("20 digits") << QByteArray("99999999999999999999")
                                   << std::numeric_limits<qint64>::max();
    }
    void val()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, value);
        QCOMPARE(OculetHTTP::Val(text), value);
    }

    void untouchedContextIs404()
    {
        HTTPRequestContext c;
        QCOMPARE(c.StatusCode, 404);
        // The fixed size catches an edit to the page constant itself, which the comparison below
        // would follow unnoticed.
        QCOMPARE(c.Buffer.size(), 245);
        QCOMPARE(c.Buffer, HTTPRequestContext::kNotFoundPage);
    }

    void printReplacesTheStartingBodyOnce()
    {
        HTTPRequestContext c;
        c.Buffer = "stored";
        // Assigning Buffer directly does not count as printing, so the first Print still drops
        // "stored"; the second one appends.
        c.Print("a");
        c.Print("b");
        QCOMPARE(c.Buffer, QByteArray("ab"));
        QCOMPARE(c.StatusCode, 404); // printing sets no status
    }

    void variables()
    {
        HTTPRequestContext c;
        // Pairs split at the first equals sign, so k holds "x=y". Values are decoded but names are
        // not, and repeated names join their values with a comma.
        c.LoadVariables("a=1&b=2&a=3&k=x=y&my+name=1&t=a+b%21&flag&e=");
        QCOMPARE(c.Variable("a"), QByteArray("1,3"));
        QCOMPARE(c.Variable("A"), QByteArray("1,3"));
        QCOMPARE(c.Variable("b"), QByteArray("2"));
        QCOMPARE(c.Variable("c"), QByteArray());
        QCOMPARE(c.Variable("k"), QByteArray("x=y"));
        QCOMPARE(c.Variable("my+name"), QByteArray("1"));
        QCOMPARE(c.Variable("t"), QByteArray("a b!"));
        // An empty and a null QByteArray compare equal, so this does not tell an empty variable
        // from a missing one.
        QCOMPARE(c.Variable("e"), QByteArray());
    }

    void headersAndCookies()
    {
        HTTPRequestContext c;
        // A header's value starts two characters after the colon, whatever they are. A repeated
        // header keeps its last value, unlike a repeated variable, and a line without a colon does
        // not stop the lines after it from being read.
        c.LoadRequestParameters("GET / HTTP/1.1\r\nAccept-Language: de\r\nAccept:text/html\r\n"
                                "X: 1\r\nX: 2\r\nno colon here\r\nCookie: a=1; b=x%3Dy");
        QCOMPARE(c.Header("accept-language"), QByteArray("de"));
        QCOMPARE(c.Header("Accept"), QByteArray("ext/html"));
        QCOMPARE(c.Header("x"), QByteArray("2"));
        QCOMPARE(c.Header("missing"), QByteArray());
        QCOMPARE(c.Cookie("a"), QByteArray("1"));
        QCOMPARE(c.Cookie("b"), QByteArray("x=y"));
    }

    void setCookie()
    {
        HTTPRequestContext c;
        // A path of "/" and a domain of "." are left out of the header, as is a missing expiry
        // date.
        c.SetCookie("id", "42", std::nullopt, "/", ".", false);
        QCOMPARE(c.header("set-cookie"), QByteArray("id=42"));
        c.SetCookie("id", "42", std::nullopt, "/app", "office", true);
        QCOMPARE(c.header("Set-Cookie"), QByteArray("id=42; domain=office; path=/app; secure"));
        QCOMPARE(c.headers().size(), 1); // replaced, not added
        c.SetCookie("id", "1", QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3)), "/", ".", false);
        QCOMPARE(c.header("Set-Cookie"), QByteArray("id=1; expires=Fri, 07-Mar-2025 09:05:03 GMT"));
    }

    void sessionFromCookieOrNew()
    {
        HTTPRequestContext fresh;
        fresh.LoadRequestParameters("GET / HTTP/1.1\r\nHost: x");
        auto s = fresh.Session();
        QCOMPARE(fresh.Session(), s);
        QCOMPARE(fresh.header("Set-Cookie"), "session-id=" + QByteArray::number(s->Identifier()));

        HTTPRequestContext returning;
        returning.LoadRequestParameters("GET / HTTP/1.1\r\nCookie: session-id=" +
                                        QByteArray::number(s->Identifier()));
        // Compared with the lookup and not with s, because an earlier session may have the same
        // number and be the one found.
        QCOMPARE(returning.Session(), HTTPServer::FindSession(s->Identifier()));
        // Checked after Session() has run: a session found through the cookie sets no new one.
        QVERIFY(returning.headers().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHttpText)
#include "tst_http_text.moc"
