#include "framewick/FramePainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace FramePainter {

namespace {

struct Span {
    qint64 first = 0;
    qint64 last = -1; // inclusive
    [[nodiscard]] bool empty() const { return last < first; }
};

// The columns (or rows) [start, start + size) that lie inside [0, limit).
Span clipped(qint64 start, qint64 size, int limit)
{
    if (size <= 0)
        return {};
    return {std::max<qint64>(start, 0), std::min<qint64>(start + size - 1, limit - 1)};
}

void setPixel(QImage &picture, qint64 x, qint64 y, QRgb color)
{
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return;
    reinterpret_cast<QRgb *>(picture.scanLine(static_cast<int>(y)))[x] = color;
}

void row(QImage &picture, qint64 y, qint64 x0, qint64 x1, QRgb color)
{
    if (y < 0 || y >= picture.height())
        return;
    x0 = std::max<qint64>(x0, 0);
    x1 = std::min<qint64>(x1, picture.width() - 1);
    if (x1 < x0)
        return;
    QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(static_cast<int>(y)));
    std::fill(line + x0, line + x1 + 1, color);
}

bool drawable(const QImage &picture)
{
    return !picture.isNull() && picture.depth() == 32;
}

} // namespace

qint64 snap(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double floored = std::floor(value);
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<qint64>(std::clamp(floored, lo, hi));
}

void fill(QImage &picture, double x, double y, double width, double height, QRgb color)
{
    if (!drawable(picture))
        return;
    const Span rows = clipped(snap(y), snap(height), picture.height());
    const Span cols = clipped(snap(x), snap(width), picture.width());
    if (rows.empty() || cols.empty())
        return;
    for (qint64 r = rows.first; r <= rows.last; ++r)
        row(picture, r, cols.first, cols.last, color);
}

void outline(QImage &picture, double x, double y, double width, double height, QRgb color)
{
    const qint64 x0 = snap(x), y0 = snap(y), w = snap(width), h = snap(height);
    if (!drawable(picture) || w <= 0 || h <= 0)
        return;
    const qint64 x1 = x0 + w - 1, y1 = y0 + h - 1;
    row(picture, y0, x0, x1, color);
    row(picture, y1, x0, x1, color);
    const Span rows = clipped(y0, h, picture.height());
    for (qint64 r = rows.first; r <= rows.last; ++r) {
        setPixel(picture, x0, r, color);
        setPixel(picture, x1, r, color);
    }
}

void oval(QImage &picture, double x, double y, double width, double height, QRgb color)
{
    const qint64 x0 = snap(x), y0 = snap(y), w = snap(width), h = snap(height);
    if (!drawable(picture) || w <= 0 || h <= 0)
        return;
    // A pixel belongs to the ellipse when its centre lies inside it.
    const double cx = static_cast<double>(x0) + w / 2.0;
    const double cy = static_cast<double>(y0) + h / 2.0;
    const double rx = w / 2.0, ry = h / 2.0;
    const Span rows = clipped(y0, h, picture.height());
    for (qint64 r = rows.first; r <= rows.last; ++r) {
        const double dy = (static_cast<double>(r) + 0.5 - cy) / ry;
        const double rest = 1.0 - dy * dy;
        if (rest < 0.0)
            continue;
        const double half = rx * std::sqrt(rest);
        const auto first = static_cast<qint64>(std::ceil(cx - half - 0.5));
        const auto last = static_cast<qint64>(std::floor(cx + half - 0.5));
        row(picture, r, std::max(first, x0), std::min(last, x0 + w - 1), color);
    }
}

void line(QImage &picture, double fx1, double fy1, double fx2, double fy2, QRgb color)
{
    if (!drawable(picture))
        return;
    qint64 x1 = snap(fx1), y1 = snap(fy1), x2 = snap(fx2), y2 = snap(fy2);
    if (y1 == y2) {
        row(picture, y1, std::min(x1, x2), std::max(x1, x2), color);
        return;
    }
    if (x1 == x2) {
        const Span rows = clipped(std::min(y1, y2), std::abs(y2 - y1) + 1, picture.height());
        for (qint64 r = rows.first; r <= rows.last; ++r)
            setPixel(picture, x1, r, color);
        return;
    }
    // A slanted line: walk it only where it can meet the picture, so huge end points cost nothing.
    const qint64 dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const qint64 sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const qint64 limit = 4LL * (picture.width() + picture.height()) + 4;
    if (std::max(dx, -dy) > limit * 1024)
        return; // far beyond any screen: nothing of it could be seen at a sensible size
    qint64 err = dx + dy;
    for (;;) {
        setPixel(picture, x1, y1, color);
        if (x1 == x2 && y1 == y2)
            break;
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
