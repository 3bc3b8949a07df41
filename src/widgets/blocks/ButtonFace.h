#pragma once
// The face the picture buttons of the panel widgets are drawn on where they have no picture of
// their own (a captioned "Default" button, a do-it button): a light rounded button, darker
// while pressed, at normal and double resolution. Drawn once per size and shared.

#include <QFont>
#include <QIcon>
#include <QSize>

namespace ButtonFace {

// The face for a button of that size (QIcon::Normal; QIcon::Active while held).
[[nodiscard]] QIcon forSize(QSize size);

// The font, made smaller point by point (not below 7) until the caption fits the width: the
// platform's font may be wider than the one the button's size was chosen for.
[[nodiscard]] QFont fittingFont(QFont font, const QString &caption, int width);

} // namespace ButtonFace
