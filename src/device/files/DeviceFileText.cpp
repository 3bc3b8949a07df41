/*
 * Turns file bytes into text and back, and walks text line by line. Decoding tries strict UTF-8
 * before Windows-1252, and the encoder runs the same UTF-8 check on its own output, so the two
 * must keep agreeing on that test. Lines holds one string and a start position; its iterators hold
 * a pointer to that string and two offsets, so they must not outlive their Lines.
 */
#include "device/files/DeviceFileText.h"

#include "core/LineEnds.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <limits>

namespace DeviceFileText {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

bool isValidUtf8(const QByteArray &bytes, QString *out)
{
    // Stateless makes a character cut off at the end of the bytes an error, not input held back
    // for a further call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    if (out)
        *out = std::move(text);
    return true;
}

bool hasNonAscii(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    QString text;
    if (isValidUtf8(bytes, &text))
        return text;
    QStringDecoder cp1252("windows-1252");
    if (!cp1252.isValid())
        return QString::fromLatin1(bytes); // no ICU codec: Latin-1 is the nearest neighbour
    return cp1252.decode(bytes);
}

QByteArray encodeForSettings(const QString &text)
{
    QStringEncoder cp1252("windows-1252");
    if (cp1252.isValid()) {
        QByteArray bytes = cp1252.encode(text);
        // Pure ASCII is the same in both; non-ASCII Windows-1252 that happens to form valid
        // UTF-8 (e.g. "Ã©") would be read back as something else, so it goes out as UTF-8.
        if (!cp1252.hasError() && (!hasNonAscii(bytes) || !isValidUtf8(bytes, nullptr)))
            return bytes;
    }
    // The mark sends decode() down its first branch. Without the Windows-1252 codec even plain
    // ASCII takes this path.
    return kUtf8Bom + text.toUtf8();
}

Lines::const_iterator::const_iterator(const QString *text, qsizetype start)
    : mText(text), mStart(start), mEnd(LineEnds::lineEnd(mText->utf16(), mText->size(), mStart))
{
}

qsizetype Lines::const_iterator::next() const
{
    return LineEnds::nextLine(mText->utf16(), mText->size(), mEnd);
}

Lines::const_iterator &Lines::const_iterator::operator++()
{
    *this = const_iterator(mText, next());
    return *this;
}

// mText is declared before mStart, so the clamp measures the filled member, not the moved-from
// parameter.
Lines::Lines(QString text, qsizetype start)
    : mText(std::move(text)), mStart(std::clamp<qsizetype>(start, 0, mText.size()))
{
}

Lines Lines::after(qsizetype n) const
{
    const_iterator at = begin();
    for (qsizetype i = 0; i < n && at != end(); ++i)
        ++at;
    return Lines(mText, at == end() ? mText.size() : at.mStart);
}

QStringList Lines::toList() const
{
    QStringList lines;
    for (const QString &line : *this)
        lines.append(line);
    return lines;
}

std::int64_t leadingInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Accumulate as a negative number so that the 64-bit minimum fits too.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t acc = 0;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        // Division truncates toward zero, giving the lowest acc with room for this digit. At
        // -922337203685477580 an 8 reaches the minimum exactly, while a 9 has the limit
        // -922337203685477579 and saturates; further digits fail the test too, so acc stays there.
        if (acc < (kMin + digit) / 10) {
            acc = kMin;
            continue;
        }
        acc = acc * 10 - digit;
    }
    if (negative)
        return acc;
    // The minimum has no positive counterpart, so negating it would overflow.
    return acc == kMin ? std::numeric_limits<std::int64_t>::max() : -acc;
}

} // namespace DeviceFileText
