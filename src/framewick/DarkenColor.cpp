/*
 * Divides each colour channel by a factor: 200 at 1.5 becomes 133.
 */
#include "framewick/DarkenColor.h"

#include <algorithm>
#include <cmath>

namespace VorloCore {

QColor DarkenColor(const QColor &c, double factor)
{
    // Written as a negation so that NaN, which fails every comparison, gives black too.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return QColor(0, 0, 0);
    const QRgb rgb = c.rgb();
    auto channel = [factor](int v) { return static_cast<int>(std::min(std::trunc(v / factor), 255.0)); };
    return QColor(channel(qRed(rgb)), channel(qGreen(rgb)), channel(qBlue(rgb)));
}

} // namespace VorloCore
