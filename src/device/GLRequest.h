#pragma once
// Encoders of the request bodies the program builds from user input (type byte + payload, no
// frame): set value (the 40-byte form and the widgets' 5-byte one), a do-it press, set string,
// rename and a control block, and the device console's messages; and the reader of a queued
// 5-byte set value. Texts arrive already cut to what the unit can hold.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace GLRequest {

// [0x1A][control][value high][value low][flag], zero filled to the 40-byte set message.
[[nodiscard]] QByteArray setValueBody(int controlNumber, qint64 value, int flag);
// [0x1D][control][text][0x00 ...], zero filled to the 40-byte set message; text at most 37 bytes.
[[nodiscard]] QByteArray setStringBody(int controlNumber, const QByteArray &text);
// [0x09][name][0x00], not padded; name at most 38 bytes.
[[nodiscard]] QByteArray renameBody(const QByteArray &name);

// The widgets' set value: [0x1A][control][value high][value low][flag], 5 bytes; the value is cut
// to its low 16 bits, control and flag to their low 8.
[[nodiscard]] QByteArray shortSetValueBody(int controlNumber, qint64 value, int flag);
// A do-it press: the 5-byte set value of value 0 and flag 0.
[[nodiscard]] QByteArray doItBody(int controlNumber);
// [0x40][block]: a control block for the unit, the block whole as built or checked.
[[nodiscard]] QByteArray controlBlockBody(const QByteArray &block);

// A 5-byte set value, read back from a queue.
struct ShortSetValue {
    quint8 controlNumber = 0;
    quint16 value = 0;
    quint8 flag = 0;
};
// The 5-byte set value `body` is; nothing for any other body (the 40-byte set value included).
[[nodiscard]] std::optional<ShortSetValue> readShortSetValue(const QByteArray &body);

// --- the device console's requests ---------------------------------------------------------------

// [0x62][command][0x00], or [0x62] alone for an empty command: each character one byte, one
// outside ASCII sent as "?".
[[nodiscard]] QByteArray consoleCommandBody(const QString &command);
// [type]: a message of its type byte alone (the reset, or any type the user types).
[[nodiscard]] QByteArray typeOnlyBody(quint8 type);
// [0x80][subCode]: a message to the USB enhancement module.
[[nodiscard]] QByteArray moduleBody(quint8 subCode);

} // namespace GLRequest
