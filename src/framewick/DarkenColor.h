#pragma once
// The core module's colour helper that only Framewick carries.

#include <QColor>

namespace VorloCore {

// The opaque colour whose red, green and blue are c's divided by factor, truncated toward zero;
// c's alpha is dropped. A factor that is not a positive number gives black; a factor below 1
// gives channels capped at 255.
[[nodiscard]] QColor DarkenColor(const QColor &c, double factor);

} // namespace VorloCore
