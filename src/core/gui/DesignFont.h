#pragma once
// Font sizes of the design are counted in pixels. The panels and the device rows were laid out on
// a platform where a type size of 14 is 14 pixels high; taken as points on a 96-dpi screen the
// text comes out a third larger and runs into the boxes, lines and list edges placed around it.
// Every size the design gives goes through here, so that headings of the same size look the same
// wherever they stand.

#include <QFont>
#include <algorithm>
#include <cmath>

namespace DesignFont {

// Sets the font to the design's size (in pixels, rounded); a size of 0 or less keeps the font's
// own size, as the design's "default size" does.
inline void setSize(QFont &font, double size)
{
    if (size > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
}

} // namespace DesignFont
