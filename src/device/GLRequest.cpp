/*
 * Builds the bodies of messages to the unit as type byte plus payload, without the length byte and
 * checksum, which are added when a message is written. The set-value builders share one 5-byte
 * encoding, which readShortSetValue takes apart again.
 */
#include "device/GLRequest.h"

#include "device/GLProtocol.h"

namespace GLRequest {

namespace {
constexpr int kShortSetValueLength = 5;
}

QByteArray setValueBody(int controlNumber, qint64 value, int flag)
{
    // Pads the 5-byte form with 35 zero bytes to the fixed 40.
    return shortSetValueBody(controlNumber, value, flag).leftJustified(GLProtocol::kSetMessageLength, '\0');
}

QByteArray setStringBody(int controlNumber, const QByteArray &text)
{
    QByteArray body(GLProtocol::kSetMessageLength, '\0');
    body[0] = static_cast<char>(GLProtocol::kSetString);
    body[1] = static_cast<char>(controlNumber & 0xFF);
    // The rest of the 40 bytes is already 0x00, so the text's terminator is there too.
    const QByteArray cut = text.left(GLProtocol::kSetStringMaxText);
    // Overwrites as many bytes as it inserts, so the body stays at 40; the longest text ends at
    // byte 38.
    body.replace(2, cut.size(), cut);
    return body;
}

QByteArray renameBody(const QByteArray &name)
{
    QByteArray message;
    message.reserve(name.size() + 2);
    message.append(static_cast<char>(GLProtocol::kRename));
    // The name is not cut here; 38 bytes of it give a 40-byte body.
    message.append(name);
    message.append('\0');
    return message;
}

QByteArray shortSetValueBody(int controlNumber, qint64 value, int flag)
{
    // Keeps the low 16 bits, so -2 becomes 0xFFFE and is sent as 0xFF, 0xFE.
    const auto v16 = static_cast<quint16>(value & 0xFFFF);
    QByteArray body(kShortSetValueLength, '\0');
    body[0] = static_cast<char>(GLProtocol::kSetValue);
    body[1] = static_cast<char>(controlNumber & 0xFF);
    body[2] = static_cast<char>(v16 >> 8);
    body[3] = static_cast<char>(v16 & 0xFF);
    body[4] = static_cast<char>(flag & 0xFF);
    return body;
}

QByteArray doItBody(int controlNumber)
{
    return shortSetValueBody(controlNumber, 0, 0);
}

QByteArray controlBlockBody(const QByteArray &block)
{
    return QByteArray(1, static_cast<char>(GLProtocol::kControlBlock)) + block;
}

std::optional<ShortSetValue> readShortSetValue(const QByteArray &body)
{
    // The exact size check turns away the padded 40-byte form too.
    if (body.size() != kShortSetValueLength || static_cast<quint8>(body.at(0)) != GLProtocol::kSetValue)
        return std::nullopt;
    ShortSetValue v;
    v.controlNumber = static_cast<quint8>(body.at(1));
    v.value = static_cast<quint16>(static_cast<quint8>(body.at(2)) << 8 | static_cast<quint8>(body.at(3)));
    v.flag = static_cast<quint8>(body.at(4));
    return v;
}

QByteArray consoleCommandBody(const QString &command)
{
    QByteArray body = typeOnlyBody(GLProtocol::kConsole);
    // An empty command is the type byte alone, without a terminator.
    if (command.isEmpty())
        return body;
    // Works per UTF-16 unit, so a character outside the BMP becomes two question marks.
    for (const QChar c : command)
        body.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
    body.append('\0');
    return body;
}

QByteArray typeOnlyBody(quint8 type)
{
    return QByteArray(1, static_cast<char>(type));
}

QByteArray moduleBody(quint8 subCode)
{
    return typeOnlyBody(GLProtocol::kModule) + typeOnlyBody(subCode);
}

} // namespace GLRequest
