/*
 * Builds and reads device frames without keeping any state. An outgoing message gets its length
 * and checksum from buildFrame, then buildReport pads the frame to the report size. For an
 * incoming packet, verify judges length and checksum, and the field readers walk the payload, each
 * returning the position to pass to the next.
 */
#include "device/GLFrame.h"

#include "device/GLProtocol.h"

namespace GLFrame {

quint8 checksumOf(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (char c : bytes)
        sum = static_cast<quint8>(sum + static_cast<quint8>(c));
    // Bytes 03 10 sum to 0x13 and give 0xED, so that all three together sum to 0 mod 256. A sum of
    // 0 gives 256, which the cast turns into 0.
    return static_cast<quint8>(256 - sum);
}

quint8 CalculateChecksum(const QByteArray &packet)
{
    if (packet.isEmpty())
        return 0;
    const int length = static_cast<quint8>(packet.at(0));
    // Bytes 0..L-2, but never beyond what arrived.
    const int count = std::min<qsizetype>(std::max(length - 1, 0), packet.size());
    // A length byte of 3 sums bytes 0 and 1 and leaves out the checksum at byte 2.
    return checksumOf(packet.left(count));
}

QByteArray buildFrame(const QByteArray &message)
{
    QByteArray frame;
    frame.reserve(message.size() + 2);
    // The length counts itself and the checksum, so a 5-byte message is announced as 7. It is
    // appended before the checksum is taken, which therefore covers it.
    frame.append(static_cast<char>((message.size() + 2) % 256));
    frame.append(message);
    frame.append(static_cast<char>(checksumOf(frame)));
    return frame;
}

QByteArray buildReport(const QByteArray &frame, int reportLength)
{
    // The extra byte is the report id, so a 64-byte frame needs a report of at least 65.
    if (frame.size() + 1 > reportLength)
        return {};
    QByteArray report(reportLength, '\0');
    std::copy(frame.cbegin(), frame.cend(), report.begin() + 1);
    return report;
}

int GetByte(int position, const QByteArray &packet, quint8 &value)
{
    if (position < 0 || position >= packet.size())
        throw MalformedFrame(position);
    value = static_cast<quint8>(packet.at(position));
    return position + 1;
}

int GetShort(int position, const QByteArray &packet, qint16 &value)
{
    if (position < 0 || position + 1 >= packet.size())
        throw MalformedFrame(position);
    const auto high = static_cast<quint8>(packet.at(position));
    const auto low = static_cast<quint8>(packet.at(position + 1));
    // Assembled unsigned, then reinterpreted: FF FE becomes 0xFFFE and reads as -2.
    value = static_cast<qint16>(static_cast<quint16>((high << 8) | low));
    return position + 2;
}

int GetString(int position, const QByteArray &packet, QString &value)
{
    value.clear();
    if (position < 0)
        return 0;
    for (int p = position; p < packet.size(); ++p) {
        const auto b = static_cast<quint8>(packet.at(p));
        if (b == 0)
            return p + 1;
        value.append(QChar(char16_t(b)));
    }
    // A found terminator returns at least 1, so 0 can only mean that none was found.
    return 0;
}

int GetFrameText(int position, const QByteArray &packet, QString &value)
{
    value.clear();
    const int length = packet.isEmpty() ? 0 : static_cast<quint8>(packet.at(0));
    const qsizetype end = std::min<qsizetype>(std::max(length - 1, 0), packet.size());
    if (position < 0 || position >= end)
        throw MalformedFrame(position);
    // The packet is cut before its checksum, so a checksum or fill byte of 0 cannot pass for the
    // terminator.
    const int next = GetString(position, packet.left(end), value);
    if (next == 0) {
        value.clear();
        throw MalformedFrame(static_cast<int>(end));
    }
    return next;
}

QString hexString(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

Verdict verify(const QByteArray &packet)
{
    Verdict v;
    v.length = packet.isEmpty() ? 0 : static_cast<quint8>(packet.at(0));
    if (v.length < 1 || v.length > GLProtocol::kMaxFrameLength) {
        v.check = Check::BogusLength;
        return v;
    }
    // This must come before the checksum is read, because byte L-1 does not exist in a short
    // packet.
    if (packet.size() < v.length) {
        v.check = Check::Short;
        return v;
    }
    v.received = static_cast<quint8>(packet.at(v.length - 1));
    v.computed = CalculateChecksum(packet);
    v.check = v.received == v.computed ? Check::Ok : Check::BadChecksum;
    return v;
}

} // namespace GLFrame
