#pragma once
// The pictures of the action widgets, drawn by us once on first use at normal and double
// resolution and shared for the rest of the run: the pad's four arrows and four limit arrows,
// and the full-screen and centre icons.

#include <QIcon>

namespace ActionPictures {

[[nodiscard]] const QIcon &Control_Arrow_Up();
[[nodiscard]] const QIcon &Control_Arrow_Down();
[[nodiscard]] const QIcon &Control_Arrow_Left();
[[nodiscard]] const QIcon &Control_Arrow_Right();
[[nodiscard]] const QIcon &Control_Arrow_Limit_Up();
[[nodiscard]] const QIcon &Control_Arrow_Limit_Down();
[[nodiscard]] const QIcon &Control_Arrow_Limit_Left();
[[nodiscard]] const QIcon &Control_Arrow_Limit_Right();
[[nodiscard]] const QIcon &selectfullscreenicon();
[[nodiscard]] const QIcon &selectcentericon();

} // namespace ActionPictures
