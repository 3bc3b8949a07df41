/*
 * Draws rectangles, ovals and lines straight into the memory of a 32-bit picture. Each primitive
 * builds a Canvas from the picture and the clip, snaps its coordinates to whole pixels and passes
 * the pixels on to row or setPixel, which drop those outside the canvas. Snapped values fit an int
 * while the arithmetic on them runs in qint64, so a sum such as x + width - 1 cannot overflow.
 */
#include "framewick/FramePainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fw {

namespace FramePainter {

namespace {

struct Span {
    qint64 first = 0;
    qint64 last = -1; // inclusive
    [[nodiscard]] bool empty() const { return last < first; }
};

// The pixels a primitive may paint: the clip rectangle's part of a 32-bit picture, bounds inclusive.
struct Canvas {
    // A null picture, another depth or a clip beside the picture leaves the default bounds, with
    // right and bottom at -1: empty() then holds and bits stays null, so callers test empty()
    // before they paint.
    Canvas(QImage &image, const QRect &clip) : picture(image)
    {
        const QRect area = image.isNull() || image.depth() != 32 ? QRect() : clip & image.rect();
        if (area.isEmpty())
            return;
        left = area.left();
        top = area.top();
        right = area.right();
        bottom = area.bottom();
        bits = image.bits(); // one detach for the whole primitive, not one per row
        bytesPerLine = image.bytesPerLine();
    }
    [[nodiscard]] bool empty() const { return right < left || bottom < top; }
    [[nodiscard]] QRgb *line(qint64 y) const { return reinterpret_cast<QRgb *>(bits + y * bytesPerLine); }

    QImage &picture;
    qint64 left = 0, top = 0, right = -1, bottom = -1;
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
};

// The columns (or rows) [start, start + size) that lie inside [first, last].
Span clipped(qint64 start, qint64 size, qint64 first, qint64 last)
{
    if (size <= 0)
        return {};
    // Start 5 and size 10 within 0 to 11 give 5 to 11. A range wholly outside ends up with last
    // below first, which empty() reports and a loop from first to last skips.
    return {std::max<qint64>(start, first), std::min<qint64>(start + size - 1, last)};
}

void setPixel(Canvas &canvas, qint64 x, qint64 y, QRgb color)
{
    if (x < canvas.left || y < canvas.top || x > canvas.right || y > canvas.bottom)
        return;
    canvas.line(y)[x] = color;
}

void row(Canvas &canvas, qint64 y, qint64 x0, qint64 x1, QRgb color)
{
    if (y < canvas.top || y > canvas.bottom)
        return;
    x0 = std::max<qint64>(x0, canvas.left);
    x1 = std::min<qint64>(x1, canvas.right);
    if (x1 < x0)
        return;
    QRgb *line = canvas.line(y);
    // x1 is inclusive and std::fill's end is not, hence the + 1.
    std::fill(line + x0, line + x1 + 1, color);
}

} // namespace

qint64 snap(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Floor, not a bare cast, which would round toward zero: -0.5 has to become -1, as 0.5 becomes
    // 0.
    const double floored = std::floor(value);
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<qint64>(std::clamp(floored, lo, hi));
}

void fill(QImage &picture, const QRect &clip, double x, double y, double width, double height, QRgb color)
{
    Canvas canvas(picture, clip);
    if (canvas.empty())
        return;
    const Span rows = clipped(snap(y), snap(height), canvas.top, canvas.bottom);
    const Span cols = clipped(snap(x), snap(width), canvas.left, canvas.right);
    if (rows.empty() || cols.empty())
        return;
    for (qint64 r = rows.first; r <= rows.last; ++r) {
        if (r + 2 <= rows.last)
            __builtin_prefetch(canvas.line(r + 2) + cols.first, 1); // rows lie too far apart to be guessed
        row(canvas, r, cols.first, cols.last, color);
    }
}

void outline(QImage &picture, const QRect &clip, double x, double y, double width, double height, QRgb color)
{
    Canvas canvas(picture, clip);
    const qint64 x0 = snap(x), y0 = snap(y), w = snap(width), h = snap(height);
    if (canvas.empty() || w <= 0 || h <= 0)
        return;
    // With a width or height of 1 both edges fall on the same pixels; these, like the corners, are
    // written twice, which changes nothing because the colour is stored, not blended.
    const qint64 x1 = x0 + w - 1, y1 = y0 + h - 1;
    row(canvas, y0, x0, x1, color);
    row(canvas, y1, x0, x1, color);
    const Span rows = clipped(y0, h, canvas.top, canvas.bottom);
    for (qint64 r = rows.first; r <= rows.last; ++r) {
        setPixel(canvas, x0, r, color);
        setPixel(canvas, x1, r, color);
    }
}

void oval(QImage &picture, const QRect &clip, double x, double y, double width, double height, QRgb color)
{
    Canvas canvas(picture, clip);
    const qint64 x0 = snap(x), y0 = snap(y), w = snap(width), h = snap(height);
    if (canvas.empty() || w <= 0 || h <= 0)
        return;
    // A pixel belongs to the ellipse when its centre lies inside it.
    const double cx = static_cast<double>(x0) + w / 2.0;
    const double cy = static_cast<double>(y0) + h / 2.0;
    const double rx = w / 2.0, ry = h / 2.0;
    const Span rows = clipped(y0, h, canvas.top, canvas.bottom);
    for (qint64 r = rows.first; r <= rows.last; ++r) {
        const double dy = (static_cast<double>(r) + 0.5 - cy) / ry;
        const double rest = 1.0 - dy * dy;
        if (rest < 0.0)
            continue;
        const double half = rx * std::sqrt(rest);
        // Column c has its centre at c + 0.5, hence the - 0.5 on both ends. For a 4 by 4 oval at
        // (0, 0), row 0 has dy = -0.75 and half about 1.32, giving columns 1 to 2; row 1 has half
        // about 1.94, giving 0 to 3.
        const auto first = static_cast<qint64>(std::ceil(cx - half - 0.5));
        const auto last = static_cast<qint64>(std::floor(cx + half - 0.5));
        row(canvas, r, std::max(first, x0), std::min(last, x0 + w - 1), color);
    }
}

void line(QImage &picture, const QRect &clip, double fx1, double fy1, double fx2, double fy2, QRgb color)
{
    Canvas canvas(picture, clip);
    if (canvas.empty())
        return;
    qint64 x1 = snap(fx1), y1 = snap(fy1), x2 = snap(fx2), y2 = snap(fy2);
    if (y1 == y2) {
        row(canvas, y1, std::min(x1, x2), std::max(x1, x2), color);
        return;
    }
    if (x1 == x2) {
        // The + 1 counts both end points: rows 3 to 7 are 5 rows.
        const Span rows = clipped(std::min(y1, y2), std::abs(y2 - y1) + 1, canvas.top, canvas.bottom);
        for (qint64 r = rows.first; r <= rows.last; ++r)
            setPixel(canvas, x1, r, color);
        return;
    }
    // A slanted line: walk it only where it can meet the picture, so huge end points cost nothing.
    const qint64 dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const qint64 sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // Taken from the picture, not from the clip, so that every piece of a repaint decides alike
    // whether the line is drawn. At 1920 by 1080 the limit is 12004, and a line spanning more than
    // 12292096 pixels in either direction is left out.
    const qint64 limit = 4LL * (picture.width() + picture.height()) + 4;
    if (std::max(dx, -dy) > limit * 1024)
        return; // far beyond any screen: nothing of it could be seen at a sensible size
    // Bresenham's walk, with dy held negative so that one error term serves all directions. From
    // (0, 0) to (3, 1), err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1). It
    // starts at the line's own end point, not at the clip's edge, so the steps are the same for
    // any clip.
    qint64 err = dx + dy;
    for (;;) {
        setPixel(canvas, x1, y1, color);
        if (x1 == x2 && y1 == y2)
            break;
        // Both tests use the error from before this step, so x and y can advance together in a
        // diagonal step.
        const qint64 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

} // namespace FramePainter

} // namespace fw
