#pragma once
// The rectangles an overlay's windows take so that together they hold every pixel of its shape and
// next to nothing else. A window system that picks the window for a click by the windows'
// rectangles alone (a compositor in front of an X server, whatever the X shapes say) then sends
// a click outside the shape to the windows below: a frame made of a band gets one window per side
// plus one for each part that sticks out (a handle, a label), and none over what the band
// encloses.

#include <QRect>
#include <QRegion>
#include <vector>

namespace ShapeCover {

// At most this many pixels of a rectangle lie outside the shape where it is small; a larger one
// may hold a sixteenth of its area outside (a handle's disc set into a side's rectangle).
constexpr qint64 kSmallWaste = 256;

// Rectangles, top to bottom and left to right, that hold every pixel of shape and lie within its
// bounding rectangle; none for an empty shape. The same shape always gives the same list.
[[nodiscard]] std::vector<QRect> cover(const QRegion &shape);

} // namespace ShapeCover
