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
//
// The forms with a clip rectangle paint only its pixels, exactly those the form without it would
// paint there: a drawing repeated over a few clip rectangles repaints just them, and the pixels
// come out the same as when the whole picture is drawn.

#include <QImage>
#include <QRect>
#include <QRgb>

namespace fw {

namespace FramePainter {

void fill(QImage &picture, const QRect &clip, double x, double y, double width, double height, QRgb color);
void outline(QImage &picture, const QRect &clip, double x, double y, double width, double height, QRgb color);
void oval(QImage &picture, const QRect &clip, double x, double y, double width, double height, QRgb color);
void line(QImage &picture, const QRect &clip, double x1, double y1, double x2, double y2, QRgb color);

inline void fill(QImage &picture, double x, double y, double width, double height, QRgb color)
{
    fill(picture, picture.rect(), x, y, width, height, color);
}
inline void outline(QImage &picture, double x, double y, double width, double height, QRgb color)
{
    outline(picture, picture.rect(), x, y, width, height, color);
}
inline void oval(QImage &picture, double x, double y, double width, double height, QRgb color)
{
    oval(picture, picture.rect(), x, y, width, height, color);
}
inline void line(QImage &picture, double x1, double y1, double x2, double y2, QRgb color)
{
    line(picture, picture.rect(), x1, y1, x2, y2, color);
}

// The whole-pixel value of a coordinate as the primitives use it.
[[nodiscard]] qint64 snap(double value);

} // namespace FramePainter

} // namespace fw
