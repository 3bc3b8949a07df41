/*
 * Supplies the text conversions and the session store that the HTTP server works with. The
 * conversions keep no state: each takes bytes or a date and returns new text, with CookieDate
 * building its fields through ZeroPad and URLDecode reading escapes through hexValue. Sessions
 * live in one process-wide list that CreateSession appends to and FindSession searches, and their
 * identifiers come from one shared random generator.
 */
#include "framewick/http/HTTPServer.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>

namespace fw {

namespace {

// The upper half of Mac OS Roman (0x80 to 0xFF) as Unicode code points.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

QRandomGenerator &sessionRandom()
{
    // Seeded once, on the first call; later sessions continue the same sequence.
    static QRandomGenerator generator(QRandomGenerator::securelySeeded());
    return generator;
}

std::vector<std::shared_ptr<HTTPSession>> &sessions()
{
    // Built on first use. The list holds shared pointers, so a session stays alive after its
    // callers let go of theirs.
    static std::vector<std::shared_ptr<HTTPSession>> list;
    return list;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // No digit has a negative value, so -1 can mark the end of a run of digits.
    return -1;
}

} // namespace

// The upper bound of bounded is exclusive, so 999999 is the largest identifier drawn.
HTTPSession::HTTPSession() : mUid(sessionRandom().bounded(100, 1000000)) {}

QVariant HTTPSession::Value(const QByteArray &name) const
{
    // The default is a valid QVariant holding an empty string, so isValid() does not tell a
    // missing name from a stored one.
    return mData.value(name.toLower(), QVariant(QString()));
}

void HTTPSession::setValue(const QByteArray &name, const QVariant &value)
{
    mData.insert(name.toLower(), value);
}

namespace HTTPServer {

QByteArray CRLF()
{
    return QByteArrayLiteral("\r\n");
}

QByteArray ZeroPad(qint64 n, qint64 width)
{
    const QByteArray s = QByteArray::number(n);
    // For 7 at width 2 pad is 1, giving "07"; for 123 it is -1 and the digits are returned as they
    // are.
    const qint64 pad = width - s.size();
    return pad > 0 ? QByteArray(pad, '0') + s : s;
}

QByteArray CookieDate(const QDateTime &date)
{
    // Fixed English names keep the result independent of the locale. Monday comes first because
    // dayOfWeek() counts from 1 for Monday.
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    const QTime t = date.time();
    // An invalid date has day and month 0, which would index both tables at -1.
    if (!d.isValid())
        return {};
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + ZeroPad(d.day(), 2) + '-' + months[d.month() - 1] +
           '-' + QByteArray::number(d.year()) + ' ' + ZeroPad(t.hour(), 2) + ':' + ZeroPad(t.minute(), 2) +
           ':' + ZeroPad(t.second(), 2) + " GMT";
}

QByteArray URLEncode(const QByteArray &text)
{
    // Bytes of the kept set are ASCII, the same in Mac OS Roman and UTF-8: a text of them only
    // (a length, a number) is its own encoding.
    const auto kept = [](quint8 b) {
        return (b >= 0x2B && b <= 0x3F) || (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A);
    };
    if (std::all_of(text.begin(), text.end(), [&](char c) { return kept(static_cast<quint8>(c)); }))
        return text;
    QString unicode;
    unicode.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<quint8>(c);
        // Byte 0x8E takes entry 14, U+00E9, which becomes C3 A9 in UTF-8 and leaves as "%C3%A9".
        // The unsigned copy b matters: a negative char would pass the ASCII test.
        unicode += b < 0x80 ? QChar(char16_t(b)) : QChar(kMacRomanHigh[b - 0x80]);
    }
    const QByteArray utf8 = unicode.toUtf8();
    QByteArray out;
    // The worst case, every byte escaped to three characters.
    out.reserve(utf8.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : utf8) {
        const auto b = static_cast<quint8>(c);
        if (kept(b)) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

QByteArray URLDecode(const QByteArray &text)
{
    if (!text.contains('+') && !text.contains('%'))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // The hexadecimal digits at the start of the (at most) two bytes that follow.
            int value = 0;
            // "%4G" stops at G with value 4, while "%zz" or a final "%" leaves 0 and yields a zero
            // byte.
            for (qsizetype j = i + 1; j <= i + 2 && j < text.size(); ++j) {
                const int digit = hexValue(text.at(j));
                if (digit < 0)
                    break;
                value = value * 16 + digit;
            }
            out += static_cast<char>(value);
            // Skips both following bytes even when they were not digits, so the G of "%4G" is
            // dropped; near the end it skips only what is left.
            i += std::min<qsizetype>(2, text.size() - 1 - i);
        } else {
            out += c;
        }
    }
    return out;
}

std::shared_ptr<HTTPSession> CreateSession()
{
    auto session = std::make_shared<HTTPSession>();
    // The registry and the caller share one object, so values set through either pointer are seen
    // by later requests.
    sessions().push_back(session);
    return session;
}

std::shared_ptr<HTTPSession> FindSession(qint64 id)
{
    for (const auto &session : sessions()) {
        if (session->Identifier() == id)
            return session;
    }
    return nullptr;
}

} // namespace HTTPServer

} // namespace fw
