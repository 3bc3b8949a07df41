#pragma once
// Encoders of the request bodies the program builds from user input (type byte + payload, no
// frame): set value, set string and rename. Texts arrive already cut to what the unit can hold.

#include <QByteArray>
#include <QtGlobal>

namespace GLRequest {

// [0x1A][control][value high][value low][flag], zero filled to the 40-byte set message.
[[nodiscard]] QByteArray setValueBody(int controlNumber, qint64 value, int flag);
// [0x1D][control][text][0x00 ...], zero filled to the 40-byte set message; text at most 37 bytes.
[[nodiscard]] QByteArray setStringBody(int controlNumber, const QByteArray &text);
// [0x09][name][0x00], not padded; name at most 38 bytes.
[[nodiscard]] QByteArray renameBody(const QByteArray &name);

} // namespace GLRequest
