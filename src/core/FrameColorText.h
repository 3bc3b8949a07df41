#pragma once
// The selection frame's colour as the preference "frameColor" stores it: "&h" and eight
// hexadecimal digits, alpha first, then red, green and blue. An opaque colour is written with
// alpha 00 (the stored form counts alpha 0 as opaque), so Qt's alpha FF never reaches the
// preference or the frame.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace FrameColorText {

// rgb: 0x00RRGGBB (the top byte is ignored). "&h00RRGGBB", upper-case digits.
[[nodiscard]] QString prefText(quint32 rgb);

// The colour of a stored text: "&h" + hexadecimal digits, or a decimal number; the top byte
// (alpha) is dropped. Nothing for an empty or unreadable text.
[[nodiscard]] std::optional<quint32> parse(const QString &text);

} // namespace FrameColorText
