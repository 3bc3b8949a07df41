#pragma once
// The four drawing primitives of the frame, on a 32-bit picture, with exact pixel rules and no
// smoothing (QPainter's rectangles and lines cover different pixels):
// - a rectangle (x, y, width, height) covers the columns x to x + width - 1 and the rows y to
//   y + height - 1; a width or height below 1 covers nothing;
// - fill paints all its pixels, outline its one-pixel border along the inside, oval the ellipse
//   inscribed in it (a disc when width equals height);
// - a line is one pixel wide and includes both end points.
// Coordinates may hold a fraction (a middle handle of an odd-sized frame lies on a half pixel):
// they are snapped down to whole pixels. Values that are not finite count as 0 and huge ones are
// held to the int range, so outside numbers never overflow. Pixels outside the picture are not
// painted.

#include <QImage>
#include <QRgb>

namespace FramePainter {

void fill(QImage &picture, double x, double y, double width, double height, QRgb color);
void outline(QImage &picture, double x, double y, double width, double height, QRgb color);
void oval(QImage &picture, double x, double y, double width, double height, QRgb color);
void line(QImage &picture, double x1, double y1, double x2, double y2, QRgb color);

// The whole-pixel value of a coordinate as the primitives use it.
[[nodiscard]] qint64 snap(double value);

} // namespace FramePainter
