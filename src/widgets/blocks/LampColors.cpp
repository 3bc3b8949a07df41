#include "widgets/blocks/LampColors.h"

#include <array>

namespace LampColors {

std::optional<QColor> forCode(qint64 code)
{
    static constexpr std::array<QRgb, 11> kColours = {
        0xE3E3E3, // 0 light grey
        0x000000, // 1 black
        0xFFFFFF, // 2 white
        0xA7A7A7, // 3 grey
        0xFF0000, // 4 red
        0xFF8000, // 5 orange
        0xFFFF00, // 6 yellow
        0x00BB00, // 7 green
        0x0092D2, // 8 light blue
        0x0062FF, // 9 blue
        0xCB006B, // 10 magenta
    };
    if (code < 0 || code >= qint64(kColours.size()))
        return std::nullopt;
    return QColor::fromRgb(kColours[std::size_t(code)]);
}

} // namespace LampColors
